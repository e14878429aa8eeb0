#pragma once

#include <expected>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "boolean/errors.h"
#include "boolean/pair.h"
#include "builders/faces/imprint_records.h"
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/intersections/prepared_curve.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_intersection_branch.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/model.h"
#include "model/views/edge_core.h"
#include "model/views/face_trim_domain.h"
#include "topology/cell_key.h"

// The per-pair caches of the contact stage: every edge curve, face surface
// and face trim domain is built at most once per operand pair, and every
// user holds a shared reference instead of a copy.
namespace vorel::builders::boolean {

// An item a probe found that must still be cut to a face's trim domain.
struct Deferred : support::VariantAccess<Deferred> {
    // A stretch of an edge lying in the pair face's surface.
    struct Imprint {
        faces::FaceImprint imprint;
    };
    // A branch of the general face-pair intersection; `tangential` when it
    // comes from a tangential contact of the two surfaces.
    struct Branch {
        std::unique_ptr<geometry::dim3::intersections::SurfaceIntersectionBranch> branch;
        bool tangential = false;
    };

    using Variant = std::variant<Imprint, Branch>;
    Variant value;
};

// What probing one pair found.
struct Probed {
    std::vector<Contact> contacts;
    std::vector<Deferred> deferred;
    // Each reason once, in order of first appearance.
    geometry::dim3::intersections::IncompleteReasons incomplete;
    // Branches whose fit was not accepted.
    std::size_t unaccepted_branches = 0;
    // Coincident surface regions met.
    std::size_t coincident_regions = 0;

    // `contacts` with nothing deferred, no reason and zero counters.
    [[nodiscard]] static Probed of(std::vector<Contact> contacts) {
        Probed probed;
        probed.contacts = std::move(contacts);
        return probed;
    }
};

// An edge read from its record's dart, in the record's direction, with its
// trimmed curve.
struct ReadEdge {
    model::views::EdgeCore core;
    geometry::dim3::TrimmedCurve trimmed;
};

struct PreparedGeometry {
    std::unordered_map<topology::EdgeKey, std::shared_ptr<const geometry::dim3::intersections::PreparedCurve>> curves;
    std::unordered_map<topology::FaceKey, std::shared_ptr<const geometry::dim3::intersections::PreparedSurface>>
        surfaces;
    std::unordered_map<topology::EdgeKey, ReadEdge> edges;

    // The face's surface readied over its parameter box, each direction
    // widened by a hundredth of its range on both sides unless its two ends
    // meet within `tolerance` (mm) in space. The first call for a face fixes
    // the entry. Errors: IntersectionFailed.
    [[nodiscard]] std::expected<std::shared_ptr<const geometry::dim3::intersections::PreparedSurface>, BooleanError>
    face(const model::Model& model, topology::FaceKey face, double tolerance);

    // The edge's curve readied for intersection, a straight edge as its
    // segment over the edge's interval in the line's own parameter. Errors:
    // IntersectionFailed for a curve without a NURBS form.
    [[nodiscard]] std::expected<std::shared_ptr<const geometry::dim3::intersections::PreparedCurve>, BooleanError>
    curve(const model::Model& model, topology::EdgeKey edge);

    // The edge as read by the first call; the edge-edge row reads every
    // edge once per edge of the other operand. A stale key is an internal
    // failure.
    [[nodiscard]] const ReadEdge& read_edge(const model::Model& model, topology::EdgeKey edge);
};

struct TrimCache {
    std::unordered_map<topology::FaceKey, std::shared_ptr<const model::views::FaceTrimDomain>> domains;

    // The face's trim domain with the on-boundary `tolerance` (parameter
    // units) of the first call. Errors: MissingTrimCurve for a boundary edge
    // without a pcurve on the face.
    [[nodiscard]] std::expected<std::shared_ptr<const model::views::FaceTrimDomain>, BooleanError> get(
        const model::Model& model, topology::FaceKey face, double tolerance);
};

}  // namespace vorel::builders::boolean
