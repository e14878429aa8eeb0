#include "topology/embedding/embedding_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"

namespace vorel::topology::embedding {
namespace {

EntityOwner vertex(std::uint32_t i) { return EntityOwner::vertex({i, 1}); }
EntityOwner edge(std::uint32_t i) { return EntityOwner::edge({i, 1}); }
EntityOwner face(std::uint32_t i) { return EntityOwner::face({i, 1}); }
EntityOwner solid(std::uint32_t i) { return EntityOwner::solid({i, 1}); }

// A triangle (darts 0-5: vertices {0, 5}, {1, 2}, {3, 4}; edges {0, 1},
// {2, 3}, {4, 5}) whose vertices, first two edges and face are registered;
// the edge {4, 5} has no entity of its own.
class EmbeddingIndexTest : public ::testing::Test {
protected:
    GMap map = fixtures::triangle();
    std::vector<EmbeddedCell> anchors{
        {Dim::Zero, Dart{0}, vertex(1)}, {Dim::Zero, Dart{1}, vertex(2)}, {Dim::Zero, Dart{3}, vertex(3)},
        {Dim::One, Dart{0}, edge(1)},    {Dim::One, Dart{2}, edge(2)},    {Dim::Two, Dart{0}, face(1)},
    };
    Embedding embedding;

    [[nodiscard]] std::expected<EmbeddingIndex, EmbeddingError> build() const {
        return EmbeddingIndex::build_with_anchors(map, embedding, anchors);
    }
};

TEST_F(EmbeddingIndexTest, NoEntitiesAndNoRecordsGiveAnEmptyIndex) {
    const auto index = EmbeddingIndex::build_with_anchors(map, Embedding{}, {});
    ASSERT_TRUE(index.has_value());
    EXPECT_TRUE(index->empty());
}

TEST_F(EmbeddingIndexTest, MapsEveryDartOfAnchoredAndOwnedCells) {
    embedding.cells[1].emplace(Dart{5}, face(1));
    const auto index = build();
    ASSERT_TRUE(index.has_value()) << index.error().debug();
    EXPECT_EQ(index->owner(Dim::Zero, Dart{5}), vertex(1));
    EXPECT_EQ(index->owner(Dim::Zero, Dart{4}), vertex(3));
    EXPECT_EQ(index->owner(Dim::One, Dart{3}), edge(2));
    EXPECT_EQ(index->owner(Dim::One, Dart{4}), face(1));
    EXPECT_EQ(index->owner(Dim::One, Dart{5}), face(1));
    EXPECT_EQ(index->owners(Dim::Two).size(), 6u);
    EXPECT_EQ(index->owner(Dim::Three, Dart{0}), std::nullopt);
}

TEST_F(EmbeddingIndexTest, FirstAnchorKeepsACellTwoEntitiesShare) {
    anchors.push_back({Dim::Zero, Dart{5}, vertex(4)});
    const auto index = build();
    ASSERT_TRUE(index.has_value()) << index.error().debug();
    EXPECT_EQ(index->owner(Dim::Zero, Dart{0}), vertex(1));
    EXPECT_EQ(index->owner(Dim::Zero, Dart{5}), vertex(1));
}

TEST_F(EmbeddingIndexTest, ReportsTheFirstBadAnchorOrRecord) {
    struct Row {
        const char* name;
        std::vector<EmbeddedCell> extra_anchors;
        std::vector<EmbeddedCell> records;
        EmbeddingError expected;
    };
    const std::vector<Row> rows{
        {"record_owned_by_a_vertex",
         {},
         {{Dim::Zero, Dart{1}, vertex(2)}},
         EmbeddingError::not_above(Dim::Zero, Dart{1}, vertex(2))},
        {"face_record_on_a_two_cell",
         {},
         {{Dim::Two, Dart{3}, face(1)}},
         EmbeddingError::not_above(Dim::Two, Dart{3}, face(1))},
        {"anchor_below_its_owner",
         {{Dim::One, Dart{4}, face(2)}},
         {},
         EmbeddingError::not_above(Dim::One, Dart{4}, face(2))},
        {"face_record_on_an_anchored_edge",
         {},
         {{Dim::One, Dart{3}, face(1)}},
         EmbeddingError::conflict(Dim::One, Dart{3}, edge(2), face(1))},
        {"record_past_the_last_dart", {}, {{Dim::One, Dart{6}, face(1)}}, EmbeddingError::dangling(Dim::One, Dart{6})},
        {"anchor_past_the_last_dart",
         {{Dim::Three, Dart{6}, solid(1)}},
         {},
         EmbeddingError::dangling(Dim::Three, Dart{6})},
        {"anchors_before_records",
         {{Dim::Zero, Dart{9}, vertex(5)}},
         {{Dim::One, Dart{7}, face(1)}},
         EmbeddingError::dangling(Dim::Zero, Dart{9})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto all_anchors = anchors;
        all_anchors.insert(all_anchors.end(), row.extra_anchors.begin(), row.extra_anchors.end());
        Embedding records;
        for (const auto& record : row.records)
            records.cells[index_of(record.dimension)].emplace(record.dart, record.owner);
        const auto index = EmbeddingIndex::build_with_anchors(map, records, all_anchors);
        ASSERT_FALSE(index.has_value());
        EXPECT_EQ(index.error(), row.expected) << index.error().debug();
    }
}

TEST_F(EmbeddingIndexTest, SolidMayOwnAFaceThatNoFaceHolds) {
    anchors.pop_back();
    embedding.cells[2].emplace(Dart{0}, solid(1));
    const auto index = build();
    ASSERT_TRUE(index.has_value()) << index.error().debug();
    EXPECT_EQ(index->owner(Dim::Two, Dart{4}), solid(1));
}

TEST_F(EmbeddingIndexTest, RecordOfTheHoldingOwnerIsAccepted) {
    // The face owns the cut edge {4, 5} twice over, through both its darts.
    embedding.cells[1].emplace(Dart{4}, face(1));
    embedding.cells[1].emplace(Dart{5}, face(1));
    EXPECT_TRUE(build().has_value());
}

TEST(EmbeddingError, DebugFormPrintsDimensionsDartsAndOwners) {
    EXPECT_EQ(EmbeddingError::dangling(Dim::One, Dart{6}).debug(),
              "DanglingRecord { dimension: One, representative: Dart(6) }");
    EXPECT_EQ(EmbeddingError::not_above(Dim::Two, Dart{3}, face(1)).debug(),
              "OwnerNotAboveCell { dimension: Two, representative: Dart(3), owner: Face(FaceKey(1v1)) }");
    EXPECT_EQ(EmbeddingError::conflict(Dim::One, Dart{3}, edge(2), face(1)).debug(),
              "ConflictingOwnership { dimension: One, dart: Dart(3), held: Edge(EdgeKey(2v1)), claimed: "
              "Face(FaceKey(1v1)) }");
    EXPECT_EQ(EmbeddingError::conflict(Dim::One, Dart{3}, edge(2), face(1)).display(),
              "Face(FaceKey(1v1)) claims the 1-cell of Dart(3), which Edge(EdgeKey(2v1)) already holds");
}

}  // namespace
}  // namespace vorel::topology::embedding
