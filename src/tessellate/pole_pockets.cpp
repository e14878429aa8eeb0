/*
 * Finds the surface points where a row of the chart collapses, and takes out of a face's triangles
 * the closed groups that hang off such a point. The mesh's vertices are first matched to the
 * poles, and a look at the edges there decides whether there is anything to do. If so, the
 * triangles are split into parts wherever an edge is not used exactly once each way, each part is
 * tested for being closed by itself, and the index list is rebuilt without the closed ones. Every
 * step works on directed edges in sorted lists, so equal edges lie together and are counted by
 * binary search.
 */
#include "tessellate/pole_pockets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numbers>
#include <utility>

#include "geometry/dim2/axis2.h"

namespace vorel::tessellate {

namespace {

using geometry::Point3;
using Edge = std::pair<std::uint32_t, std::uint32_t>;

// The weld's distance, squared (mm^2): the pole row's points are one
// vertex within it.
constexpr double pole_gap_squared = 1e-18;
// Marks a triangle that the fill has not reached; part numbers count up from 0.
constexpr std::uint32_t no_part = 0xffffffffU;

// A squared gap of 1e-18 is a distance of 1e-9, the limit included. Several vertices may match one
// pole, and a vertex near two poles is listed once.
std::vector<std::uint32_t> pole_vertices(const FaceMesh& mesh, std::span<const Point3> poles) {
    std::vector<std::uint32_t> found;
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        const bool at_pole = std::ranges::any_of(poles, [&](const Point3& pole) {
            return geometry::distance_squared(mesh.positions[v], pole) <= pole_gap_squared;
        });
        if (at_pole) found.push_back(static_cast<std::uint32_t>(v));
    }
    return found;
}

// Directed edge `e` (0 to 2) of triangle `t`: corners (a, b, c) give (a, b), (b, c) and (c, a).
// Neighbours turned the same way run their shared edge in opposite directions, which the counts of
// uses rely on.
Edge edge_of(const FaceMesh& mesh, std::size_t t, std::size_t e) {
    return {mesh.indices[3 * t + e], mesh.indices[3 * t + (e + 1) % 3]};
}

// How often `edge` occurs in the sorted list.
std::size_t uses_of(const std::vector<Edge>& sorted, Edge edge) {
    // An edge that does not occur gives an empty range, so 0 uses.
    const auto [low, high] = std::ranges::equal_range(sorted, edge);
    return static_cast<std::size_t>(high - low);
}

// Whether an edge at a pole vertex is used more than once each way: the
// only place a pocket hangs off the face. Reads only the pole's triangles.
bool has_doubled_pole_edge(const FaceMesh& mesh, const std::vector<std::uint32_t>& pole) {
    const auto is_pole = [&](std::uint32_t v) { return std::ranges::find(pole, v) != pole.end(); };
    std::vector<Edge> edges;
    for (std::size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        for (std::size_t e = 0; e < 3; ++e) {
            const Edge edge = edge_of(mesh, t, e);
            if (is_pole(edge.first) || is_pole(edge.second)) edges.push_back(edge);
        }
    }
    std::ranges::sort(edges);
    // An ordinary inner edge counts 1 and 1 and a border edge 1 and 0; one shared by a pocket and
    // the face counts 2 and 2.
    return std::ranges::any_of(edges, [&](const Edge& edge) {
        return uses_of(edges, edge) > 1 && uses_of(edges, {edge.second, edge.first}) > 1;
    });
}

// The parts of the mesh joined across edges used once each way, as a part
// number per triangle.
std::vector<std::uint32_t> parts_of(const FaceMesh& mesh, std::uint32_t& count) {
    const std::size_t n = mesh.indices.size() / 3;
    std::vector<std::pair<Edge, std::uint32_t>> uses;
    uses.reserve(3 * n);
    for (std::size_t t = 0; t < n; ++t) {
        for (std::size_t e = 0; e < 3; ++e) uses.push_back({edge_of(mesh, t, e), static_cast<std::uint32_t>(t)});
    }
    // Pairs sort by edge first, which the search by edge alone below needs.
    std::ranges::sort(uses);
    const auto users = [&](Edge edge) {
        return std::ranges::equal_range(uses, edge, {}, [](const auto& use) { return use.first; });
    };
    std::vector<std::uint32_t> part(n, no_part);
    std::vector<std::uint32_t> stack;
    count = 0;
    for (std::size_t seed = 0; seed < n; ++seed) {
        if (part[seed] != no_part) continue;
        // Marked when pushed, not when popped, so no triangle enters the stack twice.
        part[seed] = count;
        stack.push_back(static_cast<std::uint32_t>(seed));
        while (!stack.empty()) {
            const std::uint32_t t = stack.back();
            stack.pop_back();
            for (std::size_t e = 0; e < 3; ++e) {
                const Edge edge = edge_of(mesh, t, e);
                const auto back = users({edge.second, edge.first});
                // A border edge has no user the other way, so this also keeps `back.begin()` from
                // being read on an empty range. A doubled edge stops the fill here, which leaves a
                // pocket and the face as separate parts.
                if (users(edge).size() != 1 || back.size() != 1) continue;
                const std::uint32_t next = back.begin()->second;
                if (part[next] != no_part) continue;
                part[next] = count;
                stack.push_back(next);
            }
        }
        ++count;
    }
    return part;
}

// Whether the triangles of part `p` make a closed surface by themselves:
// each of their edges used as often each way.
bool is_closed_part(const FaceMesh& mesh, const std::vector<std::uint32_t>& part, std::uint32_t p) {
    std::vector<Edge> edges;
    for (std::size_t t = 0; t < part.size(); ++t) {
        if (part[t] != p) continue;
        for (std::size_t e = 0; e < 3; ++e) edges.push_back(edge_of(mesh, t, e));
    }
    std::ranges::sort(edges);
    // The uses are counted within the part alone: an edge used 2 and 2 in the whole mesh is 1 and
    // 1 in the pocket, while a border edge, 1 and 0, makes the part open.
    return std::ranges::all_of(edges, [&](const Edge& edge) {
        return uses_of(edges, edge) == uses_of(edges, {edge.second, edge.first});
    });
}

}  // namespace

