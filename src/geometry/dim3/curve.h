#pragma once

#include <cstddef>
#include <expected>
#include <type_traits>
#include <utility>
#include <variant>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "support/variant_access.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

using geometry::nurbs::NurbsError;

// The parameter of the point of a NURBS curve nearest to `p`, within its
// knot domain [lo, hi]: the nearest of 129 even samples of the domain (the
// first on a tie), refined by at most 16 Newton steps on (C(t) - p) . C'(t),
// each clamped into the domain, which stop at a derivative of at most 1e-14
// or a step of at most 1e-12. Never fails; on a domain with hi < lo (a stored
// value that was never validated) it still ends with a parameter between
// the two domain ends.
[[nodiscard]] double closest_sample_parameter(const nurbs::NurbsCurve& curve, const Point3& p);

// The 3D geometry of an edge, one of five kinds in this order: Line, Circle,
// Ellipse, Helix, Nurbs (a NurbsCurve). Parameters are native: the line's
// multiple of its scale, the conic and helix angle (rad), the NURBS knot
// value. The analytic kinds evaluate any parameter without clamping or
// wrapping; the NURBS kind clamps into its knot domain. A plain value with
// deep copies; nothing is validated when it is built.
struct Curve : support::VariantAccess<Curve> {
    using Variant = std::variant<Line, Circle, Ellipse, Helix, nurbs::NurbsCurve>;

    Variant value;

    // Implicit from any kind, so that a curve is built by naming its record.
    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> && (!std::is_same_v<std::remove_cvref_t<Kind>, Curve>)
    Curve(Kind&& kind) : value(std::forward<Kind>(kind)) {}

    friend bool operator==(const Curve&, const Curve&) = default;

    // The natural domain: [0, 2pi] for circles and ellipses, the knot domain
    // for NURBS curves, (-infinity, +infinity) for lines and helices.
    [[nodiscard]] std::pair<double, double> domain() const;

    // The point at native parameter t. Allocates nothing; one sine and one
    // cosine for the conics and the helix.
    [[nodiscard]] Point3 point_at(double t) const;
    // The derivative of the given order with respect to the native parameter.
    // For order 0 the conics and the helix give their radial vector, not the
    // point, and the line the zero vector.
    [[nodiscard]] Vector3 derivative_at(double t, std::size_t order) const;
    // The native parameter of the point of the untrimmed curve nearest to
    // `p`: a circle's angle in [-pi, pi], an ellipse's in [0, 2pi), a helix's
    // unwrapped. Never fails.
    [[nodiscard]] double parameter_at(const Point3& p) const;
    // The point of the untrimmed curve nearest to `p`.
    [[nodiscard]] Point3 project(const Point3& p) const;
    // True when the natural domain is bounded and both of its ends lie at `p`
    // (squared distance at most 1e-18).
    [[nodiscard]] bool closes_at(const Point3& p) const;

    // The curve carried by a rigid motion.
    [[nodiscard]] Curve moved(const Rigid& motion) const;
    // The curve with the opposite orientation: for the analytic kinds the
    // point at t of the result is this curve's point at -t, so an interval
    // [a, b] becomes [-b, -a]; a NURBS curve keeps its domain and its point
    // at t is this one's at lo + hi - t.
    [[nodiscard]] Curve reversed() const;

    // The untrimmed curve as a NURBS curve with its native parameter range
    // kept: a line over [0, 1] (degree 1), a circle or an ellipse over [0,
    // 2pi] in four quarter pieces with knots at angles, a NURBS curve as a
    // copy. UnsupportedCurveRepresentation { "Helix" } for a helix.
    [[nodiscard]] std::expected<nurbs::NurbsCurve, NurbsError> to_nurbs() const;
    // The piece from native a to native b as a curve of the Nurbs kind whose
    // domain is [0, 1]: 0 at the point at a, 1 at the point at b, in either
    // direction. Its parameter is proportional to the native one for lines
    // and NURBS curves and the rational parameter of the arc for conics.
    // Errors: DegenerateInterval for a conic piece of at most 1e-9 rad, the
    // errors of conic arcs and of NurbsCurve::trimmed, and
    // UnsupportedCurveRepresentation { "Helix" }. A line piece with a = b is
    // a point, not an error.
    [[nodiscard]] std::expected<Curve, NurbsError> trimmed_native(double a, double b) const;
};

}  // namespace vorel::geometry::dim3
