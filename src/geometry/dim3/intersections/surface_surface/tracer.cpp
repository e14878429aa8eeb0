#include "geometry/dim3/intersections/surface_surface/tracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

#include "geometry/dim2/axis2.h"
#include "geometry/dim3/intersections/surface_surface/closed_period.h"
#include "geometry/dim3/nurbs/prepared_nurbs_surface.h"
#include "geometry/nearest_on_segment.h"
#include "support/float_order.h"
#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using Params = ParameterVector;
// The marching evaluates both surfaces several times per step, through
// forms prepared once per trace.
using Evaluator = nurbs::PreparedNurbsSurface;

struct PreparedPair {
    Evaluator a;
    Evaluator b;
};

// A seed parameter within this share of the period from either end of its
// domain sits on the seam.
constexpr double seam_slack = 1e-9;
// Backtracking factors of the damped Newton steps: 1, 1/2, ..., 1/128.
constexpr int damping_trials = 8;

// Per parameter (u_a, v_a, u_b, v_b): the knot domain and the period of a
// direction in which the surface closes.
struct Domains {
    std::array<double, 4> start{};
    std::array<double, 4> end{};
    std::array<std::optional<double>, 4> period{};
};

Domains domains_of(const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, double tolerance) {
    const std::array<std::pair<double, double>, 4> ranges{a.domain_u(), a.domain_v(), b.domain_u(), b.domain_v()};
    Domains domains;
    for (std::size_t i = 0; i < 4; ++i) {
        domains.start[i] = ranges[i].first;
        domains.end[i] = ranges[i].second;
    }
    domains.period = {closed_period(a, dim2::Axis2::U, tolerance), closed_period(a, dim2::Axis2::V, tolerance),
                      closed_period(b, dim2::Axis2::U, tolerance), closed_period(b, dim2::Axis2::V, tolerance)};
    return domains;
}

Params params_of(const TraceState& state) { return {state.u_a, state.v_a, state.u_b, state.v_b}; }

// The parameter distance from a state to the seed, where the seed sits on
// a seam taken to the nearer of its two sides: the surfaces' seams need not
// be crossed in the same step, so a state back at the seed may still hold
// the parameter of the far side of a seam that the other surface has
// wrapped already.
double distance_to_seed(const TraceState& state, const TraceState& seed, const Domains& domains) {
    const Params p = params_of(state);
    const Params q = params_of(seed);
    double sum = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        double d = std::abs(p[i] - q[i]);
        if (const auto& period = domains.period[i]; period && *period > 0.0) {
            const double slack = seam_slack * *period;
            if (std::abs(q[i] - domains.start[i]) <= slack) d = std::min(d, std::abs(p[i] - (q[i] + *period)));
            if (std::abs(q[i] - domains.end[i]) <= slack) d = std::min(d, std::abs(p[i] - (q[i] - *period)));
        }
        sum += d * d;
    }
    return std::sqrt(sum);
}

