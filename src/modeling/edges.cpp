#include "modeling/edges.h"

#include <cmath>
#include <numbers>

#include "builders/edges/operations.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "geometry/tolerance.h"
#include "modeling/fresh_shape.h"

namespace vorel::modeling {

using builders::EdgeCreationError;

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
            // shorter than asked.
            if (std::fabs(end - start) > 2.0 * std::numbers::pi + geometry::tolerance::angle) {
                return std::unexpected(EdgeCreationError::InvalidAngle{"end", end});
            }
            const geometry::dim3::Circle circle{{frame}, radius};
            const geometry::dim3::Curve curve = end < start ? geometry::dim3::Curve(circle.reversed())
                                                            : geometry::dim3::Curve(circle);
            return builders::edges::add_edge_edit(edit, circle.point_at(start), circle.point_at(end), curve);
        },
        [](model::edit::ModelEditError error) { return EdgeCreationError(std::move(error)); });
}

}  // namespace vorel::modeling
