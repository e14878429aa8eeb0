#pragma once

#include <expected>
#include <utility>
#include <vector>

#include "boolean/errors.h"
#include "boolean/lineage.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/model.h"
#include "topology/cell_key.h"

// The fragments of the operands of a solid Boolean and their interior
// probes.
namespace vorel::builders::boolean {

// A point strictly inside a fragment's trim, clear of its boundary, with
// the fragment's oriented normal there.
struct FragmentProbe {
    geometry::Point3 point;
    geometry::Vector3 normal;

    friend bool operator==(const FragmentProbe&, const FragmentProbe&) = default;
};

struct SolidDomain {
    // (source face, fragment face) for every face that each operand face of
    // `faces` became, in the lists' order; the map's own order is not
    // fixed, so callers sort by fragment.
    [[nodiscard]] static std::vector<std::pair<topology::FaceKey, topology::FaceKey>> fragments(
        const BooleanLineage& lineage);

    // The interior probe of `face` (see `classify::probe`).
    [[nodiscard]] static std::expected<FragmentProbe, BooleanError> probe(const model::Model& model,
                                                                          topology::FaceKey face, double trim_tolerance,
                                                                          double clearance);
};

}  // namespace vorel::builders::boolean