double dot4(const Params& a, const Params& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

double norm4(const Params& a) { return std::sqrt(dot4(a, a)); }

// p + s d, each parameter clamped into its domain (NaN stays NaN).
Params clamped_step(const Params& p, double s, const Params& d, const Domains& domains) {
    Params q{};
    for (std::size_t i = 0; i < 4; ++i) {
        q[i] = support::clamp_keep_nan(p[i] + s * d[i], domains.start[i], domains.end[i]);
    }
    return q;
}

TraceState state_at(const Evaluator& a, const Evaluator& b, const Params& p) {
    const Point3 on_a = a.point_at(p[0], p[1]);
    const Point3 on_b = b.point_at(p[2], p[3]);
    return {p[0], p[1], p[2], p[3], midpoint(on_a, on_b), distance(on_a, on_b)};
}

// Both surfaces' points and derivatives at p, and the difference S_a - S_b.
struct PairEvaluation {
    SurfaceDerivatives a;
    SurfaceDerivatives b;
    Vector3 difference;
};

PairEvaluation evaluate(const Evaluator& a, const Evaluator& b, const Params& p) {
    PairEvaluation e{a.point_and_derivative_at(p[0], p[1]), b.point_and_derivative_at(p[2], p[3]), {}};
    e.difference = e.a.point - e.b.point;
    return e;
}

double gap_at(const Evaluator& a, const Evaluator& b, const Params& p) {
    return distance(a.point_at(p[0], p[1]), b.point_at(p[2], p[3]));
}

double component(const Vector3& v, std::size_t row) { return row == 0 ? v.x : (row == 1 ? v.y : v.z); }

// Column j of the Jacobian of S_a - S_b over (u_a, v_a, u_b, v_b).
Vector3 jacobian_column(const PairEvaluation& e, std::size_t j) {
    switch (j) {
        case 0: return e.a.d_u;
        case 1: return e.a.d_v;
        case 2: return -e.b.d_u;
        default: return -e.b.d_v;
    }
}

// The first of the damped points c + lambda delta (clamped), lambda = 1,
// 1/2, ..., 1/128, whose merit is strictly below m0, with |lambda delta|.
template <class Merit>
std::optional<std::pair<Params, double>> damped_step(const Params& c, const Params& delta, double m0,
                                                     const Domains& domains, const Merit& merit) {
    double lambda = 1.0;
    for (int trial = 0; trial < damping_trials; ++trial) {
        const Params next = clamped_step(c, lambda, delta, domains);
        if (merit(next) < m0) return std::pair{next, lambda * norm4(delta)};
        lambda *= 0.5;
    }
    return std::nullopt;
}

// Newton's method from the predicted point q onto the intersection, held
// on the hyperplane through q normal to tau.
std::optional<Params> correct(const Evaluator& a, const Evaluator& b, const Params& q, const Params& tau,
                              const Domains& domains, const IntersectionOptions& options) {
    const auto offset = [&](const Params& c) {
        return dot4({c[0] - q[0], c[1] - q[1], c[2] - q[2], c[3] - q[3]}, tau);
    };
    const auto merit = [&](const Params& c) { return gap_at(a, b, c) + std::fabs(offset(c)); };
    Params c = q;
    for (std::size_t iteration = 0; iteration < options.max_newton_iterations; ++iteration) {
        const PairEvaluation e = evaluate(a, b, c);
        const double gap = e.difference.length();
        const double g = offset(c);
        if (gap <= options.fit_tolerance && std::fabs(g) <= options.step_tolerance) return c;
        support::SquareArray<4> jacobian{};
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t j = 0; j < 4; ++j) jacobian[row][j] = component(jacobian_column(e, j), row);
        }
        jacobian[3] = tau;
        const auto delta = support::solve_fixed<4>(jacobian, {-e.difference.x, -e.difference.y, -e.difference.z, -g});
        if (!delta) return std::nullopt;
        const auto step = damped_step(c, *delta, gap + std::fabs(g), domains, merit);
        if (!step) return std::nullopt;
        c = step->first;
        if (step->second <= options.step_tolerance) break;
    }
    if (gap_at(a, b, c) <= options.fit_tolerance) return c;
    return std::nullopt;
}

// The parameter of q nearest to a bound of its domain (the earlier one on
// equal distances) and that bound (the start on a tie).
std::pair<std::size_t, double> nearest_bound(const Params& q, const Domains& domains) {
    std::size_t best = 0;
    double best_distance = std::numeric_limits<double>::infinity();
    double bound = domains.start[0];
    for (std::size_t i = 0; i < 4; ++i) {
        const double to_start = std::fabs(q[i] - domains.start[i]);
        const double to_end = std::fabs(q[i] - domains.end[i]);
        const double nearest = std::min(to_start, to_end);
        if (nearest < best_distance) {
            best = i;
            best_distance = nearest;
            bound = to_start <= to_end ? domains.start[i] : domains.end[i];
        }
    }
    return {best, bound};
}

// Lands the predicted point q on the domain boundary: the parameter nearest
// to a bound is fixed there and the other three solve S_a = S_b by Newton.
std::optional<Params> land(const Evaluator& a, const Evaluator& b, Params q, const Domains& domains,
                           const IntersectionOptions& options) {
    const auto [fixed, bound] = nearest_bound(q, domains);
    q[fixed] = bound;
    std::array<std::size_t, 3> free{};
    for (std::size_t i = 0, k = 0; i < 4; ++i) {
        if (i != fixed) free[k++] = i;
    }
    const auto merit = [&](const Params& c) { return gap_at(a, b, c); };
    Params c = q;
    for (std::size_t iteration = 0; iteration < options.max_newton_iterations; ++iteration) {
        const PairEvaluation e = evaluate(a, b, c);
        const double gap = e.difference.length();
        if (gap <= options.fit_tolerance) return c;
        support::SquareArray<3> jacobian{};
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t k = 0; k < 3; ++k) jacobian[row][k] = component(jacobian_column(e, free[k]), row);
        }
        const auto solved = support::solve3(jacobian, {-e.difference.x, -e.difference.y, -e.difference.z});
        if (!solved) return std::nullopt;
        Params delta{};
        for (std::size_t k = 0; k < 3; ++k) delta[free[k]] = (*solved)[k];
        const auto step = damped_step(c, delta, gap, domains, merit);
        if (!step) return std::nullopt;
        c = step->first;
        if (step->second <= options.step_tolerance) break;
    }
    if (gap_at(a, b, c) <= options.fit_tolerance) return c;
    return std::nullopt;
}

