#include "geometry/dim2/intersections/search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "geometry/dim2/intersections/circular_arcs.h"
#include "geometry/nearest_on_segment.h"
#include "support/float_order.h"
#include "support/lu.h"

namespace vorel::geometry::dim2::intersections {

namespace {

// Pieces this deep together are tried with Newton before any further split
// when they can meet once at most: a crossing is usually isolated by then
// and converges at once.
constexpr std::size_t early_newton_depth = 8;

// Tangents whose angle has a smaller sine touch rather than cross: the
// curves part by less than a thousandth of the way along them.
constexpr double touching_sine = 1e-3;

// How many linear tolerances deep the sliver between two crossings at a
// small angle must be for the pair that holds both to be halved rather than
// settled as a touch.
constexpr double sliver_tolerances = 16.0;

// Newton never runs longer than this, whatever the options ask: a step that
// has not settled by then only cycles, and a caller's huge cap must not
// turn one visit into an endless loop.
constexpr std::size_t newton_iteration_ceiling = 1024;

// Tangents whose lengths multiply to no more than this have no direction.
constexpr double min_tangent_product = 1e-9;
// Cosine above which two sampled tangents run the same way.
constexpr double parallel_cosine = 0.999999;

// The fractions of a span at which coincidence is sampled.
constexpr std::array<double, 5> coincidence_fractions{0.0, 0.25, 0.5, 0.75, 1.0};

bool is_finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The lines along which a span's tangents can run: the cone of the legs of
// its control polygon, as the angle of its middle and its half width (rad).
// With positive weights every tangent of the span is a positive
// combination of the legs. Nothing for another weight, no leg with a
// direction, or legs that spread over a quarter turn or more.
struct TangentCone {
    double middle = 0.0;
    double half_width = 0.0;
};

std::optional<TangentCone> tangent_cone(const Bezier2& span) {
    std::optional<double> first;
    double low = 0.0;
    double high = 0.0;
    const auto& points = span.control_points;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        if (!(points[k].w > 0.0 && points[k + 1].w > 0.0)) return std::nullopt;
        const Vector2 leg = points[k + 1].cartesian() - points[k].cartesian();
        if (!is_finite(leg)) return std::nullopt;
        if (!(leg.length_squared() > 0.0)) continue;
        const double angle = std::atan2(leg.y, leg.x);
        if (!first) {
            first = angle;
            continue;
        }
        const double turn = std::remainder(angle - *first, 2.0 * std::numbers::pi);
        low = std::min(low, turn);
        high = std::max(high, turn);
    }
    if (!first || !(high - low < std::numbers::pi / 2.0)) return std::nullopt;
    return TangentCone{*first + (low + high) / 2.0, (high - low) / 2.0};
}

// Whether the spans of a and b meet at one point at most: between two
// points where they meet, each has a tangent along the chord, so their
// tangent cones, taken as lines, would share its direction.
bool meet_at_most_once(const CurvePiece& a, const CurvePiece& b) {
    const auto cone_a = tangent_cone(a.span());
    if (!cone_a) return false;
    const auto cone_b = tangent_cone(b.span());
    if (!cone_b) return false;
    const double apart = std::fabs(std::remainder(cone_a->middle - cone_b->middle, std::numbers::pi));
    return apart > cone_a->half_width + cone_b->half_width;
}

// Tangent lines within this angle (rad) of one direction make a span a
// graph over that direction that is nowhere steep.
constexpr double graph_half_angle = std::numbers::pi / 4.0;

// The abscissas, ends included, at which a shared stretch is checked.
constexpr std::size_t stretch_samples = 9;

// Two fits of one curve made apart (a section's pcurve and that of the
// trim edge it runs along) agree only to their fits' deviations, a few
// linear tolerances of the search: along a shared stretch they may lie this
// many linear tolerances apart.
constexpr double stretch_tolerances = 100.0;

// A shared stretch shorter than this many square roots of its tolerance is
// left to the point search: curves that touch, with curvatures a unit
// apart, run within that tolerance of each other along a stretch of about
// three such roots.
constexpr double shortest_stretch_roots = 32.0;

// Steps of the bracketed Newton search for a parameter at an abscissa.
constexpr std::size_t abscissa_iterations = 64;

// The unit direction over which both spans are graphs: the middle line of
// a's tangent cone, when every tangent line of a and of b lies within
// `graph_half_angle` of it; a runs along it, b either way.
std::optional<Vector2> graph_direction(const CurvePiece& a, const CurvePiece& b) {
    const auto cone_a = tangent_cone(a.span());
    if (!cone_a || !(cone_a->half_width < graph_half_angle)) return std::nullopt;
    const auto cone_b = tangent_cone(b.span());
    if (!cone_b) return std::nullopt;
    const double apart = std::fabs(std::remainder(cone_b->middle - cone_a->middle, std::numbers::pi));
    if (!(apart + cone_b->half_width < graph_half_angle)) return std::nullopt;
    return Vector2{std::cos(cone_a->middle), std::sin(cone_a->middle)};
}

// The abscissas along `u` from `origin` of the points of a graph span.
struct Abscissa {
    const Bezier2& span;
    Point2 origin;
    Vector2 u;

