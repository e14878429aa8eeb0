/*
 * Checks contacts::probe, which takes one pair of cells from two touching prisms and reports their
 * contacts, deferred work or an error. The fixture finds vertices, edges and faces by their
 * coordinates, and the tests wrap the keys in a PairKind that fixes both cell kinds and their
 * order. One table runs the combinations of vertex, edge and face through the same call and
 * compares the outcomes. A second test strips a face of its pcurves and then passes a key the
 * model does not hold, to see an error value and an exception come out.
 */
#include "boolean/probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "boolean/prism_fixtures.h"
#include "geometry/dim3/line.h"
#include "model/views/edge.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

// A = [0, 1]^3 and B = [1, 2] x [0.5, 1.5] x [0.25, 0.75]: B's side on x = 1
// lies on A's, half inside it.
struct TouchingPrisms {
    fixtures::PrismPair prisms = fixtures::prism_pair(fixtures::rectangle(0, 0, 1, 1, 0), {0, 0, 1},
                                                      fixtures::rectangle(1, 0.5, 2, 1.5, 0.25), {0, 0, 0.5});
    BooleanOptions options;

    [[nodiscard]] const model::Model& model() const { return prisms.model; }

    // Returns the operand's first vertex within 1e-12 of the point. A miss records a test failure
    // and gives the null key, so the caller runs on and cannot count on a valid key.
    [[nodiscard]] VertexKey vertex_at(std::size_t operand, const Point3& at) const {
        for (const VertexKey v : prisms.cells[operand].vertices) {
            if (geometry::distance(model().vertices().get(v)->point, at) < 1e-12) return v;
        }
        ADD_FAILURE() << "no vertex there";
        return VertexKey::null();
    }

    // The straight edge between the two points.
    [[nodiscard]] EdgeKey edge_between(std::size_t operand, const Point3& a, const Point3& b) const {
        for (const EdgeKey e : prisms.cells[operand].edges) {
            const auto* attr = model().edges().get(e);
            const auto ends = model::views::EdgeCore(model(), e, attr->dart).vertices();
            // An edge that does not list two end vertices has no pair of points to compare.
            if (ends.size() != 2) continue;
            const Point3 p = model().vertices().get(ends[0].key())->point;
            const Point3 q = model().vertices().get(ends[1].key())->point;
            // Either direction matches. The coordinates are compared with ==, without the
            // allowance vertex_at makes, so they must be given exactly; values such as 0.25 and
            // 1.5 have exact binary forms.
            if ((p == a && q == b) || (p == b && q == a)) return e;
        }
        ADD_FAILURE() << "no edge there";
        return EdgeKey::null();
    }

    // The planar face through the three points.
    [[nodiscard]] FaceKey face_through(std::size_t operand, const Point3& a, const Point3& b, const Point3& c) const {
        const FaceKey face = fixtures::face_through(model(), prisms.cells[operand].faces, a, b, c);
        EXPECT_FALSE(face.is_null()) << "no face through the points";
        return face;
    }

    // The three points are not on one line, so they fix the plane x = 1. Both prisms have a face
    // in that plane, and the operand index tells the two apart.
    [[nodiscard]] FaceKey side_of_a() const { return face_through(0, {1, 0.2, 0.3}, {1, 0.7, 0.1}, {1, 0.4, 0.9}); }
    [[nodiscard]] FaceKey side_of_b() const { return face_through(1, {1, 0.6, 0.3}, {1, 1.2, 0.4}, {1, 0.9, 0.7}); }
};

