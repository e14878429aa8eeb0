#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <type_traits>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/basis.h"
#include "support/check.h"

// Point and derivative evaluation of a rational B-spline curve given as raw
// lists, shared by the 3D and 2D curves and by their Bezier spans (which
// evaluate on knots kept on the stack, so that both forms give the same
// bits). `H` is a homogeneous point type (HPoint, HPoint2) naming its
// cartesian `Point` and `Vector`. Nothing here allocates up to degree 7: the
// basis triangles run on stack storage there.
namespace vorel::geometry::nurbs {

using dim3::nurbs::Degree;

// The span of t for the curve of `control_count` points; t must already lie
// in the domain (or be NaN). A span whose control points would fall outside
// the polygon is an internal failure: it needs a knot count that does not
// match the points, or fewer points than the degree.
[[nodiscard]] inline std::size_t curve_span(Degree p, std::size_t control_count, std::span<const double> knots,
                                            double t) {
    VOREL_CHECK(control_count > 0, "control point index out of range");
    const std::size_t n = control_count - 1;
    const std::size_t span = dim3::nurbs::KnotVector::find_span(knots, n, p, t);
    VOREL_CHECK(span >= p && span <= n, "control point index out of range");
    return span;
}

// Derivative orders that `derivative_at` forms.
inline constexpr std::size_t max_derivative_order = 7;

// The weighted sum of the control points at t: sum over j of N[j] P[span -
// p + j]. Always inlined: it is most of a point evaluation.
template <class H>
[[nodiscard, gnu::always_inline]] inline H homogeneous_point_at(Degree p, std::span<const H> points,
                                                                std::span<const double> knots, double t) {
    const std::size_t span = curve_span(p, points.size(), knots, t);
    const H* active = points.data() + (span - p);
    auto sum_with = [p, active](const double* basis) {
        H sum = H::zero();
        for (std::size_t j = 0; j <= p; ++j) sum = sum + basis[j] * active[j];
        return sum;
    };
    if (p > max_inline_degree) return sum_with(basis_functions(span, p, knots, t).data());
    // Stack storage, left as it is: the triangle writes before it reads.
    std::array<double, max_inline_degree + 1> basis;
    std::array<double, max_inline_degree + 1> left;
    std::array<double, max_inline_degree + 1> right;
    auto triangle = [&](auto degree) {
        detail::basis_triangle(span, degree, knots, t, basis.data(), left.data(), right.data());
    };
    // Cubics, conics and lines run unrolled, and septics, the degree of
    // fitted blend pcurves that quadrature and meshing walk.
    if (p == 7) {
        triangle(detail::Fixed<7>{});
    } else if (p == 3) {
        triangle(detail::Fixed<3>{});
    } else if (p == 2) {
        triangle(detail::Fixed<2>{});
    } else if (p == 1) {
        triangle(detail::Fixed<1>{});
    } else {
        triangle(p);
    }
    return sum_with(basis.data());
}

// Whether the curve has a value at t: at least p + 1 control points (a
// shorter polygon has no span whose points all exist) and a parameter that
// is a number (a degree-0 curve would otherwise answer a control point for a
// NaN, since its basis never reads t).
template <class H>
[[nodiscard]] bool is_evaluable_at(Degree p, std::span<const H> points, double t) {
    return points.size() > p && !std::isnan(t);
}

// The homogeneous point whose every coordinate is NaN, the answer where the
// curve has no value.
template <class H>
[[nodiscard]] H nan_homogeneous() {
    return H::zero() * std::numeric_limits<double>::quiet_NaN();
}

// The cartesian point at t; no guard against a zero weight sum. NaN
// coordinates for a NaN t or a polygon of at most p points.
template <class H>
[[nodiscard]] typename H::Point point_at(Degree p, std::span<const H> points, std::span<const double> knots, double t) {
    if (!is_evaluable_at(p, points, t)) return nan_homogeneous<H>().cartesian();
    return homogeneous_point_at(p, points, knots, t).cartesian();
}

// binomial(r, i) at [r][i] for r up to the highest derivative order, exact.
inline constexpr auto binomials = [] {
    std::array<std::array<double, max_derivative_order + 1>, max_derivative_order + 1> rows{};
    for (std::size_t n = 0; n <= max_derivative_order; ++n) {
        rows[n][0] = 1.0;
        for (std::size_t k = 1; k <= n; ++k) rows[n][k] = rows[n - 1][k - 1] + (k < n ? rows[n - 1][k] : 0.0);
    }
    return rows;
}();

// The weighted sums A[r] (weighted coordinates) and W[r] (weights) of the
// active control points with the basis derivatives of rows 0..formed, and
// from them the rational derivatives C[0..order]: C[r] = (A[r] - sum over
// i = 1..r of binomial(r, i) W[i] C[r - i]) / W[0], where A and W vanish
// above the degree (entries above `order` are left unset). The degree and
// the order are sizes or `Fixed` sizes (the order at most the degree then),
// so that the hot cases unroll.
template <class H, class DegreeValue, class OrderValue>
[[nodiscard]] std::array<typename H::Vector, max_derivative_order + 1> rational_derivatives(
    std::size_t span, DegreeValue degree, OrderValue order_value, std::span<const double> knots, double t,
    const H* active) {
    using Vector = typename H::Vector;
    const std::size_t p = degree;
    const std::size_t order = order_value;
    const std::size_t formed = order < p ? order : p;

    std::array<Vector, max_derivative_order + 1> weighted;
    std::array<double, max_derivative_order + 1> weights;
    auto sum_rows = [&](const double* d) {
        for (std::size_t r = 0; r <= formed; ++r) {
            const double* row = d + r * (p + 1);
            Vector a{};
            double w = 0.0;
            for (std::size_t j = 0; j <= p; ++j) {
                a = a + row[j] * active[j].weighted();
                w += row[j] * active[j].w;
            }
            weighted[r] = a;
            weights[r] = w;
        }
        for (std::size_t r = formed + 1; r <= order; ++r) {
            weighted[r] = Vector{};
            weights[r] = 0.0;
        }
    };
    if (p > max_inline_degree) {
        BasisDerivatives d = basis_function_derivatives(span, p, knots, formed, t);
        sum_rows(d.data());
    } else {
        // Stack storage, left as it is: the triangle fills what it reads.
        std::array<double, (max_inline_degree + 1) * (max_inline_degree + 1)> d;
        std::array<double, detail::derivative_scratch_size(max_inline_degree)> scratch;
        if constexpr (std::is_same_v<OrderValue, std::size_t>) {
            detail::basis_derivative_triangle(span, degree, knots, formed, t, d.data(), scratch.data());
        } else {
            detail::basis_derivative_triangle(span, degree, knots, order_value, t, d.data(), scratch.data());
        }
        sum_rows(d.data());
    }

    std::array<Vector, max_derivative_order + 1> c;
    for (std::size_t r = 0; r <= order; ++r) {
        Vector numerator = weighted[r];
        for (std::size_t i = 1; i <= r; ++i) numerator = numerator - c[r - i] * (binomials[r][i] * weights[i]);
        c[r] = numerator / weights[0];
    }
    return c;
}

// The derivatives of orders 0..order (at most 7) at t, exact for the
// rational curve, from one basis triangle: entry r is `derivative_at` (t, r)
// bit for bit (entries above `order` unset). NaN where `point_at` gives it.
template <class H>
[[nodiscard]] std::array<typename H::Vector, max_derivative_order + 1> derivatives_up_to(Degree p,
                                                                                         std::span<const H> points,
                                                                                         std::span<const double> knots,
                                                                                         double t, std::size_t order) {
    using detail::Fixed;
    VOREL_CHECK(order <= max_derivative_order, "derivative orders above 7 are not formed");
    if (!is_evaluable_at(p, points, t)) {
        std::array<typename H::Vector, max_derivative_order + 1> nan_rows;
        nan_rows.fill(nan_homogeneous<H>().weighted());
        return nan_rows;
    }
    const std::size_t span = curve_span(p, points.size(), knots, t);
    const H* active = points.data() + (span - p);
    if (p == 3 && order == 1) return rational_derivatives(span, Fixed<3>{}, Fixed<1>{}, knots, t, active);
    if (p == 3 && order == 2) return rational_derivatives(span, Fixed<3>{}, Fixed<2>{}, knots, t, active);
    if (p == 2 && order == 1) return rational_derivatives(span, Fixed<2>{}, Fixed<1>{}, knots, t, active);
    if (p == 2 && order == 2) return rational_derivatives(span, Fixed<2>{}, Fixed<2>{}, knots, t, active);
    if (p == 1 && order == 1) return rational_derivatives(span, Fixed<1>{}, Fixed<1>{}, knots, t, active);
    if (p == 7 && order == 1) return rational_derivatives(span, Fixed<7>{}, Fixed<1>{}, knots, t, active);
    return rational_derivatives(span, p, order, knots, t, active);
}

// The derivative of the given order (at most 7) at t, exact for the
// rational curve; order 0 is the point as a vector. NaN coordinates where
// `point_at` gives them. Lines, conics and cubics with their first and second
// derivatives, and septics with their first, the hot cases, run unrolled.
template <class H>
[[nodiscard]] typename H::Vector derivative_at(Degree p, std::span<const H> points, std::span<const double> knots,
                                               double t, std::size_t order) {
    using detail::Fixed;
    VOREL_CHECK(order <= max_derivative_order, "derivative orders above 7 are not formed");
    return derivatives_up_to(p, points, knots, t, order)[order];
}

}  // namespace vorel::geometry::nurbs
