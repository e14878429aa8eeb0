#include "geometry/dim3/intersections/analytic/sphere_cylinder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/analytic/hermite_curve.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

constexpr double full_turn = 2.0 * std::numbers::pi;
// A pole within this many linear tolerances of the wall puts the section
// through the sphere's collapsed row, where marching stalls; half, as
// `sections_for` cuts a section there, so that the piece ends that meet
// next to the pole lie within the tolerance of its point.
constexpr double pole_slack = 0.5;
// A pole farther off the wall but within this many linear tolerances of
// it still leaves the section passing so close to the pole that marching
// stalls next to it, unable to land on the pole, which lies off the wall;
// the section is given in closed form there too, uncut.
constexpr double near_pole_slack = 1000.0;
// The parameters tried for the start of a loop that no pole cuts.
constexpr int start_candidates = 8;
// Within this many linear tolerances of touching (the loops about to merge
// or to vanish) the section is left to marching.
constexpr double touch_slack = 1000.0;
// The half width and the steps of the search that settles a pole's
// parameter on a loop.
constexpr double nearest_search_width = 1e-3;
constexpr int nearest_search_steps = 80;

// One loop of the section of a sphere whose centre lies off the
// cylinder's axis: over the cylinder's angle delta from the side of the
// centre's foot, its height above the foot is w with w^2 = g(delta) =
// rho^2 - R^2 - d^2 + 2 R d cos(delta). With g > 0 all round there are two
// loops, w = +-sqrt(g), delta = t. Otherwise one loop over |delta| <= alpha,
// where g(alpha) = 0, walked as delta = alpha sin t with w of the sign of
// cos t: g = 4 R d sin(alpha (1 + sin t) / 2) sin(alpha (1 - sin t) / 2)
// vanishes to second order in t where the loop turns, so w is smooth there.
struct SectionLoop {
    // At the foot of the centre on the axis, x towards the centre.
    Frame frame;
    double radius = 0.0;
    // 4 R d.
    double reach = 0.0;
    // rho^2 - (R - d)^2 for two loops; alpha for one.
    double top = 0.0;
    // +1 or -1 for the upper or lower of two loops, 0 for one loop.
    double side = 0.0;

    [[nodiscard]] Point3 point_at(double t) const {
        double delta = t;
        double w = 0.0;
        if (side == 0.0) {
            // 1 +- sin t as 2 sin^2(pi/4 +- t/2), and cos t as 2 a b: near
            // the turns 1 +- sin t would keep only half of its digits.
            const double a = std::sin(0.25 * std::numbers::pi + 0.5 * t);
            const double b = std::sin(0.25 * std::numbers::pi - 0.5 * t);
            delta = top * std::sin(t);
            const double g = reach * std::sin(top * a * a) * std::sin(top * b * b);
            w = std::copysign(std::sqrt(std::fmax(g, 0.0)), a * b);
        } else {
            const double half = std::sin(0.5 * t);
            w = side * std::sqrt(std::fmax(top - reach * half * half, 0.0));
        }
        return frame.origin + radius * std::cos(delta) * frame.x_dir + radius * std::sin(delta) * frame.y_dir +
               w * frame.z_dir;
    }
};

// The parameter next to `t` at which the loop comes nearest to `p`, by
// golden-section search: where one loop turns (delta = alpha sin t is
// flat) t from delta alone is off by the square root of its rounding.
double nearest_parameter(const SectionLoop& loop, const Point3& p, double t) {
    constexpr double golden = 0.6180339887498949;
    double lo = t - nearest_search_width;
    double hi = t + nearest_search_width;
    for (int step = 0; step < nearest_search_steps; ++step) {
        const double lower = hi - golden * (hi - lo);
        const double upper = lo + golden * (hi - lo);
        if (distance(loop.point_at(lower), p) < distance(loop.point_at(upper), p)) {
            hi = upper;
        } else {
            lo = lower;
        }
    }
    return 0.5 * (lo + hi);
}

