/*
 * Checks capture(), which turns selected edges and corner-cut vertices of a model into a
 * BlendNetwork, or refuses them with an error. In a network, an edge's ends are indices into the
 * vertex list, and a ring slot's mark is an index into the selected edges; the tests follow these
 * links in both directions. The helpers read faces and edges straight from the model's views,
 * which gives a second source to compare each ring with. Sheets, a free face and a split cylinder
 * supply the refusals and the special rings.
 */
#include "blend/network/network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "blend/blend_fixtures.h"
#include "builders/solids/profile_extrusion.h"
#include "model/views/profile.h"
#include "modeling/faces.h"
#include "topology/embedding/walk.h"
#include "topology/gmap.h"

namespace vorel::builders::blend::network {
namespace {

using fixtures::box;
using fixtures::edge_between;
using fixtures::serialized;
using fixtures::vertex_at;
using geometry::Point3;
using model::Model;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

// Collects into a set, so a face that the view yields more than once counts once. The key must be
// live, because the lookup is dereferenced directly.
std::set<FaceKey> faces_at(const Model& model, VertexKey key) {
    std::set<FaceKey> faces;
    for (const auto& face : model::views::Vertex(model, key, model.vertices().get(key)->dart).faces()) {
        faces.insert(face.key());
    }
    return faces;
}

// The edge counterpart of faces_at, with the same need for a live key.
std::set<EdgeKey> edges_at(const Model& model, VertexKey key) {
    std::set<EdgeKey> edges;
    for (const auto& edge : model::views::Vertex(model, key, model.vertices().get(key)->dart).edges()) {
        edges.insert(edge.core().key());
    }
    return edges;
}

std::set<EdgeKey> edges_of(const Model& model, FaceKey face) {
    std::set<EdgeKey> edges;
    for (const auto& edge : model.face_unchecked(face).edges()) edges.insert(edge.core().key());
    return edges;
}

// The key must be among the captured vertices. The result refers into network.vertices, so the
// network has to outlive it.
const NetworkVertex& vertex_in(const BlendNetwork& network, VertexKey key) {
    const auto found = std::ranges::find(network.vertices, key, &NetworkVertex::key);
    EXPECT_NE(found, network.vertices.end());
    return *found;
}

// The ring of a corner of a box: every face and edge at the vertex once, and
// each slot's face bounded by the slot's edge and the next slot's edge.
void expect_box_corner_ring(const Model& model, const NetworkVertex& vertex) {
    // Three faces and three edges meet at a box corner, hence three slots. The check is fatal
    // because the loop below would otherwise walk a ring of the wrong size.
    ASSERT_EQ(vertex.ring.size(), 3U);
    std::set<FaceKey> faces;
    std::set<EdgeKey> edges;
    for (std::size_t k = 0; k < vertex.ring.size(); ++k) {
        const auto& slot = vertex.ring[k];
        // The modulo closes the ring: after slot 2 comes slot 0, so the last face is checked
        // against the first slot's edge.
        const auto& next = vertex.ring[(k + 1) % vertex.ring.size()];
        faces.insert(slot.face);
        edges.insert(slot.edge_key);
        const auto bounding = edges_of(model, slot.face);
        EXPECT_TRUE(bounding.contains(slot.edge_key));
        EXPECT_TRUE(bounding.contains(next.edge_key));
    }
    // The ring has three slots, so matching the three faces and three edges at the vertex also
    // rules out one that is listed twice.
    EXPECT_EQ(faces, faces_at(model, vertex.key));
    EXPECT_EQ(edges, edges_at(model, vertex.key));
}

TEST(BlendNetwork, BoxCornerRingHasThreeSlotsAndMarksTheSelectedEdge) {
    const Model model = box();
    const EdgeKey edge = edge_between(model, {0, 0, 0}, {1, 0, 0});
    // The second argument lists the selected edges, the third the vertices to be cut as corners;
    // here there are none of the latter.
    const auto network = capture(model, std::vector{edge}, {});
    ASSERT_TRUE(network.has_value()) << network.error().display();
    ASSERT_EQ(network->edges.size(), 1U);
    // Both ends of the edge are registered although no vertex was passed in.
    ASSERT_EQ(network->vertices.size(), 2U);
    const auto& captured = network->edges.front();
    EXPECT_EQ(captured.key, edge);
    EXPECT_NE(captured.faces[0].face, captured.faces[1].face);
    ASSERT_TRUE(captured.ends.has_value());
    // Ties the order of the ends to the curve: `first` is the index of the vertex where the
    // curve's interval starts.
    EXPECT_EQ(network->vertices[captured.ends->first].point,
              captured.curve.curve.point_at(captured.curve.interval.start.value));
    for (const auto& vertex : network->vertices) {
        SCOPED_TRACE(vertex.key.index);
        EXPECT_FALSE(vertex.corner_cut);
        expect_box_corner_ring(model, vertex);
        const auto marked = std::ranges::count_if(vertex.ring,
                                                  [](const RingSlot& slot) { return slot.edge.has_value(); });
        // Only one of the three edges at either end is selected, so two slots must stay without a
        // mark.
        EXPECT_EQ(marked, 1);
        for (const auto& slot : vertex.ring) {
            if (slot.edge) {
                EXPECT_EQ(slot.edge_key, edge);
            }
        }
    }
}

TEST(BlendNetwork, VertexEndingTwoSelectedEdgesIsRegisteredOnce) {
    const Model model = box();
    const VertexKey corner = vertex_at(model, {0, 0, 0});
    std::vector<EdgeKey> edges{edge_between(model, {0, 0, 0}, {1, 0, 0}), edge_between(model, {0, 0, 0}, {0, 2, 0})};
    // The marks read from the ring at the end are used as positions in this list, so its order
    // must stay fixed from here on.
    std::ranges::sort(edges);
    const auto network = capture(model, edges, {});
    ASSERT_TRUE(network.has_value()) << network.error().display();
    // Two edges have four ends, and the shared corner accounts for two of them: 4 - 1 = 3
    // vertices.
    EXPECT_EQ(network->vertices.size(), 3U);
    std::vector<std::size_t> at_corner;
    for (const auto& edge : network->edges) {
        ASSERT_TRUE(edge.ends.has_value());
        // The corner may be the start of one edge and the end of the other, so both ends are
        // looked at.
        const auto [start, end] = *edge.ends;
        if (network->vertices[start].key == corner) at_corner.push_back(start);
        if (network->vertices[end].key == corner) at_corner.push_back(end);
    }
    ASSERT_EQ(at_corner.size(), 2U);
    // Equal indices show that the two edges share a single entry, not two entries with the same
    // key.
    EXPECT_EQ(at_corner[0], at_corner[1]);
    std::set<std::size_t> marks;
    for (const auto& slot : vertex_in(*network, corner).ring) {
        if (slot.edge) {
            marks.insert(*slot.edge);
            // The mark and the slot's edge key have to name the same selected edge.
            EXPECT_EQ(slot.edge_key, edges[*slot.edge]);
        }
    }
    EXPECT_EQ(marks, (std::set<std::size_t>{0, 1}));
}

TEST(BlendNetwork, FullCircleEdgeHasNoEndsAndRegistersNoVertex) {
    const Model model = modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), 2.0, 3.0).value().model;
    std::vector<EdgeKey> circles;
    for (const auto& [key, edge] : model.edges()) {
        // Picks the edges by curve type. In the plain cylinder these are the bottom and top
        // circles, which have no vertex to end on.
        if (edge.curve.get_if<geometry::dim3::Circle>() != nullptr) circles.push_back(key);
    }
    ASSERT_EQ(circles.size(), 2U);
    const auto network = capture(model, circles, {});
    ASSERT_TRUE(network.has_value()) << network.error().display();
    EXPECT_TRUE(network->vertices.empty());
    ASSERT_EQ(network->edges.size(), 2U);
    for (const auto& edge : network->edges) {
        EXPECT_FALSE(edge.ends.has_value());
        // A full circle still has two different faces beside it, the wall and a cap.
        EXPECT_NE(edge.faces[0].face, edge.faces[1].face);
        // The absolute value lets the interval run in either direction; its span has to be one
        // full turn.
        EXPECT_NEAR(std::abs(edge.curve.interval.end.value - edge.curve.interval.start.value), 2 * std::numbers::pi,
                    1e-12);
    }
}

