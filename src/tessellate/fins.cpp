#include "tessellate/fins.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "tessellate/detail/flat_table.h"

namespace vorel::tessellate {

namespace {

using PointBits = std::array<std::uint64_t, 3>;

struct PointBitsHash {
    std::size_t operator()(const PointBits& bits) const {
        std::size_t h = 0x9e3779b97f4a7c15ULL;
        for (std::uint64_t b : bits) h = (h ^ b) * 0x100000001b3ULL;
        return h;
    }
};

constexpr std::uint32_t many_faces = std::numeric_limits<std::uint32_t>::max();

// A triangle by its corners' point numbers in ascending order, whether its
// own order is an even turn of those, and where it lies.
struct Laid {
    std::array<std::uint32_t, 3> corners;
    bool even;
    std::size_t triangle;
    std::size_t face;
};

Laid laid(std::array<std::uint32_t, 3> c, std::size_t triangle, std::size_t face) {
    // Each swap of the sort turns the winding.
    bool even = true;
    const auto order = [&even](std::uint32_t& x, std::uint32_t& y) {
        if (x <= y) return;
        std::swap(x, y);
        even = !even;
    };
    order(c[0], c[1]);
    order(c[1], c[2]);
    order(c[0], c[1]);
    return {c, even, triangle, face};
}

}  // namespace

std::size_t drop_fins(Tessellation& record) {
    // Point numbers by bits, and per point number the one face that has
    // the point, or `many_faces` for a point that two faces share.
    detail::FlatTable<PointBits, std::uint32_t, PointBitsHash> points(record.positions.size());
    std::vector<std::uint32_t> face_of_point;
    std::vector<std::uint32_t> point_of(record.positions.size(), many_faces);
    for (std::size_t f = 0; f < record.faces.size(); ++f) {
        const auto& range = record.faces[f];
        const auto face = static_cast<std::uint32_t>(f);
        for (std::uint64_t i = range.start; i < range.start + range.count; ++i) {
            const std::uint32_t v = record.indices[i];
            if (point_of[v] != many_faces) continue;
            const geometry::Point3& p = record.positions[v];
            const PointBits bits{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
                                 std::bit_cast<std::uint64_t>(p.z)};
            const auto [at, added] = points.try_emplace(bits, static_cast<std::uint32_t>(face_of_point.size()));
            if (added) {
                face_of_point.push_back(face);
            } else if (face_of_point[*at] != face) {
                face_of_point[*at] = many_faces;
            }
            point_of[v] = *at;
        }
    }
    const auto is_shared = [&](std::uint32_t v) { return face_of_point[point_of[v]] == many_faces; };
    // Only triangles whose corners all lie on faces' shared boundaries can
    // be a fin's halves.
    std::vector<Laid> candidates;
    for (std::size_t f = 0; f < record.faces.size(); ++f) {
        const auto& range = record.faces[f];
        for (std::uint64_t t = range.start; t + 2 < range.start + range.count; t += 3) {
            const std::array<std::uint32_t, 3> v{record.indices[t], record.indices[t + 1], record.indices[t + 2]};
            if (!is_shared(v[0]) || !is_shared(v[1]) || !is_shared(v[2])) continue;
            candidates.push_back(laid({point_of[v[0]], point_of[v[1]], point_of[v[2]]}, t / 3, f));
        }
    }
    std::ranges::sort(candidates, [](const Laid& x, const Laid& y) { return x.corners < y.corners; });
    std::vector<std::uint8_t> dropped;
    std::size_t drops = 0;
    for (std::size_t begin = 0; begin < candidates.size();) {
        std::size_t end = begin + 1;
        while (end < candidates.size() && candidates[end].corners == candidates[begin].corners) ++end;
        // Each triangle pairs with the first of the other winding on another
        // face that is not taken yet.
        for (std::size_t i = begin; i < end; ++i) {
            for (std::size_t j = i + 1; j < end; ++j) {
                const Laid& a = candidates[i];
                const Laid& b = candidates[j];
                if (a.even == b.even || a.face == b.face) continue;
                if (dropped.empty()) dropped.assign(record.indices.size() / 3, 0);
                if (dropped[a.triangle] != 0 || dropped[b.triangle] != 0) continue;
                dropped[a.triangle] = 1;
                dropped[b.triangle] = 1;
                drops += 2;
                break;
            }
        }
        begin = end;
    }
    if (drops == 0) return 0;
    std::vector<std::uint32_t> kept;
    kept.reserve(record.indices.size() - 3 * drops);
    for (auto& range : record.faces) {
        const std::uint64_t start = kept.size();
        for (std::uint64_t t = range.start; t + 2 < range.start + range.count; t += 3) {
            if (dropped[t / 3] == 0)
                kept.insert(kept.end(), record.indices.begin() + t, record.indices.begin() + t + 3);
        }
        range.start = start;
        range.count = kept.size() - start;
    }
    record.indices = std::move(kept);
    return drops;
}

}  // namespace vorel::tessellate
