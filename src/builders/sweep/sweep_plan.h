#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "builders/sweep/spine_plan.h"
#include "builders/sweep/sweep_error.h"
#include "builders/sweep/wall_face.h"
#include "geometry/axis.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/point3.h"
#include "geometry/rigid.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// The section of a sweep read into NURBS curves, and the wall that one
// section edge sweeps within one wall group.
namespace vorel::builders::sweep {

// The piece of an edge that a loop of the section traverses, as a NURBS
// curve over [0, 1] in the loop's direction.
struct SectionEdge {
    geometry::dim3::nurbs::NurbsCurve curve;
    topology::EdgeKey edge;

    friend bool operator==(const SectionEdge&, const SectionEdge&) = default;
};

// The section edges of one loop of the section face, in loop order.
struct SectionLoop {
    std::vector<SectionEdge> edges;

    friend bool operator==(const SectionLoop&, const SectionLoop&) = default;
};

// The working record of a sweep: the section's loops (the outer loop
// first) and the spine's plan.
struct SweepPlan {
    std::vector<SectionLoop> loops;
    std::vector<WallGroup> groups;
    topology::FaceKey face;
    geometry::Rigid end_motion;
    geometry::Vector3 start_tangent;
    geometry::Vector3 end_tangent;

    // Every loop of the live face `face`, viewed unreversed, read edge by
    // edge. Errors: DartWithoutEdge for a loop dart without a registered
    // edge, EdgeWithoutNurbs for a piece without NURBS form (a helix).
    [[nodiscard]] static std::expected<std::vector<SectionLoop>, SweepError> read(const model::Model& model,
                                                                                  topology::FaceKey face);
    // The section edge of the loop dart `dart`; the errors of `read`.
    [[nodiscard]] static std::expected<SectionEdge, SweepError> read_edge(const model::Model& model,
                                                                          topology::Dart dart);

    // The wall that `section` sweeps through `group`: a skinned NURBS wall
    // through a Sampled group's samples, or a wall of revolution in a
    // Corner, absent for an edge lying on the corner's axis. Errors:
    // WallSkinningFailed, WallBoundaryFailed, EdgeCrossesAxis,
    // EdgeInsideTurn, TopologyFailed.
    [[nodiscard]] static std::expected<std::optional<WallFace>, SweepError> build(model::edit::ModelEdit& edit,
                                                                                  const WallGroup& group,
                                                                                  const SectionEdge& section);
};

// The v parameter of each sample of `group` on its skinned walls: k / (m - 1)
// for sample k of m, the fraction of the segment's parameter where it was
// taken. Every wall of the group is skinned at these, so that neighbouring
// walls pass through the points of their common side at the same v and meet
// along the whole side.
[[nodiscard]] std::vector<double> sample_parameters(const WallGroup::Sampled& group);

// The degree across the samples of `group`'s skinned walls: cubic, or less
// for fewer than four samples.
[[nodiscard]] geometry::dim3::nurbs::Degree skinning_degree(const WallGroup::Sampled& group);

// The circle that `point` describes when turned about `axis` (unit
// direction), starting at the point and running in the direction of a turn
// by `angle` (rad, its sign picks the sense).
[[nodiscard]] geometry::dim3::Curve corner_arc(const geometry::Axis& axis, const geometry::Point3& point, double angle);

}  // namespace vorel::builders::sweep
