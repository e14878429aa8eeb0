#pragma once

#include <expected>
#include <type_traits>
#include <utility>
#include <variant>

#include "geometry/dim2/circle2.h"
#include "geometry/dim2/ellipse2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"
#include "support/variant_access.h"

namespace vorel::geometry::dim2 {

using geometry::nurbs::NurbsError;

// The parameter of the point of a parameter-plane NURBS curve nearest to
// `p`: the foot `NurbsCurve2::parameter_at` refines, at any distance, unless
// it lies over 1e-9 from `p` and one of 65 even samples of the knot domain
// lies nearer (then the nearest sample, the first on a tie, unrefined).
[[nodiscard]] double closest_sample_parameter(const NurbsCurve2& curve, const Point2& p);

// Whether every point of a parameter-plane NURBS curve lies farther than
// `tolerance` from `p`, told from its control points alone: each span lies
// in the hull of its degree + 1 control points (all weights positive), so
// the point is clear when it lies beyond each such window's box widened by
// the tolerance and, for a degree-1 window, farther than that from its
// segment. Both allow for the rounding of computed curve points. False is
// no verdict: always for a weight that is not positive, a control point
// that is not finite, fewer control points than degree + 1, or NaN input.
[[nodiscard]] bool lies_clear_of(const NurbsCurve2& curve, const Point2& p, double tolerance);

// The geometry of a pcurve in a face's (u, v) parameter plane, one of four
// kinds in this order: Line, Circle, Ellipse, Nurbs (a NurbsCurve2),
// evaluated at native parameters. A plain value with deep copies; nothing is
// validated when it is built.
struct Curve2 : support::VariantAccess<Curve2> {
    using Variant = std::variant<Line2, Circle2, Ellipse2, NurbsCurve2>;

    Variant value;

    // Implicit from any kind, so that a curve is built by naming its record.
    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> && (!std::is_same_v<std::remove_cvref_t<Kind>, Curve2>)
    Curve2(Kind&& kind) : value(std::forward<Kind>(kind)) {}

    friend bool operator==(const Curve2&, const Curve2&) = default;

    // The natural domain: [0, 2pi] for circles and ellipses, the knot domain
    // for NURBS curves, (-infinity, +infinity) for lines.
    [[nodiscard]] std::pair<double, double> domain() const;

    // The point at native parameter t; only the NURBS kind clamps t into its
    // domain.
    [[nodiscard]] Point2 point_at(double t) const;
    // The first derivative with respect to the native parameter.
    [[nodiscard]] Vector2 derivative_at(double t) const;

    // The untrimmed curve as a NURBS curve over its native range, without
    // interpolation parameters (a NURBS curve is copied with its own): a line
    // over [0, 1] (degree 1), a circle or an ellipse over [0, 2pi] in four
    // quarter pieces with knots at angles.
    [[nodiscard]] std::expected<NurbsCurve2, NurbsError> to_nurbs() const;
    // The piece from native a to native b with its domain normalised to
    // [0, 1], from the point at a to the point at b, without interpolation
    // parameters. Errors: DegenerateInterval for a conic piece of at most
    // 1e-9 rad, the errors of conic arcs and of NurbsCurve2::trimmed.
    [[nodiscard]] std::expected<NurbsCurve2, NurbsError> trimmed_native(double a, double b) const;
};

}  // namespace vorel::geometry::dim2