    [[nodiscard]] double at(double s) const { return dot(span.point_at(s) - origin, u); }

    // The parameter whose point has abscissa x, by Newton steps kept inside
    // a shrinking bracket (halving where a step leaves it); the nearer end
    // for an x beyond the span's.
    [[nodiscard]] double parameter_of(double x, double tolerance) const {
        double below = span.start;
        double above = span.end;
        if (at(below) > at(above)) std::swap(below, above);
        if (at(below) >= x) return below;
        if (at(above) <= x) return above;
        double s = (below + above) / 2.0;
        for (std::size_t i = 0; i < abscissa_iterations; ++i) {
            const double gap = at(s) - x;
            if (std::fabs(gap) <= tolerance) break;
            (gap < 0.0 ? below : above) = s;
            double next = s - gap / dot(span.derivative_at(s), u);
            if (!(next > std::min(below, above) && next < std::max(below, above))) next = (below + above) / 2.0;
            if (next == s) break;
            s = next;
        }
        return s;
    }
};

// The abscissas along a direction over which the spans of a and b are both
// graphs, from a's start, and the interval [low, high] of them the two share
// (empty where low > high).
struct SharedAbscissas {
    Abscissa along_a;
    Abscissa along_b;
    double low = 0.0;
    double high = 0.0;
};

// Nothing where a and b are no graphs over one direction.
std::optional<SharedAbscissas> shared_abscissas(const CurvePiece& a, const CurvePiece& b) {
    const auto u = graph_direction(a, b);
    if (!u) return std::nullopt;
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    const Abscissa along_a{span_a, span_a.point_at(span_a.start), *u};
    const Abscissa along_b{span_b, along_a.origin, *u};
    const double a0 = along_a.at(span_a.start);
    const double a1 = along_a.at(span_a.end);
    const double b0 = along_b.at(span_b.start);
    const double b1 = along_b.at(span_b.end);
    return SharedAbscissas{along_a, along_b, std::max(std::min(a0, a1), std::min(b0, b1)),
                           std::min(std::max(a0, a1), std::max(b0, b1))};
}

// The stretch along which the spans of a and b run as one curve, both being
// graphs over one direction: over the abscissas they share, the points at
// `stretch_samples` equal abscissas lie within `stretch_tolerances` linear
// tolerances of each other with parallel tangents. Beyond that stretch either span has no
// point at the other's abscissas, so the stretch is all they share.
// Nothing when they are no such graphs, share less than the shortest
// stretch or part somewhere along it.
std::optional<CurveIntersection2::Overlap> shared_stretch(const CurvePiece& a, const CurvePiece& b,
                                                          const CurveIntersectionOptions2& options) {
    const auto shared = shared_abscissas(a, b);
    if (!shared) return std::nullopt;
    const auto& [along_a, along_b, low, high] = *shared;
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    const double tol = stretch_tolerances * options.linear_tolerance;
    if (!(high - low >= shortest_stretch_roots * std::sqrt(tol))) return std::nullopt;
    // Abscissas settle far inside the linear tolerance, so that the gap
    // measured between the two points is the curves' own.
    const double settle = 1e-3 * options.linear_tolerance;
    CurveIntersection2::Overlap overlap;
    for (std::size_t k = 0; k < stretch_samples; ++k) {
        const double x = low + (high - low) * static_cast<double>(k) / static_cast<double>(stretch_samples - 1);
        const double s = along_a.parameter_of(x, settle);
        const double t = along_b.parameter_of(x, settle);
        if (!(distance(span_a.point_at(s), span_b.point_at(t)) <= tol)) return std::nullopt;
        const Vector2 da = span_a.derivative_at(s);
        const Vector2 db = span_b.derivative_at(t);
        const double n = da.length() * db.length();
        if (!(n > min_tangent_product) || !(std::fabs(dot(da, db)) >= parallel_cosine * n)) return std::nullopt;
        if (k == 0) {
            overlap.range_a.start = s;
            overlap.range_b.start = t;
        }
        overlap.range_a.end = s;
        overlap.range_b.end = t;
    }
    return overlap;
}

// How far apart pieces must lie for no step of the search to report a hit
// in them or in their halves: a point or a touch needs them within the
// linear tolerance, a shared stretch (only along pieces long enough for
// one) within `stretch_tolerances` of it.
double hit_reach(const CurvePiece& a, const CurvePiece& b, const CurveIntersectionOptions2& options) {
    const double tol = options.linear_tolerance;
    const double shortest_stretch = shortest_stretch_roots * std::sqrt(stretch_tolerances * tol);
    const bool can_share_stretch = std::min(a.diagonal_length(), b.diagonal_length()) >= shortest_stretch;
    return can_share_stretch ? stretch_tolerances * tol : tol;
}

// Whether the spans of a and b, which can meet once at most, lie more than
// twice `reach` apart. Both being graphs over one direction u with slopes
// of at most 1, whose tangent cones share no line, the gap d(x) across u
// between b and a at abscissa x is monotone over the abscissas they share;
// where it has one sign at both ends, |d| is least at an end. A point of a at x and one of b at x' have some z
// between them in the shared abscissas, where the slopes give
// |y_b(x') - y_a(x)| >= |d(z)| - |x' - x|, so that they lie at least
// min |d| / sqrt 2 apart.
bool stay_apart(const CurvePiece& a, const CurvePiece& b, const CurveIntersectionOptions2& options, double reach) {
    if (!meet_at_most_once(a, b)) return false;
    const auto shared = shared_abscissas(a, b);
    if (!shared) return false;
    const auto& [along_a, along_b, low, high] = *shared;
    if (!(low <= high)) return false;
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    const double settle = 1e-3 * options.linear_tolerance;
    const Vector2 across{-along_a.u.y, along_a.u.x};
    const auto gap_at = [&](double x) {
        return dot(span_b.point_at(along_b.parameter_of(x, settle)) - span_a.point_at(along_a.parameter_of(x, settle)),
                   across);
    };
    const double d_low = gap_at(low);
    const double d_high = gap_at(high);
    if (!((d_low > 0.0 && d_high > 0.0) || (d_low < 0.0 && d_high < 0.0))) return false;
    // Twice the reach covers the abscissas' settling and the rounding.
    return std::min(std::fabs(d_low), std::fabs(d_high)) / std::numbers::sqrt2 > 2.0 * reach;
}

// The slope and the second derivative at parameter t of `span` taken as a
// graph y(x) over the unit direction `u` (y across it, to its left), and
// dx/dt; none where the span runs square to u there.
struct GraphJet {
    double slope = 0.0;
    double bend = 0.0;
    double speed = 0.0;
};

std::optional<GraphJet> graph_jet(const Bezier2& span, double t, const Vector2& u) {
    const Vector2 v = span.derivative_at(t);
    const Vector2 w = span.derivative_at(t, 2);
    const double dx = dot(v, u);
    const double dy = cross(u, v);
    if (!(std::fabs(dx) > 0.0) || !is_finite(v) || !is_finite(w)) return std::nullopt;
    return GraphJet{dy / dx, (dx * cross(u, w) - dy * dot(w, u)) / (dx * dx * dx), dx};
}

// Whether the spans of a and b, which meet at `point` at a small angle, cross
// there and cross again within both spans. Over a's tangent there the gap
// from a to b is theta x + k x^2 / 2 to second order (theta b's slope, k the
// difference of the graphs' second derivatives): it opens a sliver
// theta^2 / (2 |k|) deep and closes it at x = -2 theta / k. A touch that
// Newton settles within the tolerance has a sliver of a few tolerances at
// most; one deeper than `sliver_tolerances` of them is two crossings (a
// block's side a milliradian off a ring's rim crosses it twice 2e-3 apart),
// which halving parts where settling the pair as a touch keeps one.
bool crosses_again(const CurvePiece& a, const CurvePiece& b, const CurveIntersection2::Point& point, double tolerance) {
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    const Vector2 da = span_a.derivative_at(point.t_a);
    const double length = da.length();
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    const Vector2 u = da / length;
    const auto jet_a = graph_jet(span_a, point.t_a, u);
    const auto jet_b = graph_jet(span_b, point.t_b, u);
    if (!jet_a || !jet_b) return false;
    const double theta = jet_b->slope - jet_a->slope;
    const double k = jet_b->bend - jet_a->bend;
    if (!(theta * theta > 2.0 * sliver_tolerances * tolerance * std::fabs(k))) return false;
    // The second crossing may be the pieces' end (a corner of the trim),
    // which the estimate puts a rounding either side: a quarter of the way
    // between the crossings beyond either end still counts.
    const double x = -2.0 * theta / k;
    const auto holds = [x](const Bezier2& span, double at, double speed) {
        const double there = at + x / speed;
        const double slack = 0.25 * std::fabs(x / speed);
        return there > span.start - slack && there < span.end + slack;
    };
    return holds(span_a, point.t_a, jet_a->speed) && holds(span_b, point.t_b, jet_b->speed);
}

// Samples of a span, and halvings of the bracket round the best of them,
// in the search for the point of a nearest to b.
constexpr std::size_t nearest_samples = 16;
constexpr std::size_t nearest_halvings = 48;

// The point of a nearest to b, with b's point nearest to it, when they lie
// within the linear tolerance: where the spans touch with parallel tangents
// Newton's steps have no direction, yet the curves meet there. The nearest
// pair, not any pair within the tolerance, so that the pieces along the
// stretch where the curves run within the tolerance give one point.
std::optional<CurveIntersection2::Point> nearest_point(const CurvePiece& a, const CurvePiece& b,
                                                       const CurveIntersectionOptions2& options) {
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    // b's point nearest to any point of a lies within both boxes' reach.
    const double reach = a.diagonal_length() + b.diagonal_length() + options.box_margin;
    struct Nearest {
        double s;
        double t;
        double gap;
    };
    const auto nearest_at = [&](double s) -> std::optional<Nearest> {
        const Point2 p = span_a.point_at(s);
        const auto t = span_b.parameter_at(p, reach);
        if (!t) return std::nullopt;
        return Nearest{s, *t, distance(p, span_b.point_at(*t))};
    };
    const double step = (span_a.end - span_a.start) / static_cast<double>(nearest_samples);
    std::optional<Nearest> best;
    for (std::size_t k = 0; k <= nearest_samples; ++k) {
        const auto here = nearest_at(span_a.start + static_cast<double>(k) * step);
        if (here && (!best || here->gap < best->gap)) best = here;
    }
    if (!best) return std::nullopt;
    double low = std::max(span_a.start, best->s - step);
    double high = std::min(span_a.end, best->s + step);
    for (std::size_t k = 0; k < nearest_halvings; ++k) {
        const double third = (high - low) / 3.0;
        const auto left = nearest_at(low + third);
        const auto right = nearest_at(high - third);
        if (!left || !right) break;
        if (left->gap < best->gap) best = left;
        if (right->gap < best->gap) best = right;
        if (left->gap <= right->gap) {
            high -= third;
        } else {
            low += third;
        }
    }
    if (!(best->gap <= options.linear_tolerance)) return std::nullopt;
    return CurveIntersection2::Point{best->s, best->t, midpoint(span_a.point_at(best->s), span_b.point_at(best->t))};
}

// The distance between the segments [a0, a1] and [b0, b1]: zero where they
// cross, else the least distance of an end from the other segment.
double segment_distance(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1) {
    const double side_b0 = cross(a1 - a0, b0 - a0);
    const double side_b1 = cross(a1 - a0, b1 - a0);
    const double side_a0 = cross(b1 - b0, a0 - b0);
    const double side_a1 = cross(b1 - b0, a1 - b0);
    if (((side_b0 < 0.0 && side_b1 > 0.0) || (side_b0 > 0.0 && side_b1 < 0.0)) &&
        ((side_a0 < 0.0 && side_a1 > 0.0) || (side_a0 > 0.0 && side_a1 < 0.0))) {
        return 0.0;
    }
    return std::min({distance_to_segment(b0, a0, a1), distance_to_segment(b1, a0, a1), distance_to_segment(a0, b0, b1),
                     distance_to_segment(a1, b0, b1)});
}

// The chord of a span from its first to its last control point, and the
// farthest any control point lies from it: with positive weights the span
// lies in the hull of its control points, so within that reach of the chord.
struct Chord {
    Point2 start;
    Point2 end;
    double reach = 0.0;
};

std::optional<Chord> chord_of(const Bezier2& span) {
    const auto& points = span.control_points;
    if (points.size() < 2) return std::nullopt;
    for (const auto& point : points) {
        if (!(point.w > 0.0)) return std::nullopt;
    }
    Chord chord{points.front().cartesian(), points.back().cartesian()};
    for (const auto& point : points) {
        chord.reach = std::max(chord.reach, distance_to_segment(point.cartesian(), chord.start, chord.end));
    }
    if (!std::isfinite(chord.reach) || !is_finite(chord.end - chord.start)) return std::nullopt;
    return chord;
}

// Whether the spans of a and b lie too far apart for any step of the search
// to report a hit in them or in their halves (`hit_reach`). Curves that run
// side by side a little more than that apart keep their boxes overlapping
// down to the smallest pieces, where each pair would spend a Newton refinement and
// the nearest-point search of a leaf; the chords settle them at once.
bool lie_apart(const CurvePiece& a, const CurvePiece& b, const CurveIntersectionOptions2& options) {
    const auto chord_a = chord_of(a.span());
    if (!chord_a) return false;
    const auto chord_b = chord_of(b.span());
    if (!chord_b) return false;
    const double reach = hit_reach(a, b, options);
    const double gap = segment_distance(chord_a->start, chord_a->end, chord_b->start, chord_b->end);
    return gap - chord_a->reach - chord_b->reach > reach;
}

// The highest span degree whose distance to a circle is bounded in
// Bernstein form below: twice it is the degree of that form.
constexpr std::size_t circle_form_degree = 16;
// The relative rounding of a coefficient's terms that its sign must clear.
constexpr double rounding_margin = 64.0 * std::numeric_limits<double>::epsilon();

// Whether the span keeps farther than `reach` from the circle all along,
// outside it or inside it. With the span's homogeneous points (X, Y, W),
// g = (X - cx W)^2 + (Y - cy W)^2 - R^2 W^2 is a polynomial of twice the
// span's degree whose Bernstein coefficients, products of the span's, bound
// it: all of them above zero with R = r + reach put every point of the span
// (W > 0) beyond that circle, all below zero with R = r - reach inside it.
// A section that runs beside a circular rim within a hair over a long
// stretch and crosses it at a grazing angle (the torus's section in a
// plane just past the meridian of a tube's rim) keeps the boxes and chords
// of the two within reach down to pieces as short as the root of that hair
// times the radius, thousands of them; the circle's equation along the
// span parts them at once wherever the gap exceeds the reach. False for a
// span of a higher degree or with a weight that is not positive.
bool keeps_off_circle(const Bezier2& span, const Circle2& circle, double reach) {
    const std::size_t n = span.degree;
    const auto& points = span.control_points;
    if (n == 0 || n > circle_form_degree || points.size() != n + 1) return false;
    std::array<double, circle_form_degree + 1> dx{};
    std::array<double, circle_form_degree + 1> dy{};
    std::array<double, circle_form_degree + 1> w{};
    std::array<double, circle_form_degree + 1> binomial{};
    for (std::size_t i = 0; i <= n; ++i) {
        if (!(points[i].w > 0.0)) return false;
        dx[i] = points[i].x - circle.center.x * points[i].w;
        dy[i] = points[i].y - circle.center.y * points[i].w;
        w[i] = points[i].w;
        binomial[i] = i == 0 ? 1.0 : binomial[i - 1] * static_cast<double>(n - i + 1) / static_cast<double>(i);
    }
    // A coefficient counts only where its sign stands above the rounding of
    // its terms: a straight span taken as an arc of a huge circle leaves
    // nothing but rounding.
    const auto all_of_sign = [&](double radius, double sign) {
        // Each coefficient is this sum over C(2n, k), which leaves its sign.
        for (std::size_t k = 0; k <= 2 * n; ++k) {
            double sum = 0.0;
            double size = 0.0;
            for (std::size_t i = k > n ? k - n : 0; i <= std::min(k, n); ++i) {
                const std::size_t j = k - i;
                const double across = dx[i] * dx[j] + dy[i] * dy[j];
                const double round = radius * radius * w[i] * w[j];
                sum += binomial[i] * binomial[j] * (across - round);
                size += binomial[i] * binomial[j] * (std::fabs(across) + round);
            }
            if (!(sign * sum > rounding_margin * size)) return false;
        }
        return true;
    };
    if (all_of_sign(circle.radius + reach, 1.0)) return true;
    return circle.radius > reach && all_of_sign(circle.radius - reach, -1.0);
}

// Whether one of the pieces is a circular arc whose circle the other keeps
// off by more than the reach of a hit (`keeps_off_circle`).
bool keeps_off_arc(const CurvePiece& a, const CurvePiece& b, const CurveIntersectionOptions2& options) {
    const double reach = hit_reach(a, b, options);
    if (const auto circle = circle_of_span(a.span()); circle && keeps_off_circle(b.span(), *circle, reach)) return true;
    const auto circle = circle_of_span(b.span());
    return circle && keeps_off_circle(a.span(), *circle, reach);
}

}  // namespace

