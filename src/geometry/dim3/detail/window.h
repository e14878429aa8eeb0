#pragma once

#include <cmath>
#include <span>
#include <vector>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/conics.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"

// Parameter windows of the surface boxes.
namespace vorel::geometry::dim3::detail {

// Whether all four ends of the window [u0, u1] x [v0, v1] are finite.
[[nodiscard]] inline bool is_finite_window(double u0, double u1, double v0, double v1) {
    return std::isfinite(u0) && std::isfinite(u1) && std::isfinite(v0) && std::isfinite(v1);
}

// The angles between t0 and t1 at which cos and sin reach their extremes
// (`angular_extrema`), followed by t0 and t1: sampled on a circle, they give
// the extremes of its coordinates along its own frame axes over the arc.
[[nodiscard]] inline std::vector<double> angle_samples(double t0, double t1) {
    std::vector<double> angles = angular_extrema(t0, t1);
    angles.push_back(t0);
    angles.push_back(t1);
    return angles;
}

// The box in `frame` of the surface points at every v of `vs` (outer) with
// every u of `us` (inner).
template <class S>
[[nodiscard]] BBox sampled_box_in_frame(const S& surface, const Frame& frame, std::span<const double> us,
                                        std::span<const double> vs) {
    std::vector<Point3> points;
    points.reserve(us.size() * vs.size());
    for (const double v : vs) {
        for (const double u : us) points.push_back(surface.point_at(u, v));
    }
    return BBox::fit_points_in_frame(points, frame);
}

}  // namespace vorel::geometry::dim3::detail
