#include "geometry/dim3/intersections/analytic/surface_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/surface_surface/section_trace.h"
#include "geometry/dim3/line.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

using surface_surface::SectionTrace;

constexpr double full_turn = 2.0 * std::numbers::pi;
constexpr double infinity = std::numeric_limits<double>::infinity();
// Steps of the ternary search for a minimum of the distance from the axis.
constexpr int ternary_steps = 60;
// Split fractions closer than this to an end, or to each other, are one.
constexpr double fraction_slack = 1e-6;
// A minimum of the distance from the axis at most this fraction of the
// farthest sample's is a collapsed row on surfaces whose rows collapse to
// points of their axis.
constexpr double relative_collapse = 1e-9;
// A trace whose samples all lie this near the axis (mm) runs along it and
// passes no collapsed row apart from the rest of it.
constexpr double along_axis = 1e-10;
// The share of the linear tolerance by which a chord standing for a part of
// a plane's long ellipse on a cylinder may lie inside the wall.
constexpr double chord_share = 0.1;

// The distance (mm) from the axis of the trace point at fraction f, on a
// surface that wraps in u about an axis: half the chord between the point
// and the point half a period on in u. So long a chord loses only the last
// places of the coordinates to rounding, where a difference quotient over a
// small u step (a chord a million times shorter) loses a distance from the
// axis of a few tolerances to it by a fifth or more, and two passes by the
// axis at one distance (the poles of a ball centred on a plane) would be
// told apart by noise. A point whose (u, v) cannot be found counts as far.
double axis_distance(const SectionTrace& trace, double f) {
    const auto uv = trace.uv_at(f);
    if (!uv) return infinity;
    const double half_period = 0.5 * trace.u_period().value_or(full_turn);
    const Surface& s = trace.surface();
    return 0.5 * distance(s.point_at(uv->x + half_period, uv->y), s.point_at(uv->x, uv->y));
}

// The fraction nearest to the axis in [lo, hi], by ternary search.
double nearest_fraction(const SectionTrace& trace, double lo, double hi) {
    for (int step = 0; step < ternary_steps; ++step) {
        const double lower = lo + (hi - lo) / 3.0;
        const double upper = hi - (hi - lo) / 3.0;
        if (!(axis_distance(trace, upper) > axis_distance(trace, lower))) {
            lo = lower;
        } else {
            hi = upper;
        }
    }
    return 0.5 * (lo + hi);
}

// Whether the surface's rows collapse only onto its axis (a sphere's poles, a
// cone's apex, a point of a revolution's axis on its profile).
bool collapses_onto_axis(const Surface& surface) {
    return surface.is<Sphere>() || surface.is<Cone>() || surface.is<SurfaceOfRevolution>();
}

// The fractions at which the trace passes through a collapsed row of its
// surface: local minima of the distance from the axis well below its
// largest value, refined and confirmed by `Surface::is_degenerate_at`. Only
// surfaces that wrap in u have such rows in their parametrisation. The
// refined minimum lies only within a fraction of the range of the true one,
// so on a large surface it can miss the absolute test of
// `is_degenerate_at` by far more than rounding; where rows collapse onto an
// axis a distance negligible against the farthest sample's confirms it too,
// and so does a pass within half of `linear_tolerance` (mm) of the axis.
// Such a curve meets the row's point within the tolerance: cut there, its
// pieces end on the row as those of a curve through the point do, and no
// fitted pcurve has to follow the half turn about the axis that its u makes
// in a stretch shorter than the tolerance. Half, so that where two such
// sections meet (a block's edge beside a ball's pole axis) the point, up to
// sqrt 2 times as far from the axis, still lies within the tolerance of the
// row's point.
std::vector<double> collapsed_row_fractions(const SectionTrace& trace, double linear_tolerance) {
    std::vector<double> found;
    // Only a surface whose rows collapse onto its axis can confirm a row
    // below, so the others are not sampled at all.
    if (!trace.u_period() || !collapses_onto_axis(trace.surface())) return found;
    const auto& fractions = trace.fractions();
    std::vector<double> reaches(fractions.size());
    double farthest = -infinity;
    for (std::size_t k = 0; k < reaches.size(); ++k) {
        reaches[k] = axis_distance(trace, fractions[k]);
        farthest = support::max_ignoring_nan(farthest, reaches[k]);
    }
    if (!(farthest > along_axis)) return found;
    // The end samples count too, searched on their one side: a pass by the
    // row closer to an end than the next sample (a ball's pole a few
    // hundredths of a radian from where a plane's circle starts) leaves the
    // end sample the nearest, with no interior minimum around it.
    const std::size_t last = reaches.size() - 1;
    for (std::size_t k = 0; k <= last; ++k) {
        const double s = reaches[k];
        const std::size_t before = k == 0 ? k : k - 1;
        const std::size_t after = k == last ? k : k + 1;
        if (!(s < farthest / 4.0 && s <= reaches[before] && s <= reaches[after])) continue;
        const double f = nearest_fraction(trace, fractions[before], fractions[after]);
        const auto uv = trace.uv_at(f);
        if (!uv) continue;
        const double reach = axis_distance(trace, f);
        const bool negligible = reach <= relative_collapse * farthest || reach <= 0.5 * linear_tolerance;
        if (negligible || trace.surface().is_degenerate_at(uv->x, uv->y)) found.push_back(f);
    }
    return found;
}

