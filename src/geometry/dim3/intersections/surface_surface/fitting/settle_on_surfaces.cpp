#include "geometry/dim3/intersections/surface_surface/fitting/settle_on_surfaces.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "geometry/dim3/intersections/surface_surface/fitting/second_derivatives.h"
#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

namespace {

// Newton steps: a guess within the trace's gap (or a fitted piece's
// deviation) of the section converges quadratically, so a handful reach
// rounding; the rest only guard against a slow start.
constexpr int newton_steps = 8;
// A step whose 3D size (mm) falls below this share of the tolerance ends
// the iteration: the next one would move the point by rounding alone.
constexpr double settled_step = 1e-3;

double component(const Vector3& v, std::size_t row) { return row == 0 ? v.x : (row == 1 ? v.y : v.z); }

// Whether `value` lies in `range`, or the direction wraps.
bool is_within(double value, const Interval& range, bool wraps) {
    return wraps || (value >= range.start.value && value <= range.end.value);
}

// A wall swept along a straight direction has points for every v, its
// domain's [0, 1] being only where the extrusion ends: a section that ends
// on an end row settles there to within rounding on either side of it.
bool is_in_domain(const Surface& surface, double u, double v) {
    const SurfaceDomain domain = surface.domain();
    const SurfacePeriodicity periodicity = surface.periodicity();
    return is_within(u, domain.u, periodicity.period_u().has_value()) &&
           is_within(v, domain.v, periodicity.period_v().has_value() || surface.is<RuledSurface>());
}

TraceState state_of(const Surface& a, const Surface& b, const std::array<double, 4>& x) {
    const Point3 on_a = a.point_at(x[0], x[1]);
    const Point3 on_b = b.point_at(x[2], x[3]);
    return {x[0], x[1], x[2], x[3], midpoint(on_a, on_b), distance(on_a, on_b)};
}

// `to - from` rounded to whole periods where the direction wraps, else 0.
double whole_periods(double from, double to, const std::optional<double>& period) {
    if (!period || !(*period > 0.0)) return 0.0;
    return std::round((to - from) / *period) * *period;
}

}  // namespace

bool has_smooth_closed_form(const Surface& surface) {
    if (const auto* turned = surface.get_if<SurfaceOfRevolution>()) return is_smooth_profile(turned->curve);
    if (const auto* ruled = surface.get_if<RuledSurface>()) return is_smooth_profile(ruled->curve);
    return surface.is<Plane>() || surface.is<Cylinder>() || surface.is<Cone>() || surface.is<Sphere>() ||
           surface.is<Torus>();
}

namespace {

// Newton's method on a(u_a, v_a) = b(u_b, v_b) and a fourth equation, whose
// row of the Jacobian and residual `last_row` gives from the derivatives on
// `a` and the parameters, started from the guess's parameters; then the
// checks that `settled_on_surfaces` states. `guess_meets_last` says whether
// the guess meets the fourth equation already.
template <class LastRow>
std::optional<TraceState> newton_on_surfaces(const Surface& a, const Surface& b, const TraceState& guess,
                                             double tolerance, double reach, bool guess_meets_last,
                                             const LastRow& last_row) {
    std::array<double, 4> x{guess.u_a, guess.v_a, guess.u_b, guess.v_b};
    // A guess on both surfaces already (within the share `settled_step` of
    // the tolerance) and meeting the fourth equation stays where it is:
    // where the surfaces touch the system is singular, and a step taken from
    // rounding alone would slide the point along the section by far more
    // than the tolerance.
    const bool on_both = guess_meets_last && state_of(a, b, x).gap <= settled_step * tolerance;
    for (int step = 0; !on_both && step < newton_steps; ++step) {
        const SurfaceDerivatives da = a.point_and_derivative_at(x[0], x[1]);
        const SurfaceDerivatives db = b.point_and_derivative_at(x[2], x[3]);
        const Vector3 difference = da.point - db.point;
        const auto [row, residual] = last_row(da, x);
        support::SquareArray<4> jacobian{};
        for (std::size_t r = 0; r < 3; ++r) {
            jacobian[r] = {component(da.d_u, r), component(da.d_v, r), -component(db.d_u, r), -component(db.d_v, r)};
        }
        jacobian[3] = row;
        const auto delta = support::solve_fixed<4>(jacobian, {-difference.x, -difference.y, -difference.z, -residual});
        if (!delta) return std::nullopt;
        for (std::size_t i = 0; i < 4; ++i) x[i] += (*delta)[i];
        const double moved = ((*delta)[0] * da.d_u + (*delta)[1] * da.d_v).length() +
                             ((*delta)[2] * db.d_u + (*delta)[3] * db.d_v).length();
        if (!std::isfinite(moved)) return std::nullopt;
        if (moved <= settled_step * tolerance) break;
    }
    const TraceState state = state_of(a, b, x);
    if (!(state.gap <= tolerance) || !(distance(state.point, guess.point) <= reach)) return std::nullopt;
    if (!is_in_domain(a, x[0], x[1]) || !is_in_domain(b, x[2], x[3])) return std::nullopt;
    return state;
}

}  // namespace

