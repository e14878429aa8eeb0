#pragma once

#include <expected>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "support/variant_access.h"

// Closed-form sections of pairs of analytic surfaces: the plane with the
// sphere and with the cylinder, and the step that turns a known section
// curve into pieces with a pcurve on each surface.
namespace vorel::geometry::dim3::intersections::analytic {

// One piece of an exact section curve.
struct AnalyticSection {
    // The full section curve (the same for every piece cut from it) over the
    // piece's range of its native parameter.
    TrimmedCurve curve;
    // The piece in the parameter plane of the first and of the second surface.
    dim2::TrimmedCurve2 pcurve_a;
    dim2::TrimmedCurve2 pcurve_b;
    // Absent when both pcurves are exact; otherwise the larger 3D deviation
    // (mm) measured of the fitted ones.
    std::optional<double> deviation;
    // The surfaces touch along the piece without crossing it.
    bool tangential = false;

    friend bool operator==(const AnalyticSection&, const AnalyticSection&) = default;
};

// A ball (centre, radius in mm) that holds every section point wanted.
struct SectionBound {
    Point3 centre;
    double radius = 0.0;
};

// The closed-form answer for two analytic surfaces.
struct AnalyticSurfaceIntersection : support::VariantAccess<AnalyticSurfaceIntersection> {
    // The surfaces do not meet.
    struct Empty {
        friend constexpr bool operator==(const Empty&, const Empty&) = default;
    };
    // The surfaces meet along these section pieces.
    struct Sections {
        std::vector<AnalyticSection> sections;
        friend bool operator==(const Sections&, const Sections&) = default;
    };
    // The surfaces touch at one point.
    struct Point {
        Point3 point;
        friend constexpr bool operator==(const Point&, const Point&) = default;
    };
    // The two surfaces are the same.
    struct Coincident {
        friend constexpr bool operator==(const Coincident&, const Coincident&) = default;
    };

    using Variant = std::variant<Empty, Sections, Point, Coincident>;

    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, AnalyticSurfaceIntersection>)
    AnalyticSurfaceIntersection(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const AnalyticSurfaceIntersection&, const AnalyticSurfaceIntersection&) = default;
};

// The plane against the sphere: nothing when the sphere's centre lies
// farther than radius + `linear_tolerance` from the plane, the foot of the
// centre when it lies within the tolerance of the radius (touching),
// otherwise the circle about that foot with the plane's x direction and
// normal, over [0, 2pi], cut at the sphere's poles. `curved_first` puts the
// sphere's pcurves first. Errors: InvalidOptions; Nurbs with the error of a
// section trace or pcurve. A plane frame that is not orthonormal ends in an
// internal failure with the FrameError text.
[[nodiscard]] std::expected<AnalyticSurfaceIntersection, IntersectionError> plane_sphere(
    const Plane& plane, const Sphere& sphere, bool curved_first, const IntersectionOptions& options);

// The plane against the cylinder: with the axis parallel to the plane
// (within `angular_tolerance`) nothing, one tangent line (marked
// tangential) or two lines along the axis, each over one unit from its
// origin on the plane; with the axis
// perpendicular the circle of the cylinder's radius and x direction; else
// the ellipse with its minor radius, the cylinder's, across the axis and its
// major radius along the plane's slope; the conics over [0, 2pi].
// `curved_first` puts the cylinder's pcurves first. Errors as `plane_sphere`.
[[nodiscard]] std::expected<AnalyticSurfaceIntersection, IntersectionError> plane_cylinder(
    const Plane& plane, const Cylinder& cylinder, bool curved_first, const IntersectionOptions& options);

// The same sections, where a plane so near the axis's direction that the
// parts of its ellipse within `bound` (its slab across the axis) lie within
// a tenth of `linear_tolerance` of their chords gives those parts as the
// chords: two lines in the plane, each from the section's point at one
// face of the slab to its point at the other, on the cylinder at both ends.
// The ellipse then reaches r / sin of the plane's angle with the axis, 1e5
// radii and more, beyond the places that its parameter can address and its
// pcurve on the cylinder (a sine of that amplitude in v) can be fitted to.
// Every other plane cuts the sections of `plane_cylinder`.
[[nodiscard]] std::expected<AnalyticSurfaceIntersection, IntersectionError> plane_cylinder(
    const Plane& plane, const Cylinder& cylinder, bool curved_first, const IntersectionOptions& options,
    const SectionBound& bound);

// The plane against a ruled surface whose profile is a circle (an oblique
// cylinder) and whose direction lies in the plane within
// `angular_tolerance`: the plane holds the rulings through the points where
// it meets the profile's circle, so the section is nothing, one ruling
// (marked tangential) where the plane lies within `linear_tolerance` of
// touching the surface, or two rulings, each over the surface's v from 0
// to 1. A plane whose normal leans less than 1e-2 (as a share of the
// direction) but more than that tolerance off square to the direction cuts
// the profile carried onto the plane along the rulings, over the angles at
// which that point's v lies in [0, 1], as rational quadratic arcs. Nothing
// (no closed form) for another profile or direction.
// `curved_first` puts the ruled surface's pcurves first. Errors as
// `plane_sphere`.
[[nodiscard]] std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> plane_ruled(
    const Plane& plane, const RuledSurface& ruled, bool curved_first, const IntersectionOptions& options);

// The pieces of the section curve `curve` over [0, end] of two surfaces,
// with a pcurve on each: the curve is cut where its trace passes through a
// collapsed row of a surface that wraps in u (a sphere's pole, a cone's
// apex), or within half of `linear_tolerance` of the point a row collapses
// to, found by the minima of the u-speed along the trace; each piece's
// pcurves come from `SectionTrace::pcurve_over`. Pieces in ascending range
// order. Errors: InvalidOptions; Nurbs with the error of a section trace or
// pcurve, and then no piece at all.
[[nodiscard]] std::expected<std::vector<AnalyticSection>, IntersectionError> sections_for(
    const Curve& curve, const Surface& first, const Surface& second, const IntersectionOptions& options, double end);

// As `sections_for` over [start, end] of the curve's parameter (start <
// end), for an arc that must begin and end at given points.
[[nodiscard]] std::expected<std::vector<AnalyticSection>, IntersectionError> sections_between(
    const Curve& curve, const Surface& first, const Surface& second, const IntersectionOptions& options, double start,
    double end);

}  // namespace vorel::geometry::dim3::intersections::analytic
