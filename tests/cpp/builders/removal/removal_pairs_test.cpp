#include "builders/removal/removal_pairs.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/removal/removal_fixtures.h"
#include "model/views/view_fixtures.h"

namespace vorel::builders::removal {
namespace {

using fixtures::SideBySide;
using fixtures::SlitSquare;

// The darts of the dim-cell at `dart`, breadth-first, and their set.
std::pair<std::vector<Dart>, DartSet> cell_of(const model::Model& model, Dart dart, Dim dim) {
    std::vector<Dart> darts;
    for (Dart d : model.topology().cell(dart, dim)) darts.push_back(d);
    return {darts, DartSet(darts.begin(), darts.end())};
}

std::optional<RemovalPairs> pairs_of(const model::Model& model, Dart dart, Dim dim) {
    const auto [darts, set] = cell_of(model, dart, dim);
    return removal_pairs(model, darts, set, dim);
}

TEST(IsRemovable, NeedsLocalDegreeTwo) {
    const SlitSquare slit = fixtures::slit_square({false, false});
    struct Case {
        const char* name;
        Dart dart;
        Dim dim;
        bool removable;
    };
    const Case cases[] = {
        {"corner of the ring", Dart{4}, Dim::Zero, true},
        {"vertex inside the slit", slit.up(0, 1), Dim::Zero, true},
        {"foot of the slit, three edges", Dart{2}, Dim::Zero, false},
        {"slit edge", slit.up(0, 0), Dim::One, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_removable(slit.model.topology(), row.dart, row.dim), row.removable);
    }
}

TEST(RemovalPairs, VertexBetweenTwoEdgesLinksTheirFarDartsAlongAlpha0) {
    const auto chain = model::fixtures::model_of(model::views::fixtures::open_chain());
    const auto found = pairs_of(chain, Dart{2}, Dim::Zero);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->pairs, (std::vector<DartPair>{{Dart{0}, Dart{3}}}));
    EXPECT_TRUE(found->rejoined.empty());

    // Inside the slit both sides of the surface get their own link.
    const SlitSquare slit = fixtures::slit_square({false, false});
    const auto inside = pairs_of(slit.model, slit.up(0, 1), Dim::Zero);
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->pairs,
              (std::vector<DartPair>{{slit.up(0, 0), slit.up(1, 1)}, {slit.down(0, 1), slit.down(1, 0)}}));
}

TEST(RemovalPairs, EdgeBetweenTwoFacesLinksTheirEdgesAtEachEnd) {
    const SideBySide shape = fixtures::side_by_side(1, false);
    const Dart b = shape.b_first;
    const auto found = pairs_of(shape.model, shape.column(1), Dim::One);
    ASSERT_TRUE(found.has_value());
    // At (1, 0): A's bottom side ends at dart 1, B's starts at b; at (1, 1):
    // A's top side starts at dart 4, B's top side ends at b + 5.
    EXPECT_EQ(found->pairs, (std::vector<DartPair>{{Dart{1}, b}, {Dart{4}, Dart{b.value + 5}}}));
}

TEST(RemovalPairs, BorderEdgeWhosePartnerIsItsNeighbourLinksNothing) {
    const auto square = model::fixtures::model_of(model::views::fixtures::square_map());
    const auto found = pairs_of(square, Dart{0}, Dim::One);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->pairs.empty());
}

TEST(RemovalPartner, EmptySetGivesTheFirstStepAndAFullSetGivesNothing) {
    const auto square = model::fixtures::model_of(model::views::fixtures::square_map());
    const auto& map = square.topology();
    EXPECT_EQ(removal_partner(map, {}, Dim::Zero, Dart{1}), Dart{3});
    EXPECT_EQ(removal_partner(map, {}, Dim::One, Dart{1}), Dart{2});
    DartSet every;
    for (std::size_t d = 0; d < map.dart_count(); ++d) every.insert(Dart{d});
    EXPECT_EQ(removal_partner(map, every, Dim::Zero, Dart{1}), std::nullopt);
    EXPECT_EQ(removal_partner(map, every, Dim::One, Dart{1}), std::nullopt);
    // A set that holds only part of the steps is walked through.
    EXPECT_EQ(removal_partner(map, DartSet{Dart{3}, Dart{5}}, Dim::Zero, Dart{1}), Dart{7});
}

TEST(RemovalPairs, MissingPartnerGivesNothing) {
    const auto square = model::fixtures::model_of(model::views::fixtures::square_map());
    // Dart 1's outside neighbour 0 survives, but every step around the
    // square from it lies in the set.
    const std::vector<Dart> darts{Dart{1}, Dart{2}};
    DartSet all_but_zero;
    for (std::size_t d = 1; d < 8; ++d) all_but_zero.insert(Dart{d});
    EXPECT_EQ(removal_pairs(square, darts, all_but_zero, Dim::Zero), std::nullopt);
}

TEST(RemovalPairs, DanglingCutIsReattachedAtTheFarEnd) {
    const SlitSquare slit = fixtures::slit_square({false, true});
    const auto found = pairs_of(slit.model, slit.up(0, 0), Dim::One);
    ASSERT_TRUE(found.has_value());
    // The cut's darts at the removed edge's top now meet the ring at its foot.
    EXPECT_EQ(found->pairs, (std::vector<DartPair>{{Dart{1}, slit.up(1, 0)}, {Dart{2}, slit.down(1, 1)}}));
    EXPECT_EQ(found->rejoined, (std::vector<Dart>{slit.up(0, 1)}));
}

TEST(RemovalPairs, CutsAtBothEndsKeepThePlainPairs) {
    const SlitSquare slit = fixtures::slit_square({true, false, true});
    const auto found = pairs_of(slit.model, slit.up(1, 0), Dim::One);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->pairs,
              (std::vector<DartPair>{{slit.up(0, 1), slit.down(0, 0)}, {slit.up(2, 0), slit.down(2, 1)}}));
    EXPECT_TRUE(found->rejoined.empty());
}

}  // namespace
}  // namespace vorel::builders::removal