std::optional<TraceState> settled_on_surfaces(const Surface& a, const Surface& b, const TraceState& guess,
                                              const Vector3& direction, double tolerance, double reach) {
    const auto across = [&](const SurfaceDerivatives& da, const std::array<double, 4>&) {
        return std::pair{std::array<double, 4>{dot(da.d_u, direction), dot(da.d_v, direction), 0.0, 0.0},
                         dot(da.point - guess.point, direction)};
    };
    return newton_on_surfaces(a, b, guess, tolerance, reach, true, across);
}

std::optional<TraceState> settled_on_row(const Surface& a, const Surface& b, const TraceState& guess, std::size_t index,
                                         double value, double tolerance, double reach) {
    if (index >= 4) return std::nullopt;
    const auto on_row = [&](const SurfaceDerivatives&, const std::array<double, 4>& x) {
        std::array<double, 4> row{0.0, 0.0, 0.0, 0.0};
        row[index] = 1.0;
        return std::pair{row, x[index] - value};
    };
    auto state = newton_on_surfaces(a, b, guess, tolerance, reach, guess.parameter(index) == value, on_row);
    if (!state) return std::nullopt;
    // The linear equation leaves the parameter within rounding of the row;
    // it is put on it exactly, so that the point's side of the row is
    // neither.
    state->parameter(index) = value;
    const Point3 on_a = a.point_at(state->u_a, state->v_a);
    const Point3 on_b = b.point_at(state->u_b, state->v_b);
    state->point = midpoint(on_a, on_b);
    state->gap = distance(on_a, on_b);
    if (!(state->gap <= tolerance)) return std::nullopt;
    return state;
}

namespace {

// The sine of the angle between the normals of `a` and `b` at the state's
// parameters; NaN where a normal vanishes.
double normal_sine(const Surface& a, const Surface& b, const TraceState& state) {
    const SurfaceDerivatives da = a.point_and_derivative_at(state.u_a, state.v_a);
    const SurfaceDerivatives db = b.point_and_derivative_at(state.u_b, state.v_b);
    const Vector3 na = cross(da.d_u, da.d_v);
    const Vector3 nb = cross(db.d_u, db.d_v);
    return cross(na, nb).length() / (na.length() * nb.length());
}

// Whether `settled` lies within `reach` (mm) of the trace point `from`
// across the section, as a point within `reach` of both surfaces may lie:
// where they meet at a small angle theta, such a point lies about
// reach / sin(theta) off the section (two tori that nearly touch meet at
// 1e-3 rad beside the touch, where a trace point 4e-10 mm off both lies
// 3e-7 mm off the section).
bool is_within_reach_across(const Surface& a, const Surface& b, const TraceState& settled, const Point3& from,
                            double reach) {
    const double moved = distance(settled.point, from);
    return moved <= reach || moved * normal_sine(a, b, settled) <= reach;
}

}  // namespace

Vector3 trace_heading(std::span<const TraceState> points, std::size_t i, bool closed) {
    const std::size_t n = points.size();
    if (i == 0 || i + 1 == n) {
        if (closed) return points[1].point - points[n - 2].point;
        return i == 0 ? points[1].point - points[0].point : points[n - 1].point - points[n - 2].point;
    }
    return points[i + 1].point - points[i - 1].point;
}

std::optional<std::vector<TraceState>> settled_trace(const Surface& a, const Surface& b,
                                                     std::span<const TraceState> points, bool closed, double tolerance,
                                                     double reach) {
    const std::size_t n = points.size();
    if (n < (closed ? 4u : 2u)) return std::nullopt;
    std::vector<TraceState> settled;
    settled.reserve(n);
    const std::size_t last = closed ? n - 1 : n;
    for (std::size_t i = 0; i < last; ++i) {
        // A point whose gap is not a number marks a trace gone wrong, which
        // settling must not hide.
        if (!std::isfinite(points[i].gap)) return std::nullopt;
        const Vector3 heading = trace_heading(points, i, closed);
        const double length = heading.length();
        if (!(length > 0.0)) return std::nullopt;
        auto state = settled_on_surfaces(a, b, points[i], heading / length, tolerance,
                                         std::numeric_limits<double>::infinity());
        if (!state || !is_within_reach_across(a, b, *state, points[i].point, reach)) return std::nullopt;
        settled.push_back(*state);
    }
    if (closed) {
        const TraceState& first = points.front();
        const TraceState& end = points.back();
        if (!(distance(first.point, end.point) <= reach)) return std::nullopt;
        TraceState repeat = settled.front();
        repeat.u_a += whole_periods(first.u_a, end.u_a, a.periodicity().period_u());
        repeat.v_a += whole_periods(first.v_a, end.v_a, a.periodicity().period_v());
        repeat.u_b += whole_periods(first.u_b, end.u_b, b.periodicity().period_u());
        repeat.v_b += whole_periods(first.v_b, end.v_b, b.periodicity().period_v());
        settled.push_back(repeat);
    }
    return settled;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