// How far (in the joint parameter space) p may move along tau before a
// parameter leaves its domain; infinity when none limits, never below 0.
double boundary_distance(const Params& p, const Params& tau, const Domains& domains, double tolerance) {
    double limit = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < 4; ++i) {
        double t_i = 0.0;
        if (tau[i] > tolerance) {
            t_i = (domains.end[i] - p[i]) / tau[i];
        } else if (tau[i] < -tolerance) {
            t_i = (domains.start[i] - p[i]) / tau[i];
        } else {
            continue;
        }
        limit = support::min_ignoring_nan(limit, t_i);
    }
    return std::max(limit, 0.0);
}

// p with every parameter that sits on its bound and heads out moved by one
// period; absent when such a parameter's direction does not wrap, or when
// none heads out (there is no way on).
std::optional<Params> wrapped_at_seam(Params p, const Params& tau, const Domains& domains, double tolerance) {
    bool wrapped = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const bool out_at_end = tau[i] > tolerance && std::fabs(p[i] - domains.end[i]) <= tolerance;
        const bool out_at_start = tau[i] < -tolerance && std::fabs(p[i] - domains.start[i]) <= tolerance;
        if (!out_at_end && !out_at_start) continue;
        if (!domains.period[i]) return std::nullopt;
        p[i] += out_at_end ? -*domains.period[i] : *domains.period[i];
        wrapped = true;
    }
    if (!wrapped) return std::nullopt;
    return p;
}

// The point q landed on the bound its step ran into, when it then stands
// on that bound within the step tolerance; none otherwise.
std::optional<Params> land_on_bound(const PreparedPair& prepared, const Params& q, const Params& tau,
                                    const Domains& domains, const IntersectionOptions& options) {
    const auto landed = land(prepared.a, prepared.b, q, domains, options);
    if (!landed || boundary_distance(*landed, tau, domains, options.step_tolerance) > options.step_tolerance) {
        return std::nullopt;
    }
    return landed;
}

// Whether p lies within `tolerance` of an end of a domain whose row there
// collapses to one point (within `length`, mm): a sphere's pole, where the
// collapsed direction turns freely and a step may move the parameters
// without moving the point.
bool is_on_collapsed_bound(const PreparedPair& prepared, const Params& p, const Domains& domains, double tolerance,
                           double length) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (domains.period[i]) continue;
        if (!(std::abs(p[i] - domains.start[i]) <= tolerance || std::abs(p[i] - domains.end[i]) <= tolerance)) continue;
        const Evaluator& surface = i < 2 ? prepared.a : prepared.b;
        const std::size_t other = i % 2 == 0 ? i + 1 : i - 1;
        const auto at = [&](double x) { return i % 2 == 0 ? surface.point_at(p[i], x) : surface.point_at(x, p[i]); };
        const double lo = domains.start[other];
        const double hi = domains.end[other];
        const Point3 middle = at(0.5 * (lo + hi));
        if (distance(at(lo), middle) <= length && distance(at(hi), middle) <= length) return true;
    }
    return false;
}

// Newton steps that settle an end on a bound; each must shrink the gap.
constexpr int settling_steps = 8;
// How far (in linear tolerances) an end may move as it settles on a bound:
// landed within the fit tolerance of both surfaces, it lies that far over
// the sine of the angle at which the bound's row meets the other surface
// from the exact crossing. The least such sine settled on is its inverse: a
// row that only touches the other surface (a cylinder lying under a face
// along a line meets the face's edges so) has no crossing to settle on, only
// a touch point that the landing finds to about the root of the tolerance.
constexpr double settling_reach = 1000.0;
constexpr double least_crossing_sine = 1.0 / settling_reach;

