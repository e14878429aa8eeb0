#include "tessellate/fins.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "tessellate/detail/flat_table.h"
#include "tessellate/face_mesh.h"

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

// Point numbers by bits for every vertex a face's triangles use, and per
// point number the one face that has the point, or `many_faces` for a
// point that two faces share.
struct PointNumbers {
    std::vector<std::uint32_t> point_of;
    std::vector<std::uint32_t> face_of_point;

    [[nodiscard]] bool is_shared(std::uint32_t v) const { return face_of_point[point_of[v]] == many_faces; }
};

PointNumbers number_points(const Tessellation& record) {
    PointNumbers numbers;
    detail::FlatTable<PointBits, std::uint32_t, PointBitsHash> points(record.positions.size());
    numbers.point_of.assign(record.positions.size(), many_faces);
    for (std::size_t f = 0; f < record.faces.size(); ++f) {
        const auto& range = record.faces[f];
        const auto face = static_cast<std::uint32_t>(f);
        for (std::uint64_t i = range.start; i < range.start + range.count; ++i) {
            const std::uint32_t v = record.indices[i];
            if (numbers.point_of[v] != many_faces) continue;
            const geometry::Point3& p = record.positions[v];
            const PointBits bits{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
                                 std::bit_cast<std::uint64_t>(p.z)};
            const auto [at, added] = points.try_emplace(bits, static_cast<std::uint32_t>(numbers.face_of_point.size()));
            if (added) {
                numbers.face_of_point.push_back(face);
            } else if (numbers.face_of_point[*at] != face) {
                numbers.face_of_point[*at] = many_faces;
            }
            numbers.point_of[v] = *at;
        }
    }
    return numbers;
}

// A side of a triangle between two shared points: the points in ascending
// order, the triangle (its first index), the corner the side leaves and
// whether it runs from the lower point to the higher.
struct SharedSide {
    std::array<std::uint32_t, 2> points;
    std::uint64_t triangle;
    std::uint32_t corner;
    std::uint32_t face;
    bool ascending;
};

// Calls `visit(side)` for each triangle side between two shared points.
template <class Visit>
void for_each_shared_side(const Tessellation& record, const PointNumbers& numbers, Visit&& visit) {
    for (std::size_t f = 0; f < record.faces.size(); ++f) {
        const auto& range = record.faces[f];
        for (std::uint64_t t = range.start; t + 2 < range.start + range.count; t += 3) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t v = record.indices[t + k];
                const std::uint32_t w = record.indices[t + (k + 1) % 3];
                if (!numbers.is_shared(v) || !numbers.is_shared(w)) continue;
                const std::uint32_t p = numbers.point_of[v];
                const std::uint32_t q = numbers.point_of[w];
                visit(SharedSide{{std::min(p, q), std::max(p, q)}, t, k, static_cast<std::uint32_t>(f), p < q});
            }
        }
    }
}

// Whether some side between two shared points has more than two triangles:
// the cheap look first, since in most meshes none has.
bool has_crowded_side(const Tessellation& record, const PointNumbers& numbers) {
    std::vector<std::uint64_t> keys;
    for_each_shared_side(record, numbers, [&](const SharedSide& side) {
        keys.push_back((std::uint64_t{side.points[0]} << 32) | side.points[1]);
    });
    std::ranges::sort(keys);
    for (std::size_t i = 2; i < keys.size(); ++i) {
        if (keys[i] == keys[i - 2]) return true;
    }
    return false;
}

std::vector<SharedSide> shared_sides(const Tessellation& record, const PointNumbers& numbers) {
    std::vector<SharedSide> sides;
    for_each_shared_side(record, numbers, [&](const SharedSide& side) { sides.push_back(side); });
    std::ranges::sort(sides, [](const SharedSide& x, const SharedSide& y) { return x.points < y.points; });
    return sides;
}

// Whether any triangle has a side between points `p` and `q`.
bool has_side(const Tessellation& record, const PointNumbers& numbers, std::uint32_t p, std::uint32_t q) {
    for (std::size_t t = 0; t + 2 < record.indices.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t a = numbers.point_of[record.indices[t + k]];
            const std::uint32_t b = numbers.point_of[record.indices[t + (k + 1) % 3]];
            if ((a == p && b == q) || (a == q && b == p)) return true;
        }
    }
    return false;
}

