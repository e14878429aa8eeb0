#include "tessellate/face.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim2/axis2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "model/views/loop.h"
#include "support/check.h"
#include "support/float_order.h"
#include "tessellate/capping_seam.h"
#include "tessellate/detail/flat_table.h"
#include "tessellate/detail/nearest_on_pcurve.h"
#include "tessellate/grid.h"
#include "tessellate/hole_images.h"
#include "tessellate/hole_window.h"
#include "tessellate/pole_to_pole.h"
#include "tessellate/polygon_mesh.h"
#include "tessellate/sample_source.h"
#include "tessellate/seam_bulge.h"
#include "tessellate/seam_through_hole.h"
#include "tessellate/strips.h"
#include "tessellate/thin_strip.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::dim3::Surface;

// A chart wider than a period by more than this is cut into strips.
constexpr double period_slack_factor = 1.000000001;
constexpr double period_slack = 1e-9;
// Points of a face's mesh this close are one vertex (mm), or closer than
// tens of units in the last place of the mesh's largest coordinate where
// that is more: far from the origin, the points of one vertex drawn twice
// (a seam's two copies, each split at its middle) round that far apart.
constexpr double weld_distance = 1e-9;
constexpr double weld_rounding = 64.0 * std::numeric_limits<double>::epsilon();
// On a face smaller than a thousandth of a mm the weld reaches only this
// share of the face mesh's extent (the diagonal of its bounds), still no
// less than the rounding: the grid sets neighbours of a ball's rows beside
// a pole 1.5e-4 of the radius apart, and on a ball of radius 7.5e-6 mm a
// fixed 1e-9 mm merges some of them and opens the mesh there.
constexpr double weld_extent_share = 1e-6;
// The weld's cells are this many weld distances wide: wide enough that
// most points lie clear of their cell's sides and look in their own cell
// alone, and still far finer than any two vertices a mesh keeps apart.
constexpr double weld_cell_width = 16.0;
// A loop point between neighbours off a pole's row that lies this close to
// the row in the chart (rad on a ball) passes through the pole: a curve
// that passes a pole a little off has no vertex there, or two curves meet
// at a vertex beside it, their chart images swinging round the pole; no
// grid row fits the sliver of chart between them and the row (a row lifted
// halfway to them leaves the slab join slivers it cannot close, seen up to
// 1.4e-6 rad), and the surface between them and the pole is thinner than
// this. A side's circle that passes a ball's pole 1e-5 mm off (2e-5 rad on
// a ball of radius 0.5) is laid through it so; left off the row, its chord
// past the pole is drawn round the pole in the chart and the ball's
// triangles there cross the side's.
constexpr double pole_pass_gap = 4e-5;
// Points passing a pole are taken onto its row only where the loop's points
// beside them lie this many times farther off the row: those then hold the
// whole swing round the pole, and the row replaces it.
constexpr double pole_pass_clearance = 100.0;
// Points of such a run that are laid along the row next to each other lie
// this fraction of the row's stretch apart: close, so that few slab lines
// cross the chords between them.
constexpr double pole_run_spacing = 1e-3;
// A bridge point of a loop this close to a piece's end or start in the
// chart only joins the two.
constexpr double strip_joint_gap = 1e-9;
// A part of a loop cut where it touches itself that encloses less than this
// share of the loop's area is no lobe of it.
constexpr double pinch_area = 1e-6;
// Two chart points closer than this (relative to their size) that are
// pinned to one model point are one vertex.
constexpr double doubled_vertex_gap = 1e-9;
// Two neighbouring chart points pinned to one model point as the ends of
// two curves at their vertex may lie farther apart than a rounding, up to
// this (relative to their size): a read pcurve is fitted to its own edge's
// curve, which ends off the vertex by up to the file's uncertainty, and a
// small support's chart magnifies that (6e-8 seen on a torus 0.08 thick).
// They are one vertex where dropping one leaves the loop as it was but for
// the sliver between them (see `drops_cleanly`).
constexpr double split_vertex_gap = 1e-6;

const Surface& support_of(const model::views::Face& face) {
    const topology::FaceAttr* attr = face.model().faces().get(face.key());
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    return attr->surface;
}

GridCounts counts_of(const TessellationSettings& settings) { return {settings.grid_u, settings.grid_v}; }

template <class Kind>
void append_piece(const detail::SearchSurface<Kind>& surface, const model::views::UnwrappedFaceDomainCurve& piece,
                  Point2 end, std::size_t segments, const SampleSource& source, PlaneLoop& polygon,
                  PinnedPoints& pinned) {
    polygon.insert(polygon.end(), piece.bridge.begin(), piece.bridge.end());
    for (std::size_t b = 0; b + 1 < piece.bridge.size(); ++b) pinned.note_bridge(piece.bridge[b], piece.bridge[b + 1]);
    if (!piece.bridge.empty()) pinned.note_bridge(piece.bridge.back(), piece.chart_point(0.0));
    const std::size_t n = source.points != nullptr ? source.segments() : std::max<std::size_t>(segments, 1);
    const double step = 1.0 / static_cast<double>(n);
    const double t0 = piece.curve.interval.start.value;
    const double t1 = piece.curve.interval.end.value;
    // A straight edge whose pcurve bends (on a support whose parameters do
    // not follow length) strays from its chart chords as a curved one does.
    const bool curved = !piece.curve.curve.is<geometry::dim3::Line>() ||
                        !piece.pcurve.curve.is<geometry::dim2::Line2>();
    polygon.push_back(piece.chart_point(0.0));
    if (source.points != nullptr) {
        pinned.pin(polygon.back(), source.at(0));
        pinned.pin(end, source.at(n));
    }
    if (n == 1) {
        if (source.points != nullptr) pinned.pin_chord(polygon.back(), end, curved);
        return;
    }
    std::visit(
        [&](const auto& curve) {
            const detail::PcurvePoints pcurve(curve, piece.pcurve.interval);
            double previous = 0.0;
            for (std::size_t k = 1; k < n; ++k) {
                const double fraction = static_cast<double>(k) * step;
                const Point3 target = source.points != nullptr ? source.at(k)
                                                               : piece.curve.curve.point_at((t1 - t0) * fraction + t0);
                const double lo = std::max(previous, fraction - step);
                const double hi = std::min(fraction + step, 1.0);
                previous = detail::nearest_on_pcurve(surface, pcurve, target, lo, hi);
                const Point2 sample = piece.chart_point(previous);
                if (source.points != nullptr) {
                    pinned.pin(sample, target);
                    pinned.pin_chord(polygon.back(), sample, curved);
                }
                polygon.push_back(sample);
            }
        },
        piece.pcurve.curve.value);
    if (source.points != nullptr) pinned.pin_chord(polygon.back(), end, curved);
}

// Whether two model points are the same one, bit for bit.
bool is_same_point(const Point3& a, const Point3& b) {
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
}

// Whether neighbouring chart points are one vertex drawn twice: the end
// of one piece and the start of the next (or the bridge point that joins
// them), a rounding apart in the chart, pinned to the same point of the
// model or only one of them pinned. (Points that only map to one surface
// point, along a pole row, lie far apart in the chart.)
bool is_doubled_vertex(Point2 p, Point2 q, const PinnedPoints& pinned) {
    const double scale = std::max({1.0, std::fabs(p.x), std::fabs(p.y)});
    if (!(std::fabs(p.x - q.x) <= doubled_vertex_gap * scale && std::fabs(p.y - q.y) <= doubled_vertex_gap * scale)) {
        return false;
    }
    const Point3* a = pinned.find(p);
    const Point3* b = pinned.find(q);
    if (a == nullptr || b == nullptr) return a != nullptr || b != nullptr;
    return is_same_point(*a, *b);
}

// Whether neighbouring chart points are one vertex whose two curves' ends
// the chart keeps apart by more than a rounding (`split_vertex_gap`): both
// pinned to the same model point, off any collapsed row (where the points
// of one model point lie far apart along the row).
bool is_split_vertex(const Surface& surface, Point2 p, Point2 q, const PinnedPoints& pinned) {
    const double scale = std::max({1.0, std::fabs(p.x), std::fabs(p.y)});
    if (!(geometry::distance(p, q) <= split_vertex_gap * scale)) return false;
    const Point3* a = pinned.find(p);
    const Point3* b = pinned.find(q);
    if (a == nullptr || b == nullptr || !is_same_point(*a, *b)) return false;
    return !surface.is_degenerate_at(p.x, p.y) && !surface.is_degenerate_at(q.x, q.y);
}

// Whether the loop's point `dropped` can go, its neighbour `kept` taking
// its place, the side from `dropped` to `far` (its other neighbour) then
// running from `kept`: the side sweeps the triangle kept, dropped, far, and
// no other point of the loop (still `live`) may lie in it or on its new
// side, or the loop would fold or cross itself there.
bool drops_cleanly(const PlaneLoop& polygon, std::span<const std::uint8_t> live, std::size_t kept, std::size_t dropped,
                   std::size_t far) {
    const Point2 a = polygon[kept];
    const Point2 b = polygon[dropped];
    const Point2 c = polygon[far];
    const double lo_x = std::min({a.x, b.x, c.x});
    const double hi_x = std::max({a.x, b.x, c.x});
    const double lo_y = std::min({a.y, b.y, c.y});
    const double hi_y = std::max({a.y, b.y, c.y});
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point2 x = polygon[i];
        if (live[i] == 0 || x == a || x == b || x == c) continue;
        if (x.x < lo_x || x.x > hi_x || x.y < lo_y || x.y > hi_y) continue;
        const double ab = geometry::cross(b - a, x - a);
        const double bc = geometry::cross(c - b, x - b);
        const double ca = geometry::cross(a - c, x - c);
        if ((ab >= 0.0 && bc >= 0.0 && ca >= 0.0) || (ab <= 0.0 && bc <= 0.0 && ca <= 0.0)) return false;
    }
    return true;
}

