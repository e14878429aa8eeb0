#include "topology/cell_walker.h"

#include <gtest/gtest.h>

#include "support/check.h"
#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"
#include "topology/quad_grid.h"

namespace vorel::topology {
namespace {

// One walker reused over every cell of a map must give what a fresh walk of
// each cell gives, in the same order: a mark left behind by an earlier walk
// would cut a later cell short.
TEST(CellWalker, MatchesAFreshWalkOfEveryCellInOrder) {
    struct Row {
        const char* name;
        GMap map;
    };
    const Row rows[] = {{"TwoSewnTriangles", fixtures::two_sewn_triangles()}, {"QuadGrid", fixtures::quad_grid(3)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CellWalker walker(row.map);
        for (const Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
            for (std::size_t d = 0; d < row.map.dart_count(); ++d) {
                const Dart dart{d};
                EXPECT_EQ(walker.cell(dart, dim), row.map.cell(dart, dim).collect());
                EXPECT_EQ(walker.representative(dart, dim), row.map.cell_representative(dart, dim));
            }
        }
    }
}

TEST(CellWalker, SeedOutsideTheMapIsAnInternalFailure) {
    const GMap map = fixtures::triangle();
    CellWalker walker(map);
    EXPECT_THROW(static_cast<void>(walker.cell(Dart{6}, Dim::Zero)), support::InternalFailure);
    fixtures::expect_valid_with_cells(map, {3, 3, 1, 1});
}

}  // namespace
}  // namespace vorel::topology
