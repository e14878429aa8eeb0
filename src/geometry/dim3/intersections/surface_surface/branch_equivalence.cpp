#include "geometry/dim3/intersections/surface_surface/branch_equivalence.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

bool contains_equivalent_branch(std::span<const SurfaceSurfaceIntersection> items,
                                std::span<const BranchSample> samples, double tolerance) {
    if (samples.empty()) return false;
    const double radius = 10.0 * tolerance;
    const Point3& p0 = samples.front().point;
    const Point3& p1 = samples.back().point;
    const auto near = [radius](const Point3& a, const Point3& b) { return distance(a, b) <= radius; };
    for (const SurfaceSurfaceIntersection& item : items) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        if (branch == nullptr || branch->samples.empty()) continue;
        const Point3& q0 = branch->samples.front().point;
        const Point3& q1 = branch->samples.back().point;
        if ((near(p0, q0) && near(p1, q1)) || (near(p0, q1) && near(p1, q0))) return true;
    }
    return false;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
