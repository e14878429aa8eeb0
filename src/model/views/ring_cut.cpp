/*
 * Chooses where to cut a face's periodic domain open and shifts its holes by whole periods to fit
 * that cut. The scan in ring_cut looks for loops that wrap a periodic axis: one with several edges
 * is cut at one of its vertices, chosen by vertex_coordinate, while a single-edge ring gives a
 * starting coordinate that clear_coordinate may slide away from holes. Only when the coordinate is
 * final does move_holes run, since it places holes relative to it.
 */
#include "model/views/ring_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/float_order.h"

namespace vorel::model::views {
namespace {

using geometry::Point2;
using geometry::dim2::Axis2;

constexpr double tolerance = 1e-9;
// Candidate cuts tried when the first one meets a hole: half a degree apart.
constexpr int clearance_candidates = 720;

// Index 0 is U and 1 is V, so the code below can treat the cut axis as d and the other one as 1 -
// d.
double coord(const Point2& p, std::size_t d) { return d == 0 ? p.x : p.y; }

// Signed offset to the nearest multiple of the period, at most half a period in size: with p = 6,
// 5 gives -1 and -5 gives 1.
double wrapped(double x, double p) {
    double r = std::fmod(x, p);
    if (r < 0.0) r += std::abs(p);
    if (r > p / 2.0) r -= p;
    return r;
}

// Distance from c to the nearest span going either way round the period;
// negative inside a span, +infinity without spans.
double clearance(double c, const std::vector<std::pair<double, double>>& spans, double period) {
    double result = std::numeric_limits<double>::infinity();
    for (const auto& [lo, width] : spans) {
        // d is how far c lies past lo going forward, in [0, period). With period 10 and a span at
        // 2 of width 3, c = 4 gives d = 2 and -1, c = 8 gives 3, and c = 1 gives d = 9 and 1,
        // measured across the seam.
        double d = std::fmod(c - lo, period);
        if (d < 0.0) d += std::abs(period);
        const double value = width > d ? -std::min(d, width - d) : std::min(d - width, period - d);
        result = support::min_ignoring_nan(result, value);
    }
    return result;
}

double clear_coordinate(double c0, double period, const std::vector<UnwrappedFaceDomainLoop>& holes, Axis2 axis) {
    const auto spans = RingCut::hole_spans(axis, holes);
    if (spans.empty()) return c0;
    // A hole as wide as the period leaves no clear coordinate, so searching would be pointless.
    if (std::ranges::any_of(spans, [period](const auto& span) { return span.second >= period; })) return c0;
    if (clearance(c0, spans, period) > tolerance) return c0;
    double best = c0;
    double best_clearance = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < clearance_candidates; ++k) {
        const double c = c0 + k * (period / clearance_candidates);
        const double value = clearance(c, spans, period);
        // Equal clearances go to the later candidate. If the holes together cover the ring, the
        // best value is still negative and the least deep candidate is returned.
        if (k == 0 || support::total_cmp(value, best_clearance) >= 0) {
            best = c;
            best_clearance = value;
        }
    }
    return best;
}

// Whether the segment obstacles block the straight cut in the other
// direction from candidate a.
bool is_blocked(const Point2& a, std::size_t d, double period, const std::vector<std::vector<Point2>>& obstacles,
                std::optional<double> other_end) {
    const std::size_t o = 1 - d;
    const double x = coord(a, d);
    for (const auto& points : obstacles) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const Point2& p = points[i];
            const Point2& q = points[i + 1];
            // A step of more than half a period is taken as a jump across the seam, not as a real
            // segment.
            if (std::abs(coord(q, d) - coord(p, d)) > period / 2.0) continue;
            const double d1 = wrapped(coord(p, d) - x, period);
            const double d2 = wrapped(coord(q, d) - x, period);
            Point2 y = p;
            if (std::abs(d1) > tolerance) {
                // A segment that merely ends on the line is left to the next one, which starts
                // there. Offsets of equal sign do not cross. Offsets such as 4.9 and -4.9 with
                // period 10 change sign on the far side of the ring, not at the cut.
                if (std::abs(d2) <= tolerance || d1 * d2 >= 0.0 || std::abs(d1 - d2) > period / 2.0) continue;
                // Offsets of 1 and -3 give f = 0.25, a quarter of the way from p to q.
                const double f = d1 / (d1 - d2);
                y = {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y)};
            }
            const bool at_candidate = std::abs(wrapped(coord(y, d) - x, period)) <= tolerance &&
                                      std::abs(coord(y, o) - coord(a, o)) <= tolerance;
            // The ring's own edges meet at the candidate vertex, so touching it there must not
            // count as blocking.
            if (at_candidate) continue;
            // The cut only reaches from a to the other ring, so crossings beyond either end do not
            // matter. Without another ring, a crossing anywhere along the line blocks.
            if (other_end) {
                const double lo = std::min(coord(a, o), *other_end) - tolerance;
                const double hi = std::max(coord(a, o), *other_end) + tolerance;
                if (coord(y, o) < lo || coord(y, o) > hi) continue;
            }
            return true;
        }
    }
    return false;
}

