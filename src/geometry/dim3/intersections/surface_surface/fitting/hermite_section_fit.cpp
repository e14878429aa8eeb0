#include "geometry/dim3/intersections/surface_surface/fitting/hermite_section_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/fitting/chart_jet.h"
#include "geometry/dim3/intersections/surface_surface/fitting/quintic_hermite.h"
#include "geometry/dim3/intersections/surface_surface/fitting/second_derivatives.h"
#include "geometry/dim3/intersections/surface_surface/fitting/settle_on_surfaces.h"
#include "geometry/dim3/intersections/surface_surface/fitting/surface_jet.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr std::size_t no_trace_point = std::numeric_limits<std::size_t>::max();
constexpr std::size_t degree = 5;
// Sine of the angle between the normals below which the section has no
// tangent worth following (the surfaces touch, or nearly).
constexpr double min_normal_sine = 1e-6;
// The tangent must run with the trace: at least this cosine with the chord
// through a point's neighbours.
constexpr double min_trace_cosine = 0.5;
// Trace points per piece at the start. The tracer's steps are short enough
// for its corrector, far shorter than a quintic needs on a smooth section;
// the pieces that stray are halved.
constexpr std::size_t first_piece_points = 8;
// A piece whose end tangents differ by more than this angle (rad) is halved
// whatever its quarter points say, so that no piece winds past its samples.
constexpr double max_piece_turn = 0.5;
// Halvings, and the most nodes as a multiple of the trace's points: a
// piece's error falls sixty-fourfold per halving.
constexpr int refine_passes = 10;
constexpr std::size_t node_growth = 2;

// The section's unit tangent and curvature vector at a state, and their
// images in the two (u, v) planes: first and second derivatives by the
// section's length.
struct Jet {
    Vector3 along;
    Vector3 curvature;
    Vector2 along_a;
    Vector2 bend_a;
    Vector2 along_b;
    Vector2 bend_b;
};

// The same section run the other way: the first derivatives turn, the
// second do not.
Jet reversed(Jet jet) {
    jet.along = -jet.along;
    jet.along_a = -jet.along_a;
    jet.along_b = -jet.along_b;
    return jet;
}

// The side of each knot line a point's four parameters are evaluated from.
using Sides = std::array<KnotSide, 4>;

constexpr Sides after_knots{KnotSide::after, KnotSide::after, KnotSide::after, KnotSide::after};

// The sides facing `toward` from `from`: before a knot for a parameter that
// falls towards it, after it otherwise.
Sides sides_toward(const TraceState& from, const TraceState& toward) {
    Sides sides = after_knots;
    for (std::size_t i = 0; i < 4; ++i) {
        if (toward.parameter(i) < from.parameter(i)) sides[i] = KnotSide::before;
    }
    return sides;
}

std::optional<Jet> section_jet(const Surface& a, const Surface& b, const TraceState& state,
                               const Sides& sides = after_knots) {
    const auto jet_a = surface_jet_at(a, state.u_a, state.v_a, sides[0], sides[1]);
    const auto jet_b = surface_jet_at(b, state.u_b, state.v_b, sides[2], sides[3]);
    if (!jet_a || !jet_b) return std::nullopt;
    const SurfaceDerivatives& da = jet_a->first;
    const SurfaceDerivatives& db = jet_b->first;
    const SecondDerivatives& sa = jet_a->second;
    const SecondDerivatives& sb = jet_b->second;
    const Vector3 na = cross(da.d_u, da.d_v);
    const Vector3 nb = cross(db.d_u, db.d_v);
    const Vector3 tangent = cross(na, nb);
    const double length = tangent.length();
    if (!(length > min_normal_sine * na.length() * nb.length())) return std::nullopt;
    const Vector3 along = tangent / length;
    const auto along_a = in_chart(da, along);
    const auto along_b = in_chart(db, along);
    if (!along_a || !along_b) return std::nullopt;
    // The curvature k is square to the tangent and has, along each surface's
    // normal, the normal part of that surface's bending along the section.
    const Vector3 qa = bending(sa, *along_a);
    const Vector3 qb = bending(sb, *along_b);
    const Vector3 ua = na / na.length();
    const Vector3 ub = nb / nb.length();
    const support::SquareArray<3> rows{{{ua.x, ua.y, ua.z}, {ub.x, ub.y, ub.z}, {along.x, along.y, along.z}}};
    const auto k = support::solve3(rows, {dot(qa, ua), dot(qb, ub), 0.0});
    if (!k) return std::nullopt;
    const Vector3 curvature{(*k)[0], (*k)[1], (*k)[2]};
    const auto bend_a = in_chart(da, curvature - qa);
    const auto bend_b = in_chart(db, curvature - qb);
    if (!bend_a || !bend_b) return std::nullopt;
    return Jet{along, curvature, *along_a, *bend_a, *along_b, *bend_b};
}

