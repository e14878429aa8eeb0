#include "tessellate/capping_seam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "tessellate/triangulation.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;

// Two chart coordinates this close (relative to their size) are one.
constexpr double same_gap = 1e-9;
// New seams tried, nearest the pole row first; each try checks the whole
// polygon, so a loop that no seam clears costs a bounded amount.
constexpr std::size_t seams_tried = 8;
// Images of a seam, whole periods either way, checked against the loops:
// a chart laid out from one loop spans less than two periods.
constexpr int image_reach = 2;

double along(Point2 p, std::size_t axis) { return axis == 0 ? p.x : p.y; }
double across(Point2 p, std::size_t axis) { return axis == 0 ? p.y : p.x; }

Point2 moved(Point2 p, std::size_t axis, double by) {
    return axis == 0 ? Point2{p.x + by, p.y} : Point2{p.x, p.y + by};
}

// The point at `along` and `across` coordinates.
Point2 at(std::size_t axis, double a, double b) { return axis == 0 ? Point2{a, b} : Point2{b, a}; }

bool is_same(double a, double b) { return std::fabs(a - b) <= same_gap * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// Where the loop closes through a pole: the chain's last point E (a copy of
// its first a period over), the two ends of the pole row's bridge, and the
// chain's first point A, one after the other.
struct Capping {
    std::size_t last = 0;  // index of E; A is three on
    double shift = 0.0;    // E minus A along the axis, +-period
    double pole = 0.0;     // the pole row's coordinate across the axis
};

std::optional<Capping> find_capping(const PlaneLoop& loop, const PinnedPoints& pinned, std::size_t axis,
                                    double period) {
    const std::size_t n = loop.size();
    if (n < 6) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 e = loop[i];
        const Point2 b = loop[(i + 1) % n];
        const Point2 c = loop[(i + 2) % n];
        const Point2 a = loop[(i + 3) % n];
        const double shift = along(b, axis) - along(c, axis);
        if (!is_same(std::fabs(shift), period) || !is_same(across(b, axis), across(c, axis))) continue;
        if (!is_same(along(e, axis), along(b, axis)) || !is_same(along(a, axis), along(c, axis))) continue;
        if (pinned.find(b) != nullptr || pinned.find(c) != nullptr || !pinned.is_bridge(b, c)) continue;
        if (pinned.find(e) == nullptr || pinned.find(a) == nullptr) continue;
        return Capping{i, shift, across(b, axis)};
    }
    return std::nullopt;
}

// The sides of the loops.
std::vector<std::array<Point2, 2>> sides_of(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes) {
    std::vector<std::array<Point2, 2>> sides;
    const auto add = [&](const PlaneLoop& loop) {
        for (std::size_t i = 0; i < loop.size(); ++i) sides.push_back({loop[i], loop[(i + 1) % loop.size()]});
    };
    add(outer);
    for (const PlaneLoop& hole : holes) add(hole);
    return sides;
}

// The sides of the chain from A to E and of the holes: what a new seam
// must not meet.
std::vector<std::array<Point2, 2>> boundary_sides(const std::vector<Point2>& chain,
                                                  const std::vector<PlaneLoop>& holes) {
    auto sides = sides_of({}, holes);
    for (std::size_t j = 0; j + 1 < chain.size(); ++j) sides.push_back({chain[j], chain[j + 1]});
    return sides;
}

// Whether the segment, or one of its images whole periods away, meets a
// side anywhere but at a shared end.
bool meets_any(Point2 p, Point2 q, const std::vector<std::array<Point2, 2>>& sides, std::size_t axis, double period) {
    for (int k = -image_reach; k <= image_reach; ++k) {
        const double by = period * static_cast<double>(k);
        const Point2 pk = moved(p, axis, by);
        const Point2 qk = moved(q, axis, by);
        for (const auto& side : sides) {
            if (segments_intersect_strict(pk, qk, side[0], side[1])) return true;
        }
    }
    return false;
}

// Whether two sides of the loops meet anywhere but at a shared end.
bool loops_meet(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes) {
    const auto sides = sides_of(outer, holes);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        for (std::size_t j = i + 1; j < sides.size(); ++j) {
            if (segments_intersect_strict(sides[i][0], sides[i][1], sides[j][0], sides[j][1])) return true;
        }
    }
    return false;
}

// Whether one of the bridge's three sides meets a side of the loops.
bool is_bridge_crossed(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, const Capping& capping) {
    const std::size_t n = outer.size();
    const auto sides = sides_of(outer, holes);
    for (std::size_t s = 0; s < 3; ++s) {
        const Point2 p = outer[(capping.last + s) % n];
        const Point2 q = outer[(capping.last + s + 1) % n];
        for (const auto& side : sides) {
            if (segments_intersect_strict(p, q, side[0], side[1])) return true;
        }
    }
    return false;
}