TEST(BlendNetwork, CornerCutVertexHasAnUnmarkedRing) {
    const Model model = box();
    const VertexKey corner = vertex_at(model, {1, 2, 3});
    const auto network = capture(model, {}, std::vector{corner});
    ASSERT_TRUE(network.has_value()) << network.error().display();
    ASSERT_EQ(network->vertices.size(), 1U);
    const auto& vertex = network->vertices.front();
    EXPECT_TRUE(vertex.corner_cut);
    EXPECT_EQ(vertex.point, (Point3{1, 2, 3}));
    expect_box_corner_ring(model, vertex);
    // The slots still carry their edge keys, but with no edge selected there is nothing for a mark
    // to refer to.
    EXPECT_TRUE(std::ranges::none_of(vertex.ring, [](const RingSlot& slot) { return slot.edge.has_value(); }));
}

TEST(BlendNetwork, CornerCutThatEndsASelectedEdgeIsRefusedAfterTheEdges) {
    const Model model = box();
    const VertexKey corner = vertex_at(model, {0, 0, 0});
    const EdgeKey edge = edge_between(model, {0, 0, 0}, {1, 0, 0});
    // The corner is a valid cut and the edge a valid selection when taken alone; only the
    // combination is refused.
    const auto conflict = capture(model, std::vector{edge}, std::vector{corner});
    ASSERT_FALSE(conflict.has_value());
    EXPECT_EQ(conflict.error(), BlendError(BlendError::CornerCutConflict{corner}));
    EXPECT_EQ(conflict.error().display(),
              "vertex " + corner.debug() + " is a corner-cut target and also ends a selected edge");

    // A stale edge later in the list is met before any corner cut.
    const EdgeKey stale{edge.index + 1000, 1};
    // This call holds two errors, the stale edge and the conflict at the corner, and the one
    // reported shows which check comes first.
    const auto missing = capture(model, std::vector{edge, stale}, std::vector{corner});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), BlendError(BlendError::MissingEdge{stale}));
}

