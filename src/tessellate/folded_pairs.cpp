#include "tessellate/folded_pairs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace vorel::tessellate {

namespace {

// A triangle by its corners in ascending order and whether its own order
// is an even turn of those (one winding) or not (the other).
struct Laid {
    std::array<std::uint32_t, 3> corners;
    bool even;
    std::size_t triangle;
};

Laid laid(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::size_t triangle) {
    // Each swap of the sort turns the winding.
    bool even = true;
    const auto order = [&even](std::uint32_t& x, std::uint32_t& y) {
        if (x <= y) return;
        std::swap(x, y);
        even = !even;
    };
    order(a, b);
    order(b, c);
    order(a, b);
    return {{a, b, c}, even, triangle};
}

}  // namespace

std::size_t drop_folded_pairs(FaceMesh& mesh) {
    const std::size_t count = mesh.indices.size() / 3;
    std::vector<Laid> all;
    all.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        all.push_back(laid(mesh.indices[3 * t], mesh.indices[3 * t + 1], mesh.indices[3 * t + 2], t));
    }
    std::ranges::sort(all, [](const Laid& x, const Laid& y) { return x.corners < y.corners; });
    std::vector<std::uint8_t> dropped;
    std::size_t drops = 0;
    for (std::size_t begin = 0; begin < all.size();) {
        std::size_t end = begin + 1;
        while (end < all.size() && all[end].corners == all[begin].corners) ++end;
        // Within one set of corners, as many of each winding as the other
        // has go.
        std::size_t even = 0;
        for (std::size_t i = begin; i < end; ++i) even += all[i].even ? 1 : 0;
        const std::size_t pairs = std::min(even, end - begin - even);
        if (pairs > 0 && dropped.empty()) dropped.assign(count, 0);
        std::size_t even_left = pairs;
        std::size_t odd_left = pairs;
        for (std::size_t i = begin; i < end; ++i) {
            std::size_t& left = all[i].even ? even_left : odd_left;
            if (left == 0) continue;
            --left;
            dropped[all[i].triangle] = 1;
        }
        drops += 2 * pairs;
        begin = end;
    }
    if (drops == 0) return 0;
    std::vector<std::uint32_t> kept;
    kept.reserve(mesh.indices.size() - 3 * drops);
    for (std::size_t t = 0; t < count; ++t) {
        if (dropped[t] == 0) kept.insert(kept.end(), mesh.indices.begin() + 3 * t, mesh.indices.begin() + 3 * t + 3);
    }
    kept.insert(kept.end(), mesh.indices.begin() + 3 * count, mesh.indices.end());
    mesh.indices = std::move(kept);
    return drops;
}

}  // namespace vorel::tessellate
