#include "tessellate/pole_to_pole.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "tessellate/hole_images.h"
#include "tessellate/triangulation.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;
using geometry::Point3;

bool same_bits(const Point3& a, const Point3& b) {
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
}

// Whether the side from `p` to `q` is a stretch along a pole row: two
// points apart in the chart, pinned to one surface point and on a
// collapsed stretch.
bool is_pole_stretch(Point2 p, Point2 q, const PinnedPoints& pinned) {
    if (p == q) return false;
    const Point3* a = pinned.find(p);
    const Point3* b = pinned.find(q);
    return a != nullptr && b != nullptr && same_bits(*a, *b) && pinned.find_collapsed(p) != nullptr &&
           pinned.find_collapsed(q) != nullptr;
}

// The loop's points from `from` to `to`, both included, round the loop.
PlaneLoop chain(const PlaneLoop& loop, std::size_t from, std::size_t to) {
    PlaneLoop points;
    for (std::size_t i = from;; i = (i + 1) % loop.size()) {
        points.push_back(loop[i]);
        if (i == to) break;
    }
    return points;
}

double mean_u(const PlaneLoop& points) {
    double sum = 0.0;
    for (const Point2& p : points) sum += p.x;
    return sum / static_cast<double>(points.size());
}

// The sides of the loop's stretches along pole rows, by their first point.
std::vector<std::size_t> pole_stretches(const PlaneLoop& hole, const PinnedPoints& pinned) {
    std::vector<std::size_t> stretches;
    for (std::size_t i = 0; i < hole.size(); ++i) {
        if (is_pole_stretch(hole[i], hole[(i + 1) % hole.size()], pinned)) stretches.push_back(i);
    }
    return stretches;
}

// The loop without the inner points of each run of consecutive stretches
// along one pole row: a run of points passing the pole, laid along its
// row, makes several stretches in a row that are one stretch, from where
// the loop arrives at the pole to where it leaves.
PlaneLoop joined_pole_stretches(const PlaneLoop& hole, const PinnedPoints& pinned) {
    const std::size_t n = hole.size();
    if (n < 4) return hole;
    PlaneLoop joined;
    joined.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 before = hole[(i + n - 1) % n];
        const Point2 after = hole[(i + 1) % n];
        if (is_pole_stretch(before, hole[i], pinned) && is_pole_stretch(hole[i], after, pinned)) continue;
        joined.push_back(hole[i]);
    }
    return joined.size() >= 3 ? joined : hole;
}

// Whether the segment, or an image of it a period either way, meets a side
// of the chain anywhere but at a shared end.
bool meets_chain(Point2 p, Point2 q, const PlaneLoop& chain, double period) {
    for (const double by : {-period, 0.0, period}) {
        const Point2 pk{p.x + by, p.y};
        const Point2 qk{q.x + by, q.y};
        for (std::size_t j = 0; j + 1 < chain.size(); ++j) {
            if (segments_intersect_strict(pk, qk, chain[j], chain[j + 1])) return true;
        }
    }
    return false;
}

// Points of a run laid along a pole row next to each other lie this
// fraction of the row's stretch apart (as `align_pole_ends` lays them).
constexpr double row_run_spacing = 1e-3;

// The loop with each run of two or more of its points on the row `row` (a
// stretch along a pole row, with the points of a run that passes the pole
// between its ends) laid from in line with the point before the run to in
// line with the point after it, in the loop's order: the first where the
// loop arrives, the last where it leaves, and those between close after
// the first. Laid for the loop that bounds a hole, such a run lies at its
// points' own places round the pole, within the turn that the hole takes;
// the region beside it takes the rest of the turn, and its row stretch
// must hold the run's points (they are vertices of edges that the next
// face meshes) in that order. Moved points keep their pinned surface
// points, chords and bridges.
PlaneLoop relaid_row_runs(const PlaneLoop& loop, PinnedPoints& pinned, double row) {
    const std::size_t n = loop.size();
    const auto on_row = [&](Point2 p) { return p.y == row; };
    const auto first_off = std::ranges::find_if(loop, [&](Point2 p) { return !on_row(p); });
    if (first_off == loop.end()) return loop;
    const auto start = static_cast<std::size_t>(first_off - loop.begin());
    PlaneLoop laid = loop;
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t first = (start + k) % n;
        if (!on_row(loop[first])) continue;
        std::size_t count = 0;
        while (on_row(loop[(first + count) % n])) ++count;
        // A lone point on the row is no stretch of it.
        if (count < 2) continue;
        const Point2 before = loop[(first + n - 1) % n];
        const Point2 after = loop[(first + count) % n];
        const double step = (after.x - before.x) * row_run_spacing;
        for (std::size_t r = 0; r < count; ++r) {
            const double along = r + 1 == count ? after.x : before.x + step * static_cast<double>(r);
            laid[(first + r) % n] = {along, row};
        }
        k += count;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = (i + 1) % n;
        if (laid[i] != loop[i]) {
            if (const geometry::Point3* found = pinned.find(loop[i])) {
                const geometry::Point3 point = *found;
                pinned.pin(laid[i], point);
            }
        }
        if (laid[i] == loop[i] && laid[next] == loop[next]) continue;
        if (pinned.is_chord(loop[i], loop[next])) {
            pinned.pin_chord(laid[i], laid[next], pinned.is_curved_chord(loop[i], loop[next]));
        }
        if (pinned.is_bridge(loop[i], loop[next])) pinned.note_bridge(laid[i], laid[next]);
    }
    return laid;
}

}  // namespace

