#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/registered_shapes.h"
#include "model/views/sheet.h"
#include "model/views/vertex.h"
#include "model/views/view_fixtures.h"

namespace vorel::model::views {
namespace {

using fixtures::model_of;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::EdgeAttr;
using topology::VertexAttr;

TEST(Vertex, InnerVertexOfAnOpenChainStartsBothEdges) {
    Model model = model_of(fixtures::open_chain());
    (void)model.edit_vertices().insert(VertexAttr{Dart{0}, {0, 0, 0}, {}});
    const auto b = model.edit_vertices().insert(VertexAttr{Dart{1}, {1, 0, 0}, {}});
    (void)model.edit_vertices().insert(VertexAttr{Dart{3}, {2, 0, 0}, {}});
    const auto ab = model.edit_edges().insert(EdgeAttr{Dart{0}, fixtures::x_line(), {}});
    const auto bc = model.edit_edges().insert(EdgeAttr{Dart{2}, fixtures::x_line(), {}});

    const Vertex vertex(model, b, Dart{2});
    const auto edges = vertex.edges();
    // The walk starts at the vertex's dart, so bc comes first.
    EXPECT_EQ(edges,
              (std::vector<Edge>{EdgeCore(model, bc, Dart{2}).classify(), EdgeCore(model, ab, Dart{1}).classify()}));
    for (const auto& edge : edges) {
        ASSERT_NE(edge.bounded(), nullptr);
        EXPECT_EQ(edge.bounded()->vertices().first.key(), b);
    }
    EXPECT_TRUE(vertex.faces().empty());
    EXPECT_TRUE(vertex.sheets().empty());
    expect_valid_with_cells(model.topology(), {3, 2, 1, 1});
}

TEST(Vertex, CornerOfAClosedShellMeetsEachFaceOnce) {
    const auto block = fixtures::block_shell(1.0, 2.0, 3.0);
    // Dart 0 sits at the origin corner on the bottom face.
    const Vertex corner(block.model, *block.model.get_key<Cell0>(Dart{0}), Dart{0});
    const auto edges = corner.edges();
    ASSERT_EQ(edges.size(), 3u);
    std::set<topology::EdgeKey> edge_keys;
    for (const auto& edge : edges) {
        edge_keys.insert(edge.core().key());
        ASSERT_TRUE(edge.bounded() != nullptr);
        EXPECT_EQ(edge.bounded()->vertices().first.key(), corner.key());
        // Each view runs from the origin, whichever end its record is
        // stored at: its interval is (0, 1) or (1, 0).
        const auto trimmed = edge.core().trimmed_curve();
        EXPECT_EQ(trimmed.curve.point_at(trimmed.interval.start.value), (geometry::Point3{0, 0, 0}));
        EXPECT_EQ(trimmed.interval.min(), 0.0);
        EXPECT_EQ(trimmed.interval.max(), 1.0);
    }
    EXPECT_EQ(edge_keys.size(), 3u);
    const auto faces = corner.faces();
    ASSERT_EQ(faces.size(), 3u);
    std::set<topology::FaceKey> face_keys;
    for (const auto& face : faces) face_keys.insert(face.key());
    // Each face once, although the walk meets every face on two darts.
    EXPECT_EQ(face_keys.size(), 3u);
    EXPECT_EQ(faces.front(), Face::from_dart(block.model, Dart{0}));
    EXPECT_EQ(corner.sheets(), (std::vector<Sheet>{{block.model, block.sheet, Dart{0}}}));
    expect_valid_with_cells(block.model.topology(), {8, 12, 6, 1});
}

TEST(Vertex, EdgeClosedAtTheVertexIsListedOnce) {
    Model model = model_of(fixtures::single_edge(true));
    const auto key = model.edit_vertices().insert(VertexAttr{Dart{0}, {2, 0, 0}, {}});
    const auto edge = model.edit_edges().insert(EdgeAttr{Dart{0}, fixtures::circle(2.0), {}});
    const auto edges = Vertex(model, key, Dart{1}).edges();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_TRUE(edges[0].is<Edge::ClosedAtVertex>());
    EXPECT_EQ(edges[0].core(), EdgeCore(model, edge, Dart{1}));
    expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

// Two triangles (darts 0-5 and 6-11) sewn along alpha_3 into two volumes,
// with a one-way alpha_2 entry at 3 towards 9, so that the volume walked
// from dart 0 takes in the second triangle while the one walked from 6
// does not: one sheet rooted at 0 then holds the darts of both volumes.
TEST(Vertex, SheetsAreListedPerVolumeNotPerKey) {
    auto alphas = topology::fixtures::identity_alphas(12);
    const auto map = topology::fixtures::triangle(topology::fixtures::triangle());
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t d = 0; d < 12; ++d) alphas[i][d] = map.alpha(i, Dart{d});
    }
    for (std::size_t d = 0; d < 6; ++d) {
        alphas[3][d] = Dart{d + 6};
        alphas[3][d + 6] = Dart{d};
    }
    alphas[2][3] = Dart{9};
    Model model = model_of(topology::GMap(alphas, {}));
    const auto sheet = model.edit_sheets().insert({Dart{0}, {}});
    const auto vertex = model.edit_vertices().insert(VertexAttr{Dart{6}, {}, {}});
    const auto edge = model.edit_edges().insert(EdgeAttr{Dart{6}, fixtures::x_line(), {}});
    const std::vector<Sheet> both{{model, sheet, Dart{6}}, {model, sheet, Dart{0}}};
    EXPECT_EQ(Vertex(model, vertex, Dart{6}).sheets(), both);
    EXPECT_EQ(EdgeCore(model, edge, Dart{6}).sheets(), both);
}

}  // namespace
}  // namespace vorel::model::views
