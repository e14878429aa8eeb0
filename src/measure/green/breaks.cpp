/*
 * Finds the parameters where a curve or surface may lose smoothness, so that integrals can be
 * split there. Angular directions break at multiples of a quarter turn and NURBS directions at
 * their knots, which are repeated by whole periods where the direction wraps. The range's ends may
 * come in either order and are themselves left out of the interior breaks. Those come out
 * ascending; the u breaks alone are then turned to follow the direction of integration and framed
 * by their two ends.
 */
#include "measure/green/breaks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/dim3/surface_periodicity.h"
#include "support/float_order.h"

namespace vorel::measure::green {
namespace {

constexpr double quarter_turn = 1.5707963267948966;
constexpr double whole_turn = 4.0 * quarter_turn;

}  // namespace

std::vector<double> curve_breaks(const geometry::dim3::Curve& curve, double a, double b) {
    using namespace geometry::dim3;
    if (curve.is<Circle>() || curve.is<Ellipse>() || curve.is<Helix>()) return quarter_turns(a, b);
    if (const auto* nurbs = curve.get_if<nurbs::NurbsCurve>()) return distinct_knots(nurbs->knots().values(), a, b);
    return {};
}

std::vector<double> quarter_turns(double a, double b) {
    std::vector<double> turns;
    append_quarter_turns(a, b, turns);
    return turns;
}

void append_quarter_turns(double a, double b, std::vector<double>& out) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    // Bound the count before walking, and keep k within range as it steps:
    // (hi - lo) / q + 2 covers every multiple the walk can pass.
    if ((hi - lo) / quarter_turn > static_cast<double>(max_quarter_turns) + 2.0) return;
    // The walk starts one multiple above this floor. For a = 1 and b = 5 the floor is 0, so k = 1,
    // 2, 3 give about 1.571, 3.142 and 4.712, and k = 4 ends the walk at 6.283.
    const auto first = support::saturating_cast<std::int64_t>(std::floor(lo / quarter_turn));
    constexpr std::int64_t last_safe = std::numeric_limits<std::int64_t>::max() - 2 * max_quarter_turns - 8;
    if (first > last_safe) return;
    // `out` may already hold the caller's entries, as in `fill_u_breaks`; giving up must cut back
    // to this size and not clear the vector.
    const std::size_t base = out.size();
    for (std::int64_t k = first + 1;; ++k) {
        const double x = static_cast<double>(k) * quarter_turn;
        if (!(x < hi)) break;
        if (x > lo) {
            if (out.size() - base == max_quarter_turns) {
                out.resize(base);
                return;
            }
            out.push_back(x);
        }
        // Ends the walk even where k is so large that neighbouring values convert to the same
        // double and x stops advancing. `last_safe` leaves room for these steps, so k cannot
        // overflow.
        if (k - first > static_cast<std::int64_t>(2 * max_quarter_turns) + 4) {
            out.resize(base);
            return;
        }
    }
}

// Comparing with the last kept knot is enough because repeated knots stand next to each other: 0,
// 0, 1, 1, 2, 2 between 2 and 0 gives just 1.
std::vector<double> distinct_knots(std::span<const double> knots, double a, double b) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    std::vector<double> inside;
    for (double k : knots) {
        if (lo < k && k < hi && (inside.empty() || inside.back() != k)) inside.push_back(k);
    }
    return inside;
}

std::vector<double> periodic_knots(std::span<const double> knots, std::optional<double> period, double a, double b) {
    if (!period || !geometry::dim3::is_usable_period(*period) || knots.empty()) return distinct_knots(knots, a, b);
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {};
    // The shifts that can carry a knot of [first, last] into (lo, hi).
    const double first_shift = std::floor((lo - knots.back()) / *period);
    const double last_shift = std::ceil((hi - knots.front()) / *period);
    // Written as a negated comparison so that a NaN difference is refused as well as too many
    // periods.
    if (!(last_shift - first_shift <= static_cast<double>(max_quarter_turns))) return {};
    // Knots 0, 0.5, 1 with period 1 between 2.25 and 2.75 give shifts 1 to 3, of which only 0.5 +
    // 2 = 2.5 passes the strict range test.
    std::vector<double> inside;
    for (double shift = first_shift; shift <= last_shift; shift += 1.0) {
        for (const double k : knots) {
            const double x = k + shift * *period;
            if (lo < x && x < hi) inside.push_back(x);
        }
    }
    // Images of neighbouring periods can coincide, as the last knot of one and the first of the
    // next do when the knots span exactly one period, so duplicates are removed after sorting.
    std::ranges::sort(inside);
    const auto [first, last] = std::ranges::unique(inside);
    inside.erase(first, last);
    return inside;
}