// The corners a, b, c and d of the triangles `first` (a, b, c, leaving a at
// corner `first_corner`) and `second` (b, a, d) that share the chord a-b;
// none where a triangle turned or split for another chord no longer has
// the side.
std::optional<std::array<std::uint32_t, 4>> chord_corners(const Tessellation& record, const PointNumbers& numbers,
                                                          const SharedSide& first, const SharedSide& second) {
    const auto corner = [&](const SharedSide& side, std::uint32_t k) {
        return record.indices[side.triangle + (side.corner + k) % 3];
    };
    const std::uint32_t a = corner(first, 0);
    const std::uint32_t b = corner(first, 1);
    const auto point = [&](std::uint32_t v) { return numbers.point_of[v]; };
    const std::array ends{std::min(point(a), point(b)), std::max(point(a), point(b))};
    if (first.points != ends || point(corner(second, 0)) != point(b) || point(corner(second, 1)) != point(a)) {
        return std::nullopt;
    }
    return std::array{a, b, corner(first, 2), corner(second, 2)};
}

// Turns the chord that the triangles `first` (a, b, c, leaving a at corner
// `first_corner`) and `second` (b, a, d) share into the chord c-d: (a, d, c)
// and (d, b, c). Not where the chord c-d is a side already, or where either
// new triangle turns against the pair's normal (the quad a, d, b, c is not
// convex).
bool flip_chord(Tessellation& record, const PointNumbers& numbers, const SharedSide& first, const SharedSide& second) {
    const auto corners = chord_corners(record, numbers, first, second);
    if (!corners) return false;
    const auto [a, b, c, d] = *corners;
    const auto point = [&](std::uint32_t v) { return numbers.point_of[v]; };
    if (has_side(record, numbers, point(c), point(d))) return false;
    const auto& at = record.positions;
    const geometry::Vector3 normal = geometry::cross(at[b] - at[a], at[c] - at[a]) +
                                     geometry::cross(at[a] - at[b], at[d] - at[b]);
    if (!(geometry::dot(geometry::cross(at[d] - at[a], at[c] - at[a]), normal) > 0.0) ||
        !(geometry::dot(geometry::cross(at[b] - at[d], at[c] - at[d]), normal) > 0.0)) {
        return false;
    }
    const std::array<std::uint32_t, 6> laid{a, d, c, d, b, c};
    std::ranges::copy(laid.begin(), laid.begin() + 3,
                      record.indices.begin() + static_cast<std::ptrdiff_t>(first.triangle));
    std::ranges::copy(laid.begin() + 3, laid.end(),
                      record.indices.begin() + static_cast<std::ptrdiff_t>(second.triangle));
    return true;
}

// The chord that the triangles `first` (a, b, c, leaving a at corner
// `first_corner`) and `second` (b, a, d) share, where it cannot turn, split
// at its middle m: the two become (a, m, c) and (b, m, d) in place, and
// (m, b, c) and (m, a, d) are returned to be added to their face. The four
// tile the two, so the surface the mesh encloses stays; m is a new point,
// with the mean of the chord's ends' normals. None where a turn of
// another chord took the side from either triangle.
std::optional<std::array<std::uint32_t, 6>> split_chord(Tessellation& record, const PointNumbers& numbers,
                                                        const SharedSide& first, const SharedSide& second) {
    const auto corners = chord_corners(record, numbers, first, second);
    if (!corners) return std::nullopt;
    const auto [a, b, c, d] = *corners;
    const std::uint32_t m = index_base(record.positions.size(), 1);
    record.positions.push_back(geometry::midpoint(record.positions[a], record.positions[b]));
    const geometry::Vector3 normal = record.normals[a] + record.normals[b];
    const double length = normal.length();
    record.normals.push_back(length > 0.0 ? normal / length : record.normals[a]);
    const std::array<std::uint32_t, 6> laid{a, m, c, b, m, d};
    std::ranges::copy(laid.begin(), laid.begin() + 3,
                      record.indices.begin() + static_cast<std::ptrdiff_t>(first.triangle));
    std::ranges::copy(laid.begin() + 3, laid.end(),
                      record.indices.begin() + static_cast<std::ptrdiff_t>(second.triangle));
    return std::array<std::uint32_t, 6>{m, b, c, m, a, d};
}

