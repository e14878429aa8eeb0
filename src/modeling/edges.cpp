#include "modeling/edges.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "builders/edges/operations.h"
#include "builders/edges/segment_line.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/plane.h"
#include "geometry/tolerance.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge_core.h"
#include "modeling/fresh_shape.h"

namespace vorel::modeling {

using builders::EdgeCreationError;
using EdgeShape = model::views::Shape<model::views::EdgeTag>;

namespace {

// The least pitch (mm per turn) of a helix that still climbs.
constexpr double least_pitch = 1e-9;

EdgeCreationError edge_commit_error(model::edit::ModelEditError error) { return EdgeCreationError(std::move(error)); }

// A piece shorter than the length tolerance could be neither measured nor
// joined to anything, so a cut that close to a vertex is refused as one
// within the parameter tolerance is. Cuts the split itself refuses (not
// finite, outside the domain, no live edge) are left to it.
std::expected<void, builders::edges::EdgeSplitError> check_piece_lengths(const model::Model& model,
                                                                         topology::EdgeKey key, double fraction) {
    const auto* attr = model.edges().get(key);
    if (attr == nullptr || !std::isfinite(fraction) || !model::views::vertex_at(model, attr->dart)) return {};
    const auto interval = model::views::EdgeCore(model, key, attr->dart).parameter_interval();
    const double lo = interval.start.value;
    const double hi = interval.end.value;
    const double parameter = lo + (hi - lo) * fraction;
    if (!(parameter >= std::min(lo, hi) && parameter <= std::max(lo, hi))) return {};
    const geometry::Point3 cut = attr->curve.point_at(parameter);
    const double to_start = (cut - attr->curve.point_at(lo)).length();
    const double to_end = (cut - attr->curve.point_at(hi)).length();
    if (to_start <= geometry::tolerance::length || to_end <= geometry::tolerance::length) {
        return std::unexpected(builders::edges::EdgeSplitError::TooCloseToBoundary{fraction});
    }
    return {};
}

}  // namespace

std::expected<model::views::Shape<model::views::EdgeTag>, EdgeCreationError> arc_with(
    const geometry::dim3::Frame& frame, double radius, double start, double end) {
    return detail::fresh_shape<model::views::EdgeTag>(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::EdgeKey, EdgeCreationError> {
            if (!(std::isfinite(radius) && radius > 0.0)) {
                return std::unexpected(EdgeCreationError::InvalidRadius{radius});
            }
            if (!std::isfinite(start)) return std::unexpected(EdgeCreationError::InvalidAngle{"start", start});
            if (!std::isfinite(end)) return std::unexpected(EdgeCreationError::InvalidAngle{"end", end});
            // An edge spans at most one turn: a longer arc would come out
            // shorter than asked. The angle named is the one farther from
            // zero, the one that carries the arc past a turn.
            if (std::fabs(end - start) > 2.0 * std::numbers::pi + geometry::tolerance::angle) {
                if (std::fabs(start) > std::fabs(end))
                    return std::unexpected(EdgeCreationError::InvalidAngle{"start", start});
                return std::unexpected(EdgeCreationError::InvalidAngle{"end", end});
            }
            const geometry::dim3::Circle circle{{frame}, radius};
            const geometry::dim3::Curve curve = end < start ? geometry::dim3::Curve(circle.reversed())
                                                            : geometry::dim3::Curve(circle);
            return builders::edges::add_edge_edit(edit, circle.point_at(start), circle.point_at(end), curve);
        },
        &edge_commit_error);
}

std::expected<EdgeShape, EdgeCreationError> line_with(const geometry::Point3& start, const geometry::Point3& end) {
    return detail::fresh_shape<model::views::EdgeTag>(
        [&](model::edit::ModelEdit& edit) {
            return builders::edges::add_edge_edit(edit, start, end, builders::edges::segment_line(start, end));
        },
        &edge_commit_error);
}

std::expected<void, EdgeCreationError> check_helix_numbers(double radius, double pitch, double start, double end) {
    if (!(std::isfinite(radius) && radius > 0.0)) return std::unexpected(EdgeCreationError::InvalidRadius{radius});
    if (!(std::isfinite(pitch) && std::fabs(pitch) > least_pitch)) {
        return std::unexpected(EdgeCreationError::InvalidPitch{pitch});
    }
    if (!std::isfinite(start)) return std::unexpected(EdgeCreationError::InvalidAngle{"start", start});
    if (!std::isfinite(end)) return std::unexpected(EdgeCreationError::InvalidAngle{"end", end});
    return {};
}

std::expected<EdgeShape, EdgeCreationError> helix_with(const geometry::Axis& axis, double radius, double pitch,
                                                       double start, double end) {
    return detail::fresh_shape<model::views::EdgeTag>(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::EdgeKey, EdgeCreationError> {
            if (auto checked = check_helix_numbers(radius, pitch, start, end); !checked) {
                return std::unexpected(checked.error());
            }
            const auto helix = geometry::dim3::Helix::from_axis(axis, radius, pitch);
            // Running downwards in angle, the reversed helix passes P(t) at
            // -t, so its parameter grows from the start point to the end.
            const auto curve = end < start ? helix.reversed() : helix;
            return builders::edges::add_edge_edit(edit, helix.point_at(start), helix.point_at(end), curve);
        },
        &edge_commit_error);
}

std::expected<EdgeShape, EdgeCreationError> circle_edge_with(const geometry::dim3::Frame& frame, double radius) {
    return detail::fresh_shape<model::views::EdgeTag>(
        [&](model::edit::ModelEdit& edit) { return builders::edges::add_circle_edit(edit, frame, radius); },
        &edge_commit_error);
}

std::expected<SplitEdgeShape, builders::edges::EdgeSplitError> split_with(EdgeShape edge, double fraction) {
    using builders::edges::EdgeSplitError;
    if (auto checked = check_piece_lengths(edge.model, edge.key, fraction); !checked) {
        return std::unexpected(std::move(checked.error()));
    }
    auto split = detail::in_transaction(
        edge.model,
        [&](model::edit::ModelEdit& edit) { return builders::edges::split_edge_edit(edit, edge.key, fraction); },
        [](model::edit::ModelEditError error) { return EdgeSplitError(std::move(error)); });
    if (!split) return std::unexpected(std::move(split.error()));
    return SplitEdgeShape{std::move(edge.model), *split};
}

}  // namespace vorel::modeling
