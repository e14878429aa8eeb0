/*
 * Builds and moves planes by way of their frame, and turns a (u, v) window of the unbounded plane
 * into a NURBS patch or a box, both spanned by the window's four corners as point_at gives them.
 */
#include "geometry/dim3/plane.h"

#include <utility>

#include "geometry/dim3/detail/window.h"
#include "geometry/dim3/nurbs/control_net.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {

Plane Plane::create(const Point3& origin, const Vector3& x, const Vector3& normal) {
    return {Frame::from_xz(origin, x, normal)};
}

Plane Plane::moved(const Rigid& motion) const { return {frame.moved(motion)}; }

std::expected<nurbs::NurbsSurface, NurbsError> Plane::to_nurbs_over(double u0, double u1, double v0, double v1) const {
    auto knots_u = nurbs::KnotVector::create({u0, u0, u1, u1});
    if (!knots_u) return std::unexpected(knots_u.error());
    auto knots_v = nurbs::KnotVector::create({v0, v0, v1, v1});
    if (!knots_v) return std::unexpected(knots_v.error());
    // The corners run with u fastest, as the net in RuledSurface::to_nurbs does. Over [0, 2] x [0,
    // 5] the second is P(2, 0); swapped with the third, the patch would give P(0, 5) at (2, 0).
    auto net = nurbs::ControlNet::from_homogeneous(
        {
            nurbs::HPoint::from_cartesian(point_at(u0, v0), 1.0),
            nurbs::HPoint::from_cartesian(point_at(u1, v0), 1.0),
            nurbs::HPoint::from_cartesian(point_at(u0, v1), 1.0),
            nurbs::HPoint::from_cartesian(point_at(u1, v1), 1.0),
        },
        2, 2);
    if (!net) return std::unexpected(net.error());
    return nurbs::NurbsSurface::create(1, 1, std::move(*net), std::move(*knots_u), std::move(*knots_v));
}

std::optional<BBox> Plane::bbox_over(double u0, double u1, double v0, double v1) const {
    // Surface::domain gives a plane infinite ends, so that domain passed on unchanged yields no
    // box.
    if (!detail::is_finite_window(u0, u1, v0, v1)) return std::nullopt;
    const Point3 corners[] = {point_at(u0, v0), point_at(u1, v0), point_at(u0, v1), point_at(u1, v1)};
    return BBox::fit_points_in_frame(corners, frame);
}

}  // namespace vorel::geometry::dim3
