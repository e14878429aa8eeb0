/*
 * Checks how register_corners turns planned corners and their lists of darts into vertices of the
 * model. The Corners fixture supplies two vertices' worth of darts, one 0-cell with two darts and
 * one with a single dart. The first test follows point, index and origin from the plan to the
 * registered vertices; the second feeds dart lists that do not name exactly one separate vertex
 * per corner and expects a refusal.
 */
#include "blend/execute/corners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/builder_fixtures.h"
#include "model/model.h"

namespace vorel::builders::blend::execute {
namespace {

using geometry::Point3;
using surgery::PlannedCorner;
using topology::Dart;
using topology::Dim;
using topology::VertexKey;
using topology::edit::EditKey;
using topology::edit::EditOrigin;

// Darts a and b share a 0-cell (alpha_1-linked); c stands alone.
struct Corners {
    // Must stay declared before the darts: members are initialised in declaration order, and the
    // darts are made through this session.
    fixtures::EditSession session;
    Dart a = session.edit().add_dart();
    Dart b = session.edit().add_dart();
    Dart c = session.edit().add_dart();
    Corners() { EXPECT_TRUE(session.edit().link(Dim::One, a, b).has_value()); }
};

TEST(RegisterCorners, RegistersOneVertexPerCornerWithItsOrigin) {
    Corners t;
    const EditKey source = VertexKey{7, 1};
    const std::vector<PlannedCorner> corners{{{}, Point3{1, 2, 3}}, {{source}, Point3{4, 5, 6}}};
    // The dart lists match the corners by index. The first list names both darts of one 0-cell, in
    // the order b, a, and still counts as one vertex.
    const auto registered = register_corners(t.session.edit(), corners, {{t.b, t.a}, {t.c}});
    ASSERT_TRUE(registered.has_value()) << registered.error().display();
    const auto& model = t.session.model();
    // The result is keyed by the representative dart of the 0-cell, which need not be the dart
    // that was passed in.
    const Dart ab = model.cell_representative(t.a, Dim::Zero);
    const Dart c = model.cell_representative(t.c, Dim::Zero);
    EXPECT_EQ(*registered, (std::map<Dart, std::size_t>{{ab, 0}, {c, 1}}));
    const auto first = model.get_key<model::Cell0>(ab);
    const auto second = model.get_key<model::Cell0>(c);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(model.vertices().get(*first)->point, (Point3{1, 2, 3}));
    EXPECT_EQ(model.vertices().get(*second)->point, (Point3{4, 5, 6}));
    // A corner planned without sources is recorded as fresh; one with sources keeps them as its
    // origin.
    EXPECT_EQ(t.session.origin_of(*first), EditOrigin::fresh());
    EXPECT_EQ(t.session.origin_of(*second), EditOrigin::from_many({source}));
}

TEST(RegisterCorners, RefusesCornersThatNameNoOneVertex) {
    struct Case {
        const char* name;
        std::size_t corners;
        std::vector<std::vector<int>> darts;  // 0 = a, 1 = b, 2 = c
        std::string reason;
    };
    // Darts 0 and 1 share a 0-cell and dart 2 does not. So {0, 2} spans two vertices, while {0}
    // and {1} are different darts that claim the same vertex for two corners.
    const std::vector<Case> cases = {
        {"no dart", 1, {{}}, "a planned corner is named by nothing"},
        {"two vertices", 1, {{0, 2}}, "a planned corner spans several vertices"},
        {"one vertex twice", 2, {{0}, {1}}, "two planned corners landed on one vertex"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so vertices registered before a refusal cannot reach the next
        // row.
        Corners t;
        const std::vector<Dart> by_index{t.a, t.b, t.c};
        std::vector<std::vector<Dart>> darts;
        for (const auto& list : row.darts) {
            darts.emplace_back();
            for (const int i : list) darts.back().push_back(by_index[i]);
        }
        const std::vector<PlannedCorner> corners(row.corners, PlannedCorner{{}, Point3{}});
        const auto registered = register_corners(t.session.edit(), corners, darts);
        ASSERT_FALSE(registered.has_value());
        EXPECT_EQ(registered.error().display(), "the blend planned an inconsistent surgery: " + row.reason);
    }
}

}  // namespace
}  // namespace vorel::builders::blend::execute
