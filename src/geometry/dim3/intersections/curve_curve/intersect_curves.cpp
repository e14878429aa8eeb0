#include "geometry/dim3/intersections/curve_curve/intersect_curves.h"

#include <algorithm>
#include <cmath>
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

// The overlap of the unit segments of two lines on one line, given end for
// end: a's range is cut by b's ends read on a, b's range is read at the ends
// of a's; a point where it is no longer than `linear_tolerance` (mm), nothing
// where the segments lie farther apart. None for a line without length. The
// span search cannot give this for lines a few nanoradians apart: their
// spans part by more than the tolerance before they are halved into pieces
// that lie on each other, so it leaves a row of points and short overlaps.
std::optional<CurveCurveIntersections> coincident_line_overlap(const Line& a, const Line& b, double linear_tolerance) {
    const double length = a.scale * a.axis.direction.length();
    if (!(length > 0.0) || !(b.scale * b.axis.direction.length() > 0.0)) return std::nullopt;
    const double b0 = a.parameter_at(b.point_at(0.0));
    const double b1 = a.parameter_at(b.point_at(1.0));
    if (!std::isfinite(b0) || !std::isfinite(b1)) return std::nullopt;
    const double lo = std::max(0.0, std::min(b0, b1));
    const double hi = std::min(1.0, std::max(b0, b1));
    const auto on_b = [&](double t) { return std::clamp(b.parameter_at(a.point_at(t)), 0.0, 1.0); };
    CurveCurveIntersections result;
    if ((lo - hi) * length > linear_tolerance) return result;
    if ((hi - lo) * length <= linear_tolerance) {
        const double t = std::clamp(0.5 * (lo + hi), 0.0, 1.0);
        const double u = on_b(t);
        result.intersections.push_back(CurveCurveIntersection::Point{midpoint(a.point_at(t), b.point_at(u)), t, u});
        return result;
    }
    result.intersections.push_back(CurveCurveIntersection::Overlap{{{lo}, {hi}}, {{on_b(lo)}, {on_b(hi)}}});
    return result;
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
        // Coincident curves have no finite list of points. One circle and
        // one line get their overlaps directly, the lines' on their unit
        // segments.
        if (a.is<Circle>()) {
            return coincident_circle_overlaps(*a.get_if<Circle>(), *b.get_if<Circle>(), options.linear_tolerance);
        }
        if (auto overlap = coincident_line_overlap(*a.get_if<Line>(), *b.get_if<Line>(), options.linear_tolerance)) {
            return std::move(*overlap);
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
