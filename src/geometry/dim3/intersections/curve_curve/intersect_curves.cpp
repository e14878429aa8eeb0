#include "geometry/dim3/intersections/curve_curve/intersect_curves.h"

#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim3/intersections/analytic/curve_curve.h"
#include "geometry/dim3/intersections/curve_curve/coincident_circles.h"
#include "geometry/dim3/intersections/curve_curve/dedup_intersections.h"
#include "geometry/dim3/intersections/curve_curve/search.h"
#include "geometry/dim3/intersections/curve_segment.h"

namespace vorel::geometry::dim3::intersections::curve_curve {

namespace {

// The closed-form answer for two curves that are each a line or a circle,
// with pairs ordered (parameter on a, parameter on b); nothing for any other pair.
std::optional<analytic::ClosedFormAnswer> closed_form(const Curve& a, const Curve& b,
                                                      const IntersectionOptions& options) {
    const double linear = options.linear_tolerance;
    const double angular = options.angular_tolerance;
    const Line* line_a = a.get_if<Line>();
    const Line* line_b = b.get_if<Line>();
    const Circle* circle_a = a.get_if<Circle>();
    const Circle* circle_b = b.get_if<Circle>();
    if (line_a != nullptr && line_b != nullptr) return analytic::line_line(*line_a, *line_b, linear, angular);
    if (line_a != nullptr && circle_b != nullptr) return analytic::line_circle(*line_a, *circle_b, linear, angular);
    if (circle_a != nullptr && line_b != nullptr) {
        return analytic::line_circle(*line_b, *circle_a, linear, angular).swapped();
    }
    if (circle_a != nullptr && circle_b != nullptr) {
        return analytic::circle_circle(*circle_a, *circle_b, linear, angular);
    }
    return std::nullopt;
}

std::expected<std::vector<CurvePiece>, IntersectionError> pieces_of(const Curve& curve) {
    auto nurbs = curve.to_nurbs();
    if (!nurbs) return std::unexpected(IntersectionError::Nurbs{std::move(nurbs.error())});
    auto pieces = CurvePiece::pieces_of(*nurbs);
    if (!pieces) return std::unexpected(IntersectionError::Nurbs{std::move(pieces.error())});
    return std::move(*pieces);
}

}  // namespace

std::expected<CurveCurveIntersections, IntersectionError> intersect_curves_with_options(
    const Curve& a, const Curve& b, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});

    if (const auto answer = closed_form(a, b, options)) {
        if (const auto* pairs = std::get_if<analytic::ParameterPairs>(&*answer)) {
            return analytic::report(*pairs, a, b, options.linear_tolerance);
        }
        // Coincident curves have no finite list of points. One circle gets
        // its overlap directly; the search below finds the overlap of
        // coincident lines on their unit segments.
        if (a.is<Circle>()) {
            return coincident_circle_overlaps(*a.get_if<Circle>(), *b.get_if<Circle>(), options.linear_tolerance);
        }
    }

    auto pieces_a = pieces_of(a);
    if (!pieces_a) return std::unexpected(std::move(pieces_a.error()));
    auto pieces_b = pieces_of(b);
    if (!pieces_b) return std::unexpected(std::move(pieces_b.error()));

    Search search(options);
    for (const CurvePiece& piece_a : *pieces_a) {
        for (const CurvePiece& piece_b : *pieces_b) search.visit(piece_a, piece_b);
    }
    return CurveCurveIntersections{dedup_intersections(search.hits, options.linear_tolerance, options.step_tolerance),
                                   search.incomplete};
}

}  // namespace vorel::geometry::dim3::intersections::curve_curve
