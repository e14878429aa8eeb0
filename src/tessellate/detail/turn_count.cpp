#include "tessellate/detail/turn_count.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>
#include <variant>

#include "geometry/dim3/line.h"
#include "geometry/vector3.h"
#include "support/float_order.h"
#include "tessellate/curve.h"

namespace vorel::tessellate::detail {

namespace {

// Sampling stops refining once the count reaches this; the pass after it
// (at four times the count) is the last.
constexpr std::size_t refine_below = 8192;
constexpr double largest_quiet_step = std::numbers::pi / 8.0;

struct TurnSample {
    double total = 0.0;
    double largest_step = 0.0;
};

// The general sampling below for a line, whose derivative does not depend
// on the parameter: every sample has the same tangent, so the step angle is
// computed once and summed in the same order.
TurnSample sample_line_turn(const geometry::dim3::Line& line, double delta, std::size_t m) {
    TurnSample turn;
    const geometry::Vector3 d = line.derivative_at(0.0, 1) * delta;
    const double length_squared = d.length_squared();
    if (!(length_squared > 0.0)) return turn;
    const geometry::Vector3 tangent = d / std::sqrt(length_squared);
    const double theta = std::acos(std::clamp(geometry::dot(tangent, tangent), -1.0, 1.0));
    for (std::size_t i = 1; i <= m; ++i) turn.total += theta;
    if (m > 0 && theta > turn.largest_step) turn.largest_step = theta;
    return turn;
}

// A derivative this many units of 2^-52 of the curve's largest end
// coordinate long, times the interval's width, spans no more than the
// rounding of the curve's own points: its direction is noise, which summed
// over thousands of samples turns by thousands of rad. (A Boolean may leave
// such a curve where it joins two vertices a rounding apart, as a NURBS
// piece of a section 6e-15 mm long 53 mm from the origin; drawn with 8192
// segments, its points crowded the chart of a face beside it within
// 1e-14 mm, and that face's slab mesher left a line's crossing on the next
// chord of its boundary.)
constexpr double rounding_units = 64.0;

// That length for a curve from `start` to `end`; 0 where they lie at
// no finite distance from the origin.
double rounding_length(const geometry::Point3& start, const geometry::Point3& end) {
    double largest = 0.0;
    for (const double c : {start.x, start.y, start.z, end.x, end.y, end.z}) {
        largest = support::max_ignoring_nan(largest, std::fabs(c));
    }
    return std::isfinite(largest) ? rounding_units * std::numeric_limits<double>::epsilon() * largest : 0.0;
}

// The tangent turn of `m` even samples of [a, a + delta] on one curve kind,
// so that the kind is chosen once per pass, not once per sample. A sample
// whose derivative times `delta` is no longer than `least_length` (mm)
// keeps the running tangent as it was.
template <class Kind>
TurnSample sample_turn(const Kind& kind, double a, double delta, std::size_t m, double least_length) {
    if constexpr (std::is_same_v<Kind, geometry::dim3::Line>) return sample_line_turn(kind, delta, m);
    TurnSample turn;
    geometry::Vector3 running{};
    bool has_running = false;
    const double count = static_cast<double>(m);
    for (std::size_t i = 0; i <= m; ++i) {
        const double t = a + (static_cast<double>(i) / count) * delta;
        const geometry::Vector3 d = kind.derivative_at(t, 1) * delta;
        const double length_squared = d.length_squared();
        // So does a zero or NaN length.
        if (!(length_squared > least_length * least_length)) continue;
        const geometry::Vector3 tangent = d / std::sqrt(length_squared);
        if (has_running) {
            const double theta = std::acos(std::clamp(geometry::dot(running, tangent), -1.0, 1.0));
            turn.total += theta;
            if (theta > turn.largest_step) turn.largest_step = theta;
        }
        running = tangent;
        has_running = true;
    }
    return turn;
}

// The unit roundoff of a double.
constexpr double unit_roundoff = 0x1p-53;
// Bounds, in units of the roundoff, on the error of one sampled tangent's
// direction (rad) and of one computed cosine (see below).
constexpr double direction_error = 32.0 * unit_roundoff;
constexpr double cosine_error = 16.0 * unit_roundoff;
// The arcs the bound is argued for: a span of at most 64 rad (a step of at
// most 1/4 rad), a radius and a radius times span far from overflow and
// underflow, a frame at most this far from orthonormal.
constexpr double largest_span = 64.0;
constexpr double smallest_scale = 1e-100;
constexpr double largest_scale = 1e100;
constexpr double largest_radius = 1e150;
constexpr double largest_skew = 1e-3;
// A step of the first pass turns by less than this, so that the first pass
// is the last (pi/8 is 0.39).
constexpr double largest_step_bound = 0.35;

// A bound on |sampled total - |delta|| (rad) for the first pass of the
// sampling over an arc of `circle`, or nothing where the argument fails.
//
// Notation: u the unit roundoff, m = 256, h = |delta| / m. The sampling
// turns sample i at the double b_i = fl(fl(a + fl(fl(i/m) delta)) + pi/2)
// into D_i = fl(fl(r w_i) delta) with w_i = fl(fl(cos b_i) X + fl(sin b_i) Y)
// and the unit tangent T_i = fl(D_i / fl(sqrt(D_i . D_i))), and adds theta_i
// = fl(acos(clamp(fl(T_{i-1} . T_i)))) for i = 1..m.
//
// 1. Parameters. With b*_i = a + (i/m) delta + fl(pi)/2 (real), the three
//    roundings give |b_i - b*_i| <= u (2|a| + 3|delta| + 1.6) <= tau = 2^-50
//    (|a| + |delta| + 1) (i/m is exact), so every gap b_i - b_{i-1} lies in
//    [h - 2 tau, h + 2 tau], the b_i are monotone (fl is monotone), and
//    |(b_m - b_0) - delta| <= 2 tau.
// 2. The ideal tangents. Let L u = cos b X + sin b Y. Gram-Schmidt writes it
//    as Q R (cos b, sin b) with Q an isometry onto span(X, Y) and R = [[x,
//    y1], [0, y2]], x = |X|, y1 = X.Y / x, y2 = sqrt(|Y|^2 - y1^2) > 0; then
//    |R - I| <= |x - 1| + |y1| + |y2 - 1| <= mu = |X.X - 1| + |X.Y| / |X| +
//    |Y.Y - 1| + (X.Y)^2 / X.X (as |s - 1| <= |s^2 - 1| for s >= 0). For mu <=
//    1e-3 the polar angle phi(b) of R (cos b, sin b) has phi' = det R / |R
//    u|^2 in [1 - 4 mu, 1 + 5 mu] and |phi(b) - b| <= asin(mu) <= 1.001 mu.
//    The unit vectors U_i along L u(b_i) (times the sign of r delta) are
//    apart by alpha_i = |phi(b_i) - phi(b_{i-1})| in [(h - 2 tau)(1 - 4 mu),
//    (h + 2 tau)(1 + 5 mu)], and as phi is monotone the alpha_i add up to
//    |phi(b_m) - phi(b_0)|, within 2.002 mu + 2 tau of |delta|.
// 3. One tangent. sin and cos (within 2 ulp, 4 u) and the products and sum
//    of w_i put it within 11 u of L u(b_i) (|X|, |Y| <= 1 + mu), whose length
//    is at least 1 - mu: 11.1 u of angle. r, delta and the division turn it
//    by at most 3.1 u more. With |r delta| in [1e-100, 1e100] and |r| <=
//    1e150 nothing overflows, |D_i|^2 stays normal, and underflow in a
//    component adds at most 2^-1074, nothing against |D_i|. So the direction
//    of T_i is within 14.2 u < direction_error of U_i, and |T_i| = 1 within
//    3.5 u.
// 4. One step. Let beta_i be the angle between T_{i-1} and T_i: by the
//    triangle inequality of angles |beta_i - alpha_i| <= 2 direction_error,
//    and the computed dot product is within 2 (3.5 u) + 3 u < cosine_error
//    of cos beta_i; clamping moves it no farther. With beta_i in [beta_lo,
//    pi/2] the mean value theorem on acos gives |acos(y) - beta_i| <=
//    cosine_error / sqrt(sin^2 beta_lo - 3 cosine_error), and acos rounds
//    within 2 ulp, 4 u theta_i.
// 5. The sum. Adding m terms in order is within 1.01 m u of their sum.
//
// The bound is twice the total of these terms, so that the rounding of its
// own arithmetic and of |delta| +- the bound cannot matter. Every step turns
// by less than pi/8, so the sampling stops after this pass.
std::optional<double> circle_turn_error(const geometry::dim3::Circle& circle, double a, double delta) {
    const geometry::Vector3& x = circle.plane.frame.x_dir;
    const geometry::Vector3& y = circle.plane.frame.y_dir;
    const double span = std::fabs(delta);
    const double radius = std::fabs(circle.radius);
    const double scale = radius * span;
    if (!(std::isfinite(a) && span <= largest_span && radius <= largest_radius && scale >= smallest_scale &&
          scale <= largest_scale)) {
        return std::nullopt;
    }
    const double xx = geometry::dot(x, x);
    const double xy = geometry::dot(x, y);
    const double yy = geometry::dot(y, y);
    // 1e-14 covers the rounding of mu's own terms.
    const double mu = std::fabs(xx - 1.0) + std::fabs(xy) / std::sqrt(xx) + std::fabs(yy - 1.0) + xy * xy / xx + 1e-14;
    if (!(mu <= largest_skew)) return std::nullopt;

    const double m = static_cast<double>(first_sample_count);
    const double h = span / m;
    const double tau = 0x1p-50 * (std::fabs(a) + span + 1.0);
    const double beta_lo = (h - 2.0 * tau) * (1.0 - 4.0 * mu) - 2.0 * direction_error;
    const double beta_hi = (h + 2.0 * tau) * (1.0 + 5.0 * mu) + 2.0 * direction_error;
    if (!(beta_lo > 0.0 && beta_hi < largest_step_bound)) return std::nullopt;
    const double sine_lo = std::sin(beta_lo) * (1.0 - 4.0 * unit_roundoff);
    const double room = sine_lo * sine_lo - 3.0 * cosine_error;
    if (!(room > 0.0)) return std::nullopt;
    const double step_error = cosine_error / std::sqrt(room) + 2.0 * direction_error;
    const double geometric = m * step_error + 2.002 * mu + 2.0 * tau;
    const double rounding = (m + 8.0) * unit_roundoff * 1.01 * (span + geometric);
    // One more step could turn by up to beta_hi plus the step error.
    if (!(beta_hi + step_error < largest_step_bound)) return std::nullopt;
    return 2.0 * (geometric + rounding);
}

}  // namespace

std::size_t count_for_turn(double total, std::size_t segments_per_turn) {
    const double per_turn = static_cast<double>(std::max<std::size_t>(segments_per_turn, 1));
    const double raw = std::ceil(total / (2.0 * std::numbers::pi / per_turn) - 1e-9);
    // `!(raw >= 1)` also catches NaN.
    const double at_least_one = !(raw >= 1.0) ? 1.0 : raw;
    return std::min(support::saturating_cast<std::size_t>(at_least_one), max_curve_segments);
}

std::size_t sampled_segments(const geometry::dim3::TrimmedCurve& curve, std::size_t segments_per_turn) {
    const double a = curve.interval.start.value;
    const double delta = curve.interval.end.value - a;
    const TurnSample turn = std::visit(
        [&](const auto& kind) {
            const double least_length = rounding_length(kind.point_at(a), kind.point_at(a + delta));
            std::size_t m = first_sample_count;
            while (true) {
                const TurnSample pass = sample_turn(kind, a, delta, m, least_length);
                if (pass.largest_step <= largest_quiet_step || m >= refine_below) return pass;
                m *= 4;
            }
        },
        curve.curve.value);
    return count_for_turn(turn.total, segments_per_turn);
}

// The count is monotone in the total, so when both ends of the interval
// that holds the sampled total give one count, the sampling gives it too.
std::optional<std::size_t> circle_segments(const geometry::dim3::Circle& circle, double a, double delta,
                                           std::size_t segments_per_turn) {
    const auto error = circle_turn_error(circle, a, delta);
    if (!error) return std::nullopt;
    const double span = std::fabs(delta);
    const std::size_t low = count_for_turn(span - *error, segments_per_turn);
    const std::size_t high = count_for_turn(span + *error, segments_per_turn);
    if (low != high) return std::nullopt;
    return low;
}

}  // namespace vorel::tessellate::detail
