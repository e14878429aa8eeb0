#include "geometry/dim3/intersections/surface_surface/touching_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <span>
#include <utility>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"
#include "geometry/dim3/intersections/surface_surface/fitting/fit_branch.h"
#include "geometry/dim3/intersections/surface_surface/parameter_tangent.h"
#include "geometry/dim3/intersections/surface_surface/refit_with_denser_trace.h"
#include "geometry/dim3/intersections/surface_surface/tracer.h"
#include "geometry/dim3/torus.h"
#include "geometry/nearest_on_segment.h"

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
    // The torus's point less the cylinder's along the normal (mm): zero
    // within the linear tolerance where they touch, else the section near
    // the point is x^T F x / 2 = gap, curves that pass each other (F
    // indefinite) or a small loop (F definite, of the gap's sign) or none.
    double gap = 0.0;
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
// `offset`, when that distance is within `reach` (mm) of the sum or the
// difference of the radii.
std::optional<Touch> touch_at(const Cylinder& cylinder, const Torus& torus, const Point3& centre, const Vector3& offset,
                              double reach) {
    const double rc = cylinder.radius;
    const double r = torus.minor_radius;
    const double d = offset.length();
    const Vector3 n = offset / d;
    // Along n from the axis: the torus's point and the cylinder's.
    Point3 p;
    double gap = 0.0;
    if (std::fabs(d - (rc + r)) <= reach) {
        p = centre - r * n;
        gap = d - r - rc;
    } else if (std::fabs(d - (r - rc)) <= reach) {
        p = centre - r * n;
        gap = d - r + rc;
    } else if (std::fabs(d - (rc - r)) <= reach) {
        p = centre + r * n;
        gap = d + r - rc;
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
    Touch touch{p, n, axis, across, {}, std::max(1.0 / rc, 1.0 / r), gap};
    for (std::size_t i = 0; i < 3; ++i) touch.difference[i] = cyl[i] - tube[i] - ring[i];
    return touch;
}

// The eigenvalues of the 2x2 symmetric form (xx, xy, yy), the larger first.
std::array<double, 2> eigenvalues(const std::array<double, 3>& f) {
    const double mean = 0.5 * (f[0] + f[2]);
    const double radius = std::hypot(0.5 * (f[0] - f[2]), f[1]);
    return {mean + radius, mean - radius};
}

// The radius (mm) of the ball about the touch within which the section is
// only what the second forms give, rho the smaller radius of the surfaces.
double known_radius(const Touch& touch, double rho) {
    const auto [high, low] = eigenvalues(touch.difference);
    const double lambda = std::min(std::fabs(high), std::fabs(low));
    return std::min(known_radius_share * rho, known_gradient_share * lambda * rho * rho);
}

// The unit direction on the touch's tangent basis of the eigenvector of
// its form for the eigenvalue `lambda`.
Vector3 eigendirection(const Touch& touch, double lambda) {
    const auto& f = touch.difference;
    const double x1 = f[1];
    const double y1 = lambda - f[0];
    const double x2 = lambda - f[2];
    const double y2 = f[1];
    const bool first = std::hypot(x1, y1) >= std::hypot(x2, y2);
    const Vector3 v = first ? x1 * touch.axis + y1 * touch.across : x2 * touch.axis + y2 * touch.across;
    return v / v.length();
}

// The offsets (mm, on the tangent plane) of the vertices of the section
// x^T F x / 2 = gap of a near touch: the points where it crosses the
// eigendirection of the eigenvalue of the gap's sign, the largest of that
// sign where both are. None where no eigenvalue has that sign (the section
// misses the ball).
std::vector<Vector3> vertex_offsets(const Touch& touch) {
    const auto [high, low] = eigenvalues(touch.difference);
    const double lambda = touch.gap > 0.0 ? high : low;
    if (!(lambda * touch.gap > 0.0)) return {};
    const Vector3 e = std::sqrt(2.0 * touch.gap / lambda) * eigendirection(touch, lambda);
    return {e, -1.0 * e};
}

// The distance (mm) from a touch within which a loop traced from it has come
// back to it: twice the distance of the section's vertices from the touch
// where the surfaces miss it by `tolerance` (mm) either way, the curves
// then passing it as the two halves of a hyperbola x^T F x / 2 = +-tolerance.
double return_reach(const Touch& touch, double tolerance) {
    const auto [high, low] = eigenvalues(touch.difference);
    const double lambda = std::min(std::fabs(high), std::fabs(low));
    return 2.0 * std::sqrt(2.0 * tolerance / lambda);
}

// The largest |gap| (mm) of a near touch whose section's vertices lie within
// `near_share` of the known ball's radius from the touch, where the second
// forms still place them.
constexpr double near_share = 0.25;
// Candidates within this share of the smaller radius of a touch are tried.
constexpr double near_reach_share = 1e-3;

bool is_near_enough(const Touch& touch, double rho) {
    const auto [high, low] = eigenvalues(touch.difference);
    const double lambda = std::max(std::fabs(high), std::fabs(low));
    const double vertex = near_share * known_radius(touch, rho);
    return std::fabs(touch.gap) <= 0.5 * lambda * vertex * vertex;
}

// The touches of the cylinder and the torus, near ones included; none when
// one within `tolerance` (mm) is degenerate. A near touch that is
// degenerate, or whose section's vertices lie too far out, is left out.
std::optional<std::vector<Touch>> touches_of(const Cylinder& cylinder, const Torus& torus, double tolerance) {
    const Vector3 axis = cylinder.frame.z_dir;
    const double rho = std::min(cylinder.radius, torus.minor_radius);
    const double reach = std::max(tolerance, near_reach_share * rho);
    std::vector<Touch> touches;
    for (const double t : stationary_angles(cylinder, torus)) {
        const Point3 centre = torus.frame.origin +
                              torus.major_radius * (std::cos(t) * torus.frame.x_dir + std::sin(t) * torus.frame.y_dir);
        const Vector3 offset = off_axis(centre - cylinder.frame.origin, axis);
        if (!(offset.length() > tolerance)) return std::nullopt;
        auto touch = touch_at(cylinder, torus, centre, offset, reach);
        if (!touch) continue;
        const bool exact = std::fabs(touch->gap) <= tolerance;
        const auto& f = touch->difference;
        const double determinant = f[0] * f[2] - f[1] * f[1];
        if (!(std::fabs(determinant) >= min_relative_determinant * touch->scale * touch->scale)) {
            if (exact) return std::nullopt;
            continue;
        }
        if (exact) {
            touch->gap = 0.0;
        } else if (!is_near_enough(*touch, rho)) {
            continue;
        }
        touches.push_back(*touch);
    }
    return touches;
}

// The signed distances (mm) of x from the cylinder and from the torus,
// and their gradients.
struct SurfaceDistances {
    std::array<double, 2> value{};
    std::array<Vector3, 2> gradient;
};

SurfaceDistances distances_at(const Cylinder& cylinder, const Torus& torus, const Point3& x) {
    const Vector3 radial = off_axis(x - cylinder.frame.origin, cylinder.frame.z_dir);
    const Vector3 from_torus = x - torus.frame.origin;
    const double height = dot(from_torus, torus.frame.z_dir);
    const Vector3 in_plane = from_torus - height * torus.frame.z_dir;
    const Vector3 tube = in_plane - (torus.major_radius / in_plane.length()) * in_plane + height * torus.frame.z_dir;
    return {{radial.length() - cylinder.radius, tube.length() - torus.minor_radius},
            {radial / radial.length(), tube / tube.length()}};
}

// The point of the section in the plane through `start` normal to
// `across`, near `start`, by Newton's method on the two distances over that
// plane; none when it does not settle within `tolerance` (mm) of both.
std::optional<Point3> section_point_in_plane(const Cylinder& cylinder, const Torus& torus, Point3 start,
                                             const Vector3& across, double tolerance) {
    constexpr int newton_steps = 40;
    for (int step = 0; step < newton_steps; ++step) {
        const SurfaceDistances at = distances_at(cylinder, torus, start);
        if (std::fabs(at.value[0]) <= 1e-3 * tolerance && std::fabs(at.value[1]) <= 1e-3 * tolerance) break;
        // The plane's step minimizing |step| with both distances' linear
        // parts zero: step = sum of c_i g_i projected, by the 2x2 normal
        // equations of the gradients projected onto the plane.
        const Vector3 g0 = at.gradient[0] - dot(at.gradient[0], across) * across;
        const Vector3 g1 = at.gradient[1] - dot(at.gradient[1], across) * across;
        const double m00 = dot(g0, g0);
        const double m01 = dot(g0, g1);
        const double m11 = dot(g1, g1);
        const double det = m00 * m11 - m01 * m01;
        if (!(det > 0.0)) return std::nullopt;
        const double c0 = (-at.value[0] * m11 + at.value[1] * m01) / det;
        const double c1 = (-at.value[1] * m00 + at.value[0] * m01) / det;
        start = start + c0 * g0 + c1 * g1;
    }
    const SurfaceDistances at = distances_at(cylinder, torus, start);
    if (!(std::fabs(at.value[0]) <= tolerance && std::fabs(at.value[1]) <= tolerance)) return std::nullopt;
    return start;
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
// the last one before it passes the touch, or, where its nearest approach
// lies within `turn_reach` (mm) of the touch, up to the last one before
// that approach that lies `turn_reach` or farther from it; then the touch.
// The direction (unit, mm) in which the loop comes back, seen from the
// touch, when it cut.
std::optional<Vector3> cut_at_return(std::vector<TraceState>& points, const TraceState& seed, double reach,
                                     double turn_reach) {
    const auto away = [&](std::size_t i) { return points[i].point - seed.point; };
    std::size_t i = 1;
    while (i < points.size() && away(i).length() <= reach) ++i;
    for (; i + 1 < points.size(); ++i) {
        // The march passes the touch between two points on either side of
        // it, within a step; or, where the surfaces miss the touch by up to
        // the tolerance, the section turns past it at a vertex a little off
        // it, which steps as short as that distance pass without a point
        // on either side.
        const Vector3 here = away(i);
        const Vector3 next = away(i + 1);
        const bool passes = here.length() <= reach && dot(here, next) < 0.0;
        const bool turns = here.length() <= turn_reach && next.length() > here.length();
        if (!passes && !turns) continue;
        // Seen from the touch, a turn heads the way the loop comes back only
        // from beyond its vertex, and is closed to the touch from there, in
        // line with that half of the section. Closed from the vertex, a few
        // 1e-5 mm off, the trace turns a right angle there, and the fit
        // through that corner swings across the half that the loop left
        // along: the two curves from the touch cross beside it.
        std::size_t last = i;
        while (!passes && last > 1 && away(last).length() < turn_reach) --last;
        points.resize(last + 1);
        points.push_back(seed);
        return away(last) / away(last).length();
    }
    return std::nullopt;
}

// Cuts a trace from a touch that runs into another touch `others` holds
// (two touches on one line of a plane across a round, where the trace
// along that line from one arrives at the other, whose crossing curves
// stall the march next to it): the points up to the last one before it
// passes that touch within `reach` (mm), or up to its last point when that
// stopped within `stall` (mm) of it, then the touch. Whether it cut.
bool cut_at_other_touch(std::vector<TraceState>& points, std::span<const TraceState> others, double reach,
                        double stall) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        for (const TraceState& other : others) {
            const Vector3 here = points[i].point - other.point;
            const bool passes = i + 1 < points.size() && here.length() <= reach &&
                                dot(here, points[i + 1].point - other.point) < 0.0;
            const bool stops = i + 1 == points.size() && here.length() <= stall;
            if (!passes && !stops) continue;
            points.resize(stops ? i : i + 1);
            points.push_back(other);
            return true;
        }
    }
    return false;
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
// surface at once. A loop that comes back within `back_reach` (mm) of the
// touch returns to it.
std::expected<FromTouch, IntersectionError> trace_from_touch(const PreparedSurface& a, const PreparedSurface& b,
                                                             const TraceState& seed, const ParameterVector& tangent,
                                                             std::span<const TraceState> others, double back_reach,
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
        from.returned = cut_at_return(trace.points, seed, 2.0 * denser.max_step, back_reach);
        if (from.returned ||
            cut_at_other_touch(trace.points, others, 2.0 * denser.max_step, 100.0 * options.linear_tolerance)) {
            trace.end = TraceEnd::Boundary;
        }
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

// The seed on both prepared surfaces at the section's point in the plane
// through the touch's point moved by `offset` (and halfway across the
// gap), normal to `tangent`; none where that point lies off either domain.
std::optional<TraceState> vertex_seed(const PreparedSurface& a, const PreparedSurface& b, const Cylinder& cylinder,
                                      const Torus& torus, const Touch& touch, const Vector3& offset,
                                      const Vector3& tangent, double tolerance) {
    const Point3 start = touch.point + offset - (0.5 * touch.gap) * touch.normal;
    const auto vertex = section_point_in_plane(cylinder, torus, start, tangent, tolerance);
    if (!vertex) return std::nullopt;
    const Point2 on_a = a.nurbs().closest_parameter(*vertex);
    const Point2 on_b = b.nurbs().closest_parameter(*vertex);
    if (!(distance(a.nurbs().point_at(on_a.x, on_a.y), *vertex) <= tolerance &&
          distance(b.nurbs().point_at(on_b.x, on_b.y), *vertex) <= tolerance)) {
        return std::nullopt;
    }
    return seed_between(a.nurbs(), on_a, b.nurbs(), on_b, true);
}

// A march out from a vertex of a near touch's section starts at this share
// of the vertex's distance from the touch, the other curve's vertex lying
// twice that distance away, and takes `graded_points` steps at each
// longest step before it grows by `graded_growth`: the curves part about
// as fast as the march leaves the touch, so a step never reaches across.
constexpr double graded_first_share = 0.125;
constexpr std::size_t graded_points = 32;
constexpr double graded_growth = 4.0;

// The unit joint tangent at `state` that continues the march from `last`.
std::optional<ParameterVector> onward_tangent(const PreparedSurface& a, const PreparedSurface& b,
                                              const TraceState& last, const TraceState& state,
                                              const IntersectionOptions& options) {
    auto tau = parameter_tangent(a.nurbs(), b.nurbs(), state, options.step_tolerance, options.angular_tolerance);
    if (!tau) return std::nullopt;
    const ParameterVector moved{state.u_a - last.u_a, state.v_a - last.v_a, state.u_b - last.u_b, state.v_b - last.v_b};
    double along = 0.0;
    for (std::size_t i = 0; i < 4; ++i) along += moved[i] * (*tau)[i];
    if (along < 0.0) {
        for (double& component : *tau) component = -component;
    }
    return tau;
}

// One half of a curve marched out from its vertex `seed` along `tangent`,
// the longest step graded up from `first_step` (mm) to the options' own;
// a march that ran out of budget at a grade goes on from its last point.
DirectionTrace graded_trace(const PreparedSurface& a, const PreparedSurface& b, const TraceState& seed,
                            const ParameterVector& tangent, double first_step, const IntersectionOptions& options) {
    DirectionTrace whole{{seed}, TraceEnd::Boundary};
    ParameterVector tau = tangent;
    IntersectionOptions stage = options;
    for (double step = first_step;; step *= graded_growth) {
        const bool last_grade = step >= options.max_step;
        if (!last_grade) {
            stage.max_step = step;
            stage.min_step = std::min(options.min_step, step / 16.0);
            stage.max_trace_points = graded_points;
        } else {
            stage = options;
        }
        DirectionTrace part = trace_direction(a.nurbs(), b.nurbs(), whole.points.back(), tau, stage);
        whole.points.insert(whole.points.end(), part.points.begin() + 1, part.points.end());
        whole.end = part.end;
        if (last_grade || part.end != TraceEnd::Budget || whole.points.size() < 2) return whole;
        const auto onward = onward_tangent(a, b, whole.points[whole.points.size() - 2], whole.points.back(), options);
        if (!onward) {
            whole.end = TraceEnd::Stalled;
            return whole;
        }
        tau = *onward;
    }
}

// The two halves of the curve through a vertex `seed` of a near touch's
// section, each marched out from the vertex; none where the surfaces give
// no direction there.
std::optional<std::array<DirectionTrace, 2>> halves_from_vertex(const PreparedSurface& a, const PreparedSurface& b,
                                                                const TraceState& seed, const Vector3& tangent,
                                                                double vertex_distance,
                                                                const IntersectionOptions& options) {
    std::array<DirectionTrace, 2> halves;
    for (std::size_t k = 0; k < 2; ++k) {
        const auto tau = joint_direction(a.nurbs(), b.nurbs(), seed, (k == 0 ? 1.0 : -1.0) * tangent);
        if (!tau) return std::nullopt;
        halves[k] = graded_trace(a, b, seed, *tau, graded_first_share * vertex_distance, options);
    }
    return halves;
}

// Whether a half stays out of the ball `own` about its touch once it left
// it, and out of the balls `others` about the pair's other touches, where
// the march at its full steps may cross the narrow waist between two curves.
bool stays_clear(const DirectionTrace& half, const KnownBall& own, std::span<const KnownBall> others) {
    bool left = false;
    for (const TraceState& state : half.points) {
        const bool inside = distance(state.point, own.centre) < own.radius;
        if (left && inside) return false;
        left = left || !inside;
        for (const KnownBall& other : others) {
            if (distance(state.point, other.centre) < other.radius) return false;
        }
    }
    return true;
}

// The points of a half that lie out of every ball after the march first
// left its own ball `own` and before it first came into one of `balls`:
// [first, last).
std::pair<std::size_t, std::size_t> outbound_span(const DirectionTrace& half, const KnownBall& own,
                                                  std::span<const KnownBall> balls) {
    const auto inside = [&](std::size_t i, std::span<const KnownBall> of) {
        return std::ranges::any_of(of, [&](const KnownBall& ball) {
            return distance(half.points[i].point, ball.centre) < ball.radius;
        });
    };
    std::size_t first = 0;
    while (first < half.points.size() && inside(first, {&own, 1})) ++first;
    std::size_t last = first;
    while (last < half.points.size() && !inside(last, balls)) ++last;
    return {std::max<std::size_t>(first, 1), last};
}

// The lengths (mm) of a trace's polyline up to each of its points.
std::vector<double> arc_lengths(const DirectionTrace& half) {
    std::vector<double> lengths(half.points.size(), 0.0);
    for (std::size_t i = 1; i < lengths.size(); ++i) {
        lengths[i] = lengths[i - 1] + distance(half.points[i - 1].point, half.points[i].point);
    }
    return lengths;
}

// Where two halves marched out from vertices of near touches' sections run
// along one curve towards each other: the point `point` of `one` that lies
// within `reach` (mm) of the segment from point `segment` of `other`, both
// outside every ball of `balls`, the march directions opposed, and the
// longer of the two marches to there the shortest.
struct Meeting {
    std::size_t point = 0;
    std::size_t segment = 0;
    double length = 0.0;
};

// A half marched out from a vertex, and the ball about its touch.
struct VertexHalf {
    DirectionTrace trace;
    KnownBall own;
};

std::optional<Meeting> meeting_of(const VertexHalf& one, const VertexHalf& other, std::span<const KnownBall> balls,
                                  double reach) {
    const auto [one_first, one_last] = outbound_span(one.trace, one.own, balls);
    const auto [other_first, other_last] = outbound_span(other.trace, other.own, balls);
    const std::vector<double> one_length = arc_lengths(one.trace);
    const std::vector<double> other_length = arc_lengths(other.trace);
    const auto& ones = one.trace.points;
    const auto& others = other.trace.points;
    std::optional<Meeting> best;
    for (std::size_t i = one_first; i < one_last; ++i) {
        if (best && one_length[i] >= best->length) break;
        const Point3& p = ones[i].point;
        const Vector3 heading = p - ones[i - 1].point;
        for (std::size_t j = other_first; j + 1 < other_last; ++j) {
            const double length = std::max(one_length[i], other_length[j]);
            if (best && length >= best->length) break;
            const Point3& q = others[j].point;
            const Vector3 chord = others[j + 1].point - q;
            if (!(chord.length_squared() > 0.0) || !(dot(heading, chord) < 0.0)) continue;
            if (distance_to_segment(p, q, others[j + 1].point) <= reach) best = Meeting{i, j, length};
        }
    }
    return best;
}

// Cuts the halves marched out from near touches' vertices (two a vertex)
// where two of them run along one curve towards each other (a loop about
// the cylinder that passes a touch, or a curve from one vertex round to
// another, of the same touch or the next): the first up to the meeting
// point, the second up to the segment it lies on, then that point. Whether
// each vertex's two halves met each other.
std::vector<bool> cut_at_meetings(std::vector<std::array<VertexHalf, 2>>& halves, std::span<const KnownBall> balls,
                                  double reach) {
    std::vector<bool> looped(halves.size(), false);
    std::vector<std::array<bool, 2>> met(halves.size());
    for (std::size_t v = 0; v < halves.size(); ++v) {
        for (std::size_t k = 0; k < 2; ++k) {
            if (met[v][k]) continue;
            std::optional<Meeting> best;
            std::pair<std::size_t, std::size_t> with;
            for (std::size_t w = 0; w < halves.size(); ++w) {
                for (std::size_t l = 0; l < 2; ++l) {
                    if ((w == v && l == k) || met[w][l]) continue;
                    const auto meeting = meeting_of(halves[v][k], halves[w][l], balls, reach);
                    if (meeting && (!best || meeting->length < best->length)) {
                        best = meeting;
                        with = {w, l};
                    }
                }
            }
            if (!best) continue;
            DirectionTrace& one = halves[v][k].trace;
            DirectionTrace& other = halves[with.first][with.second].trace;
            one.points.resize(best->point + 1);
            other.points.resize(best->segment + 1);
            other.points.push_back(one.points.back());
            one.end = TraceEnd::Boundary;
            other.end = TraceEnd::Boundary;
            met[v][k] = true;
            met[with.first][with.second] = true;
            if (with.first == v) looped[v] = true;
        }
    }
    return looped;
}

// The pieces to fit of the two halves of a curve marched out from its
// vertex: the whole curve, or each half alone. A half alone that is shorter
// than `short_reach` (mm: the vertex lay that close to a domain's bound,
// and the march left it at once) only moves the other one's start onto the
// bound where it ends: a fit through both the vertex and that point, far
// closer to each other than to the next point, would swing past the bound
// between them. No piece of a half that did not move.
std::vector<DirectionTrace> vertex_pieces(const std::array<DirectionTrace, 2>& halves, bool whole, double short_reach) {
    const auto moved = [](const DirectionTrace& half) {
        return half.points.size() >= 2 ? distance(half.points.front().point, half.points.back().point) : 0.0;
    };
    std::vector<DirectionTrace> pieces;
    if (whole) {
        DirectionTrace joined{{halves[0].points.rbegin(), halves[0].points.rend()}, TraceEnd::Boundary};
        joined.points.insert(joined.points.end(), halves[1].points.begin() + 1, halves[1].points.end());
        for (const DirectionTrace& half : halves) {
            if (half.end == TraceEnd::Stalled || half.end == TraceEnd::Budget) joined.end = half.end;
        }
        if (joined.points.size() >= 2) pieces.push_back(std::move(joined));
        return pieces;
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const DirectionTrace& other = halves[1 - k];
        if (!(moved(halves[k]) >= short_reach)) continue;
        DirectionTrace half = halves[k];
        if (other.points.size() >= 2 && moved(other) < short_reach) half.points.front() = other.points.back();
        pieces.push_back(std::move(half));
    }
    return pieces;
}

// A vertex of a near touch's section on both prepared surfaces: the seed
// there, the direction of the section through it, its distance (mm) from
// the touch and the ball about the touch.
struct NearVertex {
    TraceState seed;
    Vector3 tangent;
    double distance = 0.0;
    KnownBall own;
};

// A touch that the surfaces miss by its gap, and the ball about it within
// which its section is known.
struct NearTouch {
    Touch touch;
    KnownBall ball;
};

// The curves of the sections near touches that the surfaces miss by their
// gaps: the curve through each vertex that lies on both prepared surfaces,
// marched out from it both ways and cut where two marches meet (a loop
// about the cylinder passing a touch, whose marches from its vertex meet on
// its far side, or a curve from one vertex round to another, of the same
// touch or the next), fitted, traced again at half the steps while a fit is
// not accepted. The search finds the curves whose vertex lies off a domain
// outside the known balls, since each leaves them (the section is the two
// halves of a hyperbola there), and there is none where the forms are
// definite and the section misses the ball. None where a section is a small
// loop, or a march comes back into a ball of `touches` or runs into one of
// the balls `others` holds about the pair's other touches without meeting
// another: the search then looks as for any placement.
std::expected<std::optional<std::vector<SurfaceIntersectionBranch>>, IntersectionError> near_touch_branches(
    const PreparedSurface& a, const PreparedSurface& b, const Cylinder& cylinder, const Torus& torus,
    std::span<const NearTouch> touches, std::span<const KnownBall> others, const IntersectionOptions& options,
    IncompleteReasons& reasons) {
    std::vector<SurfaceIntersectionBranch> branches;
    std::vector<NearVertex> vertices;
    std::vector<KnownBall> balls(others.begin(), others.end());
    for (const auto& [touch, ball] : touches) {
        balls.push_back(ball);
        const auto& f = touch.difference;
        const std::vector<Vector3> offsets = vertex_offsets(touch);
        if (f[0] * f[2] - f[1] * f[1] > 0.0) {
            if (!offsets.empty()) return std::nullopt;
            continue;
        }
        for (const Vector3& offset : offsets) {
            const double vertex_distance = offset.length();
            const Vector3 tangent = cross(touch.normal, offset / vertex_distance);
            const auto seed = vertex_seed(a, b, cylinder, torus, touch, offset, tangent, options.linear_tolerance);
            if (seed) vertices.push_back({*seed, tangent, vertex_distance, ball});
        }
    }
    const auto balls_but = [&](const KnownBall& own) {
        std::vector<KnownBall> rest;
        for (const KnownBall& ball : balls) {
            if (distance(ball.centre, own.centre) > 0.0) rest.push_back(ball);
        }
        return rest;
    };
    IntersectionOptions denser = options;
    bool accepted = false;
    for (int pass = 0; pass <= refit_passes && !accepted; ++pass) {
        std::vector<std::array<VertexHalf, 2>> halves;
        for (const NearVertex& vertex : vertices) {
            auto traced = halves_from_vertex(a, b, vertex.seed, vertex.tangent, vertex.distance, denser);
            if (!traced) return std::nullopt;
            halves.push_back(
                {VertexHalf{std::move((*traced)[0]), vertex.own}, VertexHalf{std::move((*traced)[1]), vertex.own}});
        }
        if (pass > 0 && std::ranges::any_of(halves, [](const std::array<VertexHalf, 2>& pair) {
                return std::ranges::any_of(pair, [](const VertexHalf& half) {
                    return half.trace.points.size() > max_refit_trace_points;
                });
            })) {
            break;
        }
        const std::vector<bool> looped = cut_at_meetings(halves, balls, options.simplification_tolerance);
        for (const auto& pair : halves) {
            for (const VertexHalf& half : pair) {
                if (!stays_clear(half.trace, half.own, balls_but(half.own))) return std::nullopt;
            }
        }
        accepted = true;
        std::vector<SurfaceIntersectionBranch> pass_branches;
        IncompleteReasons pass_reasons;
        for (std::size_t v = 0; v < vertices.size(); ++v) {
            const std::array<DirectionTrace, 2> pair{halves[v][0].trace, halves[v][1].trace};
            // The whole curve first; where its fit across the vertex, which
            // the curve turns within a few of its distances from the touch,
            // is not accepted, each half alone. A loop is two halves, whose
            // ends are one point.
            bool vertex_accepted = false;
            for (const bool whole : {true, false}) {
                if (whole && looped[v]) continue;
                IncompleteReasons ends;
                std::vector<SurfaceIntersectionBranch> fitted;
                vertex_accepted = true;
                for (DirectionTrace& piece : vertex_pieces(pair, whole, graded_first_share * vertices[v].distance)) {
                    if (piece.end == TraceEnd::Stalled) ends.push(IntersectionIncompleteReason::TraceStalled);
                    if (piece.end == TraceEnd::Budget) ends.push(IntersectionIncompleteReason::TraceIncomplete);
                    std::vector<SurfaceIntersectionBranch> one;
                    auto fit = fit_pieces(a, b, std::move(piece.points), false, denser, one);
                    if (!fit) return std::unexpected(std::move(fit.error()));
                    vertex_accepted = vertex_accepted && *fit;
                    std::ranges::move(one, std::back_inserter(fitted));
                }
                if (vertex_accepted) pass_reasons.merge(ends);
                if (vertex_accepted || !whole || looped[v]) {
                    std::ranges::move(fitted, std::back_inserter(pass_branches));
                    break;
                }
            }
            accepted = accepted && vertex_accepted;
        }
        if (accepted || pass == refit_passes) {
            branches = std::move(pass_branches);
            reasons.merge(pass_reasons);
        }
        denser.min_step *= 0.5;
        denser.max_step *= 0.5;
    }
    if (!accepted) reasons.push(IntersectionIncompleteReason::FitNotAccepted);
    return branches;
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
    std::vector<KnownBall> balls;
    for (const Touch& touch : *touches) balls.push_back({touch.point, known_radius(touch, rho)});
    // The seeds of the touches on both prepared surfaces, where a curve
    // traced from another one ends.
    std::vector<TraceState> touch_seeds;
    for (const Touch& touch : *touches) {
        if (touch.gap != 0.0) continue;
        const Point2 on_a = a.nurbs().closest_parameter(touch.point);
        const Point2 on_b = b.nurbs().closest_parameter(touch.point);
        if (distance(a.nurbs().point_at(on_a.x, on_a.y), touch.point) <= tol &&
            distance(b.nurbs().point_at(on_b.x, on_b.y), touch.point) <= tol) {
            touch_seeds.push_back(seed_between(a.nurbs(), on_a, b.nurbs(), on_b, true));
        }
    }
    // The near touches together, where a curve may pass one and run on to
    // the next; where that fails, each alone.
    std::vector<NearTouch> near;
    for (const Touch& touch : *touches) {
        if (touch.gap != 0.0) near.push_back({touch, {touch.point, known_radius(touch, rho)}});
    }
    const auto balls_apart_from = [&](std::span<const NearTouch> group) {
        std::vector<KnownBall> rest;
        for (const KnownBall& ball : balls) {
            if (std::ranges::none_of(group,
                                     [&](const NearTouch& t) { return distance(ball.centre, t.ball.centre) == 0.0; })) {
                rest.push_back(ball);
            }
        }
        return rest;
    };
    // Whether the group's sections were found.
    const auto take = [&](std::span<const NearTouch> group) -> std::expected<bool, IntersectionError> {
        IncompleteReasons reasons;
        auto found = near_touch_branches(a, b, *cylinder, *torus, group, balls_apart_from(group), options, reasons);
        if (!found) return std::unexpected(std::move(found.error()));
        if (!*found) return false;
        sections.incomplete.merge(reasons);
        for (const NearTouch& touch : group) sections.known.push_back(touch.ball);
        std::ranges::move(**found, std::back_inserter(sections.branches));
        return true;
    };
    bool together = false;
    if (near.size() > 1) {
        auto taken = take(near);
        if (!taken) return std::unexpected(std::move(taken.error()));
        together = *taken;
    }
    for (std::size_t k = 0; k < near.size() && !together; ++k) {
        auto taken = take(std::span(near).subspan(k, 1));
        if (!taken) return std::unexpected(std::move(taken.error()));
    }
    for (const Touch& touch : *touches) {
        if (touch.gap != 0.0) continue;
        const Point2 on_a = a.nurbs().closest_parameter(touch.point);
        const Point2 on_b = b.nurbs().closest_parameter(touch.point);
        const TraceState seed = seed_between(a.nurbs(), on_a, b.nurbs(), on_b, true);
        if (!(distance(a.nurbs().point_at(on_a.x, on_a.y), touch.point) <= tol &&
              distance(b.nurbs().point_at(on_b.x, on_b.y), touch.point) <= tol)) {
            continue;
        }
        const auto& f = touch.difference;
        sections.known.push_back({touch.point, known_radius(touch, rho)});
        if (f[0] * f[2] - f[1] * f[1] > 0.0) {
            sections.points.push_back({touch.point, on_a, on_b, seed.gap, true});
            continue;
        }
        std::vector<TraceState> others;
        for (const TraceState& other : touch_seeds) {
            if (distance(other.point, touch.point) > 0.0) others.push_back(other);
        }
        const double back_reach = return_reach(touch, tol);
        const auto [first, second] = crossing_directions(touch);
        std::array<Vector3, 4> halves{first, -1.0 * first, second, -1.0 * second};
        std::array<bool, 4> done{};
        for (std::size_t k = 0; k < halves.size(); ++k) {
            if (done[k]) continue;
            const auto tangent = joint_direction(a.nurbs(), b.nurbs(), seed, halves[k]);
            if (!tangent) return std::nullopt;
            auto from = trace_from_touch(a, b, seed, *tangent, others, back_reach, options, sections.incomplete);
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
