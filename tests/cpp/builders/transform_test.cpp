/*
 * Moves models by rigid motions and checks that points, curves and surfaces follow while topology,
 * keys and parameter-space data stay as they were. Two tests share one committed model, a cube
 * with a loose spline edge, and move a fresh clone of it for each motion, so the start stays at
 * hand for comparison. The first compares the result with the motion applied to the old geometry,
 * the second with destinations written out by hand. The last covers a move made inside an open
 * edit and a move of an empty model.
 */
#include "builders/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/face_fixtures.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/axis.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "model/views/face.h"

namespace vorel::builders::transform {
namespace {

using builders::fixtures::EditSession;
using geometry::Point3;
using geometry::Rigid;
using geometry::Vector3;

// The unit cube extruded from the square on z = 0, with a free spline edge
// beside it, committed.
model::Model cube_and_spline() {
    EditSession session;
    const auto square = faces::fixtures::polygon_face(session, faces::fixtures::unit_square());
    EXPECT_TRUE(solids::add_extruded_face_edit(session.edit(), square, {0, 0, 1}).has_value());
    static_cast<void>(
        builders::fixtures::free_edge(session.edit(), {0, 0, 0}, {5, 1, 0}, builders::fixtures::cubic_spline()));
    // The cube gives {8, 12, 6, 1} and the free edge {2, 1, 1, 1}, since a loose edge also counts
    // as one face cell and one volume cell.
    session.commit_and_expect_cells({10, 13, 7, 2});
    // The session owns its model and ends with this function, so the caller gets a clone taken
    // after the commit.
    return session.model().clone();
}

double gap(const Point3& a, const Point3& b) { return std::sqrt(distance_squared(a, b)); }

TEST(Rigid, CarriesEveryPointCurveAndSurfaceAndNothingElse) {
    struct Case {
        const char* name;
        Rigid motion;
    };
    const Case cases[] = {
        {"identity", Rigid::identity()},
        {"translation", Rigid::translation_by({1, 2, 3})},
        {"quarter turn about z", Rigid::rotation_about({{0, 0, 0}, {0, 0, 1}}, std::numbers::pi / 2)},
        {"general",
         Rigid::rotation_about({{1, -1, 2}, Vector3{1, 2, 2} / 3.0}, 0.7).compose(Rigid::translation_by({-3, 0.5, 2}))},
    };
    const model::Model start = cube_and_spline();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        model::Model moved = start.clone();
        rigid(moved, row.motion);
        // A whole move counts as one revision, however many points, curves and surfaces it
        // changes.
        EXPECT_EQ(moved.revision(), start.revision() + 1);
        EXPECT_FALSE(moved.has_active_transaction());
        EXPECT_EQ(moved.topology(), start.topology());
        EXPECT_EQ(moved.embedding(), start.embedding());
        EXPECT_EQ(moved.profiles(), start.profiles());
        EXPECT_EQ(moved.solids(), start.solids());
        for (const auto [key, vertex] : start.vertices()) {
            ASSERT_TRUE(moved.contains(key));
            EXPECT_LE(gap(moved.vertices().get(key)->point, row.motion.apply(vertex.point)), 1e-12);
        }
        for (const auto [key, edge] : start.edges()) {
            const auto& curve = moved.edges().get(key)->curve;
            // Old and new curves are compared at equal parameters, so a curve with the right shape
            // but a shifted or reversed parametrisation would fail.
            for (const double t : {0.0, 0.3, 0.9}) {
                EXPECT_LE(gap(curve.point_at(t), row.motion.apply(edge.curve.point_at(t))), 1e-12);
            }
        }
        for (const auto [key, face] : start.faces()) {
            const auto* after = moved.faces().get(key);
            // Pcurves live in the surface's parameter plane. As the surface keeps its
            // parametrisation when it moves, they must stay exactly equal, with no tolerance.
            EXPECT_EQ(after->pcurves, face.pcurves);
            EXPECT_EQ(after->boundary, face.boundary);
            EXPECT_LE(gap(after->surface.point_at(0.2, 0.7), row.motion.apply(face.surface.point_at(0.2, 0.7))), 1e-12);
            const model::views::Face before_view(start, key, false);
            const model::views::Face after_view(moved, key, false);
            // The normal is turned as a direction, not moved as a point. Together with the signed
            // area below, this catches a face whose orientation flips during the move.
            const Vector3 turned = row.motion.apply_vector(before_view.normal_at(0.2, 0.7));
            EXPECT_LE((after_view.normal_at(0.2, 0.7) - turned).length(), 1e-12);
            EXPECT_NEAR(*after_view.boundary_signed_area(), *before_view.boundary_signed_area(), 1e-12);
        }
        // The identity must reproduce the stored geometry exactly, where the checks above would
        // let a rounding error of up to 1e-12 through.
        if (row.motion == Rigid::identity()) {
            EXPECT_EQ(moved.vertices(), start.vertices());
            EXPECT_EQ(moved.edges(), start.edges());
            EXPECT_EQ(moved.faces(), start.faces());
        }
        model::fixtures::expect_valid_with_cells(moved.topology(), {10, 13, 7, 2});
    }
}

// The expected points are literals, so a mistake inside the motion itself shows here; the test
// above would miss it, because it uses the same motion on both sides.
TEST(Rigid, MovesTheCubesCornersWhereTheMotionSays) {
    struct Case {
        const char* name;
        Rigid motion;
        Point3 from;
        Point3 to;
    };
    const Case cases[] = {
        {"translation", Rigid::translation_by({1, 2, 3}), {0, 0, 0}, {1, 2, 3}},
        {"quarter turn", Rigid::rotation_about({{0, 0, 0}, {0, 0, 1}}, std::numbers::pi / 2), {1, 0, 0}, {0, 1, 0}},
    };
    const model::Model start = cube_and_spline();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        model::Model moved = start.clone();
        rigid(moved, row.motion);
        bool found = false;
        for (const auto [key, vertex] : start.vertices()) {
            // The loop goes on after a match, since several vertices can share a point: the free
            // spline is also given an end at the origin.
            if (vertex.point != row.from) continue;
            found = true;
            // The cosine of the double nearest to a quarter turn is about 6e-17 rather than 0, so
            // the turned corner is compared within a small distance, not for equality.
            EXPECT_LE(gap(moved.vertices().get(key)->point, row.to), 1e-15);
        }
        // Without this, a start point that matches no vertex would let the row pass with nothing
        // checked.
        EXPECT_TRUE(found);
        model::fixtures::expect_valid_with_cells(moved.topology(), {10, 13, 7, 2});
    }
}

TEST(Rigid, LogsNothingAndCommitsAnEmptyModel) {
    EditSession session;
    static_cast<void>(builders::fixtures::free_edge(session.edit(), {0, 0, 0}, {1, 0, 0}));
    const auto events = session.event_count();
    // This runs between the session's edit and its commit, so the move works on a model with
    // changes still pending and must add no events to those already logged.
    move_geometry(session.model(), Rigid::translation_by({0, 0, 1}));
    EXPECT_EQ(session.event_count(), events);
    session.commit_and_expect_cells({2, 1, 1, 1});

    model::Model empty;
    rigid(empty, Rigid::translation_by({1, 0, 0}));
    // The revision advances even when there is no geometry to move.
    EXPECT_EQ(empty.revision(), 1u);
    EXPECT_EQ(empty.topology().dart_count(), 0u);
    model::fixtures::expect_valid_with_cells(empty.topology(), {0, 0, 0, 0});
}

}  // namespace
}  // namespace vorel::builders::transform