// Copies the pinned surface point of `from` to `to`.
void pin_copy(PinnedPoints& pinned, Point2 from, Point2 to) {
    if (const geometry::Point3* found = pinned.find(from)) {
        const geometry::Point3 point = *found;
        pinned.pin(to, point);
    }
}

// Copies the chord or bridge `a`-`b` to `c`-`d`.
void segment_copy(PinnedPoints& pinned, Point2 a, Point2 b, Point2 c, Point2 d) {
    if (pinned.is_chord(a, b)) pinned.pin_chord(c, d, pinned.is_curved_chord(a, b));
    if (pinned.is_bridge(a, b)) pinned.note_bridge(c, d);
}

// The loop closed through the pole at chain point k instead of A: the chain
// from k to E, then from A's successor to k a period over, then the bridge.
PlaneLoop recut_at(const std::vector<Point2>& chain, std::size_t k, const Capping& capping, PinnedPoints& pinned,
                   std::size_t axis) {
    const std::size_t m = chain.size();
    PlaneLoop loop(chain.begin() + static_cast<std::ptrdiff_t>(k), chain.end());
    Point2 previous = chain[m - 1];
    for (std::size_t j = 1; j <= k; ++j) {
        const Point2 copy = moved(chain[j], axis, capping.shift);
        pin_copy(pinned, chain[j], copy);
        segment_copy(pinned, chain[j - 1], chain[j], previous, copy);
        loop.push_back(copy);
        previous = copy;
    }
    const Point2 top_copy = at(axis, along(previous, axis), capping.pole);
    const Point2 top = at(axis, along(chain[k], axis), capping.pole);
    pinned.note_bridge(previous, top_copy);
    pinned.note_bridge(top_copy, top);
    pinned.note_bridge(top, chain[k]);
    loop.push_back(top_copy);
    loop.push_back(top);
    return loop;
}

// The hole moved by whole periods to lie inside `outer`; none when no image
// does.
std::optional<PlaneLoop> hole_inside(const PlaneLoop& outer, const PlaneLoop& hole, PinnedPoints& pinned,
                                     std::size_t axis, double period) {
    if (hole.empty()) return hole;
    for (const int k : {0, 1, -1, 2, -2}) {
        const double by = period * static_cast<double>(k);
        if (!point_in_polygon(outer, moved(hole.front(), axis, by))) continue;
        if (k == 0) return hole;
        PlaneLoop image;
        image.reserve(hole.size());
        for (const Point2& p : hole) image.push_back(moved(p, axis, by));
        for (std::size_t i = 0; i < hole.size(); ++i) {
            pin_copy(pinned, hole[i], image[i]);
            const std::size_t next = (i + 1) % hole.size();
            segment_copy(pinned, hole[i], hole[next], image[i], image[next]);
        }
        return image;
    }
    return std::nullopt;
}

}  // namespace

bool recut_capping_seam(PlaneLoop& outer, std::vector<PlaneLoop>& holes, PinnedPoints& pinned, std::size_t axis,
                        double period) {
    if (!(period > 0.0)) return false;
    const auto capping = find_capping(outer, pinned, axis, period);
    if (!capping || !is_bridge_crossed(outer, holes, *capping)) return false;
    const std::size_t n = outer.size();
    std::vector<Point2> chain;
    chain.reserve(n - 2);
    for (std::size_t j = 0; j + 2 < n; ++j) chain.push_back(outer[(capping->last + 3 + j) % n]);
    // Seams from the chain's pinned inner points, the shortest way to the
    // pole row first.
    std::vector<std::size_t> seams;
    for (std::size_t k = 1; k + 1 < chain.size(); ++k) {
        if (pinned.find(chain[k]) != nullptr) seams.push_back(k);
    }
    // Ties keep the chain's order, so the choice does not depend on the sort.
    std::ranges::sort(seams, [&](std::size_t a, std::size_t b) {
        const double da = std::fabs(across(chain[a], axis) - capping->pole);
        const double db = std::fabs(across(chain[b], axis) - capping->pole);
        return da < db || (da == db && a < b);
    });
    const auto sides = boundary_sides(chain, holes);
    std::size_t tried = 0;
    for (const std::size_t k : seams) {
        if (tried == seams_tried) break;
        const Point2 top = at(axis, along(chain[k], axis), capping->pole);
        if (meets_any(chain[k], top, sides, axis, period)) continue;
        ++tried;
        PlaneLoop recut = recut_at(chain, k, *capping, pinned, axis);
        std::vector<PlaneLoop> moved_holes;
        bool held = true;
        for (const PlaneLoop& hole : holes) {
            auto inside = hole_inside(recut, hole, pinned, axis, period);
            if (!inside) {
                held = false;
                break;
            }
            moved_holes.push_back(std::move(*inside));
        }
        if (!held || loops_meet(recut, moved_holes)) continue;
        outer = std::move(recut);
        holes = std::move(moved_holes);
        return true;
    }
    return false;
}

}  // namespace vorel::tessellate
