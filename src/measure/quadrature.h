#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "measure/gauss_rules.h"
#include "support/check.h"
#include "support/float_order.h"

namespace vorel::measure {

// N integrals, or N values of an integrand, integrated together.
template <std::size_t N>
using Values = std::array<double, N>;

// An integrand that gave up at some node (an inner integral that did not
// converge); it carries no data and ends the outer integration at once.
struct IntegrandFailure {
    friend bool operator==(const IntegrandFailure&, const IntegrandFailure&) = default;
};

// Why an adaptive integration gave no result. Callers map either to their
// own tolerance error.
enum class QuadratureFailure {
    // 400 bisections, or a panel that can no longer be split, without
    // passing the error test.
    ToleranceNotMet,
    // The integrand failed at a node.
    IntegrandFailed,
};

namespace rules {

// The 15-point Gauss-Kronrod rule with its embedded 7-point Gauss rule: the
// non-negative Kronrod abscissae from the outermost to the centre, their
// weights, and the Gauss weights of the abscissae of odd index.
inline constexpr std::array<double, 8> kronrod_abscissae{0.991455371120812639206854697526329,
                                                         0.949107912342758524526189684047851,
                                                         0.864864423359769072789712788640926,
                                                         0.741531185599394439863864773280788,
                                                         0.586087235467691130294144845693013,
                                                         0.405845151377397166906606412076961,
                                                         0.207784955007898467600689403773245,
                                                         0.0};
inline constexpr std::array<double, 8> kronrod_weights{0.022935322010529224963732008058970,
                                                       0.063092092629978553290700663189204,
                                                       0.104790010322250183839876322541518,
                                                       0.140653259715525918745189590510238,
                                                       0.169004726639267902826583426598550,
                                                       0.190350578064785409913256402421014,
                                                       0.204432940075298892414161999234649,
                                                       0.209482141084727828012999174891714};
inline constexpr std::array<double, 4> gauss7_weights{0.129484966168869693270611432679082,
                                                      0.279705391489276667901467771423780,
                                                      0.381830050505118944950369775488975,
                                                      0.417959183673469387755102040816327};

// The 8-point Gauss-Legendre rule: positive abscissae from the innermost
// outward and their weights.
inline constexpr std::array<double, 4> legendre8_abscissae{0.1834346424956498049394761, 0.5255324099163289858177390,
                                                           0.7966664774136267395915539, 0.9602898564975362316835609};
inline constexpr std::array<double, 4> legendre8_weights{0.3626837833783619829651504, 0.3137066458778872873379622,
                                                         0.2223810344533744705443560, 0.1012285362903762591525314};

// The Gauss-Legendre rules of 1 to 4 nodes, each exact for polynomials of
// degree up to twice its nodes less one: the non-negative abscissae from the
// innermost outward (a centre node of an odd rule first, as 0) and their
// weights.
inline constexpr std::array<double, 1> legendre1_abscissae{0.0};
inline constexpr std::array<double, 1> legendre1_weights{2.0};
inline constexpr std::array<double, 1> legendre2_abscissae{0.5773502691896257645091488};
inline constexpr std::array<double, 1> legendre2_weights{1.0};
inline constexpr std::array<double, 2> legendre3_abscissae{0.0, 0.7745966692414833770358531};
inline constexpr std::array<double, 2> legendre3_weights{0.8888888888888888888888889, 0.5555555555555555555555556};
inline constexpr std::array<double, 2> legendre4_abscissae{0.3399810435848562648026658, 0.8611363115940525752239465};
inline constexpr std::array<double, 2> legendre4_weights{0.6521451548625461426269361, 0.3478548451374538573730639};

}  // namespace rules

// The working tolerance of the adaptive rule: `tolerance` raised to 50
// machine epsilons, NaN taken as that floor.
[[nodiscard]] inline double working_tolerance(double tolerance) {
    constexpr double floor = 50.0 * 2.220446049250313e-16;
    return tolerance >= floor ? tolerance : floor;
}

// One interval [start, end] (in the caller's order) under the 15-point
// Gauss-Kronrod rule.
template <std::size_t N>
struct Panel {
    double start = 0.0;
    double end = 0.0;
    // The Kronrod estimate, signed by the interval's direction.
    Values<N> value{};
    // The Kronrod estimate of the integral of |f|, never negative.
    Values<N> magnitude{};
    // |Kronrod - Gauss| per component, without rescaling.
    Values<N> error{};