void Search::visit(CurvePiece a, CurvePiece b) {
    // Pairs whose boxes are apart are dropped before they spend the budget:
    // a long pcurve of hundreds of spans (a section fitted round a sphere's
    // pole) against a trim loop of a dozen already has more top pairs than
    // the budget, nearly all of them apart, and the few that meet must
    // still be searched.
    if (!a.overlaps(b, options.box_margin)) return;
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    const bool segments = span_a.degree == 1 && span_b.degree == 1;
    // Chords apart settle a pair without spending the budget either: it
    // ends there, and every such pair is a half of a pair that spent it (or
    // a pair of whole spans), so that the work stays bounded.
    if (!segments && lie_apart(a, b, options)) return;
    if (budget == 0) {
        incomplete.push(IntersectionIncompleteReason::SearchLimitReached);
        return;
    }
    --budget;

    if (segments) {
        visit_segments(a, b);
        return;
    }
    if (visit_circular(a, b)) return;
    if (keeps_off_arc(a, b, options)) return;
    if (span_a.degree == span_b.degree && visit_coincident(a, b)) return;
    // Two fits of one curve (a section traced twice, or along a trim edge)
    // have spans that end apart: only the shared stretch settles them, for
    // halving never parts them and would spend the whole budget on points.
    if (auto overlap = shared_stretch(a, b, options)) {
        hits.push_back(*overlap);
        return;
    }
    // Near-parallel pieces a little apart (fits of two sections that pass
    // within a few micrometres of each other round a tube) keep their boxes
    // and chords within reach down to the smallest pieces, each pair
    // spending a Newton refinement and a nearest-point search in vain: their
    // gap across them settles the whole pair at once.
    if (stay_apart(a, b, options, hit_reach(a, b, options))) return;
    if (a.depth() + b.depth() >= early_newton_depth && add_early_point(a, b)) return;
    if (visit_halves(a, b)) return;
    add_refined_point(a, b);
}

