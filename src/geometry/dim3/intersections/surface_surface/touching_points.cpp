#include "geometry/dim3/intersections/surface_surface/touching_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <utility>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"
#include "geometry/dim3/intersections/surface_surface/fitting/fit_branch.h"
#include "geometry/dim3/intersections/surface_surface/parameter_tangent.h"
#include "geometry/dim3/intersections/surface_surface/refit_with_denser_trace.h"
#include "geometry/dim3/intersections/surface_surface/tracer.h"
#include "geometry/dim3/torus.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

// Samples of the tube centre circle between which the stationary points of
// its squared distance to the axis are bracketed: that distance is a
// trigonometric polynomial of degree two, whose derivative has at most four
// roots, so a few hundred samples part them unless two nearly coincide (a
// degenerate touch, which the curvature test then refuses).
constexpr int circle_samples = 512;
constexpr int bisection_steps = 80;
// The least |det| of the difference of the surfaces' second forms across a
// touch, relative to the square of its largest curvature: below it the two
// crossing curves run within a few degrees of each other, or the isolated
// point is nearly a curve of contact, and the touch is left to the search.
constexpr double min_relative_determinant = 1e-2;
// The radius of the ball about a touch within which the section is only
// what the second forms give: at most this share of the smaller curvature
// radius rho, and at most `known_gradient_share` of lambda rho^2, lambda the
// smaller magnitude of the forms' difference's eigenvalues, where the
// gradient of the surfaces' height difference, at least lambda |x|, still
// outweighs its third-order terms of about |x|^2 / rho^2. The pair search
// leaves pairs within it alone: their normals part slowly there, and
// thousands of pairs would be split down to a smaller ball.
constexpr double known_radius_share = 5e-2;
constexpr double known_gradient_share = 0.25;
// Denser traces tried for a crossing curve whose fit is not accepted.
constexpr int refit_passes = 4;

// A point where the cylinder and the torus touch: the common normal there
// and the difference of their second forms on the tangent basis
// (axis, normal x axis), each surface's height along the normal at a
// tangent offset x being x^T F x / 2.
struct Touch {
    Point3 point;
    Vector3 normal;
    Vector3 axis;
    Vector3 across;
    std::array<double, 3> difference{};  // (xx, xy, yy)
    double scale = 0.0;
};

Vector3 off_axis(const Vector3& v, const Vector3& axis) { return v - dot(v, axis) * axis; }

// The stationary angles of the squared distance from the torus's tube
// centre circle to the cylinder's axis, by sign changes of its derivative.
std::vector<double> stationary_angles(const Cylinder& cylinder, const Torus& torus) {
    const Vector3 axis = cylinder.frame.z_dir;
    const Vector3 w0 = off_axis(torus.frame.origin - cylinder.frame.origin, axis);
    const Vector3 w1 = torus.major_radius * off_axis(torus.frame.x_dir, axis);
    const Vector3 w2 = torus.major_radius * off_axis(torus.frame.y_dir, axis);
    const auto slope = [&](double t) {
        const double c = std::cos(t);
        const double s = std::sin(t);
        return dot(w0 + c * w1 + s * w2, -s * w1 + c * w2);
    };
    std::vector<double> angles;
    const double step = 2.0 * std::numbers::pi / circle_samples;
    // The last interval ends at the first sample's value: 2 pi and 0 are
    // one angle, whose slope must have one sign, or a root between their
    // rounded values is lost.
    const double first = slope(0.0);
    double lo = 0.0;
    double slope_lo = first;
    for (int i = 1; i <= circle_samples; ++i) {
        const double hi = step * i;
        const double slope_hi = i == circle_samples ? first : slope(hi);
        if (slope_lo == 0.0) {
            angles.push_back(lo);
        } else if ((slope_lo < 0.0) != (slope_hi < 0.0) && slope_hi != 0.0) {
            double a = lo;
            double b = hi;
            for (int k = 0; k < bisection_steps; ++k) {
                const double mid = 0.5 * (a + b);
                if ((slope(mid) < 0.0) == (slope_lo < 0.0)) {
                    a = mid;
                } else {
                    b = mid;
                }
            }
            angles.push_back(0.5 * (a + b));
        }
        lo = hi;
        slope_lo = slope_hi;
    }
    return angles;
}