// 0, 1 and the split fractions, snapped to the ends, sorted, with near
// repeats dropped.
std::vector<double> piece_ends(std::vector<double> fractions) {
    fractions.push_back(0.0);
    fractions.push_back(1.0);
    for (double& f : fractions) {
        if (f < fraction_slack) f = 0.0;
        if (f > 1.0 - fraction_slack) f = 1.0;
    }
    std::sort(fractions.begin(), fractions.end(), [](double a, double b) { return support::total_cmp(a, b) < 0; });
    std::vector<double> kept;
    for (const double f : fractions) {
        if (kept.empty() || !(f - kept.back() <= fraction_slack)) kept.push_back(f);
    }
    return kept;
}

std::optional<double> larger_deviation(std::optional<double> a, std::optional<double> b) {
    if (!a && !b) return std::nullopt;
    return support::max_ignoring_nan(support::max_ignoring_nan(a.value_or(0.0), b.value_or(0.0)), 0.0);
}

// The surfaces in the caller's operand order.
std::pair<Surface, Surface> ordered(Surface plane, Surface curved, bool curved_first) {
    if (curved_first) return {std::move(curved), std::move(plane)};
    return {std::move(plane), std::move(curved)};
}

std::expected<AnalyticSurfaceIntersection, IntersectionError> conic_sections(const Curve& conic, const Plane& plane,
                                                                             Surface curved, bool curved_first,
                                                                             const IntersectionOptions& options) {
    const auto [first, second] = ordered(plane, std::move(curved), curved_first);
    auto sections = sections_for(conic, first, second, options, full_turn);
    if (!sections) return std::unexpected(sections.error());
    return AnalyticSurfaceIntersection::Sections{std::move(*sections)};
}

