#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/surface_geometry.h"
#include "geometry/vector2.h"
#include "measure/green/breaks.h"
#include "measure/quadrature.h"
#include "model/views/unwrapped_face_domain.h"
#include "support/float_order.h"
#include "support/variant_access.h"

namespace vorel::measure::green {

// A point of a boundary piece with its derivative by the piece's fraction.
struct PiecePoint {
    geometry::Point2 point;
    geometry::Vector2 derivative;
};

// One piece of a face boundary in the continuous (u, v) chart: a straight
// segment from start to end, or a face pcurve over its own interval placed
// by a whole-period offset.
struct Piece : support::VariantAccess<Piece> {
    struct Segment {
        geometry::Point2 start;
        geometry::Point2 end;
        friend bool operator==(const Segment&, const Segment&) = default;
    };
    struct Pcurve {
        geometry::dim2::TrimmedCurve2 pcurve;
        geometry::Vector2 offset;
        friend bool operator==(const Pcurve&, const Pcurve&) = default;
    };

    using Variant = std::variant<Segment, Pcurve>;
    Variant value;

    Piece(Segment segment) : value(std::move(segment)) {}
    Piece(Pcurve pcurve) : value(std::move(pcurve)) {}

    friend bool operator==(const Piece&, const Piece&) = default;

    // The chart point at fraction s in [0, 1] with its derivative by s.
    [[nodiscard]] PiecePoint at(double s) const;
    // Only the chart point at s.
    [[nodiscard]] geometry::Point2 point_at(double s) const;

    // The fractions strictly inside (0, 1) where an integrand along the
    // piece may lose smoothness: a conic pcurve's quarter turns, a NURBS
    // pcurve's knots, and the crossings of the support's v breaks, sorted
    // without repeats.
    [[nodiscard]] std::vector<double> breaks(const geometry::dim3::Surface& surface) const;
    // The fractions where the piece's v crosses a v break of the support,
    // each bracketed among samples around `own_breaks` and bisected to the
    // last representable fraction, in sample order.
    [[nodiscard]] std::vector<double> v_crossings(const geometry::dim3::Surface& surface,
                                                  const std::vector<double>& own_breaks) const;
};

// Appends the pieces of one unwrapped loop: before each placed curve
// straight segments from the current point through its bridge points to
// its start, where they differ, then the curve itself. The current point
// starts at the end of the loop's last curve, so a loop whose curves meet
// exactly gets no segment.
void push_loop(std::vector<Piece>& pieces, const model::views::UnwrappedFaceDomainLoop& loop);

// What a caller knows of its integrand: a polynomial of degree at most
// `point` in the coordinates of the support point and at most `normal` in
// the components of S_u x S_v, reading (u, v) and the partials no other way.
struct PolynomialIntegrand {
    std::size_t point = 0;
    std::size_t normal = 0;
};

// The Gauss-Legendre nodes per interval of the checked rule's two orders.
inline constexpr std::size_t checked_high_nodes = 12;
inline constexpr std::size_t checked_low_nodes = 10;
// The trapezoidal nodes of the same two orders over a whole turn of an
// angle of the support (see `FixedNodes`). Each is exact for the
// trigonometric polynomials of lower degree, which the moment integrands of
// the supports with turns are (of degree 5 at most).
inline constexpr std::size_t checked_high_turn_nodes = 12;
inline constexpr std::size_t checked_low_turn_nodes = 8;

// Which quadrature the integrals of a face domain use.
struct IntegrationRule {
    enum class Kind { Fixed, Adaptive, Checked };
    Kind kind = Kind::Fixed;
    // The relative tolerance of the boundary integral; inner integrals take
    // one tenth of it. Read by the adaptive and the checked rule.
    double tolerance = 0.0;
    // Read only by the fixed rule: where the integrand is such a polynomial,
    // an interval along which it is then a polynomial of low degree in the
    // rule's parameter takes the fewest Gauss-Legendre nodes exact for that
    // degree, which give the 8-point rule's value up to rounding.
    std::optional<PolynomialIntegrand> polynomial;
    // The Gauss-Legendre nodes of the fixed rule per interval where no
    // polynomial says fewer: 8, or the orders of the checked rule.
    std::size_t nodes = 8;
    // The trapezoidal nodes of the fixed rule over whole turns (see
    // `FixedNodes`), 0 for none: set by the checked rule only.
    std::size_t turn_nodes = 0;
    // An error of the boundary integral, in the integrand's own units, that
    // the adaptive and the checked rule accept whatever the integral's size:
    // 0 for none. Inner integrals take one tenth of it spread over the
    // boundary's travel in v.
    double absolute = 0.0;