// The jet turned to run with `heading`; absent when it runs across it.
std::optional<Jet> jet_along(const Jet& jet, const Vector3& heading) {
    const double cosine = dot(jet.along, heading);
    if (!(std::fabs(cosine) >= min_trace_cosine * heading.length())) return std::nullopt;
    return cosine < 0.0 ? reversed(jet) : jet;
}

// The first and second derivatives of the two pcurves by the fit's
// parameter t at a node, on one side of it.
struct ChartSide {
    Vector2 d_a;
    Vector2 dd_a;
    Vector2 d_b;
    Vector2 dd_b;
};

// A node of the fit: a point on both surfaces with the first and second
// derivatives of the three curves by the fit's parameter t there, and the
// trace point it is (none for a point added between two). The pcurves'
// derivatives are those of the piece that ends at the node (`in`) and of
// the one that starts there (`out`): they differ where the node is on a
// knot line of a NURBS surface, across which the chart's derivatives jump.
struct Node {
    TraceState state;
    double t = 0.0;
    std::size_t trace_index = no_trace_point;
    Vector3 d;
    Vector3 dd;
    ChartSide in;
    ChartSide out;
};

ChartSide chart_side(const Jet& jet, double speed) {
    const double square = speed * speed;
    return {speed * jet.along_a, square * jet.bend_a, speed * jet.along_b, square * jet.bend_b};
}

// The node at `state` and t whose section runs `speed` mm per unit of t.
Node node_of(const TraceState& state, double t, std::size_t trace_index, const Jet& in, const Jet& out, double speed) {
    return {state,
            t,
            trace_index,
            speed * in.along,
            (speed * speed) * in.curvature,
            chart_side(in, speed),
            chart_side(out, speed)};
}

Point2 uv_a(const TraceState& s) { return {s.u_a, s.v_a}; }
Point2 uv_b(const TraceState& s) { return {s.u_b, s.v_b}; }

// The state of the three curves of the piece at s: the 3D point and the
// two pcurve points, the gap left unset.
TraceState piece_state(const Node& n0, const Node& n1, double s) {
    const double width = n1.t - n0.t;
    const QuinticBasis w = quintic_basis_at(s);
    const Point3 p = quintic_hermite(n0.state.point, n0.d, n0.dd, n1.state.point, n1.d, n1.dd, width, w);
    const Point2 a = quintic_hermite(uv_a(n0.state), n0.out.d_a, n0.out.dd_a, uv_a(n1.state), n1.in.d_a, n1.in.dd_a,
                                     width, w);
    const Point2 b = quintic_hermite(uv_b(n0.state), n0.out.d_b, n0.out.dd_b, uv_b(n1.state), n1.in.d_b, n1.in.dd_b,
                                     width, w);
    return {a.x, a.y, b.x, b.y, p, 0.0};
}

// The 3D derivative by t at s of the piece.
Vector3 piece_derivative(const Node& n0, const Node& n1, double s) {
    const double width = n1.t - n0.t;
    const QuinticBasis w = quintic_basis_slope_at(s);
    return (w.to_end / width) * (n1.state.point - n0.state.point) + w.start_slope * n0.d + w.end_slope * n1.d +
           (w.start_bend * width) * n0.dd + (w.end_bend * width) * n1.dd;
}

// The largest distance (mm) among the piece's 3D point and its two pcurve
// images at its quarter points; +infinity when one is not a number or the
// piece turns too far to be judged by them.
double piece_error(const Surface& a, const Surface& b, const Node& n0, const Node& n1) {
    if (!(dot(n0.d, n1.d) >= std::cos(max_piece_turn) * n0.d.length() * n1.d.length())) return infinity;
    double largest = 0.0;
    for (const double s : {0.25, 0.5, 0.75}) {
        const TraceState q = piece_state(n0, n1, s);
        const Point3 on_a = a.point_at(q.u_a, q.v_a);
        const Point3 on_b = b.point_at(q.u_b, q.v_b);
        largest = std::max({largest, distance(q.point, on_a), distance(q.point, on_b), distance(on_a, on_b)});
    }
    return std::isnan(largest) ? infinity : largest;
}