TEST(BlendNetwork, RingFromRotatesTheRing) {
    const Model model = box();
    const VertexKey corner = vertex_at(model, {0, 0, 0});
    const auto network = capture(model, {}, std::vector{corner});
    ASSERT_TRUE(network.has_value());
    const auto& ring = network->vertices.front().ring;
    // Starting at 0 or at the ring's size gives the same ring, as the latter is one full turn.
    // Starting at 1 turns slots 0, 1, 2 into 1, 2, 0. One past the size is refused with an
    // exception.
    EXPECT_EQ(NetworkVertex::ring_from(ring, 0), ring);
    EXPECT_EQ(NetworkVertex::ring_from(ring, ring.size()), ring);
    const auto rotated = NetworkVertex::ring_from(ring, 1);
    ASSERT_EQ(rotated.size(), ring.size());
    for (std::size_t k = 0; k < ring.size(); ++k) EXPECT_EQ(rotated[k], ring[(k + 1) % ring.size()]);
    EXPECT_ANY_THROW((void)NetworkVertex::ring_from(ring, ring.size() + 1));
}

// An open sheet of two faces extruded from the polyline (0,0,0)-(1,0,0)-(1,1,0).
Model open_sheet() {
    const std::array<Point3, 3> points{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
    const auto profile = modeling::polyline_with(points).value();
    // The record belongs to profile.model, and so does the view built on it, so `profile` has to
    // stay alive through the extrusion.
    const auto* record = profile.model.profiles().get(profile.key);
    return solids::extrude_profile(model::views::Profile(profile.model, record->dart), {0, 0, 1}).value().model;
}

// The bounded edge between two points that lies on a face.
EdgeKey face_edge_between(const Model& model, const Point3& a, const Point3& b) {
    for (const auto& [key, edge] : model.edges()) {
        const auto classified = model::views::EdgeCore(model, key, edge.dart).classify();
        const auto* bounded = classified.bounded();
        // Closed edges have no two ends to compare, and edges without a face are passed over.
        // Otherwise a wire edge lying between the same points could be returned in place of the
        // face's edge.
        if (bounded == nullptr || classified.core().faces().empty()) continue;
        const auto [start, end] = bounded->vertices();
        const Point3 p = model.vertices().get(start.key())->point;
        const Point3 q = model.vertices().get(end.key())->point;
        if ((p == a && q == b) || (p == b && q == a)) return key;
    }
    ADD_FAILURE() << "no face edge between the points";
    return {};
}

// Finds a vertex by exact position, but passes over one that touches no face, even if it lies at
// the same point.
VertexKey face_vertex_at(const Model& model, const Point3& p) {
    for (const auto& [key, vertex] : model.vertices()) {
        if (vertex.point == p && !faces_at(model, key).empty()) return key;
    }
    ADD_FAILURE() << "no face vertex at the point";
    return {};
}

// One refused selection. The row holds its own model, so the keys beside it can be used without
// the scene they were read from.
struct RefusalRow {
    const char* name;
    Model model;
    std::vector<EdgeKey> edges;
    std::vector<VertexKey> corner_cuts;
    std::string sentence;
};

std::vector<RefusalRow> refusal_rows() {
    std::vector<RefusalRow> rows;
    {
        Model sheet = open_sheet();
        // The upright edge where the two faces of the sheet join. It does have a face on either
        // side, so what it lacks is a solid.
        const EdgeKey shared = face_edge_between(sheet, {1, 0, 0}, {1, 0, 1});
        rows.push_back({"edge of an open sheet",
                        sheet,
                        {shared},
                        {},
                        "edge " + shared.debug() + " is not supported: its faces bound no solid"});
    }
    {
        Model sheet = open_sheet();
        // A corner at the far end of the first face. Going around it runs into the sheet's open
        // boundary, so no closed ring can be formed.
        const VertexKey free_corner = face_vertex_at(sheet, {0, 0, 0});
        rows.push_back({"vertex on a free boundary",
                        sheet,
                        {},
                        {free_corner},
                        "vertex " + free_corner.debug() + " is not supported: its faces do not close around it"});
    }
    {
        Model square = fixtures::square_face();
        // The square is the model's single face, so this side has no second face across it.
        const EdgeKey free_edge = edge_between(square, {0, 0, 0}, {1, 0, 0});
        rows.push_back(
            {"edge of a free face",
             square,
             {free_edge},
             {},
             "edge " + free_edge.debug() + " is not supported: its two faces are not sewn directly to each other"});
    }
    {
        Model solid = box();
        const VertexKey stale{900, 1};
        rows.push_back({"stale corner cut", solid, {}, {stale}, "vertex " + stale.debug() + " does not exist"});
    }
    return rows;
}

TEST(BlendNetwork, RefusesEdgesAndVerticesItCannotBlend) {
    for (const auto& row : refusal_rows()) {
        SCOPED_TRACE(row.name);
        const std::string before = serialized(row.model);
        const auto network = capture(row.model, row.edges, row.corner_cuts);
        ASSERT_FALSE(network.has_value());
        EXPECT_EQ(network.error().display(), row.sentence);
        // A refused capture has to leave the model's text as it was.
        EXPECT_EQ(serialized(row.model), before);
    }
}

// A cylinder of radius 2 and height 3 whose top circle was given a vertex
// at fraction 0 of its range, where the wall's seam meets it: the circle
// now closes on that vertex.
struct SplitCylinder {
    Model model;
    EdgeKey circle;
    VertexKey vertex;
};

SplitCylinder split_cylinder() {
    const Model cylinder = modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), 2.0, 3.0).value().model;
    EdgeKey top;
    FaceKey cap;
    for (const auto& [key, edge] : cylinder.edges()) {
        const auto* circle = edge.curve.get_if<geometry::dim3::Circle>();
        // Both circles have the same radius, so the height of the circle's plane tells them apart.
        // The exact comparison relies on the cylinder standing on the plane z = 0 with height 3.
        if (circle != nullptr && circle->plane.frame.origin.z == 3.0) top = key;
    }
    for (const auto& [key, face] : cylinder.faces()) {
        // The wall is not a plane and drops out here; of the two caps the height selects the upper
        // one.
        const auto* plane = face.surface.get_if<geometry::dim3::Plane>();
        if (plane != nullptr && plane->frame.origin.z == 3.0) cap = key;
    }
    auto split = modeling::split_boundary_edge_with(cylinder, cap, top, 0.0).value();
    const VertexKey vertex = face_vertex_at(split.model, {2, 0, 3});
    // The vertex was looked up before this line because the model is moved out here. Fraction 0 of
    // a circle of radius 2 around the z axis lies on the x axis, hence (2,0,3). The circle goes on
    // under the key it had before the split.
    return {std::move(split.model), top, vertex};
}

