#include "topology/embedding/logical_region.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/check.h"
#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"

namespace vorel::topology::embedding {
namespace {

EntityOwner vertex(std::uint32_t i) { return EntityOwner::vertex({i, 1}); }
EntityOwner edge(std::uint32_t i) { return EntityOwner::edge({i, 1}); }
EntityOwner face(std::uint32_t i) { return EntityOwner::face({i, 1}); }

using Cycles = std::vector<std::vector<Dart>>;

EmbeddingIndex index_of_map(const GMap& map, const Embedding& embedding, std::vector<EmbeddedCell> anchors) {
    auto index = EmbeddingIndex::build_with_anchors(map, embedding, anchors);
    if (!index) support::fail(index.error().debug());
    return *index;
}

// One face with a square hole as a single 2-cell of twenty darts: side k
// holds darts 2k and 2k + 1 (alpha_0), alpha_1 joins side k to side k + 1.
// Sides 0-3 run round the outside, side 4 is the cut from the outer corner
// in, sides 5-8 run round the hole and side 9 is the cut back out; the two
// cut sides are sewn along alpha_2 (8-19, 9-18).
GMap square_with_hole() {
    GMap map;
    for (int i = 0; i < 20; ++i) map.add_dart();
    for (std::size_t side = 0; side < 10; ++side) {
        map.link(Dim::Zero, Dart{2 * side}, Dart{2 * side + 1});
        map.link(Dim::One, Dart{2 * side + 1}, Dart{(2 * side + 2) % 20});
    }
    map.link(Dim::Two, Dart{8}, Dart{19});
    map.link(Dim::Two, Dart{9}, Dart{18});
    return map;
}

class LogicalRegionTest : public ::testing::Test {
protected:
    GMap map = square_with_hole();
    Embedding embedding;
    std::vector<EmbeddedCell> anchors{{Dim::Two, Dart{0}, face(1)}};