void Search::visit_segments(const CurvePiece& a, const CurvePiece& b) {
    const double tol = options.linear_tolerance;
    const double slack = options.step_tolerance;
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    const Point2 a0 = span_a.point_at(span_a.start);
    const Point2 a1 = span_a.point_at(span_a.end);
    const Point2 b0 = span_b.point_at(span_b.start);
    const Point2 b1 = span_b.point_at(span_b.end);
    const Vector2 da = a1 - a0;
    const Vector2 db = b1 - b0;
    const Vector2 w = b0 - a0;
    if (!is_finite(da) || !is_finite(db) || !is_finite(w)) return;

    const double length_a = da.length();
    const double length_b = db.length();
    const double c = cross(da, db);
    if (std::fabs(c) > tol * length_a * length_b) {
        // A0 + s da = B0 + r db, solved by crossing with db and with da.
        const double s = cross(w, db) / c;
        const double r = cross(w, da) / c;
        const auto inside = [slack](double x) { return x >= -slack && x <= 1.0 + slack; };
        if (!inside(s) || !inside(r)) return;
        const Point2 p = a0 + std::clamp(s, 0.0, 1.0) * da;
        const auto t_a = span_a.parameter_at(p, tol);
        const auto t_b = span_b.parameter_at(p, tol);
        if (t_a && t_b) hits.push_back(CurveIntersection2::Point{*t_a, *t_b, p});
        return;
    }

    // Parallel: the spans share a stretch only when b starts on a's line.
    if (std::fabs(cross(da, w)) > std::max(length_a, 1.0) * tol || length_a <= tol) return;
    const Vector2 u = da / length_a;
    const double y0 = dot(w, u);
    const double y1 = dot(b1 - a0, u);
    const double lo = std::max(std::min(y0, y1), 0.0);
    const double hi = std::min(std::max(y0, y1), length_a);
    if (lo > hi + tol) return;
    const Point2 p_lo = a0 + lo * u;
    const Point2 p_hi = a0 + hi * u;
    const auto lo_a = span_a.parameter_at(p_lo, tol);
    const auto lo_b = span_b.parameter_at(p_lo, tol);
    if (!lo_a || !lo_b) return;
    if (hi - lo <= tol) {
        hits.push_back(CurveIntersection2::Point{*lo_a, *lo_b, p_lo});
        return;
    }
    const auto hi_a = span_a.parameter_at(p_hi, tol);
    const auto hi_b = span_b.parameter_at(p_hi, tol);
    if (!hi_a || !hi_b) return;
    hits.push_back(CurveIntersection2::Overlap{{*lo_a, *hi_a}, {*lo_b, *hi_b}});
}

