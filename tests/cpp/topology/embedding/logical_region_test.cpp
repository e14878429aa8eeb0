/*
 * Checks how the region an entity owns is recovered from a map and how a face's boundary is then
 * walked. The tests build an index from a map, its embedding and a list of anchor records, and
 * recover_region() floods the cell from a start dart, giving each dart a sense. On that region,
 * frontier() drops darts on the face's own cuts and boundary_cycles() walks the remaining sides,
 * crossing cuts on the way. Both need the index the region came from. Failures come back as error
 * values whose texts are compared word for word, while a dart outside the map throws.
 */
#include "topology/embedding/logical_region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/check.h"
#include "topology/embedding/embedding_fixtures.h"
#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"

namespace vorel::topology::embedding {
namespace {

using fixtures::edge;
using fixtures::face;
using fixtures::index_of_map;
using fixtures::square_with_hole;
using fixtures::vertex;

using Cycles = std::vector<std::vector<Dart>>;

// Shares one face whose hole is joined to the outer boundary by a cut: darts 0 to 7 lie on the
// outer sides, 10 to 17 on the hole, and 8, 9, 18 and 19 on the cut. The anchor gives the face
// itself to face 1.
class LogicalRegionTest : public ::testing::Test {
protected:
    GMap map = square_with_hole();
    Embedding embedding;
    std::vector<EmbeddedCell> anchors{{Dim::Two, Dart{0}, face(1)}};

