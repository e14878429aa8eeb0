#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <expected>
#include <numbers>
#include <vector>

#include "geometry/nurbs/curve_operations.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/tolerance.h"
#include "support/float_order.h"

// The rational quadratic NURBS form of a conic arc (circle or ellipse),
// written once for the 3D and the 2D curve. The arc comes as two functions
// of the native angle: its point C(t) and its tangent T(t) = C'(t).
namespace vorel::geometry::nurbs {

// The largest angle (rad) that one rational quadratic piece covers.
inline constexpr double conic_piece_angle = std::numbers::pi / 2.0;

// The most pieces one arc is built from: 4096 quarter turns, 1024 full
// turns. An arc beyond that (an infinite angle, a garbage interval) is
// refused instead of filling memory with turns that repeat each other.
inline constexpr std::size_t max_conic_pieces = 4096;
// The part of a quarter turn by which an arc may exceed whole quarters and
// keep their number of pieces.
inline constexpr double conic_piece_slack = 1e-9;

// The control points and knots of the forward arc from angle a to angle b,
// as `conic_arc` lays them out for a <= b, with its errors; the knots are
// not checked for order. For a reader that wants the points without the
// curve built around them.
template <class H>
struct ConicArcLists {
    std::vector<H> points;
    std::vector<double> knots;
};

template <class H, class PointAt, class TangentAt>
[[nodiscard]] std::expected<ConicArcLists<H>, NurbsError> conic_arc_lists(const PointAt& point_at,
                                                                          const TangentAt& tangent_at, double a,
                                                                          double b) {
    if (std::fabs(b - a) <= tolerance::parameter) return std::unexpected(NurbsError::DegenerateInterval{a, b});
    constexpr double most = static_cast<double>(max_conic_pieces);
    // An arc a rounding longer than whole quarter turns (a full turn from a
    // shifted start) keeps their count.
    const double quarters = std::ceil((b - a) / conic_piece_angle - conic_piece_slack);
    if (quarters > most) {
        return std::unexpected(NurbsError::ParameterOutOfRange{b, a, a + most * conic_piece_angle});
    }
    const std::size_t n = std::max<std::size_t>(1, support::saturating_cast<std::size_t>(quarters));
    const double c = (b - a) / static_cast<double>(n);
    const double h = c / 2.0;
    const double corner_step = std::tan(h);
    const double corner_weight = std::cos(h);

    ConicArcLists<H> lists;
    auto& points = lists.points;
    auto& knots = lists.knots;
    points.reserve(2 * n + 1);
    knots.reserve(2 * n + 4);
    knots.insert(knots.end(), 3, a);
    for (std::size_t j = 0; j < n; ++j) {
        const double t0 = a + static_cast<double>(j) * c;
        const double t1 = c + t0;
        const auto p0 = point_at(t0);
        const auto p2 = point_at(t1);
        if (j == 0) points.push_back(H::from_cartesian(p0, 1.0));

        // Where the tangents at p0 and p2 meet.
        const auto p1 = p0 + corner_step * tangent_at(t0);

        points.push_back(H::from_cartesian(p1, corner_weight));
        points.push_back(H::from_cartesian(p2, 1.0));
        if (j + 1 < n) knots.insert(knots.end(), 2, t1);
    }
    knots.insert(knots.end(), 3, b);
    return lists;
}

// The arc from angle a to angle b as a degree-2 curve of `Curve` (NurbsCurve,
// NurbsCurve2), from C(a) to C(b); built forwards and reversed when b < a,
// so that its knot range is [min, max] either way. It has n = max(1,
// ceil(|b - a| / (pi/2) - 1e-9)) pieces of equal angle c; the knots are angles (a
// three times, each inner piece boundary twice, b three times), so the NURBS
// parameter equals the angle at piece boundaries. Each piece has the end
// points C(t0), C(t1) with weight 1 and the intersection of their tangents,
// C(t0) + tan(c / 2) T(t0), with the weight cos(c / 2). Both are the conic's
// own closed forms (a conic arc is an affine image of a circular one, which
// keeps both): worked out from the points of the piece instead, the corner
// and the weight would come from differences of nearly equal points, lost
// to rounding on short arcs (NaN below about 1e-8 rad).
//
// Errors: DegenerateInterval { a, b } when |b - a| <= 1e-9; ParameterOutOfRange
// { larger end, smaller end, smaller end + 4096 pi/2 } when the arc needs
// more than `max_conic_pieces` pieces (an infinite end included). A NaN
// angle is not refused and gives NaN knots.
template <class Curve, class PointAt, class TangentAt>
[[nodiscard]] std::expected<Curve, NurbsError> conic_arc(const PointAt& point_at, const TangentAt& tangent_at, double a,
                                                         double b) {
    if (std::fabs(b - a) <= tolerance::parameter) return std::unexpected(NurbsError::DegenerateInterval{a, b});
    if (b < a) {
        auto forward = conic_arc<Curve>(point_at, tangent_at, b, a);
        if (!forward) return std::unexpected(forward.error());
        return forward->reversed();
    }
    auto lists = conic_arc_lists<typename Curve::Homogeneous>(point_at, tangent_at, a, b);
    if (!lists) return std::unexpected(lists.error());
    return curve_from_lists<Curve>(2, std::move(lists->points), std::move(lists->knots));
}

}  // namespace vorel::geometry::nurbs
