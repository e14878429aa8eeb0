#include "tessellate/triangulation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "support/float_order.h"
#include "tessellate/polygon_mesh.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::cross;
using geometry::dot;

constexpr double tolerance = 1e-9;
constexpr double squared_tolerance = 1e-18;
// Bridge candidates tried one at a time before the rest are sorted.
constexpr std::size_t picked_candidates = 4;

bool coincide(Point2 a, Point2 b) { return distance_squared(a, b) <= squared_tolerance; }

// Whether C adds nothing between P and N, in the plane and on the surface.
bool is_redundant(const geometry::dim3::Surface& surface, Point2 p, Point2 c, Point2 n) {
    if (!(dot(n - c, c - p) >= -tolerance)) return false;
    if (!(std::fabs(cross(c - p, n - p)) <= tolerance)) return false;
    const double span = distance(n, p);
    if (span <= tolerance) return true;
    const double s = distance(c, p) / span;
    const double t = 1.0 - s;
    const Point3 sp = surface.point_at(p.x, p.y);
    const Point3 sn = surface.point_at(n.x, n.y);
    const Point3 blend{t * sp.x + s * sn.x, t * sp.y + s * sn.y, t * sp.z + s * sn.z};
    return geometry::distance(surface.point_at(c.x, c.y), blend) <= tolerance;
}

// The position of the loop's rightmost point: largest u, then smaller v,
// then the later one.
std::size_t rightmost(const PlaneLoop& loop) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < loop.size(); ++i) {
        const Point2 p = loop[i];
        const Point2 b = loop[best];
        if (p.x > b.x || (p.x == b.x && p.y <= b.y)) best = i;
    }
    return best;
}

bool in_widened_box(Point2 p, Point2 a, Point2 b) {
    return p.x >= std::min(a.x, b.x) - tolerance && p.x <= std::max(a.x, b.x) + tolerance &&
           p.y >= std::min(a.y, b.y) - tolerance && p.y <= std::max(a.y, b.y) + tolerance;
}

// The tolerance of a side value (a cross product with `side`) taken as a
// length: 1e-9 off the side's line where the side is shorter than a unit,
// and as an area where it is longer. As an area alone it reaches ten
// tolerances off a side a tenth long, so that two curves that pass a few
// tolerances apart (across the neck of a band between two sections that
// nearly touch) would seem to meet.
double side_tolerance(geometry::Vector2 side) { return tolerance * std::min(1.0, std::hypot(side.x, side.y)); }

// `segments_intersect_strict`, here where the loop searches can inline it;
// with `by_length`, `segments_intersect_within_length`.
inline bool segments_meet_apart_from_ends(Point2 p1, Point2 q1, Point2 p2, Point2 q2, bool by_length = false) {
    // Whether they meet, shared ends aside; the test of the ends (all pure)
    // comes last, as most pairs of a search lie apart.
    const double o1 = cross(q1 - p1, p2 - p1);
    const double o2 = cross(q1 - p1, q2 - p1);
    const double o3 = cross(q2 - p2, p1 - p2);
    const double o4 = cross(q2 - p2, q1 - p2);
    const double t1 = by_length ? side_tolerance(q1 - p1) : tolerance;
    const double t2 = by_length ? side_tolerance(q2 - p2) : tolerance;
    // Strictly, an end within the tolerance of the other's line counts on
    // either side of it, so that sides a few tolerances apart across a neck
    // meet. By length, a crossing puts each segment's ends beyond the
    // tolerance on either side of the other's line, and an end within it
    // meets only inside the other's box: sides nearly in line far apart (a
    // fitted pcurve's samples along a row wobble by 1e-11) lie apart however
    // their ends fall about the tolerance.
    const auto apart = [](double a, double b, double t) { return (a > t && b < -t) || (a < -t && b > t); };
    const bool crossing = by_length ? apart(o1, o2, t1) && apart(o3, o4, t2)
                                    : (o1 > t1) != (o2 > t1) && (o4 > t2) != (o3 > t2);
    const bool meet = (std::fabs(o1) <= t1 && in_widened_box(p2, p1, q1)) ||
                      (std::fabs(o2) <= t1 && in_widened_box(q2, p1, q1)) ||
                      (std::fabs(o3) <= t2 && in_widened_box(p1, p2, q2)) ||
                      (std::fabs(o4) <= t2 && in_widened_box(q1, p2, q2)) || crossing;
    return meet && !(coincide(p1, p2) || coincide(p1, q2) || coincide(q1, p2) || coincide(q1, q2));
}

