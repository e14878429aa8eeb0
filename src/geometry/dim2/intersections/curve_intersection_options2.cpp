#include "geometry/dim2/intersections/curve_intersection_options2.h"

#include <cmath>

namespace vorel::geometry::dim2::intersections {

namespace {

// Finite and > 0: subnormals pass; zero of either sign, infinities and NaN fail.
bool is_finite_positive(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

bool CurveIntersectionOptions2::is_valid() const {
    return is_finite_positive(linear_tolerance) && is_finite_positive(step_tolerance) && std::isfinite(box_margin) &&
           box_margin >= 0.0 && max_depth != 0 && is_finite_positive(min_piece_size) && max_newton_iterations != 0;
}

}  // namespace vorel::geometry::dim2::intersections
