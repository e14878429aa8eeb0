#pragma once

#include <cstdint>
#include <optional>

#include "geometry/axis.h"
#include "geometry/dim2/axis2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

// The surface that a curve sweeps while it turns about an axis, the map
// from the sweep's own coordinates (curve parameter t, turning angle theta)
// to the surface's (u, v), and the pcurves and circles that points of the
// curve trace. Pure geometry: nothing here reads or edits a model.
namespace vorel::builders::revolve {

// (t, theta) -> (u, v) of one of four supports.
struct RevolvedMap {
    enum class Kind : std::uint8_t {
        // A surface of revolution of the curve itself: (t, theta).
        Identity,
        // A plane normal to the axis: polar (r cos theta, r sin theta), r = c + t b.
        Polar,
        // A cylinder about the axis: (theta, c + t b).
        Cylinder,
        // A cone about the axis: (theta, t c), c the speed along a generator.
        Cone,
    };
    Kind kind = Kind::Identity;
    double c = 0.0;
    double b = 0.0;

    friend bool operator==(const RevolvedMap&, const RevolvedMap&) = default;

    [[nodiscard]] geometry::Point2 operator()(double t, double theta) const;
};

// The support of a revolved curve: the surface and the map onto it. Only
// a planar support has a centre, the origin of its polar map.
struct RevolvedSupport {
    std::optional<geometry::Point2> center;
    geometry::dim3::Surface surface;
    RevolvedMap map;

    // The surface of revolution of `curve` about `axis`, with the identity
    // map.
    [[nodiscard]] static RevolvedSupport generic(const geometry::dim3::Curve& curve, const geometry::Axis& axis);

    // The pcurve traced by the curve point at t while it turns from angle
    // `start` to angle `end` (rad): on a plane, off its centre, a circle
    // whose parameter is the angle travelled, over [0, end - start];
    // otherwise the straight piece between the two mapped points over [0,
    // 1] (`straight_pcurve`).
    [[nodiscard]] geometry::dim2::TrimmedCurve2 swept(double t, double start, double end) const;
};

// The support that `curve` sweeps about `axis`. A line that lies in a plane
// through the axis sweeps a plane (the line square to the axis), a cylinder
// (parallel to it) or a cone; every other curve, and a line from the axis
// that is not square to it, the surface of revolution of the curve. In
// every case map(t, theta) is the point of parameter t turned by theta.
[[nodiscard]] RevolvedSupport revolved_support(const geometry::dim3::Curve& curve, const geometry::Axis& axis);

// The straight pcurve from `from` to `to` over [0, 1]; direction (1, 0) and
// scale 0 when they are equal.
[[nodiscard]] geometry::dim2::TrimmedCurve2 straight_pcurve(const geometry::Point2& from, const geometry::Point2& to);

// The parameter direction along which both pcurves close up: each runs
// once round the period of U (tried first), or of V, within 1e-9; none
// otherwise.
[[nodiscard]] std::optional<geometry::dim2::Axis2> swept_period_axis(const geometry::dim3::Surface& surface,
                                                                     const geometry::dim2::TrimmedCurve2& first,
                                                                     const geometry::dim2::TrimmedCurve2& second);

// The circle traced by `point` turning about `axis` by `angle` (rad): its
// parameter 0 at the point, running about the axis direction, or against
// it for a negative angle, so that 0 to |angle| traces the turn. A point on
// the axis gives a circle of that tiny radius in a plane square to the axis.
[[nodiscard]] geometry::dim3::Curve revolve_circle_curve(const geometry::Axis& axis, const geometry::Point3& point,
                                                         double angle);

}  // namespace vorel::builders::revolve