// Whether segment m-p crosses an edge of `loop`, the edges at position
// `skip` (those ending there) excepted.
bool crosses_loop(Point2 m, Point2 p, const PlaneLoop& loop, std::optional<std::size_t> skip) {
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = i + 1 == n ? 0 : i + 1;
        if (skip && (i == *skip || next == *skip)) continue;
        if (segments_meet_apart_from_ends(m, p, loop[i], loop[next])) return true;
    }
    return false;
}

// Whether G lies within the tolerance (`side_tolerance` with `by_length`)
// of the side from A along `side` or on its left.
bool is_left_within_tolerance(Point2 a, geometry::Vector2 side, Point2 g, bool by_length) {
    return cross(side, g - a) >= -(by_length ? side_tolerance(side) : tolerance);
}

bool is_inside_triangle(Point2 p, Point2 c, Point2 n, Point2 g, bool by_length) {
    return is_left_within_tolerance(p, c - p, g, by_length) && is_left_within_tolerance(c, n - c, g, by_length) &&
           is_left_within_tolerance(n, p - n, g, by_length);
}

// The points of a loop in a hierarchy of boxes over runs of consecutive
// positions, for finding the points that a triangle may hold without
// visiting every point. Consecutive points of a loop lie close together, so
// the boxes hug the boundary: a triangle, however long, reaches few of
// them, and a run whose points are all cut away is passed over.
class PointBoxes {
public:
    explicit PointBoxes(const PlaneLoop& loop) : size_(loop.size()) {
        if (loop.size() < least_points) return;
        Point2 lo = loop.front();
        Point2 hi = loop.front();
        for (const Point2& p : loop) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        // The rounding of the edge tests stays below the tolerance for loops
        // within this reach of each other; larger ones, or loops with a
        // point that is not finite, are searched whole.
        const double reach = std::max(hi.x - lo.x, hi.y - lo.y);
        if (!std::isfinite(reach) || reach > max_reach) return;
        reach_ = reach;
        offset_ = std::max(std::fabs(lo.x), std::fabs(lo.y));
        // Leaves hold one run each, in a complete tree whose node k has the
        // children 2k and 2k + 1 (the root is 1); leaves beyond the last run
        // are empty.
        leaves_ = std::bit_ceil((loop.size() + run - 1) / run);
        constexpr double infinity = std::numeric_limits<double>::infinity();
        lo_.assign(2 * leaves_, {infinity, infinity});
        hi_.assign(2 * leaves_, {-infinity, -infinity});
        live_.assign(2 * leaves_, 0);
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const std::size_t leaf = leaves_ + i / run;
            lo_[leaf] = {std::min(lo_[leaf].x, loop[i].x), std::min(lo_[leaf].y, loop[i].y)};
            hi_[leaf] = {std::max(hi_[leaf].x, loop[i].x), std::max(hi_[leaf].y, loop[i].y)};
            ++live_[leaf];
        }
        for (std::size_t node = leaves_ - 1; node > 0; --node) {
            const std::size_t a = 2 * node;
            const std::size_t b = a + 1;
            lo_[node] = {std::min(lo_[a].x, lo_[b].x), std::min(lo_[a].y, lo_[b].y)};
            hi_[node] = {std::max(hi_[a].x, hi_[b].x), std::max(hi_[a].y, hi_[b].y)};
            live_[node] = live_[a] + live_[b];
        }
        usable_ = true;
    }

    // Takes a cut position out of the search.
    void remove(std::size_t position) {
        if (!usable_) return;
        for (std::size_t node = leaves_ + position / run; node > 0; node /= 2) --live_[node];
    }

    // Calls `visit` with every live point that may pass `is_inside_triangle`
    // for the counter-clockwise corner (p, c, n) and more (in no fixed order)
    // until it returns true; whether one did. None without visiting when
    // there are no boxes or they cannot bound the triangle's reach: the
    // caller then visits every point itself.
    template <class Visit>
    [[nodiscard]] std::optional<bool> search(Point2 p, Point2 c, Point2 n, Visit&& visit) const {
        if (!usable_) return std::nullopt;
        // The three edge values of a point sum to twice the triangle's area
        // A; a point passes when each is at least -tolerance, which bounds
        // its barycentric coordinates below by -tolerance / A and so puts it
        // within 2 tolerance / A of the box of the corners, times the box's
        // width. The rounding of the edge values (far below the tolerance
        // within the reach) is taken as a second tolerance, and from A;
        // `slack` covers the rounding of the widened box's sides.
        const double rounding = 8.0 * std::numeric_limits<double>::epsilon() * (reach_ + 1.0) * (reach_ + 1.0);
        const double area = cross(c - p, n - p) - rounding;
        if (!(area > 0.0)) return std::nullopt;
        const double share = 2.0 * (tolerance + rounding) / area;
        const double slack = 16.0 * std::numeric_limits<double>::epsilon() * (offset_ + reach_ + 1.0);
        const Point2 low{std::min({p.x, c.x, n.x}), std::min({p.y, c.y, n.y})};
        const Point2 high{std::max({p.x, c.x, n.x}), std::max({p.y, c.y, n.y})};
        const double margin_x = share * (high.x - low.x) + rounding + slack;
        const double margin_y = share * (high.y - low.y) + rounding + slack;
        if (!std::isfinite(margin_x) || !std::isfinite(margin_y)) return std::nullopt;
        const Point2 reach_low{low.x - margin_x, low.y - margin_y};
        const Point2 reach_high{high.x + margin_x, high.y + margin_y};
        // An edge value is linear in the point, so over a box it is greatest
        // at the corner picked by the signs of the edge's direction. The
        // value computed there lies within `rounding` of the exact one, and
        // so does a point's: a box whose computed greatest value falls below
        // -tolerance by twice that holds no point that passes.
        const std::array<Point2, 3> from{p, c, n};
        const std::array<geometry::Vector2, 3> side{c - p, n - c, p - n};
        const double least_value = -tolerance - 2.0 * rounding;
        const auto may_hold = [&](std::size_t node) {
            const Point2 lo = lo_[node];
            const Point2 hi = hi_[node];
            if (hi.x < reach_low.x || lo.x > reach_high.x || hi.y < reach_low.y || lo.y > reach_high.y) return false;
            for (std::size_t k = 0; k < 3; ++k) {
                const Point2 q{side[k].y > 0.0 ? lo.x : hi.x, side[k].x > 0.0 ? hi.y : lo.y};
                if (cross(side[k], q - from[k]) < least_value) return false;
            }
            return true;
        };
        // Depth first; a tree of 2^63 leaves at most is less than 64 deep.
        std::array<std::size_t, 64> stack{};
        std::size_t depth = 0;
        stack[depth++] = 1;
        while (depth > 0) {
            const std::size_t node = stack[--depth];
            if (live_[node] == 0 || !may_hold(node)) continue;
            if (node < leaves_) {
                stack[depth++] = 2 * node + 1;
                stack[depth++] = 2 * node;
                continue;
            }
            const std::size_t first = (node - leaves_) * run;
            const std::size_t last = std::min(first + run, size_);
            for (std::size_t k = first; k < last; ++k) {
                if (visit(k)) return true;
            }
        }
        return false;
    }

