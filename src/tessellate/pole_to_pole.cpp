#include "tessellate/pole_to_pole.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "tessellate/hole_images.h"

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

}  // namespace

std::optional<PlaneLoop> pole_to_pole_outer(const PlaneLoop& hole, PinnedPoints& pinned, double period) {
    const std::size_t n = hole.size();
    if (n < 4 || !pinned.has_collapsed() || !(period > 0.0)) return std::nullopt;
    std::vector<std::size_t> stretches;
    for (std::size_t i = 0; i < n; ++i) {
        if (is_pole_stretch(hole[i], hole[(i + 1) % n], pinned)) stretches.push_back(i);
    }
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
    return outer;
}

}  // namespace vorel::tessellate
