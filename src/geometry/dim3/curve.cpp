/*
 * Answers each curve operation by visiting the variant `value` and choosing a branch at compile
 * time for the kind it holds. Analytic kinds mostly use their own methods, while the NURBS branch
 * finds parameters and projections by numeric inversion and moves by rebuilding its control
 * points. The conversions hand failures back as NurbsError values, and trimming first builds the
 * piece in whatever domain its kind yields, then rescales that to [0, 1].
 */
#include "geometry/dim3/curve.h"

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/angle.h"
#include "geometry/nurbs/curve_operations.h"
#include "geometry/nurbs/point_inversion.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"
#include "support/check.h"

namespace vorel::geometry::dim3 {

namespace {

using nurbs::NurbsCurve;

// The Newton iteration of the NURBS inversion stops at a derivative of the
// distance function of at most this.
constexpr double nurbs_flat_tolerance = 1e-14;

// Shared by to_nurbs and trimmed_native, so both refuse a helix with the same error.
constexpr NurbsError::UnsupportedCurveRepresentation helix_has_no_nurbs{"Helix"};

constexpr double infinity = std::numeric_limits<double>::infinity();

// Every control point (w x, w y, w z, w) moves to (w p', w), p' the motion
// of (x, y, z); degree and knots stay.
NurbsCurve moved_nurbs(const NurbsCurve& curve, const Rigid& motion) {
    std::vector<nurbs::HPoint> points;
    points.reserve(curve.control_points().size());
    for (const nurbs::HPoint& h : curve.control_points()) {
        // The motion has to act on the cartesian point, because a translation added to (w x, w y,
        // w z) would be scaled by 1/w. For example (4, 0, 0, 2) is the point (2, 0, 0); shifted by
        // 1 along X it becomes (3, 0, 0) and is stored as (6, 0, 0, 2).
        points.push_back(nurbs::HPoint::from_cartesian(motion.apply(h.cartesian()), h.w));
    }
    auto polygon = nurbs::ControlPolygon::from_homogeneous(std::move(points));
    // The source curve already passed these constructors with the same point count, degree and
    // knots, so a failure here is a broken invariant and not an error for the caller.
    VOREL_CHECK(polygon.has_value(), "moving a non-empty control polygon keeps it non-empty");
    auto moved = NurbsCurve::create(curve.degree(), std::move(*polygon), curve.knots());
    VOREL_CHECK(moved.has_value(), "moving a curve keeps its knot count");
    return std::move(*moved);
}

// The degree-1 curve from P(a) to P(b) of a line, knots 0, 0, 1, 1.
std::expected<NurbsCurve, NurbsError> line_segment(const Line& line, double a, double b) {
    // Equal weights keep the segment linear in its parameter: t = 0.25 lies a quarter of the way
    // from P(a) to P(b).
    auto polygon = nurbs::ControlPolygon::from_homogeneous(
        {nurbs::HPoint::from_cartesian(line.point_at(a), 1.0), nurbs::HPoint::from_cartesian(line.point_at(b), 1.0)});
    if (!polygon) return std::unexpected(polygon.error());
    // Two control points of degree 1 need 2 + 1 + 1 = 4 knots. They run over [0, 1] whatever a and
    // b are, so the native parameter survives only for a = 0, b = 1.
    auto knots = nurbs::KnotVector::create({0.0, 0.0, 1.0, 1.0});
    if (!knots) return std::unexpected(knots.error());
    return NurbsCurve::create(1, std::move(*polygon), std::move(*knots));
}

}  // namespace

double closest_sample_parameter(const NurbsCurve& curve, const Point3& p) {
    return geometry::nurbs::nearest_parameter(curve, p, nurbs_flat_tolerance);
}

std::pair<double, double> Curve::domain() const {
    return std::visit(
        [](const auto& kind) -> std::pair<double, double> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, NurbsCurve>) {
                return kind.domain();
            } else if constexpr (std::is_same_v<Kind, Circle> || std::is_same_v<Kind, Ellipse>) {
                return {0.0, full_turn};
            } else {
                // Line and Helix land here, as would any kind later added to the variant without a
                // branch of its own.
                return {-infinity, infinity};
            }
        },
        value);
}