    // The 8-point rule once on every break interval; never fails.
    [[nodiscard]] static IntegrationRule fixed() { return {Kind::Fixed, 0.0, std::nullopt}; }
    // The same for an integrand known to be such a polynomial.
    [[nodiscard]] static IntegrationRule fixed(PolynomialIntegrand integrand) { return {Kind::Fixed, 0.0, integrand}; }
    // Adaptive Gauss-Kronrod panels at `tolerance`.
    [[nodiscard]] static IntegrationRule adaptive(double tolerance) {
        return {Kind::Adaptive, tolerance, std::nullopt};
    }
    // The fixed rule of `checked_high_nodes` where that of
    // `checked_low_nodes` on the same intervals agrees with it to
    // `tolerance` relative to its largest component, else the adaptive rule
    // at `tolerance`. The integrands of mass properties are smooth between a
    // face's breaks, where the two orders agree far sooner than the panels
    // of the adaptive rule converge; `integrand`, where known, lets both
    // orders take the exact few nodes along the intervals it makes
    // polynomial. Over a whole turn of an angle of the support both orders
    // take trapezoidal nodes, so the integrand must come round with the
    // turn, as every integrand that reads (u, v) only through the support's
    // point and partials does.
    [[nodiscard]] static IntegrationRule checked(double tolerance,
                                                 std::optional<PolynomialIntegrand> integrand = std::nullopt) {
        return {Kind::Checked, tolerance, integrand, checked_high_nodes, checked_high_turn_nodes};
    }
    // This rule, accepting an error of at most `goal` as well.
    [[nodiscard]] IntegrationRule with_absolute(double goal) const {
        IntegrationRule rule = *this;
        rule.absolute = goal;
        return rule;
    }
};

// The Gauss-Legendre nodes of the fixed rule over a domain's intervals:
// 8 throughout unless the integrand is a known polynomial and the support
// makes it one along an interval (see `IntegrationRule::polynomial`).
struct FixedNodes {
    // Per inner interval along u.
    std::size_t inner = 8;
    // Per outer interval of each piece, in piece order.
    std::vector<std::size_t> outer;
    // Trapezoidal nodes, 0 for none, for an inner integral that runs one
    // whole turn of u on a support with u turns: its integrand is periodic
    // there, so equally spaced nodes over the turn beat Gauss nodes on its
    // quarter turns by far.
    std::size_t turn_inner = 0;
    // The same per piece, for the whole piece where it is straight at
    // constant u and runs one whole turn of v on a support with v turns.
    std::vector<std::size_t> turn_outer;
};

// The region of a face in one continuous (u, v) chart of its support, as
// the boundary pieces of its loops one after another. Borrows the surface,
// which must outlive it.
class FaceDomain {
public:
    // Keeps the pieces in order but drops those along which v cannot change
    // (a segment with equal end v, a line pcurve with equal v at both ends):
    // they add nothing to an integral against dv.
    FaceDomain(std::vector<Piece> pieces, const geometry::dim3::Surface& surface, double u_origin);

    [[nodiscard]] const std::vector<Piece>& pieces() const { return pieces_; }
    [[nodiscard]] const geometry::dim3::Surface& surface() const { return *surface_; }
    [[nodiscard]] double u_origin() const { return u_origin_; }

    // Per piece its 3D points at the fractions 0, 0.25, 0.5 and 0.75.
    [[nodiscard]] std::vector<geometry::Point3> sample_points() const;

    // 0, then per piece i its breaks plus i followed by i + 1.
    [[nodiscard]] std::vector<double> outer_breaks() const;
    // The piece point at boundary parameter t in [0, n]: piece floor(t)
    // (saturated into 0 .. n - 1) at the fraction t minus that index.
    [[nodiscard]] PiecePoint boundary_at(double t) const;

    // The integral of `f` over the enclosed region of the chart by Green's
    // theorem: along the boundary, v' times the integral of f along u from
    // u_origin at the boundary point's v. `f` takes (u, v) and the support's
    // point and first partials there and returns N values. The loops'
    // direction gives the sign. Only the adaptive rule can fail.
    template <std::size_t N, class F>
    [[nodiscard]] std::expected<Values<N>, QuadratureFailure> integrate(F&& f, IntegrationRule rule) const;