// Takes out one of each pair of neighbouring points that are one vertex
// drawn twice (the unpinned one, else the second): the sliver between them
// would hold a triangle that the weld drops, opening the mesh at the
// vertex. A chord that reached the dropped point reaches the kept one.
// Of a split vertex (`is_split_vertex`) the second point goes, else the
// first, where that drops cleanly; neither where neither does.
void drop_doubled_vertices(const Surface& surface, PlaneLoop& polygon, PinnedPoints& pinned) {
    const std::size_t n = polygon.size();
    if (n <= 3) return;
    // The points as a ring, so that a drop moves nothing, walked in the
    // order of their positions: on after a pair that is no doubled vertex
    // (to the end after the last point), on to the next point when this one
    // goes (back to the new last point when the last one went), and staying
    // when the next one goes.
    std::vector<std::size_t> after(n);
    std::vector<std::size_t> before(n);
    for (std::size_t i = 0; i < n; ++i) {
        after[i] = i + 1 == n ? 0 : i + 1;
        before[i] = i == 0 ? n - 1 : i - 1;
    }
    std::vector<std::uint8_t> live(n, 1);
    std::size_t last = n - 1;
    std::size_t count = n;
    // Whether `at` or its next point goes (first true), or neither.
    const auto drops = [&](std::size_t at, std::size_t next) -> std::optional<bool> {
        if (is_doubled_vertex(polygon[at], polygon[next], pinned)) return pinned.find(polygon[at]) == nullptr;
        if (!is_split_vertex(surface, polygon[at], polygon[next], pinned)) return std::nullopt;
        if (drops_cleanly(polygon, live, at, next, after[next])) return false;
        if (drops_cleanly(polygon, live, next, at, before[at])) return true;
        return std::nullopt;
    };
    for (std::size_t at = 0; count > 3;) {
        const std::size_t next = after[at];
        const std::optional<bool> drop_first = drops(at, next);
        if (!drop_first) {
            if (at == last) break;
            at = next;
            continue;
        }
        const std::size_t dropped = *drop_first ? at : next;
        const std::size_t kept = *drop_first ? next : at;
        const std::size_t other = *drop_first ? before[at] : after[next];
        if (pinned.is_chord(polygon[other], polygon[dropped]))
            pinned.pin_chord(polygon[other], polygon[kept], pinned.is_curved_chord(polygon[other], polygon[dropped]));
        after[before[dropped]] = after[dropped];
        before[after[dropped]] = before[dropped];
        const bool dropped_last = dropped == last;
        if (dropped_last) last = before[dropped];
        live[dropped] = 0;
        --count;
        if (dropped == at) at = dropped_last ? last : after[dropped];
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (live[i] != 0) polygon[kept++] = polygon[i];
    }
    polygon.resize(kept);
}

// A run of `count` loop points from `first` on (round the loop) that pass
// the pole of the row `row` (along u) within `pole_pass_gap`.
struct PoleRun {
    std::size_t first = 0;
    std::size_t count = 0;
    double row = 0.0;
};

// The runs of pinned loop points off the rows `rows` (along u) that pass
// their poles, each between neighbours off the row that lie clear of it.
std::vector<PoleRun> pole_passing_runs(const Surface& surface, const PlaneLoop& polygon, const PinnedPoints& pinned,
                                       const std::vector<double>& rows) {
    const std::size_t n = polygon.size();
    const auto on_row = [&](Point2 p) { return surface.is_degenerate_at(p.x, p.y); };
    std::vector<std::optional<double>> passes(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (pinned.find(polygon[i]) == nullptr || on_row(polygon[i])) continue;
        for (const double row : rows) {
            if (std::fabs(polygon[i].y - row) <= pole_pass_gap) passes[i] = row;
        }
    }
    // An unpinned point on the row between two that pass its pole (where
    // the loop goes along the row from one curve's swing to the other's)
    // passes with them.
    for (std::size_t i = 0; i < n; ++i) {
        const auto& before = passes[(i + n - 1) % n];
        const auto& after = passes[(i + 1) % n];
        if (pinned.find(polygon[i]) == nullptr && on_row(polygon[i]) && before && after && *before == *after &&
            std::fabs(polygon[i].y - *before) <= pole_pass_gap) {
            passes[i] = before;
        }
    }
    // Walked from a point that passes no pole, so no run wraps the walk.
    const auto clear = std::ranges::find_if(passes, [](const auto& row) { return !row.has_value(); });
    if (clear == passes.end()) return {};
    const auto start = static_cast<std::size_t>(clear - passes.begin());
    std::vector<PoleRun> runs;
    bool open = false;
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t i = (start + k) % n;
        if (passes[i] && open && *passes[i] == runs.back().row) {
            ++runs.back().count;
        } else if (passes[i]) {
            runs.push_back({i, 1, *passes[i]});
        }
        open = passes[i].has_value();
    }
    std::erase_if(runs, [&](const PoleRun& run) {
        double farthest = 0.0;
        for (std::size_t k = 0; k < run.count; ++k) {
            farthest = std::max(farthest, std::fabs(polygon[(run.first + k) % n].y - run.row));
        }
        for (const Point2 side : {polygon[(run.first + n - 1) % n], polygon[(run.first + run.count) % n]}) {
            if (on_row(side) || !(std::fabs(side.y - run.row) > pole_pass_clearance * farthest)) return true;
        }
        return false;
    });
    return runs;
}

// The first pinned point of the loop on the row `row` (along u) between
// neighbours off it, as a run of one: a point where the loop passes
// through the pole itself. None where the loop has no such point.
std::optional<PoleRun> pole_point(const Surface& surface, const PlaneLoop& polygon, const PinnedPoints& pinned,
                                  double row) {
    const std::size_t n = polygon.size();
    const auto on_row = [&](Point2 p) { return surface.is_degenerate_at(p.x, p.y); };
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 p = polygon[i];
        if (pinned.find(p) == nullptr || !on_row(p) || !(std::fabs(p.y - row) <= pole_pass_gap)) continue;
        if (!on_row(polygon[(i + n - 1) % n]) && !on_row(polygon[(i + 1) % n])) return PoleRun{i, 1, row};
    }
    return std::nullopt;
}

// The loop of a face that caps a pole, laid out from A round to its copy E
// a period over and closed by a bridge along the pole's row (`capping`),
// reopened where a run of its points passes that pole (the row `row`), or
// else where one of its points lies on the pole: it runs from the point
// after the run round to the point before it, moved on by the period past
// E, then through the run, and the bridge goes. The row stretch that
// `align_pole_ends` lays for the run (or for the point on the row) then
// closes the loop over the turn round the pole that the face covers beyond
// the run rather than the rest of the turn, where the curves' images swing
// round the pole and only the sliver within the gap lies. (A loop through
// both poles winds once round either: laid to cap the pole it meets on its
// row, it would run along the row to the bridge and back, enclosing
// nothing beside the curves that end there.) None where the loop neither
// passes nor meets that pole. Moved points keep their pinned points,
// chords and bridges.
std::optional<PlaneLoop> uncapped(const Surface& surface, const PlaneLoop& polygon, PinnedPoints& pinned,
                                  const Capping& capping, double row) {
    const std::size_t n = polygon.size();
    const std::size_t a = (capping.last + 3) % n;
    // The chain from A to the point before E, a cycle once E is A.
    PlaneLoop cycle;
    cycle.reserve(n - 3);
    for (std::size_t k = 0; k + 3 < n; ++k) cycle.push_back(polygon[(a + k) % n]);
    const std::size_t m = cycle.size();
    if (m < 3) return std::nullopt;
    const std::vector<PoleRun> runs = pole_passing_runs(surface, cycle, pinned, {row});
    const std::optional<PoleRun> found = runs.empty() ? pole_point(surface, cycle, pinned, row) : runs.front();
    if (!found) return std::nullopt;
    const PoleRun& run = *found;
    const double shift = polygon[capping.last].x - polygon[a].x;
    const std::size_t start = (run.first + run.count) % m;
    PlaneLoop loop;
    loop.reserve(m);
    double by = 0.0;
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t i = (start + k) % m;
        if (k > 0 && i == 0) by += shift;
        // The run's points keep their places: they are laid on the row.
        const bool in_run = k + run.count >= m;
        loop.push_back(in_run ? cycle[i] : Point2{cycle[i].x + by, cycle[i].y});
        const Point3* point = pinned.find(cycle[i]);
        if (loop.back() != cycle[i] && point != nullptr) {
            const Point3 kept = *point;
            pinned.pin(loop.back(), kept);
        }
    }
    // The bridge goes: the run laid along the row ends in line with A, on
    // the bridge's end there, and the side from it up to A is the curve's
    // chord, which the mesh keeps whole.
    for (std::size_t k = 0; k < 3; ++k) {
        pinned.forget_bridge(polygon[(capping.last + k) % n], polygon[(capping.last + k + 1) % n]);
    }
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t i = (start + k) % m;
        const Point2 p = cycle[i];
        const Point2 q = (i + 1) % m == 0 ? polygon[capping.last] : cycle[i + 1];
        const Point2 to = loop[(k + 1) % m];
        if (pinned.is_chord(p, q)) pinned.pin_chord(loop[k], to, pinned.is_curved_chord(p, q));
        if (pinned.is_bridge(p, q)) pinned.note_bridge(loop[k], to);
    }
    return loop;
}

