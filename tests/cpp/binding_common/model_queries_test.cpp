/*
 * Asks a tetrahedron's dart map for images, cells and orbits by plain numbers, and checks how the
 * queries validate these numbers before they walk the map. Bad arguments come back as error values
 * with an exact text. A map whose links are broken is a different case: the walk itself then
 * fails, and the test catches that through failure_text. Further tests fix the order and the
 * choice of the darts returned.
 */
#include "binding_common/model_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "model/model_fixtures.h"

namespace vorel::binding_common {
namespace {

using geometry::dim3::fixtures::failure_text;
using model::fixtures::model_of;
using topology::Dart;

template <class T>
std::string error_text(const ExploreResult<T>& result) {
    return result ? std::string("no error") : result.error().display();
}

// Turns plain numbers into darts so that expected lists stay short. The order is kept, which
// matters because the orbit comparison is ordered.
std::vector<Dart> darts(std::initializer_list<std::size_t> values) {
    std::vector<Dart> out;
    for (std::size_t v : values) out.push_back(Dart{v});
    return out;
}

class ModelQueries : public ::testing::Test {
protected:
    // 24 darts: four triangles, face k on darts 6k to 6k + 5.
    model::Model tetrahedron = model_of(model::fixtures::tetrahedron());
};

TEST_F(ModelQueries, ChecksArgumentsInOrderBeforeWalking) {
    // Two entries are out of range, 5 and 9. The message must name 5, the earlier one.
    const std::vector<std::size_t> bad_second{0, 5, 9};
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Most rows pass two bad arguments at once, so the text shows which is checked first. In the
    // first row both dimension 4 and dart 24 are invalid, and the dimension is named. With 24
    // darts the last valid dart is 23.
    const std::vector<Row> rows{
        {"alpha: dimension first", error_text(alpha_of(tetrahedron, 4, 24)),
         "invalid dimension 4; expected a value from 0 through 3"},
        {"alpha: dart", error_text(alpha_of(tetrahedron, 0, 24)), "invalid dart 24; map contains 24 darts"},
        {"cell darts: dart first", error_text(cell_darts_of(tetrahedron, 30, 7)),
         "invalid dart 30; map contains 24 darts"},
        {"incident: bad dimension before repetition", error_text(incident_cells_of(tetrahedron, 0, 4, 4)),
         "invalid dimension 4; expected a value from 0 through 3"},
        {"incident: repetition", error_text(incident_cells_of(tetrahedron, 0, 2, 2)),
         "incident cells require different dimensions, got 2 twice"},
        {"orbit: first bad index in list order", error_text(orbit_of(tetrahedron, 0, bad_second)),
         "invalid dimension 5; expected a value from 0 through 3"},
        {"lookup beyond the map", error_text(edge_at(SharedModel::make(model::Model()), 0)),
         "invalid dart 0; map contains 0 darts"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, row.expected);
    }
}

TEST_F(ModelQueries, OrbitIgnoresRepeatedIndices) {
    // Dropping repeats in order of first appearance leaves 1, 0, the same as the list below.
    const std::vector<std::size_t> repeated{1, 0, 1, 1, 0, 0};
    const std::vector<std::size_t> once{1, 0};
    const auto walked = orbit_of(tetrahedron, 2, repeated);
    ASSERT_TRUE(walked.has_value()) << error_text(walked);
    // Ordered equality, so a repeated index may change neither the set of darts nor the order in
    // which the walk meets them.
    EXPECT_EQ(*walked, *orbit_of(tetrahedron, 2, once));
    EXPECT_EQ(walked->front(), Dart{2});
    // With no involutions to follow, the orbit is the starting dart alone.
    EXPECT_EQ(*orbit_of(tetrahedron, 2, {}), darts({2}));
}

TEST_F(ModelQueries, IncidentCellsAreRepresentatives) {
    // Walking face 1 (darts 6 to 11) from dart 9 meets its corners first at
    // darts that are not their 0-cells' smallest.
    const auto corners = incident_cells_of(tetrahedron, 9, 2, 0);
    ASSERT_TRUE(corners.has_value()) << error_text(corners);
    ASSERT_FALSE(corners->empty());
    for (Dart corner : *corners) {
        // A representative is its own representative, so applying the function again must give the
        // same dart.
        EXPECT_EQ(corner, tetrahedron.topology().cell_representative(corner, topology::Dim::Zero));
    }
    const auto raw = tetrahedron.topology().incident_cells(Dart{9}, topology::Dim::Two, topology::Dim::Zero);
    // Guards the test itself. If the raw walk already met each corner at its representative, the
    // loop above would pass even without the conversion in incident_cells_of.
    EXPECT_NE(*corners, raw);
}

TEST(ModelQueriesOnBrokenMaps, StrayImagesEndInAnInternalFailure) {
    model::Model model = model_of(model::fixtures::tetrahedron());
    // Dart 3 lies in face 0 and now points to dart 99, while the map ends at 23. Arguments in the
    // calls below are valid, so the failure has to come from the walk.
    model.edit_topology().set_alpha(0, Dart{3}, Dart{99});
    EXPECT_NE(failure_text([&] { return cells_of(model, 1); }), "");
    EXPECT_NE(failure_text([&] { return incident_cells_of(model, 0, 2, 1); }), "");
    const std::vector<std::size_t> involutions{0, 1};
    // The orbit of dart 2 under 0 and 1 is its triangle, darts 0 to 5, so the walk reaches the
    // broken dart 3.
    EXPECT_NE(failure_text([&] { return orbit_of(model, 2, involutions); }), "");
}

}  // namespace
}  // namespace vorel::binding_common