    // `integrate` by the fixed rule at each node count of `orders` in turn
    // (the polynomial, where given, saying fewer as for `fixed`), the
    // boundary's breaks found once for all: one value per order, in order,
    // NaN throughout where the integrand fails.
    template <std::size_t N, class F>
    [[nodiscard]] std::vector<Values<N>> integrate_by_orders(F&& f, std::optional<PolynomialIntegrand> polynomial,
                                                             std::span<const std::size_t> orders) const;

    // How far v travels along the boundary, summed over the pieces from
    // points at sixteenths of each: the length of the boundary's shadow on
    // the v axis, up to the turns between those points.
    [[nodiscard]] double v_travel() const;

    // The signed area of the enclosed region of the chart, positive where
    // the loops run counter-clockwise in (u, v).
    [[nodiscard]] double parameter_area() const;

    // The nodes of the fixed rule for `integrand`, or `count` everywhere
    // without one. On a plane the integrand is a polynomial in (u, v) of degree
    // `point`, its inner integral of one degree more; on a cylinder or a
    // cone it is a polynomial in v at fixed u (of degree `point`, or
    // `point` + `normal` where the normal grows with v), so along a piece of
    // constant u the outer integrand is one too.
    // `turn_count` (0 for none) go to the integrals over whole turns, where
    // no polynomial says fewer.
    [[nodiscard]] FixedNodes fixed_nodes(const std::optional<PolynomialIntegrand>& integrand, std::size_t count = 8,
                                         std::size_t turn_count = 0) const;

private:
    // `fixed_nodes` without turns.
    [[nodiscard]] FixedNodes polynomial_nodes(const std::optional<PolynomialIntegrand>& integrand,
                                              std::size_t count) const;

    // The fixed rule of `rule` over the outer `breaks`; fails only where the
    // integrand does.
    template <std::size_t N, class F>
    [[nodiscard]] std::expected<Values<N>, QuadratureFailure> integrate_fixed_over(
        F&& f, IntegrationRule rule, std::span<const double> breaks) const;

    std::vector<Piece> pieces_;
    const geometry::dim3::Surface* surface_;
    double u_origin_;
};

// Whether every component of `high` is finite and differs from `low` by at
// most `tolerance` times the largest magnitude of `high`, or by at most
// `absolute`; all zeros agree only with zeros unless `absolute` says more.
template <std::size_t N>
[[nodiscard]] bool agree_to(const Values<N>& high, const Values<N>& low, double tolerance, double absolute = 0.0) {
    double largest = 0.0;
    double difference = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        if (!std::isfinite(high[i]) || !std::isfinite(low[i])) return false;
        largest = std::max(largest, std::abs(high[i]));
        difference = std::max(difference, std::abs(high[i] - low[i]));
    }
    return difference <= tolerance * largest || difference <= absolute;
}

template <std::size_t N, class F>
std::expected<Values<N>, QuadratureFailure> FaceDomain::integrate(F&& f, IntegrationRule rule) const {
    if (rule.kind == IntegrationRule::Kind::Checked) {
        // Both orders run over the same breaks, found once.
        const auto breaks = outer_breaks();
        const auto high = integrate_fixed_over<N>(f,
                                                  {IntegrationRule::Kind::Fixed, 0.0, rule.polynomial,
                                                   checked_high_nodes, checked_high_turn_nodes},
                                                  breaks);
        const auto low = integrate_fixed_over<N>(f,
                                                 {IntegrationRule::Kind::Fixed, 0.0, rule.polynomial, checked_low_nodes,
                                                  checked_low_turn_nodes},
                                                 breaks);
        if (high && low && agree_to(*high, *low, rule.tolerance, rule.absolute)) return *high;
        return integrate<N>(f, IntegrationRule::adaptive(rule.tolerance).with_absolute(rule.absolute));
    }
    if (rule.kind == IntegrationRule::Kind::Fixed) return integrate_fixed_over<N>(f, rule, outer_breaks());
    using Result = std::expected<Values<N>, IntegrandFailure>;
    const double inner_tolerance = rule.tolerance / 10.0;
    // An inner integral's error reaches the boundary integral times |v'|,
    // so over the boundary times its travel in v.
    const double travel = rule.absolute > 0.0 ? v_travel() : 0.0;
    const double inner_absolute = travel > 0.0 ? rule.absolute / (10.0 * travel) : 0.0;
    // One list for the breaks of every inner integral: an inner integral is
    // done with its breaks before the next boundary point needs its own.
    std::vector<double> inner_breaks;
    const auto boundary = [&](double t) -> Result {
        const auto at = boundary_at(t);
        if (at.derivative.y == 0.0) return Values<N>{};
        fill_u_breaks(*surface_, u_origin_, at.point, inner_breaks);
        const double v = at.point.y;
        const auto inner = [&](double u) -> Result { return f(u, v, surface_->point_and_derivative_at(u, v)); };
        const auto value = integrate_adaptive<N>(inner, inner_breaks, inner_tolerance, inner_absolute);
        if (!value) return std::unexpected(IntegrandFailure{});
        Values<N> scaled = *value;
        for (auto& component : scaled) component = at.derivative.y * component;
        return scaled;
    };
    return integrate_adaptive<N>(boundary, outer_breaks(), rule.tolerance, rule.absolute);
}