    // The panel over [a, b]; the integrand's failure at any node ends it
    // there, later nodes unevaluated. The minus side of each pair of nodes
    // is evaluated first.
    template <class F>
    [[nodiscard]] static std::expected<Panel, IntegrandFailure> evaluate(F& f, double a, double b) {
        const double h = (b - a) / 2.0;
        const double c = (a + b) / 2.0;
        Values<N> kronrod{};
        Values<N> absolute{};
        Values<N> gauss{};
        for (std::size_t k = 0; k < 8; ++k) {
            const double x = rules::kronrod_abscissae[k];
            const double w = rules::kronrod_weights[k];
            Values<N> sum;
            Values<N> size;
            if (x != 0.0) {
                const auto minus = f(c - h * x);
                if (!minus) return std::unexpected(minus.error());
                const auto plus = f(c + h * x);
                if (!plus) return std::unexpected(plus.error());
                for (std::size_t i = 0; i < N; ++i) {
                    sum[i] = (*minus)[i] + (*plus)[i];
                    size[i] = std::abs((*minus)[i]) + std::abs((*plus)[i]);
                }
            } else {
                const auto centre = f(c);
                if (!centre) return std::unexpected(centre.error());
                for (std::size_t i = 0; i < N; ++i) {
                    sum[i] = (*centre)[i];
                    size[i] = std::abs((*centre)[i]);
                }
            }
            for (std::size_t i = 0; i < N; ++i) {
                kronrod[i] += w * sum[i];
                absolute[i] += w * size[i];
            }
            if (k % 2 == 1) {
                const double g = rules::gauss7_weights[(k - 1) / 2];
                for (std::size_t i = 0; i < N; ++i) gauss[i] += g * sum[i];
            }
        }
        Panel panel;
        panel.start = a;
        panel.end = b;
        for (std::size_t i = 0; i < N; ++i) {
            panel.value[i] = h * kronrod[i];
            panel.magnitude[i] = std::abs(h) * absolute[i];
            panel.error[i] = std::abs((kronrod[i] - gauss[i]) * h);
        }
        return panel;
    }

    // The largest component error.
    [[nodiscard]] double worst_error() const {
        double worst = error[0];
        for (std::size_t i = 1; i < N; ++i) {
            if (support::total_cmp(error[i], worst) > 0) worst = error[i];
        }
        return worst;
    }
};

namespace detail {

// Whether the summed errors of `panels` pass against their summed
// magnitudes: max over components of the error sums at most tau times the
// max of the magnitude sums, or at most `absolute`.
template <std::size_t N>
[[nodiscard]] bool passes(const std::vector<Panel<N>>& panels, double tau, double absolute) {
    Values<N> errors{};
    Values<N> magnitudes{};
    for (const auto& panel : panels) {
        for (std::size_t i = 0; i < N; ++i) {
            errors[i] += panel.error[i];
            magnitudes[i] += panel.magnitude[i];
        }
    }
    // A NaN sum never passes, whichever component holds it.
    double e = 0.0;
    double m = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        if (std::isnan(errors[i]) || std::isnan(magnitudes[i])) return false;
        e = std::max(e, errors[i]);
        m = std::max(m, magnitudes[i]);
    }
    return e <= tau * m || e <= absolute;
}

// The index of the panel whose largest component error is greatest in
// total order, the later one on a tie.
template <std::size_t N>
[[nodiscard]] std::size_t worst_panel(const std::vector<Panel<N>>& panels) {
    std::size_t worst = 0;
    for (std::size_t i = 1; i < panels.size(); ++i) {
        if (support::total_cmp(panels[i].worst_error(), panels[worst].worst_error()) >= 0) worst = i;
    }
    return worst;
}

}  // namespace detail

