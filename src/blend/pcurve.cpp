#include "blend/pcurve.h"

#include <cmath>
#include <optional>

#include "builders/profiles/planar_pcurves.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/surface_surface/section_trace.h"
#include "geometry/dim3/sphere.h"

namespace vorel::builders::blend::pcurve {

namespace {

using errors::BlendError;
using geometry::dim3::intersections::IntersectionOptions;
using geometry::dim3::intersections::surface_surface::SectionTrace;

// How far (mm) a blend pcurve's image may stray from its curve: sqrt(1e-9).
constexpr double stray_limit = 3.1622776601683795e-05;

// The degree of a fitted blend pcurve.
constexpr std::size_t fit_degree = 7;

// The start, middle and end of a circle arc in the sphere's frame; nothing
// for other curves.
std::optional<std::array<geometry::Point3, 3>> local_arc(const geometry::dim3::Sphere& sphere,
                                                         const geometry::dim3::TrimmedCurve& curve) {
    if (!curve.curve.is<geometry::dim3::Circle>()) return std::nullopt;
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    std::array<geometry::Point3, 3> local;
    const std::array<double, 3> parameters{t0, 0.5 * (t0 + t1), t1};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto c = sphere.frame.coordinates_of(curve.curve.point_at(parameters[i]));
        local[i] = {c.x, c.y, c.z};
    }
    return local;
}

bool is_alike(const std::array<geometry::Point3, 3>& a, const std::array<geometry::Point3, 3>& b, double tolerance) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(geometry::distance(a[i], b[i]) <= tolerance)) return false;
    }
    return true;
}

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

std::expected<geometry::dim2::TrimmedCurve2, BlendError> SphereArcPcurves::pcurve_on(
    const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& curve) {
    const auto* sphere = surface.get_if<geometry::dim3::Sphere>();
    const auto local = sphere != nullptr ? local_arc(*sphere, curve) : std::nullopt;
    if (!local) return pcurve::pcurve_on(surface, curve);
    for (const Written& before : written_) {
        if (std::abs(before.radius - sphere->radius) <= alike_tolerance &&
            is_alike(before.local, *local, alike_tolerance)) {
            return before.pcurve;
        }
    }
    auto written = pcurve::pcurve_on(surface, curve);
    if (written) written_.push_back(Written{sphere->radius, *local, *written});
    return written;
}

}  // namespace vorel::builders::blend::pcurve