template <std::size_t N, class F>
std::expected<Values<N>, QuadratureFailure> FaceDomain::integrate_fixed_over(F&& f, IntegrationRule rule,
                                                                             std::span<const double> breaks) const {
    using Result = std::expected<Values<N>, IntegrandFailure>;
    const FixedNodes nodes = fixed_nodes(rule.polynomial, rule.nodes, rule.turn_nodes);
    // One list for the breaks of every inner integral: an inner integral is
    // done with its breaks before the next boundary point needs its own.
    std::vector<double> inner_breaks;
    const auto inner_integral = [&](geometry::Point2 uv) -> Result {
        fill_u_breaks(*surface_, u_origin_, uv, inner_breaks);
        const double v = uv.y;
        const auto inner = [&](double u) -> Result { return f(u, v, surface_->point_and_derivative_at(u, v)); };
        if (nodes.turn_inner > 0 && is_whole_turn(uv.x - u_origin_)) {
            return periodic_trapezoid<N>(inner, u_origin_, uv.x, nodes.turn_inner);
        }
        return integrate_fixed<N>(inner, inner_breaks, nodes.inner);
    };
    const auto boundary = [&](double t) -> Result {
        const auto at = boundary_at(t);
        if (at.derivative.y == 0.0) return Values<N>{};
        auto value = inner_integral(at.point);
        if (!value) return value;
        for (auto& component : *value) component = at.derivative.y * component;
        return value;
    };
    // The fixed composite rule over the outer breaks, each interval with the
    // nodes of the piece it lies on (pieces never share an interval); a
    // piece round a whole turn takes its trapezoidal rule once from its
    // first interval on, its breaks unneeded.
    Values<N> total{};
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        if (breaks[i] == breaks[i + 1]) continue;
        auto piece = support::saturating_cast<std::size_t>(std::floor(breaks[i]));
        piece = std::min(piece, nodes.outer.size() - 1);
        const auto start = static_cast<double>(piece);
        const std::size_t turn = nodes.turn_outer[piece];
        if (turn > 0 && breaks[i] != start) continue;
        const auto value = turn > 0 ? periodic_trapezoid<N>(boundary, start, start + 1.0, turn)
                                    : gauss_legendre<N>(boundary, breaks[i], breaks[i + 1], nodes.outer[piece]);
        if (!value) return std::unexpected(QuadratureFailure::IntegrandFailed);
        for (std::size_t k = 0; k < N; ++k) total[k] += (*value)[k];
    }
    return total;
}

template <std::size_t N, class F>
std::vector<Values<N>> FaceDomain::integrate_by_orders(F&& f, std::optional<PolynomialIntegrand> polynomial,
                                                       std::span<const std::size_t> orders) const {
    const auto breaks = outer_breaks();
    std::vector<Values<N>> values;
    values.reserve(orders.size());
    for (const std::size_t nodes : orders) {
        auto value = integrate_fixed_over<N>(f, {IntegrationRule::Kind::Fixed, 0.0, polynomial, nodes}, breaks);
        values.push_back(value ? *value : Values<N>{});
        if (!value) values.back().fill(std::numeric_limits<double>::quiet_NaN());
    }
    return values;
}

}  // namespace vorel::measure::green
