/*
 * Runs the polyline and rectangle builders inside an edit session and checks what they leave in
 * the model. Refused input must come back as a specific error with the session's map still empty.
 * Accepted input returns a profile key, from which the tests read closedness, walked points and
 * line curves. Each test opens its own sessions, so dart numbers start again at zero, and the
 * accepting tests end with commit_and_expect_cells, after their reads of the uncommitted model.
 */
#include "builders/profiles/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "builders/builder_fixtures.h"
#include "model/views/edge.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"

namespace vorel::builders::profiles {
namespace {

using fixtures::EditSession;
using fixtures::walked_points;
using geometry::Point3;
using topology::Dart;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(AddPolylineEdit, RefusesFewerThanTwoPointsWithoutEditing) {
    for (const std::vector<Point3>& points : {std::vector<Point3>{}, std::vector<Point3>{{1, 2, 3}}}) {
        // A new session for each input starts with no darts and no events, so the zero counts
        // below show that the refused call itself recorded nothing.
        EditSession session;
        const auto result = add_polyline_edit(session.edit(), points);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), PolylineError(PolylineError::EmptyPolyline{}));
        EXPECT_EQ(session.map().dart_count(), 0u);
        EXPECT_EQ(session.event_count(), 0u);
    }
}

TEST(AddPolylineEdit, ClosesWhenTheLastPointCoincidesWithTheFirst) {
    struct Case {
        const char* name;
        std::vector<Point3> points;
        bool closed;
        std::size_t vertices;
        std::size_t edges;
    };
    // A list of n points gives n - 1 edges, and closing drops a vertex but no edge: four points
    // make 3 vertices and 3 edges when closed, 4 and 3 when open. The last two rows bracket the
    // coincidence distance between 1e-10 and 1e-8, so moving the tolerance past either bound fails
    // here.
    const std::vector<Case> cases{
        {"two points", {{0, 0, 0}, {1, 0, 0}}, false, 2, 1},
        {"back to the start", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, true, 3, 3},
        {"1e-10 from the start", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1e-10, 0, 0}}, true, 3, 3},
        {"1e-8 from the start", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1e-8, 0, 0}}, false, 4, 3},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto profile = add_polyline_edit(session.edit(), row.points);
        ASSERT_TRUE(profile.has_value()) << profile.error().display();
        const auto& model = session.model();
        // The profile must be seeded with the first dart made in the empty map; the view below
        // depends on that by starting from the literal Dart{0}.
        EXPECT_EQ(model.profiles().get(*profile)->dart, Dart{0});
        EXPECT_EQ(model::views::Profile(model, Dart{0}).is_closed(), row.closed);
        EXPECT_EQ(model.vertices().size(), row.vertices);
        EXPECT_EQ(model.edges().size(), row.edges);
        // The walk meets the points in order; the closing point is not registered.
        const auto walked = walked_points(model, *profile);
        ASSERT_EQ(walked.size(), row.vertices);
        // Bounded by the walk and not by the given points, since a closing row holds one point
        // more than it has vertices.
        for (std::size_t i = 0; i < walked.size(); ++i) EXPECT_EQ(walked[i], row.points[i]);
        EXPECT_EQ(session.origin_of(*profile), model::edit::EditOrigin::fresh());
        session.commit_and_expect_cells({row.vertices, row.edges, 1, 1});
    }
}

TEST(AddPolylineEdit, SegmentsRunFromZeroAtTheirStartToOneAtTheirEnd) {
    const std::vector<Point3> points{{1, 2, 3}, {4, 6, 3}, {4, 6, -2}};
    EditSession session;
    const auto profile = add_polyline_edit(session.edit(), points);
    ASSERT_TRUE(profile.has_value());
    const auto& model = session.model();
    const auto edges = model::views::Profile(model, Dart{0}).edges();
    ASSERT_EQ(edges.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& curve = model.edges().get(edges[i].core().key())->curve;
        const auto* line = curve.get_if<geometry::dim3::Line>();
        ASSERT_NE(line, nullptr);
        // Both segments have length 5: the step (3, 4, 0) gives sqrt(9 + 16) and the step (0, 0,
        // -5) gives 5. The scale therefore carries the length, which is what puts parameter 1 at
        // the end point.
        EXPECT_DOUBLE_EQ(line->scale, 5.0);
        EXPECT_EQ(line->point_at(0.0), points[i]);
        // The end is reached through the scaled direction, so rounding is allowed for, while
        // parameter 0 has to give back the start point itself.
        EXPECT_NEAR(distance(line->point_at(1.0), points[i + 1]), 0.0, 1e-12);
    }
    session.commit_and_expect_cells({3, 2, 1, 1});
}