// Pins `moved` as `p` was pinned (to `point`), with the chord or bridge from
// `other` to `p`.
void move_pinned(PinnedPoints& pinned, Point2 p, Point2 moved, Point2 other, const Point3& point) {
    pinned.pin(moved, point);
    if (pinned.is_chord(other, p)) pinned.pin_chord(other, moved, pinned.is_curved_chord(other, p));
    if (pinned.is_bridge(other, p)) pinned.note_bridge(other, moved);
}

// The points of the loops so far that are pinned to model points, sorted
// by chart u, with those model points.
using SeenPoints = std::vector<std::pair<Point2, Point3>>;

// The seen point that is one vertex with the hole's point `p` moved by
// `shift`, `p` pinned to `at`: within the weld's reach in the model, and
// in the chart up to the gap of a split vertex (`split_vertex_gap`). Each
// loop's point there is its own curve's pcurve end, which lies off the
// vertex by up to that curve's fit: where a hole's exit dips 1e-7 mm into a
// plane, the ends of the plane's circle on the wall and of the exit meet at
// one vertex 4.5e-8 apart in the wall's chart. None where no point is.
std::optional<Point2> touching_point(const SeenPoints& seen, Point2 p, geometry::Vector2 shift, const Point3& at) {
    p = p + shift;
    const double gap = split_vertex_gap * std::max({1.0, std::fabs(p.x), std::fabs(p.y)});
    const double weld = weld_distance_for(std::max({std::fabs(at.x), std::fabs(at.y), std::fabs(at.z)}));
    const auto by_u = [](const auto& e) { return e.first.x; };
    const auto first = std::ranges::lower_bound(seen, p.x - gap, {}, by_u);
    const auto last = std::ranges::upper_bound(seen, p.x + gap, {}, by_u);
    const auto match = std::find_if(first, last, [&](const auto& e) {
        return std::fabs(p.y - e.first.y) <= gap && geometry::distance(at, e.second) <= weld;
    });
    if (match == last) return std::nullopt;
    return match->first;
}

// Whether some pinned point of `hole`, moved by `shift`, is one vertex with
// a seen point.
bool touches_seen(const SeenPoints& seen, const PlaneLoop& hole, geometry::Vector2 shift, const PinnedPoints& pinned) {
    return std::ranges::any_of(hole, [&](Point2 p) {
        const Point3* at = pinned.find(p);
        return at != nullptr && touching_point(seen, p, shift, *at).has_value();
    });
}

// `hole`, or its image a period over (`periods`, per chart axis) where that
// image touches a seen point and the hole itself does not: a hole that
// touches a band's rim where the rim's chart starts lies across the band's
// bridge, no image of it within the band's span, and is laid at the touch.
PlaneLoop touching_image(const SeenPoints& seen, const PlaneLoop& hole, PinnedPoints& pinned,
                         const model::views::ChartPeriods& periods) {
    if (touches_seen(seen, hole, {0.0, 0.0}, pinned)) return hole;
    for (std::size_t axis : {0u, 1u}) {
        if (!periods[axis]) continue;
        for (const double by : {-*periods[axis], *periods[axis]}) {
            const geometry::Vector2 shift = axis == 0 ? geometry::Vector2{by, 0.0} : geometry::Vector2{0.0, by};
            if (touches_seen(seen, hole, shift, pinned)) return moved_hole(hole, pinned, axis, by);
        }
    }
    return hole;
}

// Lays each point of a hole that is one vertex with a point of the outer
// loop or of a hole before it onto that point's chart point bit for bit,
// its chords and bridges with it: the loops there touch at one point. The
// copies are the ends of different edges' polylines, each evaluated on its
// own curve, a rounding apart in the chart and within the weld's reach in
// the model, where the mesh makes them one vertex. Left apart, a hole that
// touches the outer loop at a vertex passes a rounding beside it, maybe on
// the outer loop's side, and the loops cross there instead of touching. A
// hole that touches the outer loop only a period over (`periods`) is moved
// there first.
void join_touching_loops(const PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned,
                         const model::views::ChartPeriods& periods) {
    if (holes.empty()) return;
    SeenPoints seen;
    const auto note = [&](const PlaneLoop& loop) {
        for (const Point2& p : loop) {
            if (const Point3* at = pinned.find(p)) seen.push_back({p, *at});
        }
        std::ranges::sort(seen, {}, [](const auto& e) { return e.first.x; });
    };
    note(outer);
    for (PlaneLoop& hole : holes) {
        hole = touching_image(seen, hole, pinned, periods);
        const std::size_t n = hole.size();
        for (std::size_t i = 0; i < n && n >= 3; ++i) {
            const Point2 p = hole[i];
            const Point3* at = pinned.find(p);
            if (at == nullptr) continue;
            const auto match = touching_point(seen, p, {0.0, 0.0}, *at);
            if (!match || *match == p) continue;
            const Point2 to = *match;
            for (const Point2 other : {hole[(i + n - 1) % n], hole[(i + 1) % n]}) {
                if (pinned.is_chord(other, p)) pinned.pin_chord(other, to, pinned.is_curved_chord(other, p));
                if (pinned.is_bridge(other, p)) pinned.note_bridge(other, to);
            }
            hole[i] = to;
        }
        note(hole);
    }
}

// Appends to `aligned` the run's points laid along its row, from in line
// with the point before it, its last one again in line with the point
// after: the stretch between those two copies is collapsed. A run of more
// than one point holds chords of the curves, each beside the face on one
// side: a point lies where it lies round the pole (`period` along u) where
// that is within the stretch and on from the one before, else close after
// the one before, so that the face's triangles at a chord lie on its side.
void lay_pole_run(const PlaneLoop& polygon, const PoleRun& run, std::optional<double> period, PinnedPoints& pinned,
                  PlaneLoop& aligned) {
    const std::size_t n = polygon.size();
    const std::size_t i = run.first;
    const Point2 before = polygon[(i + n - 1) % n];
    const Point2 last = polygon[(i + run.count - 1) % n];
    const Point2 beyond = polygon[(i + run.count) % n];
    const double step = (beyond.x - before.x) * pole_run_spacing;
    const double low = std::min(before.x, beyond.x);
    const double high = std::max(before.x, beyond.x);
    double along = before.x;
    Point3 pin = *pinned.find(polygon[i]);
    for (std::size_t k = 0; k <= run.count; ++k) {
        const Point2 from = polygon[(i + std::min(k, run.count - 1)) % n];
        if (k == run.count) {
            along = beyond.x;
        } else {
            const double own = period && run.count > 1
                                   ? from.x + *period * std::round(((low + high) * 0.5 - from.x) / *period)
                                   : along;
            if (own > low && own < high && (own - along) * step >= 0.0) {
                along = own;
            } else if (k > 0) {
                along += step;
            }
        }
        const Point2 moved{along, run.row};
        // An unpinned point of the run lies on the row; it takes the pin
        // of the point before it, so that the row stretch is one point.
        if (const Point3* own_pin = pinned.find(from)) pin = *own_pin;
        if (k == 0) move_pinned(pinned, from, moved, before, pin);
        if (k > 0 && k < run.count) {
            const Point2 previous = polygon[(i + k - 1) % n];
            pinned.pin(moved, pin);
            if (pinned.is_chord(previous, from)) {
                pinned.pin_chord(aligned.back(), moved, pinned.is_curved_chord(previous, from));
            }
        }
        if (k == run.count) move_pinned(pinned, last, moved, beyond, pin);
        if (aligned.empty() || moved != aligned.back()) aligned.push_back(moved);
    }
}

