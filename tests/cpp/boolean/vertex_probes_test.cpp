/*
 * Checks the probes that look for contact between a vertex and another vertex, an edge or a face,
 * and the search for a vertex that a point narrowly misses. Test points are planted in a session's
 * model as the start vertices of free edges, and the probes are then called with the keys of those
 * vertices. The face tests share a fixture holding a unit block and the keys of its top face and
 * one corner. Face probes also take a trim cache, which fills only when a trim domain is needed,
 * and one test relies on that to show the order of the steps inside the probe.
 */
#include "boolean/vertex_probes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "boolean/operand.h"
#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "model/views/edge.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
using fixtures::EditSession;
using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

constexpr double pi = std::numbers::pi;

// The key must name a live edge, as the looked-up record is dereferenced unchecked to get the dart
// the view starts from.
model::views::EdgeCore edge_view(const model::Model& model, EdgeKey edge) {
    return model::views::EdgeCore(model, edge, model.edges().get(edge)->dart);
}

// The vertex at the start of a fresh free edge from `at`.
VertexKey vertex_at(EditSession& session, const Point3& at) {
    // The edge rises 10 in z, so its far end stays well away from the geometry near the probed
    // point. Each call adds another edge to the session's model.
    const EdgeKey edge = fixtures::free_edge(session.edit(), at, {at.x, at.y, at.z + 10.0});
    return edge_view(session.model(), edge).vertices().front().key();
}

// Requires exactly one contact, so a probe that reports the same point twice fails too.
bool is_point_contact(const std::vector<Contact>& contacts, const Point3& at) {
    return contacts.size() == 1 && contacts[0] == Contact(Contact::Point{at, false});
}

// The limit itself counts as contact: a gap of exactly 0.25 meets, while the next double above
// 0.25 does not. The expected contact point is the first vertex's position, not a midpoint between
// the two.
TEST(VertexProbes, VertexPairsMeetWithinTheTolerance) {
    EditSession session;
    const double tol = 0.25;
    const VertexKey origin = vertex_at(session, {0, 0, 0});
    const VertexKey exactly = vertex_at(session, {tol, 0, 0});
    const VertexKey beyond = vertex_at(session, {std::nextafter(tol, 1.0), 0, 0});
    EXPECT_TRUE(is_point_contact(probe_vertex_vertex(session.model(), origin, exactly, tol), {0, 0, 0}));
    EXPECT_TRUE(probe_vertex_vertex(session.model(), origin, beyond, tol).empty());
    // The key shares origin's index but not the rest of its identity, so it must be refused by an
    // exception rather than reported as no contact.
    EXPECT_THROW((void)probe_vertex_vertex(session.model(), origin, VertexKey{origin.index, 99}, tol),
                 support::InternalFailure);
}

