#include "boolean/edge_bound_contact.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "boolean/broad_phase.h"
#include "geometry/dim3/surface.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/loop_kind.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Cylinder;
using geometry::dim3::Plane;
using geometry::dim3::Surface;
using geometry::dim3::Torus;

constexpr double turn = 2.0 * std::numbers::pi;

// A face's surface with the (u, v) box that holds the face.
struct BoxedFace {
    const Surface* surface = nullptr;
    double u0 = 0.0;
    double u1 = 0.0;
    double v0 = 0.0;
    double v1 = 0.0;
};

// A plane through `origin` with unit `normal`; a point's height is its
// signed distance along the normal.
struct SidePlane {
    Point3 origin;
    Vector3 normal;
};

// The face's surface and box; none for a face that a capping loop bounds
// (the box of its loops is not the face's then) or without a finite box.
std::optional<BoxedFace> boxed_face(const model::Model& model, topology::FaceKey key) {
    const auto* attr = model.faces().get(key);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    const model::views::Face face(model, key, false);
    const auto loops = face.loops();
    const bool capped = std::ranges::any_of(loops, [](const model::views::Loop& loop) {
        return loop.kind().is<model::views::LoopKind::Capping>();
    });
    if (capped) return std::nullopt;
    const auto ranges = face_uv_bounds(face);
    if (!ranges) return std::nullopt;
    const BoxedFace boxed{&attr->surface, ranges->first.start.value, ranges->first.end.value,
                          ranges->second.start.value, ranges->second.end.value};
    const bool finite = std::isfinite(boxed.u0) && std::isfinite(boxed.u1) && std::isfinite(boxed.v0) &&
                        std::isfinite(boxed.v1);
    if (!finite || !(boxed.u0 <= boxed.u1 && boxed.v0 <= boxed.v1)) return std::nullopt;
    return boxed;
}

// The largest of a cos t + b sin t over t in [t0, t1], t0 <= t1.
double sinusoid_max(double a, double b, double t0, double t1) {
    const double amplitude = std::hypot(a, b);
    if (t1 - t0 >= turn) return amplitude;
    const double peak = std::atan2(b, a);
    if (peak + turn * std::ceil((t0 - peak) / turn) <= t1) return amplitude;
    return std::max(a * std::cos(t0) + b * std::sin(t0), a * std::cos(t1) + b * std::sin(t1));
}

// The largest height above `plane` of the cylinder over the box:
// (O - P).n + r (cos u X.n + sin u W.n) + v Z.n, with W = Z x X.
double cylinder_height_bound(const Cylinder& cylinder, const BoxedFace& box, const SidePlane& plane) {
    const auto& frame = cylinder.frame;
    const Vector3& n = plane.normal;
    const double at_origin = dot(frame.origin - plane.origin, n);
    const double along_axis = dot(frame.z_dir, n);
    const double across = sinusoid_max(dot(frame.x_dir, n), dot(cross(frame.z_dir, frame.x_dir), n), box.u0, box.u1);
    return at_origin + cylinder.radius * across + std::max(box.v0 * along_axis, box.v1 * along_axis);
}

// The largest height above `plane` of the torus over the box: (O - P).n +
// (R + r cos v) s(u) + r sin v Z.n with s(u) = cos u X.n + sin u Y.n, the
// product bounded by the corners of [R - r, R + r] x [min s, max s].
double torus_height_bound(const Torus& torus, const BoxedFace& box, const SidePlane& plane) {
    const auto& frame = torus.frame;
    const Vector3& n = plane.normal;
    const double a = dot(frame.x_dir, n);
    const double b = dot(frame.y_dir, n);
    const double s_max = sinusoid_max(a, b, box.u0, box.u1);
    const double s_min = -sinusoid_max(-a, -b, box.u0, box.u1);
    const double near = torus.major_radius - torus.minor_radius;
    const double far = torus.major_radius + torus.minor_radius;
    const double product = std::max({near * s_min, near * s_max, far * s_min, far * s_max});
    const double upward = torus.minor_radius * sinusoid_max(0.0, dot(frame.z_dir, n), box.v0, box.v1);
    return dot(frame.origin - plane.origin, n) + product + upward;
}

// The largest height above `plane` of the planar face's box: (O - P).n + u
// X.n + v Y.n, linear in (u, v), so greatest at a corner.
double planar_height_bound(const Plane& surface, const BoxedFace& box, const SidePlane& plane) {
    const auto& frame = surface.frame;
    const Vector3& n = plane.normal;
    const double along_u = dot(frame.x_dir, n);
    const double along_v = dot(frame.y_dir, n);
    return dot(frame.origin - plane.origin, n) + std::max(box.u0 * along_u, box.u1 * along_u) +
           std::max(box.v0 * along_v, box.v1 * along_v);
}

// The largest height of the face above `plane`; none for a kind without a
// bound here.
std::optional<double> height_bound(const BoxedFace& face, const SidePlane& plane) {
    if (const auto* planar = face.surface->get_if<Plane>()) return planar_height_bound(*planar, face, plane);
    if (const auto* cylinder = face.surface->get_if<Cylinder>()) return cylinder_height_bound(*cylinder, face, plane);
    if (const auto* torus = face.surface->get_if<Torus>()) return torus_height_bound(*torus, face, plane);
    return std::nullopt;
}

// The planes that hold the face on their side of positive height and meet
// it only along an end of its box, normals towards the face. A cylinder's
// points rise by v - v0 above the plane across its axis at v0. A ring
// torus's rise by (R + r cos v) sin(u - u0) above the plane through its
// axis at u0, which is positive for u - u0 in (0, pi) as R > r; beyond half
// a turn the face would come back to the plane inside, so none.
std::vector<SidePlane> end_planes(const BoxedFace& face) {
    if (const auto* cylinder = face.surface->get_if<Cylinder>()) {
        const auto& frame = cylinder->frame;
        if (!(face.v0 < face.v1)) return {};
        return {{frame.origin + face.v0 * frame.z_dir, frame.z_dir},
                {frame.origin + face.v1 * frame.z_dir, -frame.z_dir}};
    }
    if (const auto* torus = face.surface->get_if<Torus>()) {
        const auto& frame = torus->frame;
        const bool ring = torus->minor_radius > 0.0 && torus->major_radius > torus->minor_radius;
        if (!ring || !(face.u1 - face.u0 <= std::numbers::pi)) return {};
        const auto turned = [&frame](double u) { return -std::sin(u) * frame.x_dir + std::cos(u) * frame.y_dir; };
        return {{frame.origin, turned(face.u0)}, {frame.origin, -turned(face.u1)}};
    }
    return {};
}

// Whether a plane at an end of `own` holds `other` at heights of at most
// `tolerance`.
bool is_split_from(const BoxedFace& own, const BoxedFace& other, double tolerance) {
    return std::ranges::any_of(end_planes(own), [&](const SidePlane& plane) {
        const auto bound = height_bound(other, plane);
        return bound && *bound <= tolerance;
    });
}

}  // namespace

bool can_meet_only_on_edges(const model::Model& model, topology::FaceKey first, topology::FaceKey second,
                            double tolerance) {
    const auto a = boxed_face(model, first);
    if (!a) return false;
    const auto b = boxed_face(model, second);
    if (!b) return false;
    return is_split_from(*a, *b, tolerance) || is_split_from(*b, *a, tolerance);
}

}  // namespace vorel::builders::boolean
