#pragma once

#include <cstddef>

namespace vorel::geometry::dim2::intersections {

// The settings of the intersection of two pcurves in one parameter plane.
// There are no defaults: every caller states its own (the imprinting of
// curves onto faces uses {1e-9, 1e-10, 1e-9, 32, 1e-8, 48}).
struct CurveIntersectionOptions2 {
    // Distance in the parameter plane under which points coincide: Newton
    // acceptance and point inversion.
    double linear_tolerance = 0.0;
    // Newton step limit, slack of segment parameters, agreement of overlap ends.
    double step_tolerance = 0.0;
    // Slack of the box overlap test; either zero is allowed.
    double box_margin = 0.0;
    // Depth limit of each piece.
    std::size_t max_depth = 0;
    // Box diagonal under which a piece is not split.
    double min_piece_size = 0.0;
    // Iteration cap of Newton refinement.
    std::size_t max_newton_iterations = 0;

    friend constexpr bool operator==(const CurveIntersectionOptions2&, const CurveIntersectionOptions2&) = default;

    // True when the tolerances and the piece size are finite and positive,
    // the margin finite and not below zero, and both counts non-zero.
    [[nodiscard]] bool is_valid() const;
};

}  // namespace vorel::geometry::dim2::intersections