TEST(VertexProbes, VertexEdgeTestsTheEdgesOwnStretch) {
    EditSession session;
    const double tol = 1e-6;
    const EdgeKey line = fixtures::free_edge(session.edit(), {0, 0, 0}, {1, 0, 0});
    // The arc from angle pi to 2pi: its interval lies past pi, where the
    // curve's own parameter of a point never does.
    const EdgeKey arc = *edges::add_edge_edit(session.edit(), {-1, 0, 5}, {1, 0, 5},
                                              dim3::Circle{{dim3::Frame::from_xy({0, 0, 5}, {1, 0, 0}, {0, 1, 0})},
                                                           1.0});
    // Pins the setup the arc rows depend on. With the interval at [pi, 2pi], the point (0, -1, 5)
    // sits at 3pi/2, inside it, though the curve's own parameter would be -pi/2; (0, 1, 5) sits at
    // pi/2, outside it. A probe that did not shift by a whole turn would miss the first.
    const auto interval = edge_view(session.model(), arc).parameter_interval();
    ASSERT_NEAR(interval.min(), pi, 1e-12);
    ASSERT_NEAR(interval.max(), 2.0 * pi, 1e-12);

    struct Row {
        const char* name;
        Point3 at;
        EdgeKey edge;
        bool contact;
    };
    const std::vector<Row> rows = {
        {"inside the line", {0.5, 0, 0}, line, true},
        {"at the end within tolerance", {1.0 + 0.5 * tol, 0, 0}, line, true},
        {"on the extension", {1.0 + 3.0 * tol, 0, 0}, line, false},
        {"off the line", {0.5, 2.0 * tol, 0}, line, false},
        {"on the arc past pi", {0, -1, 5}, arc, true},
        {"on the circle off the arc", {0, 1, 5}, arc, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const VertexKey vertex = vertex_at(session, row.at);
        const auto contacts = probe_vertex_edge(session.model(), vertex, row.edge, tol);
        EXPECT_EQ(contacts.size(), row.contact ? 1u : 0u);
        if (row.contact) {
            // The expected point is the vertex's own position, even for the row half a tolerance
            // past the line's end, where the nearest point of the edge is (1, 0, 0).
            EXPECT_TRUE(is_point_contact(contacts, row.at));
        }
    }
}

// A unit block with extra free vertices beside it, and its top face.
struct FaceFixture {
    EditSession session;
    FaceKey top;
    VertexKey corner;

    FaceFixture() : session(modeling::block_at_with(dim3::Frame::xyz(), 1.0, 1.0, 1.0)->model) {
        const auto& model = session.model();
        // The top face is found by geometry, not by key order: the centre of the top is projected
        // onto each face's surface and evaluated back. Only the plane z = 1 returns it unchanged;
        // the four side planes are 0.5 away and the bottom is 1 away.
        for (const auto& [key, face] : model.faces()) {
            const auto uv = face.surface.param_at({0.5, 0.5, 1.0});
            if (geometry::distance(face.surface.point_at(uv->x, uv->y), {0.5, 0.5, 1.0}) < 1e-12) top = key;
        }
        for (const auto& [key, vertex] : model.vertices()) {
            if (vertex.point == Point3{1, 1, 1}) corner = key;
        }
    }
};

// Lying on the surface within tolerance is not enough, and the trim's boundary does not count as
// inside. The point (1, 0.5, 1) on the rim and the block's own corner therefore both give a
// successful but empty result, not an error.
TEST(VertexProbes, VertexFaceNeedsTheTrimsInside) {
    FaceFixture fixture;
    const double tol = 1e-9;
    struct Row {
        const char* name;
        Point3 at;
        bool contact;
    };
    const std::vector<Row> rows = {
        {"inside", {0.5, 0.25, 1.0}, true},
        {"on the plane outside the trim", {2.0, 0.5, 1.0}, false},
        {"on the boundary", {1.0, 0.5, 1.0}, false},
        {"above the face", {0.5, 0.5, 1.5}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TrimCache trims;
        const VertexKey vertex = vertex_at(fixture.session, row.at);
        const auto contacts = probe_vertex_face(fixture.session.model(), trims, vertex, fixture.top, tol, 1e-10);
        ASSERT_TRUE(contacts.has_value());
        EXPECT_EQ(contacts->size(), row.contact ? 1u : 0u);
    }
    TrimCache trims;
    const auto corner = probe_vertex_face(fixture.session.model(), trims, fixture.corner, fixture.top, tol, 1e-10);
    ASSERT_TRUE(corner.has_value());
    EXPECT_TRUE(corner->empty());
}

TEST(VertexProbes, VertexFaceBuildsTheTrimOnlyForPointsOnTheSurface) {
    FaceFixture fixture;
    const VertexKey above = vertex_at(fixture.session, {0.5, 0.5, 2.0});
    const VertexKey on = vertex_at(fixture.session, {0.5, 0.5, 1.0});
    // Without pcurves the face's trim domain cannot be built, so each probe below shows whether it
    // tried to. The vertex one unit above succeeds with an empty cache, which means the distance
    // to the surface is tested first; the vertex on the surface gets as far as the trim and fails.
    fixture.session.model().edit_faces().get(fixture.top)->pcurves = {};

    TrimCache trims;
    const auto off = probe_vertex_face(fixture.session.model(), trims, above, fixture.top, 1e-9, 1e-10);
    ASSERT_TRUE(off.has_value());
    EXPECT_TRUE(off->empty());
    EXPECT_TRUE(trims.domains.empty());

    const auto failed = probe_vertex_face(fixture.session.model(), trims, on, fixture.top, 1e-9, 1e-10);
    ASSERT_FALSE(failed.has_value());
    const auto* missing = failed.error().get_if<BooleanError::MissingTrimCurve>();
    ASSERT_NE(missing, nullptr);
    // The edge in the expected text is read from the error itself, since all the face's trim
    // curves are gone and the test does not fix which edge is named.
    EXPECT_EQ(failed.error().display(),
              "face " + fixture.top.debug() + " has no trim curve for edge " + missing->edge.debug());
}

TEST(GrazedVertex, TakesTheFirstVertexInTheBand) {
    EditSession session;
    const EdgeKey first = fixtures::free_edge(session.edit(), {0, 0, 0}, {1, 0, 0});
    const EdgeKey second = fixtures::free_edge(session.edit(), {0, 0.3, 0}, {0, 3, 0});
    // The order of this vector is the search order, so swapping the two edges would change the
    // results expected below.
    const std::vector<model::views::EdgeCore> both = {edge_view(session.model(), first),
                                                      edge_view(session.model(), second)};
    const auto always = [](const Point3&) { return true; };
    const double lin = 1e-6;
    struct Row {
        const char* name;
        Point3 near;
        double contact_tolerance;
        std::optional<Point3> expected;
    };
    const std::vector<Row> rows = {
        // (0, 0, 0) lies within the linear tolerance: never returned.
        {"skips the vertex at the point", {0.5 * lin, 0, 0}, 0.5, Point3{0, 0.3, 0}},
        {"none in the band", {0.5 * lin, 0, 0}, 0.2, std::nullopt},
        {"first edge first", {0.2, 0.1, 0}, 1.0, Point3{0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(grazed_vertex(both, row.near, lin, row.contact_tolerance, always), row.expected);
    }
    // The predicate passes over a vertex it refuses.
    const auto not_origin = [](const Point3& p) { return p != Point3{0, 0, 0}; };
    // With the origin refused, the answer is (1, 0, 0) at about 0.81, although (0, 0.3, 0) on the
    // second edge is only about 0.28 away. The search goes by edge order, not by distance.
    EXPECT_EQ(grazed_vertex(both, {0.2, 0.1, 0}, lin, 1.0, not_origin), (Point3{1, 0, 0}));
}

}  // namespace
}  // namespace vorel::builders::boolean
