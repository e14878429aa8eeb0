/*
 * Checks the table that records, by dimension and dart, which entity owns a cell. sample() fills
 * an Embedding out of order, and the tests read it back through records() and records_of(), where
 * the effect of an edit shows. Retargeting, disowning and remapping work on the records alone,
 * without a map. surviving_records() also takes a GMap, since it has to walk a cell to find
 * another dart that can stand for it.
 */
#include "topology/embedding/embedding.h"

#include <gtest/gtest.h>

#include <vector>

#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"

namespace vorel::topology::embedding {
namespace {

// The second key field is fixed at 1, so within one kind the index alone tells two owners apart.
EntityOwner edge(std::uint32_t i) { return EntityOwner::edge({i, 1}); }
EntityOwner face(std::uint32_t i) { return EntityOwner::face({i, 1}); }
EntityOwner solid(std::uint32_t i) { return EntityOwner::solid({i, 1}); }

// Inserts from dimension 2 down and, in dimension 1, dart 4 before dart 2, so a listing in
// insertion order would fail the ordering test. Face 1 owns cells in two dimensions, which the
// lookup and retarget tests rely on.
Embedding sample() {
    Embedding embedding;
    embedding.cells[2].emplace(Dart{8}, solid(1));
    embedding.cells[1].emplace(Dart{4}, face(1));
    embedding.cells[0].emplace(Dart{9}, face(1));
    embedding.cells[1].emplace(Dart{2}, face(2));
    embedding.cells[0].emplace(Dart{3}, edge(1));
    return embedding;
}

TEST(EntityOwner, DimensionAndDebugFollowTheKind) {
    EXPECT_EQ(edge(3).debug(), "Edge(EdgeKey(3v1))");
    EXPECT_EQ(EntityOwner::vertex({2, 3}).debug(), "Vertex(VertexKey(2v3))");
    EXPECT_EQ(solid(1).dimension(), Dim::Three);
    EXPECT_EQ(EntityOwner::vertex({1, 1}).dimension(), Dim::Zero);
    EXPECT_NE(EntityOwner::edge({1, 1}), EntityOwner::face({1, 1}));
}

TEST(Embedding, RecordsComeByDimensionThenDart) {
    const std::vector<EmbeddedCell> expected{
        {Dim::Zero, Dart{3}, edge(1)}, {Dim::Zero, Dart{9}, face(1)}, {Dim::One, Dart{2}, face(2)},
        {Dim::One, Dart{4}, face(1)},  {Dim::Two, Dart{8}, solid(1)},
    };
    EXPECT_EQ(sample().records(), expected);
    EXPECT_EQ(sample().records_of(face(1)),
              (std::vector<EmbeddedCell>{{Dim::Zero, Dart{9}, face(1)}, {Dim::One, Dart{4}, face(1)}}));
}

TEST(Embedding, DisownAndRetargetActOnEveryDimension) {
    Embedding embedding = sample();
    // No record belongs to face 7, so this must leave the table unchanged.
    embedding.retarget(face(7), face(8));
    EXPECT_EQ(embedding, sample());

    embedding.retarget(face(1), face(2));
    EXPECT_TRUE(embedding.records_of(face(1)).empty());
    // Face 2 had one record, at dart 2, and takes over darts 9 and 4 from face 1, which makes
    // three.
    EXPECT_EQ(embedding.records_of(face(2)).size(), 3u);

    embedding.disown(face(2));
    EXPECT_EQ(embedding.records(),
              (std::vector<EmbeddedCell>{{Dim::Zero, Dart{3}, edge(1)}, {Dim::Two, Dart{8}, solid(1)}}));
}

TEST(Embedding, ExtendRemappedCopiesOnlyFullyMappedRecords) {
    Embedding target;
    // Dart 4 maps to 40, which edge 5 already holds here. The copied record replaces it, so the
    // expected list shows face {6, 1} at dart 40.
    target.cells[1].emplace(Dart{40}, edge(5));
    OwnerKeyMaps keys;
    keys.faces.emplace(FaceKey{1, 1}, FaceKey{6, 1});
    keys.edges.emplace(EdgeKey{1, 1}, EdgeKey{7, 3});
    // Dart 3 (edge 1) and dart 4 (face 1) are mapped; dart 9 (face 1) is
    // not; dart 2's face 2 and dart 8's solid have no key in the maps.
    const std::unordered_map<Dart, Dart> darts{{Dart{3}, Dart{30}},
                                               {Dart{4}, Dart{40}},
                                               {Dart{2}, Dart{20}},
                                               {Dart{8}, Dart{80}}};
    target.extend_remapped(sample(), darts, keys);
    EXPECT_EQ(target.records(), (std::vector<EmbeddedCell>{{Dim::Zero, Dart{30}, EntityOwner::edge({7, 3})},
                                                           {Dim::One, Dart{40}, EntityOwner::face({6, 1})}}));
}

TEST(Embedding, SurvivingRecordsMoveOffRemovedDarts) {
    const GMap map = fixtures::triangle();
    Embedding embedding;
    embedding.cells[1].emplace(Dart{0}, face(1));   // the edge {0, 1}
    embedding.cells[0].emplace(Dart{3}, edge(1));   // the vertex {3, 4}
    embedding.cells[2].emplace(Dart{0}, solid(1));  // the whole face

    EXPECT_EQ(embedding.surviving_records(map, {}), embedding.records());
    // A record moves to the first dart of its cell that is not removed, and is dropped when none
    // is left: the edge {0, 1} moves to 1, the vertex {3, 4} loses both darts and goes, and the
    // face's walk from 0 meets 1 next.
    EXPECT_EQ(embedding.surviving_records(map, {Dart{0}, Dart{3}, Dart{4}}),
              (std::vector<EmbeddedCell>{{Dim::One, Dart{1}, face(1)}, {Dim::Two, Dart{1}, solid(1)}}));
    // Breadth-first from 0 over the face: 0, 1, 5, 2, 4, 3.
    EXPECT_EQ(embedding.surviving_records(map, {Dart{0}, Dart{1}}),
              (std::vector<EmbeddedCell>{{Dim::Zero, Dart{3}, edge(1)}, {Dim::Two, Dart{5}, solid(1)}}));
}

}  // namespace
}  // namespace vorel::topology::embedding