// Lays the loop's pinned points on a row that the support collapses into
// one point (a pole) in line with their neighbours off the row. Every chart
// point of the row is the same surface point, so a curve's chart end there
// may lie anywhere along it: a curve fitted through a pole can swing along
// the row in its last stretch, and two curves meeting at the pole then
// cross in the chart, or meet it at one chart point between neighbours far
// apart along the row. A point between a neighbour on its row and one off
// it moves along the row to the one off it; a point between two off it
// becomes two, one in line with each, so the loop runs along the row
// between where the curves arrive and leave. A run of points off the row
// that pass its pole (`pole_passing_runs`) is laid along the row so, in
// its order from in line with the point before to in line with the one
// after; where the loop caps that pole it is first reopened there
// (`uncapped`). Chords and bridges at a point move with it.
void align_pole_ends(const Surface& surface, PlaneLoop& polygon, PinnedPoints& pinned) {
    const std::vector<double> rows_v = surface.degenerate_rows(geometry::dim2::Axis2::V);
    const bool rows_along_u = !rows_v.empty();
    if (!rows_along_u && surface.degenerate_rows(geometry::dim2::Axis2::U).empty()) return;
    if (polygon.size() < 3) return;
    const auto period = surface.periodicity().period_u();
    const auto capping = period ? find_capping(polygon, pinned, 0, *period) : std::nullopt;
    for (const double row : rows_v) {
        if (!capping || !(std::fabs(row - capping->pole) <= pole_pass_gap)) continue;
        if (auto loop = uncapped(surface, polygon, pinned, *capping, row)) polygon = std::move(*loop);
        break;
    }
    const std::vector<PoleRun> runs = pole_passing_runs(surface, polygon, pinned, rows_v);
    const std::size_t n = polygon.size();
    // The run each point belongs to, by its place in `runs`.
    std::vector<std::optional<std::size_t>> run_of(n);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (std::size_t k = 0; k < runs[r].count; ++k) run_of[(runs[r].first + k) % n] = r;
    }
    const auto on_row = [&](Point2 p) { return surface.is_degenerate_at(p.x, p.y); };
    const auto in_line = [&](Point2 p, Point2 off) { return rows_along_u ? Point2{off.x, p.y} : Point2{p.x, off.y}; };
    PlaneLoop aligned;
    aligned.reserve(n + 2);
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 p = polygon[i];
        const Point3* point = pinned.find(p);
        const Point2 before = polygon[(i + n - 1) % n];
        const Point2 after = polygon[(i + 1) % n];
        if (run_of[i]) {
            const PoleRun& run = runs[*run_of[i]];
            if (i != run.first) continue;
            lay_pole_run(polygon, run, period, pinned, aligned);
            changed = true;
            continue;
        }
        // A neighbour on the other pole's row (the end of a bridge that
        // runs from pole to pole) lies off this point's row.
        const auto on_own_row = [&](Point2 q) {
            return on_row(q) && std::fabs(rows_along_u ? q.y - p.y : q.x - p.x) <= pole_pass_gap;
        };
        if (point == nullptr || !on_row(p) || (on_own_row(before) && on_own_row(after))) {
            aligned.push_back(p);
            continue;
        }
        // A pinned point on its row.
        const Point3 pin = *point;
        const Point2 arrival = in_line(p, on_own_row(before) ? after : before);
        const Point2 departure = in_line(p, on_own_row(after) ? before : after);
        move_pinned(pinned, p, arrival, before, pin);
        move_pinned(pinned, p, departure, after, pin);
        changed = changed || arrival != p || departure != p;
        aligned.push_back(arrival);
        if (departure != arrival) aligned.push_back(departure);
    }
    if (changed) polygon = std::move(aligned);
}

// Notes each stretch between neighbouring points of the loop that lie
// apart in the chart along a row the support collapses into one point, both
// pinned to that point (where the loop passes through a pole). Their
// samples may lie a rounding off the row.
void note_collapsed_stretches(const Surface& surface, const PlaneLoop& polygon, PinnedPoints& pinned) {
    const auto bits = [](const Point3& p) {
        return std::array{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
                          std::bit_cast<std::uint64_t>(p.z)};
    };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point2 p = polygon[i];
        const Point2 q = polygon[(i + 1) % polygon.size()];
        if (p == q) continue;
        const Point3* a = pinned.find(p);
        const Point3* b = pinned.find(q);
        if (a == nullptr || b == nullptr || bits(*a) != bits(*b)) continue;
        if (surface.is_degenerate_at(p.x, p.y) && surface.is_degenerate_at(q.x, q.y) &&
            surface.is_degenerate_at((p.x + q.x) * 0.5, (p.y + q.y) * 0.5)) {
            pinned.note_collapsed(p, q, *a);
        }
    }
}

PlaneLoop boundary_polygon_on(const Surface& surface, const model::Model& model,
                              const model::views::UnwrappedFaceDomainLoop& given, SegmentCounts& counts,
                              PinnedPoints& pinned, bool turn_closed_edges = true) {
    const auto turned = turn_closed_edges ? turned_onto_polylines(surface, model, given, counts) : std::nullopt;
    const model::views::UnwrappedFaceDomainLoop& laid = turned ? *turned : given;
    std::vector<Point2> ends;
    const auto closed = closed_onto_start_images(surface, model, laid, counts, ends);
    const model::views::UnwrappedFaceDomainLoop& loop = closed ? *closed : laid;
    PlaneLoop polygon;
    std::visit(
        [&](const auto& kind) {
            const detail::SearchSurface search(kind);
            for (std::size_t k = 0; k < loop.curves.size(); ++k) {
                const auto& piece = loop.curves[k];
                const SampleSource source = source_of(model, piece, counts);
                const std::size_t segments = source.points != nullptr
                                                 ? source.segments()
                                                 : counts.of(model, model::views::edge_at(model, piece.dart),
                                                             piece.curve);
                append_piece(search, piece, ends[k], segments, source, polygon, pinned);
            }
        },
        surface.value);
    drop_doubled_vertices(surface, polygon, pinned);
    align_pole_ends(surface, polygon, pinned);
    note_collapsed_stretches(surface, polygon, pinned);
    return polygon;
}

// The loop cut at a point that it passes twice, pinned both times to one
// vertex of the model (a loop that touches itself there, as the band
// between two sections that touch at a point), and each part cut again so:
// meshed whole, such a loop leads the triangulation across the pinch. A
// cut whose parts differ in sense (a loop touching itself from inside) or
// whose smaller part encloses next to nothing (`pinch_area` of the loop's
// area: a loop that runs to a pole and back along its row) is not made.
std::vector<PlaneLoop> pinched_parts(const PlaneLoop& loop, PinnedPoints& pinned) {
    const std::size_t n = loop.size();
    // The pinned points by the bits of their model points, so that the
    // points pinned to one model point lie side by side.
    std::vector<std::pair<std::array<std::uint64_t, 3>, std::size_t>> by_point;
    for (std::size_t i = 0; i < n; ++i) {
        if (const Point3* at = pinned.find(loop[i])) {
            const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
            by_point.push_back({{bits(at->x), bits(at->y), bits(at->z)}, i});
        }
    }
    std::ranges::sort(by_point);
    for (std::size_t k = 1; k < by_point.size(); ++k) {
        const std::size_t i = by_point[k - 1].second;
        const std::size_t j = by_point[k].second;
        if (by_point[k - 1].first != by_point[k].first || j < i + 2 || (i == 0 && j + 1 == n) ||
            !is_doubled_vertex(loop[i], loop[j], pinned)) {
            continue;
        }
        PlaneLoop first(loop.begin() + static_cast<std::ptrdiff_t>(i), loop.begin() + static_cast<std::ptrdiff_t>(j));
        PlaneLoop second(loop.begin() + static_cast<std::ptrdiff_t>(j), loop.end());
        second.insert(second.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(i));
        const double first_area = signed_area(first);
        const double second_area = signed_area(second);
        if (!(first_area * second_area > 0.0) ||
            std::min(std::fabs(first_area), std::fabs(second_area)) <= pinch_area * std::fabs(signed_area(loop))) {
            continue;
        }
        // Each part closes onto the other copy of the point: the chord into
        // it is the edge's chord all the same.
        const auto rejoin = [&](Point2 from, Point2 was, Point2 now) {
            if (pinned.is_chord(from, was)) pinned.pin_chord(from, now, pinned.is_curved_chord(from, was));
        };
        rejoin(loop[j - 1], loop[j], loop[i]);
        rejoin(loop[(i + n - 1) % n], loop[i], loop[j]);
        auto parts = pinched_parts(first, pinned);
        for (auto& part : pinched_parts(second, pinned)) parts.push_back(std::move(part));
        return parts;
    }
    return {loop};
}

// The face's loops laid into its chart: the caller's layout when it gave
// one, else laid out on first use. Null when the loops cannot be laid out.
class DomainSource {
public:
    DomainSource(const model::views::Face& face, const model::views::UnwrappedFaceDomain* given)
        : face_(&face), given_(given) {}

    [[nodiscard]] const model::views::UnwrappedFaceDomain* get() {
        if (given_ != nullptr) return given_;
        if (!laid_) laid_ = model::views::UnwrappedFaceDomain::of_face(*face_);
        return *laid_ ? &**laid_ : nullptr;
    }

private:
    const model::views::Face* face_;
    const model::views::UnwrappedFaceDomain* given_;
    std::optional<std::expected<model::views::UnwrappedFaceDomain, model::views::UnwrappedFaceDomainError>> laid_;
};

// Closes `mesh` onto the pole whose row `lift_pole_row` moved off it, where
// it moved one (`side`), from the chart column `u` of the loop's start.
void close_onto_lifted_pole(FaceMesh& mesh, const Surface& support, const std::optional<PoleSide>& side, double u) {
    if (!side) return;
    const PoleSide lifted = *side;
    close_onto_pole(mesh, support, lifted.row, {u, lifted.pole});
}