std::optional<PlaneLoop> pole_to_pole_outer(const PlaneLoop& given, PinnedPoints& pinned, double period) {
    const PlaneLoop hole = joined_pole_stretches(given, pinned);
    const std::size_t n = hole.size();
    if (n < 4 || !pinned.has_collapsed() || !(period > 0.0)) return std::nullopt;
    const std::vector<std::size_t> stretches = pole_stretches(hole, pinned);
    if (stretches.size() != 2) return std::nullopt;
    // The two chains between the stretches, each from a stretch's end to
    // the next stretch's start.
    std::array<PlaneLoop, 2> chains{chain(hole, (stretches[0] + 1) % n, stretches[1]),
                                    chain(hole, (stretches[1] + 1) % n, stretches[0])};
    if (chains[0].size() < 2 || chains[1].size() < 2) return std::nullopt;
    const std::size_t lower = mean_u(chains[0]) < mean_u(chains[1]) ? 0 : 1;
    chains[lower] = moved_hole(chains[lower], pinned, 0, period);
    PlaneLoop outer = chains[0];
    outer.insert(outer.end(), chains[1].begin(), chains[1].end());
    for (const std::size_t stretch : stretches) outer = relaid_row_runs(outer, pinned, hole[stretch].y);
    return outer;
}

std::optional<PlaneLoop> one_pole_outer(const PlaneLoop& given, PinnedPoints& pinned, double period,
                                        double other_pole) {
    const PlaneLoop hole = joined_pole_stretches(given, pinned);
    const std::size_t n = hole.size();
    if (n < 4 || !pinned.has_collapsed() || !(period > 0.0)) return std::nullopt;
    const std::vector<std::size_t> stretches = pole_stretches(hole, pinned);
    if (stretches.size() != 1) return std::nullopt;
    // The chain from the stretch's far end Q round to its near end P.
    const Point2 p = hole[stretches[0]];
    const Point2 q = hole[(stretches[0] + 1) % n];
    const PlaneLoop chain_q_to_p = chain(hole, (stretches[0] + 1) % n, stretches[0]);
    const std::size_t m = chain_q_to_p.size();
    if (m < 3 || std::fabs(q.x - p.x) >= period) return std::nullopt;
    // The rest of the row runs from P the other way round, to Q a period over.
    const double shift = q.x > p.x ? -period : period;
    // No side passes nearer the other pole than the chain's nearest point,
    // so the way down from there crosses none (the first such point where
    // several lie as near). The images a period over are checked too.
    std::optional<std::size_t> nearest;
    for (std::size_t k = 1; k + 1 < m; ++k) {
        const double gap = std::fabs(chain_q_to_p[k].y - other_pole);
        if (pinned.find(chain_q_to_p[k]) != nullptr &&
            (!nearest || gap < std::fabs(chain_q_to_p[*nearest].y - other_pole))) {
            nearest = k;
        }
    }
    if (!nearest) return std::nullopt;
    const Point2 s = chain_q_to_p[*nearest];
    const Point2 below{s.x, other_pole};
    if (meets_chain(s, below, chain_q_to_p, period)) return std::nullopt;
    PlaneLoop outer(chain_q_to_p.begin() + static_cast<std::ptrdiff_t>(*nearest), chain_q_to_p.end());
    const PlaneLoop head(chain_q_to_p.begin(), chain_q_to_p.begin() + static_cast<std::ptrdiff_t>(*nearest) + 1);
    const PlaneLoop moved = moved_hole(head, pinned, 0, shift);
    outer.insert(outer.end(), moved.begin(), moved.end());
    const Point2 below_copy{moved.back().x, other_pole};
    pinned.note_bridge(moved.back(), below_copy);
    pinned.note_bridge(below_copy, below);
    pinned.note_bridge(below, s);
    outer.push_back(below_copy);
    outer.push_back(below);
    return outer;
}

}  // namespace vorel::tessellate
