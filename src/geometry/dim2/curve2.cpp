#include "geometry/dim2/curve2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "geometry/angle.h"
#include "geometry/nearest_on_segment.h"
#include "geometry/nurbs/curve_operations.h"
#include "geometry/nurbs/point_inversion.h"
#include "geometry/tolerance.h"
#include "support/float_order.h"

namespace vorel::geometry::dim2 {

namespace {

// Samples of the domain that a foot farther than 1e-9 is checked against:
// Newton steps from a poor start may settle on a farther local foot.
constexpr int fallback_samples = 64;

constexpr double infinity = std::numeric_limits<double>::infinity();

template <class Kind>
constexpr bool is_nurbs = std::is_same_v<std::remove_cvref_t<Kind>, NurbsCurve2>;

// The degree-1 curve from P(a) to P(b) of a line, knots 0, 0, 1, 1.
std::expected<NurbsCurve2, NurbsError> line_segment(const Line2& line, double a, double b) {
    auto polygon = ControlPolygon2::from_homogeneous(
        {HPoint2::from_cartesian(line.point_at(a), 1.0), HPoint2::from_cartesian(line.point_at(b), 1.0)});
    if (!polygon) return std::unexpected(polygon.error());
    auto knots = KnotVector::create({0.0, 0.0, 1.0, 1.0});
    if (!knots) return std::unexpected(knots.error());
    return NurbsCurve2::create(1, std::move(*polygon), std::move(*knots));
}

// The rounding a computed curve point may carry past the hull of its
// control points, relative to the largest coordinate of their box (and, for
// a distance, to the tolerance it is compared with).
constexpr double hull_rounding = 1e-12;

bool is_beyond_box(const Point2& p, const Point2& lo, const Point2& hi, double reach) {
    return p.x < lo.x - reach || p.x > hi.x + reach || p.y < lo.y - reach || p.y > hi.y + reach;
}

// The distance from `p` to the segment [a, b]; none when the segment's
// squared length is zero or not finite, where the foot is not worth trusting.
std::optional<double> segment_distance(const Point2& p, const Point2& a, const Point2& b) {
    const double squared = (b - a).length_squared();
    if (!(squared > 0.0) || !std::isfinite(squared)) return std::nullopt;
    return distance_to_segment(p, a, b);
}

// Whether the span whose control points are points[first, first + width)
// stays farther than `reach` from `p` (farther than `segment_reach` from a
// degree-1 span's segment).
bool window_clear_of(const ControlPolygon2& points, std::size_t first, std::size_t width, const Point2& p, double reach,
                     double segment_reach) {
    Point2 lo = points[first].cartesian();
    Point2 hi = lo;
    for (std::size_t i = first + 1; i < first + width; ++i) {
        const Point2 q = points[i].cartesian();
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    if (is_beyond_box(p, lo, hi, reach)) return true;
    if (width != 2) return false;
    const auto d = segment_distance(p, points[first].cartesian(), points[first + 1].cartesian());
    return d && *d > segment_reach;
}

}  // namespace

bool lies_clear_of(const NurbsCurve2& curve, const Point2& p, double tolerance) {
    const auto& box = curve.hull_box();
    if (!box) return false;
    const auto& [lo, hi] = *box;
    const double scale = std::max({std::fabs(lo.x), std::fabs(hi.x), std::fabs(lo.y), std::fabs(hi.y)});
    const double reach = tolerance + hull_rounding * (1.0 + scale);
    if (is_beyond_box(p, lo, hi, reach)) return true;
    const double segment_reach = reach + hull_rounding * std::fabs(tolerance);
    const ControlPolygon2& points = curve.control_points();
    const std::size_t width = curve.degree() + 1;
    if (points.size() < width) return false;
    for (std::size_t first = 0; first + width <= points.size(); ++first) {
        if (!window_clear_of(points, first, width, p, reach, segment_reach)) return false;
    }
    return true;
}

double closest_sample_parameter(const NurbsCurve2& curve, const Point2& p) {
    // The refined foot stays unless a plain sample lies nearer: a point a
    // little more than 1e-9 off a fitted curve keeps its foot instead of
    // the nearest sample, which may lie a sixty-fourth of the curve away.
    double best = nurbs::nearest_parameter(curve, p, nurbs::inversion_flat_tolerance);
    double nearest = distance(curve.point_at(best), p);
    if (nearest <= tolerance::length) return best;
    const auto [lo, hi] = curve.domain();
    for (int k = 0; k <= fallback_samples; ++k) {
        const double t = k == fallback_samples ? lo + (hi - lo)
                                               : lo + (static_cast<double>(k) / fallback_samples) * (hi - lo);
        const double d = distance(curve.point_at(t), p);
        if (support::total_cmp(d, nearest) < 0) {
            best = t;
            nearest = d;
        }
    }
    return best;
}

std::pair<double, double> Curve2::domain() const {
    return std::visit(
        [](const auto& kind) -> std::pair<double, double> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (is_nurbs<Kind>) {
                return kind.domain();
            } else if constexpr (std::is_same_v<Kind, Line2>) {
                return {-infinity, infinity};
            } else {
                return {0.0, full_turn};
            }
        },
        value);
}

Point2 Curve2::point_at(double t) const {
    return std::visit([t](const auto& kind) { return kind.point_at(t); }, value);
}

Vector2 Curve2::derivative_at(double t) const {
    return std::visit(
        [t](const auto& kind) {
            if constexpr (is_nurbs<decltype(kind)>) {
                return kind.derivative_at(t, 1);
            } else {
                return kind.derivative_at(t);
            }
        },
        value);
}

std::expected<NurbsCurve2, NurbsError> Curve2::to_nurbs() const {
    return std::visit(
        [](const auto& kind) -> std::expected<NurbsCurve2, NurbsError> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (is_nurbs<Kind>) {
                return kind;
            } else if constexpr (std::is_same_v<Kind, Line2>) {
                return line_segment(kind, 0.0, 1.0);
            } else {
                return kind.arc_nurbs(0.0, full_turn);
            }
        },
        value);
}

std::expected<NurbsCurve2, NurbsError> Curve2::trimmed_native(double a, double b) const {
    // A backwards NURBS piece is the reversed forward piece, which is
    // already normalised.
    if (is<NurbsCurve2>() && a > b) {
        auto forward = trimmed_native(b, a);
        if (!forward) return std::unexpected(forward.error());
        return forward->reversed();
    }
    const auto piece = std::visit(
        [a, b](const auto& kind) -> std::expected<NurbsCurve2, NurbsError> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (is_nurbs<Kind>) {
                return kind.trimmed(a, b);
            } else if constexpr (std::is_same_v<Kind, Line2>) {
                return line_segment(kind, a, b);
            } else {
                return kind.arc_nurbs(a, b);
            }
        },
        value);
    if (!piece) return std::unexpected(piece.error());
    return geometry::nurbs::with_unit_domain(*piece);
}

}  // namespace vorel::geometry::dim2