std::vector<Point3> pole_points(const geometry::dim3::Surface& surface) {
    std::vector<Point3> poles;
    // The whole row is one point, so any u would do; 0 is taken.
    for (const double v : surface.degenerate_rows(geometry::dim2::Axis2::V)) poles.push_back(surface.point_at(0.0, v));
    for (const double u : surface.degenerate_rows(geometry::dim2::Axis2::U)) poles.push_back(surface.point_at(u, 0.0));
    return poles;
}

std::size_t drop_pole_pockets(FaceMesh& mesh, std::span<const Point3> poles) {
    if (poles.empty()) return 0;
    const std::vector<std::uint32_t> pole = pole_vertices(mesh, poles);
    if (pole.empty() || !has_doubled_pole_edge(mesh, pole)) return 0;
    std::uint32_t count = 0;
    const std::vector<std::uint32_t> part = parts_of(mesh, count);
    std::vector<std::uint8_t> dropped_part(count, 0);
    for (std::uint32_t p = 0; p < count; ++p) dropped_part[p] = is_closed_part(mesh, part, p) ? 1 : 0;
    const std::size_t n = part.size();
    const auto drops = static_cast<std::size_t>(
        std::ranges::count_if(part, [&](std::uint32_t p) { return dropped_part[p] != 0; }));
    // Were every triangle in a closed part, dropping them would leave the face empty.
    if (drops == 0 || drops == n) return 0;
    std::vector<std::uint32_t> kept;
    kept.reserve(3 * (n - drops));
    for (std::size_t t = 0; t < n; ++t) {
        if (dropped_part[part[t]] == 0) {
            kept.insert(kept.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t),
                        mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
        }
    }
    // Only the indices change: positions stay in place, so the kept indices need no renumbering,
    // and a vertex that only a pocket used remains without a triangle. With 4 of 10 triangles
    // dropped, 18 indices remain.
    mesh.indices = std::move(kept);
    return drops;
}

}  // namespace vorel::tessellate