Point3 Curve::point_at(double t) const {
    return std::visit([t](const auto& kind) { return kind.point_at(t); }, value);
}

Vector3 Curve::derivative_at(double t, std::size_t order) const {
    return std::visit([t, order](const auto& kind) { return kind.derivative_at(t, order); }, value);
}

double Curve::parameter_at(const Point3& p) const {
    return std::visit(
        [&p](const auto& kind) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(kind)>, NurbsCurve>) {
                return closest_sample_parameter(kind, p);
            } else {
                return kind.parameter_at(p);
            }
        },
        value);
}

Point3 Curve::project(const Point3& p) const {
    return std::visit(
        [&p](const auto& kind) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(kind)>, NurbsCurve>) {
                // Uses the same inversion as parameter_at, so for this kind project(p) equals
                // point_at(parameter_at(p)).
                return kind.point_at(closest_sample_parameter(kind, p));
            } else {
                return kind.project(p);
            }
        },
        value);
}

bool Curve::closes_at(const Point3& p) const {
    const auto [start, end] = domain();
    // Lines and helices leave here, before an infinite parameter reaches point_at.
    if (!std::isfinite(start) || !std::isfinite(end)) return false;
    // Both ends are compared with p, not with each other, so a closed curve whose seam lies
    // elsewhere gives false. A unit circle starting at (1, 0, 0) closes at that point but not at
    // (-1, 0, 0).
    return distance_squared(point_at(start), p) <= tolerance::squared_length &&
           distance_squared(point_at(end), p) <= tolerance::squared_length;
}

Curve Curve::moved(const Rigid& motion) const {
    return std::visit(
        [&motion](const auto& kind) -> Curve {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(kind)>, NurbsCurve>) {
                return moved_nurbs(kind, motion);
            } else {
                return kind.moved(motion);
            }
        },
        value);
}

Curve Curve::reversed() const {
    // Each kind's reversed() may return its own type; the explicit Curve return type gives
    // std::visit the single result type it requires.
    return std::visit([](const auto& kind) -> Curve { return kind.reversed(); }, value);
}

std::expected<NurbsCurve, NurbsError> Curve::to_nurbs() const {
    return std::visit(
        [](const auto& kind) -> std::expected<NurbsCurve, NurbsError> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Line>) {
                // A line has no finite domain, so one unit of its parameter stands for it. These
                // ends match the knots that line_segment sets, which keeps native parameters valid
                // on the result.
                return line_segment(kind, 0.0, 1.0);
            } else if constexpr (std::is_same_v<Kind, Circle>) {
                return kind.to_nurbs();
            } else if constexpr (std::is_same_v<Kind, Ellipse>) {
                return kind.arc_nurbs(0.0, full_turn);
            } else if constexpr (std::is_same_v<Kind, Helix>) {
                return std::unexpected(helix_has_no_nurbs);
            } else {
                return kind;
            }
        },
        value);
}

std::expected<Curve, NurbsError> Curve::trimmed_native(double a, double b) const {
    const auto piece = std::visit(
        [a, b](const auto& kind) -> std::expected<NurbsCurve, NurbsError> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Line>) {
                return line_segment(kind, a, b);
            } else if constexpr (std::is_same_v<Kind, Circle> || std::is_same_v<Kind, Ellipse>) {
                return kind.arc_nurbs(a, b);
            } else if constexpr (std::is_same_v<Kind, Helix>) {
                return std::unexpected(helix_has_no_nurbs);
            } else {
                return kind.trimmed(a, b);
            }
        },
        value);
    if (!piece) return std::unexpected(piece.error());
    // Pieces arrive in different domains: a line piece is already on [0, 1], while a conic piece
    // has knots in angle units, such as [0, pi/2]. Rescaling the knots gives callers one
    // convention.
    auto normalized = geometry::nurbs::with_unit_domain(*piece);
    if (!normalized) return std::unexpected(normalized.error());
    // The result holds the NURBS kind even when the source was a line or a circle, so later calls
    // on it take the NURBS branches, including the iterative inversion in parameter_at.
    return Curve(std::move(*normalized));
}

}  // namespace vorel::geometry::dim3