    void SetUp() override {
        fixtures::expect_valid_with_cells(map, {8, 9, 1, 1});
        embedding.cells[1].emplace(Dart{8}, face(1));
    }
};

TEST_F(LogicalRegionTest, FloodsTheWholeCellWithAlternatingSenses) {
    const auto index = index_of_map(map, embedding, anchors);
    const auto region = recover_region(map, index, face(1), Dart{4});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    EXPECT_EQ(region->owner, face(1));
    ASSERT_EQ(region->darts.size(), 20u);
    EXPECT_EQ(region->darts.front(), Dart{4});
    EXPECT_EQ(region->darts[1], Dart{5});
    EXPECT_EQ(region->darts[2], Dart{3});
    for (Dart dart : region->darts) EXPECT_EQ(region->senses.at(dart), dart.value % 2 == 0) << dart.debug();
}

TEST_F(LogicalRegionTest, FrontierLeavesOutTheFacesOwnCut) {
    const auto index = index_of_map(map, embedding, anchors);
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    const auto frontier = region->frontier(index);
    EXPECT_EQ(frontier.size(), 16u);
    for (Dart cut : {Dart{8}, Dart{9}, Dart{18}, Dart{19}}) {
        EXPECT_EQ(std::ranges::count(frontier, cut), 0) << cut.debug();
    }
}

TEST_F(LogicalRegionTest, HoleJoinedByACutGivesOuterAndInnerCycles) {
    const auto index = index_of_map(map, embedding, anchors);
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    const auto cycles = region->boundary_cycles(index, map);
    ASSERT_TRUE(cycles.has_value()) << cycles.error().debug();
    // The flood reaches dart 16 of the hole before dart 10, so the inner
    // cycle starts there.
    const Cycles expected{{Dart{0}, Dart{2}, Dart{4}, Dart{6}}, {Dart{16}, Dart{10}, Dart{12}, Dart{14}}};
    EXPECT_EQ(*cycles, expected);
}

TEST(LogicalRegion, DiscFaceHasItsWholeBoundaryAsFrontierAndOneCycle) {
    const GMap map = fixtures::triangle();
    const auto index = index_of_map(map, {}, {{Dim::Two, Dart{0}, face(1)}});
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    EXPECT_EQ(region->frontier(index), region->darts);
    const auto cycles = region->boundary_cycles(index, map);
    ASSERT_TRUE(cycles.has_value()) << cycles.error().debug();
    EXPECT_EQ(*cycles, (Cycles{{Dart{0}, Dart{2}, Dart{4}}}));
}

TEST(LogicalRegion, VertexRegionHasNoFrontier) {
    const GMap map = fixtures::triangle();
    const auto index = index_of_map(map, {}, {{Dim::Zero, Dart{0}, vertex(1)}});
    const auto region = recover_region(map, index, vertex(1), Dart{5});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    EXPECT_EQ(region->darts, (std::vector<Dart>{Dart{5}, Dart{0}}));
    EXPECT_TRUE(region->frontier(index).empty());
}

TEST(RecoverRegion, FailsWhereTheOwnerDoesNotHoldTheCell) {
    const GMap map = fixtures::two_sewn_triangles();
    const auto index = index_of_map(map, {}, {{Dim::Two, Dart{0}, face(1)}, {Dim::Two, Dart{6}, face(2)}});
    const auto region = recover_region(map, index, face(1), Dart{11});
    ASSERT_FALSE(region.has_value());
    EXPECT_EQ(region.error().display(),
              "Face(FaceKey(1v1)) does not own the cell at Dart(11), so no region starts there");
    EXPECT_EQ(region.error().debug(), "NotOwned { owner: Face(FaceKey(1v1)), dart: Dart(11) }");
    EXPECT_FALSE(recover_region(map, index, edge(1), Dart{0}).has_value());
    EXPECT_THROW((void)recover_region(map, index, face(1), Dart{12}), support::InternalFailure);
}

TEST(RecoverRegion, FailsOnACellReachedBothWaysRound) {
    // Three darts in an odd cycle of alpha_0, alpha_1 and alpha_3 steps.
    auto alphas = fixtures::identity_alphas(3);
    alphas[0][0] = Dart{1};
    alphas[0][1] = Dart{0};
    alphas[1][1] = Dart{2};
    alphas[1][2] = Dart{1};
    alphas[3][0] = Dart{2};
    alphas[3][2] = Dart{0};
    const GMap map(alphas, {});
    const auto index = index_of_map(map, {}, {{Dim::Two, Dart{0}, face(1)}});
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_FALSE(region.has_value());
    EXPECT_EQ(region.error(), (RegionError{RegionError::Kind::NoConsistentSense, face(1), Dart{2}}));
    EXPECT_EQ(region.error().display(),
              "Face(FaceKey(1v1)) reaches Dart(2) both ways round, so it has no consistent sense");
}

TEST(BoundaryCycles, RejectsARegionThatIsNotAFace) {
    const GMap map = fixtures::triangle();
    const auto index = index_of_map(map, {}, {{Dim::One, Dart{0}, edge(1)}});
    const auto region = recover_region(map, index, edge(1), Dart{0});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    const auto cycles = region->boundary_cycles(index, map);
    ASSERT_FALSE(cycles.has_value());
    EXPECT_EQ(cycles.error().display(), "this boundary walk needs a Two-dimensional region, not a One one");
    EXPECT_EQ(cycles.error().debug(), "RegionDimension { needed: Two, found: One }");
}

TEST(BoundaryCycles, FailsAtACutWithNothingAcross) {
    const GMap map = fixtures::triangle();
    Embedding embedding;
    embedding.cells[1].emplace(Dart{4}, face(1));
    const auto index = index_of_map(map, embedding, {{Dim::Two, Dart{0}, face(1)}});
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    const auto cycles = region->boundary_cycles(index, map);
    ASSERT_FALSE(cycles.has_value());
    EXPECT_EQ(cycles.error(), BoundaryError::unpaired_cut(face(1), Dart{4}));
    EXPECT_EQ(cycles.error().display(), "Face(FaceKey(1v1)) owns the cut at Dart(4), but nothing is paired across it");
}

TEST(BoundaryCycles, FailsAtACutThatLeadsIntoAnotherFace) {
    const GMap map = fixtures::two_sewn_triangles();
    Embedding embedding;
    embedding.cells[1].emplace(Dart{0}, face(1));
    const auto index =
        index_of_map(map, embedding, {{Dim::Two, Dart{0}, face(1)}, {Dim::Two, Dart{6}, face(2)}});
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    const auto cycles = region->boundary_cycles(index, map);
    ASSERT_FALSE(cycles.has_value());
    EXPECT_EQ(cycles.error().display(),
              "Face(FaceKey(1v1)) owns the cut at Dart(6), which separates it from Some(Face(FaceKey(2v1)))");
    EXPECT_EQ(cycles.error().debug(),
              "CutSeparatesRegion { owner: Face(FaceKey(1v1)), dart: Dart(6), other: Some(Face(FaceKey(2v1))) }");
}

TEST(BoundaryError, TextsOfTheWalkFailures) {
    EXPECT_EQ(BoundaryError::cut_turns_forever(Dart{3}, face(2)).display(),
              "turning across cuts at Dart(3) never leaves Face(FaceKey(2v1))");
    EXPECT_EQ(BoundaryError::cut_turns_forever(Dart{3}, face(2)).debug(),
              "CutTurnsForever { dart: Dart(3), owner: Face(FaceKey(2v1)) }");
    EXPECT_EQ(BoundaryError::cycle_not_closed(face(2), Dart{5}).display(),
              "the boundary cycle of Face(FaceKey(2v1)) from Dart(5) does not close");
    EXPECT_EQ(BoundaryError::cut_separates_region(face(2), Dart{5}, std::nullopt).display(),
              "Face(FaceKey(2v1)) owns the cut at Dart(5), which separates it from None");
}

}  // namespace
}  // namespace vorel::topology::embedding