// The sine of the angle at which the row of parameter `held` (a row of the
// first surface for 0 and 1, of the second for 2 and 3) meets the other
// surface at p; 0 where either direction vanishes.
double row_crossing_sine(const PreparedPair& prepared, const Params& p, std::size_t held) {
    const PairEvaluation e = evaluate(prepared.a, prepared.b, p);
    const bool on_a = held < 2;
    const SurfaceDerivatives& own = on_a ? e.a : e.b;
    const SurfaceDerivatives& other = on_a ? e.b : e.a;
    const Vector3 along = held % 2 == 0 ? own.d_v : own.d_u;
    const Vector3 normal = cross(other.d_u, other.d_v);
    const double lengths = along.length() * normal.length();
    return lengths > 0.0 ? std::fabs(dot(along, normal)) / lengths : 0.0;
}

// The index of the one parameter of p held at a bound of a domain that does
// not wrap; absent when none or more than one is.
std::optional<std::size_t> held_bound(const Params& p, const Domains& domains) {
    std::optional<std::size_t> held;
    for (std::size_t i = 0; i < 4; ++i) {
        if (domains.period[i] || (p[i] != domains.start[i] && p[i] != domains.end[i])) continue;
        if (held) return std::nullopt;
        held = i;
    }
    return held;
}

// A trace's end that stands on a bound moved onto the exact point where
// the section crosses the bound's row. A landing stops within the fit
// tolerance of both surfaces, which along the row can put it many linear
// tolerances from that crossing; on a wall swept along a spine the row is
// the face's boundary edge, whose own contact with the other face lies at
// the crossing, and the section would end at a point of its own beside it.
// The bound held, the other three parameters solve S_a = S_b by Newton's
// method. An end within the linear tolerance of the crossing stays: it meets
// the edge's contact as it is, as does the end of the section on the face
// across that edge, landed alike. So does an end on a row that collapses to
// a point (a sphere's pole), on two bounds, one that does not settle within
// reach, or one where the row meets the other surface at less than the
// least crossing angle.
void settle_on_bound(const PreparedPair& prepared, TraceState& end, const Domains& domains,
                     const IntersectionOptions& options) {
    const auto held = held_bound(params_of(end), domains);
    if (!held) return;
    if (is_on_collapsed_bound(prepared, params_of(end), domains, 0.0, options.linear_tolerance)) return;
    std::array<std::size_t, 3> free{};
    for (std::size_t i = 0, k = 0; i < 4; ++i) {
        if (i != *held) free[k++] = i;
    }
    Params best = params_of(end);
    double best_gap = end.gap;
    for (int step = 0; step < settling_steps && best_gap > 0.0; ++step) {
        const PairEvaluation e = evaluate(prepared.a, prepared.b, best);
        support::SquareArray<3> jacobian{};
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t k = 0; k < 3; ++k) jacobian[row][k] = component(jacobian_column(e, free[k]), row);
        }
        const auto solved = support::solve3(jacobian, {-e.difference.x, -e.difference.y, -e.difference.z});
        if (!solved) break;
        Params delta{};
        for (std::size_t k = 0; k < 3; ++k) delta[free[k]] = (*solved)[k];
        const Params next = clamped_step(best, 1.0, delta, domains);
        const double gap = gap_at(prepared.a, prepared.b, next);
        if (!(gap < best_gap)) break;
        best = next;
        best_gap = gap;
    }
    const TraceState settled = state_at(prepared.a, prepared.b, best);
    const double moved = distance(settled.point, end.point);
    if (settled.gap < end.gap && moved > options.linear_tolerance &&
        moved <= settling_reach * options.linear_tolerance &&
        row_crossing_sine(prepared, best, *held) >= least_crossing_sine) {
        end = settled;
    }
}

// Whether the point at p lies within `length` (mm) of a bound of a domain
// whose row there collapses to one point (a sphere's pole), whatever its
// parameter: next to a pole the parameter along the row turns fast and a
// march may stall a few nanometres short of the pole without reaching its
// bound.
bool stands_on_pole(const PreparedPair& prepared, const Params& p, const Domains& domains, double length) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (domains.period[i]) continue;
        const Evaluator& surface = i < 2 ? prepared.a : prepared.b;
        const std::size_t other = i % 2 == 0 ? i + 1 : i - 1;
        const auto at = [&](double x, double y) {
            return i % 2 == 0 ? surface.point_at(x, y) : surface.point_at(y, x);
        };
        const Point3 here = at(p[i], p[other]);
        for (const double bound : {domains.start[i], domains.end[i]}) {
            const Point3 pole = at(bound, p[other]);
            if (!(distance(here, pole) <= length)) continue;
            const double lo = domains.start[other];
            const double hi = domains.end[other];
            if (distance(at(bound, lo), pole) <= length && distance(at(bound, hi), pole) <= length &&
                distance(at(bound, 0.5 * (lo + hi)), pole) <= length) {
                return true;
            }
        }
    }
    return false;
}

