#pragma once

#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "boolean/errors.h"
#include "boolean/graph.h"
#include "geometry/dim3/curve.h"
#include "geometry/interval.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// The edge part of applying a pair's split plan: where the events of the
// network cut the operands' edges, the cutting itself, and which edge
// pieces lie along spans.
namespace vorel::builders::boolean {

using EdgeSplits = std::unordered_map<topology::EdgeKey, std::vector<topology::EdgeKey>>;

// The event points at which each edge is to be cut, in event order: every
// edge use of an event that is not tangential, and of a tangential one only
// where a span that is not a tangential imprint ends there and runs along
// that edge.
[[nodiscard]] std::unordered_map<topology::EdgeKey, std::vector<geometry::Point3>> event_split_points(
    const IntersectionNetwork& network);

// The parameter of `point` on `curve`, moved by whole turns into [lo, hi]
// for a circle or an ellipse; none when the parameter or a bound is not
// finite, so that a malformed interval never takes a point.
[[nodiscard]] std::optional<double> parameter_within(const geometry::dim3::Curve& curve, const geometry::Point3& point,
                                                     double lo, double hi);

// `points` sorted by their parameters on `curve` within `interval` (total
// order, a point without a finite parameter last), each point within
// `tolerance` (mm) of the last one kept dropped.
[[nodiscard]] std::vector<geometry::Point3> ordered_split_points(const geometry::dim3::Curve& curve,
                                                                 const geometry::Interval& interval,
                                                                 const std::vector<geometry::Point3>& points,
                                                                 double tolerance);

// Cuts the boundary edge `edge` of `face` (and the pcurves of every face
// on it) at normalised position `s` of its parameter interval, the pcurves
// taken to pass the cut within `tolerance` (mm), to which an operand's were
// fitted; the new piece when the cut separated one. Errors:
// FaceBoundarySplitFailed.
[[nodiscard]] std::expected<std::optional<topology::EdgeKey>, BooleanError> split_boundary_edge_at(
    model::edit::ModelEdit& edit, topology::FaceKey face, topology::EdgeKey edge, double s, double tolerance);

// Cuts `edge` at `points` (already ordered), each at most once: a point goes
// to the first piece whose parameter window, widened by `parameter_slack`,
// holds it and none of whose vertices lies within `tolerance` (mm) of it; a
// point that no piece takes is dropped. Returns the pieces, `edge` first,
// then each new piece as it was made. Errors: UnregisteredOperand when the
// edge is not live; EdgeSplitFailed or FaceBoundarySplitFailed from the
// builders.
[[nodiscard]] std::expected<std::vector<topology::EdgeKey>, BooleanError> split_edge_at_points(
    model::edit::ModelEdit& edit, topology::EdgeKey edge, std::span<const geometry::Point3> points, double tolerance,
    double parameter_slack);

// Per span of `network`, the first piece of each of its edge uses (in use
// order) whose end vertices lie within `tolerance` of the span's two ends,
// by side: [false, true].
[[nodiscard]] std::unordered_map<std::size_t, std::array<std::vector<topology::EdgeKey>, 2>> edges_along_spans(
    const model::Model& model, const IntersectionNetwork& network, const EdgeSplits& splits, double tolerance);

}  // namespace vorel::builders::boolean
