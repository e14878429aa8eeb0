#include "geometry/dim3/intersections/surface_surface/branch_equivalence.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// Samples on either side of the one nearest to a point over which
// `distance_beside_samples` searches the curve.
constexpr std::size_t sample_window = 3;

// The thirdings of the bracket of `distance_near_fraction`.
constexpr int bracket_steps = 60;

// Whether `p` lies within `radius` plus the branch's deviation of its curve.
bool is_on_branch_curve(const SurfaceIntersectionBranch& branch, const Point3& p, double radius) {
    const double reach = radius + branch.deviation;
    return distance_to_branch_curve(branch, p) <= reach || distance_beside_samples(branch, p) <= reach;
}

// Whether every sample point lies within `radius` plus the branch's
// deviation of its curve.
bool samples_lie_on(const SurfaceIntersectionBranch& branch, std::span<const BranchSample> samples, double radius) {
    return std::ranges::all_of(samples, [&](const BranchSample& sample) {
        return is_on_branch_curve(branch, sample.point, radius);
    });
}

}  // namespace

double distance_near_fraction(const TrimmedCurve& curve, const Point3& p, double lo, double hi) {
    const auto at = [&](double f) {
        return distance(curve.curve.point_at(curve.interval.at(NormalizedParam{f}).value), p);
    };
    for (int step = 0; step < bracket_steps; ++step) {
        const double lower = lo + (hi - lo) / 3.0;
        const double upper = hi - (hi - lo) / 3.0;
        if (at(lower) < at(upper)) {
            hi = upper;
        } else {
            lo = lower;
        }
    }
    return at(0.5 * (lo + hi));
}

double distance_beside_samples(const SurfaceIntersectionBranch& branch, const Point3& p) {
    const auto& samples = branch.samples;
    if (samples.size() < 2) return std::numeric_limits<double>::infinity();
    std::vector<double> lengths(samples.size(), 0.0);
    std::size_t nearest = 0;
    double nearest_distance = distance(samples[0].point, p);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        lengths[i] = lengths[i - 1] + distance(samples[i].point, samples[i - 1].point);
        if (const double d = distance(samples[i].point, p); d < nearest_distance) {
            nearest = i;
            nearest_distance = d;
        }
    }
    const double total = lengths.back();
    if (!(total > 0.0)) return std::numeric_limits<double>::infinity();
    const double lo = lengths[nearest - std::min(nearest, sample_window)] / total;
    const double hi = lengths[std::min(nearest + sample_window, samples.size() - 1)] / total;
    return distance_near_fraction(branch.curve, p, lo, hi);
}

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
        if (is_on_branch_curve(*branch, samples[samples.size() / 2].point, radius)) return true;
    }
    return false;
}

bool lies_on_branches(std::span<const SurfaceSurfaceIntersection> items, std::span<const BranchSample> samples,
                      double tolerance) {
    const double radius = 10.0 * tolerance;
    return !samples.empty() && std::ranges::all_of(samples, [&](const BranchSample& sample) {
        return std::ranges::any_of(items, [&](const SurfaceSurfaceIntersection& item) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            return branch != nullptr && is_on_branch_curve(*branch, sample.point, radius);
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