// The least cosine of the angle (about 18 degrees) by which the curve's 3D
// tangent N_a x N_b may turn over one step; a step that turns it farther is
// halved. Where a section nearly crosses itself (two tori that nearly
// touch), it opens into two turns that pass within a small gap: a step
// longer than that gap reaches across it onto the other turn, where
// N_a x N_b points nearly against the way the march came, and a step that
// cuts a tight turn short lands on the wrong side of it. Measured in space,
// the turn does not see the parameters spinning about a pole.
constexpr double least_step_turn_cosine = 0.95;

// Whether the tangent turns too far over the step from `from` (at p) to
// `to` (at q); not where either is unknown (the march then stalls on the
// lost tangent), nor where p or q stands on a pole, where a normal is the
// cross product of a derivative that vanishes but for rounding, which may
// point either way.
bool turns_too_far(const PreparedPair& prepared, const Domains& domains, const Params& p, const Params& q,
                   const std::optional<SectionTangent>& from, const std::optional<SectionTangent>& to, double length) {
    return from && to && dot(from->direction, to->direction) < least_step_turn_cosine &&
           !stands_on_pole(prepared, p, domains, length) && !stands_on_pole(prepared, q, domains, length);
}

// How far (in linear tolerances) from a pole a march may stall and still
// be taken to reach it, as far as an end may settle on a bound. Beside a
// pole the tangent turns along the collapsed row, and a corrected step that
// lands a few nanometres short of the pole (a march onto a ball's pole on a
// lofted wall stopped 1.2 tolerances off it) leaves the march circling the
// pole in steps that fail.
constexpr double pole_landing_reach = 1000.0;

// The state on a pole (a bound of a domain whose row collapses to one
// point, a sphere's pole) within `reach` (mm) of p and nearer to it than
// `previous`, when the pole lies on the other surface within the fit
// tolerance: the other surface's parameters move from p's onto the pole by
// Gauss-Newton steps. None otherwise.
std::optional<TraceState> pole_landing(const PreparedPair& prepared, const Params& p, const Point3& previous,
                                       const Domains& domains, double reach, const IntersectionOptions& options) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (domains.period[i]) continue;
        const Evaluator& own = i < 2 ? prepared.a : prepared.b;
        const Evaluator& other = i < 2 ? prepared.b : prepared.a;
        const std::size_t along = i % 2 == 0 ? i + 1 : i - 1;
        const std::size_t first = i < 2 ? 2 : 0;
        const auto at = [&](double x, double y) { return i % 2 == 0 ? own.point_at(x, y) : own.point_at(y, x); };
        const Point3 here = at(p[i], p[along]);
        for (const double bound : {domains.start[i], domains.end[i]}) {
            const Point3 pole = at(bound, p[along]);
            if (!(distance(here, pole) <= reach) || !(distance(here, pole) < distance(previous, pole))) continue;
            const double lo = domains.start[along];
            const double hi = domains.end[along];
            if (!(distance(at(bound, lo), pole) <= options.linear_tolerance &&
                  distance(at(bound, hi), pole) <= options.linear_tolerance &&
                  distance(at(bound, 0.5 * (lo + hi)), pole) <= options.linear_tolerance)) {
                continue;
            }
            Params q = p;
            q[i] = bound;
            for (std::size_t iteration = 0; iteration < options.max_newton_iterations; ++iteration) {
                const SurfaceDerivatives sd = other.point_and_derivative_at(q[first], q[first + 1]);
                const Vector3 r = pole - sd.point;
                const support::SquareArray<2> normal{
                    {{dot(sd.d_u, sd.d_u), dot(sd.d_u, sd.d_v)}, {dot(sd.d_u, sd.d_v), dot(sd.d_v, sd.d_v)}}};
                const auto step = support::solve2(normal, {dot(sd.d_u, r), dot(sd.d_v, r)});
                if (!step) break;
                Params delta{};
                delta[first] = (*step)[0];
                delta[first + 1] = (*step)[1];
                const Params moved = clamped_step(q, 1.0, delta, domains);
                const double length = std::hypot(moved[first] - q[first], moved[first + 1] - q[first + 1]);
                q = moved;
                if (length <= options.step_tolerance) break;
            }
            const TraceState landed = state_at(prepared.a, prepared.b, q);
            if (landed.gap <= options.fit_tolerance) return landed;
        }
    }
    return std::nullopt;
}