// The plane's section with the cylinder within the slab of the axis's
// heights [low, high]: nothing where the section does not enter it; the
// chords of its two parts there, from the point at `low` to the point at
// `high`, where neither part turns the slab's end nor strays from its chord
// by more than `deviation` (mm); none otherwise. The point at height v lies
// at the angle u with r (n_x cos u + n_y sin u) = w - g v (n_x, n_y the
// plane normal's parts across the axis, g its part along it, w the plane's
// offset from the cylinder's origin): u = peak +- acos(c(v)), c(v) = (w -
// g v) / (r |(n_x, n_y)|).
std::optional<AnalyticSurfaceIntersection> slab_chords(const Plane& plane, const Cylinder& cylinder, double low,
                                                       double high, double deviation, bool curved_first,
                                                       const IntersectionOptions& options) {
    const Frame& frame = cylinder.frame;
    const Vector3& n = plane.frame.z_dir;
    const double radius = cylinder.radius;
    const double nx = dot(n, frame.x_dir);
    const double ny = dot(n, cross(frame.z_dir, frame.x_dir));
    const double reach = radius * std::hypot(nx, ny);
    const double g = dot(n, frame.z_dir);
    const double w = dot(plane.frame.origin - frame.origin, n);
    // Past the wall by more than the tolerance at both faces, on one side.
    const double past_low = std::fabs(w - g * low) - reach;
    const double past_high = std::fabs(w - g * high) - reach;
    if (past_low > options.linear_tolerance && past_high > options.linear_tolerance &&
        (w - g * low > 0.0) == (w - g * high > 0.0)) {
        return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    }
    // Within the tolerance of touching the wall at a face, the plane's
    // parts there run together into a tangent line.
    if (!(past_low < -options.linear_tolerance && past_high < -options.linear_tolerance)) return std::nullopt;
    const double turn_low = std::acos((w - g * low) / reach);
    const double turn_high = std::acos((w - g * high) / reach);
    // Each part turns by |turn_high - turn_low| about the axis over the slab,
    // and its chord's middle lies 2 r sin^2 of a quarter of that inside the
    // wall, the farthest any of the chord's points does.
    const double inside = 2.0 * radius * std::pow(std::sin(0.25 * (turn_high - turn_low)), 2);
    if (!(inside <= deviation)) return std::nullopt;
    const double peak = std::atan2(ny, nx);
    const auto [first, second] = ordered(plane, cylinder, curved_first);
    std::vector<AnalyticSection> all;
    for (const double side : {1.0, -1.0}) {
        const Point3 from = cylinder.point_at(peak + side * turn_low, low);
        const Point3 to = cylinder.point_at(peak + side * turn_high, high);
        const double length = distance(from, to);
        const Curve chord = Line{Axis{from, (to - from) / length}, length};
        auto sections = sections_for(chord, first, second, options, 1.0);
        if (!sections) return std::nullopt;
        for (AnalyticSection& section : *sections) all.push_back(std::move(section));
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

// Past this share of the rulings' direction along the plane's normal the
// search parts the two surfaces' normals well enough; below it the section
// (an ellipse r / share radii long) runs nearly along the rulings and its
// turning point lies where the plane nearly touches the wall.
constexpr double slanted_ruling_share = 1e-2;

// The ranges of the profile circle's angle over which the ruled surface's v
// of the point on the plane, v(t) = -(s + reach cos(t - peak)) / g, lies in
// [0, 1], as (from, to) pairs: the angles where cos(t - peak) lies between
// -s / reach and -(s + g) / reach.
std::vector<std::pair<double, double>> ruled_spans_on_plane(double s, double reach, double peak, double g) {
    const double lo = std::max(-1.0, std::min(-s, -(s + g)) / reach);
    const double hi = std::min(1.0, std::max(-s, -(s + g)) / reach);
    if (!(lo <= hi)) return {};
    const double near = std::acos(hi);
    const double far = std::acos(lo);
    if (lo <= -1.0 && hi >= 1.0) return {{peak - std::numbers::pi, peak + std::numbers::pi}};
    if (hi >= 1.0) return {{peak - far, peak + far}};
    if (lo <= -1.0) return {{peak + near, peak + 2.0 * std::numbers::pi - near}};
    return {{peak + near, peak + far}, {peak - far, peak - near}};
}

// The plane against a ruled surface over a circle whose rulings cross the
// plane at a small angle. The section is the profile circle carried onto
// the plane along the rulings, p -> p - ((p - o) . n / (D . n)) D: an affine
// map, so the circle's rational quadratic arcs map to the section's exactly
// by mapping their control points. Near the plane's touch with the wall the
// section is an ellipse of enormous radii, whose own angle could not address
// points there to the tolerance; the mapped arcs keep the circle's angle,
// and a rounding of the division only slides a point along its ruling, on
// both surfaces still. Nothing (no closed form) for a steeper crossing, a
// plane that misses the surface's v in [0, 1] or an arc the conic form
// rejects.
std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> slanted_plane_ruled(
    const Plane& plane, const RuledSurface& ruled, const Circle& circle, bool curved_first,
    const IntersectionOptions& options) {
    const Vector3& n = plane.frame.z_dir;
    const Vector3& d = ruled.direction;
    const double g = dot(n, d);
    if (std::fabs(g) > slanted_ruling_share * d.length()) return std::nullopt;
    const Frame& frame = circle.plane.frame;
    const double s = dot(frame.origin - plane.frame.origin, n);
    const double a = circle.radius * dot(frame.x_dir, n);
    const double b = circle.radius * dot(cross(frame.z_dir, frame.x_dir), n);
    const double reach = std::hypot(a, b);
    if (!(reach > options.linear_tolerance)) return std::nullopt;
    const auto onto_plane = [&](const Point3& p) { return p - (dot(p - plane.frame.origin, n) / g) * d; };
    const auto [first, second] = ordered(plane, ruled, curved_first);
    std::vector<AnalyticSection> all;
    for (const auto& [from, to] : ruled_spans_on_plane(s, reach, std::atan2(b, a), g)) {
        auto arc = circle.arc_nurbs(from, to);
        if (!arc) return std::nullopt;
        std::vector<nurbs::HPoint> mapped;
        for (const nurbs::HPoint& control : arc->control_points()) {
            mapped.push_back(nurbs::HPoint::from_cartesian(onto_plane(control.cartesian()), control.weight()));
        }
        auto polygon = nurbs::ControlPolygon::from_homogeneous(std::move(mapped));
        if (!polygon) return std::unexpected(IntersectionError::Nurbs{polygon.error()});
        auto section = nurbs::NurbsCurve::create(arc->degree(), std::move(*polygon), arc->knots());
        if (!section) return std::unexpected(IntersectionError::Nurbs{section.error()});
        auto sections = sections_between(Curve{*section}, first, second, options, from, to);
        if (!sections) return std::unexpected(sections.error());
        for (AnalyticSection& piece : *sections) all.push_back(std::move(piece));
    }
    if (all.empty()) return std::nullopt;
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

}  // namespace

std::expected<std::vector<AnalyticSection>, IntersectionError> sections_for(const Curve& curve, const Surface& first,
                                                                            const Surface& second,
                                                                            const IntersectionOptions& options,
                                                                            double end) {
    return sections_between(curve, first, second, options, 0.0, end);
}

std::expected<std::vector<AnalyticSection>, IntersectionError> sections_between(const Curve& curve,
                                                                                const Surface& first,
                                                                                const Surface& second,
                                                                                const IntersectionOptions& options,
                                                                                double start, double end) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    auto trace_a = SectionTrace::build(curve, first, start, end, options.linear_tolerance);
    if (!trace_a) return std::unexpected(IntersectionError::Nurbs{trace_a.error()});
    auto trace_b = SectionTrace::build(curve, second, start, end, options.linear_tolerance);
    if (!trace_b) return std::unexpected(IntersectionError::Nurbs{trace_b.error()});

    std::vector<double> splits = collapsed_row_fractions(*trace_a, options.linear_tolerance);
    for (const double f : collapsed_row_fractions(*trace_b, options.linear_tolerance)) splits.push_back(f);
    const std::vector<double> ends = piece_ends(std::move(splits));

    std::vector<AnalyticSection> pieces;
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        const double f = ends[i];
        const double g = ends[i + 1];
        if (!(g - f > fraction_slack)) continue;
        const double span = end - start;
        const Interval range = ends.size() == 2 ? Interval{{start}, {end}}
                                                : Interval{{start + span * f}, {start + span * g}};
        auto on_a = trace_a->pcurve_over(options, f, g);
        if (!on_a) return std::unexpected(IntersectionError::Nurbs{on_a.error()});
        auto on_b = trace_b->pcurve_over(options, f, g);
        if (!on_b) return std::unexpected(IntersectionError::Nurbs{on_b.error()});
        pieces.push_back({TrimmedCurve{curve, range}, std::move(on_a->pcurve), std::move(on_b->pcurve),
                          larger_deviation(on_a->deviation, on_b->deviation)});
    }
    return pieces;
}