bool Search::visit_circular(const CurvePiece& a, const CurvePiece& b) {
    const auto circle_a = circle_of_span(a.span());
    if (!circle_a) return false;
    const auto circle_b = circle_of_span(b.span());
    if (!circle_b) return false;
    const double tol = options.linear_tolerance;
    const auto points = circle_crossings(*circle_a, *circle_b, tol);
    if (!points) return false;
    for (const Point2& p : *points) {
        const auto t_a = a.span().parameter_at(p, tol);
        const auto t_b = b.span().parameter_at(p, tol);
        if (t_a && t_b) hits.push_back(CurveIntersection2::Point{*t_a, *t_b, p});
    }
    return true;
}

bool Search::visit_coincident(const CurvePiece& a, const CurvePiece& b) {
    const double tol = options.linear_tolerance;
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    if (same_bezier_samples(a, b, false, tol)) {
        hits.push_back(CurveIntersection2::Overlap{{span_a.start, span_a.end}, {span_b.start, span_b.end}});
        return true;
    }
    if (same_bezier_samples(a, b, true, tol)) {
        hits.push_back(CurveIntersection2::Overlap{{span_a.start, span_a.end}, {span_b.end, span_b.start}});
        return true;
    }
    return false;
}

bool Search::visit_halves(CurvePiece& a, CurvePiece& b) {
    const double min_size = options.min_piece_size;
    const std::size_t max_depth = options.max_depth;
    const double size_a = a.diagonal_length();
    const double size_b = b.diagonal_length();
    const bool choose_a = a.depth() < max_depth && size_a > min_size && (size_b <= min_size || size_b <= size_a);
    if (choose_a) {
        if (auto halves = a.split()) {
            visit(std::move(halves->first), b);
            visit(std::move(halves->second), std::move(b));
            return true;
        }
    }
    // A larger b that cannot be split does not hand the split back to a.
    if (b.depth() < max_depth && size_b > min_size) {
        if (auto halves = b.split()) {
            visit(a, std::move(halves->first));
            visit(std::move(a), std::move(halves->second));
            return true;
        }
    }
    return false;
}

