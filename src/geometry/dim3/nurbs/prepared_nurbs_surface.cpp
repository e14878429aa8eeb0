/*
 * Turns a spline surface into polynomial coefficients once, then evaluates points and first
 * derivatives from them. The constructor fills both directions, expands the basis functions of
 * each knot span into powers of the local parameter, and contracts them with the control points
 * into one block per span pair. An evaluation locates the span and local parameter in u and v,
 * picks the block and folds it by Horner's rule, first along x and then along y. Evaluation
 * changes nothing but the caller's hint. When `evaluable_` is false the coefficients are empty, so
 * both evaluators must test it before they locate a span.
 */
#include "geometry/dim3/nurbs/prepared_nurbs_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "support/float_order.h"

namespace vorel::geometry::dim3::nurbs {

namespace {

using geometry::nurbs::SpanHint;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Vector3 weighted_part(const HPoint& h) { return {h.x, h.y, h.z}; }

// A homogeneous value held as two lanes of two doubles, (x, y) and (z, w),
// so that the Horner passes run two coordinates per instruction; each lane
// does exactly the scalar operations of its coordinates.
using Pair = double __attribute__((vector_size(16)));
struct Lanes {
    Pair xy{0.0, 0.0};
    Pair zw{0.0, 0.0};

    // Copying 16 bytes from x takes y along, and from z takes w, so this relies on the four
    // doubles lying in that order without padding.
    [[nodiscard]] static Lanes of(const HPoint& point) {
        Lanes lanes;
        std::memcpy(&lanes.xy, &point.x, sizeof lanes.xy);
        std::memcpy(&lanes.zw, &point.z, sizeof lanes.zw);
        return lanes;
    }
    // this * x + c.
    [[nodiscard]] Lanes times_plus(double x, const Lanes& c) const { return {xy * x + c.xy, zw * x + c.zw}; }
    [[nodiscard]] Lanes times_plus(double x, const HPoint& c) const { return times_plus(x, of(c)); }
    [[nodiscard]] Lanes times(double x) const { return {xy * x, zw * x}; }
    [[nodiscard]] HPoint point() const { return {xy[0], xy[1], zw[0], zw[1]}; }
};
static_assert(sizeof(HPoint) == 4 * sizeof(double), "HPoint is four packed doubles");

// The basis polynomials of every span s = p..n of one direction, span after
// span, (p + 1)^2 entries each.
std::vector<double> direction_polynomials(std::span<const double> knots, Degree p, std::size_t last) {
    // Span s starts at (s - p) (p + 1)^2, and within it entry [a (p + 1) + k] is the x^k
    // coefficient of the a-th basis function acting there.
    const std::size_t width = p + 1;
    std::vector<double> polynomials((last - p + 1) * width * width);
    std::vector<double> scratch(2 * width);
    for (std::size_t s = p; s <= last; ++s) {
        geometry::nurbs::span_basis_polynomials(knots, s, p, polynomials.data() + (s - p) * width * width,
                                                scratch.data());
    }
    return polynomials;
}

}  // namespace

// The vector holds the knots first and the reciprocal widths after them, so span s has its
// reciprocal at knot_count + s - degree. With degree 2 and 5 control points there are 8 knots, the
// spans are s = 2..4, and span 3 reads entry 8 + 3 - 2 = 9.
std::pair<std::size_t, double> PreparedNurbsSurface::Direction::locate(double t, SpanHint& hint) const {
    const std::span<const double> knots(knots_and_widths.data(), knot_count);
    t = support::clamp_keep_nan(t, lo, hi);
    const std::size_t s = geometry::nurbs::find_span_from(knots, last, degree, t, hint);
    const double inverse_width = knots_and_widths[knot_count + s - degree];
    return {s - degree, (t - knots[s]) * inverse_width};
}

PreparedNurbsSurface::PreparedNurbsSurface(const NurbsSurface& surface) {
    const ControlNet& net = surface.control_points();
    const Degree p = surface.degree_u();
    const Degree q = surface.degree_v();
    // The domain ends are stored before the control point count is tested, so `domain_u` and
    // `domain_v` answer even for a net that is too small to evaluate.
    auto set_up = [](Direction& direction, std::span<const double> knots, Degree degree, std::size_t count) {
        direction.knot_count = knots.size();
        direction.degree = degree;
        direction.lo = knots[degree];
        direction.hi = knots[knots.size() - 1 - degree];
        if (count <= degree) return false;
        direction.last = count - 1;
        const std::size_t spans = count - degree;
        direction.knots_and_widths.assign(knots.begin(), knots.end());
        for (std::size_t s = degree; s < count; ++s) {
            const double width = knots[s + 1] - knots[s];
            // An empty span gets 0 instead of an infinite reciprocal, which keeps the stored
            // factor finite.
            direction.knots_and_widths.push_back(width == 0.0 ? 0.0 : 1.0 / width);
        }
        return spans > 0;
    };
    // Both directions are set up before the results are combined. Joining the two calls with &&
    // would leave v without its domain whenever u fails.
    const bool has_u = set_up(u_, surface.knots_u().values(), p, net.nu());
    const bool has_v = set_up(v_, surface.knots_v().values(), q, net.nv());
    evaluable_ = has_u && has_v;
    if (!evaluable_) return;

    const double weight = net.points().front().w;
    // A common weight can be divided out only if it is finite and not zero; otherwise the
    // homogeneous form is kept. The comparison below is written as "not equal" so that a NaN
    // weight counts as different.
    rational_ = !std::isfinite(weight) || weight == 0.0;
    for (const HPoint& point : net.points()) rational_ = rational_ || !(point.w == weight);

    const std::size_t wu = p + 1;
    const std::size_t wv = q + 1;
    const std::size_t spans_u = net.nu() - p;
    const std::size_t spans_v = net.nv() - q;
    const std::vector<double> basis_u = direction_polynomials(surface.knots_u().values(), p, u_.last);
    const std::vector<double> basis_v = direction_polynomials(surface.knots_v().values(), q, v_.last);
    coefficients_.assign(spans_u * spans_v * wu * wv, HPoint::zero());
    // The contraction runs in two stages, along u into `rows` and then along v, which saves work
    // against summing over all control points for each coefficient. For a bicubic patch that is 64
    // + 64 = 128 terms instead of 16 * 16 = 256.
    std::vector<HPoint> rows(wv * wu);
    for (std::size_t j = 0; j < spans_v; ++j) {
        const double* nv = basis_v.data() + j * wv * wv;
        for (std::size_t i = 0; i < spans_u; ++i) {
            const double* nu = basis_u.data() + i * wu * wu;
            // rows[b (p + 1) + k]: the x^k coefficient of control row b.
            for (std::size_t b = 0; b <= q; ++b) {
                for (std::size_t k = 0; k <= p; ++k) {
                    HPoint sum = HPoint::zero();
                    for (std::size_t a = 0; a <= p; ++a) {
                        const HPoint& point = net.at(i + a, j + b);
                        // With equal weights each point is scaled to weight 1, so that x, y and z
                        // become cartesian and the evaluators can skip the division.
                        sum = sum + nu[a * wu + k] * (rational_ ? point : point * (1.0 / point.w));
                    }
                    rows[b * wu + k] = sum;
                }
            }
            HPoint* out = coefficients_.data() + (j * spans_u + i) * wu * wv;
            for (std::size_t l = 0; l <= q; ++l) {
                for (std::size_t k = 0; k <= p; ++k) {
                    HPoint sum = HPoint::zero();
                    for (std::size_t b = 0; b <= q; ++b) sum = sum + nv[b * wv + l] * rows[b * wu + k];
                    out[l * wu + k] = sum;
                }
            }
        }
    }
}

// Valid only while `evaluable_` holds. With 3 spans in u, p = 2 and q = 1, patch (1, 2) starts at
// (2 * 3 + 1) * 3 * 2 = 42.
const HPoint* PreparedNurbsSurface::patch(std::size_t i, std::size_t j) const {
    const std::size_t spans_u = u_.last - u_.degree + 1;
    return coefficients_.data() + (j * spans_u + i) * (u_.degree + 1) * (v_.degree + 1);
}

Point3 PreparedNurbsSurface::point_at(double u, double v, SurfaceSpanHint& hint) const {
    if (!evaluable_ || std::isnan(u) || std::isnan(v)) return {nan, nan, nan};
    const auto [i, x] = u_.locate(u, hint.u);
    const auto [j, y] = v_.locate(v, hint.v);
    const Degree p = u_.degree;
    const Degree q = v_.degree;
    const HPoint* c = patch(i, j);
    auto row_at = [&](std::size_t l) {
        const HPoint* row = c + l * (p + 1);
        Lanes sum = Lanes::of(row[p]);
        // Counts k from p - 1 down to 0. For degree 0 the body does not run and the row is its
        // single coefficient.
        for (std::size_t k = p; k-- > 0;) sum = sum.times_plus(x, row[k]);
        return sum;
    };
    Lanes lanes = row_at(q);
    for (std::size_t l = q; l-- > 0;) lanes = lanes.times_plus(y, row_at(l));
    const HPoint sum = lanes.point();
    if (!rational_) return Point3::from_vector(weighted_part(sum));
    return sum.cartesian();
}

SurfaceDerivatives PreparedNurbsSurface::point_and_derivative_at(double u, double v, SurfaceSpanHint& hint) const {
    if (!evaluable_ || std::isnan(u) || std::isnan(v)) {
        const Vector3 nan_vector{nan, nan, nan};
        return {Point3::from_vector(nan_vector), nan_vector, nan_vector};
    }
    const auto [i, x] = u_.locate(u, hint.u);
    const auto [j, y] = v_.locate(v, hint.v);
    const Degree p = u_.degree;
    const Degree q = v_.degree;
    const HPoint* c = patch(i, j);
    // Per row its value and x-derivative, folded along y into the value,
    // its y-derivative and the y-fold of the x-derivatives.
    Lanes sum;
    Lanes sum_v;
    Lanes sum_u;
    for (std::size_t l = q + 1; l-- > 0;) {
        const HPoint* row = c + l * (p + 1);
        Lanes row_value = Lanes::of(row[p]);
        Lanes row_slope;
        for (std::size_t k = p; k-- > 0;) {
            // The slope must be updated before the value, because it needs the value of the
            // previous step. For c0 + c1 x + c2 x^2 the slope goes 0, c2, then c2 x + (c2 x + c1)
            // = 2 c2 x + c1.
            row_slope = row_slope.times_plus(x, row_value);
            row_value = row_value.times_plus(x, row[k]);
        }
        // The same order rule as in the row: `sum_v` takes `sum` before the new row is folded in.
        sum_v = sum_v.times_plus(y, sum);
        sum = sum.times_plus(y, row_value);
        sum_u = sum_u.times_plus(y, row_slope);
    }
    const HPoint value = sum.point();
    // The chain rule: the polynomials are in x, and dx/du is the reciprocal of the span width. On
    // a span from 2 to 4 the slope in x is halved.
    const HPoint along_u = sum_u.times(u_.knots_and_widths[u_.knot_count + i]).point();
    const HPoint along_v = sum_v.times(v_.knots_and_widths[v_.knot_count + j]).point();
    if (!rational_) {
        return {Point3::from_vector(weighted_part(value)), weighted_part(along_u), weighted_part(along_v)};
    }
    // The quotient rule on A / W.
    const Vector3 s = weighted_part(value) / value.w;
    const Vector3 s_u = (weighted_part(along_u) - along_u.w * s) / value.w;
    const Vector3 s_v = (weighted_part(along_v) - along_v.w * s) / value.w;
    return {Point3::from_vector(s), s_u, s_v};
}

}  // namespace vorel::geometry::dim3::nurbs
