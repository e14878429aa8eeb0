#pragma once

#include <cstddef>
#include <optional>

#include "geometry/dim3/nurbs/bezier_surface.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// A cone of directions that holds the unit normal of a Bezier patch at every
// point of its domain: each normal makes an angle of at most `half_angle`
// with `axis`, whose sense follows Su x Sv. Two patches whose cones are
// apart (as undirected lines) have no parallel normals, so their
// intersection holds neither a closed loop nor a tangential contact.
struct NormalCone {
    // Unit length.
    Vector3 axis;
    // Radians, in [0, pi/2).
    double half_angle = 0.0;

    friend constexpr bool operator==(const NormalCone&, const NormalCone&) = default;

    // Degrees above this in u or in v give no cone: the work grows with the
    // square of both degrees and the binomials lose all precision long
    // before degrees are this high in practice.
    static constexpr std::size_t max_degree = 16;

    // The cone of the Bezier coefficients of W (Au x Av) - Wv (Au x A) -
    // Wu (A x Av), a positive multiple (W^3) of Su x Sv for A / W the patch,
    // from its control net alone (the knots play no part). Absent when no
    // cone narrower than a half-space follows: a degree 0 (or above
    // `max_degree`) direction, a coefficient no longer than `tolerance` times
    // the longest one (a collapsed edge or pole), coefficients that all stay
    // within `tolerance` (mm) times the longest hodograph coefficient (a patch
    // narrower than the tolerance; a well-shaped patch keeps its cone however
    // small), directions that cancel, a spread of pi/2 or more, or non-finite
    // control points.
    [[nodiscard]] static std::optional<NormalCone> from_patch(const nurbs::BezierSurface& patch, double tolerance);
    // The cone of a patch that lies on a sphere about `centre`, outward:
    // there the normal at a point is its direction from the centre, and the
    // patch lies in the hull of its control points (positive weights), so
    // the directions from the centre to the control points bound the
    // normals, a pole's included, where the net collapses and `from_patch`
    // has none. Absent when a control point lies within `tolerance` (mm) of
    // the centre, when a weight is not positive and finite, or when the
    // directions spread over pi/2 or more.
    [[nodiscard]] static std::optional<NormalCone> about_centre(const nurbs::BezierSurface& patch, const Point3& centre,
                                                                double tolerance);
};

}  // namespace vorel::geometry::dim3::intersections::surface_surface
