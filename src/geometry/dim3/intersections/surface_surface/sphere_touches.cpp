#include "geometry/dim3/intersections/surface_surface/sphere_touches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/surface_segment.h"
#include "geometry/dim3/sphere.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

// The least det of the difference of the surfaces' second forms across a
// touch, relative to the square of its largest curvature: below it the
// surfaces nearly share a curvature along some direction, or cross, and the
// touch is left to the search.
constexpr double min_relative_determinant = 1e-2;
// The radius of the ball about a touch within which the section is the
// touch alone: at most this share of the smaller curvature radius rho, and
// at first at most `known_gradient_share` of lambda rho^2, lambda the
// smaller magnitude of the forms' difference's eigenvalues, where the
// gradient of the surfaces' height difference, at least lambda |x|, still
// outweighs its third-order terms of about |x|^2 / rho^2. The sphere has no
// third-order terms, and the rings of `stays_apart` check the other
// surface's, so the ball reaches farther than about a touch of two curved
// walls: the seed search splits the patches that hold a sphere's pole into
// slivers that keep their length, and drops them only once they lie inside
// the ball.
constexpr double known_radius_share = 0.25;
constexpr double known_gradient_share = 0.25;
// The rings about a touch, as shares of its ball's radius, and the points
// on each, on which the other surface must stay off the sphere on the side
// that the forms give.
constexpr std::array<double, 3> ring_shares{0.25, 0.5, 1.0};
constexpr int ring_points = 16;
// A ball that nearly fits the other surface (lambda small beside 1 / rho)
// gets a first radius of a small share of rho, and the seed search, whose
// boxes part the two surfaces only where their gap outgrows the patches'
// bulges, runs out of visits about it. The ball is doubled, up to
// `known_radius_share` of rho, while the other surface keeps on the rings
// of `growth_shares` of the larger radius at least `kept_gap_share` of the
// least gap that the forms predict, lambda |t|^2 / 2 at the tangent offset
// t: there the third-order terms that the first radius allows for have not
// shown, and the surface stays off the sphere between the rings too.
constexpr std::array<double, 5> growth_shares{0.5, 0.625, 0.75, 0.875, 1.0};
constexpr double kept_gap_share = 0.5;
// Newton starts in each patch of the other surface near the sphere, as
// shares of its width in u and in v: a touch lies within reach of one of
// them unless a patch holds several stationary points of the distance.
constexpr std::array<double, 3> start_shares{1.0 / 6.0, 0.5, 5.0 / 6.0};
constexpr int newton_steps = 40;
// The step of the differences of first derivatives that give the second,
// as a share of the domain's width: the second forms need only a few
// digits, the definiteness test having a wide margin.
constexpr double difference_share = 1e-6;

// Half the squared distance from the centre to the surface at one
// parameter pair, with its gradient and Hessian, and the surface's metric
// there (each symmetric 2x2 form as (uu, uv, vv)).
struct CentreDistance {
    Point3 point;
    Vector3 offset;
    std::array<double, 2> gradient{};
    std::array<double, 3> metric{};
    std::array<double, 3> hessian{};
};

CentreDistance centre_distance_at(const nurbs::NurbsSurface& surface, const Point3& centre, const Point2& uv) {
    const auto [u0, u1] = surface.domain_u();
    const auto [v0, v1] = surface.domain_v();
    const double u_lo = std::max(u0, uv.x - difference_share * (u1 - u0));
    const double u_hi = std::min(u1, uv.x + difference_share * (u1 - u0));
    const double v_lo = std::max(v0, uv.y - difference_share * (v1 - v0));
    const double v_hi = std::min(v1, uv.y + difference_share * (v1 - v0));
    const SurfaceDerivatives at = surface.point_and_derivative_at(uv.x, uv.y);
    const SurfaceDerivatives below_u = surface.point_and_derivative_at(u_lo, uv.y);
    const SurfaceDerivatives above_u = surface.point_and_derivative_at(u_hi, uv.y);
    const SurfaceDerivatives below_v = surface.point_and_derivative_at(uv.x, v_lo);
    const SurfaceDerivatives above_v = surface.point_and_derivative_at(uv.x, v_hi);
    const Vector3 d_uu = (above_u.d_u - below_u.d_u) / (u_hi - u_lo);
    const Vector3 d_uv = (above_u.d_v - below_u.d_v) / (u_hi - u_lo);
    const Vector3 d_vv = (above_v.d_v - below_v.d_v) / (v_hi - v_lo);
    const Vector3 offset = at.point - centre;
    const std::array<double, 3> metric{dot(at.d_u, at.d_u), dot(at.d_u, at.d_v), dot(at.d_v, at.d_v)};
    return {at.point,
            offset,
            {dot(offset, at.d_u), dot(offset, at.d_v)},
            metric,
            {metric[0] + dot(offset, d_uu), metric[1] + dot(offset, d_uv), metric[2] + dot(offset, d_vv)}};
}

