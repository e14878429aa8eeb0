#pragma once

// The plane in which a wire lies, from its points: the corner points of its
// vertices and samples of its edges' curves, each with the dart it was taken
// from so that a failure names the place.

#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "topology/dart.h"
#include "topology/planar/planarity_error.h"

namespace vorel::topology::planar {

// Distance (mm) from the plane and least distance between distinct points.
inline constexpr double planarity_tolerance = 1e-9;

// A point (mm) and the dart it was taken from: a vertex's dart for a corner,
// an edge's dart for a sample of its curve.
struct PointOnDart {
    geometry::Point3 point;
    Dart dart;

    friend bool operator==(const PointOnDart&, const PointOnDart&) = default;
};

// |(p - origin) . z_dir|, the distance of `p` from the frame's XY plane.
[[nodiscard]] double distance_from_plane(const geometry::dim3::Frame& frame, const geometry::Point3& p);

// The points of `curve` over [t0, t1]: a line's two ends, 33 evenly spaced
// points (ends included, the last exactly at t1) for every other kind.
[[nodiscard]] std::vector<geometry::Point3> sampled_curve_points(const geometry::dim3::Curve& curve, double t0,
                                                                 double t1);

// The plane of `points`: origin at the first point, x towards the first point
// farther than the tolerance from it, y from the first point, from the third
// on, off the line of x; points all on one line take y = x cross Z (or
// x cross Y when x runs along Z). Fails with TooFewDistinctPoints (0 or 1)
// and with NonPlanarPoint at the first point, in order, off that plane (a
// non-finite point is never on it).
[[nodiscard]] std::expected<geometry::dim3::Frame, PlanarityError> plane_of_points(std::span<const PointOnDart> points);

}  // namespace vorel::topology::planar
