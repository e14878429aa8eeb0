#include "geometry/dim3/intersections/surface_surface/branch_equivalence.h"

#include <algorithm>
#include <cmath>

#include "geometry/angle.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

// The distance (mm) from `p` to the branch's 3D curve over its interval: the
// curve's nearest parameter, a conic's moved by whole turns next to the
// middle of the interval, clamped into the interval. NaN for NaN input.
double distance_to_branch_curve(const SurfaceIntersectionBranch& branch, const Point3& p) {
    const Curve& curve = branch.curve.curve;
    const double start = branch.curve.interval.start.value;
    const double end = branch.curve.interval.end.value;
    double t = curve.parameter_at(p);
    if (curve.is<Circle>() || curve.is<Ellipse>()) t = angle_near(t, start + (end - start) / 2.0);
    t = std::clamp(t, std::fmin(start, end), std::fmax(start, end));
    return distance(curve.point_at(t), p);
}

// Whether every sample point lies within `radius` plus the branch's
// deviation of its curve.
bool samples_lie_on(const SurfaceIntersectionBranch& branch, std::span<const BranchSample> samples, double radius) {
    return std::ranges::all_of(samples, [&](const BranchSample& sample) {
        return distance_to_branch_curve(branch, sample.point) <= radius + branch.deviation;
    });
}

}  // namespace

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
        // A trace stopped short (at a pole of the parameter plane, say)
        // repeats a stretch of a branch traced through it from another seed.
        if (samples.size() >= 3 && samples_lie_on(*branch, samples, radius)) return true;
        const Point3& q0 = branch->samples.front().point;
        const Point3& q1 = branch->samples.back().point;
        if (!(near(p0, q0) && near(p1, q1)) && !(near(p0, q1) && near(p1, q0))) continue;
        // Two different curves may join the same two points (the arcs where
        // two equal cylinders cross meet where they touch): the middle of
        // the new branch must lie on this one too. Two-sample branches (the
        // tangency branches along patch edges) have no middle to test.
        if (samples.size() < 3) return true;
        const Point3& middle = samples[samples.size() / 2].point;
        if (distance_to_branch_curve(*branch, middle) <= radius + branch->deviation) return true;
    }
    return false;
}

bool lies_on_branches(std::span<const SurfaceSurfaceIntersection> items, std::span<const BranchSample> samples,
                      double tolerance) {
    const double radius = 10.0 * tolerance;
    return !samples.empty() && std::ranges::all_of(samples, [&](const BranchSample& sample) {
        return std::ranges::any_of(items, [&](const SurfaceSurfaceIntersection& item) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            return branch != nullptr && distance_to_branch_curve(*branch, sample.point) <= radius + branch->deviation;
        });
    });
}

void drop_branches_along(std::vector<SurfaceSurfaceIntersection>& items, const SurfaceIntersectionBranch& branch,
                         double tolerance) {
    const double radius = 10.0 * tolerance;
    std::erase_if(items, [&](const SurfaceSurfaceIntersection& item) {
        const auto* kept = item.get_if<SurfaceIntersectionBranch>();
        return kept != nullptr && kept->samples.size() >= 3 && samples_lie_on(branch, kept->samples, radius);
    });
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
