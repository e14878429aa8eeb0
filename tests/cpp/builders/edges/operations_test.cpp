/*
 * Checks the builders that add one segment edge or one circle edge to an edit, and the helper that
 * lists the links among a set of darts. Each edit case opens its own EditSession, calls one
 * builder on session.edit(), and reads the uncommitted map and model through the session. Refused
 * input must leave the map without a dart, so validation has to come before the first dart is
 * made.
 */
#include "builders/edges/operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "builders/builder_fixtures.h"
#include "model/views/edge.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::edges {
namespace {

using fixtures::EditSession;
using geometry::Point3;
using geometry::dim3::Frame;
using model::edit::EditOrigin;
using topology::Dart;
using topology::Dim;
namespace dim3 = geometry::dim3;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(AddEdgeEdit, RefusesPointsWithinTheToleranceBeforeMakingDarts) {
    struct Case {
        const char* name;
        Point3 end;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"1e-10 apart", {1e-10, 0, 0}, false},
        {"same point", {0, 0, 0}, false},
        {"1e-8 apart", {0, 1e-8, 0}, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        // The curve is the same in each row and does not follow row.end, so only the distance
        // between the two points decides the outcome.
        const auto edge = add_edge_edit(session.edit(), {0, 0, 0}, row.end, dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 1.0});
        EXPECT_EQ(edge.has_value(), row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(edge.error(), EdgeCreationError(EdgeCreationError::CoincidentPoints{{0, 0, 0}, row.end}));
            EXPECT_EQ(session.map().dart_count(), 0u);
        }
    }
}

TEST(AddEdgeEdit, RegistersTwoFreshVerticesAndTheEdgeWhateverTheCurve) {
    EditSession session;
    // A circle that passes through neither point.
    const dim3::Curve curve = dim3::Circle{{Frame::xyz()}, 5.0};
    const auto edge = add_edge_edit(session.edit(), {0, 0, 1}, {2, 0, 1}, curve);
    ASSERT_TRUE(edge.has_value());
    const auto& model = session.model();
    EXPECT_EQ(*model.edges().get(*edge), (topology::EdgeAttr{Dart{0}, curve, {}}));
    EXPECT_EQ(model.topology().alpha(Dim::Zero, Dart{0}), Dart{1});
    // Free along alpha_1 at both ends means that the new edge is joined to no other edge.
    EXPECT_TRUE(model.topology().is_free(Dim::One, Dart{0}) && model.topology().is_free(Dim::One, Dart{1}));
    ASSERT_EQ(model.vertices().size(), 2u);
    std::vector<topology::VertexAttr> vertices;
    for (const auto& [key, vertex] : model.vertices()) {
        vertices.push_back(vertex);
        EXPECT_EQ(session.origin_of(key), EditOrigin::fresh());
    }
    EXPECT_EQ(vertices[0], (topology::VertexAttr{Dart{0}, {0, 0, 1}, {}}));
    EXPECT_EQ(vertices[1], (topology::VertexAttr{Dart{1}, {2, 0, 1}, {}}));
    EXPECT_EQ(session.origin_of(*edge), EditOrigin::fresh());
    // The counts are the cells of dimension 0 to 3: the two darts share an edge, a face and a
    // volume but lie in two vertices.
    session.commit_and_expect_cells({2, 1, 1, 1});
}

TEST(AddCircleEdit, RefusesARadiusThatIsNotPositiveAndFinite) {
    // NaN fails every ordered comparison, so a check written as radius <= 0 would let it through;
    // -0.0 compares equal to 0.0.
    for (double radius : {0.0, -1.0, inf, nan, -0.0}) {
        SCOPED_TRACE(radius);
        EditSession session;
        const auto edge = add_circle_edit(session.edit(), Frame::xyz(), radius);
        ASSERT_FALSE(edge.has_value());
        const auto* refused = edge.error().get_if<EdgeCreationError::InvalidRadius>();
        ASSERT_NE(refused, nullptr);
        // NaN is unequal to itself, so for that row the second operand carries the check.
        EXPECT_TRUE(refused->radius == radius || std::isnan(radius));
        EXPECT_EQ(session.map().dart_count(), 0u);
    }
}

TEST(AddCircleEdit, MakesAClosedEdgeWithoutVertexOwningItsEnd) {
    // The smallest positive double is accepted too: the radius has no minimum size above zero.
    for (double radius : {2.0, std::numeric_limits<double>::denorm_min()}) {
        SCOPED_TRACE(radius);
        EditSession session;
        const auto frame = Frame::from_xy({1, 2, 3}, {0, 1, 0}, {0, 0, 1});
        const auto edge = add_circle_edit(session.edit(), frame, radius);
        ASSERT_TRUE(edge.has_value());
        const auto& model = session.model();
        const auto& map = model.topology();
        EXPECT_EQ(map.alpha(Dim::Zero, Dart{0}), Dart{1});
        // Dart 0 meets dart 1 along alpha_0 and alpha_1 alike, so the edge closes on itself.
        EXPECT_EQ(map.alpha(Dim::One, Dart{0}), Dart{1});
        EXPECT_EQ(model.vertices().size(), 0u);
        EXPECT_EQ(model.edges().get(*edge)->curve, dim3::Curve(dim3::Circle{{frame}, radius}));
        // The end still forms a 0-cell, and as no vertex is registered for it, the edge is entered
        // as its owner under dart 0.
        EXPECT_EQ(model.embedding().cells[0], (std::map<Dart, topology::embedding::EntityOwner>{
                                                  {Dart{0}, topology::embedding::EntityOwner::edge(*edge)}}));
        EXPECT_TRUE(model::views::EdgeCore(model, *edge, Dart{0}).classify().is<model::views::Edge::Vertexless>());
        session.commit_and_expect_cells({1, 1, 1, 1});
    }
}

TEST(AlphaPairs, ReportsEachLinkInsideTheSetOnce) {
    topology::GMap map(topology::fixtures::identity_alphas(13), {});
    map.link(Dim::Zero, Dart{4}, Dart{5});
    // Dart 12 is not in the set below, so this link must not show up among the pairs for dimension
    // 0.
    map.link(Dim::Zero, Dart{9}, Dart{12});
    map.link(Dim::Two, Dart{9}, Dart{4});
    const std::vector<Dart> darts{Dart{5}, Dart{4}, Dart{9}};
    // The set lists dart 5 before dart 4, yet the pair comes back with the lower dart first.
    EXPECT_EQ(alpha_pairs(map, darts, 0), (std::vector<std::pair<Dart, Dart>>{{Dart{4}, Dart{5}}}));
    EXPECT_EQ(alpha_pairs(map, darts, 2), (std::vector<std::pair<Dart, Dart>>{{Dart{4}, Dart{9}}}));
    EXPECT_TRUE(alpha_pairs(map, darts, 1).empty());
}

}  // namespace
}  // namespace vorel::builders::edges
