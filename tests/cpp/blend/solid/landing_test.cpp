/*
 * Feeds hand-made landings to check_landings and compares its verdict with the expected text. No
 * blend is computed: a network holding just vertex keys and a parallel list of vertex blends are
 * filled in directly, the entry at index i of one belonging to index i of the other. The block
 * edge covers landings in either order along an edge with two ends; the cylinder rim covers an
 * edge that closes on itself.
 */
#include "blend/solid/landing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "blend/solid/solid_fixtures.h"

namespace vorel::builders::blend::solid {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)
using vertex::blend::Landing;
using vertex::blend::VertexBlend;

network::NetworkVertex vertex_of(VertexKey key) {
    network::NetworkVertex vertex;
    vertex.key = key;
    return vertex;
}

// Landings of the treatments at the two ends of the block edge from
// (0, 0, 0) to (10, 0, 0), listed from either end, and on a cylinder's
// rim, which has no ends.
TEST(CheckLandings, TwoLandingsOnOneEdgeMustNotPassEachOther) {
    const Model model = block(10, 10, 10);
    const EdgeKey edge = edge_between(model, {0, 0, 0}, {10, 0, 0});
    const EdgeKey other = edge_between(model, {0, 0, 0}, {0, 10, 0});
    const VertexKey near = vertex_at(model, {0, 0, 0});
    const VertexKey far = vertex_at(model, {10, 0, 0});
    const std::string overlap = "the blend does not fit along edge " + edge.debug() +
                                ": the blends at its two ends overlap";
    // An empty refusal means the landings must be accepted; otherwise the displayed error must
    // match it in full, edge key included.
    struct Row {
        const char* name;
        std::vector<VertexKey> vertices;
        std::vector<std::vector<Landing>> landings;
        std::optional<std::string> refusal;
    };
    // On this edge of length 10, landings at 3 and 7 use 3 from each end and leave 4 between them.
    // Swapped, they use 7 + 7 = 14 and overlap. Meeting at 5 uses exactly 10 and is refused as
    // well, so some length must remain.
    const std::vector<Row> rows{
        {"apart, the near end first", {near, far}, {{{edge, {3, 0, 0}}}, {{edge, {7, 0, 0}}}}, std::nullopt},
        {"apart, the far end first", {far, near}, {{{edge, {7, 0, 0}}}, {{edge, {3, 0, 0}}}}, std::nullopt},
        {"past each other", {near, far}, {{{edge, {7, 0, 0}}}, {{edge, {3, 0, 0}}}}, overlap},
        {"past each other, the far end first", {far, near}, {{{edge, {3, 0, 0}}}, {{edge, {7, 0, 0}}}}, overlap},
        {"at one point", {near, far}, {{{edge, {5, 0, 0}}}, {{edge, {5, 0, 0}}}}, overlap},
        {"one landing only", {near, far}, {{{edge, {7, 0, 0}}}, {{other, {0, 3, 0}}}}, std::nullopt},
        {"three landings are not examined",
         {near, far, near},
         {{{edge, {7, 0, 0}}}, {{edge, {3, 0, 0}}}, {{edge, {9, 0, 0}}}},
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        network::BlendNetwork network;
        std::vector<VertexBlend> blends;
        // Both lists grow in the same step, which keeps vertex i paired with the landings of row
        // entry i.
        for (std::size_t i = 0; i < row.vertices.size(); ++i) {
            network.vertices.push_back(vertex_of(row.vertices[i]));
            blends.push_back(VertexBlend{.landings = row.landings[i]});
        }
        const auto checked = check_landings(model, network, blends);
        if (row.refusal) {
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error().display(), *row.refusal);
        } else {
            EXPECT_TRUE(checked.has_value()) << checked.error().display();
        }
    }
}

TEST(CheckLandings, AClosedEdgeLandedOnFromTwoVerticesIsRefused) {
    const Model model = cylinder(4, 10);
    const EdgeKey rim = circle_at(model, 10.0);
    network::BlendNetwork network;
    const auto first = (*model.vertices().begin()).first;
    network.vertices = {vertex_of(first), vertex_of(first)};
    // The two landings are distinct points a quarter turn apart on the rim of radius 4, so the
    // refusal does not come from them coinciding.
    const std::vector<VertexBlend> blends{VertexBlend{.landings = {{rim, {4, 0, 10}}}},
                                          VertexBlend{.landings = {{rim, {0, 4, 10}}}}};
    const auto checked = check_landings(model, network, blends);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().display(), "edge " + rim.debug() + " is not supported: it is closed");
}

}  // namespace
}  // namespace vorel::builders::blend::solid
