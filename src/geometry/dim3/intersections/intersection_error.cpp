/*
 * Renders an intersection failure as one line, nesting the wrapped NURBS error's own debug text.
 */
#include "geometry/dim3/intersections/intersection_error.h"

namespace vorel::geometry::dim3::intersections {

std::string IntersectionError::debug() const {
    if (const auto* nurbs = get_if<Nurbs>()) return "Nurbs(" + nurbs->error.debug() + ")";
    return "InvalidOptions";
}

}  // namespace vorel::geometry::dim3::intersections