private:
    static constexpr double max_reach = 1e3;
    // A smaller loop is searched whole: its boxes would cost more than they
    // spare.
    static constexpr std::size_t least_points = 48;
    // Consecutive positions per leaf.
    static constexpr std::size_t run = 8;

    std::size_t size_;
    bool usable_ = false;
    double reach_ = 0.0;
    double offset_ = 0.0;
    std::size_t leaves_ = 1;
    std::vector<Point2> lo_;
    std::vector<Point2> hi_;
    std::vector<std::size_t> live_;
};

}  // namespace

PlaneLoop clean_loop(const geometry::dim3::Surface& surface, const PlaneLoop& loop, const PinnedPoints* pinned) {
    PlaneLoop points;
    points.reserve(loop.size());
    for (const Point2& p : loop) {
        if (points.empty() || !coincide(points.back(), p)) points.push_back(p);
    }
    if (points.size() > 1 && coincide(points.back(), points.front())) points.pop_back();
    PlaneLoop kept;
    while (points.size() > 2) {
        const std::size_t n = points.size();
        // Every point of a pass is judged against the loop as it was before
        // the pass. A pinned point stays: asked first, it spares the surface
        // evaluations of the test along an edge's polyline.
        const auto redundant = [&](std::size_t i) {
            return (pinned == nullptr || pinned->find(points[i]) == nullptr) &&
                   is_redundant(surface, points[(i + n - 1) % n], points[i], points[(i + 1) % n]);
        };
        // Most loops have no redundant point: nothing is copied for them.
        std::size_t first = 0;
        while (first < n && !redundant(first)) ++first;
        if (first == n) break;
        kept.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(first));
        for (std::size_t i = first + 1; i < n; ++i) {
            if (!redundant(i)) kept.push_back(points[i]);
        }
        points.swap(kept);
    }
    return points;
}

