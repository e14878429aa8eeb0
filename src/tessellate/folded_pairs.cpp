#include "tessellate/folded_pairs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vorel::tessellate {

namespace {

using Corners = std::array<std::uint32_t, 3>;

// The corners turned to start at the smallest, which keeps the winding:
// two triangles laid the same way turn to the same corners.
Corners turned(Corners c) {
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    return c;
}

Corners reversed(const Corners& c) { return turned({c[0], c[2], c[1]}); }

struct CornersHash {
    std::size_t operator()(const Corners& c) const {
        std::size_t h = 0x9e3779b97f4a7c15ULL;
        for (std::uint32_t v : c) h = (h ^ v) * 0x100000001b3ULL;
        return h;
    }
};

}  // namespace

std::size_t drop_folded_pairs(FaceMesh& mesh) {
    const std::size_t count = mesh.indices.size() / 3;
    // The triangles of each winding not yet matched by one of the other.
    std::unordered_map<Corners, std::vector<std::size_t>, CornersHash> open;
    std::vector<std::uint8_t> dropped(count, 0);
    std::size_t drops = 0;
    for (std::size_t t = 0; t < count; ++t) {
        const Corners corners = turned({mesh.indices[3 * t], mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]});
        const auto other = open.find(reversed(corners));
        if (other != open.end() && !other->second.empty()) {
            dropped[other->second.back()] = 1;
            other->second.pop_back();
            dropped[t] = 1;
            drops += 2;
            continue;
        }
        open[corners].push_back(t);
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