// The mesh of a face that an outer (or wrapping, or capping) loop bounds.
std::expected<FaceMesh, TessellateError> mesh_domain(const model::views::Face& face, const Surface& support,
                                                     DomainSource& source, const TessellationSettings& settings,
                                                     SegmentCounts& counts, bool turn_closed_edges) {
    const model::views::UnwrappedFaceDomain* domain = source.get();
    if (domain == nullptr || domain->loops.empty()) return std::unexpected(TessellateError::UnreadableBoundary);
    PinnedPoints pinned(!support.is<geometry::dim3::Plane>());
    PlaneLoop outer = boundary_polygon_on(support, face.model(), domain->loops.front(), counts, pinned,
                                          turn_closed_edges);
    if (outer.size() < 3) return std::unexpected(TessellateError::UnreadableBoundary);
    std::vector<PlaneLoop> holes;
    for (std::size_t l = 1; l < domain->loops.size(); ++l) {
        PlaneLoop hole = boundary_polygon_on(support, face.model(), domain->loops[l], counts, pinned,
                                             turn_closed_edges);
        if (!hole.empty()) holes.push_back(std::move(hole));
    }
    // An inner loop laid out a period away from the outer one is moved to
    // where it lies inside it.
    for (std::size_t axis : {0u, 1u}) {
        if (domain->periods[axis]) move_holes_beside_outer(outer, holes, pinned, axis, *domain->periods[axis]);
    }
    join_touching_loops(outer, holes, pinned, domain->periods);
    // A loop folded back over its seam lies within one period but for the
    // slivers beside its bridges, and so does a loop around a pole that is
    // closed through the pole where nothing crosses its seam: neither needs
    // cutting into periods.
    bool folded = false;
    for (std::size_t axis : {0u, 1u}) {
        if (domain->periods[axis]) {
            folded = recut_capping_seam(outer, holes, pinned, axis, *domain->periods[axis]) ||
                     join_pole_hole(outer, holes, pinned, axis, *domain->periods[axis]) ||
                     recut_band_seam(outer, holes, pinned, axis, *domain->periods[axis]) ||
                     fold_seam_bulges(outer, pinned, axis, *domain->periods[axis]) || folded;
        }
    }
    if (folded) drop_doubled_vertices(support, outer, pinned);
    for (std::size_t axis : {0u, 1u}) {
        if (domain->periods[axis]) {
            align_band_bridges(outer, pinned, axis, *domain->periods[axis]);
            align_capping_bridge(outer, pinned, axis, *domain->periods[axis]);
        }
    }
    const GridCounts grid = counts_of(settings);
    // A loop around a pole is meshed a row short of the pole, and a fan
    // closes the gap.
    std::optional<PoleSide> pole_side;
    if (domain->periods[0]) pole_side = lift_pole_row(support, outer, holes, pinned, *domain->periods[0], grid);
    const bool keep_orientation = signed_area(outer) > 0.0;
    const auto closed_at_pole = [&](std::expected<FaceMesh, TessellateError> mesh) {
        if (mesh) close_onto_lifted_pole(*mesh, support, pole_side, outer.front().x);
        return mesh;
    };
    const double tolerance = grid_sag(support, outer, grid);
    std::optional<std::size_t> wrap_axis;
    bool overlaps = false;
    for (std::size_t axis : {0u, 1u}) {
        const auto& period = domain->periods[axis];
        const double extent = axis == 0 ? domain->max.x - domain->min.x : domain->max.y - domain->min.y;
        if (period && !folded && extent > *period * period_slack_factor + period_slack) {
            wrap_axis = axis;
            overlaps = overlaps_own_image(outer, holes, axis, *period);
            // A band's chart overlaps its image where its bridges slant far
            // along the axis; straighter bridges may clear it.
            if (overlaps && unwrap_band_seam(outer, holes, pinned, axis, *period)) overlaps = false;
            break;
        }
    }
    if (!wrap_axis || !overlaps) {
        // A loop touches itself where two of its curves meet at one vertex,
        // where a closed edge passes its own vertex inside a piece (a rim
        // that a section touches there), or where a fold laid them side by
        // side; a loop that touches itself nowhere comes back whole.
        const auto parts = holes.empty() ? pinched_parts(outer, pinned) : std::vector<PlaneLoop>{outer};
        // The parts' slab lines are laid over the whole loop: the two
        // copies of a bridge in different parts are cut at the same points.
        const PlaneLoop* lines_over = parts.size() > 1 ? &outer : nullptr;
        auto whole = slabbed_polygon_mesh(support, parts.front(), holes, tolerance, keep_orientation, grid, {}, {},
                                          &pinned, std::nullopt, lines_over);
        for (std::size_t k = 1; k < parts.size() && whole; ++k) {
            auto part = slabbed_polygon_mesh(support, parts[k], {}, tolerance, keep_orientation, grid, {}, {}, &pinned,
                                             std::nullopt, lines_over);
            if (!part) {
                whole = std::move(part);
                break;
            }
            append_mesh(*whole, std::move(*part));
        }
        if (!whole && parts.size() > 1) {
            whole = slabbed_polygon_mesh(support, outer, holes, tolerance, keep_orientation, grid, {}, {}, &pinned);
        }
        // A wide chart that does not mesh as it is may still mesh cut into
        // periods.
        if (whole || !wrap_axis) return closed_at_pole(std::move(whole));
    }

    const std::size_t axis = *wrap_axis;
    const double period = *domain->periods[axis];
    double origin = std::numeric_limits<double>::infinity();
    for (const Point2& p : outer) origin = support::min_ignoring_nan(origin, axis == 0 ? p.x : p.y);
    strips::Face strip_face = strips::Face::create(outer, holes, axis, period, true);
    const strips::Cutter cutter{std::move(strip_face), axis, origin, period, 1e-9, true};
    const auto pieces = cutter.run();
    if (!pieces) return std::unexpected(TessellateError::NotSimplePolygon);
    const std::vector<SlabCut> cuts{{axis, origin, period}};
    FaceMesh mesh;
    for (const strips::Strip& strip : *pieces) {
        auto piece = slabbed_polygon_mesh(support, strip.outer, strip.holes, tolerance, keep_orientation, grid, {},
                                          cuts, &pinned);
        if (!piece) return std::unexpected(piece.error());
        append_mesh(mesh, std::move(*piece));
    }
    return closed_at_pole(std::move(mesh));
}

// `x` moved by whole periods next to `mean`.
double nearest_image(double x, double mean, double period) { return x + period * std::round((mean - x) / period); }

// The grid triangles whose centroids fall in no hole, with every grid
// vertex.
FaceMesh cut_holes(FaceMesh grid, const Surface& support, const std::vector<PlaneLoop>& holes) {
    const auto periodicity = support.periodicity();
    const std::array<std::optional<double>, 2> periods{periodicity.period_u(), periodicity.period_v()};
    std::vector<Point2> means;
    for (const PlaneLoop& hole : holes) {
        Point2 sum{0.0, 0.0};
        for (const Point2& p : hole) sum = {sum.x + p.x, sum.y + p.y};
        const double n = static_cast<double>(hole.size());
        means.push_back({sum.x / n, sum.y / n});
    }
    std::vector<std::uint32_t> kept;
    kept.reserve(grid.indices.size());
    for (std::size_t t = 0; t + 2 < grid.indices.size(); t += 3) {
        Point3 centroid{0.0, 0.0, 0.0};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t index = grid.indices[t + k];
            VOREL_CHECK(index < grid.positions.size(), "a grid index lies beyond its positions");
            const Point3& p = grid.positions[index];
            centroid = {centroid.x + p.x, centroid.y + p.y, centroid.z + p.z};
        }
        centroid = {centroid.x / 3.0, centroid.y / 3.0, centroid.z / 3.0};
        const auto uv = support.param_at(centroid);
        bool in_hole = false;
        for (std::size_t h = 0; h < holes.size() && !in_hole && uv; ++h) {
            Point2 moved = *uv;
            if (periods[0] && *periods[0] > 0.0) moved.x = nearest_image(moved.x, means[h].x, *periods[0]);
            if (periods[1] && *periods[1] > 0.0) moved.y = nearest_image(moved.y, means[h].y, *periods[1]);
            in_hole = point_in_polygon(holes[h], moved);
        }
        if (!in_hole)
            kept.insert(kept.end(), grid.indices.begin() + static_cast<std::ptrdiff_t>(t),
                        grid.indices.begin() + static_cast<std::ptrdiff_t>(t) + 3);
    }
    grid.indices = std::move(kept);
    return grid;
}

// The loop moved by `by` in the chart.
model::views::UnwrappedFaceDomainLoop shifted(const model::views::UnwrappedFaceDomainLoop& loop, geometry::Vector2 by) {
    model::views::UnwrappedFaceDomainLoop moved = loop;
    const std::size_t n = moved.curves.size();
    for (auto& piece : moved.curves) {
        piece.offset = piece.offset + by;
        for (Point2& p : piece.bridge) p = p + by;
    }
    // A bridge of one point that was the end of the piece before it stays
    // that end bit for bit, as the piece's own samples are drawn.
    for (std::size_t k = 0; k < n; ++k) {
        const auto& before = loop.curves[(k + n - 1) % n];
        auto& piece = moved.curves[k];
        if (loop.curves[k].bridge.size() == 1 && loop.curves[k].bridge.front() == before.chart_end()) {
            piece.bridge.front() = moved.curves[(k + n - 1) % n].chart_end();
        }
    }
    return moved;
}

