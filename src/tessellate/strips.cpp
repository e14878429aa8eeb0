#include "tessellate/strips.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "support/check.h"
#include "support/float_order.h"

namespace vorel::tessellate::strips {

namespace {

using geometry::Point2;
// The windows by slab, in ascending order of slab.
using Windows = std::vector<std::pair<std::int64_t, Window>>;

double coordinate(const Point2& p, std::size_t axis) { return axis == 0 ? p.x : p.y; }
double other_coordinate(const Point2& p, std::size_t axis) { return axis == 0 ? p.y : p.x; }
void set_coordinate(Point2& p, std::size_t axis, double value) { (axis == 0 ? p.x : p.y) = value; }
Point2 on_axis(std::size_t axis, double along, double across) {
    return axis == 0 ? Point2{along, across} : Point2{across, along};
}

void check_axis(std::size_t axis) { VOREL_CHECK(axis == 0 || axis == 1, "strip axis must be 0 or 1"); }

// A run of one loop's pieces inside one slab; a marker stands for a piece
// that ran along a cut line and keeps the chains on its two sides apart.
struct Chain {
    std::int64_t slab = 0;
    std::vector<Point2> points;
    bool marker = false;
};

// The points a chain has room for when it starts.
constexpr std::size_t chain_room = 8;

struct Crossing {
    double fraction;
    double position;
};

// The upper line of slab k; a saturated slab index stays where it is.
std::int64_t upper(std::int64_t slab) { return slab == std::numeric_limits<std::int64_t>::max() ? slab : slab + 1; }

// The line nearest to x, halves away from zero, saturated.
std::int64_t nearest_line(const Cutter& cutter, double x) {
    return support::saturating_cast<std::int64_t>(std::round((x - cutter.origin) / cutter.step));
}

bool is_on_line(const Cutter& cutter, double x) {
    return std::fabs(x - cutter.line(nearest_line(cutter, x))) <= cutter.tolerance;
}

// Appends to `polyline` the points where the edge a -> b crosses lines
// strictly inside it (beyond the tolerance from both ends), ordered along
// the edge, and then b. False when the edge would cross too many lines.
bool add_crossings(const Cutter& cutter, Point2 a, Point2 b, std::vector<Crossing>& crossings,
                   std::vector<Point2>& polyline) {
    const std::size_t axis = cutter.axis;
    const double ca = coordinate(a, axis);
    const double cb = coordinate(b, axis);
    const double lo = std::min(ca, cb);
    const double hi = std::max(ca, cb);
    const double first = std::floor((lo - cutter.origin) / cutter.step) + 1.0;
    const double last = std::ceil((hi - cutter.origin) / cutter.step) - 1.0;
    crossings.clear();
    if (last - first + 1.0 > max_crossed_lines) return false;
    if (first <= last) {
        const auto k_first = support::saturating_cast<std::int64_t>(first);
        const auto k_last = support::saturating_cast<std::int64_t>(last);
        for (std::int64_t k = k_first; k <= k_last; ++k) {
            const double x = cutter.line(k);
            if (x - lo > cutter.tolerance && hi - x > cutter.tolerance) crossings.push_back({(x - ca) / (cb - ca), x});
            if (k == k_last) break;
        }
    }
    // Lines ascend along an edge that ascends: only an edge that descends
    // needs the sort.
    const auto before = [](const Crossing& l, const Crossing& r) {
        return support::total_cmp(l.fraction, r.fraction) < 0;
    };
    if (!std::is_sorted(crossings.begin(), crossings.end(), before)) {
        std::stable_sort(crossings.begin(), crossings.end(), before);
    }
    for (const Crossing& crossing : crossings) {
        Point2 c = a + (b - a) * crossing.fraction;
        set_coordinate(c, axis, crossing.position);
        polyline.push_back(c);
    }
    polyline.push_back(b);
    return true;
}

// The window of `slab`, added empty in its place when absent.
Window& window_at(Windows& windows, std::int64_t slab) {
    const auto at = std::lower_bound(windows.begin(), windows.end(), slab,
                                     [](const std::pair<std::int64_t, Window>& w, std::int64_t s) {
                                         return w.first < s;
                                     });
    if (at != windows.end() && at->first == slab) return at->second;
    return windows.insert(at, {slab, Window{}})->second;
}

// Places the sub-segment s -> e of a loop into the chains of its slab.
void place_piece(const Cutter& cutter, Point2 s, Point2 e, std::vector<Chain>& chains) {
    const std::size_t axis = cutter.axis;
    const double cs = coordinate(s, axis);
    const double ce = coordinate(e, axis);
    const double middle = (cs + ce) / 2.0;
    if (is_on_line(cutter, cs) && is_on_line(cutter, ce) && is_on_line(cutter, middle)) {
        chains.push_back({0, {}, true});
        return;
    }
    const auto slab = support::saturating_cast<std::int64_t>(std::floor((middle - cutter.origin) / cutter.step));
    if (!chains.empty() && !chains.back().marker && chains.back().slab == slab) {
        chains.back().points.push_back(e);
        return;
    }
    // Room for a piece that crosses its slab (two ends and a point between)
    // and for the pieces the joining appends, so that the points are laid
    // once.
    Chain& chain = chains.emplace_back(Chain{slab, {}, false});
    chain.points.reserve(chain_room);
    chain.points.push_back(s);
    chain.points.push_back(e);
}

void shift_into_slab_zero(const Cutter& cutter, std::int64_t slab, std::vector<Point2>& points) {
    const double shift = static_cast<double>(slab) * cutter.step;
    for (Point2& p : points) set_coordinate(p, cutter.axis, coordinate(p, cutter.axis) - shift);
}

// Phase 1: splits every loop at the lines and files its pieces by slab.
bool split(const Cutter& cutter, Windows& windows) {
    std::vector<Crossing> crossings;
    std::vector<Point2> polyline;
    for (const PlaneLoop& loop : cutter.face.loops) {
        std::vector<Chain> chains;
        const std::size_t n = loop.size();
        for (std::size_t i = 0; i < n; ++i) {
            polyline.assign(1, loop[i]);
            if (!add_crossings(cutter, loop[i], loop[(i + 1) % n], crossings, polyline)) return false;
            for (std::size_t j = 0; j + 1 < polyline.size(); ++j)
                place_piece(cutter, polyline[j], polyline[j + 1], chains);
        }
        std::erase_if(chains, [](const Chain& chain) { return chain.marker || chain.points.size() < 2; });
        // Rejoin the chain that the loop's start point cut in two.
        if (chains.size() >= 2 && chains.front().slab == chains.back().slab &&
            chains.back().points.back() == chains.front().points.front()) {
            auto& tail = chains.back().points;
            tail.insert(tail.end(), chains.front().points.begin() + 1, chains.front().points.end());
            chains.erase(chains.begin());
        }
        if (chains.size() == 1 && !is_on_line(cutter, coordinate(chains.front().points.front(), cutter.axis))) {
            Chain& chain = chains.front();
            chain.points.pop_back();
            std::int64_t slab = chain.slab;
            if (cutter.wrap) {
                shift_into_slab_zero(cutter, slab, chain.points);
                slab = 0;
            }
            window_at(windows, slab).rings.push_back(std::move(chain.points));
            continue;
        }
        for (Chain& chain : chains) {
            std::int64_t slab = chain.slab;
            if (cutter.wrap) {
                shift_into_slab_zero(cutter, slab, chain.points);
                slab = 0;
            }
            const double below = cutter.line(slab);
            const double above = cutter.line(upper(slab));
            for (Point2* end : {&chain.points.front(), &chain.points.back()}) {
                const double c = coordinate(*end, cutter.axis);
                set_coordinate(*end, cutter.axis, std::fabs(c - above) < std::fabs(c - below) ? above : below);
            }
            Window& window = window_at(windows, slab);
            // A slab mostly holds two pieces of a loop, one by each line.
            if (window.edges.empty()) window.edges.reserve(2);
            window.edges.push_back({std::move(chain.points)});
        }
    }
    return true;
}

// The buffers of the closing and the joining, reused from window to
// window.
struct CloseScratch {
    std::vector<double> values;
    std::vector<double> kept;
    std::vector<std::uint8_t> taken;
    std::vector<PlaneLoop> rings;
    std::vector<double> areas;
    std::vector<PlaneLoop> holes;
};

// Phase 2: closes the window's pieces along line `j` of slab `slab` (0 the
// lower, 1 the upper) wherever the gap between two piece ends lies inside
// the face.
void close_along(const Cutter& cutter, std::int64_t slab, int j, Window& window, CloseScratch& scratch) {
    const std::size_t axis = cutter.axis;
    const double line = cutter.line(j == 0 ? slab : upper(slab));
    const double inward = j == 0 ? 1e-6 * cutter.step : -1e-6 * cutter.step;
    std::vector<double>& values = scratch.values;
    values.clear();
    const auto note_ends = [&](Point2 first, Point2 last) {
        for (const Point2 end : {first, last}) {
            if (coordinate(end, axis) == line) values.push_back(other_coordinate(end, axis));
        }
    };
    for (const Edge& edge : window.edges) note_ends(edge.points.front(), edge.points.back());
    for (const auto& [first, last] : window.closings) note_ends(first, last);
    std::sort(values.begin(), values.end(), [](double l, double r) { return support::total_cmp(l, r) < 0; });
    std::vector<double>& kept = scratch.kept;
    kept.clear();
    for (double value : values) {
        if (kept.empty() || value - kept.back() > cutter.tolerance) kept.push_back(value);
    }
    const bool forward = static_cast<std::size_t>(j) == 1 - axis;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        const Point2 probe = on_axis(axis, line + inward, (kept[i] + kept[i + 1]) / 2.0);
        if (!cutter.face.contains(probe)) continue;
        const Point2 p = on_axis(axis, line, kept[i]);
        const Point2 q = on_axis(axis, line, kept[i + 1]);
        // A slab is mostly closed once along each of its two lines.
        if (window.closings.empty()) window.closings.reserve(2);
        window.closings.push_back(forward ? std::array{p, q} : std::array{q, p});
    }
}

// Phase 3, first step: the window's edges joined end to start into closed
// rings (`rings`, cleared first), taking the edges' points; false when an
// open ring finds no continuation.
bool join_edges(const Cutter& cutter, Window& window, std::vector<PlaneLoop>& rings, std::vector<std::uint8_t>& taken) {
    const double tolerance_squared = cutter.tolerance * cutter.tolerance;
    const auto near = [&](Point2 a, Point2 b) { return distance_squared(a, b) <= tolerance_squared; };
    rings.clear();
    // The pieces' edges, then the closing ones.
    const std::size_t pieces = window.edges.size();
    const std::size_t count = pieces + window.closings.size();
    const auto first_point = [&](std::size_t i) {
        if (i >= pieces) return window.closings[i - pieces][0];
        VOREL_CHECK(!window.edges[i].points.empty(), "a strip edge has points");
        return window.edges[i].points.front();
    };
    taken.assign(count, 0);
    for (std::size_t start = 0; start < count; ++start) {
        if (taken[start] != 0) continue;
        taken[start] = 1;
        PlaneLoop ring;
        if (start < pieces) {
            VOREL_CHECK(!window.edges[start].points.empty(), "a strip edge has points");
            ring = std::move(window.edges[start].points);
        } else {
            ring.assign(window.closings[start - pieces].begin(), window.closings[start - pieces].end());
        }
        while (!near(ring.back(), ring.front())) {
            std::size_t next = start + 1;
            for (; next < count; ++next) {
                if (taken[next] == 0 && near(first_point(next), ring.back())) break;
            }
            if (next == count) return false;
            taken[next] = 1;
            if (next < pieces) {
                ring.insert(ring.end(), window.edges[next].points.begin() + 1, window.edges[next].points.end());
            } else {
                ring.push_back(window.closings[next - pieces][1]);
            }
        }
        ring.pop_back();
        rings.push_back(std::move(ring));
    }
    return true;
}

// Phase 3: the window's rings as strips appended to `result`, each hole in
// the smallest strip that contains its first point.
bool assemble(const Cutter& cutter, Window& window, std::vector<Strip>& result, CloseScratch& scratch) {
    std::vector<PlaneLoop>& rings = scratch.rings;
    if (!join_edges(cutter, window, rings, scratch.taken)) return false;
    rings.insert(rings.end(), std::make_move_iterator(window.rings.begin()),
                 std::make_move_iterator(window.rings.end()));
    const std::size_t first = result.size();
    std::vector<double>& areas = scratch.areas;
    areas.clear();
    std::vector<PlaneLoop>& holes = scratch.holes;
    holes.clear();
    for (PlaneLoop& ring : rings) {
        if (ring.size() < 3) continue;
        const double area = signed_area(ring);
        if (area > 0.0) {
            result.push_back({std::move(ring), {}});
            areas.push_back(area);
        } else {
            holes.push_back(std::move(ring));
        }
    }
    for (PlaneLoop& hole : holes) {
        std::optional<std::size_t> home;
        for (std::size_t s = 0; s < areas.size(); ++s) {
            if (!point_in_polygon(result[first + s].outer, hole.front())) continue;
            if (!home || areas[s] < areas[*home]) home = s;
        }
        if (!home) return false;
        result[first + *home].holes.push_back(std::move(hole));
    }
    return true;
}

}  // namespace

