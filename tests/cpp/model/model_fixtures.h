#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "topology/gmap_fixtures.h"

namespace vorel::model::fixtures {

using topology::Dart;
using topology::Dim;
using topology::GMap;
using topology::fixtures::expect_valid_with_cells;

inline geometry::dim3::Plane xy_plane() { return geometry::dim3::Plane{geometry::dim3::Frame::xyz()}; }

// A model over `map` with nothing registered.
inline Model model_of(GMap map) {
    Model model;
    model.edit_topology() = std::move(map);
    return model;
}

// The boundary of a tetrahedron: four triangles of six darts (face k holds
// darts 6k to 6k + 5 as in the triangle fixture), each edge sewn along
// alpha_2 to the same edge of the face beyond it. One closed shell of four
// vertices, six edges, four faces and one volume.
inline GMap tetrahedron() {
    GMap map;
    const std::array<std::array<int, 3>, 4> faces{{{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}};
    // Per unordered pair of corners: the darts at the smaller and at the
    // larger corner of each side met so far.
    std::map<std::pair<int, int>, std::pair<Dart, Dart>> open_sides;
    for (const auto& corners : faces) {
        map = topology::fixtures::triangle(std::move(map));
        const std::size_t first = map.dart_count() - 6;
        for (std::size_t side = 0; side < 3; ++side) {
            const int from = corners[side];
            const int to = corners[(side + 1) % 3];
            Dart at_from{first + 2 * side};
            Dart at_to{first + 2 * side + 1};
            if (from > to) std::swap(at_from, at_to);
            const auto key = std::minmax(from, to);
            const auto open = open_sides.find(key);
            if (open == open_sides.end()) {
                open_sides.emplace(key, std::pair{at_from, at_to});
                continue;
            }
            map.link(Dim::Two, open->second.first, at_from);
            map.link(Dim::Two, open->second.second, at_to);
            open_sides.erase(open);
        }
    }
    return map;
}

// A solid's volume with a void, as one 3-cell of forty darts. The outer
// shell (darts 0-11) and the void's shell (12-23) are each a pillow of two
// triangles (darts 0-5 and 6-11 of the shell) sewn along their second and
// third edges; along its first edge each pillow is slit open and the slit is
// sewn to a quad cut face instead, side A (darts 24-31) to the first
// triangle, side B (32-39, joined to side A dart for dart along alpha_3) to
// the second. The quad's side 0 (A: 24-25) lies on the outer shell, its side
// 2 (A: 28-29) on the void; its sides 1 and 3 fold side A onto side B along
// alpha_2. Six vertices, eight edges, five faces (the cut face is one),
// one volume.
inline GMap solid_with_void_joined_by_cut() {
    using topology::fixtures::polygon;
    using topology::fixtures::triangle;
    GMap map;
    for (int shell = 0; shell < 2; ++shell) {
        const std::size_t first = map.dart_count();
        map = triangle(triangle(std::move(map)));
        for (std::size_t k = 2; k < 6; ++k) map.link(Dim::Two, Dart{first + k}, Dart{first + 6 + k});
    }
    map = polygon(4, polygon(4, std::move(map)));
    const auto a = [](std::size_t k) { return Dart{24 + k}; };
    const auto b = [](std::size_t k) { return Dart{32 + k}; };
    for (std::size_t k = 0; k < 8; ++k) map.link(Dim::Three, a(k), b(k));
    for (std::size_t k : {2, 3, 6, 7}) map.link(Dim::Two, a(k), b(k));
    for (std::size_t k = 0; k < 2; ++k) {
        map.link(Dim::Two, a(k), Dart{k});
        map.link(Dim::Two, b(k), Dart{6 + k});
        map.link(Dim::Two, a(4 + k), Dart{12 + k});
        map.link(Dim::Two, b(4 + k), Dart{18 + k});
    }
    return map;
}

}  // namespace vorel::model::fixtures
