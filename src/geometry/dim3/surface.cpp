/*
 * Answers every query on a surface by visiting the variant and calling the kind it holds. Where
 * all kinds share a method the call is passed straight on; the plane and the NURBS surface get
 * branches of their own for domain and inversion, and the NURBS surface also for its box.
 * param_near adds a local start for NURBS surfaces and hands the other kinds to param_at.
 */
#include "geometry/dim3/surface.h"

#include "geometry/dim3/control_bounds.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {

namespace {

// Joins several lambdas into one visitor. On an equal match a lambda naming its kind beats the
// generic `const auto&` one, so the special branches win whatever their order.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// The plane's domain and inversion, which its record leaves to the surface.
SurfaceDomain plane_domain() { return {unbounded_range(), unbounded_range()}; }

// Drops the offset along the normal, which gives the nearest point as long as X and Y are
// perpendicular unit vectors. With origin (1, 0, 0) and the world axes, p = (4, 2, 7) gives (3,
// 2).
Point2 plane_param_at(const Plane& plane, const Point3& p) {
    const Vector3 d = p - plane.frame.origin;
    return {dot(d, plane.frame.x_dir), dot(d, plane.frame.y_dir)};
}

SurfaceDomain nurbs_domain(const nurbs::NurbsSurface& surface) {
    const auto [u0, u1] = surface.domain_u();
    const auto [v0, v1] = surface.domain_v();
    return {{{u0}, {u1}}, {{v0}, {v1}}};
}

}  // namespace

Point3 Surface::point_at(double u, double v) const {
    return std::visit([&](const auto& kind) { return kind.point_at(u, v); }, value);
}

SurfaceDerivatives Surface::point_and_derivative_at(double u, double v) const {
    return std::visit([&](const auto& kind) { return kind.point_and_derivative_at(u, v); }, value);
}

Vector3 Surface::normal_at(double u, double v) const {
    return std::visit([&](const auto& kind) { return kind.normal_at(u, v); }, value);
}

SurfaceDomain Surface::domain() const {
    return std::visit(Overloaded{
                          [](const Plane&) { return plane_domain(); },
                          [](const nurbs::NurbsSurface& kind) { return nurbs_domain(kind); },
                          [](const auto& kind) { return kind.domain(); },
                      },
                      value);
}

Surface Surface::moved(const Rigid& motion) const {
    // Each kind moves into its own type, but std::visit needs one return type for all branches,
    // hence the wrap in Surface.
    return std::visit([&](const auto& kind) { return Surface(kind.moved(motion)); }, value);
}

std::optional<BBox> Surface::bbox_over(double u0, double u1, double v0, double v1) const {
    return std::visit(Overloaded{
                          [](const nurbs::NurbsSurface& kind) {
                              // With positive weights the surface stays inside the convex hull of
                              // its control points, so their box holds any window of it.
                              return positive_surface_control_bounds(kind.control_points().points());
                          },
                          [&](const auto& kind) { return kind.bbox_over(u0, u1, v0, v1); },
                      },
                      value);
}

std::expected<Point2, NurbsError> Surface::param_at(const Point3& p) const {
    return std::visit(Overloaded{
                          [&](const Plane& kind) { return plane_param_at(kind, p); },
                          [&](const nurbs::NurbsSurface& kind) { return kind.closest_parameter(p); },
                          [&](const auto& kind) { return kind.param_at(p); },
                      },
                      value);
}

std::expected<Point2, NurbsError> Surface::param_near(const Point3& p, Point2 guess, double tolerance) const {
    const auto* nurbs_surface = get_if<nurbs::NurbsSurface>();
    if (nurbs_surface == nullptr) return param_at(p);
    // Tracing moves in small steps: one local refinement usually suffices,
    // and the global search only runs when it lands too far away (across a
    // fold, or in another local minimum).
    const Point2 refined = nurbs_surface->refine_closest_parameter(p, guess);
    // A p farther than `tolerance` from the surface always reaches the global search, whose result
    // is returned without this test.
    if (distance(nurbs_surface->point_at(refined.x, refined.y), p) <= tolerance) return refined;
    return nurbs_surface->closest_parameter(p);
}

}  // namespace vorel::geometry::dim3