// The rows cover the nine ordered combinations of vertex, edge and face. Mixed kinds come in both
// orders, since a pair holds the first operand's cell first.
TEST(Probe, DispatchesEveryKindToItsProbe) {
    const TouchingPrisms fixture;
    const EdgeKey a_upright = fixture.edge_between(0, {1, 1, 0}, {1, 1, 1});
    const EdgeKey b_low = fixture.edge_between(1, {1, 0.5, 0.25}, {1, 1.5, 0.25});
    // A row expects one contact when `point` or `coincident` is set, and no row sets both. With
    // neither, the contact list must be empty, even where `deferred` is 1.
    struct Row {
        const char* name;
        PairKind pair;
        std::optional<Point3> point;
        std::size_t deferred;
        bool coincident;
    };
    // The upright edge x = y = 1 meets B's low edge z = 0.25 at (1, 1, 0.25), a single point. It
    // also runs within B's side from z = 0.25 to 0.75, a stretch and not a point, so that pair is
    // deferred. The vertex (1, 1, 0) is in the plane of B's side but 0.25 below it, hence no
    // contact.
    const std::vector<Row> rows = {
        {"vertex-vertex apart",
         PairKind::VertexVertex{fixture.vertex_at(0, {1, 1, 0}), fixture.vertex_at(1, {1, 0.5, 0.25})}, std::nullopt, 0,
         false},
        {"vertex-edge apart", PairKind::VertexEdge{fixture.vertex_at(0, {1, 1, 0}), b_low}, std::nullopt, 0, false},
        {"edge-vertex apart",
         PairKind::EdgeVertex{fixture.edge_between(0, {1, 0, 1}, {1, 1, 1}), fixture.vertex_at(1, {1, 1.5, 0.75})},
         std::nullopt, 0, false},
        {"face-vertex inside", PairKind::FaceVertex{fixture.side_of_a(), fixture.vertex_at(1, {1, 0.5, 0.25})},
         Point3{1, 0.5, 0.25}, 0, false},
        {"face-vertex outside", PairKind::FaceVertex{fixture.side_of_a(), fixture.vertex_at(1, {1, 1.5, 0.25})},
         std::nullopt, 0, false},
        {"vertex-face on the boundary", PairKind::VertexFace{fixture.vertex_at(0, {1, 1, 0}), fixture.side_of_b()},
         std::nullopt, 0, false},
        {"edge-edge crossing", PairKind::EdgeEdge{a_upright, b_low}, Point3{1, 1, 0.25}, 0, false},
        {"edge-face lying in", PairKind::EdgeFace{a_upright, fixture.side_of_b()}, std::nullopt, 1, false},
        {"face-edge lying in", PairKind::FaceEdge{fixture.side_of_a(), b_low}, std::nullopt, 1, false},
        {"face-face coincident", PairKind::FaceFace{fixture.side_of_a(), fixture.side_of_b()}, std::nullopt, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // New for each row, so that nothing one row leaves in them can reach the next.
        PreparedGeometry prepared;
        TrimCache trims;
        const auto probed = contacts::probe(fixture.model(), prepared, trims, row.pair, fixture.options, 1e-3);
        ASSERT_TRUE(probed.has_value()) << probed.error().display();
        EXPECT_EQ(probed->deferred.size(), row.deferred);
        EXPECT_TRUE(probed->incomplete.empty());
        EXPECT_EQ(probed->unaccepted_branches, 0u);
        EXPECT_EQ(probed->coincident_regions, 0u);
        if (row.point) {
            ASSERT_EQ(probed->contacts.size(), 1u);
            const auto* point = probed->contacts[0].get_if<Contact::Point>();
            ASSERT_NE(point, nullptr);
            EXPECT_NEAR(geometry::distance(point->point, *row.point), 0.0, 1e-12);
        } else if (row.coincident) {
            ASSERT_EQ(probed->contacts.size(), 1u);
            EXPECT_TRUE(probed->contacts[0].is<Contact::CoincidentFaces>());
        } else {
            EXPECT_TRUE(probed->contacts.empty());
        }
        for (const auto& deferred : probed->deferred) {
            // The lying-in edge is imprinted on the face of the pair.
            const auto* imprint = deferred.get_if<Deferred::Imprint>();
            ASSERT_NE(imprint, nullptr);
            const auto& curve = imprint->imprint.curve;
            // In both deferring rows the face lies in x = 1, so the imprinted curve has to start
            // there.
            EXPECT_NEAR(curve.curve.point_at(curve.interval.start.value).x, 1.0, 1e-12);
        }
    }
}

TEST(Probe, PassesTheProbesErrorsOn) {
    TouchingPrisms fixture;
    // The keys are looked up while the model is still whole; the pair is one that gives a contact
    // in the table above.
    const FaceKey side = fixture.side_of_a();
    const VertexKey inside = fixture.vertex_at(1, {1, 0.5, 0.25});
    fixture.prisms.model.start_transaction();
    // The face keeps its surface and loses its pcurves, so the probe can no longer tell whether
    // the point is inside the trim.
    fixture.prisms.model.edit_faces().get(side)->pcurves = {};
    PreparedGeometry prepared;
    TrimCache trims;
    const auto probed = contacts::probe(fixture.model(), prepared, trims, PairKind::FaceVertex{side, inside},
                                        fixture.options, 1e-3);
    ASSERT_FALSE(probed.has_value());
    EXPECT_TRUE(probed.error().is<BooleanError::MissingTrimCurve>());

    // A key that names no vertex of the model ends in an exception, not in the error value that
    // the missing pcurves give.
    const PairKind stale = PairKind::VertexVertex{VertexKey{999, 1}, inside};
    EXPECT_THROW((void)contacts::probe(fixture.model(), prepared, trims, stale, fixture.options, 1e-3),
                 support::InternalFailure);
}

}  // namespace
}  // namespace vorel::builders::boolean
