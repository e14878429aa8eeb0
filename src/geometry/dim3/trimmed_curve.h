#pragma once

#include "geometry/dim3/curve.h"
#include "geometry/interval.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3 {

// A 3D curve with the range of its native parameter that is in use: the
// oriented piece of an edge's curve between its vertices. start > end runs
// backwards along the curve; a closed curve used whole spans one period
// ([t0, t0 + 2pi] for a full circle starting at t0). A plain value.
struct TrimmedCurve {
    Curve curve;
    Interval interval;

    friend bool operator==(const TrimmedCurve&, const TrimmedCurve&) = default;

    // The arc length (mm) of the piece, whatever its direction: closed forms
    // for lines, circles and helices, Simpson's rule with 256 subintervals for
    // ellipses, adaptive quadrature per knot span for NURBS curves (the
    // interval clamped into the knot domain first). An interval with a NaN
    // end, and a NURBS curve whose domain is inverted or has a NaN end (a
    // stored value that was never validated), have no length: NaN.
    [[nodiscard]] double length() const;

    // Whether `p` lies on the piece: its foot point on the untrimmed curve is
    // at most `tolerance` (mm) away, and the foot's parameter lies in the
    // interval widened by `tolerance` over the curve's speed at the middle of
    // the interval, after circle and ellipse angles are moved by whole turns
    // next to that middle. False for NaN distances.
    [[nodiscard]] bool contains(const Point3& p, double tolerance) const;
};

}  // namespace vorel::geometry::dim3