TEST(BlendNetwork, EdgeClosingOnACornerIsRefused) {
    const auto split = split_cylinder();
    // The circle now has a vertex, unlike the full circles captured earlier, but both of its ends
    // are that same vertex.
    const auto network = capture(split.model, std::vector{split.circle}, {});
    ASSERT_FALSE(network.has_value());
    EXPECT_EQ(network.error().display(), "edge " + split.circle.debug() +
                                             " is not supported: it closes on a corner, where its blend would meet "
                                             "itself");
}

TEST(BlendNetwork, RingCrossesAFaceSeamAndListsTheFaceOnce) {
    const auto split = split_cylinder();
    const auto& model = split.model;
    // The wall's seam ends at the vertex: one of its darts lies on an edge
    // cell that a face owns.
    const auto& index = model.embedding_index();
    // In a generalized map the darts of a vertex are those reached through the involutions 1, 2
    // and 3, leaving out 0, which leads to the other end of an edge.
    static constexpr std::array<std::size_t, 3> around_vertex{1, 2, 3};
    bool meets_seam = false;
    auto orbit = model.topology().orbit(model.vertices().get(split.vertex)->dart, around_vertex);
    while (const auto dart = orbit.next()) {
        const auto owner = index.owner(topology::Dim::One, *dart);
        // An edge cell that is a real edge of the model is not owned by a face. Finding a face as
        // owner therefore means that the dart lies on the seam, inside the wall's surface.
        meets_seam = meets_seam || (owner && owner->dimension() == topology::Dim::Two);
    }
    // Makes sure the scene is the intended one: without a seam at the vertex, the ring below would
    // say nothing about crossing one.
    ASSERT_TRUE(meets_seam);

    const auto network = capture(model, {}, std::vector{split.vertex});
    ASSERT_TRUE(network.has_value()) << network.error().display();
    const auto& ring = network->vertices.front().ring;
    // Wall and cap give one slot each. The wall is met on both sides of its seam, but that must
    // not produce a third slot.
    ASSERT_EQ(ring.size(), 2U);
    EXPECT_NE(ring[0].face, ring[1].face);
    EXPECT_EQ((std::set<FaceKey>{ring[0].face, ring[1].face}), faces_at(model, split.vertex));
    // The circle leaves the vertex and comes back to it, so it is the edge in both slots, and the
    // seam is in neither.
    for (const auto& slot : ring) EXPECT_EQ(slot.edge_key, split.circle);
}

}  // namespace
}  // namespace vorel::builders::blend::network