// The most bisections the adaptive rule makes before it gives up.
inline constexpr std::size_t max_bisections = 400;

// The integral of `f` over the intervals between consecutive `breaks`
// (equal neighbours give no interval), by 15-point panels of which the worst
// is bisected until the summed error is at most the working tolerance times
// the summed magnitude, over the largest components. `f` maps a parameter
// to `std::expected<Values<N>, IntegrandFailure>`. Fewer than two distinct
// breaks give zeros without a call. A summed error at most `absolute`
// passes whatever the magnitude: the caller's goal for an integral whose
// own size is no measure of the accuracy it needs.
template <std::size_t N, class F>
[[nodiscard]] std::expected<Values<N>, QuadratureFailure> integrate_adaptive(F&& f, std::span<const double> breaks,
                                                                             double tolerance, double absolute = 0.0) {
    const double tau = working_tolerance(tolerance);
    std::vector<Panel<N>> panels;
    panels.reserve(4);
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        if (breaks[i] == breaks[i + 1]) continue;
        auto panel = Panel<N>::evaluate(f, breaks[i], breaks[i + 1]);
        if (!panel) return std::unexpected(QuadratureFailure::IntegrandFailed);
        panels.push_back(*panel);
    }
    for (std::size_t pass = 0;; ++pass) {
        if (detail::passes(panels, tau, absolute)) {
            Values<N> sum{};
            for (const auto& panel : panels) {
                for (std::size_t i = 0; i < N; ++i) sum[i] += panel.value[i];
            }
            return sum;
        }
        VOREL_CHECK(!panels.empty(), "a failed tolerance has a panel to blame");
        if (pass == max_bisections) return std::unexpected(QuadratureFailure::ToleranceNotMet);
        const std::size_t worst = detail::worst_panel(panels);
        const double a = panels[worst].start;
        const double b = panels[worst].end;
        const double m = (a + b) / 2.0;
        if (m == a || m == b) return std::unexpected(QuadratureFailure::ToleranceNotMet);
        auto left = Panel<N>::evaluate(f, a, m);
        if (!left) return std::unexpected(QuadratureFailure::IntegrandFailed);
        auto right = Panel<N>::evaluate(f, m, b);
        if (!right) return std::unexpected(QuadratureFailure::IntegrandFailed);
        panels[worst] = *left;
        panels.push_back(*right);
    }
}

namespace detail {

// One Gauss-Legendre rule over [a, b] from its non-negative abscissae and
// weights, pairs of nodes from the innermost outward, the minus side first
// (a centre node once).
template <std::size_t N, class F>
[[nodiscard]] std::expected<Values<N>, IntegrandFailure> gauss_legendre_rule(F& f, double a, double b,
                                                                             std::span<const double> abscissae,
                                                                             std::span<const double> weights) {
    const double h = (b - a) / 2.0;
    const double c = (a + b) / 2.0;
    Values<N> sum{};
    for (std::size_t j = 0; j < abscissae.size(); ++j) {
        const double x = abscissae[j];
        const double w = weights[j];
        if (x == 0.0) {
            const auto centre = f(c);
            if (!centre) return std::unexpected(centre.error());
            for (std::size_t i = 0; i < N; ++i) sum[i] += w * (*centre)[i];
            continue;
        }
        const auto minus = f(c - h * x);
        if (!minus) return std::unexpected(minus.error());
        const auto plus = f(c + h * x);
        if (!plus) return std::unexpected(plus.error());
        for (std::size_t i = 0; i < N; ++i) sum[i] += w * ((*minus)[i] + (*plus)[i]);
    }
    for (std::size_t i = 0; i < N; ++i) sum[i] = h * sum[i];
    return sum;
}

}  // namespace detail

