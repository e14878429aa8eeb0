#include "geometry/dim3/ruled_surface.h"

#include <array>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim3/conics.h"
#include "geometry/dim3/control_bounds.h"
#include "geometry/dim3/detail/window.h"
#include "geometry/dim3/nurbs/control_net.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"
#include "support/lu.h"

namespace vorel::geometry::dim3 {

namespace {

// Gauss-Newton refinement of the inversion.
constexpr int max_inversion_steps = 16;
// A parameter step this short has converged.
constexpr double converged_step = 1e-12;

// The box of the conic or helix points at the ends of [u0, u1] and at the
// quarter-turn angles between, in the curve's own frame: there its
// coordinates along X and Y reach their extremes, and a helix's height grows
// monotonically between the ends.
template <class Turning>
BBox turning_profile_box(const Turning& profile, const Frame& frame, double u0, double u1) {
    const std::vector<double> ts = conic_extrema_parameters(u0, u1);
    std::vector<Point3> points;
    points.reserve(ts.size());
    for (const double t : ts) points.push_back(profile.point_at(t));
    return BBox::fit_points_in_frame(points, frame);
}

// A box of the profile over [u0, u1], or nothing for a NURBS profile with a
// weight that is not positive and finite. A NURBS profile is boxed whole by
// its control points.
std::optional<BBox> profile_box(const Curve& curve, double u0, double u1) {
    return std::visit(
        [&](const auto& kind) -> std::optional<BBox> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Line>) {
                const Point3 ends[] = {kind.point_at(u0), kind.point_at(u1)};
                return BBox::fit_points(ends);
            } else if constexpr (std::is_same_v<Kind, Circle>) {
                return turning_profile_box(kind, kind.plane.frame, u0, u1);
            } else if constexpr (std::is_same_v<Kind, Ellipse> || std::is_same_v<Kind, Helix>) {
                return turning_profile_box(kind, kind.frame, u0, u1);
            } else {
                return positive_surface_control_bounds(kind.control_points().points());
            }
        },
        curve.value);
}

// The sine of the angle between the direction and a conic profile's plane
// below which a point is not slid along the direction into that plane: the
// slide would carry it too far for the start to mean anything.
constexpr double min_slide_sine = 1e-6;

// The frame of the plane a circle or ellipse profile lies in; nothing for
// the other kinds.
std::optional<Frame> conic_frame(const Curve& curve) {
    if (const auto* circle = curve.get_if<Circle>()) return circle->plane.frame;
    if (const auto* ellipse = curve.get_if<Ellipse>()) return ellipse->frame;
    return std::nullopt;
}

}  // namespace

Point3 RuledSurface::point_at(double u, double v) const { return curve.point_at(u) + v * direction; }

SurfaceDerivatives RuledSurface::point_and_derivative_at(double u, double v) const {
    return {point_at(u, v), curve.derivative_at(u, 1), direction};
}

Vector3 RuledSurface::normal_at(double u, double /*v*/) const {
    const Vector3 n = cross(curve.derivative_at(u, 1), direction);
    const double length_squared = n.length_squared();
    if (length_squared > tolerance::squared_length) return n / std::sqrt(length_squared);
    return {0.0, 0.0, 1.0};
}

SurfaceDomain RuledSurface::domain() const {
    const auto [start, end] = curve.domain();
    return {{{start}, {end}}, {{0.0}, {1.0}}};
}

RuledSurface RuledSurface::moved(const Rigid& motion) const {
    return {curve.moved(motion), motion.apply_vector(direction)};
}

Point2 RuledSurface::param_at(const Point3& p) const {
    const double dd = dot(direction, direction);
    double u = curve.parameter_at(p);
    double v = dd > tolerance::squared_length ? dot(p - curve.point_at(u), direction) / dd : 0.0;
    // Over a conic the start is p slid along the direction into the conic's
    // plane, exact for a point on the wall: the profile parameter of p
    // itself, dropped square onto that plane, lies far round the conic from
    // p's own when the direction slants, and the refinement then settles in
    // another local minimum of the distance, a whole slant away.
    if (const auto frame = conic_frame(curve)) {
        const double across = dot(direction, frame->z_dir);
        if (std::abs(across) > min_slide_sine * std::sqrt(dd)) {
            const double slide = dot(p - frame->origin, frame->z_dir) / across;
            u = curve.parameter_at(p - slide * direction);
            v = slide;
        }
    }
    for (int step = 0; step < max_inversion_steps; ++step) {
        const Vector3 r = point_at(u, v) - p;
        const Vector3 cu = curve.derivative_at(u, 1);
        const double cross_term = dot(cu, direction);
        const auto delta = support::solve2({{{dot(cu, cu), cross_term}, {cross_term, dd}}},
                                           {-dot(cu, r), -dot(direction, r)});
        if (!delta) break;
        u += (*delta)[0];
        v += (*delta)[1];
        if (std::hypot((*delta)[0], (*delta)[1]) <= converged_step) break;
    }
    return {u, v};
}

std::expected<nurbs::NurbsSurface, NurbsError> RuledSurface::to_nurbs() const {
    const auto profile = curve.to_nurbs();
    if (!profile) return std::unexpected(profile.error());
    const auto row = profile->control_points().points();
    std::vector<nurbs::HPoint> points;
    points.reserve(2 * row.size());
    points.insert(points.end(), row.begin(), row.end());
    // Moved in homogeneous form, (w P + w D, w): the same weight, and no
    // division by it.
    for (const nurbs::HPoint& h : row) {
        points.push_back(h + nurbs::HPoint{h.w * direction.x, h.w * direction.y, h.w * direction.z, 0.0});
    }
    auto net = nurbs::ControlNet::from_homogeneous(std::move(points), row.size(), 2);
    if (!net) return std::unexpected(net.error());
    auto knots_v = nurbs::KnotVector::create({0.0, 0.0, 1.0, 1.0});
    if (!knots_v) return std::unexpected(knots_v.error());
    return nurbs::NurbsSurface::create(profile->degree(), 1, std::move(*net), profile->knots(), std::move(*knots_v));
}

std::optional<BBox> RuledSurface::bbox_over(double u0, double u1, double v0, double v1) const {
    if (!detail::is_finite_window(u0, u1, v0, v1)) return std::nullopt;
    const std::optional<BBox> profile = profile_box(curve, u0, u1);
    if (!profile) return std::nullopt;
    const auto corners = profile->corners();
    if (!corners) return std::nullopt;
    std::array<Point3, 16> swept;
    for (std::size_t i = 0; i < 8; ++i) {
        swept[i] = (*corners)[i] + v0 * direction;
        swept[8 + i] = (*corners)[i] + v1 * direction;
    }
    return BBox::fit_points(swept);
}

}  // namespace vorel::geometry::dim3
