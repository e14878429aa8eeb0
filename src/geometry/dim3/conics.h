#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/conic_arc.h"
#include "geometry/nurbs/nurbs_error.h"

// Conic arcs as rational quadratic NURBS curves, and the angles at which a
// conic reaches its extremes along its frame axes.
namespace vorel::geometry::dim3 {

using geometry::nurbs::NurbsError;

// The arc from angle a to angle b of the conic whose point at angle t is
// `point_at` (t) and whose tangent there is `tangent_at` (t), as a degree-2
// NURBS curve with knots in angle units (pieces of at most pi/2, knot range
// [min(a, b), max(a, b)], from the point at a to the point at b).
// DegenerateInterval { a, b } for |b - a| <= 1e-9; ParameterOutOfRange for an
// arc of more than 4096 pieces (an infinite angle included).
template <class PointAt, class TangentAt>
[[nodiscard]] std::expected<nurbs::NurbsCurve, NurbsError> conic_arc_nurbs(const PointAt& point_at,
                                                                           const TangentAt& tangent_at, double a,
                                                                           double b) {
    return geometry::nurbs::conic_arc<nurbs::NurbsCurve>(point_at, tangent_at, a, b);
}

// The control points of a full circle as a rational quadratic NURBS curve.
struct CircleControlPoints {
    // In homogeneous form; points 0 and 8 coincide.
    std::array<nurbs::HPoint, 9> points;
    // The weights of `points`, in the same order.
    std::array<double, 9> weights{};
};

// The 9 control points of the circle of `radius` (mm) about the frame's
// origin in its X-Y plane, at the angles i pi/4: the quadrant points with
// weight 1 for even i, the corners of the circumscribed square (distance
// radius / cos(pi/4)) with weight sqrt(2)/2 for odd i.
[[nodiscard]] CircleControlPoints circle_nurbs_control_points(const Frame& frame, double radius);

// The most quarter-turn angles that `conic_extrema_parameters` lists: 4096,
// a thousand turns. Any four consecutive quarter angles already hold every
// extreme of a circle, an ellipse or the turning part of a helix, so the
// angles left out over a longer range add no extreme.
inline constexpr std::size_t max_conic_extrema = 4096;

// The ends lo = min(a, b) and hi = max(a, b) of the range, in that order,
// then every multiple k pi/2 with lo <= k pi/2 <= hi in ascending order
// (at most `max_conic_extrema` of them): the angles at which a conic's
// coordinates along X and Y reach an extreme. An end that is a multiple of
// pi/2 appears twice; the list is not sorted as a whole. A NaN end is
// ignored in lo and hi (NaN ends both give [NaN, NaN]).
[[nodiscard]] std::vector<double> conic_extrema_parameters(double a, double b);

// The most quarter-turn angles that `angular_extrema` lists: five, one full
// turn with both ends. Along a window of a surface's angle any four
// consecutive ones already give every extreme of cos and sin, so a box of
// samples loses nothing by the cap, and a product of two sample lists stays
// small.
inline constexpr std::size_t max_angular_extrema = 5;

// The multiples k pi/2 with min(t0, t1) <= k pi/2 <= max(t0, t1), in
// ascending order, without the ends (at most `max_angular_extrema` of them;
// none for a range inside one quarter or a NaN end): the angles at which
// cos and sin reach an extreme inside the range.
[[nodiscard]] std::vector<double> angular_extrema(double t0, double t1);

}  // namespace vorel::geometry::dim3