// The mesh of a face bounded only by inner loops, meshed as one period of
// its chart around them: the window's sides run along seams and pole rows
// inside the surface, so they split like inner edges, and the loops keep
// the edges' points. None where no window holds the loops or the window
// does not mesh.
std::optional<FaceMesh> mesh_around_holes(const model::views::Face& face, const Surface& support,
                                          const model::views::UnwrappedFaceDomain& domain, bool keep_orientation,
                                          const TessellationSettings& settings, SegmentCounts& counts) {
    const GridCounts grid = counts_of(settings);
    const UvSteps steps = grid_steps(support, grid);
    auto window = window_around_holes(support, domain, steps, grid);
    if (!window) return std::nullopt;
    PinnedPoints pinned;
    std::vector<PlaneLoop> holes;
    for (std::size_t l = 0; l < domain.loops.size(); ++l) {
        if (domain.loops[l].curves.empty()) continue;
        holes.push_back(
            boundary_polygon_on(support, face.model(), shifted(domain.loops[l], window->shifts[l]), counts, pinned));
    }
    fit_pole_sides(*window, holes);
    if (!lies_inside(*window, holes)) return std::nullopt;
    const PlaneLoop outer = window_polygon(*window, steps, keep_orientation);
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const Point2 a = outer[i];
        const Point2 b = outer[(i + 1) % outer.size()];
        if (is_seam_side(*window, a, b)) {
            pinned.note_bridge(a, b);
            continue;
        }
        // The side is a row of the surface, curved like an edge's polyline:
        // a slab point on it is taken out where its fan refills, or moved
        // inside; the fan onto the pole takes one that stays.
        pinned.pin(a, support.point_at(a.x, a.y));
        pinned.pin(b, support.point_at(b.x, b.y));
        pinned.pin_chord(a, b, true);
    }
    const double tolerance = grid_sag(support, outer, grid);
    auto mesh = slabbed_polygon_mesh(support, outer, holes, tolerance, keep_orientation, grid, {}, {}, &pinned);
    if (!mesh) return std::nullopt;
    close_onto_poles(*mesh, support, *window);
    return std::move(*mesh);
}

// The mesh of a face bounded only by holes (`holes`, as laid out and
// pinned) on a chart that wraps both ways, where no seam straight across
// clears them: one period whose sides run through holes. None where no
// corner and holes give such a period or it does not mesh.
std::optional<FaceMesh> mesh_through_hole(const Surface& support, const model::views::UnwrappedFaceDomain& domain,
                                          const std::vector<PlaneLoop>& holes, PinnedPoints& pinned,
                                          bool keep_orientation, const TessellationSettings& settings) {
    if (!domain.periods[0] || !domain.periods[1]) return std::nullopt;
    const GridCounts grid = counts_of(settings);
    const auto drawn = seam_through_hole(holes, pinned, *domain.periods[0], *domain.periods[1],
                                         grid_steps(support, grid), keep_orientation);
    if (!drawn) return std::nullopt;
    const double tolerance = grid_sag(support, drawn->outer, grid);
    auto mesh = slabbed_polygon_mesh(support, drawn->outer, drawn->holes, tolerance, keep_orientation, grid, {}, {},
                                     &pinned);
    if (!mesh) return std::nullopt;
    return std::move(*mesh);
}

// The mesh of a face bounded only by holes (`holes`, as laid out and
// pinned) on a chart that wraps along u alone, where no seam straight
// across clears them: the period between the rows a step short of the
// poles, its sides running through a hole, and fans onto the poles. None
// where no corner and hole give such a period or it does not mesh.
std::optional<FaceMesh> mesh_between_poles_through_hole(const Surface& support,
                                                        const model::views::UnwrappedFaceDomain& domain,
                                                        const std::vector<PlaneLoop>& holes, PinnedPoints pinned,
                                                        bool keep_orientation, const TessellationSettings& settings) {
    const GridCounts grid = counts_of(settings);
    const UvSteps steps = grid_steps(support, grid);
    auto window = window_between_poles(support, domain, steps, grid);
    if (!window) return std::nullopt;
    fit_pole_sides(*window, holes);
    const auto drawn = seam_through_hole_between_rows(holes, pinned, *domain.periods[0], window->min.y, window->max.y,
                                                      steps, keep_orientation);
    if (!drawn) return std::nullopt;
    // The chart sets no grid step along v: slabs a meridian long would be
    // refined into slivers, so the band is slabbed by the rows of the
    // ball's own grid.
    const geometry::dim3::SurfaceDomain bounds = support.domain();
    const double row = (bounds.v.end.value - bounds.v.start.value) /
                       static_cast<double>(std::max<std::size_t>(grid.v, 1));
    auto mesh = slabbed_polygon_mesh(support, drawn->outer, drawn->holes, grid_sag(support, drawn->outer, grid),
                                     keep_orientation, grid, {}, {}, &pinned, row);
    if (!mesh) return std::nullopt;
    close_onto_poles(*mesh, support, *window);
    return std::move(*mesh);
}

// The row v of the support's pole farther from row `v` (a ball's other
// pole); none on a support with one pole or none.
std::optional<double> other_pole_row(const Surface& support, double v) {
    const std::vector<double> rows = support.degenerate_rows(geometry::dim2::Axis2::V);
    if (rows.size() != 2) return std::nullopt;
    return std::fabs(rows[0] - v) > std::fabs(rows[1] - v) ? rows[0] : rows[1];
}

// The face bounded by one inner loop through a pole as an outer loop: the
// rest of the period beside a loop from pole to pole and back, or the
// region capping the other pole beside a loop through one pole.
std::optional<PlaneLoop> outer_beside_pole_loop(const Surface& support, const PlaneLoop& hole, PinnedPoints& pinned,
                                                double period) {
    if (auto outer = pole_to_pole_outer(hole, pinned, period)) return outer;
    for (const Point2& p : hole) {
        if (!support.is_degenerate_at(p.x, p.y) || pinned.find_collapsed(p) == nullptr) continue;
        const auto other = other_pole_row(support, p.y);
        return other ? one_pole_outer(hole, pinned, period, *other) : std::nullopt;
    }
    return std::nullopt;
}

// The mesh of a face bounded by inner loops of which one runs through
// a pole, meshed as the region beside the first such loop (`outer_beside_pole_loop`)
// with the other loops, where `with_holes` allows them, moved by whole
// periods into it as holes, a loop capping the other pole a row short of
// it and closed by a fan; none where no loop runs so, the other loops do
// not fit inside, or the region does not mesh.
std::optional<FaceMesh> mesh_beside_pole_loop(const model::views::Face& face, const Surface& support,
                                              const model::views::UnwrappedFaceDomain& domain,
                                              const TessellationSettings& settings, SegmentCounts& counts,
                                              bool with_holes) {
    const auto drawn = [](const model::views::UnwrappedFaceDomainLoop& loop) { return !loop.curves.empty(); };
    const auto count = std::ranges::count_if(domain.loops, drawn);
    if (!domain.periods[0] || count == 0 || (count > 1 && !with_holes)) return std::nullopt;
    const double period = *domain.periods[0];
    PinnedPoints pinned;
    std::vector<PlaneLoop> loops;
    for (const auto& loop : domain.loops) {
        if (!drawn(loop)) continue;
        PlaneLoop polygon = boundary_polygon_on(support, face.model(), loop, counts, pinned);
        if (polygon.empty()) return std::nullopt;
        loops.push_back(std::move(polygon));
    }
    std::optional<PlaneLoop> outer;
    std::size_t beside = 0;
    while (beside < loops.size() && !(outer = outer_beside_pole_loop(support, loops[beside], pinned, period))) {
        ++beside;
    }
    if (!outer) return std::nullopt;
    loops.erase(loops.begin() + static_cast<std::ptrdiff_t>(beside));
    std::vector<PlaneLoop> holes;
    if (!loops.empty()) {
        auto inside = holes_inside(*outer, loops, pinned, 0, period);
        if (!inside) return std::nullopt;
        holes = std::move(*inside);
    }
    note_collapsed_stretches(support, *outer, pinned);
    const GridCounts grid = counts_of(settings);
    const auto pole_side = lift_pole_row(support, *outer, holes, pinned, period, grid);
    auto mesh = slabbed_polygon_mesh(support, *outer, holes, grid_sag(support, *outer, grid), signed_area(*outer) > 0.0,
                                     grid, {}, {}, &pinned);
    if (!mesh) return std::nullopt;
    close_onto_lifted_pole(*mesh, support, pole_side, outer->front().x);
    return std::move(*mesh);
}

// The mesh of a face without an enclosing loop: the region beside a loop
// through a pole, else one period around its inner loops
// where they leave room, else one period whose sides run through them,
// else the region beside a loop through a pole with the other loops as
// holes, else the whole support domain as a grid, its inner loops cut out.
std::expected<FaceMesh, TessellateError> mesh_grid(const model::views::Face& face, const Surface& support,
                                                   bool has_loops, DomainSource& source,
                                                   const TessellationSettings& settings, SegmentCounts& counts) {
    const geometry::dim3::SurfaceDomain domain = support.domain();
    for (double bound : {domain.u.start.value, domain.u.end.value, domain.v.start.value, domain.v.end.value}) {
        if (!std::isfinite(bound)) return std::unexpected(TessellateError::UnboundedDomain);
    }
    if (!has_loops) return surface_grid_over_bounds(support, domain, !face.is_reversed(), counts_of(settings));
    const auto area = face.boundary_signed_area();
    const bool keep_orientation = area ? *area > 0.0 : !face.is_reversed();
    const model::views::UnwrappedFaceDomain* unwrapped = source.get();
    if (unwrapped == nullptr) return std::unexpected(TessellateError::UnreadableBoundary);
    if (auto half = mesh_beside_pole_loop(face, support, *unwrapped, settings, counts, false)) {
        return std::move(*half);
    }
    if (auto around = mesh_around_holes(face, support, *unwrapped, keep_orientation, settings, counts)) {
        return std::move(*around);
    }
    FaceMesh grid = surface_grid_over_bounds(support, domain, keep_orientation, counts_of(settings));
    std::vector<PlaneLoop> holes;
    PinnedPoints pinned;
    for (const auto& loop : unwrapped->loops) {
        holes.push_back(boundary_polygon_on(support, face.model(), loop, counts, pinned));
    }
    if (auto through = mesh_through_hole(support, *unwrapped, holes, pinned, keep_orientation, settings)) {
        return std::move(*through);
    }
    if (auto through = mesh_between_poles_through_hole(support, *unwrapped, holes, pinned, keep_orientation,
                                                       settings)) {
        return std::move(*through);
    }
    if (auto half = mesh_beside_pole_loop(face, support, *unwrapped, settings, counts, true)) {
        return std::move(*half);
    }
    return cut_holes(std::move(grid), support, holes);
}

