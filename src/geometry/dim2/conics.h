#pragma once

#include <expected>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/nurbs/conic_arc.h"
#include "geometry/nurbs/nurbs_error.h"

namespace vorel::geometry::dim2 {

using geometry::nurbs::NurbsError;

// The arc from angle a to angle b of the parameter-plane conic whose point
// at angle t is `point_at` (t) and whose tangent there is `tangent_at` (t),
// as a degree-2 NURBS curve with knots in angle units and no interpolation
// parameters: the construction of the 3D `conic_arc_nurbs`, with its errors.
template <class PointAt, class TangentAt>
[[nodiscard]] std::expected<NurbsCurve2, NurbsError> conic_arc_nurbs2(const PointAt& point_at,
                                                                      const TangentAt& tangent_at, double a, double b) {
    return geometry::nurbs::conic_arc<NurbsCurve2>(point_at, tangent_at, a, b);
}

struct Circle2;
struct Ellipse2;

// The control points and knots of `arc_nurbs` (a, b) for a <= b, without
// the curve built around them: `conic_arc_lists` with the conic's point and
// tangent as `arc_nurbs` takes them.
[[nodiscard]] std::expected<geometry::nurbs::ConicArcLists<NurbsCurve2::Homogeneous>, NurbsError> arc_lists(
    const Circle2& circle, double a, double b);
[[nodiscard]] std::expected<geometry::nurbs::ConicArcLists<NurbsCurve2::Homogeneous>, NurbsError> arc_lists(
    const Ellipse2& ellipse, double a, double b);

}  // namespace vorel::geometry::dim2
