#pragma once

#include <array>
#include <optional>

#include "blend/section/crease.h"
#include "geometry/point3.h"

// The contacts of a blend with the two faces of a crease: the ball of a
// round that touches both faces, and the setback points of a chamfer at a
// distance from the edge. Each is a Newton solve of at most 64 steps, each
// step clamped to the blend's amount so that a poor start cannot run away
// across a surface.
namespace vorel::builders::blend::section::contact {

// A ball touching both faces.
struct Contact {
    // Where the ball touches side 0 and side 1.
    std::array<crease::Foot, 2> feet;
    geometry::Point3 center;

    friend bool operator==(const Contact&, const Contact&) = default;
};

// The ball of `radius` (mm) in the plane square to the edge at fraction x
// that touches both faces, inside the solid for a convex edge and outside
// it for a concave one, started from `hint` (a neighbouring contact) when
// given. None when the faces fold back onto each other, the system turns
// singular, the solve does not settle within 64 steps or a foot lands on
// the far side of the edge.
[[nodiscard]] std::optional<Contact> ball_at(const crease::Crease& crease, bool convex,
                                             const std::optional<Contact>& hint, double x, double radius);

// The point of side `side` in the plane square to the edge at `frame`, at
// straight distance `distance` (mm) from the edge point and on the face's
// side of the edge, started from `hint` when given. None as for `ball_at`.
[[nodiscard]] std::optional<crease::Foot> setback(const crease::Crease& crease, const crease::CreaseFrame& frame,
                                                  int side, const std::optional<crease::Foot>& hint, double distance);

}  // namespace vorel::builders::blend::section::contact