// The trace with what the fit needs of each point: its jets along the trace
// on the sides of the pieces before and after it, its parameter, whether it
// must be a node (a point on a knot line), and the section's length per
// unit of parameter.
struct Trace {
    std::vector<TraceState> points;
    std::vector<Jet> jets_in;
    std::vector<Jet> jets_out;
    std::vector<bool> on_knot;
    std::vector<double> t;
    double speed = 0.0;
};

// The length of the section between two points whose tangents are known:
// that of the circular arc on the chord turning through the angle between
// them, exact on a circle and close on any short piece.
double arc_length(const Point3& p0, const Vector3& t0, const Point3& p1, const Vector3& t1) {
    const double chord = distance(p0, p1);
    const double half_turn = std::asin(std::min(1.0, 0.5 * (t1 - t0).length()));
    return half_turn > 0.0 ? chord * half_turn / std::sin(half_turn) : chord;
}

// The knot lines of the two surfaces by parameter index (u_a, v_a, u_b,
// v_b).
using Lines = std::array<const std::vector<double>*, 4>;

bool is_on_knot(const Lines& lines, const TraceState& state) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (is_on_line(*lines[i], state.parameter(i))) return true;
    }
    return false;
}

// The share of a step between two trace points within which a crossing of
// a knot line counts as at the step's end: a node there would make a piece
// too short for its derivatives to mean anything, and the piece that runs
// over the knot so little strays by nothing.
constexpr double min_crossing_share = 1e-6;

// The points where the section crosses a knot line between the trace points
// p0 and p1, settled on both surfaces and ordered along the step; a
// crossing that does not settle strictly inside the step is left to the
// halving of the pieces.
void add_knot_crossings(const Surface& a, const Surface& b, const TraceState& p0, const TraceState& p1,
                        const Lines& lines, double goal, std::vector<TraceState>& out) {
    const Vector3 step = p1.point - p0.point;
    const double square = dot(step, step);
    if (!(square > 0.0)) return;
    const double reach = std::sqrt(square);
    std::vector<std::pair<double, TraceState>> crossings;
    for (std::size_t c = 0; c < 4; ++c) {
        const double c0 = p0.parameter(c);
        const double c1 = p1.parameter(c);
        const auto first = std::upper_bound(lines[c]->begin(), lines[c]->end(), std::min(c0, c1));
        for (auto k = first; k != lines[c]->end() && *k < std::max(c0, c1); ++k) {
            const double f = (*k - c0) / (c1 - c0);
            const TraceState guess{p0.u_a + f * (p1.u_a - p0.u_a),
                                   p0.v_a + f * (p1.v_a - p0.v_a),
                                   p0.u_b + f * (p1.u_b - p0.u_b),
                                   p0.v_b + f * (p1.v_b - p0.v_b),
                                   p0.point + f * step,
                                   0.0};
            const auto settled = settled_on_row(a, b, guess, c, *k, goal, reach);
            if (!settled) continue;
            const double along = dot(settled->point - p0.point, step) / square;
            if (along > min_crossing_share && along < 1.0 - min_crossing_share) crossings.emplace_back(along, *settled);
        }
    }
    std::ranges::sort(crossings, {}, &std::pair<double, TraceState>::first);
    double last = 0.0;
    for (const auto& [along, state] : crossings) {
        if (along - last <= min_crossing_share) continue;
        out.push_back(state);
        last = along;
    }
}

// The trace with a point settled on both surfaces wherever it crosses a
// knot line between two of its points.
std::vector<TraceState> with_knot_crossings(const Surface& a, const Surface& b, std::span<const TraceState> points,
                                            const Lines& lines, double goal) {
    std::vector<TraceState> out;
    out.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        out.push_back(points[i]);
        if (i + 1 < points.size()) add_knot_crossings(a, b, points[i], points[i + 1], lines, goal, out);
    }
    return out;
}

