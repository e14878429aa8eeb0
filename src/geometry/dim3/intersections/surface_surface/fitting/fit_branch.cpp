#include "geometry/dim3/intersections/surface_surface/fitting/fit_branch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "geometry/dim2/axis2.h"
#include "geometry/dim3/intersections/surface_surface/fitting/analytic_recognition.h"
#include "geometry/dim3/intersections/surface_surface/fitting/approximate_open_branch.h"
#include "geometry/dim3/intersections/surface_surface/fitting/hermite_section_fit.h"
#include "geometry/dim3/intersections/surface_surface/fitting/interpolate_closed_pcurve.h"
#include "geometry/dim3/intersections/surface_surface/fitting/settle_on_surfaces.h"
#include "geometry/dim3/intersections/surface_surface/fitting/surface_jet.h"
#include "geometry/dim3/intersections/surface_surface/fitting/synchronized_nurbs_fit.h"
#include "geometry/dim3/intersections/surface_surface/fitting/validate_fit.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

using geometry::nurbs::NurbsError;

// Total chord length (mm) at or below which a trace has no extent to fit.
constexpr double degenerate_length = 1e-9;
// Between surfaces with second derivatives (closed forms and NURBS
// surfaces) the section is followed to this share of the linear budget, as
// the sections of the pairs solved in closed form are: faces bounded by it
// then measure as the exact curve would.
constexpr double exact_fit_goal = 0.1;
// How far (in fit tolerances) settling may move a trace point, whose gap on
// the NURBS forms is within one: off both surfaces, so farther across the
// section where they meet at a small angle.
constexpr double settling_reach = 100.0;

// Single period steps that `unwrapped` takes after its jump: one settles
// the rounding of the jump; the cap only matters for values so large that
// adding a period no longer changes them.
constexpr int max_settling_steps = 4;

// c moved by whole periods to within half a period of q. The whole periods
// of the difference are jumped at once, so that a far outlier costs no long
// loop; the steps then settle the last period exactly as stepping all the
// way would, leaving a value exactly half a period away where it is. A
// period that is not finite and positive (a closed domain collapsed to
// nothing) or a quotient that overflows leaves c as it is.
double unwrapped(double c, double q, double period) {
    if (!std::isfinite(c) || !std::isfinite(q) || !is_usable_period(period)) return c;
    const double periods = std::trunc((q - c) / period);
    if (!std::isfinite(periods)) return c;
    c += periods * period;
    for (int step = 0; step < max_settling_steps && q > c + period / 2; ++step) c += period;
    for (int step = 0; step < max_settling_steps && c - period / 2 > q; ++step) c -= period;
    return c;
}

void unwrap_component(std::span<TraceState> points, std::size_t index, double period) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        double& c = points[i].parameter(index);
        c = unwrapped(c, points[i - 1].parameter(index), period);
    }
}

double orientation_key(const TraceState& s) { return 1e9 * s.u_a + 1e6 * s.v_a + 1e3 * s.u_b + s.v_b; }

// The parameters of a trace point on `surface`, refined from the previous
// point's; the first point of a NURBS surface is refined from the tracer's
// own parameters, which are the surface's: a section cut at the seam of a
// wall closed without wrapping starts on that seam, whose two ends name one
// point, and the tracer's value keeps the side the section runs on.
std::expected<Point2, NurbsError> projected(const Surface& surface, const Point3& point,
                                            const std::optional<Point2>& previous, Point2 traced, double tolerance) {
    if (previous) return surface.param_near(point, *previous, tolerance);
    if (surface.get_if<nurbs::NurbsSurface>() != nullptr) return surface.param_near(point, traced, tolerance);
    return surface.param_at(point);
}

// Replaces the tracer's parameters (on the NURBS forms) by those on the
// surfaces themselves, each point's projection started from the previous.
std::expected<void, NurbsError> project_onto_surfaces(const Surface& surface_a, const Surface& surface_b,
                                                      std::span<TraceState> points, double linear_tolerance) {
    std::optional<Point2> previous_a;
    std::optional<Point2> previous_b;
    for (TraceState& state : points) {
        const double tolerance = std::max(state.gap, linear_tolerance);
        auto on_a = projected(surface_a, state.point, previous_a, {state.u_a, state.v_a}, tolerance);
        if (!on_a) return std::unexpected(on_a.error());
        auto on_b = projected(surface_b, state.point, previous_b, {state.u_b, state.v_b}, tolerance);
        if (!on_b) return std::unexpected(on_b.error());
        state.u_a = on_a->x;
        state.v_a = on_a->y;
        state.u_b = on_b->x;
        state.v_b = on_b->y;
        previous_a = *on_a;
        previous_b = *on_b;
    }
    return {};
}

