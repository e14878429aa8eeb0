/*
 * Tests building a closed polygon profile from corner points, reversing the winding of a finished
 * face, and measuring the signed area of a point loop. The building and reversing cases run inside
 * an open edit session and read its model, map, origins and event count before committing, so they
 * see the effect of the single call rather than of the commit. Refused input and calls that must
 * do nothing are checked by what they leave behind: no darts, no events, or attributes equal to a
 * copy taken earlier. The area cases need no session, only a frame and points.
 */
#include "builders/faces/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/scaffold.h"
#include "geometry/dim3/sphere.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/profile.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using fixtures::EditSession;
using fixtures::polygon_face;
using fixtures::unit_square;
using geometry::Point3;
using geometry::Vector3;
using model::edit::EditOrigin;
using topology::Dart;

TEST(AddPolygonEdit, BuildsOneStraightEdgePerSide) {
    EditSession session;
    const auto corners = unit_square();
    const auto profile = add_polygon_edit(session.edit(), corners);
    ASSERT_TRUE(profile.has_value());
    const auto& model = session.model();
    // Four sides with two darts each, one for either end of the edge.
    EXPECT_EQ(model.topology().dart_count(), 8u);
    EXPECT_EQ(model.profiles().get(*profile)->dart, Dart{0});
    EXPECT_EQ(session.origin_of(*profile), EditOrigin::fresh());
    const model::views::Profile view(model, Dart{0});
    EXPECT_TRUE(view.is_closed());
    const auto edges = view.edges();
    ASSERT_EQ(edges.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(session.origin_of(edges[k].core().key()), EditOrigin::fresh());
        const auto* line = model.edges().get(edges[k].core().key())->curve.get_if<geometry::dim3::Line>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->scale, 1.0);
        EXPECT_EQ(line->point_at(0.0), corners[k]);
        // The modulo closes the ring: side 3 runs from corner 3 back to corner 0. Together with
        // the start at parameter 0 this fixes both the direction of each line and its range from 0
        // to 1.
        EXPECT_EQ(line->point_at(1.0), corners[(k + 1) % 4]);
    }
    ASSERT_EQ(model.vertices().size(), 4u);
    for (const auto& [key, vertex] : model.vertices()) EXPECT_EQ(session.origin_of(key), EditOrigin::fresh());
    // The closed ring of darts already counts as one 2-cell of the map, although only a profile
    // was added here.
    session.commit_and_expect_cells({4, 4, 1, 1});
}

TEST(AddPolygonEdit, RefusesADegenerateSideBeforeMakingDarts) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<Point3> corners;
        // Index of the side expected in the error, where side k runs from corner k to the next
        // one. A bad corner touches two sides and the earlier one is reported: the NaN in corner 1
        // spoils sides 0 and 1 and gives 0, the infinity in corner 3 gives 2. In the first row the
        // repeated point makes the closing side, 4, the one without length.
        std::size_t side;
    };
    const std::vector<Case> cases{
        {"first corner repeated at the end", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 4},
        {"two corners 1e-10 apart", {{0, 0, 0}, {1, 0, 0}, {1, 1e-10, 0}, {0, 1, 0}}, 1},
        {"a NaN coordinate", {{0, 0, 0}, {1, nan, 0}, {1, 1, 0}, {0, 1, 0}}, 0},
        {"an infinite coordinate", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, inf}}, 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto profile = add_polygon_edit(session.edit(), row.corners);
        ASSERT_FALSE(profile.has_value());
        // The refusal is nested: the polyline error wraps the error of the edge that failed, and
        // that one carries the two end points. Non-finite coordinates arrive as coincident points
        // too.
        const auto* failed = profile.error().get_if<PolylineError::EdgeCreationFailed>();
        ASSERT_NE(failed, nullptr);
        const auto* sides = failed->error.get_if<EdgeCreationError::CoincidentPoints>();
        ASSERT_NE(sides, nullptr);
        // NaN compares unequal to itself, so a plain comparison would fail in the NaN row even
        // when the right corner is returned.
        const auto same = [](const Point3& a, const Point3& b) {
            const auto coordinate = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
            return coordinate(a.x, b.x) && coordinate(a.y, b.y) && coordinate(a.z, b.z);
        };
        EXPECT_TRUE(same(sides->start, row.corners[row.side]));
        EXPECT_TRUE(same(sides->end, row.corners[(row.side + 1) % row.corners.size()]));
        // All sides are checked before the first dart is made, so even a fault in the last side
        // leaves the map empty and no event recorded.
        EXPECT_EQ(session.map().dart_count(), 0u);
        EXPECT_EQ(session.event_count(), 0u);
    }
}

TEST(AddPolygonEdit, FewerThanThreeCornersIsACallerFault) {
    EditSession session;
    const std::vector<Point3> corners{{0, 0, 0}, {1, 0, 0}};
    // Too few corners raise an exception instead of coming back as an error value, unlike a
    // degenerate side. The cast discards the unused result.
    EXPECT_THROW(static_cast<void>(add_polygon_edit(session.edit(), corners)), support::InternalFailure);
}