double vertex_coordinate(const Face& face, const std::vector<Loop>& loops, std::size_t ring_loop, std::size_t d,
                         double period, const std::vector<UnwrappedFaceDomainLoop>& holes) {
    const auto edges = loops[ring_loop].edges();
    std::vector<Point2> candidates;
    std::vector<std::vector<Point2>> obstacles;
    std::optional<double> first_start;
    for (const auto& edge : edges) {
        const auto pcurve = face.pcurve(edge.core().dart());
        if (!pcurve) continue;
        // Each edge contributes its start as a candidate and its whole sampled curve as an
        // obstacle, because a cut from one vertex may run into another edge of the same ring.
        candidates.push_back(pcurve->point_at(0.0));
        if (!first_start) first_start = coord(pcurve->point_at(0.0), d);
        std::vector<Point2> samples;
        for (int i = 0; i <= 32; ++i) samples.push_back(pcurve->point_at(i / 32.0));
        obstacles.push_back(std::move(samples));
    }
    for (const auto& hole : holes) {
        auto polyline = hole.polyline(32);
        // Repeating the first point makes the closing segment of the hole part of the test.
        if (!polyline.empty()) polyline.push_back(polyline.front());
        obstacles.push_back(std::move(polyline));
    }
    std::optional<double> other_end;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (i == ring_loop || !loops[i].kind().is<LoopKind::Wrapping>()) continue;
        const auto other_edges = loops[i].edges();
        if (other_edges.empty()) continue;
        if (const auto pcurve = face.pcurve(other_edges.front().core().dart())) {
            other_end = coord(pcurve->point_at(0.0), 1 - d);
            break;
        }
    }
    // The first edge's pcurve exists: the scan checked it.
    const double fallback = first_start.value_or(0.0);
    if (candidates.empty()) return fallback;
    if (obstacles.empty()) return coord(candidates.front(), d);
    // The first unblocked vertex in loop order wins; if all are blocked, the first edge's start is
    // used anyway.
    for (const auto& a : candidates) {
        if (!is_blocked(a, d, period, obstacles, other_end)) return coord(a, d);
    }
    return fallback;
}

void move_holes(const RingCut& cut, std::vector<UnwrappedFaceDomainLoop>& holes) {
    const std::size_t d = cut.axis == Axis2::U ? 0 : 1;
    for (auto& hole : holes) {
        const auto spans = RingCut::hole_spans(cut.axis, {hole});
        if (spans.empty()) continue;
        // Brings the hole's low end into [coordinate, coordinate + period): with coordinate 1 and
        // period 6, a low end of -2 gives k = -1 and moves to 4.
        const double k = std::floor((spans.front().first - cut.coordinate) / cut.period);
        if (k == 0.0) continue;
        geometry::Vector2 shift{0, 0};
        (d == 0 ? shift.x : shift.y) = -k * cut.period;
        // Curve offsets and bridge points must move together, or the bridges would no longer meet
        // the curves they join.
        for (auto& piece : hole.curves) {
            piece.offset = piece.offset + shift;
            for (auto& p : piece.bridge) p = p + shift;
        }
    }
}

}  // namespace

std::vector<std::pair<double, double>> RingCut::hole_spans(Axis2 axis,
                                                           const std::vector<UnwrappedFaceDomainLoop>& loops) {
    const std::size_t d = axis == Axis2::U ? 0 : 1;
    std::vector<std::pair<double, double>> spans;
    for (const auto& loop : loops) {
        const auto polyline = loop.polyline(16);
        // Loops without points are skipped, so the spans do not line up by index with the loops.
        if (polyline.empty()) continue;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        for (const auto& p : polyline) {
            lo = support::min_ignoring_nan(lo, coord(p, d));
            hi = support::max_ignoring_nan(hi, coord(p, d));
        }
        spans.emplace_back(lo, hi - lo);
    }
    return spans;
}

std::optional<RingCut> ring_cut(const Face& face, const std::vector<Loop>& loops, const ChartPeriods& periods,
                                std::vector<UnwrappedFaceDomainLoop>& holes) {
    std::optional<RingCut> cut;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const auto* wrapping = loops[i].kind().get_if<LoopKind::Wrapping>();
        if (wrapping == nullptr) continue;
        const std::size_t d = wrapping->axis == Axis2::U ? 0 : 1;
        if (!periods[d]) continue;
        const auto edges = loops[i].edges();
        // Giving up here or below leaves the holes as they were, since they are moved only once a
        // cut is settled.
        if (edges.empty()) return std::nullopt;
        const auto pcurve = face.pcurve(edges.front().core().dart());
        if (!pcurve) return std::nullopt;
        // A ring with several edges ends the scan at once and overrides a cut noted from an
        // earlier single-edge ring. Its coordinate is not passed to clear_coordinate, which could
        // slide it off the vertex.
        if (edges.size() > 1) {
            cut = RingCut{wrapping->axis, *periods[d], vertex_coordinate(face, loops, i, d, *periods[d], holes)};
            move_holes(*cut, holes);
            return cut;
        }
        // The first single-edge ring sets the coordinate; later loops are still scanned for a ring
        // with several edges.
        if (cut) continue;
        const double start = coord(pcurve->point_at(0.0), d);
        const double end = coord(pcurve->point_at(1.0), d);
        // The lower end is taken whichever way the edge runs: 6 to 0 and 0 to 6 both give 0.
        cut = RingCut{wrapping->axis, *periods[d], std::isnan(end) ? start : std::min(start, end)};
    }
    if (!cut) return std::nullopt;
    cut->coordinate = clear_coordinate(cut->coordinate, cut->period, holes, cut->axis);
    move_holes(*cut, holes);
    return cut;
}

}  // namespace vorel::model::views
