#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/interval.h"
#include "geometry/point3.h"

// Recognition of a traced surface-surface branch as a circle in space, so
// that a fitted branch can carry the exact curve.
namespace vorel::geometry::dim3::intersections::surface_surface {

// A circle recognised from the points of a closed trace.
struct AnalyticalCurve3 {
    // Always a Circle, with its x direction from the centre towards the
    // first trace point and its normal such that the trace runs
    // counter-clockwise about it.
    Curve curve;
    // One per trace point: the fraction of the full turn (in [0, 1]) at which
    // the circle passes it, 0 at the first point.
    std::vector<double> parameters;
    // [0, 2pi], onto which the parameters' [0, 1] maps.
    Interval interval;

    friend bool operator==(const AnalyticalCurve3&, const AnalyticalCurve3&) = default;
};

// The circle through the trace `points` (in order along a closed trace),
// or nothing: it needs at least four points, `closed` set, every point
// within `tolerance` (mm) of one circle of radius above the tolerance, and
// the trace going once around it (its last angle within 10 tolerance of a
// full turn, measured along the circle) with angles that never fall back by
// more than the tolerance. Plane by the principal axes of the points,
// centre by an algebraic fit in that plane.
[[nodiscard]] std::optional<AnalyticalCurve3> recognize_circle_3d(std::span<const Point3> points, bool closed,
                                                                  double tolerance);

// Whether the point of `curve` at parameters[i] lies within `tolerance` (mm)
// of points[i], for every i below the shorter of the two lists (true when
// either is empty). NaN distances fail.
[[nodiscard]] bool curve_3_matches_samples(const Curve& curve, std::span<const Point3> points,
                                           std::span<const double> parameters, double tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