PlaneLoop wound(const PlaneLoop& loop, bool counter_clockwise) {
    PlaneLoop result = loop;
    if ((signed_area(loop) > 0.0) != counter_clockwise) std::reverse(result.begin(), result.end());
    return result;
}

Face Face::create(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, std::size_t axis, double period,
                  bool periodic) {
    check_axis(axis);
    Face face;
    face.periodic = periodic;
    face.period = period;
    face.axis = axis;
    face.loops.reserve(holes.size() + 1);
    face.loops.push_back(wound(outer, true));
    for (const PlaneLoop& hole : holes) face.loops.push_back(wound(hole, false));
    face.rows.reserve(face.loops.size());
    for (const PlaneLoop& loop : face.loops) face.rows.emplace_back(loop);
    face.min = std::numeric_limits<double>::infinity();
    face.max = -std::numeric_limits<double>::infinity();
    for (const PlaneLoop& loop : face.loops) {
        for (const Point2& p : loop) {
            face.min = support::min_ignoring_nan(face.min, coordinate(p, axis));
            face.max = support::max_ignoring_nan(face.max, coordinate(p, axis));
        }
    }
    return face;
}

bool Face::contains(Point2 point) const {
    if (loops.empty()) return false;
    const bool filed = rows.size() == loops.size();
    const auto inside = [&](std::size_t l, Point2 moved) {
        return filed ? rows[l].contains(loops[l], moved) : point_in_polygon(loops[l], moved);
    };
    const auto settles = [&](Point2 moved) -> std::optional<bool> {
        for (std::size_t h = 1; h < loops.size(); ++h) {
            if (inside(h, moved)) return false;
        }
        if (inside(0, moved)) return true;
        return std::nullopt;
    };
    if (!periodic) return settles(point).value_or(false);
    const double c = coordinate(point, axis);
    const double first = std::floor((min - c) / period) - 1.0;
    const double last = std::ceil((max - c) / period) + 1.0;
    // A period that is not positive, or a face that spans more periods than
    // an edge may cross lines, has no images worth trying.
    if (!(first <= last) || last - first > max_crossed_lines) return false;
    const auto m_first = support::saturating_cast<std::int64_t>(first);
    const auto m_last = support::saturating_cast<std::int64_t>(last);
    for (std::int64_t m = m_first; m <= m_last; ++m) {
        Point2 moved = point;
        set_coordinate(moved, axis, c + static_cast<double>(m) * period);
        if (const auto settled = settles(moved)) return *settled;
        if (m == m_last) break;
    }
    return false;
}

std::optional<std::vector<Strip>> Cutter::run() const {
    check_axis(axis);
    Windows windows;
    if (!split(*this, windows)) return std::nullopt;
    CloseScratch scratch;
    for (auto& [slab, window] : windows) {
        close_along(*this, slab, 0, window, scratch);
        close_along(*this, slab, 1, window, scratch);
    }
    std::vector<Strip> result;
    result.reserve(windows.size());
    for (auto& [slab, window] : windows) {
        if (!assemble(*this, window, result, scratch)) return std::nullopt;
    }
    return result;
}

}  // namespace vorel::tessellate::strips