TEST(ReverseFaceWindingEdit, FlipsTheNormalInsideTheTransaction) {
    EditSession session;
    const auto face = polygon_face(session, unit_square());
    const auto& model = session.model();
    // This reading also fills the realization cache, without which the check for an empty cache
    // below would prove nothing.
    EXPECT_EQ(model::views::Face(model, face, false).normal_at(0.5, 0.5), (Vector3{0, 0, 1}));
    reverse_face_winding_edit(session.edit(), face);
    // The realization read before the change is gone with it.
    EXPECT_EQ(model.realization_cache().faces.size(), 0u);
    EXPECT_EQ(model::views::Face(model, face, false).normal_at(0.5, 0.5), (Vector3{0, 0, -1}));
    session.commit_and_expect_cells({4, 4, 1, 1});
    EXPECT_EQ(model::views::Face(model, face, false).normal_at(0.5, 0.5), (Vector3{0, 0, -1}));
}

TEST(ReverseFaceWindingEdit, MovesSeedsAndPcurvesToTheAlphaZeroPartners) {
    EditSession session;
    const auto face = polygon_face(session, unit_square());
    // A copy, not a reference, since the attribute is changed in place by the calls below.
    const auto before = *session.model().faces().get(face);
    const auto events = session.event_count();
    reverse_face_winding_edit(session.edit(), face);
    const auto& once = *session.model().faces().get(face);
    EXPECT_EQ(once.seed(), Dart{1});
    ASSERT_EQ(once.pcurves.size(), before.pcurves.size());
    for (const auto& [dart, pcurve] : before.pcurves) {
        SCOPED_TRACE(dart.value);
        // The partner dart sits at the other end of the same edge, so the curve stored under it
        // has to run the opposite way to describe the same side.
        const auto moved = once.pcurves.find(session.map().alpha(topology::Dim::Zero, dart));
        ASSERT_NE(moved, once.pcurves.end());
        EXPECT_EQ(moved->second, pcurve.reversed());
    }
    // Reversal rewrites only the face's attribute; no dart is added or sewn, so no event appears.
    EXPECT_EQ(session.event_count(), events);
    // Going to the alpha-zero partner twice returns to the starting dart, and reversing a curve
    // twice restores it, so the second call must give back exactly the first state.
    reverse_face_winding_edit(session.edit(), face);
    EXPECT_EQ(*session.model().faces().get(face), before);
    session.commit_and_expect_cells({4, 4, 1, 1});
}

TEST(ReverseFaceWindingEdit, LeavesClosedFacesAndStaleKeysAlone) {
    EditSession session;
    const geometry::dim3::Sphere sphere{geometry::dim3::Frame::xyz(), 1.0};
    const auto cell = scaffold::add_closed_face_cell(session.edit(), sphere);
    ASSERT_TRUE(cell.has_value());
    const auto face = session.edit().add_face_with_origin(topology::FaceAttr::closed(sphere, cell->seed),
                                                          EditOrigin::fresh());
    // The cell can be handed over only now, because the face key exists only after the attribute
    // has been added.
    cell->own(session.edit(), face);
    // The snapshots are copies taken after the setup, so the comparison covers the two calls below
    // and nothing earlier.
    const auto faces_before = session.model().faces();
    const auto map_before = session.map();
    const auto events = session.event_count();
    reverse_face_winding_edit(session.edit(), face);
    // A key that names no face is passed over silently; the call neither throws nor reports.
    reverse_face_winding_edit(session.edit(), topology::FaceKey{9, 1});
    EXPECT_EQ(session.model().faces(), faces_before);
    EXPECT_EQ(session.map(), map_before);
    EXPECT_EQ(session.event_count(), events);
    session.commit_and_expect_cells({2, 1, 1, 1});
}

}  // namespace
}  // namespace vorel::builders::faces

namespace vorel::builders::faces {
namespace {

TEST(SignedLoopArea, IsPositiveCounterClockwiseAboutTheFramesNormal) {
    using geometry::Point3;
    using geometry::dim3::Frame;
    // With x kept and the normal pointing down, the frame's y axis is (0, -1, 0), so a square that
    // is counter-clockwise from above runs clockwise here and its area is -1.
    const Frame flipped = Frame::from_xz({0, 0, 0}, {1, 0, 0}, {0, 0, -1});
    // In this frame a point has the coordinates (y - 5, 5 - x), and its height is dropped. The
    // triangle of the matching row becomes (-2, 3), (1, 3), (1, 5): base 3, height 2,
    // counter-clockwise, so the area is 3.
    const Frame raised = Frame::from_xy({5, 5, 7}, {0, 1, 0}, {-1, 0, 0});
    struct Row {
        const char* name;
        Frame frame;
        std::vector<Point3> points;
        double area;
    };
    const Row rows[] = {
        {"two points", Frame::xyz(), {{0, 0, 0}, {1, 0, 0}}, 0.0},
        {"no points", Frame::xyz(), {}, 0.0},
        {"unit square", Frame::xyz(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0},
        {"unit square reversed", Frame::xyz(), {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, -1.0},
        {"seen from below", flipped, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, -1.0},
        {"off the plane and away from the origin", raised, {{2, 3, 9}, {2, 6, -4}, {0, 6, 1}}, 3.0},
        {"collinear", Frame::xyz(), {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(signed_loop_area(row.frame, row.points), row.area, 1e-12);
    }
}

}  // namespace
}  // namespace vorel::builders::faces
