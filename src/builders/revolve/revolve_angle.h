#pragma once

#include <expected>

#include "builders/revolve/revolve_error.h"
#include "geometry/axis.h"
#include "geometry/point3.h"
#include "geometry/rigid.h"

// What every revolve entry shares about the turn: the angle it is given,
// clamped into [0, 2pi], and distances from the axis.
namespace vorel::builders::revolve {

// An angle (rad) clamped for a revolve, and whether it makes a whole turn.
struct RevolveTurn {
    double angle = 0.0;
    bool full = false;

    friend bool operator==(const RevolveTurn&, const RevolveTurn&) = default;
};

// The turn for `angle`: a negative angle turns by 0 (-0 stays -0), one
// above 2pi by 2pi, and the turn is whole within 1e-9 of 2pi. A partial
// turn by 0 is kept. InvalidAngle for a NaN or an infinite angle.
[[nodiscard]] std::expected<RevolveTurn, RevolveError> revolve_turn(double angle);

// The foot of `point` on the axis line; the axis origin when the direction
// has squared length below 1e-18.
[[nodiscard]] geometry::Point3 axis_foot(const geometry::Axis& axis, const geometry::Point3& point);
// The distance (mm) of `point` from the axis line, measured to `axis_foot`.
[[nodiscard]] double axis_distance(const geometry::Axis& axis, const geometry::Point3& point);
// Whether `point` lies within 1e-9 mm of the axis line.
[[nodiscard]] bool is_on_axis(const geometry::Axis& axis, const geometry::Point3& point);

// The rotation by `angle` (rad, right-handed about the direction) about the
// axis line.
[[nodiscard]] geometry::Rigid turn_motion(const geometry::Axis& axis, double angle);

}  // namespace vorel::builders::revolve
