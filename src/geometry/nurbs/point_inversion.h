#pragma once

#include <cmath>
#include <cstddef>
#include <optional>

#include "support/float_order.h"

// Inversion of a point on a curve by sampling and Newton steps, written once
// for every evaluator that offers `domain` (a pair lo, hi), `point_at` and
// `derivative_at` (t, order): NURBS curves and their Bezier spans.
namespace vorel::geometry::nurbs {

// Samples of the domain that seed the Newton iteration.
inline constexpr std::size_t inversion_samples = 128;
// Newton steps at most.
inline constexpr std::size_t inversion_steps = 16;
// A step at most this long ends the iteration.
inline constexpr double inversion_step_tolerance = 1e-12;
// A second derivative of the squared distance at most this large (2^-52)
// ends the iteration: the step would be meaningless.
inline constexpr double inversion_flat_tolerance = 0x1p-52;

// `seed` refined towards the parameter of the curve point nearest to
// `target`: at most 16 Newton steps on the squared distance, each clamped
// into the domain, stopping where the second derivative of the squared
// distance is at most `flat_tolerance` (the step would be meaningless) or a
// step is at most 1e-12 long.
template <class Evaluator, class Point>
[[nodiscard]] double refined_parameter(const Evaluator& curve, const Point& target, double seed,
                                       double flat_tolerance) {
    const auto [lo, hi] = curve.domain();
    double t = seed;
    for (std::size_t step = 0; step < inversion_steps; ++step) {
        const auto offset = curve.point_at(t) - target;
        const auto first = curve.derivative_at(t, 1);
        const auto second = curve.derivative_at(t, 2);
        const double f = dot(first, offset);
        const double g = dot(second, offset) + first.length_squared();
        if (std::fabs(g) <= flat_tolerance) break;
        const double next = support::clamp_keep_nan(t - f / g, lo, hi);
        const bool converged = std::fabs(next - t) <= inversion_step_tolerance;
        t = next;
        if (converged) break;
    }
    return t;
}

// The parameter of the curve point nearest to `target`, found without a
// distance test: the nearest of 129 even samples of the domain (the first
// on a tie), refined by `refined_parameter`. On a closed curve the two ends
// are one point and tie, yet only one of them leads along the curve to a
// target near that point; when the last sample ties the chosen one, it is
// refined too, and its foot is kept if strictly nearer.
template <class Evaluator, class Point>
[[nodiscard]] double nearest_parameter(const Evaluator& curve, const Point& target, double flat_tolerance) {
    const auto [lo, hi] = curve.domain();
    double t = lo;
    double nearest = distance_squared(curve.point_at(lo), target);
    const double last = lo + (hi - lo);
    bool last_ties = false;
    for (std::size_t i = 1; i <= inversion_samples; ++i) {
        const double sample = i == inversion_samples
                                  ? last
                                  : lo + (static_cast<double>(i) / static_cast<double>(inversion_samples)) * (hi - lo);
        const double d = distance_squared(curve.point_at(sample), target);
        const auto order = support::total_cmp(d, nearest);
        if (order < 0) {
            t = sample;
            nearest = d;
        }
        last_ties = i == inversion_samples && order == 0;
    }

    const double foot = refined_parameter(curve, target, t, flat_tolerance);
    if (!last_ties) return foot;
    const double other = refined_parameter(curve, target, last, flat_tolerance);
    const bool nearer = support::total_cmp(distance_squared(curve.point_at(other), target),
                                           distance_squared(curve.point_at(foot), target)) < 0;
    return nearer ? other : foot;
}

// The parameter t of the curve point nearest to `target`, when that curve
// point lies within `tol` of it: `nearest_parameter` with the flatness
// bound 2^-52.
template <class Evaluator, class Point>
[[nodiscard]] std::optional<double> invert_point(const Evaluator& curve, const Point& target, double tol) {
    const double t = nearest_parameter(curve, target, inversion_flat_tolerance);
    if (distance(curve.point_at(t), target) <= tol) return t;
    return std::nullopt;
}

}  // namespace vorel::geometry::nurbs