// The 2x2 form of the height x^T K x / 2 of a curve of normal curvature
// `curvature` along the unit tangent `direction`, on the basis (e1, e2).
std::array<double, 3> form_along(const Vector3& direction, double curvature, const Vector3& e1, const Vector3& e2) {
    const double c1 = dot(direction, e1);
    const double c2 = dot(direction, e2);
    return {curvature * c1 * c1, curvature * c1 * c2, curvature * c2 * c2};
}

// The touch at the tube centre `centre`, whose offset from the axis is
// `offset`, when that distance is the sum or the difference of the radii.
std::optional<Touch> touch_at(const Cylinder& cylinder, const Torus& torus, const Point3& centre, const Vector3& offset,
                              double tolerance) {
    const double rc = cylinder.radius;
    const double r = torus.minor_radius;
    const double d = offset.length();
    const Vector3 n = offset / d;
    Point3 p;
    if (std::fabs(d - (rc + r)) <= tolerance || std::fabs(d - (r - rc)) <= tolerance) {
        p = centre - r * n;
    } else if (std::fabs(d - (rc - r)) <= tolerance) {
        p = centre + r * n;
    } else {
        return std::nullopt;
    }
    const Vector3 axis = cylinder.frame.z_dir;
    const Vector3 across = cross(n, axis);
    const Point3 foot = centre - offset;
    // Each normal section's curvature centre on the normal's side is a
    // positive height.
    const double cylinder_side = dot(foot - p, n) > 0.0 ? 1.0 : -1.0;
    const double tube_side = dot(centre - p, n) > 0.0 ? 1.0 : -1.0;
    const Vector3 radial = off_axis(p - torus.frame.origin, torus.frame.z_dir);
    const double rho = radial.length();
    const Vector3 outward = radial / rho;
    const Vector3 parallel = cross(torus.frame.z_dir, outward);
    const Vector3 meridian = cross(n, parallel);
    const auto cyl = form_along(across, cylinder_side / rc, axis, across);
    const auto tube = form_along(meridian, tube_side / r, axis, across);
    // The parallel circle's curvature 1 / rho towards the axis, seen along n.
    const auto ring = form_along(parallel, dot(-outward, n) / rho, axis, across);
    Touch touch{p, n, axis, across, {}, std::max(1.0 / rc, 1.0 / r)};
    for (std::size_t i = 0; i < 3; ++i) touch.difference[i] = cyl[i] - tube[i] - ring[i];
    return touch;
}

// The touches of the cylinder and the torus; none when one is degenerate.
std::optional<std::vector<Touch>> touches_of(const Cylinder& cylinder, const Torus& torus, double tolerance) {
    const Vector3 axis = cylinder.frame.z_dir;
    std::vector<Touch> touches;
    for (const double t : stationary_angles(cylinder, torus)) {
        const Point3 centre = torus.frame.origin +
                              torus.major_radius * (std::cos(t) * torus.frame.x_dir + std::sin(t) * torus.frame.y_dir);
        const Vector3 offset = off_axis(centre - cylinder.frame.origin, axis);
        if (!(offset.length() > tolerance)) return std::nullopt;
        auto touch = touch_at(cylinder, torus, centre, offset, tolerance);
        if (!touch) continue;
        const auto& f = touch->difference;
        const double determinant = f[0] * f[2] - f[1] * f[1];
        if (!(std::fabs(determinant) >= min_relative_determinant * touch->scale * touch->scale)) return std::nullopt;
        touches.push_back(*touch);
    }
    return touches;
}

// The two directions (unit, mm) along which x^T F x vanishes, F indefinite.
std::array<Vector3, 2> crossing_directions(const Touch& touch) {
    const auto& f = touch.difference;
    const double root = std::sqrt(f[1] * f[1] - f[0] * f[2]);
    std::array<Vector3, 2> directions;
    for (std::size_t k = 0; k < 2; ++k) {
        const double sign = k == 0 ? 1.0 : -1.0;
        Vector3 v;
        if (std::fabs(f[0]) >= std::fabs(f[2])) {
            // f0 x^2 + 2 f1 x + f2 = 0 with y = 1.
            v = ((-f[1] + sign * root) / f[0]) * touch.axis + touch.across;
        } else {
            v = touch.axis + ((-f[1] + sign * root) / f[2]) * touch.across;
        }
        directions[k] = v / v.length();
    }
    return directions;
}