// The row v of `surface` that collapses to a point (a sphere's pole) within
// `tolerance` (mm) of the trace point, its u at `u_index`; none off every
// such row.
std::optional<double> pole_row(const Surface& surface, const TraceState& state, std::size_t u_index, double tolerance) {
    for (const double row : surface.degenerate_rows(dim2::Axis2::V)) {
        if (distance(surface.point_at(state.parameter(u_index), row), state.point) <= tolerance) return row;
    }
    return std::nullopt;
}

// An end of the trace on a row of `own` that collapses to a point (a
// sphere's pole) takes the collapsing parameter of its neighbour: the
// projection names the pole with any value there (u = 0 on a sphere), while
// the branch reaches it along its neighbour's meridian, so the pcurve ends
// where it runs rather than jumping along the collapsed row. An end counts
// as on the row where it lies within `tolerance` (mm) of the row's point:
// its projection may put it a few 1e-12 rad off the row, which names it
// with any value all the same. The parameters of `own` sit at `own_u` and
// the next index, those of `other` at the other pair.
std::expected<void, NurbsError> settle_pole_ends(const Surface& own, const Surface& other, std::span<TraceState> points,
                                                 std::size_t own_u, double tolerance) {
    if (points.size() < 2) return {};
    const std::size_t other_u = 2 - own_u;
    const auto settle = [&](TraceState& end, const TraceState& neighbour) -> std::expected<void, NurbsError> {
        const auto row = pole_row(own, end, own_u, tolerance);
        if (!row || pole_row(own, neighbour, own_u, tolerance)) return {};
        end.parameter(own_u) = neighbour.parameter(own_u);
        end.parameter(own_u + 1) = *row;
        // The end stands on the pole itself: a loop from the pole back to
        // it then closes exactly where its vertex is, rather than a few
        // 1e-10 mm apart as the march's two arrivals there lie. On the other
        // surface the end is the pole's own projection too, unless it lies
        // on a pole of that surface as well (settled there alike): the two
        // arrivals' projections lie as far apart on it as the arrivals do,
        // a few linear tolerances, and a loop from the pole back to it would
        // stay open in that surface's parameters.
        end.point = own.point_at(end.parameter(own_u), *row);
        if (pole_row(other, end, other_u, tolerance)) return {};
        const Point2 guess{end.parameter(other_u), end.parameter(other_u + 1)};
        auto on_other = other.param_near(end.point, guess, std::max(end.gap, tolerance));
        if (!on_other) return std::unexpected(on_other.error());
        end.parameter(other_u) = on_other->x;
        end.parameter(other_u + 1) = on_other->y;
        return {};
    };
    if (auto front = settle(points.front(), points[1]); !front) return front;
    return settle(points.back(), points[points.size() - 2]);
}

// A sample next to a pole whose gap exceeds this share of its distance to
// the pole names its place round the pole no closer than this (rad).
constexpr double pole_azimuth_blur = 1e-3;

// The samples next to an end of `points` on a row of `surface` that
// collapses to a point (a sphere's pole), its u at `u_index`, that lie so
// close to the pole that their gaps blur their u, given the u of the first
// sample past them. A point 2e-7 mm off the pole, within the fit tolerance
// of the section, may lie a hundredth of a radian round the pole from where
// the section passes: the end, which takes its neighbour's u, and the
// pcurve through that u would turn there, and a fit of the whole branch
// strays along it by many linear tolerances. The march lands such points
// where it steps onto the pole (the corrector stops once the gap is within
// the fit tolerance, and the surface's parameters run slow there). Their
// own points stay: moved round the pole by that angle they move by less
// than their gaps.
void sharpen_by_pole(const Surface& surface, std::span<TraceState> points, std::size_t u_index, double tolerance) {
    if (points.size() < 3) return;
    const auto sharpen = [&](const TraceState& end, auto first, auto last) {
        if (!pole_row(surface, end, u_index, tolerance)) return;
        const auto blurred = [&](const TraceState& state) {
            return state.gap > pole_azimuth_blur * distance(state.point, end.point);
        };
        const auto sharp = std::find_if_not(first, last, blurred);
        if (sharp == last) return;
        for (auto it = first; it != sharp; ++it) it->parameter(u_index) = sharp->parameter(u_index);
    };
    sharpen(points.front(), points.begin() + 1, points.end() - 1);
    sharpen(points.back(), points.rbegin() + 1, points.rend() - 1);
}

// Chord-length parameters from 0 to exactly 1.
std::expected<std::vector<double>, NurbsError> chord_parameters(std::span<const Point3> points) {
    std::vector<double> parameters(points.size(), 0.0);
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        length += distance(points[i], points[i - 1]);
        parameters[i] = length;
    }
    if (!(length > degenerate_length)) return std::unexpected(NurbsError::DegenerateInterpolationSamples{});
    for (double& t : parameters) t /= length;
    parameters.back() = 1.0;
    return parameters;
}