// The stationary point of the distance from `centre` reached by Newton's
// method from `start`, each step clamped into the domain; none where the
// Hessian turns singular.
std::optional<Point2> stationary_from(const nurbs::NurbsSurface& surface, const Point3& centre, Point2 uv) {
    const auto [u0, u1] = surface.domain_u();
    const auto [v0, v1] = surface.domain_v();
    for (int step = 0; step < newton_steps; ++step) {
        const CentreDistance at = centre_distance_at(surface, centre, uv);
        const auto& h = at.hessian;
        const auto& g = at.gradient;
        const double determinant = h[0] * h[2] - h[1] * h[1];
        if (!(std::fabs(determinant) > 0.0)) return std::nullopt;
        const Point2 next{std::clamp(uv.x - (h[2] * g[0] - h[1] * g[1]) / determinant, u0, u1),
                          std::clamp(uv.y - (h[0] * g[1] - h[1] * g[0]) / determinant, v0, v1)};
        const bool settled = next.x == uv.x && next.y == uv.y;
        uv = next;
        if (settled) break;
    }
    return uv;
}

// The Newton starts: `start_shares` of the parameters of every patch of
// `other` whose box meets the sphere's, grown by `tolerance` (mm).
std::vector<Point2> starts_of(const PreparedSurface& other, const Sphere& sphere, double tolerance) {
    const Frame& frame = sphere.frame;
    std::vector<Point3> corners;
    for (const double x : {-1.0, 1.0}) {
        for (const double y : {-1.0, 1.0}) {
            for (const double z : {-1.0, 1.0}) {
                corners.push_back(frame.origin + sphere.radius * (x * frame.x_dir + y * frame.y_dir + z * frame.z_dir));
            }
        }
    }
    const BBox ball = BBox::fit_points_in_frame(corners, frame);
    std::vector<Point2> starts;
    for (const SurfacePiece& piece : other.patches()) {
        if (!piece.bbox().intersects(ball, tolerance)) continue;
        const auto [u0, u1] = piece.patch().domain_u();
        const auto [v0, v1] = piece.patch().domain_v();
        for (const double su : start_shares) {
            for (const double sv : start_shares) starts.push_back({u0 + su * (u1 - u0), v0 + sv * (v1 - v0)});
        }
    }
    return starts;
}

// A touch: its point and parameters on the other surface, its point on the
// sphere, the distance between them (mm), the ball about it, the radius
// (mm) to which that ball may grow, the smaller magnitude of the forms'
// difference's eigenvalues (1/mm) and the side of the sphere on which the
// other surface lies about it.
struct Touch {
    Point3 point;
    Point2 uv;
    Point3 on_sphere;
    double gap = 0.0;
    double known_radius = 0.0;
    double known_reach = 0.0;
    double lambda = 0.0;
    // 1 where the other surface curves away from the sphere's centre past
    // the sphere, -1 where it curves into the ball.
    double side = 1.0;
};

// Whether the offset from the centre stands within `tolerance` (mm) of
// the surface's normal: its tangential part, G^-1 g on the tangent plane,
// is no longer than that. False where the metric degenerates.
bool is_stationary(const CentreDistance& at, double tolerance) {
    const auto& m = at.metric;
    const auto& g = at.gradient;
    const double determinant = m[0] * m[2] - m[1] * m[1];
    if (!(determinant > 0.0)) return false;
    const double tangential_squared = (m[2] * g[0] * g[0] - 2.0 * m[1] * g[0] * g[1] + m[0] * g[1] * g[1]) /
                                      determinant;
    return tangential_squared <= tolerance * tolerance;
}

