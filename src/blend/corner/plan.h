#pragma once

#include <expected>
#include <span>
#include <vector>

#include "blend/errors.h"
#include "blend/kind.h"
#include "blend/target.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "topology/cell_key.h"

namespace vorel::model {
class Model;
}

// The plans of the 2D corners of a blend: for each corner of a wire or of a
// free planar face, the new edge that replaces its vertex (a tangent arc or
// a chord) and where the corner's two edges are cut. Only lines and
// circular arcs are accepted as corner edges.
namespace vorel::builders::blend::corner {

// Where one old edge is cut.
struct CornerTrim {
    topology::EdgeKey edge;
    // The cut point (mm).
    geometry::Point3 point;
    // The cut point's normalised parameter along the edge in the edge's own
    // orientation, in [0, 1].
    double parameter = 0.0;
    // True when the corner lies at the edge's parameter-1 end (the edge
    // keeps [0, parameter]), false at its parameter-0 end.
    bool corner_at_end = false;

    friend bool operator==(const CornerTrim&, const CornerTrim&) = default;
};

// The plan of one corner. `curve` runs from the incoming cut point to the
// outgoing one: for a round a circle of the radius about the arc's centre,
// its x direction towards the incoming cut point and its z direction the
// corner plane's normal signed so that it turns from the incoming edge into
// the outgoing one, over [0, theta] with 0 < theta < pi; for a bevel the
// line from the incoming cut point whose scale is the chord's length, over
// [0, 1].
struct CornerPlan {
    geometry::dim3::TrimmedCurve curve;
    CornerTrim incoming;
    CornerTrim outgoing;
    target::CornerRef corner;
};

// The plans of `corners`, in their order, rounded by the radius `amount` or
// bevelled by the distance `amount` (mm, positive and finite). The first
// refusal ends the planning: UnsupportedCorner for a side without an edge,
// a face that is not planar, edges that double back on each other, an
// outgoing edge that leaves the corner's plane, edges off one plane, and
// edges that are neither lines nor arcs; VertexMisfit for a distance that
// reaches past an edge's end, two bevel cut points that coincide, or no
// circle of the radius that fits. The model is only read.
[[nodiscard]] std::expected<std::vector<CornerPlan>, errors::BlendError> plan_corners(
    const model::Model& model, std::span<const target::CornerRef> corners, BlendKind kind, double amount);

}  // namespace vorel::builders::blend::corner
