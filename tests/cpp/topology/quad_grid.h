#pragma once

#include <cstddef>

#include "topology/gmap.h"

// Shared by the topology tests and the benchmarks, so it needs no test framework.
namespace vorel::topology::fixtures {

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

}  // namespace vorel::topology::fixtures