bool segments_intersect_strict(Point2 p1, Point2 q1, Point2 p2, Point2 q2) {
    return segments_meet_apart_from_ends(p1, q1, p2, q2);
}

bool segments_intersect_within_length(Point2 p1, Point2 q1, Point2 p2, Point2 q2) {
    return segments_meet_apart_from_ends(p1, q1, p2, q2, true);
}

namespace {

// The angle (rad, in [0, 2 pi)) by which the way from `c` to `from` turns
// counter-clockwise onto the way from `c` to `to`.
double turn_between(Point2 c, Point2 from, Point2 to) {
    const double turn = std::atan2(to.y - c.y, to.x - c.x) - std::atan2(from.y - c.y, from.x - c.x);
    return turn < 0.0 ? turn + 2.0 * std::numbers::pi : turn;
}

// Whether the corner of `merged` at `k` (the loop counter-clockwise: the
// wedge turning from its way out to its way in) holds the way to `to`.
bool corner_holds(const PlaneLoop& merged, std::size_t k, Point2 to) {
    const std::size_t n = merged.size();
    const Point2 c = merged[k];
    const Point2 after = merged[(k + 1) % n];
    return turn_between(c, after, to) < turn_between(c, after, merged[(k + n - 1) % n]);
}

// The position of a point of `merged` that coincides with the hole's point
// at `at`, where the hole touches the loop: the first whose corner holds
// the hole's way on from it, else the first. None where the hole touches
// nothing there.
std::optional<std::size_t> touching_point(const PlaneLoop& merged, const PlaneLoop& hole, std::size_t at) {
    const Point2 on = hole[(at + 1) % hole.size()];
    std::optional<std::size_t> first;
    for (std::size_t k = 0; k < merged.size(); ++k) {
        if (!coincide(merged[k], hole[at])) continue;
        if (corner_holds(merged, k, on)) return k;
        if (!first) first = k;
    }
    return first;
}

// The position of the pass of `merged` through its point at `k` from which
// a bridge to `to` leaves into the face: `k` unless its corner faces away
// from `to` and another pass's corner holds it. The loop passes a point
// more than once where an earlier hole was bridged to it, once per side of
// that bridge; a bridge from the pass on the wrong side crosses the earlier
// bridge at their common end, and the loop no longer clips into ears.
std::size_t pass_facing(const PlaneLoop& merged, std::size_t k, Point2 to) {
    if (corner_holds(merged, k, to)) return k;
    for (std::size_t j = 0; j < merged.size(); ++j) {
        if (j != k && coincide(merged[j], merged[k]) && corner_holds(merged, j, to)) return j;
    }
    return k;
}

// `merged` with the hole spliced in at position `k`: from there round the
// hole from the point after its `m_at` to that point, then on along
// `merged`. With `bridged`, the hole's point and merged's come again after
// the hole, the way back along a bridge between them.
PlaneLoop joined_at(const PlaneLoop& merged, std::size_t k, const PlaneLoop& hole, std::size_t m_at, bool bridged) {
    PlaneLoop joined;
    joined.reserve(merged.size() + hole.size() + 2);
    joined.insert(joined.end(), merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    if (bridged) {
        for (std::size_t i = 0; i < hole.size(); ++i) joined.push_back(hole[(m_at + i) % hole.size()]);
        joined.push_back(hole[m_at]);
        joined.push_back(merged[k]);
    } else {
        for (std::size_t i = 1; i <= hole.size(); ++i) joined.push_back(hole[(m_at + i) % hole.size()]);
    }
    joined.insert(joined.end(), merged.begin() + static_cast<std::ptrdiff_t>(k) + 1, merged.end());
    return joined;
}

// `bridge_hole` with the loops still to join as a span, and the positions
// of the hole's points that coincide with points of other loops. A hole
// that touches the loop (a bore beside a pocket it touches, on the end of a
// tube) is spliced in at a point where it does, its rightmost first: a
// bridge from there would run along the sides that meet there, and one from
// elsewhere leaves the loop touching itself there, where ears fold over.
std::optional<PlaneLoop> bridge_hole_among(const PlaneLoop& merged, const PlaneLoop& hole,
                                           std::span<const PlaneLoop> remaining, std::span<const std::size_t> touches) {
    if (hole.empty()) return merged;
    const std::size_t m_at = rightmost(hole);
    const Point2 m = hole[m_at];
    if (const auto touching = touching_point(merged, hole, m_at))
        return joined_at(merged, *touching, hole, m_at, false);
    for (const std::size_t at : touches) {
        if (const auto touching = touching_point(merged, hole, at))
            return joined_at(merged, *touching, hole, at, false);
    }
    std::vector<double> distances(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i) distances[i] = distance_squared(merged[i], m);
    const auto nearer = [&](std::size_t a, std::size_t b) {
        return support::total_cmp(distances[a], distances[b]) < 0;
    };
    const auto bridges = [&](std::size_t k) {
        const Point2 p = merged[k];
        if (coincide(p, m)) return false;
        if (crosses_loop(m, p, merged, k) || crosses_loop(m, p, hole, m_at)) return false;
        return std::none_of(remaining.begin(), remaining.end(),
                            [&](const PlaneLoop& other) { return crosses_loop(m, p, other, std::nullopt); });
    };
    // The candidates in the order of a stable sort by distance: the first
    // few picked one at a time (the nearest, the earliest of equals), as
    // the first nearly always bridges, then the rest sorted.
    std::vector<std::size_t> order(merged.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::optional<std::size_t> found;
    std::size_t picked = 0;
    for (; picked < picked_candidates && picked < order.size() && !found; ++picked) {
        const auto nearest = std::min_element(order.begin() + static_cast<std::ptrdiff_t>(picked), order.end(), nearer);
        // Keep the unpicked rest in index order, so that ties still go to
        // the earliest.
        std::rotate(order.begin() + static_cast<std::ptrdiff_t>(picked), nearest, nearest + 1);
        if (bridges(order[picked])) found = order[picked];
    }
    if (!found) {
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(picked), order.end(), nearer);
        for (std::size_t i = picked; i < order.size() && !found; ++i) {
            if (bridges(order[i])) found = order[i];
        }
    }
    if (found) return joined_at(merged, pass_facing(merged, *found, m), hole, m_at, true);
    return std::nullopt;
}

// Per hole, the positions of its points that coincide with a point of
// another loop (the outer one or another hole), found by a sweep over all
// points along a slanted direction (many points of a chart may share a u,
// along a cut line or a straight side).
std::vector<std::vector<std::size_t>> touching_points(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes) {
    if (holes.empty()) return {};
    constexpr double slant = 0.6180339887498949;
    struct Place {
        double along;
        std::size_t loop;  // 0 for the outer loop, h + 1 for hole h
        std::size_t at;
    };
    std::vector<Place> places;
    for (std::size_t i = 0; i < outer.size(); ++i) places.push_back({outer[i].x + slant * outer[i].y, 0, i});
    for (std::size_t h = 0; h < holes.size(); ++h) {
        for (std::size_t i = 0; i < holes[h].size(); ++i) {
            places.push_back({holes[h][i].x + slant * holes[h][i].y, h + 1, i});
        }
    }
    std::ranges::sort(places, [](const Place& a, const Place& b) { return support::total_cmp(a.along, b.along) < 0; });
    const auto point_of = [&](const Place& place) {
        return place.loop == 0 ? outer[place.at] : holes[place.loop - 1][place.at];
    };
    // Coinciding points lie this close along the direction.
    const double window = (1.0 + slant) * tolerance;
    std::vector<std::vector<std::size_t>> touches(holes.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t j = i + 1; j < places.size() && places[j].along - places[i].along <= window; ++j) {
            if (places[i].loop == places[j].loop || !coincide(point_of(places[i]), point_of(places[j]))) continue;
            for (const Place& place : {places[i], places[j]}) {
                if (place.loop > 0) touches[place.loop - 1].push_back(place.at);
            }
        }
    }
    return touches;
}

}  // namespace