    void SetUp() override {
        // The nine edges are four outer sides, four sides of the hole and the cut. Checking the
        // counts first makes a changed fixture fail here rather than in a flood.
        fixtures::expect_valid_with_cells(map, {8, 9, 1, 1});
        // A single record at dart 8 makes the whole edge a cut, so darts 9, 18 and 19 count as cut
        // darts too.
        embedding.cells[1].emplace(Dart{8}, face(1));
    }
};

TEST_F(LogicalRegionTest, FloodsTheWholeCellWithAlternatingSenses) {
    const auto index = index_of_map(map, embedding, anchors);
    const auto region = recover_region(map, index, face(1), Dart{4});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    EXPECT_EQ(region->owner, face(1));
    ASSERT_EQ(region->darts.size(), 20u);
    // The flood is breadth-first and tries alpha_0 before alpha_1: from 4 it reaches 5 along the
    // side, then 3 round the corner.
    EXPECT_EQ(region->darts.front(), Dart{4});
    EXPECT_EQ(region->darts[1], Dart{5});
    EXPECT_EQ(region->darts[2], Dart{3});
    ASSERT_EQ(region->senses.size(), region->darts.size());
    // The start dart gets sense true and each step flips it. Steps in this map join an even dart
    // to an odd one, so starting from dart 4 the even darts are true.
    for (std::size_t i = 0; i < region->darts.size(); ++i) {
        EXPECT_EQ(region->senses[i], region->darts[i].value % 2 == 0) << region->darts[i].debug();
    }
}

TEST_F(LogicalRegionTest, FrontierLeavesOutTheFacesOwnCut) {
    const auto index = index_of_map(map, embedding, anchors);
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    const auto frontier = region->frontier(index);
    // The cell has 20 darts and the cut takes four of them, leaving 16.
    EXPECT_EQ(frontier.size(), 16u);
    for (Dart cut : {Dart{8}, Dart{9}, Dart{18}, Dart{19}}) {
        EXPECT_EQ(std::ranges::count(frontier, cut), 0) << cut.debug();
    }
}

TEST_F(LogicalRegionTest, HoleJoinedByACutGivesOuterAndInnerCycles) {
    const auto index = index_of_map(map, embedding, anchors);
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    // A cycle lists one dart for each side, the one with sense true. Where the next dart lies on
    // the cut, the walk crosses it and turns on, so the outer sides close among themselves and
    // never run into the hole.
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
    // With no cuts nothing is filtered out, and the equality also requires the frontier to keep
    // the flood's order.
    EXPECT_EQ(region->frontier(index), region->darts);
    const auto cycles = region->boundary_cycles(index, map);
    ASSERT_TRUE(cycles.has_value()) << cycles.error().debug();
    EXPECT_EQ(*cycles, (Cycles{{Dart{0}, Dart{2}, Dart{4}}}));
}

TEST(LogicalRegion, VertexRegionHasNoFrontier) {
    const GMap map = fixtures::triangle();
    const auto index = index_of_map(map, {}, {{Dim::Zero, Dart{0}, vertex(1)}});
    // The region starts at the dart passed in, not at the anchor: the record sits at dart 0, yet
    // the list begins with 5, the other dart of the same vertex.
    const auto region = recover_region(map, index, vertex(1), Dart{5});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    EXPECT_EQ(region->darts, (std::vector<Dart>{Dart{5}, Dart{0}}));
    EXPECT_TRUE(region->frontier(index).empty());
}

// Floods keep their marks between calls; each must still see only its own.
TEST_F(LogicalRegionTest, FloodsOneAfterAnotherEachReachTheirWholeCell) {
    const auto index = index_of_map(map, embedding, anchors);
    const GMap sewn = fixtures::two_sewn_triangles();
    const auto sewn_index = index_of_map(sewn, {}, {{Dim::Two, Dart{0}, face(1)}, {Dim::Two, Dart{6}, face(2)}});
    const auto first = recover_region(map, index, face(1), Dart{4});
    ASSERT_TRUE(first.has_value()) << first.error().debug();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Darts 6 to 11 of this map share their numbers with darts the flood of the other map has
        // just marked. Leftover marks taken as current would cut this flood short of its six
        // darts.
        const auto other = recover_region(sewn, sewn_index, face(2), Dart{6});
        ASSERT_TRUE(other.has_value()) << other.error().debug();
        EXPECT_EQ(other->darts.size(), 6u);
        const auto again = recover_region(map, index, face(1), Dart{4});
        ASSERT_TRUE(again.has_value()) << again.error().debug();
        EXPECT_EQ(again->darts, first->darts);
        EXPECT_EQ(again->senses, first->senses);
        const auto cycles = again->boundary_cycles(index, map);
        ASSERT_TRUE(cycles.has_value()) << cycles.error().debug();
        EXPECT_EQ(cycles->size(), 2u);
    }
}

TEST(RecoverRegion, FailsWhereTheOwnerDoesNotHoldTheCell) {
    const GMap map = fixtures::two_sewn_triangles();
    const auto index = index_of_map(map, {}, {{Dim::Two, Dart{0}, face(1)}, {Dim::Two, Dart{6}, face(2)}});
    // Dart 11 lies in the second triangle, which face 2 owns, so the error names the owner asked
    // for and the dart given.
    const auto region = recover_region(map, index, face(1), Dart{11});
    ASSERT_FALSE(region.has_value());
    EXPECT_EQ(region.error().display(),
              "Face(FaceKey(1v1)) does not own the cell at Dart(11), so no region starts there");
    EXPECT_EQ(region.error().debug(), "NotOwned { owner: Face(FaceKey(1v1)), dart: Dart(11) }");
    EXPECT_FALSE(recover_region(map, index, edge(1), Dart{0}).has_value());
    // There are twelve darts, so 12 is the first number outside the map. That breaks a
    // precondition and throws instead of returning an error.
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
    // Dart 0 gets true, and darts 1 and 2, each one step away by alpha_0 and alpha_3, both get
    // false. The alpha_1 step from 1 to 2 then asks for true at dart 2, which is the dart
    // reported. The fixed points left by the identity alphas do not count as conflicts.
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_FALSE(region.has_value());
    EXPECT_EQ(region.error(), (RegionError{RegionError::Kind::NoConsistentSense, face(1), Dart{2}}));
    EXPECT_EQ(region.error().display(),
              "Face(FaceKey(1v1)) reaches Dart(2) both ways round, so it has no consistent sense");
}

TEST(BoundaryCycles, RejectsARegionThatIsNotAFace) {
    struct Row {
        EntityOwner owner;
        std::string text;
        std::string debug;
    };
    const std::vector<Row> rows{
        {edge(1), "this boundary walk needs a Two-dimensional region, not a One one",
         "RegionDimension { needed: Two, found: One }"},
        {fixtures::solid(1), "this boundary walk needs a Two-dimensional region, not a Three one",
         "RegionDimension { needed: Two, found: Three }"},
    };
    const GMap map = fixtures::triangle();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.debug);
        // The anchor takes its dimension from the owner, so recovering the region succeeds and the
        // failure can come only from the dimension check in boundary_cycles().
        const auto index = index_of_map(map, {}, {{row.owner.dimension(), Dart{0}, row.owner}});
        const auto region = recover_region(map, index, row.owner, Dart{0});
        ASSERT_TRUE(region.has_value()) << region.error().debug();
        const auto cycles = region->boundary_cycles(index, map);
        ASSERT_FALSE(cycles.has_value());
        EXPECT_EQ(cycles.error().display(), row.text);
        EXPECT_EQ(cycles.error().debug(), row.debug);
    }
}

TEST(BoundaryCycles, FailsAtACutWithNothingAcross) {
    const GMap map = fixtures::triangle();
    Embedding embedding;
    // The edge {4, 5} is a cut, but a lone triangle has nothing sewn along alpha_2. The walk goes
    // 0, 1, 2, 3, then turns onto 4 and cannot cross.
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
    const auto index = index_of_map(map, embedding, {{Dim::Two, Dart{0}, face(1)}, {Dim::Two, Dart{6}, face(2)}});
    // The flood stays inside the first triangle, because a face's cell does not take alpha_2
    // steps. The cut is crossed only later: the walk turns from 5 to 0, crosses to 6 and finds
    // face 2 there, so the error names dart 6, on the far side.
    const auto region = recover_region(map, index, face(1), Dart{0});
    ASSERT_TRUE(region.has_value()) << region.error().debug();
    const auto cycles = region->boundary_cycles(index, map);
    ASSERT_FALSE(cycles.has_value());
    EXPECT_EQ(cycles.error().display(),
              "Face(FaceKey(1v1)) owns the cut at Dart(6), which separates it from Some(Face(FaceKey(2v1)))");
    EXPECT_EQ(cycles.error().debug(),
              "CutSeparatesRegion { owner: Face(FaceKey(1v1)), dart: Dart(6), other: Some(Face(FaceKey(2v1))) }");
}