std::optional<Trace> trace_of(const Surface& a, const Surface& b, std::vector<TraceState> points, bool closed,
                              const Lines& lines) {
    const std::size_t n = points.size();
    Trace trace{std::move(points), {}, {}, {}, {}, 0.0};
    const std::span<const TraceState> p = trace.points;
    trace.jets_in.reserve(n);
    trace.jets_out.reserve(n);
    trace.on_knot.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A closed trace's last point is its first, moved by whole periods
        // where the surfaces wrap: its jet is the first's, on the side of
        // the piece that ends there.
        const TraceState& state = closed && i + 1 == n ? p.front() : p[i];
        const Vector3 heading = trace_heading(p, i, closed);
        const bool on_knot = is_on_knot(lines, state);
        trace.on_knot.push_back(on_knot);
        const Sides in = i > 0 ? sides_toward(p[i], p[i - 1]) : after_knots;
        const Sides out = i + 1 < n ? sides_toward(p[i], p[i + 1]) : in;
        const auto jet = section_jet(a, b, state, i > 0 || !on_knot ? in : out);
        if (!jet) return std::nullopt;
        const auto turned = jet_along(*jet, heading);
        if (!turned) return std::nullopt;
        trace.jets_in.push_back(*turned);
        if (!on_knot || out == in) {
            trace.jets_out.push_back(*turned);
            continue;
        }
        const auto jet_out = section_jet(a, b, state, out);
        if (!jet_out) return std::nullopt;
        const auto turned_out = jet_along(*jet_out, heading);
        if (!turned_out) return std::nullopt;
        trace.jets_out.push_back(*turned_out);
    }
    trace.t.assign(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        trace.t[i] = trace.t[i - 1] +
                     arc_length(p[i - 1].point, trace.jets_out[i - 1].along, p[i].point, trace.jets_in[i].along);
        if (!(trace.t[i] > trace.t[i - 1])) return std::nullopt;
    }
    trace.speed = trace.t.back();
    if (!std::isfinite(trace.speed)) return std::nullopt;
    for (double& t : trace.t) t /= trace.speed;
    trace.t.back() = 1.0;
    return trace;
}

Node trace_node(const Trace& trace, std::size_t i) {
    return node_of(trace.points[i], trace.t[i], i, trace.jets_in[i], trace.jets_out[i], trace.speed);
}

// The node halving a piece: the trace point in its middle when it holds
// one, else a point settled on both surfaces from the piece's middle;
// absent when that settling fails.
std::optional<Node> middle_node(const Surface& a, const Surface& b, const Trace& trace, const Node& n0, const Node& n1,
                                double goal) {
    if (n0.trace_index != no_trace_point && n1.trace_index != no_trace_point && n1.trace_index > n0.trace_index + 1) {
        return trace_node(trace, (n0.trace_index + n1.trace_index) / 2);
    }
    const Vector3 heading = piece_derivative(n0, n1, 0.5);
    const double length = heading.length();
    if (!(length > 0.0)) return std::nullopt;
    const double reach = distance(n0.state.point, n1.state.point);
    const auto settled = settled_on_surfaces(a, b, piece_state(n0, n1, 0.5), heading / length, goal, reach);
    if (!settled) return std::nullopt;
    const auto jet = section_jet(a, b, *settled);
    if (!jet) return std::nullopt;
    const auto turned = jet_along(*jet, heading);
    if (!turned) return std::nullopt;
    return node_of(*settled, 0.5 * (n0.t + n1.t), no_trace_point, *turned, *turned, trace.speed);
}

std::vector<Node> first_nodes(const Trace& trace) {
    const std::size_t last = trace.points.size() - 1;
    std::vector<Node> nodes;
    // Every few trace points, and every point on a knot line, so that no
    // piece runs across one.
    for (std::size_t i = 0, since = 0; i < last; ++i, ++since) {
        if (i == 0 || since == first_piece_points || trace.on_knot[i]) {
            nodes.push_back(trace_node(trace, i));
            since = 0;
        }
    }
    nodes.push_back(trace_node(trace, last));
    return nodes;
}

// Halves the pieces that stray beyond `goal` while passes and the budget of
// nodes allow; a piece whose middle cannot be settled stays as it is.
void refine(const Surface& a, const Surface& b, const Trace& trace, std::vector<Node>& nodes, double goal,
            std::size_t max_nodes) {
    std::vector<double> errors;
    errors.reserve(nodes.size() - 1);
    for (std::size_t j = 0; j + 1 < nodes.size(); ++j) errors.push_back(piece_error(a, b, nodes[j], nodes[j + 1]));
    std::vector<bool> stuck(errors.size(), false);
    for (int pass = 0; pass < refine_passes; ++pass) {
        std::size_t splits = 0;
        for (std::size_t j = 0; j < errors.size(); ++j) splits += !stuck[j] && errors[j] > goal ? 1 : 0;
        if (splits == 0 || nodes.size() + splits > max_nodes) return;
        std::vector<Node> finer;
        std::vector<double> finer_errors;
        std::vector<bool> finer_stuck;
        finer.reserve(nodes.size() + splits);
        for (std::size_t j = 0; j < errors.size(); ++j) {
            finer.push_back(nodes[j]);
            const auto middle = !stuck[j] && errors[j] > goal ? middle_node(a, b, trace, nodes[j], nodes[j + 1], goal)
                                                              : std::nullopt;
            if (!middle) {
                finer_errors.push_back(errors[j]);
                finer_stuck.push_back(stuck[j] || errors[j] > goal);
                continue;
            }
            finer.push_back(*middle);
            finer_errors.push_back(piece_error(a, b, nodes[j], *middle));
            finer_errors.push_back(piece_error(a, b, *middle, nodes[j + 1]));
            finer_stuck.insert(finer_stuck.end(), 2, false);
        }
        finer.push_back(nodes.back());
        nodes = std::move(finer);
        errors = std::move(finer_errors);
        stuck = std::move(finer_stuck);
    }
}

