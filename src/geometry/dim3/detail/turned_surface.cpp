/*
 * Builds exact rational surfaces of revolution by combining a unit-circle curve with a profile.
 * unit_circle_turn supplies the curve, turned_surface maps its control points into the circle of
 * each profile point, and turned_about_z derives those circles from a meridian such as the one
 * straight_meridian makes. An error from a step is passed up unchanged, and no state is kept
 * between calls.
 */
#include "geometry/dim3/detail/turned_surface.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/angle.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/nurbs/control_net.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3::detail {

namespace {

constexpr Circle unit_circle{{Frame::xyz()}, 1.0};

// The position of the span matters, not just its length: pi to 3pi is also a whole turn but fails
// both tests, so it takes the arc route.
bool is_full_turn(double a, double b) {
    return std::fabs(a) <= tolerance::parameter && std::fabs(b - full_turn) <= tolerance::parameter;
}

}  // namespace

std::expected<nurbs::NurbsCurve, NurbsError> unit_circle_turn(double a, double b) {
    if (is_full_turn(a, b)) return unit_circle.to_nurbs();
    return unit_circle.arc_nurbs(a, b);
}

std::expected<nurbs::NurbsSurface, NurbsError> turned_surface(const nurbs::NurbsCurve& turn,
                                                              std::span<const TurnedPoint> profile,
                                                              nurbs::Degree profile_degree,
                                                              const nurbs::KnotVector& profile_knots, TurnAlong along) {
    const std::size_t turn_count = turn.control_points().size();
    const std::size_t profile_count = profile.size();
    const bool turn_along_u = along == TurnAlong::U;
    const std::size_t nu = turn_along_u ? turn_count : profile_count;
    const std::size_t nv = turn_along_u ? profile_count : turn_count;

    std::vector<nurbs::HPoint> points(nu * nv);
    for (std::size_t j = 0; j < profile_count; ++j) {
        const TurnedPoint& q = profile[j];
        for (std::size_t i = 0; i < turn_count; ++i) {
            const nurbs::HPoint& h = turn.control_points()[i];
            const Point3 c = h.cartesian();
            // An affine map of the control points maps the whole curve the same way, so this
            // places an exact arc on the profile point's circle. It needs the cartesian x and y,
            // with the weight divided out; the weight comes back as a factor in the product below.
            const Point3 p = q.centre + c.x * q.at_zero + c.y * q.at_quarter;
            // The net is stored with u running fastest, at v * nu + u. With 9 turn points and 2
            // profile points, i = 3 and j = 1 land at 1 * 9 + 3 = 12 along U, but at 3 * 2 + 1 = 7
            // along V.
            const std::size_t index = turn_along_u ? j * nu + i : i * nu + j;
            points[index] = nurbs::HPoint::from_cartesian(p, h.w * q.weight);
        }
    }
    auto net = nurbs::ControlNet::from_homogeneous(std::move(points), nu, nv);
    if (!net) return std::unexpected(net.error());
    if (turn_along_u) {
        return nurbs::NurbsSurface::create(turn.degree(), profile_degree, std::move(*net), turn.knots(), profile_knots);
    }
    return nurbs::NurbsSurface::create(profile_degree, turn.degree(), std::move(*net), profile_knots, turn.knots());
}

std::expected<nurbs::NurbsSurface, NurbsError> turned_about_z(const Frame& frame, double u0, double u1,
                                                              const nurbs::NurbsCurve& meridian) {
    auto turn = unit_circle_turn(u0, u1);
    if (!turn) return std::unexpected(turn.error());
    std::vector<TurnedPoint> profile;
    profile.reserve(meridian.control_points().size());
    for (const nurbs::HPoint& h : meridian.control_points()) {
        const Point3 m = h.cartesian();
        // A meridian point with rho = 2 and h = 5 turns about O + 5 Z with the vectors 2 X and 2
        // Y. With rho = 0 both vectors vanish and its whole row of control points falls on the
        // axis.
        profile.push_back({frame.origin + m.z * frame.z_dir, m.x * frame.x_dir, m.x * frame.y_dir, h.w});
    }
    return turned_surface(*turn, profile, meridian.degree(), meridian.knots(), TurnAlong::U);
}

std::expected<nurbs::NurbsCurve, NurbsError> straight_meridian(double v0, double rho0, double h0, double v1,
                                                               double rho1, double h1) {
    // Degree 1 with two control points needs 2 + 1 + 1 = 4 knots; the doubled ends make the curve
    // start and end on its control points.
    auto knots = nurbs::KnotVector::create({v0, v0, v1, v1});
    if (!knots) return std::unexpected(knots.error());
    auto polygon = nurbs::ControlPolygon::from_homogeneous(
        {nurbs::HPoint::from_cartesian({rho0, 0.0, h0}, 1.0), nurbs::HPoint::from_cartesian({rho1, 0.0, h1}, 1.0)});
    if (!polygon) return std::unexpected(polygon.error());
    return nurbs::NurbsCurve::create(1, std::move(*polygon), std::move(*knots));
}

}  // namespace vorel::geometry::dim3::detail
