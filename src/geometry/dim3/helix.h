#pragma once

#include <cstddef>

#include "geometry/axis.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

// A helix of `radius` (mm) about the Z axis of its frame: O + radius (cos t X
// + sin t Y) + (t pitch / 2pi) Z. It starts at O + radius X, turns from X
// towards Y and rises by `pitch` (mm) along Z per turn (a negative pitch
// descends). Its parameter counts whole turns and is unbounded; there is no
// exact NURBS form. Nothing is validated.
struct Helix {
    Frame frame;
    double radius = 0.0;
    double pitch = 0.0;

    friend constexpr bool operator==(const Helix&, const Helix&) = default;

    // The helix about `axis` (its direction taken as a unit vector), starting
    // on the side of x = (D x reference) / |D x reference|, with the world Z
    // as reference unless D is parallel to it (|D x Z|^2 <= 1e-18), then the
    // world Y: x is horizontal whenever the axis is not vertical. An axis
    // direction that fails the frame tests ends in an internal failure with
    // the FrameError text; a zero direction gives non-finite frame axes.
    [[nodiscard]] static Helix from_axis(const Axis& axis, double radius, double pitch);

    // O + radius (cos t X + sin t Y) + (t pitch / 2pi) Z.
    [[nodiscard]] Point3 point_at(double t) const;
    // radius (cos b X + sin b Y) with b = t + order pi/2, plus (pitch / 2pi) Z
    // for order 1.
    [[nodiscard]] Vector3 derivative_at(double t, std::size_t order) const;
    // The parameter of the helix point nearest to `p`, not wrapped: the
    // angle of p about Z moved onto the turn whose height matches p's height
    // (the angle alone when |pitch / 2pi| <= 1e-9), refined by at most 16
    // Newton steps on (P(t) - p) . P'(t), which stop at a derivative of at
    // most 1e-14 or a step of at most 1e-12.
    [[nodiscard]] double parameter_at(const Point3& p) const;
    // The helix point at `parameter_at` (p).
    [[nodiscard]] Point3 project(const Point3& p) const { return point_at(parameter_at(p)); }

    [[nodiscard]] Helix moved(const Rigid& motion) const;
    // The helix with the frame from_xz(O, X, -Z): it turns the other way and
    // descends along the old Z, its point at t being this helix's point at
    // -t. A frame that breaks its invariant ends in an internal failure.
    [[nodiscard]] Helix reversed() const;
};

}  // namespace vorel::geometry::dim3