bool Search::add_early_point(const CurvePiece& a, const CurvePiece& b) {
    if (meet_at_most_once(a, b)) return add_refined_point(a, b);
    auto point = refine_point(a, b, options);
    if (!point) return false;
    // Where the curves cross at an angle, a second crossing may lie in the
    // pair, and halving parts the crossings (and then the tangent cones);
    // where they touch, halving only finds the same point again and again
    // along the stretch where they run within the tolerance.
    const Vector2 da = a.span().derivative_at(point->t_a);
    const Vector2 db = b.span().derivative_at(point->t_b);
    const double lengths = da.length() * db.length();
    if (!(lengths > 0.0) || std::fabs(cross(da, db)) > touching_sine * lengths) return false;
    if (crosses_again(a, b, *point, options.linear_tolerance)) return false;
    hits.push_back(*point);
    return true;
}

bool Search::add_refined_point(const CurvePiece& a, const CurvePiece& b) {
    auto point = refine_point(a, b, options);
    if (!point) point = nearest_point(a, b, options);
    if (!point) return false;
    hits.push_back(*point);
    return true;
}

std::optional<CurveIntersection2::Point> refine_point(const CurvePiece& a, const CurvePiece& b,
                                                      const CurveIntersectionOptions2& options) {
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    double s = (span_a.start + span_a.end) / 2.0;
    double t = (span_b.start + span_b.end) / 2.0;
    const std::size_t iterations = std::min(options.max_newton_iterations, newton_iteration_ceiling);
    for (std::size_t i = 0; i < iterations; ++i) {
        const Vector2 gap = span_a.point_at(s) - span_b.point_at(t);
        const Vector2 da = span_a.derivative_at(s);
        const Vector2 db = span_b.derivative_at(t);
        const auto step = support::solve2({{{da.x, -db.x}, {da.y, -db.y}}}, {gap.x, gap.y});
        if (!step) break;
        const auto [ds, dt] = *step;
        s = support::clamp_keep_nan(s - ds, span_a.start, span_a.end);
        t = support::clamp_keep_nan(t - dt, span_b.start, span_b.end);
        // A NaN step cannot recover; the test below rejects it.
        if (std::isnan(s) || std::isnan(t)) break;
        if (std::sqrt(ds * ds + dt * dt) <= options.step_tolerance) break;
    }
    const Point2 p = span_a.point_at(s);
    const Point2 q = span_b.point_at(t);
    if (!(distance(p, q) <= options.linear_tolerance)) return std::nullopt;
    return CurveIntersection2::Point{s, t, midpoint(p, q)};
}

bool same_bezier_samples(const CurvePiece& a, const CurvePiece& b, bool reversed, double tolerance) {
    const Bezier2& span_a = a.span();
    const Bezier2& span_b = b.span();
    for (const double f : coincidence_fractions) {
        const double g = reversed ? 1.0 - f : f;
        const double s = span_a.start + f * (span_a.end - span_a.start);
        const double t = span_b.start + g * (span_b.end - span_b.start);
        if (!(distance(span_a.point_at(s), span_b.point_at(t)) <= tolerance)) return false;
        const Vector2 da = span_a.derivative_at(s);
        const Vector2 db = span_b.derivative_at(t);
        const double n = da.length() * db.length();
        if (!(n > min_tangent_product)) return false;
        const double cosine = dot(da, db) / n;
        if (reversed ? !(cosine <= -parallel_cosine) : !(cosine >= parallel_cosine)) return false;
    }
    return true;
}

}  // namespace vorel::geometry::dim2::intersections