std::optional<RecognizedCurve> recognized(std::span<const Point3> points, bool closed, double tolerance) {
    if (closed || distance(points.front(), points.back()) <= tolerance) {
        return recognize_circle(points, closed, tolerance);
    }
    if (auto line = recognize_line(points, tolerance)) return line;
    return recognize_circle(points, closed, tolerance);
}

std::expected<SynchronizedNurbsFit, NurbsError> fitted(const Surface& surface_a, const Surface& surface_b,
                                                       std::span<const Point3> points, std::span<const Point2> uv_a,
                                                       std::span<const Point2> uv_b, std::span<const TraceState> trace,
                                                       std::span<const double> parameters, bool closed,
                                                       const IntersectionOptions& options) {
    if (!closed) {
        return approximate_open_branch(surface_a, surface_b, points, uv_a, uv_b, trace, parameters,
                                       options.fit_tolerance, options.simplification_tolerance);
    }
    auto curve = nurbs::NurbsCurve::interpolate_with_parameters(points, parameters);
    if (!curve) return std::unexpected(curve.error());
    auto pcurve_a = interpolate_closed_pcurve(uv_a, parameters);
    if (!pcurve_a) return std::unexpected(pcurve_a.error());
    auto pcurve_b = interpolate_closed_pcurve(uv_b, parameters);
    if (!pcurve_b) return std::unexpected(pcurve_b.error());
    return SynchronizedNurbsFit{std::move(*curve), std::move(*pcurve_a), std::move(*pcurve_b)};
}

// The 3D curve with its interval and the two pcurves of a branch.
struct CurveSet {
    TrimmedCurve curve;
    dim2::TrimmedCurve2 pcurve_a;
    dim2::TrimmedCurve2 pcurve_b;
};

// The largest gap of the trace; infinite when a gap is not a number.
double largest_gap(std::span<const TraceState> points) {
    double largest = 0.0;
    for (const TraceState& state : points) {
        if (std::isnan(state.gap)) return std::numeric_limits<double>::infinity();
        largest = std::max(largest, state.gap);
    }
    return largest;
}

// Whether a section is settled on both surfaces and followed exactly: on
// two closed forms always; on a NURBS surface (or a NURBS profile turned)
// too, unless the trace runs over a collapsed row (a pole). A NURBS trace
// keeps the gap of the forms it was traced on, so settling would move a
// point there, and on a pole
// the row's parameter is free: Newton's step would slide it along the row
// by rounding alone.
bool can_follow_exactly(const Surface& surface_a, const Surface& surface_b, std::span<const TraceState> points,
                        double tolerance) {
    if (has_smooth_closed_form(surface_a) && has_smooth_closed_form(surface_b)) return true;
    if (!has_surface_jet(surface_a) || !has_surface_jet(surface_b)) return false;
    return std::ranges::none_of(points, [&](const TraceState& state) {
        return pole_row(surface_a, state, 0, tolerance) || pole_row(surface_b, state, 2, tolerance);
    });
}

}  // namespace

void unwrap_surface_parameters(std::span<TraceState> points, const SurfacePeriodicity& periodicity, std::size_t u_index,
                               std::size_t v_index) {
    if (const auto period = periodicity.period_u()) unwrap_component(points, u_index, *period);
    if (const auto period = periodicity.period_v()) unwrap_component(points, v_index, *period);
}

