#include "builders/faces/imprint_ends.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "builders/faces/annulus.h"
#include "builders/faces/circle.h"
#include "builders/faces/face_fixtures.h"
#include "builders/faces/loop_queries.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/face.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using geometry::Point2;
using geometry::Point3;

using fixtures::corner_vertex_at;
using fixtures::square_face;

TEST(ImprintEndVertex, TakesACornerOrSplitsTheEdgeThatHoldsTheEnd) {
    struct Row {
        const char* name;
        Point2 uv;
        // The corner whose vertex the end takes, if any.
        std::optional<Point2> corner;
        // Whether an edge is split for the end.
        bool splits;
    };
    const Row rows[] = {
        {"on a corner", {0, 0}, Point2{0, 0}, false},
        {"within 1e-9 of a corner", {4, 4 - 5e-10}, Point2{4, 4}, false},
        {"inside an edge", {2, 0}, std::nullopt, true},
        {"inside an edge, 1e-9 off it", {4 + 5e-10, 1}, std::nullopt, true},
        // 3e-9 from the corner, 7.5e-10 of the edge's length: no corner, and
        // too near the end for the edge to hold it.
        {"near an edge end, off the corner", {3e-9, 0}, std::nullopt, false},
        {"inside the face", {2, 2}, std::nullopt, false},
        {"outside the face", {5, 2}, std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = square_face(4.0);
        EditSession session(std::move(fixture.model));
        const auto expected = row.corner ? corner_vertex_at(session.model(), fixture.face, *row.corner) : std::nullopt;
        const auto vertex = imprint_end_vertex(session.edit(), fixture.face, row.uv);
        ASSERT_TRUE(vertex.has_value());
        if (row.splits) {
            ASSERT_TRUE(vertex->has_value());
            const auto* record = session.model().vertices().get(**vertex);
            ASSERT_NE(record, nullptr);
            EXPECT_LT(geometry::distance(record->point, Point3{row.uv.x, row.uv.y, 0.0}), 1e-9);
            session.commit_and_expect_cells({5, 5, 1, 1});
        } else {
            EXPECT_EQ(*vertex, expected);
            EXPECT_EQ(vertex->has_value(), row.corner.has_value());
            EXPECT_EQ(session.event_count(), 0u);
            session.commit_and_expect_cells({4, 4, 1, 1});
        }
    }
}

TEST(ImprintEndVertex, EndsSharingTheBoundaryReadSeeTheVerticesEarlierEndsMade) {
    // Two ends on the 4 x 4 square read through one kept boundary: an end
    // after an edge split must see the split's vertex, so the split drops
    // the kept read; an end that splits nothing leaves it for the next.
    struct Row {
        const char* name;
        Point2 first;
        Point2 second;
        // Whether the second end takes the first end's vertex.
        bool same_vertex;
        std::array<std::size_t, 4> cells;
        // Whether the boundary read is still kept after both ends.
        bool kept;
    };
    const Row rows[] = {
        {"both ends at one point inside an edge", {2, 0}, {2, 0}, true, {5, 5, 1, 1}, true},
        {"ends inside two edges", {2, 0}, {4, 1}, false, {6, 6, 1, 1}, false},
        {"an end inside the face, then one on a corner", {2, 2}, {0, 0}, false, {4, 4, 1, 1}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = square_face(4.0);
        EditSession session(std::move(fixture.model));
        std::optional<std::vector<BoundaryCorner>> corners;
        const auto first = imprint_end_vertex(session.edit(), fixture.face, row.first, corners);
        ASSERT_TRUE(first.has_value());
        const auto second = imprint_end_vertex(session.edit(), fixture.face, row.second, corners);
        ASSERT_TRUE(second.has_value());
        ASSERT_TRUE(second->has_value());
        EXPECT_EQ(*first == *second, row.same_vertex);
        const auto* record = session.model().vertices().get(**second);
        ASSERT_NE(record, nullptr);
        EXPECT_LT(geometry::distance(record->point, Point3{row.second.x, row.second.y, 0.0}), 1e-9);
        EXPECT_EQ(corners.has_value(), row.kept);
        if (corners) {
            const auto fresh = face_boundary_edges(session.model(), fixture.face);
            ASSERT_TRUE(fresh.has_value());
            EXPECT_EQ(*corners, *fresh);
        }
        session.commit_and_expect_cells(row.cells);
    }
}

// A corner of a closed edge without vertex carries none: the end on it
// gives the edge its vertex.
TEST(ImprintEndVertex, GivesAClosedEdgeWithoutVertexItsVertex) {
    EditSession session;
    const auto face = add_circle_edit(session.edit(), geometry::dim3::Frame::xyz(), 1.0);
    ASSERT_TRUE(face.has_value());
    session.commit_and_expect_cells({1, 1, 1, 1});
    EditSession edit(std::move(session.model()));
    const auto corners = face_boundary_edges(edit.model(), *face);
    ASSERT_TRUE(corners.has_value());
    ASSERT_EQ(corners->size(), 1u);
    EXPECT_FALSE(corners->front().vertex.has_value());
    for (const Point2 uv : {corners->front().uv, Point2{0.0, -1.0}}) {
        SCOPED_TRACE(::testing::Message() << "(" << uv.x << ", " << uv.y << ")");
        EditSession attempt(edit.model());
        const auto vertex = imprint_end_vertex(attempt.edit(), *face, uv);
        ASSERT_TRUE(vertex.has_value());
        ASSERT_TRUE(vertex->has_value());
        const auto edges = model::views::Face(attempt.model(), *face, false).edges();
        ASSERT_EQ(edges.size(), 1u);
        EXPECT_TRUE(edges[0].is<model::views::Edge::ClosedAtVertex>());
        attempt.commit_and_expect_cells({1, 1, 1, 1});
    }
}

// The bottom edge's curve replaced by a quadratic from (0, 0, 0) to
// (4, 0, 0) that starts twice as fast as on average: 6e-9 along the edge
// lies beyond 1e-9 of its pcurve's start yet within 1e-9 of its curve's.
TEST(ImprintEndVertex, AnEndTheEdgeSplitFindsTooNearAnEdgeEndTakesNoVertex) {
    auto fixture = square_face(4.0);
    namespace nurbs = geometry::dim3::nurbs;
    const auto polygon = nurbs::ControlPolygon::from_homogeneous({{0, 0, 0, 1}, {3.9, 0, 0, 1}, {4, 0, 0, 1}});
    const auto fast = nurbs::NurbsCurve::create(2, *polygon, *nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}));
    ASSERT_TRUE(fast.has_value());
    const auto bottom = model::views::edge_at(fixture.model,
                                              fixtures::dart_from_to(fixture.model, fixture.face, {0, 0, 0}, {4, 0, 0})
                                                  .value());
    ASSERT_TRUE(bottom.has_value());
    {
        EditSession session(std::move(fixture.model));
        session.model().edit_edges().get(*bottom)->curve = *fast;
        session.commit_and_expect_cells({4, 4, 1, 1});
        fixture.model = std::move(session.model());
    }
    EditSession session(std::move(fixture.model));
    const auto vertex = imprint_end_vertex(session.edit(), fixture.face, {6e-9, 0});
    ASSERT_TRUE(vertex.has_value());
    EXPECT_FALSE(vertex->has_value());
    EXPECT_EQ(session.event_count(), 0u);
    session.commit_and_expect_cells({4, 4, 1, 1});
}