std::expected<AnalyticSurfaceIntersection, IntersectionError> plane_sphere(const Plane& plane, const Sphere& sphere,
                                                                           bool curved_first,
                                                                           const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    const Vector3& n = plane.frame.z_dir;
    const Point3& c = sphere.frame.origin;
    const double l = dot(c - plane.frame.origin, n);
    const double d = sphere.radius - std::fabs(l);
    if (d < -lin) return AnalyticSurfaceIntersection::Empty{};
    const Point3 foot = c - l * n;
    if (d <= lin) return AnalyticSurfaceIntersection::Point{foot};

    const Frame frame = Frame::from_xz(foot, plane.frame.x_dir, n);
    const Curve circle = Circle{Plane{frame}, std::sqrt(sphere.radius * sphere.radius - l * l)};
    return conic_sections(circle, plane, sphere, curved_first, options);
}

std::expected<AnalyticSurfaceIntersection, IntersectionError> plane_cylinder(const Plane& plane,
                                                                             const Cylinder& cylinder,
                                                                             bool curved_first,
                                                                             const IntersectionOptions& options) {
    return plane_cylinder(plane, cylinder, curved_first, options, SectionBound{cylinder.frame.origin, infinity});
}

std::expected<AnalyticSurfaceIntersection, IntersectionError> plane_cylinder(const Plane& plane,
                                                                             const Cylinder& cylinder,
                                                                             bool curved_first,
                                                                             const IntersectionOptions& options,
                                                                             const SectionBound& bound) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    const double ang = options.angular_tolerance;
    const Vector3& n = plane.frame.z_dir;
    const Vector3& a = cylinder.frame.z_dir;
    const Point3& q = cylinder.frame.origin;
    const double radius = cylinder.radius;
    const double g = dot(n, a);
    const double w = dot(plane.frame.origin - q, n);

    if (std::fabs(g) <= ang) {
        if (std::fabs(w) > radius + lin) return AnalyticSurfaceIntersection::Empty{};
        const Point3 middle = q + w * n;
        std::vector<Point3> origins;
        const bool tangential = std::fabs(w) >= radius - lin;
        if (tangential) {
            origins.push_back(middle);
        } else {
            const double h = std::sqrt(radius * radius - w * w);
            const Vector3 across = cross(a, n).normalized();
            origins.push_back(middle + h * across);
            origins.push_back(middle - h * across);
        }
        const auto [first, second] = ordered(plane, cylinder, curved_first);
        std::vector<AnalyticSection> all;
        for (const Point3& origin : origins) {
            const Curve line = Line{Axis{origin, a}, 1.0};
            auto sections = sections_for(line, first, second, options, 1.0);
            if (!sections) return std::unexpected(sections.error());
            for (AnalyticSection& section : *sections) {
                section.tangential = tangential;
                all.push_back(std::move(section));
            }
        }
        return AnalyticSurfaceIntersection::Sections{std::move(all)};
    }

    const Point3 center = q + (w / g) * a;
    // The section is an ellipse of radii r / |g| and r in the plane; where
    // they differ by no more than the tolerance it is the circle of radius r
    // about the axis's foot, drawn in the plane (not across the axis, which
    // a nearly square axis tilts off the plane by r sin of its angle).
    if (radius / std::fabs(g) - radius <= lin) {
        const Vector3 z = g < 0.0 ? -n : n;
        const Vector3 x = cylinder.frame.x_dir - dot(cylinder.frame.x_dir, z) * z;
        const Curve circle = Circle{Plane{Frame::from_xz(center, x, z)}, radius};
        return conic_sections(circle, plane, cylinder, curved_first, options);
    }
    if (std::isfinite(bound.radius)) {
        const double middle = dot(bound.centre - q, a);
        auto chords = slab_chords(plane, cylinder, middle - bound.radius, middle + bound.radius, chord_share * lin,
                                  curved_first, options);
        if (chords) return std::move(*chords);
    }
    const Vector3 minor = cross(a, n).normalized();
    const Vector3 major = cross(n, minor).normalized();
    const Curve ellipse = Ellipse{Frame::from_xy(center, major, minor), radius / std::fabs(g), radius};
    return conic_sections(ellipse, plane, cylinder, curved_first, options);
}

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> plane_ruled(
    const Plane& plane, const RuledSurface& ruled, bool curved_first, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const auto* circle = ruled.curve.get_if<Circle>();
    const double length = ruled.direction.length();
    if (circle == nullptr || !(length > 0.0)) return std::nullopt;
    const Vector3 along = ruled.direction / length;
    const Vector3& n = plane.frame.z_dir;
    if (std::fabs(dot(n, along)) > options.angular_tolerance) {
        return slanted_plane_ruled(plane, ruled, *circle, curved_first, options);
    }
    // The profile's signed distance from the plane, s + reach cos(t - peak):
    // the plane holds the rulings through the points where it is zero.
    const Frame& frame = circle->plane.frame;
    const double s = dot(frame.origin - plane.frame.origin, n);
    const double a = circle->radius * dot(frame.x_dir, n);
    const double b = circle->radius * dot(cross(frame.z_dir, frame.x_dir), n);
    const double reach = std::hypot(a, b);
    const double lin = options.linear_tolerance;
    // A profile in a plane parallel to the plane: no rulings to pick.
    if (reach <= lin) return std::nullopt;
    if (std::fabs(s) > reach + lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    const double peak = std::atan2(b, a);
    const bool tangential = std::fabs(s) >= reach - lin;
    std::vector<double> angles;
    if (tangential) {
        angles.push_back(s > 0.0 ? peak + std::numbers::pi : peak);
    } else {
        const double turn = std::acos(-s / reach);
        angles.push_back(peak + turn);
        angles.push_back(peak - turn);
    }
    const auto [first, second] = ordered(plane, ruled, curved_first);
    std::vector<AnalyticSection> all;
    for (const double angle : angles) {
        const Curve line = Line{Axis{circle->point_at(angle), along}, length};
        auto sections = sections_for(line, first, second, options, 1.0);
        if (!sections) return std::unexpected(sections.error());
        for (AnalyticSection& section : *sections) {
            section.tangential = tangential;
            all.push_back(std::move(section));
        }
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

}  // namespace vorel::geometry::dim3::intersections::analytic