// The touch at a stationary point whose distance from the centre is within
// `tolerance` (mm) of the radius, or none where it is degenerate. The
// Hessian of half the squared distance on the tangent plane is I + d II,
// II the other surface's second form about the normal away from the
// centre, d the distance; its eigenvalues over d are those of the
// difference II + I / R of the two surfaces' forms, as d equals R.
std::optional<Touch> touch_at(const CentreDistance& at, const Point2& uv, const Sphere& sphere) {
    const auto& m = at.metric;
    const auto& h = at.hessian;
    const double d = at.offset.length();
    // The eigenvalues of H relative to G: det(H - lambda G) = 0.
    const double a = m[0] * m[2] - m[1] * m[1];
    const double b = h[0] * m[2] + h[2] * m[0] - 2.0 * h[1] * m[1];
    const double c = h[0] * h[2] - h[1] * h[1];
    const double root = std::sqrt(std::max(0.0, b * b - 4.0 * a * c));
    const std::array<double, 2> lambdas{(b + root) / (2.0 * a) / d, (b - root) / (2.0 * a) / d};
    double scale = 1.0 / sphere.radius;
    for (const double lambda : lambdas) scale = std::max(scale, std::fabs(lambda - 1.0 / d));
    const double determinant = lambdas[0] * lambdas[1];
    if (!(determinant >= min_relative_determinant * scale * scale)) return std::nullopt;
    const double rho = 1.0 / scale;
    const double lambda = std::min(std::fabs(lambdas[0]), std::fabs(lambdas[1]));
    const Point3 on_sphere = sphere.frame.origin + (sphere.radius / d) * at.offset;
    return Touch{at.point,
                 uv,
                 on_sphere,
                 std::fabs(d - sphere.radius),
                 std::min(known_radius_share * rho, known_gradient_share * lambda * rho * rho),
                 known_radius_share * rho,
                 lambda,
                 lambdas[0] > 0.0 ? 1.0 : -1.0};
}

// `t` moved into [lo, hi]: by whole periods where the surface closes along
// it (a touch on a seam has half its rings across it), else clamped.
double onto_domain(double t, double lo, double hi, bool closed) {
    if (!closed) return std::clamp(t, lo, hi);
    const double period = hi - lo;
    return lo + (t - lo - period * std::floor((t - lo) / period));
}

// Whether the other surface stays off the sphere, on the side of the sign
// `side` of the forms' difference, by more than `gap_rate` (1/mm) times the
// square of the tangent offset from the touch at `at`, at the points of
// rings of the radii `shares` times `radius` (mm) about it: each point is
// the surface's at the parameters that move its point by the ring's tangent
// offset to first order, brought into the domain by `onto_domain` (the
// surface closing within `tolerance` (mm) across its seam at the touch).
bool stays_apart(const nurbs::NurbsSurface& surface, const Sphere& sphere, const CentreDistance& at, const Point2& uv,
                 double side, std::span<const double> shares, double radius, double gap_rate, double tolerance) {
    const SurfaceDerivatives frame = surface.point_and_derivative_at(uv.x, uv.y);
    const Vector3 normal = at.offset / at.offset.length();
    const Vector3 e1 = frame.d_u / frame.d_u.length();
    const Vector3 e2 = cross(normal, e1);
    const auto& m = at.metric;
    const double determinant = m[0] * m[2] - m[1] * m[1];
    const auto [u0, u1] = surface.domain_u();
    const auto [v0, v1] = surface.domain_v();
    const bool closed_u = distance(surface.point_at(u0, uv.y), surface.point_at(u1, uv.y)) <= tolerance;
    const bool closed_v = distance(surface.point_at(uv.x, v0), surface.point_at(uv.x, v1)) <= tolerance;
    for (const double share : shares) {
        for (int k = 0; k < ring_points; ++k) {
            const double angle = 2.0 * std::numbers::pi * k / ring_points;
            const Vector3 t = share * radius * (std::cos(angle) * e1 + std::sin(angle) * e2);
            const double tu = dot(t, frame.d_u);
            const double tv = dot(t, frame.d_v);
            const double du = (m[2] * tu - m[1] * tv) / determinant;
            const double dv = (m[0] * tv - m[1] * tu) / determinant;
            const Point3 p = surface.point_at(onto_domain(uv.x + du, u0, u1, closed_u),
                                              onto_domain(uv.y + dv, v0, v1, closed_v));
            const Vector3 off = p - at.point;
            const double along = dot(off, normal);
            const double tangent_squared = off.length_squared() - along * along;
            if (!(side * (distance(p, sphere.frame.origin) - sphere.radius) > gap_rate * tangent_squared)) {
                return false;
            }
        }
    }
    return true;
}

