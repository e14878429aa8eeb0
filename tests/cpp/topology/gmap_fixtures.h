#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <vector>

#include "topology/gmap.h"
#include "topology/quad_grid.h"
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

// A face of `sides` edges appended to `map`: side k holds the darts 2k and
// 2k + 1 (alpha_0) counted from the first new dart, and alpha_1 joins the end
// of each side to the start of the next (2k + 1 to 2k + 2, the last to the
// first). `polygon(3)` is the triangle above.
inline GMap polygon(std::size_t sides, GMap map = {}) {
    const std::size_t first = map.dart_count();
    for (std::size_t i = 0; i < 2 * sides; ++i) map.add_dart();
    const auto d = [first](std::size_t k) { return Dart{first + k}; };
    for (std::size_t side = 0; side < sides; ++side) {
        map.link(Dim::Zero, d(2 * side), d(2 * side + 1));
        map.link(Dim::One, d(2 * side + 1), d((2 * side + 2) % (2 * sides)));
    }
    return map;
}

// Two triangles (darts 0-5 and 6-11) sewn along their edges {0, 1} and {6, 7}.
inline GMap two_sewn_triangles() {
    GMap map = triangle(triangle());
    map.link(Dim::Two, Dart{0}, Dart{6});
    map.link(Dim::Two, Dart{1}, Dart{7});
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