using WeldCell = std::array<std::int64_t, 3>;

struct WeldCellHash {
    std::size_t operator()(const WeldCell& cell) const {
        std::size_t h = 0x9e3779b97f4a7c15ULL;
        for (std::int64_t c : cell) h = (h ^ std::hash<std::int64_t>{}(c)) * 0x100000001b3ULL;
        return h;
    }
};

// Word by word, without a call to memcmp.
struct WeldCellEqual {
    bool operator()(const WeldCell& a, const WeldCell& b) const {
        return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2])) == 0;
    }
};

// Below this many cells from the origin the cell coordinate x / cell is
// computed to far better than a hundredth of a cell.
constexpr double weld_exact_reach = 17592186044416.0;  // 2^44
// A point this far into its cell (as a fraction of a cell, 1.2 weld
// distances) lies farther than the weld distance from every point of the
// neighbouring cell on that side.
constexpr double weld_clear_fraction = 1.2 / weld_cell_width;

// c + offset, held at the ends of the range.
std::int64_t neighbour(std::int64_t c, int offset) {
    if (offset > 0 && c == std::numeric_limits<std::int64_t>::max()) return c;
    if (offset < 0 && c == std::numeric_limits<std::int64_t>::min()) return c;
    return c + offset;
}

// The cells along one axis that may hold a point within the weld distance
// of coordinate `x`, in ascending order of offset: its own cell first of
// `at`, and the neighbour on a side only where `x` does not lie clear of
// that side, so the search finds the same first match as a search of all
// three.
struct WeldReach {
    std::int64_t own = 0;
    std::array<std::int64_t, 3> at{};
    int count = 0;
};

WeldReach weld_reach(double x, double cell) {
    const double scaled = x / cell;
    const double below = std::floor(scaled);
    WeldReach reach;
    reach.own = support::saturating_cast<std::int64_t>(below);
    const bool exact = std::fabs(scaled) < weld_exact_reach;
    const double fraction = scaled - below;
    if (!exact || !(fraction > weld_clear_fraction)) reach.at[reach.count++] = neighbour(reach.own, -1);
    reach.at[reach.count++] = reach.own;
    if (!exact || !(fraction < 1.0 - weld_clear_fraction)) reach.at[reach.count++] = neighbour(reach.own, 1);
    return reach;
}

// A cell table that grew past this many slots gives its memory back when
// it is next reset rather than keeping it for every later mesh.
constexpr std::size_t weld_kept_slots = std::size_t{1} << 16;

// The welding's table and buffers, kept per thread so the many small
// meshes of a model reuse their memory; each use resets them.
struct WeldScratch {
    detail::FlatTable<WeldCell, std::pair<std::uint32_t, std::uint32_t>, WeldCellHash, WeldCellEqual> cells;
    std::vector<std::uint32_t> next;
    std::vector<std::uint32_t> new_index;
    // The welded vertex of each triangle the weld flattened, and the
    // triangles about those vertices, by corners.
    std::vector<std::uint32_t> flattened;
    std::vector<std::uint8_t> at_flattened;
    std::vector<std::pair<std::array<std::uint32_t, 3>, std::uint32_t>> about;
};

WeldScratch& weld_scratch() {
    thread_local WeldScratch scratch;
    return scratch;
}

// Whether the triangle's corners, turned to start at the least, run on in
// ascending order.
bool is_ascending_turn(const std::array<std::uint32_t, 3>& c) {
    return (c[0] < c[1] && c[1] < c[2]) || (c[1] < c[2] && c[2] < c[0]) || (c[2] < c[0] && c[0] < c[1]);
}

// Drops each pair of triangles with the same corners wound both ways about
// a vertex where the weld flattened a triangle (`scratch.flattened`). Where
// a chart's row collapses into a pole, triangles that reach the row at two
// chart points apart both come out on the pole: one from a boundary point
// to the row, an inner point and the row again folds onto itself, its two
// halves one triangle laid both ways, which takes the edges at the pole
// twice each way. The pair covers nothing, and without it every edge keeps
// its uses one each way.
void drop_folded_pairs(FaceMesh& mesh, WeldScratch& scratch) {
    std::vector<std::uint8_t>& at_flattened = scratch.at_flattened;
    at_flattened.assign(mesh.positions.size(), 0);
    for (const std::uint32_t v : scratch.flattened) at_flattened[v] = 1;
    scratch.flattened.clear();
    auto& about = scratch.about;
    about.clear();
    const auto triangles = static_cast<std::uint32_t>(mesh.indices.size() / 3);
    for (std::uint32_t t = 0; t < triangles; ++t) {
        const std::array<std::uint32_t, 3> c{mesh.indices[std::size_t{3} * t], mesh.indices[std::size_t{3} * t + 1],
                                             mesh.indices[std::size_t{3} * t + 2]};
        if (at_flattened[c[0]] == 0 && at_flattened[c[1]] == 0 && at_flattened[c[2]] == 0) continue;
        std::array<std::uint32_t, 3> sorted = c;
        std::ranges::sort(sorted);
        about.push_back({sorted, t});
    }
    std::ranges::sort(about);
    std::vector<std::uint32_t> dropped;
    for (std::size_t i = 0; i < about.size();) {
        std::size_t j = i;
        while (j < about.size() && about[j].first == about[i].first) ++j;
        // Within a run of one corner set, each triangle wound one way is
        // paired with one wound the other way.
        const auto ascending = [&](std::size_t k) {
            const std::uint32_t t = about[k].second;
            return is_ascending_turn({mesh.indices[std::size_t{3} * t], mesh.indices[std::size_t{3} * t + 1],
                                      mesh.indices[std::size_t{3} * t + 2]});
        };
        std::size_t up = 0;
        for (std::size_t k = i; k < j; ++k) up += ascending(k) ? 1 : 0;
        const std::size_t pairs = std::min(up, j - i - up);
        std::size_t up_taken = 0;
        std::size_t down_taken = 0;
        for (std::size_t k = i; k < j && pairs > 0; ++k) {
            std::size_t& taken = ascending(k) ? up_taken : down_taken;
            if (taken == pairs) continue;
            ++taken;
            dropped.push_back(about[k].second);
        }
        i = j;
    }
    if (dropped.empty()) return;
    std::ranges::sort(dropped);
    std::size_t kept = 0;
    std::size_t next_dropped = 0;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        if (next_dropped < dropped.size() && dropped[next_dropped] == t) {
            ++next_dropped;
            continue;
        }
        for (std::size_t k = 0; k < 3; ++k) mesh.indices[kept++] = mesh.indices[std::size_t{3} * t + k];
    }
    mesh.indices.resize(kept);
}

// The mesh of a face whose one loop is a thin strip (`thin_strip_mesh`), for
// a loop that makes no simple polygon: a crescent between a rim and a
// section that crosses it at a small angle, narrower than the sag of the
// chords of both, which cross each other. None where the face has inner
// loops, its loop runs along a seam or a pole, or it is no thin strip.
std::optional<FaceMesh> mesh_thin_strip(const model::views::Face& face, const Surface& support, DomainSource& source,
                                        SegmentCounts& counts) {
    const model::views::UnwrappedFaceDomain* domain = source.get();
    if (domain == nullptr || domain->loops.size() != 1) return std::nullopt;
    const model::views::UnwrappedFaceDomainLoop& loop = domain->loops.front();
    const std::size_t pieces = loop.curves.size();
    if (pieces < 2) return std::nullopt;
    // A bridge that runs anywhere (along a seam or a pole's row) has no
    // place in a strip; one that only joins a piece's end to the next one's
    // start a rounding away does no harm.
    for (std::size_t k = 0; k < pieces; ++k) {
        const auto& piece = loop.curves[k];
        const Point2 end = loop.curves[(k + pieces - 1) % pieces].chart_end();
        for (const Point2& p : piece.bridge) {
            if (!(distance(p, end) <= strip_joint_gap) && !(distance(p, piece.chart_start()) <= strip_joint_gap)) {
                return std::nullopt;
            }
        }
    }
    PinnedPoints pinned(!support.is<geometry::dim3::Plane>());
    const PlaneLoop polygon = boundary_polygon_on(support, face.model(), loop, counts, pinned);
    if (polygon.size() < 3) return std::nullopt;
    // The loop's vertices: the point of the polygon where each piece starts
    // (one of the two points there where the piece before ended a rounding
    // away).
    std::vector<std::size_t> corners;
    for (const auto& piece : loop.curves) {
        const Point2 start = piece.chart_start();
        std::size_t nearest = 0;
        for (std::size_t k = 1; k < polygon.size(); ++k) {
            if (distance_squared(polygon[k], start) < distance_squared(polygon[nearest], start)) nearest = k;
        }
        corners.push_back(nearest);
    }
    const auto area = face.boundary_signed_area();
    return thin_strip_mesh(support, polygon, corners, pinned, area ? *area > 0.0 : !face.is_reversed());
}

