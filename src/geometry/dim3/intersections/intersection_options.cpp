#include "geometry/dim3/intersections/intersection_options.h"

#include <cmath>

namespace vorel::geometry::dim3::intersections {

namespace {

// Finite and > 0: subnormals pass; zero of either sign, infinities and NaN fail.
bool is_finite_positive(double value) { return std::isfinite(value) && value > 0.0; }

// Finite and >= 0: -0.0 passes as zero.
bool is_finite_non_negative(double value) { return std::isfinite(value) && value >= 0.0; }

}  // namespace

bool IntersectionOptions::is_valid() const {
    return is_finite_positive(linear_tolerance) && is_finite_positive(fit_tolerance) &&
           is_finite_positive(simplification_tolerance) && is_finite_positive(step_tolerance) &&
           is_finite_positive(angular_tolerance) && is_finite_non_negative(box_margin) && max_depth != 0 &&
           is_finite_positive(min_piece_size) && max_newton_iterations != 0 && is_finite_positive(min_step) &&
           std::isfinite(max_step) && max_step >= min_step && max_trace_points != 0;
}

}  // namespace vorel::geometry::dim3::intersections
