/*
 * Checks how plane_of_points derives a frame from points tagged with darts, and how
 * sampled_curve_points turns a curve into such points. The first point becomes the origin, the
 * first point distinct from it gives x, and a later point off that line gives y. The points must
 * then lie within 1e-9 of the plane, or an error names the dart of the first that does not.
 */
#include "topology/planar/support_plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"

namespace vorel::topology::planar {
namespace {

using geometry::Point3;
using geometry::Vector3;

void expect_vector(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// Point i gets dart 2i, so the dart in an error tells which point was blamed: Dart(6) is index 3,
// the fourth point.
std::vector<PointOnDart> numbered(const std::vector<Point3>& points) {
    std::vector<PointOnDart> result;
    for (std::size_t i = 0; i < points.size(); ++i) result.push_back({points[i], Dart{2 * i}});
    return result;
}

TEST(SupportPlane, NeedsTwoDistinctPoints) {
    const auto none = plane_of_points({});
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error(), PlanarityError{TooFewDistinctPoints{0}});
    EXPECT_EQ(none.error().display(), "too few distinct points to infer a plane: 0");

    // The third point is 1e-10 away from the first and still counts as the same point, so the
    // count is 1, not 2.
    const auto coincident = plane_of_points(numbered({{1, 2, 3}, {1, 2, 3}, {1, 2, 3 + 1e-10}}));
    ASSERT_FALSE(coincident.has_value());
    EXPECT_EQ(coincident.error(), PlanarityError{TooFewDistinctPoints{1}});
    EXPECT_EQ(coincident.error().debug(), "TooFewDistinctPoints { count: 1 }");
}

TEST(SupportPlane, GivesStraightPointsTheFixedPlaneThroughTheirLine) {
    // No point leaves the line, so y cannot come from the input and is a fixed choice for the
    // given x. z is then x cross y, here (1,0,0) x (0,-1,0) = (0,0,-1).
    const auto along_x = plane_of_points(numbered({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}));
    ASSERT_TRUE(along_x.has_value());
    expect_vector(along_x->x_dir, {1, 0, 0});
    expect_vector(along_x->y_dir, {0, -1, 0});
    expect_vector(along_x->z_dir, {0, 0, -1});

    const auto along_z = plane_of_points(numbered({{0, 0, 0}, {0, 0, 2}}));
    ASSERT_TRUE(along_z.has_value());
    expect_vector(along_z->x_dir, {0, 0, 1});
    expect_vector(along_z->y_dir, {-1, 0, 0});
}

TEST(SupportPlane, TakesTheSecondDirectionFromTheThirdPointOn) {
    // x comes from the second point; the scan for y starts at the third
    // whichever point fixed x.
    const auto frame = plane_of_points(numbered({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    ASSERT_TRUE(frame.has_value());
    expect_vector(frame->origin - Point3{0, 0, 0}, {0, 0, 0});
    expect_vector(frame->x_dir, {0, 1, 0});
    expect_vector(frame->y_dir, {1, 0, 0});
    expect_vector(frame->z_dir, {0, 0, -1});

    // A repeated origin: x from the third point, y from the fourth.
    const auto repeated = plane_of_points(numbered({{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 5}}));
    ASSERT_TRUE(repeated.has_value());
    expect_vector(repeated->x_dir, {1, 0, 0});
    // The third point lies on the line of x and is passed over. The fourth gives y = (0,0,1), and
    // x cross y is (0,-1,0).
    expect_vector(repeated->z_dir, {0, -1, 0});
}

TEST(SupportPlane, PassesOverANearlyCollinearPointOfAHugeProfileInsteadOfFailing) {
    // The third point leaves the line of x by 1.5e-19 mm: its cross product
    // with x (1.5e-9) passes the absolute test, yet the y it gives is far too
    // short for a frame.
    const auto frame = plane_of_points(numbered({{0, 0, 0}, {1e10, 0, 0}, {1e10, 1.5e-19, 0}, {0, 5, 0}}));
    ASSERT_TRUE(frame.has_value()) << frame.error().display();
    expect_vector(frame->x_dir, {1, 0, 0});
    expect_vector(frame->y_dir, {0, 1, 0});
}

TEST(SupportPlane, FindsThePlaneOfProfilesWhoseCoordinateProductsOverflow) {
    // A double ends near 1.8e308. The squares of 1e155 and 1e300 exceed it at once; for 1e150 the
    // cross product of two edges still fits at 1e300, but its squared length, around 1e600, does
    // not.
    struct Row {
        const char* name;
        std::vector<Point3> points;
        Vector3 normal;
    };
    const Row rows[] = {
        {"rectangle of 1e155", {{0, 0, 0}, {1e155, 0, 0}, {1e155, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"square of 1e300", {{0, 0, 0}, {1e300, 0, 0}, {1e300, 1e300, 0}, {0, 1e300, 0}}, {0, 0, 1}},
        {"tilted triangle of 1e150", {{1e150, 0, 0}, {0, 1e150, 0}, {0, 0, 1e150}}, {1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto frame = plane_of_points(numbered(row.points));
        ASSERT_TRUE(frame.has_value()) << frame.error().display();
        // The sign of the normal depends on the order of the points, so either one is accepted.
        EXPECT_NEAR(std::fabs(dot(frame->z_dir, row.normal.normalized())), 1.0, 1e-12);
        EXPECT_NEAR(frame->x_dir.length(), 1.0, 1e-15);
        EXPECT_NEAR(frame->y_dir.length(), 1.0, 1e-15);
    }
    // Tilted at 1e300 the rounding of the coordinates alone exceeds the
    // absolute planarity tolerance: a refusal, not a failed frame.
    const auto tilted = plane_of_points(numbered({{1e300, 0, 0}, {0, 1e300, 0}, {0, 0, 1e300}}));
    ASSERT_FALSE(tilted.has_value());
    EXPECT_NE(std::get_if<NonPlanarPoint>(&tilted.error().value), nullptr);
}

TEST(SupportPlane, ReportsTheFirstPointOffThePlaneAtItsDart) {
    // The first three points fix the plane z = 0, so the fourth is off by its height, 1e-6, a
    // thousand times the tolerance.
    const auto lifted = plane_of_points(numbered({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-6}}));
    ASSERT_FALSE(lifted.has_value());
    const auto* error = std::get_if<NonPlanarPoint>(&lifted.error().value);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->dart, Dart{6});
    EXPECT_NEAR(error->distance, 1e-6, 1e-15);
    EXPECT_EQ(error->tolerance, 1e-9);

    const PlanarityError point{NonPlanarPoint{Dart{6}, 0.000001, 1e-9}};
    const PlanarityError curve{NonPlanarCurve{Dart{4}, 0.5, 1e-9}};
    // display() writes the numbers as plain decimals, while debug() keeps the exponent:
    // 0.000000001 against 1e-9.
    EXPECT_EQ(point.display(), "point at dart Dart(6) is not planar: distance 0.000001 exceeds tolerance 0.000000001");
    EXPECT_EQ(curve.display(), "curve at dart Dart(4) is not planar: distance 0.5 exceeds tolerance 0.000000001");
    EXPECT_EQ(curve.debug(), "NonPlanarCurve { dart: Dart(4), distance: 0.5, tolerance: 1e-9 }");
    EXPECT_EQ(PlanarityError{NonPlanarSurface{}}.display(), "surface is not planar");
}

TEST(SupportPlane, NonFinitePointIsNeverOnThePlane) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The bad point comes last, after three finite points that are enough to fix the frame, so the
    // distance test has to catch it. Ordering comparisons with NaN are false, so a test written as
    // distance > tolerance would let a NaN distance through.
    for (const Point3 bad : {Point3{nan, 0, 0}, Point3{0, 0, inf}}) {
        const auto frame = plane_of_points(numbered({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, bad}));
        ASSERT_FALSE(frame.has_value());
        const auto* error = std::get_if<NonPlanarPoint>(&frame.error().value);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->dart, Dart{6});
    }
}

TEST(SupportPlane, SamplesLinesAtTheirEndsAndOtherCurvesAt33Points) {
    const geometry::dim3::Line line{geometry::Axis{{0, 0, 0}, {1, 0, 0}}, 1.0};
    const auto ends = sampled_curve_points(line, 1.0, 4.0);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1], line.point_at(4.0));

    const geometry::dim3::Circle circle{geometry::dim3::Plane{geometry::dim3::Frame::xyz()}, 2.0};
    const double full = 2 * std::numbers::pi;
    const auto samples = sampled_curve_points(circle, 0.0, full);
    ASSERT_EQ(samples.size(), 33u);
    // 33 points make 32 equal steps, so index 8 lies at 8/32, a quarter of the range.
    EXPECT_EQ(samples[8], circle.point_at(full / 4));
    EXPECT_EQ(samples.back(), circle.point_at(full));
}

TEST(SupportPlane, FindsThePlaneOfAClosedCircleThroughItsOneVertex) {
    const geometry::dim3::Frame tilted = geometry::dim3::Frame::from_xy({1, 2, 3}, Vector3{1, 0, 1}, Vector3{0, 1, 0});
    const geometry::dim3::Circle circle{geometry::dim3::Plane{tilted}, 2.0};
    const Point3 corner = circle.point_at(0.0);
    // Both darts of the closed edge sit at the same vertex, which alone would count as one
    // distinct point; the samples supply the rest.
    std::vector<PointOnDart> points{{corner, Dart{0}}, {corner, Dart{0}}};
    for (const Point3& sample : sampled_curve_points(circle, 0.0, 2 * std::numbers::pi)) {
        points.push_back({sample, Dart{1}});
    }
    const auto frame = plane_of_points(points);
    ASSERT_TRUE(frame.has_value()) << frame.error().display();
    EXPECT_EQ(frame->origin, corner);
    EXPECT_NEAR(std::fabs(dot(frame->z_dir, tilted.z_dir)), 1.0, 1e-12);
    // The list begins with the corner three times, twice from the darts and once from the sample
    // at 0, so index 3 is the first point that can give x.
    expect_vector(frame->x_dir, (points[3].point - corner).normalized());
}

}  // namespace
}  // namespace vorel::topology::planar