std::expected<SurfaceIntersectionBranch, NurbsError> fit_branch(const Surface& surface_a, const Surface& surface_b,
                                                                std::vector<TraceState> points, bool closed,
                                                                const IntersectionOptions& options) {
    if (points.empty()) return std::unexpected(NurbsError::InsufficientInterpolationPoints{2, 0});
    if (orientation_key(points.front()) > orientation_key(points.back())) std::ranges::reverse(points);
    if (auto projected = project_onto_surfaces(surface_a, surface_b, points, options.linear_tolerance); !projected) {
        return std::unexpected(projected.error());
    }
    // A loop through a pole leaves it and comes back to it along two
    // meridians half a turn apart (the march ends on a pole, so a loop
    // through one starts there): no closed pcurve runs through the pole,
    // and the loop is fitted from the pole back to it.
    if (closed && (pole_row(surface_a, points.front(), 0, options.linear_tolerance) ||
                   pole_row(surface_b, points.front(), 2, options.linear_tolerance))) {
        closed = false;
    }
    sharpen_by_pole(surface_a, points, 0, options.linear_tolerance);
    sharpen_by_pole(surface_b, points, 2, options.linear_tolerance);
    for (const std::size_t own_u : {std::size_t{0}, std::size_t{2}}) {
        const Surface& own = own_u == 0 ? surface_a : surface_b;
        const Surface& other = own_u == 0 ? surface_b : surface_a;
        if (auto settled = settle_pole_ends(own, other, points, own_u, options.linear_tolerance); !settled) {
            return std::unexpected(settled.error());
        }
    }
    unwrap_surface_parameters(points, surface_a.periodicity(), 0, 1);
    unwrap_surface_parameters(points, surface_b.periodicity(), 2, 3);
    const double goal = exact_fit_goal * std::min(options.simplification_tolerance, options.linear_tolerance);
    bool settled = false;
    if (can_follow_exactly(surface_a, surface_b, points, options.linear_tolerance)) {
        if (auto on_both = settled_trace(surface_a, surface_b, points, closed, goal,
                                         settling_reach * options.fit_tolerance)) {
            points = std::move(*on_both);
            settled = true;
        }
    }

    std::vector<Point3> xyz;
    std::vector<Point2> uv_a;
    std::vector<Point2> uv_b;
    for (const TraceState& state : points) {
        xyz.push_back(state.point);
        uv_a.push_back({state.u_a, state.v_a});
        uv_b.push_back({state.u_b, state.v_b});
    }
    if (points.size() < 2) return std::unexpected(NurbsError::InsufficientInterpolationPoints{2, points.size()});
    auto parameters = chord_parameters(xyz);
    if (!parameters) return std::unexpected(parameters.error());

    const double s = options.simplification_tolerance;
    std::optional<RecognizedCurve> recognition;
    if (options.recognize_analytic) {
        recognition = recognized(xyz, closed, s);
        if (recognition) *parameters = recognition->parameters;
    }

    // A section followed exactly is checked at its trace points and at the
    // points it added, on its own parameters.
    std::optional<HermiteSectionFit> exact;
    if (settled) exact = hermite_section_fit(surface_a, surface_b, points, closed, goal);
    auto fit = exact ? std::expected<SynchronizedNurbsFit, NurbsError>(exact->fit)
                     : fitted(surface_a, surface_b, xyz, uv_a, uv_b, points, *parameters, closed, options);
    if (!fit) return std::unexpected(fit.error());
    if (exact) {
        *parameters = exact->parameters;
        uv_a.clear();
        uv_b.clear();
        for (const TraceState& state : exact->samples) {
            uv_a.push_back({state.u_a, state.v_a});
            uv_b.push_back({state.u_b, state.v_b});
        }
    }
    const std::span<const TraceState> checked = exact ? std::span<const TraceState>(exact->samples) : points;

    const auto deviation_of = [&](const CurveSet& set) {
        return validate_fit(surface_a, surface_b, set.curve, set.pcurve_a, set.pcurve_b, checked, *parameters);
    };
    CurveSet chosen{TrimmedCurve{Curve{fit->curve}, Interval{{0.0}, {1.0}}}, dim2::TrimmedCurve2::whole(fit->pcurve_a),
                    dim2::TrimmedCurve2::whole(fit->pcurve_b)};
    double deviation = 0.0;
    if (options.recognize_analytic) {
        CurveSet candidate{recognition ? TrimmedCurve{recognition->curve, recognition->interval} : chosen.curve,
                           simplified_pcurve(fit->pcurve_a, uv_a, *parameters, s),
                           simplified_pcurve(fit->pcurve_b, uv_b, *parameters, s)};
        const double candidate_deviation = deviation_of(candidate);
        // A recognised shape only replaces a fit that it matches: a short arc
        // bows off its chord by less than the simplification tolerance, and
        // taken as a line it would move both faces' boundaries by that much,
        // enough to upset the volumes of every Boolean built on it.
        const double fit_deviation = deviation_of(chosen);
        if (candidate_deviation <= s && candidate_deviation <= std::max(fit_deviation, options.fit_tolerance)) {
            chosen = std::move(candidate);
            deviation = candidate_deviation;
        } else {
            deviation = fit_deviation;
        }
    } else {
        deviation = deviation_of(chosen);
    }

    SurfaceIntersectionBranch branch{std::move(chosen.curve),
                                     {},
                                     std::move(chosen.pcurve_a),
                                     std::move(chosen.pcurve_b)};
    branch.samples.reserve(points.size());
    for (const TraceState& state : points) {
        branch.samples.push_back({state.point, {state.u_a, state.v_a}, {state.u_b, state.v_b}, state.gap, false});
    }
    branch.max_gap = largest_gap(points);
    branch.deviation = deviation;
    branch.accepted = branch.max_gap <= options.fit_tolerance && deviation <= s;
    branch.closed = closed;
    branch.tangential = false;
    return branch;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