// Whether a step of size s may be taken: at least the minimum step, or a
// step cut short by the boundary that still moves. False for NaN sizes.
bool can_step(double s, double t, double h, const IntersectionOptions& options) {
    return s >= options.min_step || (s > options.step_tolerance && t <= h);
}

// How far (as a share of the step's chord) the seed may lie off the chord
// of the step that closes a loop: a step turns the tangent by at most about
// 18 degrees, so the curve bows off its chord by less than a twentieth of
// it. A return to the seed counted within a ball of the chord's size about
// the new point would take the far turn of a near touch (two tori that
// nearly touch, whose section passes the seed again within a small gap)
// for the seed's own and close the loop across the gap.
constexpr double closing_chord_share = 0.25;

// Whether the step from `last` to the new state closes the loop back to
// the seed: it passes the seed, by its point along the chord and its
// parameters.
bool closes_loop(const TraceState& state, const TraceState& last, const TraceState& seed, double chord,
                 const Params& tau, const Params& tau0, const Domains& domains, const IntersectionOptions& options) {
    return distance_to_segment(seed.point, last.point, state.point) <=
               closing_chord_share * chord + 10.0 * options.linear_tolerance &&
           distance_to_seed(state, seed, domains) <= 1.5 * parameter_distance(state, last) + options.step_tolerance &&
           dot4(tau, tau0) > 0.9;
}

// Points a trace must hold before the return to the seed is tested.
constexpr std::size_t min_points_before_closure = 9;

// Whether `end` stands within `tolerance` on an end of a domain that does
// not wrap and `seed` within `gap` (or `tolerance`) on the same end: a seed
// found where the section touches a bound lies on it only as closely as the
// seed search settles (2e-9 off a plane patch's edge, in mm).
bool share_bound(const TraceState& end, const TraceState& seed, const Domains& domains, double tolerance, double gap) {
    const Params p = params_of(end);
    const Params q = params_of(seed);
    for (std::size_t i = 0; i < 4; ++i) {
        if (domains.period[i]) continue;
        for (const double bound : {domains.start[i], domains.end[i]}) {
            if (std::abs(p[i] - bound) <= tolerance && std::abs(q[i] - bound) <= std::max(tolerance, gap)) {
                return true;
            }
        }
    }
    return false;
}

// Whether a march that stopped on a bound it cannot wrap across, heading
// as it left the seed, stopped short of the seed on that same bound by less
// than the step `h` it would take next, with the seed ahead on the line of
// its last step within the tolerance of `closes_loop` off it: the chord on
// to the seed follows the section, and the march has come round. A section
// that touches the bound at the seed (a circle whose extreme point lies on
// a patch's edge, or pokes past it by less than the tolerance) comes back
// in steps that each end about half way to the bound, never passing the
// seed as `closes_loop` asks, and stops on the bound short of it; marched
// the other way as well, the loop would be taken round twice.
bool stops_at_seed(const std::vector<TraceState>& points, const TraceState& seed, const Params& tau, const Params& tau0,
                   double h, const Domains& domains, const IntersectionOptions& options) {
    if (points.size() < min_points_before_closure) return false;
    const TraceState& end = points.back();
    const TraceState& last = points[points.size() - 2];
    const Vector3 step = end.point - last.point;
    const double length_squared = step.length_squared();
    if (!(length_squared > 0.0)) return false;
    const double along = dot(seed.point - last.point, step) / length_squared;
    const double off = distance(last.point + along * step, seed.point);
    const double gap = distance_to_seed(end, seed, domains);
    return dot4(tau, tau0) > 0.9 && along >= 1.0 && off <= 10.0 * options.linear_tolerance && gap <= h &&
           share_bound(end, seed, domains, options.step_tolerance, gap);
}

