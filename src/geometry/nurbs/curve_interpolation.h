#pragma once

#include <algorithm>
#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/interpolation_system.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/curve_operations.h"
#include "geometry/nurbs/nurbs_error.h"

// Interpolation of samples at given parameters, written once for the 3D and
// the 2D curve. `Curve` names its `Point`, `Vector` and `Homogeneous` types,
// builds itself with `create` and says with `is_closing_sample` (first,
// last) whether the samples close the curve.
namespace vorel::geometry::nurbs {

// The C1 closed cubic through m = n - 1 distinct samples (the last sample
// repeats the first), with Hermite tangents from the neighbouring samples
// (Bessel's, see below) across the seam, which sits at parameters 0 and 1. Segment j is the
// Bezier piece P[j], P[j] + d T[j], P[j + 1] - d T[j + 1], P[j + 1] with d a
// third of its parameter length; the knots are 0 four times, each interior
// parameter three times and 1 four times. t[n - 1] is not read.
template <class Curve>
[[nodiscard]] std::expected<Curve, NurbsError> interpolate_closed(std::span<const typename Curve::Point> points,
                                                                  std::span<const double> t) {
    using Vector = typename Curve::Vector;
    using H = typename Curve::Homogeneous;
    const std::size_t m = points.size() - 1;

    std::vector<Vector> tangents(m);
    for (std::size_t i = 0; i < m; ++i) {
        std::size_t previous = i - 1;
        std::size_t next = i + 1;
        double t_previous = 0.0;
        double t_next = 0.0;
        if (i == 0) {
            previous = m - 1;
            t_previous = t[m - 1] - 1.0;
            t_next = t[1];
        } else if (i == m - 1) {
            next = 0;
            t_previous = t[m - 2];
            t_next = 1.0;
        } else {
            t_previous = t[previous];
            t_next = t[next];
        }
        // Bessel's tangent: the slopes of both neighbouring chords weighted
        // by the length of the other, second order on uneven spacing too
        // (a plain central difference is only first order there); on even
        // spacing the two agree.
        const double before = t[i] - t_previous;
        const double after = t_next - t[i];
        const double width = t_next - t_previous;
        tangents[i] = (after / width) * ((points[i] - points[previous]) / before) +
                      (before / width) * ((points[next] - points[i]) / after);
    }

    std::vector<H> control;
    control.reserve(3 * m + 1);
    control.push_back(H::from_cartesian(points[0], 1.0));
    for (std::size_t j = 0; j < m; ++j) {
        const std::size_t k = j + 1 == m ? 0 : j + 1;
        const double t_end = j + 1 == m ? 1.0 : t[j + 1];
        const double d = (t_end - t[j]) / 3.0;
        control.push_back(H::from_cartesian(points[j] + d * tangents[j], 1.0));
        control.push_back(H::from_cartesian(points[k] - d * tangents[k], 1.0));
        control.push_back(H::from_cartesian(points[k], 1.0));
    }

    std::vector<double> knots(4, 0.0);
    for (std::size_t i = 1; i < m; ++i) knots.insert(knots.end(), 3, t[i]);
    knots.insert(knots.end(), 4, 1.0);
    return curve_from_lists<Curve>(3, std::move(control), std::move(knots));
}

// The curve through points[i] at parameters[i]. Checks, in this order:
// InsufficientInterpolationPoints { 2, n } for fewer than two points;
// InterpolationParameterCountMismatch { n, count }; InvalidInterpolationParameters
// unless the parameters strictly increase (a NaN does not). Samples whose
// first and last points coincide make a closed C1 cubic (`interpolate_closed`,
// InsufficientInterpolationPoints { 4, n } for three points or fewer);
// otherwise the open B-spline of degree min(`max_degree`, n - 1) on averaged
// knots,
// solved from one factorised collocation system for every coordinate, with
// every weight exactly 1.
template <class Curve>
[[nodiscard]] std::expected<Curve, NurbsError> interpolate(std::span<const typename Curve::Point> points,
                                                           std::span<const double> parameters,
                                                           std::size_t max_degree = 3) {
    using H = typename Curve::Homogeneous;
    const std::size_t n = points.size();
    if (n < 2) return std::unexpected(NurbsError::InsufficientInterpolationPoints{2, n});
    if (parameters.size() != n) {
        return std::unexpected(NurbsError::InterpolationParameterCountMismatch{n, parameters.size()});
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!(parameters[i] < parameters[i + 1])) return std::unexpected(NurbsError::InvalidInterpolationParameters{});
    }
    if (Curve::is_closing_sample(points.front(), points.back())) {
        if (n <= 3) return std::unexpected(NurbsError::InsufficientInterpolationPoints{4, n});
        return interpolate_closed<Curve>(points, parameters);
    }

    const Degree p = std::min<std::size_t>(max_degree, n - 1);
    auto knots = KnotVector::averaged(parameters, p);
    if (!knots) return std::unexpected(knots.error());
    auto system = dim3::nurbs::InterpolationSystem::create(parameters, p, *knots);
    if (!system) return std::unexpected(system.error());
    std::vector<H> samples;
    samples.reserve(n);
    for (const auto& point : points) samples.push_back(H::from_cartesian(point, 1.0));
    auto polygon = system->solve(std::span<const H>(samples));
    if (!polygon) return std::unexpected(polygon.error());
    return Curve::create(p, std::move(*polygon), std::move(*knots));
}

}  // namespace vorel::geometry::nurbs