// The radius of the ball about `touch`, grown from its first one by
// doubling while the other surface keeps its gap (see `growth_shares`).
double grown_known_radius(const nurbs::NurbsSurface& surface, const Sphere& sphere, const CentreDistance& at,
                          const Touch& touch, double tolerance) {
    const double gap_rate = kept_gap_share * touch.lambda / 2.0;
    double radius = touch.known_radius;
    // The first radius is the reach times lambda rho (or the reach), and
    // lambda rho is at least half of `min_relative_determinant`, the larger
    // eigenvalue's magnitude being at most 2 / rho: eight doublings at most.
    while (radius > 0.0 && radius < touch.known_reach) {
        const double next = std::min(2.0 * radius, touch.known_reach);
        if (!stays_apart(surface, sphere, at, touch.uv, touch.side, growth_shares, next, gap_rate, tolerance)) break;
        radius = next;
    }
    return radius;
}

// The touches of the sphere and the surface; none when one within
// `tolerance` (mm) is degenerate.
std::optional<std::vector<Touch>> touches_of(const PreparedSurface& other, const Sphere& sphere, double tolerance) {
    const nurbs::NurbsSurface& surface = other.nurbs();
    const Point3& centre = sphere.frame.origin;
    std::vector<Touch> touches;
    for (const Point2& start : starts_of(other, sphere, tolerance)) {
        const auto uv = stationary_from(surface, centre, start);
        if (!uv) continue;
        const CentreDistance at = centre_distance_at(surface, centre, *uv);
        const double d = at.offset.length();
        if (!(d > tolerance) || !(std::fabs(d - sphere.radius) <= tolerance) || !is_stationary(at, tolerance)) {
            continue;
        }
        const bool known = std::ranges::any_of(touches, [&](const Touch& touch) {
            return distance(touch.point, at.point) <= touch.known_radius;
        });
        if (known) continue;
        auto touch = touch_at(at, *uv, sphere);
        if (!touch ||
            !stays_apart(surface, sphere, at, *uv, touch->side, ring_shares, touch->known_radius, 0.0, tolerance)) {
            return std::nullopt;
        }
        touch->known_radius = grown_known_radius(surface, sphere, at, *touch, tolerance);
        touches.push_back(*touch);
    }
    return touches;
}

}  // namespace

std::optional<TouchingSections> sphere_touches(const PreparedSurface& a, const PreparedSurface& b,
                                               const IntersectionOptions& options) {
    const auto* sphere_a = a.surface().get_if<Sphere>();
    const auto* sphere_b = b.surface().get_if<Sphere>();
    if ((sphere_a == nullptr) == (sphere_b == nullptr)) return std::nullopt;
    const bool sphere_first = sphere_a != nullptr;
    const Sphere& sphere = sphere_first ? *sphere_a : *sphere_b;
    const PreparedSurface& ball = sphere_first ? a : b;
    const PreparedSurface& other = sphere_first ? b : a;
    const double tol = options.linear_tolerance;
    const auto touches = touches_of(other, sphere, tol);
    if (!touches) return std::nullopt;
    TouchingSections sections;
    for (const Touch& touch : *touches) {
        const Point2 on_ball = ball.nurbs().closest_parameter(touch.on_sphere);
        if (!(distance(ball.nurbs().point_at(on_ball.x, on_ball.y), touch.on_sphere) <= tol)) continue;
        const Point2 on_a = sphere_first ? on_ball : touch.uv;
        const Point2 on_b = sphere_first ? touch.uv : on_ball;
        sections.points.push_back({touch.point, on_a, on_b, touch.gap, true});
        sections.known.push_back({touch.point, touch.known_radius});
    }
    if (sections.known.empty()) return std::nullopt;
    return sections;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
