#include "blend/pcurve.h"

#include "builders/profiles/planar_pcurves.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_surface/section_trace.h"

namespace vorel::builders::blend::pcurve {

namespace {

using errors::BlendError;
using geometry::dim3::intersections::IntersectionOptions;
using geometry::dim3::intersections::surface_surface::SectionTrace;

// How far (mm) a blend pcurve's image may stray from its curve: sqrt(1e-9).
constexpr double stray_limit = 3.1622776601683795e-05;

// The degree of a fitted blend pcurve.
constexpr std::size_t fit_degree = 7;

}  // namespace

std::expected<geometry::dim2::TrimmedCurve2, BlendError> pcurve_on(const geometry::dim3::Surface& surface,
                                                                   const geometry::dim3::TrimmedCurve& curve) {
    if (const auto* plane = surface.get_if<geometry::dim3::Plane>()) {
        auto projected = profiles::curve_pcurve(curve, plane->frame);
        if (!projected) return std::unexpected(BlendError(BlendError::PcurveUnwritable{projected.error()}));
        return *projected;
    }
    auto trace = SectionTrace::build(curve.curve, surface, curve.interval.start.value, curve.interval.end.value, 1e-9);
    if (!trace) return std::unexpected(BlendError(BlendError::PcurveUnwritable{trace.error()}));
    // The standard settings: tolerances 1e-9, simplification sqrt(1e-9),
    // step 1e-10, analytic recognition on.
    // A blend's curves are smooth over their whole range (arcs, rails and
    // sections of smooth surfaces), so a septic fit reaches the goal with a
    // fifth of the samples a cubic needs: fewer knots to fit, and fewer for
    // every later integral over the faces they bound.
    auto fitted = trace->pcurve_over(IntersectionOptions{}, 0.0, 1.0, fit_degree);
    if (!fitted) return std::unexpected(BlendError(BlendError::PcurveUnwritable{fitted.error()}));
    // A deviation that is not a number exceeds every limit.
    if (fitted->deviation && !(*fitted->deviation <= stray_limit)) {
        return std::unexpected(BlendError(BlendError::PcurveStrays{*fitted->deviation}));
    }
    return std::move(fitted->pcurve);
}

}  // namespace vorel::builders::blend::pcurve
