#include "topology/embedding/walk.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/check.h"
#include "topology/embedding/embedding_fixtures.h"
#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"

namespace vorel::topology::embedding {
namespace {

using fixtures::face;
using fixtures::index_of_map;
using fixtures::solid;
using fixtures::triangles_through_a_cut_face;
using fixtures::vertex;

// A lone edge {0, 1}: both darts free along alpha_1 and alpha_2.
GMap lone_edge() {
    GMap map;
    map.link(Dim::Zero, map.add_dart(), map.add_dart());
    return map;
}

TEST(Turn, GivesNoneWhereTheWalkFindsNoDart) {
    Embedding cut_23;
    cut_23.cells[1].emplace(Dart{2}, face(1));
    struct Row {
        const char* name;
        GMap map;
        Embedding embedding;
        std::size_t involution;
        Dart dart;
    };
    const std::vector<Row> rows{
        {"free_along_alpha_two", fixtures::triangle(), {}, 2, Dart{0}},
        {"free_along_alpha_one", lone_edge(), {}, 1, Dart{0}},
        // alpha_1(1) = 2 lies on the face's cut {2, 3}, which nothing is sewn to.
        {"cut_with_nothing_across", fixtures::triangle(), cut_23, 1, Dart{1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto index = index_of_map(row.map, row.embedding, {{Dim::Two, Dart{0}, face(1)}});
        EXPECT_EQ(turn(row.map, index, row.involution, row.dart), std::nullopt);
        if (row.involution == 1) {
            EXPECT_EQ(turn_where(row.map, row.embedding, row.dart), std::nullopt);
        }
    }
    // Without the cut the same turn reaches the next side.
    const GMap plain = fixtures::triangle();
    EXPECT_EQ(turn(plain, index_of_map(plain, {}, {}), 1, Dart{1}), Dart{2});
    fixtures::expect_valid_with_cells(lone_edge(), {2, 1, 1, 1});
}

TEST(Turn, AcrossAnEdgeReachesTheNeighbourWithoutCrossingFaces) {
    const GMap map = fixtures::two_sewn_triangles();
    const auto index = index_of_map(map, {}, {{Dim::Two, Dart{0}, face(1)}, {Dim::Two, Dart{6}, face(2)}});
    EXPECT_EQ(turn(map, index, 2, Dart{0}), Dart{6});
    EXPECT_EQ(turn(map, index, 2, Dart{7}), Dart{1});
}

TEST(Turn, CrossesAFaceASolidOwns) {
    const GMap map = triangles_through_a_cut_face();
    fixtures::expect_valid_with_cells(map, {5, 7, 3, 2});
    Embedding embedding;
    embedding.cells[2].emplace(Dart{6}, solid(1));
    const auto owned = index_of_map(map, embedding, {});
    EXPECT_EQ(turn(map, owned, 2, Dart{0}), Dart{18});
    EXPECT_EQ(turn(map, owned, 2, Dart{19}), Dart{1});
    const auto plain = index_of_map(map, {}, {});
    EXPECT_EQ(turn(map, plain, 2, Dart{0}), Dart{6});
}

TEST(Turn, AboutAVertexPassesOverTheFacesCutEdge) {
    // Triangle 0-5 with its edge {2, 3} a cut of the face, sewn along alpha_2
    // to a lone edge {6, 7} that alpha_1 leads on from.
    GMap map = fixtures::triangle();
    for (int i = 0; i < 4; ++i) map.add_dart();
    map.link(Dim::Zero, Dart{6}, Dart{7});
    map.link(Dim::Two, Dart{2}, Dart{6});
    map.link(Dim::Two, Dart{3}, Dart{7});
    map.link(Dim::Zero, Dart{8}, Dart{9});
    map.link(Dim::One, Dart{6}, Dart{8});
    fixtures::expect_valid_with_cells(map, {4, 4, 2, 1});
    Embedding embedding;
    embedding.cells[1].emplace(Dart{2}, face(1));
    const auto index = index_of_map(map, embedding, {{Dim::Two, Dart{0}, face(1)}});
    EXPECT_EQ(turn(map, index, 1, Dart{1}), Dart{8});
    EXPECT_EQ(turn_where(map, embedding, Dart{1}), Dart{8});
    // Across the cut at dart 3 the dart 7 is free along alpha_1.
    EXPECT_EQ(turn(map, index, 1, Dart{4}), std::nullopt);
    EXPECT_EQ(turn_where(map, embedding, Dart{4}), std::nullopt);
}

TEST(Turn, ComesBackToNoneAroundACycleOfCuts) {
    // A triangle whose three edges are all cuts of its face and sewn to
    // themselves: turning about its vertices never leaves the cuts.
    GMap map = fixtures::triangle();
    map.link(Dim::Two, Dart{0}, Dart{1});
    map.link(Dim::Two, Dart{2}, Dart{3});
    map.link(Dim::Two, Dart{4}, Dart{5});
    Embedding embedding;
    embedding.cells[1].emplace(Dart{0}, face(1));
    embedding.cells[1].emplace(Dart{2}, face(1));
    embedding.cells[1].emplace(Dart{4}, face(1));
    const auto index = index_of_map(map, embedding, {{Dim::Two, Dart{0}, face(1)}});
    EXPECT_EQ(turn(map, index, 1, Dart{0}), std::nullopt);
}

TEST(Turn, PassesOverALongChainOfCuts) {
    // A 40-gon whose edges are sewn to themselves, every one a cut of its
    // face but side `kept`: turning from dart 1 crosses the cuts up to that
    // side; with no side left out it comes back round to none.
    constexpr std::size_t sides = 40;
    for (const std::size_t kept : {std::size_t{30}, sides}) {
        SCOPED_TRACE(kept);
        GMap map = fixtures::polygon(sides);
        Embedding embedding;
        for (std::size_t k = 0; k < sides; ++k) {
            map.link(Dim::Two, Dart{2 * k}, Dart{2 * k + 1});
            if (k != kept) embedding.cells[1].emplace(Dart{2 * k}, face(1));
        }
        const auto index = index_of_map(map, embedding, {{Dim::Two, Dart{0}, face(1)}});
        const auto expected = kept < sides ? std::optional(Dart{2 * kept}) : std::nullopt;
        EXPECT_EQ(turn(map, index, 1, Dart{1}), expected);
        EXPECT_EQ(turn_where(map, embedding, Dart{1}), expected);
    }
}

TEST(Turn, RejectsAnInvolutionAboveTwoAndADartOutsideTheMap) {
    const GMap map = fixtures::triangle();
    const auto index = index_of_map(map, {}, {});
    EXPECT_THROW((void)turn(map, index, 3, Dart{0}), support::InternalFailure);
    EXPECT_THROW((void)turn(map, index, 1, Dart{6}), support::InternalFailure);
    EXPECT_THROW((void)turn_where(map, {}, Dart{6}), support::InternalFailure);
}

TEST(IsEmbeddedCell, CountsOnlyFaceAndSolidRecordsAnywhereOnTheEdge) {
    const GMap map = fixtures::two_sewn_triangles();
    std::map<Dart, EntityOwner> records;
    EXPECT_FALSE(is_embedded_cell(map, records, Dart{0}));
    records.emplace(Dart{7}, vertex(1));
    EXPECT_FALSE(is_embedded_cell(map, records, Dart{0}));
    records.emplace(Dart{6}, face(1));
    EXPECT_TRUE(is_embedded_cell(map, records, Dart{1}));
    EXPECT_FALSE(is_embedded_cell(map, records, Dart{2}));
    records.clear();
    records.emplace(Dart{1}, solid(1));
    EXPECT_TRUE(is_embedded_cell(map, records, Dart{7}));
}

}  // namespace
}  // namespace vorel::topology::embedding