// The 8-point Gauss-Legendre rule once over [a, b], pairs of nodes from the
// innermost outward, the minus side first.
template <std::size_t N, class F>
[[nodiscard]] std::expected<Values<N>, IntegrandFailure> gauss_legendre_8(F& f, double a, double b) {
    return detail::gauss_legendre_rule<N>(f, a, b, rules::legendre8_abscissae, rules::legendre8_weights);
}

// The fewest Gauss-Legendre nodes, of the rules at hand (1 to 4 and 8), that
// integrate every polynomial of degree `degree` exactly.
[[nodiscard]] constexpr std::size_t gauss_nodes_for_degree(std::size_t degree) {
    const std::size_t nodes = degree / 2 + 1;
    return nodes <= 4 ? nodes : 8;
}

// The Gauss-Legendre rule of `nodes` nodes (1 to `max_gauss_nodes`; 1 to 4
// and 8 from the tables above, the others computed) once over [a, b].
template <std::size_t N, class F>
[[nodiscard]] std::expected<Values<N>, IntegrandFailure> gauss_legendre(F& f, double a, double b, std::size_t nodes) {
    switch (nodes) {
        case 1: return detail::gauss_legendre_rule<N>(f, a, b, rules::legendre1_abscissae, rules::legendre1_weights);
        case 2: return detail::gauss_legendre_rule<N>(f, a, b, rules::legendre2_abscissae, rules::legendre2_weights);
        case 3: return detail::gauss_legendre_rule<N>(f, a, b, rules::legendre3_abscissae, rules::legendre3_weights);
        case 4: return detail::gauss_legendre_rule<N>(f, a, b, rules::legendre4_abscissae, rules::legendre4_weights);
        case 8: return gauss_legendre_8<N>(f, a, b);
        default: {
            const auto& rule = gauss_rule(nodes);
            return detail::gauss_legendre_rule<N>(f, a, b, rule.abscissae, rule.weights);
        }
    }
}

// The trapezoidal rule of `nodes` equally spaced nodes over [a, b], the
// first at a, for an integrand of period b - a: exact for trigonometric
// polynomials of degree below `nodes`, and on smooth periodic integrands
// converging geometrically, far faster than Gauss-Legendre rules. The
// integrand's failure ends the sum.
template <std::size_t N, class F>
[[nodiscard]] std::expected<Values<N>, IntegrandFailure> periodic_trapezoid(F& f, double a, double b,
                                                                            std::size_t nodes) {
    VOREL_CHECK(nodes > 0, "a trapezoidal rule needs a node");
    const double h = (b - a) / static_cast<double>(nodes);
    Values<N> sum{};
    for (std::size_t j = 0; j < nodes; ++j) {
        const auto value = f(a + static_cast<double>(j) * h);
        if (!value) return std::unexpected(value.error());
        for (std::size_t i = 0; i < N; ++i) sum[i] += (*value)[i];
    }
    for (std::size_t i = 0; i < N; ++i) sum[i] = h * sum[i];
    return sum;
}

// The rule of `nodes` nodes (as `gauss_legendre` takes them) summed over the
// intervals between consecutive distinct `breaks`, from zero; the
// integrand's failure ends the sum.
template <std::size_t N, class F>
[[nodiscard]] std::expected<Values<N>, IntegrandFailure> integrate_fixed(F&& f, std::span<const double> breaks,
                                                                         std::size_t nodes) {
    Values<N> total{};
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        if (breaks[i] == breaks[i + 1]) continue;
        const auto piece = gauss_legendre<N>(f, breaks[i], breaks[i + 1], nodes);
        if (!piece) return std::unexpected(piece.error());
        for (std::size_t k = 0; k < N; ++k) total[k] += (*piece)[k];
    }
    return total;
}

// The 8-point rule so summed.
template <std::size_t N, class F>
[[nodiscard]] std::expected<Values<N>, IntegrandFailure> integrate_fixed(F&& f, std::span<const double> breaks) {
    return integrate_fixed<N>(f, breaks, 8);
}

}  // namespace vorel::measure
