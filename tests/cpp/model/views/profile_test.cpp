/*
 * Checks the walk along a chain of edges in a dart map, both as raw darts and as the edge and
 * vertex views built from it. A test builds a small map, wraps it in a model, registers whatever
 * attributes it needs and walks from a chosen dart. That dart decides the direction and, on an
 * open chain, how much of the chain a profile sees. The expected lists name darts as well as keys,
 * so a view that enters an edge from the wrong end fails even when its key is right.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/profile_iterator.h"
#include "model/views/edge.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"
#include "model/views/view_fixtures.h"

namespace vorel::model::views {
namespace {

using fixtures::model_of;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::Dim;
using topology::EdgeAttr;
using topology::VertexAttr;

// Reads the dart each edge is viewed from, not its key, so a comparison shows both the order of
// the walk and the end at which it entered each edge.
std::vector<Dart> edge_darts(const std::vector<Edge>& edges) {
    std::vector<Dart> darts;
    for (const auto& edge : edges) darts.push_back(edge.core().dart());
    return darts;
}

std::vector<Dart> vertex_darts(const std::vector<Vertex>& vertices) {
    std::vector<Dart> darts;
    for (const auto& vertex : vertices) darts.push_back(vertex.dart());
    return darts;
}

TEST(Profile, ClosedTriangleChainsItsEdgesEndToEnd) {
    Model model = model_of(topology::fixtures::triangle());
    // Positions keep their defaults, because this test compares only keys and darts.
    for (Dart corner : model.topology().cells(Dim::Zero)) (void)model.edit_vertices().insert({corner, {}, {}});
    for (std::size_t dart : {0u, 2u, 4u}) (void)model.edit_edges().insert({Dart{dart}, fixtures::x_line(), {}});
    const Profile profile(model, Dart{0});

    const auto edges = profile.edges();
    EXPECT_EQ(edge_darts(edges), (std::vector<Dart>{Dart{0}, Dart{2}, Dart{4}}));
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // The pointer is asserted before the line below dereferences it. The index wraps, so the
        // end of the edge at dart 4 is also compared with the start of the edge at dart 0.
        ASSERT_NE(edges[i].bounded(), nullptr);
        const auto& next = edges[(i + 1) % edges.size()];
        EXPECT_EQ(edges[i].bounded()->vertices().second.key(), next.bounded()->vertices().first.key());
    }
    EXPECT_EQ(vertex_darts(profile.vertices()), (std::vector<Dart>{Dart{0}, Dart{2}, Dart{4}}));
    EXPECT_TRUE(profile.is_closed());
    // The counts run from dimension 0 to dimension 3: three corners, three edges, one face and one
    // volume.
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(Profile, OpenChainFromAnEndAndFromInside) {
    Model model = model_of(fixtures::open_chain());
    const auto a = model.edit_vertices().insert(VertexAttr{Dart{0}, {0, 0, 0}, {}});
    const auto b = model.edit_vertices().insert(VertexAttr{Dart{1}, {1, 0, 0}, {}});
    const auto c = model.edit_vertices().insert(VertexAttr{Dart{3}, {2, 0, 0}, {}});
    const auto ab = model.edit_edges().insert(EdgeAttr{Dart{0}, fixtures::x_line(), {}});
    const auto bc = model.edit_edges().insert(EdgeAttr{Dart{2}, fixtures::x_line(), {}});

    const Profile from_end(model, Dart{0});
    EXPECT_EQ(from_end.edges(),
              (std::vector<Edge>{EdgeCore(model, ab, Dart{0}).classify(), EdgeCore(model, bc, Dart{2}).classify()}));
    // b is registered at dart 1 but is seen from dart 2, where the second edge starts. No edge
    // starts at c, so it comes from the far end of the last edge: two edges give three vertices.
    EXPECT_EQ(from_end.vertices(),
              (std::vector<Vertex>{{model, a, Dart{0}}, {model, b, Dart{2}}, {model, c, Dart{3}}}));
    EXPECT_FALSE(from_end.is_closed());

    // From the far end of ab the walk crosses ab backwards and stops at a.
    const Profile from_inside(model, Dart{1});
    EXPECT_EQ(from_inside.edges(), (std::vector<Edge>{EdgeCore(model, ab, Dart{1}).classify()}));
    EXPECT_EQ(from_inside.vertices(), (std::vector<Vertex>{{model, b, Dart{1}}, {model, a, Dart{0}}}));
    EXPECT_FALSE(from_inside.is_closed());
    expect_valid_with_cells(model.topology(), {3, 2, 1, 1});
}

TEST(Profile, VertexlessCircleIsClosedWithoutVertices) {
    Model model = model_of(fixtures::single_edge(true));
    const auto key = model.edit_edges().insert(EdgeAttr{Dart{0}, fixtures::circle(1.0), {}});
    const Profile profile(model, Dart{0});
    // The raw walk yields both darts of the circle and stops before coming round to dart 0 again;
    // the profile makes one edge of the pair.
    EXPECT_EQ(ProfileIterator(model, Dart{0}).collect(), (std::vector<Dart>{Dart{0}, Dart{1}}));
    const auto edges = profile.edges();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_TRUE(edges[0].is<Edge::Vertexless>());
    EXPECT_EQ(edges[0].core().key(), key);
    EXPECT_TRUE(profile.vertices().empty());
    EXPECT_TRUE(profile.is_closed());
    expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

TEST(Profile, LoopAcrossASeamNeverListsTheSeam) {
    // The triangle's edge {2, 3} is a seam of its face, sewn to itself.
    topology::GMap map = topology::fixtures::triangle();
    map.link(Dim::Two, Dart{2}, Dart{3});
    Model model = model_of(std::move(map));
    // Dart 2 gets an owner record in dimension 1 where the other two sides get an edge attribute,
    // and this marks the side as a cut.
    model.edit_embedding().cells[1].emplace(Dart{2}, topology::embedding::EntityOwner::face({1, 1}));
    (void)model.edit_edges().insert({Dart{0}, fixtures::x_line(), {}});
    (void)model.edit_edges().insert({Dart{4}, fixtures::x_line(), {}});
    const Profile profile(model, Dart{0});
    EXPECT_EQ(edge_darts(profile.edges()), (std::vector<Dart>{Dart{0}, Dart{4}}));
    EXPECT_TRUE(profile.is_closed());
    // Sewing dart 2 to dart 3 merges the corners {1, 2} and {3, 4}, which leaves two vertices
    // where the plain triangle has three.
    expect_valid_with_cells(model.topology(), {2, 3, 1, 1});
}

TEST(ProfileIterator, ComponentListsTheChainAheadThenBehind) {
    // Three edges {0, 1}, {2, 3}, {4, 5} in a row.
    topology::GMap map = fixtures::open_chain();
    map.add_dart();
    map.add_dart();
    map.link(Dim::Zero, Dart{4}, Dart{5});
    map.link(Dim::One, Dart{3}, Dart{4});
    const Model model = model_of(std::move(map));
    // From dart 2 the walk runs ahead to dart 5, and only then are the darts behind the start
    // added, nearest first: 1, then 0. Starting at dart 3 swaps the two directions.
    EXPECT_EQ(ProfileIterator::component(model, Dart{2}),
              (std::vector<Dart>{Dart{2}, Dart{3}, Dart{4}, Dart{5}, Dart{1}, Dart{0}}));
    EXPECT_EQ(ProfileIterator::component(model, Dart{3}),
              (std::vector<Dart>{Dart{3}, Dart{2}, Dart{1}, Dart{0}, Dart{4}, Dart{5}}));
    expect_valid_with_cells(model.topology(), {4, 3, 1, 1});
}

TEST(ProfileIterator, NthPassesOverDartsUntilTheWalkEnds) {
    const Model model = model_of(fixtures::open_chain());
    EXPECT_EQ(ProfileIterator(model, Dart{0}).nth(0), Dart{0});
    EXPECT_EQ(ProfileIterator(model, Dart{0}).nth(2), Dart{2});
    EXPECT_EQ(ProfileIterator(model, Dart{0}).nth(3), Dart{3});
    EXPECT_EQ(ProfileIterator(model, Dart{0}).nth(4), std::nullopt);
    // `nth` consumes the darts it passes and the one it returns: after `nth(1)` has taken 0 and 1,
    // `nth(0)` gives 2. The checks above therefore each use a fresh iterator.
    ProfileIterator walk(model, Dart{0});
    EXPECT_EQ(walk.nth(1), Dart{1});
    EXPECT_EQ(walk.nth(0), Dart{2});
}

}  // namespace
}  // namespace vorel::model::views