// Two corrupt maps whose boundary walks never come back to their start.
// In the first, a side {6, 7} leads by alpha_1 into a triangle whose three
// edges are cuts of the face, each sewn to itself, while alpha_1 of the
// triangle never leads back out: the walk turns round the cuts for ever.
// In the second, a triangle's alpha_1 sends dart 5 to dart 2 (but 2 back to
// 1), so the walk from 0 runs 0, 2, 4, 2, ... and never closes.
TEST(BoundaryCycles, ReportsWalksThatNeverCloseOnCorruptMaps) {
    auto turning = fixtures::identity_alphas(8);
    // Writes both directions, which keeps the alpha an involution. The corrupt entries below are
    // set by hand in one direction only.
    const auto pair = [](std::vector<Dart>& alpha, std::size_t a, std::size_t b) {
        alpha[a] = Dart{b};
        alpha[b] = Dart{a};
    };
    for (std::size_t k : {0, 2, 4, 6}) pair(turning[0], k, k + 1);
    for (std::size_t k : {1, 3}) pair(turning[1], k, k + 1);
    pair(turning[1], 5, 0);
    // Dart 7 leads to 0 while 0 still leads to 5, so the walk can enter the triangle but not
    // return to 7. From 6 it goes to 7 and 0, crosses to 1, turns to 2, crosses to 3, turns to 4,
    // crosses to 5 and is back at 0.
    turning[1][7] = Dart{0};
    for (std::size_t k : {0, 2, 4}) pair(turning[2], k, k + 1);
    Embedding cuts;
    for (std::size_t k : {0, 2, 4}) cuts.cells[1].emplace(Dart{k}, face(1));

    auto open = fixtures::identity_alphas(6);
    for (std::size_t k : {0, 2, 4}) pair(open[0], k, k + 1);
    for (std::size_t k : {1, 3}) pair(open[1], k, k + 1);
    pair(open[1], 5, 0);
    // This must follow the pairing of 5 and 0, as it overwrites one half of it. The flood still
    // succeeds: dart 2 is reached from both 1 and 5, which have sense false, so both ask for true.
    // Only the walk shows the damage.
    open[1][5] = Dart{2};

    struct Row {
        const char* name;
        GMap map;
        Embedding embedding;
        Dart start;
        BoundaryError expected;
        std::string text;
    };
    const std::vector<Row> rows{
        {"cuts_all_round_a_vertex", GMap(turning, {}), cuts, Dart{6},
         BoundaryError::cut_turns_forever(Dart{0}, face(1)),
         "turning across cuts at Dart(0) never leaves Face(FaceKey(1v1))"},
        {"alpha_one_not_an_involution",
         GMap(open, {}),
         {},
         Dart{0},
         BoundaryError::cycle_not_closed(face(1), Dart{0}),
         "the boundary cycle of Face(FaceKey(1v1)) from Dart(0) does not close"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The start dart is also the anchor. In the first row it has to be 6, because a flood from
        // the triangle would never reach the side {6, 7}, the only one that is not a cut.
        const auto index = index_of_map(row.map, row.embedding, {{Dim::Two, row.start, face(1)}});
        const auto region = recover_region(row.map, index, face(1), row.start);
        ASSERT_TRUE(region.has_value()) << region.error().debug();
        const auto cycles = region->boundary_cycles(index, row.map);
        ASSERT_FALSE(cycles.has_value());
        EXPECT_EQ(cycles.error(), row.expected) << cycles.error().debug();
        EXPECT_EQ(cycles.error().display(), row.text);
    }
}

TEST(BoundaryError, TextsOfTheWalkFailures) {
    EXPECT_EQ(BoundaryError::cut_turns_forever(Dart{3}, face(2)).display(),
              "turning across cuts at Dart(3) never leaves Face(FaceKey(2v1))");
    EXPECT_EQ(BoundaryError::cut_turns_forever(Dart{3}, face(2)).debug(),
              "CutTurnsForever { dart: Dart(3), owner: Face(FaceKey(2v1)) }");
    EXPECT_EQ(BoundaryError::cycle_not_closed(face(2), Dart{5}).display(),
              "the boundary cycle of Face(FaceKey(2v1)) from Dart(5) does not close");
    // Built directly, since the cut followed in the test above leads to a face with an owner and
    // so covers only the Some form of the text.
    EXPECT_EQ(BoundaryError::cut_separates_region(face(2), Dart{5}, std::nullopt).display(),
              "Face(FaceKey(2v1)) owns the cut at Dart(5), which separates it from None");
}

}  // namespace
}  // namespace vorel::topology::embedding