// The numbers of 0- to 3-cells of the model's map.
std::array<std::size_t, 4> cell_counts(const model::Model& model) {
    using topology::Dim;
    const auto& map = model.topology();
    return {map.cells(Dim::Zero).size(), map.cells(Dim::One).size(), map.cells(Dim::Two).size(),
            map.cells(Dim::Three).size()};
}

// The point of the unit circle about the origin at angle `t` (rad).
Point2 on_unit_circle(double t) { return {std::cos(t), std::sin(t)}; }

// A ring between circles of radius 4 and 1 whose hole's circle is cut at
// the angles 0.5 and 0.5 + 1e-4 rad into a long arc and a short one (the
// arc of a hole's exit between two crossings of a section nearly tangent to
// it), committed; the vertices at the two angles.
struct RingWithShortArc {
    model::Model model;
    topology::FaceKey face;
    std::array<topology::VertexKey, 2> vertices;
};

std::optional<RingWithShortArc> ring_with_short_arc(const std::array<double, 2>& angles) {
    EditSession session;
    const auto face = add_annulus_edit(session.edit(), geometry::dim3::Frame::xyz(), 4.0, 1.0);
    if (!face) return std::nullopt;
    std::array<topology::VertexKey, 2> vertices;
    for (std::size_t k = 0; k < 2; ++k) {
        const auto vertex = imprint_end_vertex(session.edit(), *face, on_unit_circle(angles[k]));
        if (!vertex || !vertex->has_value()) return std::nullopt;
        vertices[k] = **vertex;
    }
    if (!session.model().commit_active_transaction()) return std::nullopt;
    return RingWithShortArc{std::move(session.model()), *face, vertices};
}

