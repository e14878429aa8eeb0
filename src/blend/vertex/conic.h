#pragma once

#include <optional>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

// Arcs of circles and ellipses that close the ends of round blends: the
// section of a round's cylinder by a plane, between two given points.
namespace vorel::builders::blend::vertex::conic {

// The piece of the circle or ellipse `conic` that turns forward from `start`
// to `end` (both on it): from the parameter of `start` by the angle to the
// parameter of `end` reduced into [0, 2pi), or by a whole turn when the two
// points coincide (squared distance at most 1e-18).
[[nodiscard]] geometry::dim3::TrimmedCurve forward_arc(geometry::dim3::Curve conic, const geometry::Point3& start,
                                                       const geometry::Point3& end);

// The arc from `start` to `end` of the section of the cylinder of `radius`
// (mm) about the axis through `axis_origin` along `axis_direction` by the
// plane through `plane_point` with normal `plane_normal` (neither direction
// need be unit): a circle when the plane is square to the axis (cosine
// within 1e-9 of 1), else an ellipse of major radius radius / cos. Of the
// two arcs between the points, the one whose middle lies nearer
// `reference`, the forward one on a tie. None when the plane is parallel to
// the axis (cosine at most sqrt(1e-9)), when either point lies farther than
// sqrt(1e-9) mm from the section, or when no frame can be built on the
// start point (a start on the axis or off the plane of a circle).
[[nodiscard]] std::optional<geometry::dim3::TrimmedCurve> cylinder_section_arc(
    const geometry::Point3& axis_origin, const geometry::Vector3& axis_direction, const geometry::Point3& plane_point,
    const geometry::Vector3& plane_normal, const geometry::Point3& start, double radius, const geometry::Point3& end,
    const geometry::Point3& reference);

}  // namespace vorel::builders::blend::vertex::conic
