#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exchange/step/instance_builder.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/step_error.h"
#include "exchange/step/topology/seamed_face.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"
#include "topology/cell_key.h"

namespace vorel::exchange::step::topology {

// Chart runs of stretches that differ by at most this in each coordinate
// are one seam: the copies of a seam differ by the rounding of the periods
// they are moved by and of the pcurve ends at the vertices they join, two
// seams between the same corners by whole periods or more.
inline constexpr double seam_run_gap = 1e-7;

// The ends of a seam as one face writes it: their vertex points, the
// smaller name first.
struct SeamKey {
    part21::EntityId low;
    part21::EntityId high;

    friend bool operator==(const SeamKey&, const SeamKey&) = default;
};

struct SeamKeyHash {
    std::size_t operator()(const SeamKey& key) const noexcept {
        const std::size_t low = std::hash<std::uint64_t>{}(key.low.value);
        const std::size_t high = std::hash<std::uint64_t>{}(key.high.value);
        return low * 31 + high;
    }
};

// The EDGE_CURVE of a written seam, and the run (end less start) of the
// stretch that wrote it in the chart.
struct WrittenSeam {
    part21::EntityId edge;
    geometry::Vector2 run;
};

// One use of an edge curve in a bound: the curve and whether the use runs
// along it.
struct EdgeUse {
    part21::EntityId edge;
    bool orientation = true;
};

// The seams of one face being written: the vertex points at its stretch
// corners, matched modulo the support's periods, and the seam edges, each
// written once and used in both directions.
class FaceCut {
public:
    // A cut over `support`, whose periods it reads.
    FaceCut(const geometry::dim3::Surface& support, vorel::topology::FaceKey face);

    // The vertex point for the chart point `point`: the first earlier corner
    // within 1e-9 of it in each coordinate (modulo the period where the
    // support wraps), else a new one at the support's point.
    part21::EntityId corner(InstanceBuilder& builder, geometry::Point2 point);

    // The seam EDGE_CURVE for `stretch` from vertex point `start` to `end`,
    // written on the first use of its ends and its run in the chart (a use
    // whose run is the opposite one, within `seam_run_gap`, is the same seam run the
    // other way: the cut's way back a turn on), and this use's
    // orientation: the
    // support's analytic curve along one parameter, else the B-spline
    // traced along the stretch. Errors: MissingSeamCurve for a stretch of
    // no length in the chart, one whose image is a point, or one no traced
    // B-spline follows within the written uncertainty; those of
    // `write_curve`.
    [[nodiscard]] std::expected<EdgeUse, StepError> seam(InstanceBuilder& builder, const SeamedEdge::Stretch& stretch,
                                                         part21::EntityId start, part21::EntityId end);

private:
    struct Corner {
        geometry::Point2 point;
        part21::EntityId id;
    };

    const geometry::dim3::Surface* support_;
    vorel::topology::FaceKey face_;
    std::optional<double> period_u_;
    std::optional<double> period_v_;
    std::vector<Corner> corners_;
    std::unordered_map<SeamKey, std::vector<WrittenSeam>, SeamKeyHash> seams_;
};

}  // namespace vorel::exchange::step::topology