std::optional<SynchronizedNurbsFit> nurbs_of(std::span<const Node> nodes) {
    std::vector<Point3> points{nodes.front().state.point};
    std::vector<Point2> points_a{uv_a(nodes.front().state)};
    std::vector<Point2> points_b{uv_b(nodes.front().state)};
    std::vector<double> knots(degree + 1, 0.0);
    for (std::size_t j = 0; j + 1 < nodes.size(); ++j) {
        const Node& n0 = nodes[j];
        const Node& n1 = nodes[j + 1];
        const double width = n1.t - n0.t;
        append_quintic_piece(points, n0.state.point, n0.d, n0.dd, n1.state.point, n1.d, n1.dd, width);
        append_quintic_piece(points_a, uv_a(n0.state), n0.out.d_a, n0.out.dd_a, uv_a(n1.state), n1.in.d_a, n1.in.dd_a,
                             width);
        append_quintic_piece(points_b, uv_b(n0.state), n0.out.d_b, n0.out.dd_b, uv_b(n1.state), n1.in.d_b, n1.in.dd_b,
                             width);
        if (j + 2 < nodes.size()) knots.insert(knots.end(), degree, n1.t);
    }
    knots.insert(knots.end(), degree + 1, 1.0);
    const std::vector<double> weights(points.size(), 1.0);
    const auto knot_vector = nurbs::KnotVector::create(std::move(knots));
    if (!knot_vector) return std::nullopt;
    auto polygon = nurbs::ControlPolygon::from_cartesian(std::move(points), weights);
    auto polygon_a = nurbs::ControlPolygon2::from_cartesian(std::move(points_a), weights);
    auto polygon_b = nurbs::ControlPolygon2::from_cartesian(std::move(points_b), weights);
    if (!polygon || !polygon_a || !polygon_b) return std::nullopt;
    auto curve = nurbs::NurbsCurve::create(degree, std::move(*polygon), *knot_vector);
    auto pcurve_a = dim2::NurbsCurve2::create(degree, std::move(*polygon_a), *knot_vector);
    auto pcurve_b = dim2::NurbsCurve2::create(degree, std::move(*polygon_b), *knot_vector);
    if (!curve || !pcurve_a || !pcurve_b) return std::nullopt;
    return SynchronizedNurbsFit{std::move(*curve), std::move(*pcurve_a), std::move(*pcurve_b)};
}

// Every trace point and every added node, in the order of their parameters.
void collect_samples(const Trace& trace, std::span<const Node> nodes, HermiteSectionFit& out) {
    std::size_t next = 0;
    const auto add_trace_points_before = [&](double t) {
        for (; next < trace.points.size() && trace.t[next] < t; ++next) {
            out.samples.push_back(trace.points[next]);
            out.parameters.push_back(trace.t[next]);
        }
    };
    for (const Node& node : nodes) {
        if (node.trace_index != no_trace_point) continue;
        add_trace_points_before(node.t);
        out.samples.push_back(node.state);
        out.parameters.push_back(node.t);
    }
    add_trace_points_before(infinity);
}

}  // namespace

std::optional<HermiteSectionFit> hermite_section_fit(const Surface& surface_a, const Surface& surface_b,
                                                     std::span<const TraceState> points, bool closed, double goal) {
    if (points.size() < (closed ? 4u : 2u)) return std::nullopt;
    const KnotLines lines_a = knot_lines(surface_a);
    const KnotLines lines_b = knot_lines(surface_b);
    const Lines lines{&lines_a.u, &lines_a.v, &lines_b.u, &lines_b.v};
    const auto trace = trace_of(surface_a, surface_b, with_knot_crossings(surface_a, surface_b, points, lines, goal),
                                closed, lines);
    if (!trace) return std::nullopt;
    const std::size_t n = trace->points.size();
    std::vector<Node> nodes = first_nodes(*trace);
    refine(surface_a, surface_b, *trace, nodes, goal, node_growth * n + 2);
    auto fit = nurbs_of(nodes);
    if (!fit) return std::nullopt;
    HermiteSectionFit result{std::move(*fit), {}, {}};
    collect_samples(*trace, nodes, result);
    return result;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