// The joint parameter direction of the 3D direction `v` at the seed.
std::optional<ParameterVector> joint_direction(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b,
                                               const TraceState& seed, const Vector3& v) {
    const SurfaceDerivatives on_a = a.point_and_derivative_at(seed.u_a, seed.v_a);
    const SurfaceDerivatives on_b = b.point_and_derivative_at(seed.u_b, seed.v_b);
    const auto ta = map_tangent(on_a.d_u, on_a.d_v, v);
    const auto tb = map_tangent(on_b.d_u, on_b.d_v, v);
    if (!ta || !tb) return std::nullopt;
    const double speed = std::sqrt(ta->x * ta->x + ta->y * ta->y + tb->x * tb->x + tb->y * tb->y);
    if (!(speed > 0.0)) return std::nullopt;
    return ParameterVector{ta->x / speed, ta->y / speed, tb->x / speed, tb->y / speed};
}

// Cuts a trace from the touch `seed` that comes back through it (a loop of
// the section that starts and ends there) at its return: the points up to
// the last one before it passes the touch, then the touch. The direction
// (unit, mm) in which the loop comes back, seen from the touch, when it cut.
std::optional<Vector3> cut_at_return(std::vector<TraceState>& points, const TraceState& seed, double reach) {
    const auto away = [&](std::size_t i) { return points[i].point - seed.point; };
    std::size_t i = 1;
    while (i < points.size() && away(i).length() <= reach) ++i;
    for (; i + 1 < points.size(); ++i) {
        // The march passes the touch between two points on either side of
        // it, within a step.
        const Vector3 here = away(i);
        const Vector3 next = away(i + 1);
        if (!(here.length() <= reach && dot(here, next) < 0.0)) continue;
        points.resize(i + 1);
        points.push_back(seed);
        return here / here.length();
    }
    return std::nullopt;
}

// The curves traced from a touch along one direction: one open branch, or
// two halves of a loop that comes back through the touch (a curve that
// starts and ends at one point is no open branch), and the direction of
// the return.
struct FromTouch {
    std::vector<SurfaceIntersectionBranch> branches;
    std::optional<Vector3> returned;
};

// The pieces of a trace, fitted; whether every fit is accepted.
std::expected<bool, IntersectionError> fit_pieces(const PreparedSurface& a, const PreparedSurface& b,
                                                  std::vector<TraceState> points, bool halve,
                                                  const IntersectionOptions& options,
                                                  std::vector<SurfaceIntersectionBranch>& branches) {
    std::vector<std::vector<TraceState>> pieces;
    if (halve && points.size() >= 4) {
        const auto middle = points.begin() + static_cast<std::ptrdiff_t>(points.size() / 2);
        pieces.emplace_back(points.begin(), middle + 1);
        pieces.emplace_back(middle, points.end());
    } else {
        pieces.push_back(std::move(points));
    }
    branches.clear();
    bool accepted = true;
    for (auto& piece : pieces) {
        auto branch = fitting::fit_branch(a.surface(), b.surface(), std::move(piece), false, options);
        if (!branch) return std::unexpected(IntersectionError::Nurbs{std::move(branch.error())});
        accepted = accepted && branch->accepted;
        branches.push_back(std::move(*branch));
    }
    return accepted;
}

