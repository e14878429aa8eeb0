#pragma once

#include <expected>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim2/axis2.h"
#include "geometry/dim3/bbox.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface_domain.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/dim3/surface_periodicity.h"
#include "geometry/dim3/torus.h"
#include "geometry/interval.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/surface_geometry.h"
#include "geometry/vector3.h"
#include "support/variant_access.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

using geometry::nurbs::NurbsError;

static_assert(SurfaceGeometry<Plane>);

// The support of a face, one of eight kinds in this order: Plane, Cylinder,
// Sphere, Cone, Torus, Ruled (RuledSurface), Revolution
// (SurfaceOfRevolution), Nurbs (a NurbsSurface). Parameters (u, v) are
// native; the analytic kinds evaluate any pair without clamping or wrapping,
// the NURBS kind clamps into its knot domain. A plain value with deep
// copies; nothing is validated when it is built.
struct Surface : support::VariantAccess<Surface> {
    using Variant =
        std::variant<Plane, Cylinder, Sphere, Cone, Torus, RuledSurface, SurfaceOfRevolution, nurbs::NurbsSurface>;

    Variant value;

    // Implicit from any kind, so that a surface is built by naming its record.
    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> && (!std::is_same_v<std::remove_cvref_t<Kind>, Surface>)
    Surface(Kind&& kind) : value(std::forward<Kind>(kind)) {}

    friend bool operator==(const Surface&, const Surface&) = default;

    // The point at (u, v). Allocates nothing for the analytic kinds.
    [[nodiscard]] Point3 point_at(double u, double v) const;
    // The point with dP/du and dP/dv.
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const;
    // The normal along dP/du x dP/dv: a unit vector, except the plane's
    // stored Z; the fallbacks of the ruled surface and the surface of
    // revolution where the product vanishes; NaN on a collapsed row of a
    // NURBS surface.
    [[nodiscard]] Vector3 normal_at(double u, double v) const;
    // The natural parameter ranges; unbounded ones are (-inf, +inf).
    [[nodiscard]] SurfaceDomain domain() const;
    // The surface carried by a rigid motion.
    [[nodiscard]] Surface moved(const Rigid& motion) const;
    // A box enclosing the surface over the native rectangle [u0, u1] x [v0,
    // v1] (ends in either order), not the tightest one; nothing when the
    // kind cannot bound it. The plane, cylinder, sphere and cone box the
    // extreme points of their circular directions in their own frame; the
    // torus boxes the control points of its NURBS form over the rectangle,
    // the ruled surface sweeps a box of its profile. These six need four
    // finite ends. The surface of revolution and the NURBS surface box the
    // control points of the whole surface and ignore the rectangle, except
    // that a revolved line, which has no ends, is boxed over [u0, u1]; a
    // weight that is not positive and finite gives nothing.
    [[nodiscard]] std::optional<BBox> bbox_over(double u0, double u1, double v0, double v1) const;
    // A deep copy, profile curve and NURBS data included.
    [[nodiscard]] Surface clone() const { return *this; }

    // The native (u, v) of p, or of the surface point nearest to it: closed
    // forms for the plane, cylinder, sphere, cone and torus (angles wrapped
    // into [0, 2pi], u = 0 on a pole or an apex), a refined profile
    // inversion for the ruled surface and the surface of revolution, the
    // global search of the NURBS surface. Never returns an error.
    [[nodiscard]] std::expected<Point2, NurbsError> param_at(const Point3& p) const;
    // As `param_at`, but a NURBS surface first refines `guess` and keeps the
    // result when its point lies within `tolerance` (mm) of p, falling back
    // to the global search otherwise. Other kinds ignore guess and
    // tolerance. Never returns an error.
    [[nodiscard]] std::expected<Point2, NurbsError> param_near(const Point3& p, Point2 guess, double tolerance) const;

    // The directions that wrap around, with their periods: u by 2pi on the
    // cylinder, sphere and cone, and on a ruled surface over a circle or an
    // ellipse; u and v by 2pi on the torus; v by 2pi on a surface of
    // revolution, and u as well by the length of the profile's domain when
    // the profile closes. Planes and NURBS surfaces never wrap.
    [[nodiscard]] SurfacePeriodicity periodicity() const;
    // Whether (u, v) lies on a row that collapses to a point, within 1e-9
    // mm: a pole of a sphere, the apex of a cone, a point of a surface of
    // revolution on its axis. False for the other kinds and for NaN input.
    [[nodiscard]] bool is_degenerate_at(double u, double v) const;
    // The values c such that the row `direction` = c collapses to a point: v
    // at -pi/2 and pi/2 on a sphere, v at the apex of a cone that is not a
    // cylinder, u where the profile of a surface of revolution meets its
    // axis (`profile_axis_rows`); nothing otherwise.
    [[nodiscard]] std::vector<double> degenerate_rows(dim2::Axis2 direction) const;
    // Whether the rows at both ends of `range` in `direction` collapse, by
    // `is_degenerate_at` at six even samples of `other_range` on each (an
    // infinite end of the other range taken as -1 or 1). False when `range`
    // has an end that is not finite.
    [[nodiscard]] bool collapses_at_both_ends(dim2::Axis2 direction, const Interval& range,
                                              const Interval& other_range) const;
    // Whether the surface has no boundary of its own: each direction of its
    // domain either wraps around or ends in collapsed rows at both ends.
    [[nodiscard]] bool is_closed() const;
};

}  // namespace vorel::geometry::dim3