std::optional<PlaneLoop> bridge_hole(const PlaneLoop& merged, const PlaneLoop& hole,
                                     const std::vector<PlaneLoop>& remaining) {
    return bridge_hole_among(merged, hole, remaining, {});
}

std::optional<PlaneLoop> build_simple_polygon(const geometry::dim3::Surface& surface, const PlaneLoop& outer,
                                              const std::vector<PlaneLoop>& holes, const PinnedPoints* pinned) {
    PlaneLoop merged = clean_loop(surface, outer, pinned);
    if (merged.size() < 3) return std::nullopt;
    if (signed_area(merged) < 0.0) std::reverse(merged.begin(), merged.end());
    std::vector<PlaneLoop> cleaned;
    for (const PlaneLoop& hole : holes) {
        PlaneLoop c = clean_loop(surface, hole, pinned);
        if (c.size() < 3) continue;
        if (signed_area(c) > 0.0) std::reverse(c.begin(), c.end());
        cleaned.push_back(std::move(c));
    }
    std::stable_sort(cleaned.begin(), cleaned.end(), [](const PlaneLoop& a, const PlaneLoop& b) {
        return support::total_cmp(a[rightmost(a)].x, b[rightmost(b)].x) > 0;
    });
    const std::vector<std::vector<std::size_t>> touches = touching_points(merged, cleaned);
    for (std::size_t h = 0; h < cleaned.size(); ++h) {
        auto joined = bridge_hole_among(merged, cleaned[h], std::span<const PlaneLoop>(cleaned).subspan(h + 1),
                                        touches[h]);
        if (!joined) return std::nullopt;
        merged = std::move(*joined);
    }
    if (merged.size() < 3) return std::nullopt;
    if (signed_area(merged) < 0.0) std::reverse(merged.begin(), merged.end());
    return merged;
}