// The curves traced from the touch along `tangent`, traced again at half
// the steps while a fit is not accepted; none when the trace leaves a
// surface at once.
std::expected<FromTouch, IntersectionError> trace_from_touch(const PreparedSurface& a, const PreparedSurface& b,
                                                             const TraceState& seed, const ParameterVector& tangent,
                                                             const IntersectionOptions& options,
                                                             IncompleteReasons& reasons) {
    IntersectionOptions denser = options;
    FromTouch best;
    for (int pass = 0; pass <= refit_passes; ++pass) {
        DirectionTrace trace = trace_direction(a.nurbs(), b.nurbs(), seed, tangent, denser);
        if (trace.points.size() < 2 ||
            distance(trace.points.front().point, trace.points.back().point) <= options.linear_tolerance) {
            return FromTouch{};
        }
        if (pass > 0 && trace.points.size() > max_refit_trace_points) break;
        FromTouch from;
        from.returned = cut_at_return(trace.points, seed, 2.0 * denser.max_step);
        if (from.returned) trace.end = TraceEnd::Boundary;
        IncompleteReasons ends;
        if (trace.end == TraceEnd::Stalled) ends.push(IntersectionIncompleteReason::TraceStalled);
        if (trace.end == TraceEnd::Budget) ends.push(IntersectionIncompleteReason::TraceIncomplete);
        auto accepted = fit_pieces(a, b, std::move(trace.points), from.returned.has_value(), denser, from.branches);
        if (!accepted) return std::unexpected(std::move(accepted.error()));
        best = std::move(from);
        if (*accepted) {
            reasons.merge(ends);
            return best;
        }
        denser.min_step *= 0.5;
        denser.max_step *= 0.5;
    }
    reasons.push(IntersectionIncompleteReason::FitNotAccepted);
    return best;
}

}  // namespace

std::expected<std::optional<TouchingSections>, IntersectionError> touching_sections(
    const PreparedSurface& a, const PreparedSurface& b, const IntersectionOptions& options) {
    const bool cylinder_first = a.surface().is<Cylinder>();
    const auto* cylinder = (cylinder_first ? a : b).surface().get_if<Cylinder>();
    const auto* torus = (cylinder_first ? b : a).surface().get_if<Torus>();
    const double tol = options.linear_tolerance;
    if (cylinder == nullptr || torus == nullptr || !(torus->major_radius > torus->minor_radius + tol)) {
        return std::nullopt;
    }
    const auto touches = touches_of(*cylinder, *torus, tol);
    if (!touches || touches->empty()) return std::nullopt;

    TouchingSections sections;
    const double rho = std::min(cylinder->radius, torus->minor_radius);
    for (const Touch& touch : *touches) {
        const Point2 on_a = a.nurbs().closest_parameter(touch.point);
        const Point2 on_b = b.nurbs().closest_parameter(touch.point);
        const TraceState seed = seed_between(a.nurbs(), on_a, b.nurbs(), on_b, true);
        if (!(distance(a.nurbs().point_at(on_a.x, on_a.y), touch.point) <= tol &&
              distance(b.nurbs().point_at(on_b.x, on_b.y), touch.point) <= tol)) {
            continue;
        }
        const auto& f = touch.difference;
        const double lambda = std::fabs(0.5 * (f[0] + f[2])) - std::hypot(0.5 * (f[0] - f[2]), f[1]);
        sections.known.push_back(
            {touch.point, std::min(known_radius_share * rho, known_gradient_share * std::fabs(lambda) * rho * rho)});
        if (f[0] * f[2] - f[1] * f[1] > 0.0) {
            sections.points.push_back({touch.point, on_a, on_b, seed.gap, true});
            continue;
        }
        const auto [first, second] = crossing_directions(touch);
        std::array<Vector3, 4> halves{first, -1.0 * first, second, -1.0 * second};
        std::array<bool, 4> done{};
        for (std::size_t k = 0; k < halves.size(); ++k) {
            if (done[k]) continue;
            const auto tangent = joint_direction(a.nurbs(), b.nurbs(), seed, halves[k]);
            if (!tangent) return std::nullopt;
            auto from = trace_from_touch(a, b, seed, *tangent, options, sections.incomplete);
            if (!from) return std::unexpected(std::move(from.error()));
            std::ranges::move(from->branches, std::back_inserter(sections.branches));
            if (!from->returned) continue;
            // The loop came back along the half nearest its return: traced.
            std::size_t back = k;
            for (std::size_t j = 0; j < halves.size(); ++j) {
                if (j != k && dot(halves[j], *from->returned) > dot(halves[back], *from->returned)) back = j;
            }
            done[back] = true;
        }
    }
    if (sections.known.empty()) return std::nullopt;
    return sections;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