using PositionBits = std::array<std::uint64_t, 3>;

PositionBits position_bits(const Point3& p) {
    return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y), std::bit_cast<std::uint64_t>(p.z)};
}

// Whether every end of a side of `mesh` that one triangle alone uses is a
// point of `strip` (the thin strip's mesh, whose points are its loop's):
// slabs of a strip narrower than a grid step may leave a crossing of a
// slab line on an edge's chord that no fill takes off again (the points
// beside it a rounding off the chord), and the face's mesh then parts from
// its neighbour's there. (The mesh may pass over loop points that add
// nothing, which its neighbour does not hold either.)
bool keeps_strip_boundary(const FaceMesh& mesh, const FaceMesh& strip) {
    std::vector<PositionBits> loop;
    loop.reserve(strip.positions.size());
    for (const Point3& p : strip.positions) loop.push_back(position_bits(p));
    std::ranges::sort(loop);
    using Side = std::pair<PositionBits, PositionBits>;
    std::vector<Side> directed;
    directed.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        for (std::size_t e = 0; e < 3; ++e) {
            directed.emplace_back(position_bits(mesh.positions[mesh.indices[t + e]]),
                                  position_bits(mesh.positions[mesh.indices[t + (e + 1) % 3]]));
        }
    }
    std::ranges::sort(directed);
    for (const auto& [from, to] : directed) {
        if (from == to || std::ranges::binary_search(directed, Side{to, from})) continue;
        if (!std::ranges::binary_search(loop, from) || !std::ranges::binary_search(loop, to)) return false;
    }
    return true;
}

// The sum of the areas of `mesh`'s triangles.
double mesh_area(const FaceMesh& mesh) {
    double sum = 0.0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Point3& a = mesh.positions[mesh.indices[t]];
        sum += cross(mesh.positions[mesh.indices[t + 1]] - a, mesh.positions[mesh.indices[t + 2]] - a).length();
    }
    return 0.5 * sum;
}

// The thin strip's mesh of a face whose loop is one (`mesh_thin_strip`) in
// place of `mesh`, where `mesh` does not keep the loop's points as its
// boundary; none where it does, or where the loop is no thin strip.
std::optional<FaceMesh> strip_for_open_mesh(const model::views::Face& face, const Surface& support,
                                            DomainSource& source, SegmentCounts& counts, const FaceMesh& mesh) {
    const model::views::UnwrappedFaceDomain* domain = source.get();
    if (domain == nullptr || domain->loops.size() != 1) return std::nullopt;
    // A plane's chart keeps lengths, so the mesh's own area stands for the
    // loop's there, at a fraction of the cost of the boundary's.
    const auto area = support.is<geometry::dim3::Plane>() ? std::optional<double>{mesh_area(mesh)}
                                                          : face.boundary_signed_area();
    const double extent = std::hypot(domain->max.x - domain->min.x, domain->max.y - domain->min.y);
    if (!area || !may_be_thin_strip(*area, extent)) return std::nullopt;
    auto strip = mesh_thin_strip(face, support, source, counts);
    if (!strip || keeps_strip_boundary(mesh, *strip)) return std::nullopt;
    return strip;
}

std::expected<FaceMesh, TessellateError> tessellate_face_from(const model::views::Face& face, DomainSource& source,
                                                              const TessellationSettings& settings,
                                                              SegmentCounts& counts) {
    const Surface& support = support_of(face);
    const auto loops = face.loops();
    const bool enclosed = std::any_of(loops.begin(), loops.end(), [](const model::views::Loop& loop) {
        return !loop.kind().is<model::views::LoopKind::Inner>();
    });
    auto mesh = enclosed ? mesh_domain(face, support, source, settings, counts, true)
                         : mesh_grid(face, support, !loops.empty(), source, settings, counts);
    // Where the closed edges turned onto their polylines leave a loop that
    // does not mesh, the face is meshed with them as they were laid out.
    if (!mesh && enclosed) mesh = mesh_domain(face, support, source, settings, counts, false);
    if (!mesh && enclosed && mesh.error() == TessellateError::NotSimplePolygon) {
        if (auto strip = mesh_thin_strip(face, support, source, counts)) return weld_vertices(*strip);
    }
    if (!mesh) return mesh;
    // The sides that one triangle alone uses are told once the points of
    // one vertex drawn twice (a seam's two copies) are welded.
    FaceMesh welded = weld_vertices(*mesh);
    if (enclosed) {
        if (auto strip = strip_for_open_mesh(face, support, source, counts, welded)) return weld_vertices(*strip);
    }
    return welded;
}

// The distance within which `weld_vertices` merges `positions`: the weld
// distance for their largest coordinate, or the extent's share of their
// bounds where that is less (and more than the rounding). NaN coordinates
// count for neither; points all at one place keep the weld distance.
double weld_distance_within(std::span<const Point3> positions) {
    double largest = 0.0;
    constexpr double inf = std::numeric_limits<double>::infinity();
    Point3 low{inf, inf, inf};
    Point3 high{-inf, -inf, -inf};
    for (const Point3& p : positions) {
        largest = support::max_ignoring_nan(largest, std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}));
        low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
        high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
    }
    const double distance = weld_distance_for(largest);
    const double extent = geometry::distance(low, high);
    if (!(extent > 0.0) || !std::isfinite(extent)) return distance;
    return std::max(weld_rounding * largest, std::min(distance, weld_extent_share * extent));
}

}  // namespace

PlaneLoop boundary_polygon(const model::views::Face& face, const model::views::UnwrappedFaceDomainLoop& loop,
                           SegmentCounts& counts) {
    PinnedPoints pinned;
    return boundary_polygon_on(support_of(face), face.model(), loop, counts, pinned);
}

double weld_distance_for(double largest) {
    return std::isfinite(largest) ? std::max(weld_distance, weld_rounding * largest) : weld_distance;
}

FaceMesh weld_vertices(const FaceMesh& mesh) {
    const std::size_t count = std::min(mesh.positions.size(), mesh.normals.size());
    FaceMesh welded;
    welded.positions.reserve(count);
    welded.normals.reserve(count);
    WeldScratch& scratch = weld_scratch();
    // Output vertices of a cell in the order they were recorded: the first
    // and last of its chain, linked through `next`.
    auto& cells = scratch.cells;
    std::vector<std::uint32_t>& next = scratch.next;
    next.clear();
    scratch.flattened.clear();
    constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t>& new_index = scratch.new_index;
    new_index.assign(count, 0);
    cells.reset(count, weld_kept_slots);
    const double distance = weld_distance_within(std::span(mesh.positions).first(count));
    const double cell = weld_cell_width * distance;
    for (std::size_t i = 0; i < count; ++i) {
        const Point3& p = mesh.positions[i];
        const WeldReach rx = weld_reach(p.x, cell);
        const WeldReach ry = weld_reach(p.y, cell);
        const WeldReach rz = weld_reach(p.z, cell);
        const WeldCell cell{rx.own, ry.own, rz.own};
        std::optional<std::uint32_t> match;
        for (int z = 0; z < rz.count && !match; ++z) {
            for (int y = 0; y < ry.count && !match; ++y) {
                for (int x = 0; x < rx.count && !match; ++x) {
                    const auto* found = cells.find({rx.at[x], ry.at[y], rz.at[z]});
                    if (found == nullptr) continue;
                    for (std::uint32_t v = found->first; v != none; v = next[v]) {
                        if (geometry::distance_squared(welded.positions[v], p) <= distance * distance) {
                            match = v;
                            break;
                        }
                    }
                }
            }
        }
        if (match) {
            new_index[i] = *match;
            continue;
        }
        const std::uint32_t added = index_base(welded.positions.size(), 1);
        welded.positions.push_back(p);
        welded.normals.push_back(mesh.normals[i]);
        next.push_back(none);
        const auto [at, inserted] = cells.try_emplace(cell, {added, added});
        if (!inserted) {
            next[at->second] = added;
            at->second = added;
        }
        new_index[i] = added;
    }
    welded.indices.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        std::array<std::uint32_t, 3> corners{};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t index = mesh.indices[t + k];
            VOREL_CHECK(index < count, "a mesh index lies beyond its vertices");
            corners[k] = new_index[index];
        }
        if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2]) {
            scratch.flattened.push_back(corners[0] == corners[2] ? corners[0] : corners[1]);
            continue;
        }
        welded.indices.insert(welded.indices.end(), corners.begin(), corners.end());
    }
    if (!scratch.flattened.empty()) drop_folded_pairs(welded, scratch);
    return welded;
}

std::expected<FaceMesh, TessellateError> tessellate_face(const model::views::Face& face,
                                                         const TessellationSettings& settings) {
    SegmentCounts counts(settings.segments_per_turn);
    return tessellate_face(face, settings, counts);
}

std::expected<FaceMesh, TessellateError> tessellate_face(const model::views::Face& face,
                                                         const TessellationSettings& settings, SegmentCounts& counts) {
    DomainSource source(face, nullptr);
    return tessellate_face_from(face, source, settings, counts);
}

std::expected<FaceMesh, TessellateError> tessellate_face(const model::views::Face& face,
                                                         const model::views::UnwrappedFaceDomain& domain,
                                                         const TessellationSettings& settings, SegmentCounts& counts) {
    DomainSource source(face, &domain);
    return tessellate_face_from(face, source, settings, counts);
}

}  // namespace vorel::tessellate