// The parameters in [0, 2pi) at which the loop passes the sphere's poles
// that lie within `slack` (mm) of the wall, ascending.
std::vector<double> pole_parameters(const SectionLoop& loop, const Sphere& sphere, const Cylinder& cylinder,
                                    double slack) {
    std::vector<double> found;
    for (const double end : {-1.0, 1.0}) {
        const Point3 pole = sphere.frame.origin + end * sphere.radius * sphere.frame.z_dir;
        const Vector3 from_foot = pole - loop.frame.origin;
        const double w = dot(from_foot, loop.frame.z_dir);
        const Vector3 across = from_foot - w * loop.frame.z_dir;
        if (!(std::fabs(across.length() - cylinder.radius) <= slack)) continue;
        const double delta = std::atan2(dot(across, loop.frame.y_dir), dot(across, loop.frame.x_dir));
        double t = delta;
        if (loop.side == 0.0) {
            const double s = std::clamp(delta / loop.top, -1.0, 1.0);
            t = std::atan2(s, std::copysign(std::sqrt(1.0 - s * s), w));
        } else if (w * loop.side < 0.0) {
            continue;
        }
        t = nearest_parameter(loop, pole, t);
        found.push_back(t < 0.0 ? t + full_turn : t);
    }
    std::ranges::sort(found);
    return found;
}

// The parameter among `start_candidates` even steps of a turn at which the
// loop lies farthest from both poles: an uncut loop that passes next to a
// pole starts there, so that its ends, a vertex of their own, do not crowd
// the points where the other faces' sections meet it next to the pole.
double start_away_from_poles(const SectionLoop& loop, const Sphere& sphere) {
    const Point3 north = sphere.frame.origin + sphere.radius * sphere.frame.z_dir;
    const Point3 south = sphere.frame.origin - sphere.radius * sphere.frame.z_dir;
    double start = 0.0;
    double clearance = -1.0;
    for (int k = 0; k < start_candidates; ++k) {
        const double t = full_turn * static_cast<double>(k) / static_cast<double>(start_candidates);
        const Point3 p = loop.point_at(t);
        const double nearest = std::fmin(distance(p, north), distance(p, south));
        if (nearest > clearance) {
            start = t;
            clearance = nearest;
        }
    }
    return start;
}

// Whether a pole of the sphere lies within `slack` (mm) of the wall.
bool has_pole_on_wall(const Sphere& sphere, const Cylinder& cylinder, double slack) {
    for (const double end : {-1.0, 1.0}) {
        const Vector3 from_origin = sphere.frame.origin + end * sphere.radius * sphere.frame.z_dir -
                                    cylinder.frame.origin;
        const Vector3 across = from_origin - dot(from_origin, cylinder.frame.z_dir) * cylinder.frame.z_dir;
        if (std::fabs(across.length() - cylinder.radius) <= slack) return true;
    }
    return false;
}

// The loops of the section of a sphere whose centre lies `across` (mm, off
// the axis) from its foot `foot` on the axis; none near touching.
std::optional<std::vector<SectionLoop>> section_loops(const Sphere& sphere, const Cylinder& cylinder,
                                                      const Point3& foot, const Vector3& across, double slack) {
    const double rho = sphere.radius;
    const double r = cylinder.radius;
    const double d = across.length();
    const double top = rho * rho - (r - d) * (r - d);
    const double bottom = rho * rho - (r + d) * (r + d);
    // g changes by about 2 rho times a move of the surfaces.
    const double clear = 2.0 * rho * slack;
    if (!(top > clear) || !(std::fabs(bottom) > clear)) return std::nullopt;
    const Frame frame = Frame::from_xz(foot, across / d, cylinder.frame.z_dir);
    const SectionLoop base{frame, r, 4.0 * r * d, top, 0.0};
    if (bottom < 0.0) {
        SectionLoop one = base;
        one.top = std::acos(std::clamp((r * r + d * d - rho * rho) / (2.0 * r * d), -1.0, 1.0));
        return std::vector<SectionLoop>{one};
    }
    SectionLoop upper = base;
    upper.side = 1.0;
    SectionLoop lower = base;
    lower.side = -1.0;
    return std::vector<SectionLoop>{lower, upper};
}

