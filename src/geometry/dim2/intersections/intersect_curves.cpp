#include "geometry/dim2/intersections/intersect_curves.h"

#include <utility>
#include <vector>

#include "geometry/angle.h"
#include "geometry/dim2/intersections/curve_segment.h"
#include "geometry/dim2/intersections/dedup_intersections.h"
#include "geometry/dim2/intersections/search.h"
#include "support/float_order.h"

namespace vorel::geometry::dim2::intersections {

namespace {

bool is_conic(const TrimmedCurve2& pcurve) { return pcurve.curve.is<Circle2>() || pcurve.curve.is<Ellipse2>(); }

// The fraction of the knot domain [lo, hi] at t; 0 for an empty domain.
double domain_fraction(double t, std::pair<double, double> domain) {
    const auto [lo, hi] = domain;
    if (hi == lo) return 0.0;
    return (t - lo) / (hi - lo);
}

// The fraction along a conic pcurve's interval of the angle of p, clamped
// into [0, 1]. The angle is taken on the turn of the fraction `hint`, the
// normalised NURBS parameter of p, which stays within a few hundredths of
// the angle's fraction: on a pcurve of a whole turn, the start and the end
// are one point, and only the NURBS parameter tells which of them was hit.
double conic_fraction(const TrimmedCurve2& pcurve, const Point2& p, double hint) {
    const double reference = pcurve.native_at(support::clamp_keep_nan(hint, 0.0, 1.0));
    const double t = angle_near(pcurve.native_parameter_at(p), reference);
    return support::clamp_keep_nan(pcurve.interval.fraction_of(NativeParam{t}).value, 0.0, 1.0);
}

// One side of a hit, from the NURBS parameters of the search to the
// pcurve's normalised parameters.
struct Side {
    const TrimmedCurve2& pcurve;
    const NurbsCurve2& nurbs;

    [[nodiscard]] double point_parameter(double t, const Point2& p) const {
        const double fraction = domain_fraction(t, nurbs.domain());
        return is_conic(pcurve) ? conic_fraction(pcurve, p, fraction) : fraction;
    }
    [[nodiscard]] NormalizedRange range(double start, double end) const {
        return span_interval(pcurve, nurbs, domain_fraction(start, nurbs.domain()),
                             domain_fraction(end, nurbs.domain()));
    }
};

CurveIntersection2 normalized(const CurveIntersection2& hit, const Side& a, const Side& b) {
    if (const auto* point = hit.get_if<CurveIntersection2::Point>()) {
        return CurveIntersection2::Point{a.point_parameter(point->t_a, point->point),
                                         b.point_parameter(point->t_b, point->point), point->point};
    }
    const auto& overlap = *hit.get_if<CurveIntersection2::Overlap>();
    return CurveIntersection2::Overlap{a.range(overlap.range_a.start, overlap.range_a.end),
                                       b.range(overlap.range_b.start, overlap.range_b.end)};
}

}  // namespace

std::expected<CurveIntersections2, IntersectionError> intersect_curves_with_options(
    const TrimmedCurve2& a, const TrimmedCurve2& b, const CurveIntersectionOptions2& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});

    auto nurbs_a = a.to_nurbs();
    if (!nurbs_a) return std::unexpected(IntersectionError::Nurbs{std::move(nurbs_a.error())});
    auto nurbs_b = b.to_nurbs();
    if (!nurbs_b) return std::unexpected(IntersectionError::Nurbs{std::move(nurbs_b.error())});
    auto pieces_a = CurvePiece::pieces_of(*nurbs_a);
    if (!pieces_a) return std::unexpected(IntersectionError::Nurbs{std::move(pieces_a.error())});
    auto pieces_b = CurvePiece::pieces_of(*nurbs_b);
    if (!pieces_b) return std::unexpected(IntersectionError::Nurbs{std::move(pieces_b.error())});

    Search search(options);
    for (const CurvePiece& piece_a : *pieces_a) {
        for (const CurvePiece& piece_b : *pieces_b) search.visit(piece_a, piece_b);
    }

    const Side side_a{a, *nurbs_a};
    const Side side_b{b, *nurbs_b};
    CurveIntersections2 result;
    for (const CurveIntersection2& hit :
         dedup_intersections(search.hits, options.linear_tolerance, options.step_tolerance)) {
        result.intersections.push_back(normalized(hit, side_a, side_b));
    }
    result.incomplete = search.incomplete;
    return result;
}

NormalizedRange span_interval(const TrimmedCurve2& pcurve, const NurbsCurve2& nurbs, double start, double end) {
    if (!is_conic(pcurve)) return {start, end};
    const auto [lo, hi] = nurbs.domain();
    const auto fraction = [&](double x) {
        const double clamped = support::clamp_keep_nan(x, 0.0, 1.0);
        return conic_fraction(pcurve, nurbs.point_at(lo + clamped * (hi - lo)), clamped);
    };
    return {fraction(start), fraction(end)};
}

}  // namespace vorel::geometry::dim2::intersections
