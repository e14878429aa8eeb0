/*
 * Builds the arc in which a plane cuts a cylinder, choosing between the two ways round from start
 * to end. cylinder_section_arc finds where the axis pierces the plane, has section_conic build the
 * whole conic there and checks both points against it. forward_arc then trims the conic and its
 * reversed twin, and the distance from each arc's middle to the reference decides which is
 * returned.
 */
#include "blend/vertex/conic.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"

namespace vorel::builders::blend::vertex::conic {

namespace {

using geometry::cross;
using geometry::dot;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Curve;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;

constexpr double two_pi = 2.0 * std::numbers::pi;
// Points on curves and the plane's tilt towards the axis (sqrt(1e-9)).
constexpr double position_tolerance = 3.1622776601683795e-05;
// Compared with 1 - cosine, which grows as half the square of the tilt, so a plane up to about
// 4.5e-5 radians off square still counts as square.
constexpr double cosine_tolerance = 1e-9;
constexpr double squared_length_tolerance = 1e-18;

// The section conic of the cylinder by the plane, not yet trimmed: a
// circle framed on the start point, or an ellipse with its major axis along
// the plane's steepest direction against the axis.
std::optional<Curve> section_conic(const Point3& center, const Vector3& axis, const Vector3& normal, double cosine,
                                   const Point3& start, double radius) {
    if (1.0 - cosine <= cosine_tolerance) {
        auto frame = Frame::try_from_xz(center, start - center, axis);
        if (!frame) return std::nullopt;
        return Curve(geometry::dim3::Circle{geometry::dim3::Plane{*frame}, radius});
    }
    // The square case has returned above, so axis and normal are not parallel and this product has
    // a length to divide by.
    const Vector3 level = cross(axis, normal);
    const Vector3 minor = level / level.length();
    const Vector3 major = cross(normal, minor);
    auto frame = Frame::try_from_xy(center, major / major.length(), minor);
    if (!frame) return std::nullopt;
    // Tilt stretches only the major radius: radius 2 with cosine 0.5 gives 4 by 2.
    return Curve(geometry::dim3::Ellipse{*frame, radius / cosine, radius});
}

bool lies_on(const Curve& conic, const Point3& p) {
    return geometry::distance(conic.point_at(conic.parameter_at(p)), p) <= position_tolerance;
}

Point3 middle_of(const TrimmedCurve& arc) {
    return arc.curve.point_at(0.5 * (arc.interval.start.value + arc.interval.end.value));
}

}  // namespace

TrimmedCurve forward_arc(Curve conic, const Point3& start, const Point3& end) {
    const double from = conic.parameter_at(start);
    double sweep = two_pi;
    if (geometry::distance_squared(start, end) > squared_length_tolerance) {
        // fmod keeps the sign of its first argument, hence the added turn: from 5.5 to 0.5 gives
        // -5, then about 1.28, and the interval ends near 6.78, past 2pi but still increasing.
        sweep = std::fmod(conic.parameter_at(end) - from, two_pi);
        if (sweep < 0.0) sweep += two_pi;
    }
    return TrimmedCurve{std::move(conic), geometry::Interval{{from}, {from + sweep}}};
}

std::optional<TrimmedCurve> cylinder_section_arc(const Point3& axis_origin, const Vector3& axis_direction,
                                                 const Point3& plane_point, const Vector3& plane_normal,
                                                 const Point3& start, double radius, const Point3& end,
                                                 const Point3& reference) {
    const Vector3 axis = axis_direction / axis_direction.length();
    const Vector3 normal = plane_normal / plane_normal.length();
    const double cosine = std::abs(dot(axis, normal));
    // Also refuses NaN from zero or non-finite directions.
    if (!(cosine > position_tolerance)) return std::nullopt;
    // The signed dot product, unlike cosine, keeps the quotient the same when the normal is
    // flipped.
    const double along = dot(plane_point - axis_origin, normal) / dot(axis, normal);
    const Point3 center = axis_origin + along * axis;

    auto conic = section_conic(center, axis, normal, cosine, start, radius);
    if (!conic || !lies_on(*conic, start) || !lies_on(*conic, end)) return std::nullopt;

    // Must come before the next line, which moves the conic away. Reversing the curve makes
    // forward_arc go the other way round while still running from start to end.
    TrimmedCurve reverse = forward_arc(conic->reversed(), start, end);
    TrimmedCurve forward = forward_arc(std::move(*conic), start, end);
    const double forward_gap = geometry::distance(middle_of(forward), reference);
    const double reverse_gap = geometry::distance(middle_of(reverse), reference);
    if (reverse_gap < forward_gap) return reverse;
    return forward;
}

}  // namespace vorel::builders::blend::vertex::conic
