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

}  // namespace vorel::model::fixtures