// The section of a sphere whose centre lies off the axis and one of whose
// poles lies on the wall or next to it, as Hermite loops cut at the poles on
// the wall; none when the poles lie farther off or the loops come near
// touching.
std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> off_axis_section(
    const Sphere& sphere, const Cylinder& cylinder, const Surface& first, const Surface& second,
    const IntersectionOptions& options) {
    const double lin = options.linear_tolerance;
    const Vector3& axis = cylinder.frame.z_dir;
    const Vector3 from_origin = sphere.frame.origin - cylinder.frame.origin;
    const double height = dot(from_origin, axis);
    const Point3 foot = cylinder.frame.origin + height * axis;
    const Vector3 across = from_origin - height * axis;
    // A sphere that touches the wall from either side meets it at the point
    // of the wall nearest its centre, where marching finds no direction.
    const double off_axis = across.length();
    if (std::fabs(std::fabs(off_axis - cylinder.radius) - sphere.radius) <= lin) {
        return AnalyticSurfaceIntersection{
            AnalyticSurfaceIntersection::Point{foot + (cylinder.radius / off_axis) * across}};
    }
    if (!has_pole_on_wall(sphere, cylinder, near_pole_slack * lin)) return std::nullopt;
    const auto loops = section_loops(sphere, cylinder, foot, across, touch_slack * lin);
    if (!loops) return std::nullopt;
    std::vector<AnalyticSection> all;
    for (const SectionLoop& loop : *loops) {
        // Each stretch between poles is a curve of its own, so that no edge
        // ends where a closed curve's parameter wraps.
        std::vector<double> cuts = pole_parameters(loop, sphere, cylinder, pole_slack * lin);
        if (cuts.empty()) cuts.push_back(start_away_from_poles(loop, sphere));
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            const double t0 = cuts[k];
            const double t1 = k + 1 < cuts.size() ? cuts[k + 1] : cuts.front() + full_turn;
            auto curve = hermite_curve([&loop](double t) { return loop.point_at(t); }, t0, t1, lin);
            if (!curve) return std::unexpected(IntersectionError::Nurbs{std::move(curve.error())});
            if (!*curve) return std::nullopt;
            auto sections = sections_between(**curve, first, second, options, t0, t1);
            if (!sections) return std::unexpected(std::move(sections.error()));
            for (AnalyticSection& section : *sections) all.push_back(std::move(section));
        }
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

}  // namespace

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> sphere_cylinder(
    const Sphere& sphere, const Cylinder& cylinder, bool cylinder_first, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    const Vector3& axis = cylinder.frame.z_dir;
    const Vector3 from_origin = sphere.frame.origin - cylinder.frame.origin;
    const double height = dot(from_origin, axis);
    const Surface first = cylinder_first ? Surface{cylinder} : Surface{sphere};
    const Surface second = cylinder_first ? Surface{sphere} : Surface{cylinder};
    if (!((from_origin - height * axis).length() <= lin)) {
        return off_axis_section(sphere, cylinder, first, second, options);
    }

    const double big = sphere.radius;
    const double r = cylinder.radius;
    if (big < r - lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    // The centre as the foot on the axis, so that every circle lies on the
    // cylinder exactly.
    const Point3 centre = cylinder.frame.origin + height * axis;
    const bool tangential = big <= r + lin;
    std::vector<double> offsets;
    if (tangential) {
        offsets.push_back(0.0);
    } else {
        const double rise = std::sqrt(big * big - r * r);
        offsets.push_back(-rise);
        offsets.push_back(rise);
    }
    std::vector<AnalyticSection> all;
    for (const double offset : offsets) {
        const Frame frame = Frame::from_xz(centre + offset * axis, cylinder.frame.x_dir, axis);
        const Curve circle = Circle{Plane{frame}, r};
        auto sections = sections_for(circle, first, second, options, full_turn);
        if (!sections) return std::unexpected(std::move(sections.error()));
        for (AnalyticSection& section : *sections) {
            section.tangential = tangential;
            all.push_back(std::move(section));
        }
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

}  // namespace vorel::geometry::dim3::intersections::analytic
