/*
 * Turns the closed-form result of an analytic surface pair into the general surface-surface
 * answer. A point or a coincidence becomes one entry, while each section curve is sampled into a
 * branch and judged against the simplification tolerance. Whatever falls short of a full answer
 * also leaves a reason in the incomplete list, next to the entry itself.
 */
#include "geometry/dim3/intersections/surface_surface/presented.h"

#include <utility>

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

using analytic::AnalyticSection;
using analytic::AnalyticSurfaceIntersection;

// Samples of a presented section: 33, at the fractions j/32.
constexpr int sample_intervals = 32;

// When the surface yields no parameters for the point, a default Point2 stands in, so the result
// alone does not tell the two cases apart.
Point2 param_or_origin(const Surface& surface, const Point3& p) { return surface.param_at(p).value_or(Point2{}); }

UvDomain natural_domain(const Surface& surface) {
    const SurfaceDomain domain = surface.domain();
    return {domain.u, domain.v};
}

SurfaceIntersectionBranch section_branch(AnalyticSection section, double linear_tolerance,
                                         double simplification_tolerance) {
    // A reference into `section`, so everything read through it has to come before the moves in
    // the return statement.
    const TrimmedCurve& curve = section.curve;
    std::vector<BranchSample> samples;
    samples.reserve(sample_intervals + 1);
    for (int j = 0; j <= sample_intervals; ++j) {
        const double s = j == sample_intervals ? 1.0 : static_cast<double>(j) / sample_intervals;
        // The 3D curve takes its native parameter while both pcurves take the fraction s: on an
        // interval [2, 6], j = 8 gives s = 0.25 and t = 3. The last sample uses the stored end
        // itself, free of interpolation rounding.
        const double t = j == sample_intervals ? curve.interval.end.value : curve.interval.at(NormalizedParam{s}).value;
        samples.push_back(
            {curve.curve.point_at(t), section.pcurve_a.point_at(s), section.pcurve_b.point_at(s), 0.0, false});
    }
    // A section without a measured deviation counts as exact.
    const double deviation = section.deviation.value_or(0.0);
    const bool tangential = section.tangential;
    const bool closed = distance(curve.curve.point_at(curve.interval.start.value),
                                 curve.curve.point_at(curve.interval.end.value)) <= linear_tolerance;
    return {std::move(section.curve),
            std::move(samples),
            std::move(section.pcurve_a),
            std::move(section.pcurve_b),
            0.0,
            deviation,
            simplification_tolerance >= deviation,
            closed,
            tangential};
}

}  // namespace

SurfaceSurfaceIntersections presented(AnalyticSurfaceIntersection result, const Surface& surface_a,
                                      const Surface& surface_b, double linear_tolerance,
                                      double simplification_tolerance) {
    SurfaceSurfaceIntersections out;
    if (const auto* point = result.get_if<AnalyticSurfaceIntersection::Point>()) {
        out.intersections.push_back(SurfaceSurfacePoint{point->point, param_or_origin(surface_a, point->point),
                                                        param_or_origin(surface_b, point->point), 0.0, true});
    } else if (result.is<AnalyticSurfaceIntersection::Coincident>()) {
        // Both full domains are given, with no overlap computed, hence the reason pushed next.
        out.intersections.push_back(SurfaceSurfaceCoincident{natural_domain(surface_a), natural_domain(surface_b)});
        push_reason(out.incomplete, IntersectionIncompleteReason::CoincidentPatch);
    } else if (auto* sections = std::get_if<AnalyticSurfaceIntersection::Sections>(&result.value)) {
        for (AnalyticSection& section : sections->sections) {
            SurfaceIntersectionBranch branch = section_branch(std::move(section), linear_tolerance,
                                                              simplification_tolerance);
            // Also for a NaN deviation: a fit that cannot be measured is not
            // within tolerance.
            if (!branch.accepted) push_reason(out.incomplete, IntersectionIncompleteReason::FitNotAccepted);
            // A branch that was not accepted is still delivered, flagged by `accepted`.
            out.intersections.push_back(std::move(branch));
        }
    }
    // Any other kind of result comes out empty, with no reason.
    return out;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
