#pragma once

#include "geometry/point2.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3::intersections {

// One point along a surface-surface branch, with its place on both surfaces.
struct BranchSample {
    Point3 point;
    // (u, v) on the first and on the second surface.
    Point2 uv_a;
    Point2 uv_b;
    // Distance (mm) between the two surfaces' points.
    double gap = 0.0;
    // Set on the samples of branches along which the surfaces touch.
    bool tangent = false;

    friend constexpr bool operator==(const BranchSample&, const BranchSample&) = default;
};

}  // namespace vorel::geometry::dim3::intersections