namespace {

// What is known of a position as an ear tip.
enum class Tip : unsigned char { Unknown, Ear, NotConvex, Blocked, Needle };

// How far a needle's tip stands off the chord between its neighbours, at
// most, as a share of the chord: an angle of 2e-6 rad at each end.
constexpr double needle_height = 1e-6;

// The clipping's per-position buffers, kept per thread so the many small
// polygons of a face reuse their memory; each use refills them.
struct EarScratch {
    // The live positions as a ring in loop order.
    std::vector<std::size_t> next;
    std::vector<std::size_t> prev;
    std::vector<Tip> tip;
    std::vector<std::size_t> blocker;
    std::vector<std::uint8_t> removed;
    // Per position the first of the links naming a tip it was found to
    // block; a link may be stale (the tip since re-tested).
    std::vector<std::size_t> first_blocked;
    struct BlockedLink {
        std::size_t tip;
        std::size_t next;
    };
    std::vector<BlockedLink> links;
    // The tips whose blocker was the last cut.
    std::vector<std::size_t> freed;
};

EarScratch& ear_scratch() {
    thread_local EarScratch scratch;
    return scratch;
}

constexpr std::size_t no_link = std::numeric_limits<std::size_t>::max();

}  // namespace

namespace {

// `ear_clip_into`, a point blocking an ear within a length of its sides
// with `by_length`; `on_line` tells whether a corner was cut for lying on
// the line through its neighbours, where no ear was left.
bool ear_clip_by(const PlaneLoop& loop, std::vector<TriangleIndices>& triangles, bool by_length, bool& on_line) {
    triangles.clear();
    on_line = false;
    const std::size_t size = loop.size();
    if (size < 3) return false;
    EarScratch& scratch = ear_scratch();
    auto& next = scratch.next;
    auto& prev = scratch.prev;
    next.resize(size);
    prev.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        next[i] = i + 1 == size ? 0 : i + 1;
        prev[i] = i == 0 ? size - 1 : i - 1;
    }
    // The live positions stay in ascending order round the ring from the
    // smallest, `head`, so loop order is position order.
    std::size_t head = 0;
    std::size_t count = size;
    triangles.reserve(size - 2);
    const auto corner = [&](std::size_t at) { return TriangleIndices{prev[at], at, next[at]}; };
    // What is known of each position as an ear tip. It holds while its
    // neighbours stay: a convex corner blocked by a point stays blocked
    // until that point is cut away (whichever blocking point was found),
    // and removing points never spoils an ear.
    std::vector<Tip>& tip = scratch.tip;
    tip.assign(size, Tip::Unknown);
    std::vector<std::size_t>& blocker = scratch.blocker;
    blocker.assign(size, 0);
    std::vector<std::uint8_t>& removed = scratch.removed;
    removed.assign(size, 0);
    scratch.first_blocked.assign(size, no_link);
    scratch.links.clear();
    scratch.freed.clear();
    PointBoxes boxes(loop);
    // Whether the corner at `at` is an ear; a needle (a convex corner
    // within `needle_height` of its neighbours' chord) only with
    // `needle_too`.
    const auto is_ear = [&](std::size_t at, bool needle_too) {
        if (tip[at] == Tip::Blocked && removed[blocker[at]]) tip[at] = Tip::Unknown;
        const bool needle_again = needle_too && tip[at] == Tip::Needle;
        if (tip[at] != Tip::Unknown && !needle_again) return tip[at] == Tip::Ear;
        const TriangleIndices t = corner(at);
        const Point2 p = loop[t[0]], c = loop[t[1]], n = loop[t[2]];
        const double turn = cross(c - p, n - p);
        if (!(turn > 0.0)) {
            tip[at] = Tip::NotConvex;
            return false;
        }
        if (!needle_too && turn <= needle_height * distance_squared(n, p)) {
            tip[at] = Tip::Needle;
            return false;
        }
        // Whether `other` blocks the corner. Both tests are pure: the
        // cheaper and rarer one goes first.
        const auto blocks = [&](std::size_t other) {
            if (removed[other] || other == t[0] || other == t[1] || other == t[2]) return false;
            const Point2 g = loop[other];
            if (!is_inside_triangle(p, c, n, g, by_length)) return false;
            if (coincide(g, p) || coincide(g, c) || coincide(g, n)) return false;
            tip[at] = Tip::Blocked;
            blocker[at] = other;
            scratch.links.push_back({at, scratch.first_blocked[other]});
            scratch.first_blocked[other] = scratch.links.size() - 1;
            return true;
        };
        auto blocked = boxes.search(p, c, n, blocks);
        if (!blocked) {
            blocked = false;
            for (std::size_t k = head, i = 0; i < count && !*blocked; ++i, k = next[k]) blocked = blocks(k);
        }
        if (*blocked) return false;
        tip[at] = Tip::Ear;
        return true;
    };
    // Whether the corner at `at` stands off the line through its neighbours
    // by no more than the tolerance, or (`by_area`) encloses no more than
    // the tolerance with them.
    const auto is_collinear = [&](std::size_t at, bool by_area) {
        const TriangleIndices t = corner(at);
        const Point2 p = loop[t[0]];
        const Point2 n = loop[t[2]];
        return std::fabs(cross(loop[t[1]] - p, n - p)) <= tolerance * (by_area ? 1.0 : distance(n, p));
    };
    // Each cut is the first ear in loop order. Every live position before
    // `scan` was found no ear after the last cut but for the tips the last
    // cut point blocked (`freed`): the cut changes only its two neighbours,
    // the first of which is `scan`, and the tips it blocked. So the first
    // ear is the first freed tip before `scan` that is one, or else the
    // first ear from `scan` on.
    std::size_t scan = head;
    while (count > 3) {
        std::optional<std::size_t> cut;
        std::ranges::sort(scratch.freed);
        for (const std::size_t at : scratch.freed) {
            if (at >= scan) break;
            if (!removed[at] && is_ear(at, false)) {
                cut = at;
                break;
            }
        }
        scratch.freed.clear();
        for (std::size_t at = scan; !cut; at = next[at]) {
            if (is_ear(at, false)) cut = at;
            if (next[at] < at) break;
        }
        // A needle goes only when no other ear is left: its triangle
        // encloses next to no area in the plane, but three points along a
        // curve that runs straight there (a meridian of a ball) stand across
        // the surface, and refining it lays slivers that fold.
        for (std::size_t at = head, i = 0; i < count && !cut; ++i, at = next[at]) {
            if (is_ear(at, true)) cut = at;
        }
        // A corner on the line goes first: a reflex corner a short step off
        // a long chord (a tiny edge beside a curve's chord) encloses next to
        // no area, and cutting it lays a sliver outside the loop.
        for (const bool by_area : {false, true}) {
            for (std::size_t at = head, i = 0; i < count && !cut; ++i, at = next[at]) {
                if (is_collinear(at, by_area)) {
                    cut = at;
                    on_line = true;
                }
            }
        }
        if (!cut) {
            triangles.clear();
            return false;
        }
        const std::size_t at = *cut;
        triangles.push_back(corner(at));
        removed[at] = 1;
        boxes.remove(at);
        const std::size_t before = prev[at];
        const std::size_t after = next[at];
        next[before] = after;
        prev[after] = before;
        --count;
        // The two neighbours of the cut tip have new triangles.
        tip[before] = Tip::Unknown;
        tip[after] = Tip::Unknown;
        for (std::size_t link = scratch.first_blocked[at]; link != no_link; link = scratch.links[link].next) {
            const std::size_t blocked_tip = scratch.links[link].tip;
            if (tip[blocked_tip] == Tip::Blocked && blocker[blocked_tip] == at) scratch.freed.push_back(blocked_tip);
        }
        if (at == head) {
            head = after;
            scan = head;
        } else {
            scan = before;
        }
    }
    triangles.push_back({head, next[head], next[next[head]]});
    return true;
}