// Normalising the zero step between the second and third points would divide zero by zero and give
// NaN, hence the check of the direction. Repeated neighbours are not merged: the four points still
// give 4 vertices and 3 edges.
TEST(AddPolylineEdit, ARepeatedPointGivesAZeroScaleSegmentWithAFiniteDirection) {
    const std::vector<Point3> points{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EditSession session;
    ASSERT_TRUE(add_polyline_edit(session.edit(), points).has_value());
    const auto& model = session.model();
    const auto edges = model::views::Profile(model, Dart{0}).edges();
    ASSERT_EQ(edges.size(), 3u);
    const auto* line = model.edges().get(edges[1].core().key())->curve.get_if<geometry::dim3::Line>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->scale, 0.0);
    EXPECT_EQ(line->axis.direction, (geometry::Vector3{1, 0, 0}));
    EXPECT_EQ(line->axis.origin, (Point3{1, 0, 0}));
    session.commit_and_expect_cells({4, 3, 1, 1});
}

TEST(AddRectangleEdit, RefusesTheFirstInvalidSizeWithoutEditing) {
    struct Case {
        const char* name;
        double x;
        double y;
        std::string_view axis;
        double value;
    };
    // The first row is invalid on both axes and expects x, which fixes the order in which the
    // sizes are checked.
    const std::vector<Case> cases{
        {"x zero before an invalid y", 0.0, -1.0, "x", 0.0},
        {"negative y", 2.0, -1.0, "y", -1.0},
        {"NaN x", nan, 1.0, "x", nan},
        {"infinite y", 1.0, inf, "y", inf},
        {"negative infinite x", -inf, 1.0, "x", -inf},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto result = add_rectangle_edit(session.edit(), geometry::dim3::Frame::xyz(), row.x, row.y);
        ASSERT_FALSE(result.has_value());
        const auto* refused = result.error().get_if<PolylineError::InvalidRectangleSize>();
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->axis, row.axis);
        // NaN is unequal to itself, so the NaN row can pass only through the isnan pair; the
        // infinite rows match by plain equality.
        EXPECT_TRUE(refused->value == row.value || (std::isnan(refused->value) && std::isnan(row.value)));
        EXPECT_EQ(session.map().dart_count(), 0u);
    }
}

TEST(AddRectangleEdit, WindsCounterClockwiseAboutTheFrameNormal) {
    // x along world z, y along world x: the normal is world y.
    const auto frame = geometry::dim3::Frame::from_xy({1, 2, 3}, {0, 0, 1}, {1, 0, 0});
    EditSession session;
    const auto profile = add_rectangle_edit(session.edit(), frame, 2.0, 3.0);
    ASSERT_TRUE(profile.has_value());
    const auto& model = session.model();
    EXPECT_TRUE(model::views::Profile(model, model.profiles().get(*profile)->dart).is_closed());
    const auto corners = walked_points(model, *profile);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0], (Point3{1, 2, 3}));
    // The corner opposite the origin: (1, 2, 3) plus 2 along world z and 3 along world x.
    EXPECT_EQ(corners[2], (Point3{4, 2, 5}));
    // Summing the cross products of neighbouring corners along the normal gives twice the signed
    // area. Here that is 2 * (2 * 3) = 12; a clockwise winding would give -12.
    double turning = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        turning += dot(cross(corners[i] - frame.origin, corners[(i + 1) % 4] - frame.origin), frame.z_dir);
    }
    EXPECT_DOUBLE_EQ(turning, 2.0 * 6.0);
    session.commit_and_expect_cells({4, 4, 1, 1});
}

}  // namespace
}  // namespace vorel::builders::profiles
