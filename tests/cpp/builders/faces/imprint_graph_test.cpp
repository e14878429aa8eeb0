#include "builders/faces/imprint_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "builders/faces/imprint_fixtures.h"

namespace vorel::builders::faces {
namespace {

using fixtures::arc_imprint;
using fixtures::flat_imprint;
using geometry::Point2;

constexpr double pi = std::numbers::pi;

// The graph of `imprints` cut at their crossings.
FaceImprintGraph graph_of(const std::vector<FaceImprint>& imprints) {
    const auto parameters = imprint_split_parameters(imprints);
    EXPECT_TRUE(parameters.has_value());
    const auto graph = build_imprint_graph(imprints, *parameters);
    EXPECT_TRUE(graph.has_value());
    return *graph;
}

void expect_lists_near(const std::vector<std::vector<double>>& actual,
                       const std::vector<std::vector<double>>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << "imprint " << i;
        for (std::size_t k = 0; k < actual[i].size(); ++k) EXPECT_NEAR(actual[i][k], expected[i][k], 1e-9);
    }
}

TEST(ImprintSplitParameters, CutsEachImprintAtItsCrossingsOnce) {
    struct Row {
        const char* name;
        std::vector<FaceImprint> imprints;
        std::vector<std::vector<double>> parameters;
    };
    const Row rows[] = {
        {"crossing once in the middle",
         {flat_imprint({0, 1}, {4, 3}), flat_imprint({0, 3}, {4, 1})},
         {{0.0, 0.5, 1.0}, {0.0, 0.5, 1.0}}},
        {"an end on the other's middle",
         {flat_imprint({0, 0}, {4, 0}), flat_imprint({1, 2}, {1, 0})},
         {{0.0, 0.25, 1.0}, {0.0, 1.0}}},
        {"meeting end to end", {flat_imprint({0, 0}, {1, 0}), flat_imprint({1, 0}, {1, 1})}, {{0.0, 1.0}, {0.0, 1.0}}},
        {"overlapping in part",
         {flat_imprint({0, 0}, {2, 0}), flat_imprint({1, 0}, {3, 0})},
         {{0.0, 0.5, 1.0}, {0.0, 0.5, 1.0}}},
        {"far apart", {flat_imprint({0, 0}, {1, 0}), flat_imprint({5, 5}, {6, 6})}, {{0.0, 1.0}, {0.0, 1.0}}},
        {"an arc across a line",
         {flat_imprint({0, 2}, {4, 2}), arc_imprint(2, 2, 1, -0.5 * pi, 0.5 * pi)},
         {{0.0, 0.75, 1.0}, {0.0, 0.5, 1.0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto parameters = imprint_split_parameters(row.imprints);
        ASSERT_TRUE(parameters.has_value());
        expect_lists_near(*parameters, row.parameters);
    }
}

TEST(ImprintGraph, TwoImprintsCrossingOnceGiveFourPiecesAtOneNode) {
    const auto graph = graph_of({flat_imprint({0, 1}, {4, 3}), flat_imprint({0, 3}, {4, 1})});
    ASSERT_EQ(graph.pieces.size(), 4u);
    ASSERT_EQ(graph.nodes.size(), 5u);
    // The node made at the first piece's end is the crossing, and every piece
    // has it as one end.
    const std::size_t crossing = graph.pieces[0].b;
    EXPECT_LT(geometry::distance(graph.nodes[crossing], Point2{2, 2}), 1e-9);
    for (const auto& piece : graph.pieces) EXPECT_TRUE(piece.a == crossing || piece.b == crossing);
    EXPECT_EQ(graph.pieces[0].imprint, 0u);
    EXPECT_EQ(graph.pieces[3].imprint, 1u);
    EXPECT_NEAR(graph.pieces[1].t0, 0.5, 1e-9);
    EXPECT_EQ(graph.pieces[1].t1, 1.0);
}

TEST(ImprintGraph, LeavesOutPiecesThatAnEarlierPieceCovers) {
    struct Row {
        const char* name;
        std::vector<FaceImprint> imprints;
        // (imprint, node a, node b) of every piece kept.
        std::vector<std::array<std::size_t, 3>> pieces;
        std::size_t nodes;
    };
    const Row rows[] = {
        {"the same imprint twice", {flat_imprint({0, 2}, {4, 2}), flat_imprint({0, 2}, {4, 2})}, {{0, 0, 1}}, 2},
        {"the same imprint run backwards",
         {flat_imprint({0, 2}, {4, 2}), flat_imprint({4, 2}, {0, 2})},
         {{0, 0, 1}},
         2},
        {"an overlap in part keeps the pieces beyond it",
         {flat_imprint({0, 0}, {2, 0}), flat_imprint({1, 0}, {3, 0})},
         {{0, 0, 1}, {0, 1, 2}, {1, 2, 3}},
         4},
        {"a lens keeps both sides",
         {flat_imprint({1, 2}, {3, 2}), arc_imprint(2, 2, 1, 0.0, pi)},
         {{0, 0, 1}, {1, 1, 0}},
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto graph = graph_of(row.imprints);
        EXPECT_EQ(graph.nodes.size(), row.nodes);
        ASSERT_EQ(graph.pieces.size(), row.pieces.size());
        for (std::size_t p = 0; p < graph.pieces.size(); ++p) {
            EXPECT_EQ(graph.pieces[p].imprint, row.pieces[p][0]);
            EXPECT_EQ(graph.pieces[p].a, row.pieces[p][1]);
            EXPECT_EQ(graph.pieces[p].b, row.pieces[p][2]);
        }
    }
}

TEST(ImprintGraph, SkipsPiecesWithoutLengthOrWithOneNode) {
    const std::vector<FaceImprint> imprints = {flat_imprint({0, 0}, {0.1, 0})};
    // From 0.5: a step of 5e-9 (5e-10 in the plane, one node), then one of
    // 1e-10 (no length), then the rest.
    constexpr double last = 0.5 + 5e-9 + 1e-10;
    const std::vector<std::vector<double>> parameters = {{0.0, 0.5, 0.5 + 5e-9, last, 1.0}};
    const auto graph = build_imprint_graph(imprints, parameters);
    ASSERT_TRUE(graph.has_value());
    ASSERT_EQ(graph->pieces.size(), 2u);
    EXPECT_EQ(graph->pieces[0].t1, 0.5);
    EXPECT_EQ(graph->pieces[1].t0, last);
    EXPECT_EQ(graph->pieces[0].b, graph->pieces[1].a);
    EXPECT_EQ(graph->nodes.size(), 3u);
}

// Ends within 1e-9 share the first node made, however the plane is divided
// for the search: across a micrometre boundary, and between two nodes.
TEST(ImprintGraph, EndsWithin1e9ShareTheFirstNodeMade) {
    const std::vector<FaceImprint> imprints = {
        flat_imprint({1e-6 - 5e-10, 0}, {2, 0}),  // nodes 0 and 1
        flat_imprint({1e-6 + 4e-10, 0}, {2, 3}),  // node 0, 9e-10 away; node 2
        flat_imprint({2, 3 + 1.6e-9}, {5, 5}),    // 1.6e-9 from node 2: nodes 3 and 4
        flat_imprint({2, 3 + 0.8e-9}, {7, 7}),    // within 1e-9 of nodes 2 and 3: node 2; node 5
    };
    const std::vector<std::vector<double>> parameters(imprints.size(), std::vector<double>{0.0, 1.0});
    const auto graph = build_imprint_graph(imprints, parameters);
    ASSERT_TRUE(graph.has_value());
    EXPECT_EQ(graph->nodes.size(), 6u);
    const std::vector<std::pair<std::size_t, std::size_t>> ends = {{0, 1}, {0, 2}, {3, 4}, {2, 5}};
    ASSERT_EQ(graph->pieces.size(), ends.size());
    for (std::size_t p = 0; p < ends.size(); ++p) {
        EXPECT_EQ(graph->pieces[p].a, ends[p].first) << "piece " << p;
        EXPECT_EQ(graph->pieces[p].b, ends[p].second) << "piece " << p;
    }
}

}  // namespace
}  // namespace vorel::builders::faces
