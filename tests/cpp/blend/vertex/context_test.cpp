/*
 * Tests VertexContext, the view of a blend network from one of its vertices through which a
 * treatment asks about the edges and faces nearby. The questions are which way an edge leaves the
 * vertex, whether the edge ends there, which side of the edge a face is on, and where a rail meets
 * an unselected edge beside it. Most tests build a corner from a block or the slot solid and ask
 * from one or more of its vertices. Answers are compared with coordinates worked out by hand, and
 * refusals by their full text, which often names the vertex.
 */
#include "blend/vertex/context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "blend/vertex/vertex_fixtures.h"
#include "builders/edges/operations.h"
#include "geometry/dim3/ellipse.h"
#include "model/edit/model_edit.h"
#include "modeling/edges.h"

namespace vorel::builders::blend::vertex::blend {
namespace {

using fixtures::Corner;
using geometry::Point3;
using geometry::Vector3;
using section::edge_section::SectionShape;

std::string text_of(const BlendError& error) { return error.display(); }

std::string key_text(topology::VertexKey key) { return key.debug(); }

// Compares directions component by component, so a failure shows which one is off. The overload
// below compares points by their distance.
void expect_near(const Vector3& a, const Vector3& b, double tolerance = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expect_near(const Point3& a, const Point3& b, double tolerance = 1e-12) {
    EXPECT_NEAR(geometry::distance(a, b), 0.0, tolerance);
}

// The context of `corner`'s network at the vertex at `at`.
VertexContext context_at(const Corner& corner, const Point3& at) {
    // Finds the vertex by its key and passes both the vertex and its index in the network, which
    // have to agree. If there is no such vertex, the failure is recorded and the corner's own
    // context is returned so that the test can go on.
    const auto key = builders::blend::fixtures::vertex_at(corner.model, at);
    for (std::size_t k = 0; k < corner.network.vertices.size(); ++k) {
        if (corner.network.vertices[k].key == key) {
            return {corner.model, corner.network, corner.sections, corner.network.vertices[k], k};
        }
    }
    ADD_FAILURE() << "the vertex is not in the network";
    return corner.context();
}

// The two straight top edges and the tangent arc between them of the slot
// solid, all selected: its straight edge (0,0,1)-(2,0,1) continues into the
// quarter arc about (2,1,1) that ends at (3,1,1).
std::unique_ptr<Corner> slot_top() {
    model::Model model = builders::blend::fixtures::slot_solid();
    // The keys are looked up before the model is moved into the corner. They still name the same
    // edges there, and the tests look the edges up again in the moved model.
    const auto straight = builders::blend::fixtures::edge_between(model, {0, 0, 1}, {2, 0, 1});
    const auto arc = builders::blend::fixtures::edge_between(model, {2, 0, 1}, {3, 1, 1});
    return fixtures::corner_of(std::move(model), {straight, arc}, {2, 0, 1});
}

// Finds an edge's place in the network by its key, so the tests do not depend on the order in
// which the network stores its edges. An edge that is not found records a failure and gives index
// 0.
std::size_t edge_index(const Corner& corner, topology::EdgeKey key) {
    for (std::size_t k = 0; k < corner.network.edges.size(); ++k) {
        if (corner.network.edges[k].key == key) return k;
    }
    ADD_FAILURE() << "the edge is not in the network";
    return 0;
}

// Two directions are asked for: the tangent at the vertex and the chord towards the other end.
// They agree on a straight edge and differ on the arc, and each edge is asked from both of its
// ends, so a sign taken from the curve's own direction would fail at one of them.
TEST(VertexContext, LeavingDirectionsPointAwayFromTheVertex) {
    const auto slot = slot_top();
    const auto straight = edge_index(*slot, builders::blend::fixtures::edge_between(slot->model, {0, 0, 1}, {2, 0, 1}));
    const auto arc = edge_index(*slot, builders::blend::fixtures::edge_between(slot->model, {2, 0, 1}, {3, 1, 1}));
    // The arc's chord runs from (2, 0, 1) to (3, 1, 1), so its unit direction has two components
    // of about 0.707.
    const double half = std::sqrt(0.5);
    struct Case {
        const char* name;
        std::size_t edge;
        Point3 vertex;
        Vector3 tangent;
        Vector3 chord;
    };
    const std::vector<Case> cases{
        {"straight edge at its far end", straight, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}},
        {"straight edge at the arc", straight, {2, 0, 1}, {-1, 0, 0}, {-1, 0, 0}},
        {"arc at the straight edge", arc, {2, 0, 1}, {1, 0, 0}, {half, half, 0}},
        {"arc at its far end", arc, {3, 1, 1}, {0, -1, 0}, {-half, -half, 0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const VertexContext context = context_at(*slot, row.vertex);
        expect_near(context.tangent_leaving(row.edge), row.tangent);
        expect_near(context.leaving(row.edge), row.chord);
        // The vertex is the end of the curve exactly when the curve's end
        // point is the vertex.
        const auto& curve = slot->network.edges[row.edge].curve;
        // Worked out from the curve's geometry alone, so it checks the network's record of the
        // ends independently.
        const bool at_end = geometry::distance(curve.curve.point_at(curve.interval.end.value), row.vertex) < 1e-12;
        EXPECT_EQ(context.end_of(row.edge), at_end);
    }
}

// The rim of a cylinder is a closed circle without vertices, so the question whether it ends at a
// vertex has to be answered with no and must not read ends that are absent.
TEST(VertexContext, AnEdgeWithoutEndsEndsNowhere) {
    auto cylinder = modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), 2.0, 3.0).value();
    topology::EdgeKey top;
    for (const auto& [key, edge] : cylinder.model.edges()) {
        const auto* circle = edge.curve.get_if<geometry::dim3::Circle>();
        // The cylinder has a circle at each end, and the upper one has its centre at the full
        // height of 3.
        if (circle != nullptr && circle->plane.frame.origin.z == 3.0) top = key;
    }
    const auto network = network::capture(cylinder.model, std::vector{top}, {}).value();
    // Makes sure that the edge really has no ends, which is the condition this test is about.
    ASSERT_FALSE(network.edges[0].ends.has_value());
    const network::NetworkVertex nowhere{};
    const VertexContext context{cylinder.model, network, {}, nowhere, 0};
    EXPECT_FALSE(context.end_of(0));
}

// A side is the position of the face in the edge's pair of faces, and it also selects the rail on
// that face.
TEST(VertexContext, SideOnNamesTheSideOfEachFaceOfTheEdge) {
    const auto corner = fixtures::box_corner(fixtures::block(1, 2, 3), {{{0, 0, 0}, {1, 0, 0}}}, {0, 0, 0},
                                             BlendKind::Round, 0.25);
    const VertexContext context = corner->context();
    const auto& faces = corner->network.edges[0].faces;
    EXPECT_EQ(context.side_on(0, faces[0].face), 0);
    EXPECT_EQ(context.side_on(0, faces[1].face), 1);
    // The face at x = 1 touches the edge only at its far end and is neither of the two faces
    // beside it, so it has no side.
    const auto far = builders::blend::fixtures::face_where(corner->model, [](const Point3& p) { return p.x == 1.0; });
    const auto missing = context.side_on(0, far);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(text_of(missing.error()),
              "the blend planned an inconsistent surgery: a blend's face is missing from the ring around its end");
}

TEST(VertexContext, StraightAndPlaneReadTheNeighbours) {
    // A selected edge at each end of the edge (0,0,0)-(10,0,0), so that one
    // of its two ends sees its curve run towards it.
    const auto corner = fixtures::box_corner(fixtures::block(10, 4, 3),
                                             {{{0, 0, 0}, {0, 4, 0}}, {{10, 0, 0}, {10, 4, 0}}}, {0, 0, 0},
                                             BlendKind::Bevel, 0.5);
    // This edge is not selected. It joins the two selected ones, so both of its ends are vertices
    // of the network.
    const auto beside = builders::blend::fixtures::edge_between(corner->model, {0, 0, 0}, {10, 0, 0});
    // The direction must lead away from the vertex that asks, so the far end expects -x for the
    // same edge.
    for (const auto& [at, direction] :
         std::vector<std::pair<Point3, Vector3>>{{{0, 0, 0}, {1, 0, 0}}, {{10, 0, 0}, {-1, 0, 0}}}) {
        const auto found = context_at(*corner, at).straight(beside);
        ASSERT_TRUE(found.has_value());
        expect_near(found->direction, direction);
        EXPECT_NEAR(found->length, 10.0, 1e-12);
    }
    const auto bottom = builders::blend::fixtures::face_where(corner->model,
                                                              [](const Point3& p) { return p.z == 0.0; });
    const auto plane = corner->context().plane(bottom);
    ASSERT_TRUE(plane.has_value());
    // The frame's normal may point up or down, so only its size along z is compared.
    EXPECT_NEAR(std::abs(plane->frame.z_dir.z), 1.0, 1e-12);
    EXPECT_NEAR(plane->frame.origin.z, 0.0, 1e-12);

    const auto slot = slot_top();
    const auto arc = builders::blend::fixtures::edge_between(slot->model, {2, 0, 1}, {3, 1, 1});
    // The arc begins at this very vertex, but a curved edge has no single direction to return, so
    // it is refused.
    const auto curved = slot->context().straight(arc);
    ASSERT_FALSE(curved.has_value());
    const std::string key = key_text(slot->vertex().key);
    EXPECT_EQ(text_of(curved.error()), "vertex " + key + " is not supported: an edge around it is not straight");
    // Goes round the ring and passes over the planar faces, so what is asked about is the curved
    // wall under the arc.
    for (const auto& slot_ring : slot->vertex().ring) {
        if (slot->model.faces().get(slot_ring.face)->surface.get_if<geometry::dim3::Plane>() != nullptr) continue;
        const auto wall = slot->context().plane(slot_ring.face);
        ASSERT_FALSE(wall.has_value());
        EXPECT_EQ(text_of(wall.error()), "vertex " + key + " is not supported: a face around it is not planar");
    }
}

// The selected edge runs along y from the origin, and its rail in the bottom face has to meet the
// x edge, which is 10 long. A landing must lie inside that edge, clear of both ends.
TEST(VertexContext, LandFindsWhereARailMeetsTheEdgeBeside) {
    auto corner = fixtures::box_corner(fixtures::block(10, 4, 3), {{{0, 0, 0}, {0, 4, 0}}}, {0, 0, 0}, BlendKind::Bevel,
                                       0.5);
    const auto beside = builders::blend::fixtures::edge_between(corner->model, {0, 0, 0}, {10, 0, 0});
    const auto bottom = builders::blend::fixtures::face_where(corner->model,
                                                              [](const Point3& p) { return p.z == 0.0; });
    // The side is looked up from the face, because which of the two faces comes first is up to the
    // network.
    const int side = corner->context().side_on(0, bottom).value();
    const std::string key = key_text(corner->vertex().key);
    const std::string runs_off = "the blend does not fit at vertex " + key + ": a rail runs off the edge beside it";
    const std::string misses = "vertex " + key + " is not supported: a rail does not meet the edge beside it";
    // A line parallel to y that crosses the edge beside at the given x.
    const auto across_at = [](double x) { return fixtures::line_through({x, 0, 0}, {0, 1, 0}); };
    // A row has either a landing or the text of a refusal. An empty shape leaves the section's
    // shape as it is.
    struct Case {
        const char* name;
        geometry::dim3::Curve rail;
        std::optional<SectionShape> shape;
        std::optional<Point3> landing;
        std::string refusal;
    };
    // The slanted rail passes through (2, 2, 0) along (-1, 1, 0) and reaches y = 0 two steps
    // backwards, at x = 4, so a rail counts as an unbounded line. For a wall chamfer the offset
    // from the vertex decides instead: its rail crosses at x = 0, yet the landing is at x = 5.
    const std::vector<Case> cases{
        {"in the middle", across_at(5.0), std::nullopt, Point3{5, 0, 0}, ""},
        {"slanted rail", fixtures::line_through({2, 2, 0}, {-1, 1, 0}), std::nullopt, Point3{4, 0, 0}, ""},
        {"a hair from the vertex", across_at(0.00001), std::nullopt, std::nullopt, runs_off},
        {"a hair from the far end", across_at(10.0 - 0.00001), std::nullopt, std::nullopt, runs_off},
        {"beyond the far end", across_at(12.0), std::nullopt, std::nullopt, runs_off},
        {"behind the vertex", across_at(-1.0), std::nullopt, std::nullopt, runs_off},
        {"parallel to the edge", fixtures::line_through({0, 1, 0}, {1, 0, 0}), std::nullopt, std::nullopt, misses},
        {"passing above the edge", fixtures::line_through({5, 0, 0.1}, {0, 1, 0}), std::nullopt, std::nullopt, misses},
        {"not a line", geometry::dim3::Circle{geometry::dim3::Plane{geometry::dim3::Frame::xyz()}, 5.0}, std::nullopt,
         std::nullopt, misses},
        {"wall chamfer along the edge", across_at(0.0),
         SectionShape::WallChamfer{.offsets = {Vector3{5, 0, 0}, Vector3{5, 0, 0}}}, Point3{5, 0, 0}, ""},
        {"wall chamfer off the edge", across_at(0.0),
         SectionShape::WallChamfer{.offsets = {Vector3{5, 0, 0.001}, Vector3{5, 0, 0.001}}}, std::nullopt, misses},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows change one shared section in place. The rail is replaced each time, but a shape
        // stays for the rows after it, so the rows with a wall chamfer have to come last.
        corner->sections[0].rails[side] = row.rail;
        if (row.shape) corner->sections[0].shape = *row.shape;
        const auto found = corner->context().land(0, side, beside);
        if (row.landing) {
            ASSERT_TRUE(found.has_value()) << found.error().display();
            expect_near(*found, *row.landing, 1e-12);
        } else {
            ASSERT_FALSE(found.has_value());
            EXPECT_EQ(text_of(found.error()), row.refusal);
        }
    }
    const auto up = builders::blend::fixtures::edge_between(corner->model, {0, 0, 0}, {0, 0, 3});
    // The loop leaves its last rail and shape behind, so the section is made anew before the other
    // side is tested.
    corner->sections[0] = fixtures::planar_section(corner->model, corner->network.edges[0], BlendKind::Bevel, 0.5);
    // The sides are 0 and 1, so this is the one that is not on the bottom face. Its rail lies 0.5
    // up the wall, the amount of the bevel, and that is where it meets the upright edge.
    const int other = 1 - side;
    const auto upward = corner->context().land(0, other, up);
    ASSERT_TRUE(upward.has_value());
    expect_near(*upward, {0, 0, 0.5});
}

// A circular edge of radius 2 about the origin in z = 0, stored as an
// ellipse of equal radii, whose angles run over [0, 2pi): between its
// angles 6.0 and 6.5 its interval is [6.0, 6.5], across angle 0.
model::views::Shape<model::views::EdgeTag> ellipse_edge() {
    // A full turn is about 6.283, so the end angle 6.5 is the same point as angle 0.217. Read that
    // way the end would come before the start, which makes this edge a test of how angles are
    // brought into its interval.
    const geometry::dim3::Ellipse ellipse{geometry::dim3::Frame::xyz(), 2.0, 2.0};
    model::Model model;
    const auto key = model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::EdgeKey, builders::EdgeCreationError> {
            return builders::edges::add_edge_edit(edit, ellipse.point_at(6.0), ellipse.point_at(6.5), ellipse);
        });
    EXPECT_TRUE(key.has_value());
    return {std::move(model), *key};
}

// Reads the trimmed curve through the edge's view, starting from the dart stored with the edge, so
// the interval is the one the model itself gives.
geometry::dim3::TrimmedCurve curve_of(const model::views::Shape<model::views::EdgeTag>& edge) {
    return model::views::EdgeCore(edge.model, edge.key, edge.model.edges().get(edge.key)->dart)
        .classify()
        .core()
        .trimmed_curve();
}

TEST(VertexContext, OnEdgeAcceptsPointsStrictlyInsideTheEdge) {
    const auto ellipse = ellipse_edge();
    // A circular arc of radius 2 across angle pi, on [3.0, 3.5].
    const auto arc = modeling::arc_with(geometry::dim3::Frame::xyz(), 2.0, 3.0, 3.5).value();
    // Straight, 4 long and at height 5, so its rows check plain positions without any angle to
    // wrap.
    const auto line = modeling::line_with({0, 0, 5}, {4, 0, 5}).value();
    // Checks the premise of the rows below: both intervals must span 0.5 and cross the angle where
    // a computed angle jumps. If the edges were stored otherwise, the rows would no longer test
    // the crossing.
    for (const auto& [edge, start] : {std::pair{&ellipse, 6.0}, std::pair{&arc, 3.0}}) {
        const auto interval = curve_of(*edge).interval;
        ASSERT_NEAR(interval.start.value, start, 1e-12);
        ASSERT_NEAR(interval.end.value, start + 0.5, 1e-12);
    }
    // At angle 0.1 the point belongs to 0.1 + 6.283 = 6.383 on the interval from 6.0 to 6.5, about
    // 0.77 of the way along.
    const auto on_ellipse = [](double t) { return Point3{2 * std::cos(t), 2 * std::sin(t), 0}; };
    const auto on_circle = [](double t) { return Point3{2 * std::cos(t), 2 * std::sin(t), 0}; };
    const network::BlendNetwork network;
    // The point is checked against the edge alone, so an empty network and a default vertex are
    // enough. The vertex key appears only in the text of the refusals.
    const network::NetworkVertex vertex{.ring = {}, .key = topology::VertexKey{}, .point = {}, .corner_cut = false};
    const std::string key = key_text(vertex.key);
    const std::string runs_off = "the blend does not fit at vertex " + key + ": a rail runs off the edge beside it";
    const std::string misses = "vertex " + key + " is not supported: a rail does not meet the edge beside it";
    // An empty refusal means that the point must be accepted. The edge is held by pointer, since
    // each edge comes with its own model.
    struct Case {
        const char* name;
        const model::views::Shape<model::views::EdgeTag>* edge;
        Point3 point;
        std::string refusal;
    };
    // A point off the curve is said to miss the edge, while a point on the curve but outside the
    // interval, or too near one of its ends, runs off it. An angle of 1e-6 on radius 2 is only
    // 2e-6 from the end, which is too near, and the end itself is refused as well. Angle 1.0
    // corresponds to 7.283, beyond 6.5.
    const std::vector<Case> cases{
        {"ellipse past angle 0 (u about 0.77)", &ellipse, on_ellipse(0.1), ""},
        {"ellipse before angle 0", &ellipse, on_ellipse(6.1), ""},
        {"ellipse a hair from its start", &ellipse, on_ellipse(6.0 + 1e-6), runs_off},
        {"ellipse at its end", &ellipse, on_ellipse(6.5), runs_off},
        {"ellipse beyond the arc", &ellipse, on_ellipse(1.0), runs_off},
        {"off the ellipse", &ellipse, Point3{2.001, 0, 0}, misses},
        {"circle past angle pi", &arc, on_circle(3.3), ""},
        {"circle a hair before its end", &arc, on_circle(3.5 - 1e-6), runs_off},
        {"circle beyond the arc", &arc, on_circle(0.0), runs_off},
        {"line middle", &line, Point3{1, 0, 5}, ""},
        {"line a hair from its end", &line, Point3{4 - 1e-5, 0, 5}, runs_off},
        {"line past its start", &line, Point3{-1, 0, 5}, runs_off},
        {"off the line", &line, Point3{1, 0.001, 5}, misses},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The context is built on the row's own model, because the edge key has a meaning only
        // there.
        const VertexContext context{row.edge->model, network, {}, vertex, 0};
        const auto checked = context.on_edge(row.edge->key, row.point);
        if (row.refusal.empty()) {
            EXPECT_TRUE(checked.has_value()) << checked.error().display();
        } else {
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(text_of(checked.error()), row.refusal);
        }
    }
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::blend