// The loop parted at positions i < j: from i up to j, and from j round to i.
std::pair<PlaneLoop, PlaneLoop> parts_at(const PlaneLoop& loop, std::size_t i, std::size_t j) {
    const auto at = [&](std::size_t k) { return loop.begin() + static_cast<std::ptrdiff_t>(k); };
    PlaneLoop second(at(j), loop.end());
    second.insert(second.end(), loop.begin(), at(i));
    return {PlaneLoop(at(i), at(j)), std::move(second)};
}

// Two positions i < j of the loop at one point that part it into two loops
// of three points or more, each turning counter-clockwise: a loop that
// touches itself there from outside (a hole joined to the outer loop where
// it touches it at a point). Clipped whole, such a loop may lose its way at
// the point: a corner there is convex with the other pass's sides inside
// it, which no point of the loop blocks, and an ear cut so reaches across
// the other part. The copies must be equal: points a rounding apart may be
// two vertices of the model, each its own corner. None where the loop has
// no such pair.
std::optional<std::pair<std::size_t, std::size_t>> pinch_of(const PlaneLoop& loop) {
    const std::size_t n = loop.size();
    if (n < 6) return std::nullopt;
    thread_local std::vector<std::size_t> order;
    order.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // By position within equal points, so that each run of one point's
    // copies lies together in loop order.
    const auto before = [&](std::size_t a, std::size_t b) {
        return std::tie(loop[a].x, loop[a].y, a) < std::tie(loop[b].x, loop[b].y, b);
    };
    std::ranges::sort(order, before);
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n && loop[order[b]] == loop[order[a]]; ++b) {
            const std::size_t i = order[a];
            const std::size_t j = order[b];
            if (j - i < 3 || n - (j - i) < 3) continue;
            const auto [first, second] = parts_at(loop, i, j);
            if (signed_area(first) > 0.0 && signed_area(second) > 0.0) return std::pair{i, j};
        }
    }
    return std::nullopt;
}