// Adds each face's `added` triangles at the end of its range.
void add_triangles(Tessellation& record, const std::vector<std::vector<std::uint32_t>>& added) {
    std::vector<std::uint32_t> indices;
    indices.reserve(record.indices.size() + 3 * added.size());
    for (std::size_t f = 0; f < record.faces.size(); ++f) {
        auto& range = record.faces[f];
        const std::uint64_t start = indices.size();
        indices.insert(indices.end(), record.indices.begin() + static_cast<std::ptrdiff_t>(range.start),
                       record.indices.begin() + static_cast<std::ptrdiff_t>(range.start + range.count));
        indices.insert(indices.end(), added[f].begin(), added[f].end());
        range.start = start;
        range.count = indices.size() - start;
    }
    record.indices = std::move(indices);
}

std::size_t drop_numbered_fins(Tessellation& record, const PointNumbers& numbers) {
    const auto& point_of = numbers.point_of;
    const auto is_shared = [&](std::uint32_t v) { return numbers.is_shared(v); };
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
            if (dropped[t / 3] == 0) {
                const auto at = record.indices.begin() + static_cast<std::ptrdiff_t>(t);
                kept.insert(kept.end(), at, at + 3);
            }
        }
        range.start = start;
        range.count = kept.size() - start;
    }
    record.indices = std::move(kept);
    return drops;
}

std::size_t flip_numbered_chords(Tessellation& record, const PointNumbers& numbers) {
    if (!has_crowded_side(record, numbers)) return 0;
    const std::vector<SharedSide> sides = shared_sides(record, numbers);
    std::size_t flips = 0;
    std::vector<std::pair<std::size_t, std::size_t>> splits;
    for (std::size_t begin = 0; begin < sides.size();) {
        std::size_t end = begin + 1;
        while (end < sides.size() && sides[end].points == sides[begin].points) ++end;
        // The sides that lead a face's pair of triangles over the chord, one
        // pair per face that holds it inside (sides sort by point alone).
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (std::size_t i = begin; i < end; ++i) {
            for (std::size_t j = begin; j < end; ++j) {
                if (sides[i].face != sides[j].face || !sides[i].ascending || sides[j].ascending) continue;
                pairs.emplace_back(i, j);
                break;
            }
        }
        // Every face but one turns it; one that cannot keeps it.
        std::size_t holding = pairs.size();
        std::vector<std::pair<std::size_t, std::size_t>> kept;
        for (const auto& [i, j] : pairs) {
            if (holding <= 1) break;
            if (flip_chord(record, numbers, sides[i], sides[j])) {
                --holding;
                ++flips;
            } else {
                kept.emplace_back(i, j);
            }
        }
        // Where the quads are not convex (the two curves pass each other in
        // a hairpin turn, the chord across the gap between their tips), the
        // faces left over the one that keeps the chord split it instead.
        for (std::size_t k = 0; k + 1 < holding && k < kept.size(); ++k) splits.push_back(kept[k]);
        begin = end;
    }
    if (splits.empty()) return flips;
    // A triangle with two such chords is split for the first alone.
    std::vector<std::uint8_t> touched(record.indices.size() / 3, 0);
    std::vector<std::vector<std::uint32_t>> added(record.faces.size());
    for (const auto& [i, j] : splits) {
        const std::uint64_t first = sides[i].triangle / 3;
        const std::uint64_t second = sides[j].triangle / 3;
        if (touched[first] != 0 || touched[second] != 0) continue;
        const auto more = split_chord(record, numbers, sides[i], sides[j]);
        if (!more) continue;
        touched[first] = 1;
        touched[second] = 1;
        added[sides[i].face].insert(added[sides[i].face].end(), more->begin(), more->end());
        ++flips;
    }
    add_triangles(record, added);
    return flips;
}

}  // namespace

std::size_t drop_fins(Tessellation& record) { return drop_numbered_fins(record, number_points(record)); }

std::size_t flip_shared_chords(Tessellation& record) { return flip_numbered_chords(record, number_points(record)); }

void mend_shared_boundaries(Tessellation& record) {
    // Dropping fins keeps every position, so the numbering still holds;
    // a point it counts shared that lost its last triangle on a face only
    // adds sides to look at.
    const PointNumbers numbers = number_points(record);
    drop_numbered_fins(record, numbers);
    flip_numbered_chords(record, numbers);
}

}  // namespace vorel::tessellate
