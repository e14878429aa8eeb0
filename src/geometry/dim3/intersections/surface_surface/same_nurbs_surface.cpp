/*
 * Compares two NURBS surfaces by their defining data instead of sampling points, with the exact
 * tests on degrees, knots and net shape ahead of the tolerant control point loop, so the first
 * mismatch ends the work.
 */
#include "geometry/dim3/intersections/surface_surface/same_nurbs_surface.h"

#include <algorithm>
#include <cmath>

#include "support/float_order.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

bool same_knots(const nurbs::KnotVector& a, const nurbs::KnotVector& b) {
    // The sizes are compared first because `std::equal` reads as many knots from `b` as `a` holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool same_control_point(const nurbs::HPoint& a, const nurbs::HPoint& b, double tolerance) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    const double dw = a.w - b.w;
    const double gap = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
    // The NaN-ignoring maximum: a NaN weight on b leaves max(1, |w_a|); the
    // gap is NaN then and fails anyway.
    const double scale = support::max_ignoring_nan(support::max_ignoring_nan(1.0, std::fabs(a.w)), std::fabs(b.w));
    // With weights 4 and 2 and a tolerance of 0.001, a gap up to 0.004 passes.
    return gap <= tolerance * scale;
}

}  // namespace

// False does not prove different shapes: the same shape with an extra knot inserted also fails.
bool same_nurbs_surface(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, double tolerance) {
    if (a.degree_u() != b.degree_u() || a.degree_v() != b.degree_v()) return false;
    if (!same_knots(a.knots_u(), b.knots_u()) || !same_knots(a.knots_v(), b.knots_v())) return false;
    const nurbs::ControlNet& net_a = a.control_points();
    const nurbs::ControlNet& net_b = b.control_points();
    // Nets of 2 by 6 and 3 by 4 both hold 12 points, so the count alone would not tell them apart.
    if (net_a.nu() != net_b.nu() || net_a.nv() != net_b.nv()) return false;
    const auto points_a = net_a.points();
    const auto points_b = net_b.points();
    if (points_a.size() != points_b.size()) return false;
    for (std::size_t i = 0; i < points_a.size(); ++i) {
        if (!same_control_point(points_a[i], points_b[i], tolerance)) return false;
    }
    return true;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