// The loop's triangles as those of its two parts at `pinch`, each clipped
// on its own; false when either does not clip.
bool clip_pinched(const PlaneLoop& loop, std::pair<std::size_t, std::size_t> pinch,
                  std::vector<TriangleIndices>& triangles) {
    const auto [i, j] = pinch;
    const std::size_t n = loop.size();
    const auto [first, second] = parts_at(loop, i, j);
    std::vector<TriangleIndices> part;
    std::vector<TriangleIndices> clipped;
    for (const auto& [points, start] : {std::pair{&first, i}, std::pair{&second, j}}) {
        if (!ear_clip_into(*points, part)) return false;
        for (const TriangleIndices& t : part) {
            clipped.push_back({(t[0] + start) % n, (t[1] + start) % n, (t[2] + start) % n});
        }
    }
    triangles = std::move(clipped);
    return true;
}

}  // namespace

// A loop that no ear clips within an area of 1e-9 is tried again with the
// points that block an ear taken within a length of its sides: across a
// neck a few 1e-9 wide between two chords a tenth long, each point lies
// within the area tolerance of the ears beside it, which no point blocks
// within a length. Only then, since a loop that clips either way keeps the
// triangles it had (slivers along a crescent cut by the area rule mesh
// closed). So too where the area rule clipped only by cutting a corner on
// the line through its neighbours: in a loop that encloses less than the
// area tolerance (a sliver of a curved wall 5e-7 by 1.5e-3 in the chart),
// every point blocks every ear, and the corner cut between two points of
// one straight side lays a flat triangle whose chord refinement splits
// apart from the side. Clipped by length, such a loop keeps its sides; it
// keeps the area rule's triangles where it too needs a cut on the line.
bool ear_clip_into(const PlaneLoop& loop, std::vector<TriangleIndices>& triangles) {
    if (const auto pinch = pinch_of(loop)) {
        if (clip_pinched(loop, *pinch, triangles)) return true;
    }
    bool on_line = false;
    if (ear_clip_by(loop, triangles, false, on_line) && !on_line) return true;
    thread_local std::vector<TriangleIndices> by_length;
    bool by_length_on_line = false;
    if (ear_clip_by(loop, by_length, true, by_length_on_line) && (!by_length_on_line || triangles.empty())) {
        triangles.swap(by_length);
    }
    return !triangles.empty();
}

std::optional<std::vector<TriangleIndices>> ear_clip(const PlaneLoop& loop) {
    std::vector<TriangleIndices> triangles;
    if (!ear_clip_into(loop, triangles)) return std::nullopt;
    return triangles;
}

}  // namespace vorel::tessellate