DirectionTrace march(const nurbs::NurbsSurface& surface_a, const nurbs::NurbsSurface& surface_b,
                     const PreparedPair& prepared, const TraceState& seed, const ParameterVector& tangent,
                     const IntersectionOptions& options) {
    const Domains domains = domains_of(surface_a, surface_b, options.linear_tolerance);
    const double tolerance = options.step_tolerance;
    DirectionTrace trace{{seed}, TraceEnd::Boundary};
    // A march that stalls standing on a pole has reached it, and one that
    // stalls heading into a pole close by that lies on the other surface
    // reaches it with one more point: the march ends on a pole as on any
    // other bound.
    const auto finish = [&](TraceEnd end) {
        if (end == TraceEnd::Stalled &&
            stands_on_pole(prepared, params_of(trace.points.back()), domains, options.linear_tolerance)) {
            end = TraceEnd::Boundary;
        } else if (end == TraceEnd::Stalled && trace.points.size() >= 2) {
            const auto landed = pole_landing(prepared, params_of(trace.points.back()),
                                             trace.points[trace.points.size() - 2].point, domains,
                                             pole_landing_reach * options.linear_tolerance, options);
            if (landed) {
                trace.points.push_back(*landed);
                end = TraceEnd::Boundary;
            }
        }
        trace.end = end;
        return std::move(trace);
    };

    // A march that steps onto a pole, within the linear tolerance of it in
    // space, has reached a bound, though its parameters may stand short of
    // the pole's row by more than the step tolerance: the tangent there runs
    // along the collapsed row, and a step on slides round the pole and comes
    // back off it on another meridian, a detour no fit of the section can
    // follow (a loop from a turned ball's pole on a lofted wall back to it
    // came back 2.7e-7 mm off the pole, 0.02 rad round it, and its fit
    // strayed by 8e-3 mm). A march from a seed on a pole is left to leave it.
    const bool from_pole = stands_on_pole(prepared, params_of(seed), domains, options.linear_tolerance);
    double h = options.max_step;
    Params tau = tangent;
    std::optional<SectionTangent> last_tangent = section_tangent(surface_a, surface_b, seed, tolerance,
                                                                 options.angular_tolerance);
    std::size_t steps = 0;
    while (true) {
        // Counted before any step, so that a round which lands on a bound
        // or wraps at a seam without adding a point still spends budget.
        if (steps >= options.max_trace_points) return finish(TraceEnd::Budget);
        Params p = params_of(trace.points.back());
        if (!from_pole && trace.points.size() > 1 && stands_on_pole(prepared, p, domains, options.linear_tolerance)) {
            return finish(TraceEnd::Boundary);
        }
        double t = boundary_distance(p, tau, domains, tolerance);
        if (t <= tolerance) {
            const auto wrapped = wrapped_at_seam(p, tau, domains, tolerance);
            if (!wrapped) {
                if (stops_at_seed(trace.points, seed, tau, tangent, h, domains, options)) {
                    trace.points.push_back(seed);
                    return finish(TraceEnd::Closed);
                }
                return finish(TraceEnd::Boundary);
            }
            trace.points.back() = state_at(prepared.a, prepared.b, *wrapped);
            if (trace.points.size() > 2 && distance_to_seed(trace.points.back(), seed, domains) <= tolerance) {
                return finish(TraceEnd::Closed);
            }
            p = *wrapped;
            t = boundary_distance(p, tau, domains, tolerance);
        }

        ++steps;
        double s = std::min(h, t);
        if (!can_step(s, t, h, options)) return finish(TraceEnd::Stalled);
        // The corrected point and the tangent there; a step that turns the
        // tangent too far is halved, down to the least step, which is taken
        // however far it turns (through a point where the section crosses
        // itself, the tangent turns over within any step).
        std::optional<TraceState> reached;
        std::optional<SectionTangent> reached_tangent;
        while (true) {
            const Params q = clamped_step(p, s, tau, domains);
            auto next = correct(prepared.a, prepared.b, q, tau, domains, options);
            if (!next && h >= t) next = land(prepared.a, prepared.b, q, domains, options);
            if (next) {
                reached = state_at(prepared.a, prepared.b, *next);
                reached_tangent = section_tangent(surface_a, surface_b, *reached, tolerance, options.angular_tolerance);
                if (!turns_too_far(prepared, domains, p, *next, last_tangent, reached_tangent,
                                   options.linear_tolerance)) {
                    break;
                }
            }
            s *= 0.5;
            if (!can_step(s, t, h, options)) {
                if (!reached) return finish(TraceEnd::Stalled);
                break;
            }
        }

        const TraceState state = *reached;
        const TraceState& last = trace.points.back();
        const double chord = distance(state.point, last.point);
        // No progress: the march is stuck, or stands on the boundary.
        if (!(chord > options.linear_tolerance)) {
            // Standing on a bound of a domain whose row collapses (a
            // sphere's pole, where the step turns along the row) ends the
            // trace there, as any other landing on a bound does.
            if (h < t) {
                const bool on_pole = is_on_collapsed_bound(prepared, p, domains, tolerance, options.linear_tolerance);
                return finish(on_pole ? TraceEnd::Boundary : TraceEnd::Stalled);
            }
            // Short of the bound by less than a step can move where the
            // surface is slow (next to a pole): landed on the bound, the next
            // round may still wrap at a seam.
            const auto landed = land_on_bound(prepared, clamped_step(p, s, tau, domains), tau, domains, options);
            if (!landed) return finish(TraceEnd::Boundary);
            trace.points.back() = state_at(prepared.a, prepared.b, *landed);
            continue;
        }
        if (!reached_tangent) {
            trace.points.push_back(state);
            return finish(TraceEnd::Stalled);
        }
        Params next_tau = reached_tangent->parameters;
        if (dot4(next_tau, tau) < 0.0) {
            for (double& component_value : next_tau) component_value = -component_value;
        }
        if (trace.points.size() >= min_points_before_closure &&
            closes_loop(state, last, seed, chord, tau, tangent, domains, options)) {
            if (!(distance(last.point, seed.point) <= options.linear_tolerance)) trace.points.push_back(seed);
            return finish(TraceEnd::Closed);
        }
        trace.points.push_back(state);
        h = s < std::min(h, t) ? s : std::min(1.25 * h, options.max_step);
        tau = next_tau;
        last_tangent = reached_tangent;
    }
}

}  // namespace

