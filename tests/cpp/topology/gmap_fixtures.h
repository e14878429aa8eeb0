#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <vector>

#include "topology/gmap.h"
#include "topology/validation.h"

namespace vorel::topology {

// Darts print in their debug form in test failures.
inline void PrintTo(const Dart& dart, std::ostream* out) { *out << dart.debug(); }

}  // namespace vorel::topology

namespace vorel::topology::fixtures {

// A triangle face of six darts: alpha_0 pairs the ends of each edge
// (0-1, 2-3, 4-5), alpha_1 pairs consecutive edges (1-2, 3-4, 5-0).
inline GMap triangle(GMap map = {}) {
    const std::size_t first = map.dart_count();
    for (int i = 0; i < 6; ++i) map.add_dart();
    const auto d = [first](std::size_t k) { return Dart{first + k}; };
    map.link(Dim::Zero, d(0), d(1));
    map.link(Dim::Zero, d(2), d(3));
    map.link(Dim::Zero, d(4), d(5));
    map.link(Dim::One, d(1), d(2));
    map.link(Dim::One, d(3), d(4));
    map.link(Dim::One, d(5), d(0));
    return map;
}

// Two triangles (darts 0-5 and 6-11) sewn along their edges {0, 1} and {6, 7}.
inline GMap two_sewn_triangles() {
    GMap map = triangle(triangle());
    map.link(Dim::Two, Dart{0}, Dart{6});
    map.link(Dim::Two, Dart{1}, Dart{7});
    return map;
}

// An m-by-m grid of quads, eight darts each (edge e of a quad holds darts 2e
// and 2e + 1; edges run bottom, right, top, left), sewn along alpha_2 to
// their right and upper neighbours: one sheet of (m + 1)^2 vertices,
// 2m(m + 1) edges and m^2 faces.
inline GMap quad_grid(std::size_t m) {
    GMap map;
    for (std::size_t i = 0; i < 8 * m * m; ++i) map.add_dart();
    const auto dart = [m](std::size_t row, std::size_t column, std::size_t k) {
        return Dart{8 * (row * m + column) + k};
    };
    for (std::size_t row = 0; row < m; ++row) {
        for (std::size_t column = 0; column < m; ++column) {
            for (std::size_t e = 0; e < 4; ++e) {
                map.link(Dim::Zero, dart(row, column, 2 * e), dart(row, column, 2 * e + 1));
                map.link(Dim::One, dart(row, column, 2 * e + 1), dart(row, column, (2 * e + 2) % 8));
            }
            if (column + 1 < m) {
                map.link(Dim::Two, dart(row, column, 2), dart(row, column + 1, 7));
                map.link(Dim::Two, dart(row, column, 3), dart(row, column + 1, 6));
            }
            if (row + 1 < m) {
                map.link(Dim::Two, dart(row, column, 4), dart(row + 1, column, 1));
                map.link(Dim::Two, dart(row, column, 5), dart(row + 1, column, 0));
            }
        }
    }
    return map;
}

// A map with `n` isolated darts built from its arrays, so that tests can
// write entries that no primitive would.
inline std::array<std::vector<Dart>, 4> identity_alphas(std::size_t n) {
    std::array<std::vector<Dart>, 4> alphas;
    for (auto& array : alphas) {
        for (std::size_t d = 0; d < n; ++d) array.push_back(Dart{d});
    }
    return alphas;
}

// The house check at the end of every test that changes topology: the map
// is valid and has the given numbers of vertices, edges, faces and volumes.
inline void expect_valid_with_cells(const GMap& map, std::array<std::size_t, 4> counts) {
    const auto valid = validate_gmap(map);
    ASSERT_TRUE(valid.has_value()) << valid.error().debug();
    EXPECT_EQ(map.cells(Dim::Zero).size(), counts[0]);
    EXPECT_EQ(map.cells(Dim::One).size(), counts[1]);
    EXPECT_EQ(map.cells(Dim::Two).size(), counts[2]);
    EXPECT_EQ(map.cells(Dim::Three).size(), counts[3]);
}

}  // namespace vorel::topology::fixtures