// 5e-10 rad along the short arc from one of its vertices, an end lies
// within 1e-9 of the vertex's corner and 5e-6 of the arc's pcurve from its
// end, so the arc holds it, but within 1e-9 of the end of its circle's
// parameter, where the edge split refuses a cut: it takes the vertex.
// Midway along the arc, the arc is cut.
TEST(ImprintEndVertex, AnEndBesideAVertexOfAShortArcOfAHoleTakesTheVertex) {
    const std::array<double, 2> angles = {0.5, 0.5 + 1e-4};
    struct Row {
        const char* name;
        double angle;
        // The position in `angles` of the vertex the end takes; none where
        // the arc is cut.
        std::optional<std::size_t> vertex;
    };
    const Row rows[] = {
        {"beside the arc's first vertex", angles[0] + 5e-10, 0},
        {"beside the arc's last vertex", angles[1] - 5e-10, 1},
        {"midway along the arc", 0.5 * (angles[0] + angles[1]), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto ring = ring_with_short_arc(angles);
        ASSERT_TRUE(ring.has_value());
        EditSession session(std::move(ring->model));
        const auto before = cell_counts(session.model());
        const Point2 uv = on_unit_circle(row.angle);
        const auto vertex = imprint_end_vertex(session.edit(), ring->face, uv);
        ASSERT_TRUE(vertex.has_value());
        ASSERT_TRUE(vertex->has_value());
        if (row.vertex) {
            EXPECT_EQ(**vertex, ring->vertices[*row.vertex]);
            EXPECT_EQ(session.event_count(), 0u);
            session.commit_and_expect_cells(before);
            continue;
        }
        const auto* record = session.model().vertices().get(**vertex);
        ASSERT_NE(record, nullptr);
        EXPECT_LT(geometry::distance(record->point, Point3{uv.x, uv.y, 0.0}), 1e-9);
        session.commit_and_expect_cells({before[0] + 1, before[1] + 1, before[2], before[3]});
    }
}

// Any other refusal of the edge split fails the call: here the face across
// the shared edge stores its pcurve half a unit off.
TEST(ImprintEndVertex, AnyOtherEdgeSplitRefusalFails) {
    auto fixture = fixtures::sewn_squares();
    EditSession session(std::move(fixture.model));
    auto* right = session.model().edit_faces().get(fixture.right);
    for (auto& [dart, pcurve] : right->pcurves) {
        if (model::views::edge_at(session.model(), dart) == fixture.edge) pcurve = *pcurve.translated(0.5, 0.0);
    }
    const auto left_uv = *session.model().faces().get(fixture.left)->surface.param_at({1, 0.5, 0});
    const auto vertex = imprint_end_vertex(session.edit(), fixture.left, left_uv);
    ASSERT_FALSE(vertex.has_value());
    const auto* failed = vertex.error().get_if<FaceImprintSplitError::EdgeSplitFailed>();
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->error.is<FaceEdgeSplitError::PointOffPcurve>());
}

}  // namespace
}  // namespace vorel::builders::faces
