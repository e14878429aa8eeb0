#include "tessellate/close_vertices.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <vector>

#include "tessellate/face.h"

namespace vorel::tessellate {

namespace {

using PointBits = std::array<std::uint64_t, 3>;

// The sweep's direction, x + sweep_y y + sweep_z z (golden-ratio parts).
constexpr double sweep_y = 0.6180339887498949;
constexpr double sweep_z = 0.3819660112501051;

PointBits bits_of(const geometry::Point3& p) {
    return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y), std::bit_cast<std::uint64_t>(p.z)};
}

}  // namespace

std::size_t join_close_vertices(Tessellation& record, std::span<const geometry::Point3> vertices,
                                std::span<const geometry::Point3> samples) {
    const std::size_t n = vertices.size();
    double largest = 0.0;
    for (const geometry::Point3& p : vertices) {
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    const double reach = weld_distance_for(largest);
    // Vertices within reach of each other in groups, each group's root its
    // earliest vertex; pairs are found by a sweep along a direction that no
    // face of a model lies square to (a plate's holes may put many vertices
    // at one x), which meets only the vertices within reach along it.
    std::vector<std::size_t> root(n);
    std::iota(root.begin(), root.end(), std::size_t{0});
    const auto root_of = [&](std::size_t v) {
        while (root[v] != v) v = root[v];
        return v;
    };
    const auto along = [](const geometry::Point3& p) { return p.x + sweep_y * p.y + sweep_z * p.z; };
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return along(vertices[a]) < along(vertices[b]); });
    // Points within reach lie this close along the direction.
    const double window = (1.0 + sweep_y + sweep_z) * reach;
    for (std::size_t i = 0; i < n; ++i) {
        const geometry::Point3& p = vertices[order[i]];
        for (std::size_t j = i + 1; j < n && along(vertices[order[j]]) - along(p) <= window; ++j) {
            if (!(geometry::distance(p, vertices[order[j]]) <= reach)) continue;
            const std::size_t a = root_of(order[i]);
            const std::size_t b = root_of(order[j]);
            if (a == b) continue;
            root[std::max(a, b)] = std::min(a, b);
        }
    }
    // Rare: a few points, looked up by their bits.
    std::map<PointBits, geometry::Point3> moves;
    for (std::size_t v = 0; v < n; ++v) {
        const std::size_t first = root_of(v);
        if (first != v && bits_of(vertices[v]) != bits_of(vertices[first])) {
            moves.emplace(bits_of(vertices[v]), vertices[first]);
        }
    }
    // A sample of an edge within reach of a vertex that the edge does not
    // end at (a hole's loop touching another loop's closed edge at a point
    // of its own, a rounding off the curve) is that vertex: a face that
    // welds the two keeps the sample, a face beside only the vertex keeps
    // the vertex. Samples join no vertices together.
    for (const geometry::Point3& sample : samples) {
        const double at = along(sample);
        auto j = std::ranges::lower_bound(order, at - window, {}, [&](std::size_t v) { return along(vertices[v]); });
        for (; j != order.end() && along(vertices[*j]) <= at + window; ++j) {
            if (!(geometry::distance(sample, vertices[*j]) <= reach)) continue;
            const geometry::Point3& to = vertices[root_of(*j)];
            if (bits_of(sample) != bits_of(to)) moves.emplace(bits_of(sample), to);
            break;
        }
    }
    if (moves.empty()) return 0;
    std::size_t moved = 0;
    for (geometry::Point3& p : record.positions) {
        const auto to = moves.find(bits_of(p));
        if (to == moves.end()) continue;
        p = to->second;
        ++moved;
    }
    return moved;
}

}  // namespace vorel::tessellate
