#pragma once

#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/intersections/branch_sample.h"
#include "geometry/dim3/trimmed_curve.h"

namespace vorel::geometry::dim3::intersections {

// One intersection curve of two surfaces: the 3D curve with a pcurve on
// each surface, the samples it runs through and how well it fits them.
struct SurfaceIntersectionBranch {
    // The 3D curve with its parameter interval.
    TrimmedCurve curve;
    // Points along the branch, in the order of the curve.
    std::vector<BranchSample> samples;
    // The branch in the parameter plane of the first and of the second surface.
    dim2::TrimmedCurve2 pcurve_a;
    dim2::TrimmedCurve2 pcurve_b;
    // The largest gap (mm) among the trace points the branch was fitted to;
    // 0 for closed-form sections and tangency branches.
    double max_gap = 0.0;
    // The fit's deviation (mm) from its trace or section; 0 where exact.
    double deviation = 0.0;
    // The fit met its tolerances.
    bool accepted = false;
    // The branch is a closed loop.
    bool closed = false;
    // The surfaces touch along the branch.
    bool tangential = false;

    friend bool operator==(const SurfaceIntersectionBranch&, const SurfaceIntersectionBranch&) = default;
};

}  // namespace vorel::geometry::dim3::intersections