DirectionTrace trace_direction(const nurbs::NurbsSurface& surface_a, const nurbs::NurbsSurface& surface_b,
                               const TraceState& seed, const ParameterVector& tangent,
                               const IntersectionOptions& options) {
    const PreparedPair prepared{Evaluator(surface_a), Evaluator(surface_b)};
    return march(surface_a, surface_b, prepared, seed, tangent, options);
}

std::optional<SeedTrace> trace_from_seed(const nurbs::NurbsSurface& surface_a, const nurbs::NurbsSurface& surface_b,
                                         const TraceState& seed, const IntersectionOptions& options) {
    const auto tau0 = parameter_tangent(surface_a, surface_b, seed, options.step_tolerance, options.angular_tolerance);
    if (!tau0) return std::nullopt;
    const PreparedPair prepared{Evaluator(surface_a), Evaluator(surface_b)};
    DirectionTrace forward = march(surface_a, surface_b, prepared, seed, *tau0, options);
    if (forward.end == TraceEnd::Closed) return SeedTrace{std::move(forward.points), {}, true};

    const Params backward_tangent{-(*tau0)[0], -(*tau0)[1], -(*tau0)[2], -(*tau0)[3]};
    DirectionTrace backward = march(surface_a, surface_b, prepared, seed, backward_tangent, options);
    std::vector<TraceState> joined = std::move(backward.points);
    std::ranges::reverse(joined);
    if (!joined.empty() && parameter_distance(joined.back(), seed) <= options.step_tolerance) joined.pop_back();

    std::vector<TraceState> points;
    points.reserve(joined.size() + forward.points.size());
    const auto keep = [&](const TraceState& state) {
        if (!points.empty()) {
            const TraceState& last = points.back();
            if (parameter_distance(state, last) <= options.step_tolerance ||
                distance(state.point, last.point) <= options.linear_tolerance) {
                return;
            }
        }
        points.push_back(state);
    };
    for (const TraceState& state : joined) keep(state);
    for (const TraceState& state : forward.points) keep(state);

    SeedTrace trace;
    trace.closed = backward.end == TraceEnd::Closed ||
                   (points.size() >= 4 &&
                    distance(points.front().point, points.back().point) <= 10.0 * options.linear_tolerance);
    // Either end may stand on a bound: where a march landed, or a seed
    // found on the boundary that the march away from it left at once.
    if (!trace.closed && points.size() >= 2) {
        const Domains domains = domains_of(surface_a, surface_b, options.linear_tolerance);
        settle_on_bound(prepared, points.front(), domains, options);
        settle_on_bound(prepared, points.back(), domains, options);
    }
    for (const TraceEnd end : {backward.end, forward.end}) {
        if (end == TraceEnd::Stalled) trace.incomplete.push(IntersectionIncompleteReason::TraceStalled);
        if (end == TraceEnd::Budget) trace.incomplete.push(IntersectionIncompleteReason::TraceIncomplete);
    }
    trace.points = std::move(points);
    return trace;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