void normalize_fractions(std::vector<double>& fractions) {
    // The negated test also drops NaN. `Piece::breaks` relies on the ends being dropped, since a
    // crossing found at its first sample is the fraction 0.
    std::erase_if(fractions, [](double f) { return !(0.0 < f && f < 1.0); });
    std::ranges::sort(fractions, [](double x, double y) { return support::total_cmp(x, y) < 0; });
    const auto [first, last] = std::ranges::unique(fractions);
    fractions.erase(first, last);
}

std::vector<double> u_breaks(const geometry::dim3::Surface& surface, double u_origin, geometry::Point2 point) {
    std::vector<double> breaks;
    fill_u_breaks(surface, u_origin, point, breaks);
    return breaks;
}

void fill_u_breaks(const geometry::dim3::Surface& surface, double u_origin, geometry::Point2 point,
                   std::vector<double>& breaks) {
    using namespace geometry::dim3;
    const double u1 = point.x;
    // Clearing keeps the vector's capacity, which lets repeated calls reuse its memory.
    breaks.clear();
    breaks.push_back(u_origin);
    if (surface.is<Cylinder>() || surface.is<Sphere>() || surface.is<Cone>() || surface.is<Torus>()) {
        append_quarter_turns(u_origin, u1, breaks);
    } else {
        // A chart that wraps in u may lay the integral out past the knots'
        // own domain: their images a period away break it there.
        const auto period = surface.periodicity().period_u();
        const auto* ruled = surface.get_if<RuledSurface>();
        const auto* revolution = surface.get_if<SurfaceOfRevolution>();
        // A ruled surface and a surface of revolution take their u breaks from the curve they are
        // built on; a NURBS curve there still needs the surface's period, while quarter turns
        // already cover a range of several turns.
        const Curve* curve = ruled != nullptr ? &ruled->curve : revolution != nullptr ? &revolution->curve : nullptr;
        std::vector<double> inner;
        if (const auto* nurbs = curve != nullptr ? curve->get_if<nurbs::NurbsCurve>() : nullptr) {
            inner = periodic_knots(nurbs->knots().values(), period, u_origin, u1);
        } else if (curve != nullptr) {
            inner = curve_breaks(*curve, u_origin, u1);
        } else if (const auto* nurbs = surface.get_if<nurbs::NurbsSurface>()) {
            inner = periodic_knots(nurbs->knots_u().values(), period, u_origin, u1);
        }
        breaks.insert(breaks.end(), inner.begin(), inner.end());
    }
    // The interior breaks are ascending, so a backward integral needs them reversed while
    // `u_origin` stays first: from 5 to 1 the list becomes 5, 4.712, 3.142, 1.571, 1.
    if (u_origin > u1) std::reverse(breaks.begin() + 1, breaks.end());
    breaks.push_back(u1);
}

std::vector<double> v_breaks(const geometry::dim3::Surface& surface, double lo, double hi) {
    using namespace geometry::dim3;
    // A sphere's integrands are smooth across its equator, but from pole to
    // pole their frequencies are too high for the checked rule's two fixed
    // orders to agree: halving the range there lets them.
    if (surface.is<Torus>() || surface.is<SurfaceOfRevolution>() || surface.is<Sphere>()) {
        return quarter_turns(lo, hi);
    }
    if (const auto* nurbs = surface.get_if<nurbs::NurbsSurface>()) {
        return periodic_knots(nurbs->knots_v().values(), surface.periodicity().period_v(), lo, hi);
    }
    return {};
}

bool has_v_breaks(const geometry::dim3::Surface& surface) {
    using namespace geometry::dim3;
    // Must name each kind for which `v_breaks` can return something: `Piece::v_crossings` returns
    // early on false, and a kind left out would lose its breaks.
    return surface.is<Torus>() || surface.is<SurfaceOfRevolution>() || surface.is<Sphere>() ||
           surface.is<nurbs::NurbsSurface>();
}

bool has_u_turns(const geometry::dim3::Surface& surface) {
    using namespace geometry::dim3;
    return surface.is<Cylinder>() || surface.is<Cone>() || surface.is<Sphere>() || surface.is<Torus>();
}

bool has_v_turns(const geometry::dim3::Surface& surface) {
    using namespace geometry::dim3;
    // A sphere is absent although `v_breaks` splits it, because its v runs from pole to pole and
    // does not come round.
    return surface.is<Torus>() || surface.is<SurfaceOfRevolution>();
}

bool is_whole_turn(double span) { return std::abs(std::abs(span) - whole_turn) <= 1e-14 * whole_turn; }

}  // namespace vorel::measure::green
