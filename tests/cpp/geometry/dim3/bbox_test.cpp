/*
 * Tests of oriented bounding boxes in space: fitting them to points, checking two of them for
 * overlap and listing their corners. A box is either empty or has full extents along the three
 * axes of a frame whose origin is the box's centre. Fitting either finds the axes from the spread
 * of the points or takes a given frame. Expected extents, gaps and corner positions are worked out
 * by hand, and the containment helper checks fitted boxes against their points by projecting onto
 * the axes.
 */
#include "geometry/dim3/bbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "support/check.h"

namespace vorel::geometry::dim3 {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

void expect_near(const Point3& actual, const Point3& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A box of the given full extents and centre with the world axes.
BBox world_box(const std::array<double, 3>& extents, const Point3& centre) {
    // Starts from the world axes and moves just the origin, so the box reaches extents / 2 to
    // either side of the centre.
    Frame frame = Frame::xyz();
    frame.origin = centre;
    return {BBox::Box{extents, frame}};
}

// A cube of side 2 centred at `centre`, turned by pi/4 about z.
BBox turned_cube(const Point3& centre) {
    // Both axes have length 1, since c * c + c * c = 1. Along x the cube reaches sqrt 2 from its
    // centre instead of 1.
    const double c = std::cos(std::numbers::pi / 4);
    return {BBox::Box{{2, 2, 2}, Frame::from_xy(centre, {c, c, 0}, {-c, c, 0})}};
}

// Every point lies in the box within `slack`.
void expect_holds(const BBox& box, const std::vector<Point3>& points, double slack = 1e-12) {
    const BBox::Box* b = box.box();
    // An empty box has no frame to project on. The assertion leaves this helper but not the
    // calling test.
    ASSERT_NE(b, nullptr);
    const Vector3 axes[] = {b->frame.x_dir, b->frame.y_dir, b->frame.z_dir};
    for (const Point3& p : points) {
        for (std::size_t i = 0; i < 3; ++i) {
            // Extents are full lengths, so the distance from the centre along an axis is held
            // against half of them.
            EXPECT_LE(std::fabs(dot(p - b->frame.origin, axes[i])), b->extents[i] / 2 + slack);
        }
    }
}

TEST(BBox, FitPointsOfNoneOrOnePoint) {
    // No points give the empty box, which is distinct from the box of one point below: that one
    // has zero extents but a position.
    EXPECT_TRUE(BBox::fit_points({}).is_empty());
    const std::vector<Point3> one = {{1, 2, 3}};
    const BBox box = BBox::fit_points(one);
    ASSERT_NE(box.box(), nullptr);
    EXPECT_EQ(box.box()->extents, (std::array<double, 3>{0, 0, 0}));
    // A single point has no spread to derive directions from, so the world axes are used.
    EXPECT_EQ(box.box()->frame, (Frame{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
}

TEST(BBox, FitPointsFollowsThePrincipalAxes) {
    const std::vector<Point3> rectangle = {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 0}};
    const BBox box = BBox::fit_points(rectangle);
    const BBox::Box* b = box.box();
    ASSERT_NE(b, nullptr);
    // The axes come ordered by spread, the longest first: 4 along x, 2 along y, and 0 across the
    // plane.
    EXPECT_NEAR(b->extents[0], 4, 1e-12);
    EXPECT_NEAR(b->extents[1], 2, 1e-12);
    EXPECT_NEAR(b->extents[2], 0, 1e-12);
    expect_near(b->frame.origin, {2, 1, 0});
    // An eigenvector may point either way, so the direction is compared without its sign.
    EXPECT_NEAR(std::fabs(b->frame.x_dir.x), 1, 1e-12);
    EXPECT_NEAR(std::fabs(b->frame.y_dir.y), 1, 1e-12);
    // Right-handed whatever the eigenvector signs.
    expect_near(Point3::from_vector(cross(b->frame.x_dir, b->frame.y_dir)), Point3::from_vector(b->frame.z_dir));
}

TEST(BBox, FitPointsAlignsWithATiltedPointCloud) {
    // A long thin slab along (1, 1, 1), rotated out of every world axis.
    const Vector3 along = Vector3{1, 1, 1}.normalized();
    // Perpendicular to the long direction, as 1 * 1 + 1 * (-1) + 1 * 0 = 0, so the two spreads do
    // not mix.
    const Vector3 across = Vector3{1, -1, 0}.normalized();
    std::vector<Point3> points;
    // A grid of 11 by 3 points, reaching 10 to either side along the slab and 0.5 across it. That
    // gives the extents 20 and 1, with 0 for the thickness.
    for (int i = -5; i <= 5; ++i) {
        for (int j = -1; j <= 1; ++j) points.push_back(Point3{3, -2, 7} + (2.0 * i) * along + (0.5 * j) * across);
    }
    const BBox box = BBox::fit_points(points);
    const BBox::Box* b = box.box();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(std::fabs(dot(b->frame.x_dir, along)), 1, 1e-12);
    EXPECT_NEAR(std::fabs(dot(b->frame.y_dir, across)), 1, 1e-12);
    EXPECT_NEAR(b->extents[0], 20, 1e-9);
    EXPECT_NEAR(b->extents[1], 1, 1e-9);
    EXPECT_NEAR(b->extents[2], 0, 1e-9);
    expect_holds(box, points, 1e-9);
}

TEST(BBox, FitPointsInFrameIsTheTightBoxOfThatFrame) {
    const std::vector<Point3> points = {{1, 1, 1}, {3, 2, 1}};
    const BBox box = BBox::fit_points_in_frame(points, Frame::xyz());
    ASSERT_NE(box.box(), nullptr);
    // The extents are the coordinate ranges 3 - 1, 2 - 1 and 1 - 1. The origin moves to the middle
    // of the points, whatever the origin of the given frame was.
    EXPECT_EQ(box.box()->extents, (std::array<double, 3>{2, 1, 0}));
    EXPECT_EQ(box.box()->frame.origin, (Point3{2, 1.5, 1}));
}

TEST(BBox, NanCoordinatesAreSkipped) {
    // The NaN point cannot be projected; the covariance is not finite, so the
    // world axes box the remaining points.
    const std::vector<Point3> points = {{0, 0, 0}, {nan, 5, 5}, {2, 1, 0}};
    // Projecting on any axis multiplies the NaN by a component, and NaN * 0 is still NaN, so the
    // whole point drops out. If its y and z counted, the extents there would be 5.
    const BBox in_frame = BBox::fit_points_in_frame(points, Frame::xyz());
    ASSERT_NE(in_frame.box(), nullptr);
    EXPECT_EQ(in_frame.box()->extents, (std::array<double, 3>{2, 1, 0}));
    const BBox fitted = BBox::fit_points(points);
    ASSERT_NE(fitted.box(), nullptr);
    EXPECT_EQ(fitted, in_frame);
    // With no coordinate to project there is nothing to box.
    const std::vector<Point3> only_nan = {{nan, nan, nan}};
    // A list that is not empty can therefore still give the empty box.
    EXPECT_TRUE(BBox::fit_points_in_frame(only_nan, Frame::xyz()).is_empty());
}

TEST(BBox, FitPointsInFrameRejectsABrokenFrame) {
    const std::vector<Point3> points = {{0, 0, 0}};
    // Two equal directions span no plane, so this must be told apart from the merely skewed frame
    // below.
    const Frame parallel{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // The second direction has unit length but leans towards the first by a dot product of about
    // 0.1, so its length alone would not give it away.
    const Frame skewed{{0, 0, 0}, {1, 0, 0}, Vector3{0.1, 1, 0}.normalized(), {0, 0, 1}};
    // Caught by hand because the message matters: it shows which check fired. FAIL covers the case
    // where nothing is thrown.
    try {
        (void)BBox::fit_points_in_frame(points, parallel);
        FAIL() << "no internal failure";
    } catch (const support::InternalFailure& failure) {
        EXPECT_STREQ(failure.what(), "frame directions are parallel");
    }
    try {
        (void)BBox::fit_points_in_frame(points, skewed);
        FAIL() << "no internal failure";
    } catch (const support::InternalFailure& failure) {
        EXPECT_STREQ(failure.what(), "frame directions are not perpendicular");
    }
}

TEST(BBox, IntersectsWithATolerance) {
    struct Row {
        const char* name;
        BBox a;
        BBox b;
        double tolerance;
        bool overlap;
    };
    const BBox unit = world_box({1, 1, 1}, {0, 0, 0});
    // The tolerance grows both boxes: a gap of 0.2 is closed by 0.11 on each side, 0.22 in all,
    // but not by 0.05. A tolerance of -5 would shrink the boxes apart if it were not taken as 0.
    // The turned cube reaches sqrt 2, about 1.414, towards the other one: from 2.3 it gets to
    // 0.886, inside the face at x = 1, and from 2.5 just to 1.086. Flat boxes have a zero extent
    // and must still overlap.
    const Row table[] = {
        {"touching cubes", unit, world_box({1, 1, 1}, {1, 0, 0}), 0.0, true},
        {"apart by 0.2", unit, world_box({1, 1, 1}, {1.2, 0, 0}), 0.05, false},
        {"apart by 0.2, grown enough", unit, world_box({1, 1, 1}, {1.2, 0, 0}), 0.11, true},
        {"negative tolerance counts as 0", unit, world_box({1, 1, 1}, {1, 0, 0}), -5.0, true},
        {"NaN tolerance counts as 0", unit, world_box({1, 1, 1}, {1.2, 0, 0}), nan, false},
        {"turned cube reaching in", world_box({2, 2, 2}, {0, 0, 0}), turned_cube({2.3, 0, 0}), 0.0, true},
        {"turned cube short of it", world_box({2, 2, 2}, {0, 0, 0}), turned_cube({2.5, 0, 0}), 0.0, false},
        {"turned cube short of it, swapped", turned_cube({2.5, 0, 0}), world_box({2, 2, 2}, {0, 0, 0}), 0.0, false},
        {"flat boxes in one plane", world_box({2, 2, 0}, {0, 0, 0}), world_box({2, 2, 0}, {1.5, 1.5, 0}), 0.0, true},
        {"empty against a box", BBox{BBox::Empty{}}, unit, 1.0, false},
        {"box against empty", unit, BBox{BBox::Empty{}}, 1.0, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a.intersects(row.b, row.tolerance), row.overlap);
    }
}

TEST(BBox, EdgeToEdgeSeparationNeedsTheCrossAxes) {
    // A cube turned about z shows its vertical edge at x = sqrt 2; a cube at
    // x = 3 turned about y shows a horizontal edge at x = 3 - sqrt 2. Only
    // the axis along x, the cross product of the two edges, separates them:
    // on each face axis their projections overlap.
    const double c = std::cos(std::numbers::pi / 4);
    // The gap along x is 3 - 2 sqrt 2, about 0.17, so it is small but far above rounding.
    const BBox a{BBox::Box{{2, 2, 2}, Frame::from_xy({0, 0, 0}, {c, c, 0}, {-c, c, 0})}};
    const BBox b{BBox::Box{{2, 2, 2}, Frame::from_xy({3, 0, 0}, {c, 0, -c}, {0, 1, 0})}};
    const auto corners_a = *a.corners();
    const auto corners_b = *b.corners();
    // No corner of either box lies inside the other.
    for (const auto& [box, corners] : {std::pair{&a, &corners_b}, std::pair{&b, &corners_a}}) {
        const BBox::Box* frame_box = box->box();
        for (const Point3& p : *corners) {
            const Vector3 d = p - frame_box->frame.origin;
            // The 1 is half the extent 2 of either cube.
            const bool inside = std::fabs(dot(d, frame_box->frame.x_dir)) <= 1 &&
                                std::fabs(dot(d, frame_box->frame.y_dir)) <= 1 &&
                                std::fabs(dot(d, frame_box->frame.z_dir)) <= 1;
            EXPECT_FALSE(inside);
        }
    }
    // Asked in both orders, since the result must not depend on which box supplies the first axes.
    EXPECT_FALSE(a.intersects(b, 0.0));
    EXPECT_FALSE(b.intersects(a, 0.0));
    // The tolerance 0.5 is larger than the whole gap, so the boxes count as overlapping.
    EXPECT_TRUE(a.intersects(b, 0.5));
}

TEST(BBox, CornersRunZFastestThenYThenX) {
    EXPECT_FALSE(BBox{BBox::Empty{}}.corners().has_value());
    // Three different extents make every coordinate show its axis. The index counts 4 for the
    // upper x, 2 for the upper y and 1 for the upper z: index 5 is (1, -2, 3).
    const auto corners = world_box({2, 4, 6}, {0, 0, 0}).corners();
    ASSERT_TRUE(corners.has_value());
    const std::array<Point3, 8> expected = {Point3{-1, -2, -3}, {-1, -2, 3}, {-1, 2, -3}, {-1, 2, 3},
                                            {1, -2, -3},        {1, -2, 3},  {1, 2, -3},  {1, 2, 3}};
    EXPECT_EQ(*corners, expected);
    // A fitted box holds every point it was fitted to, and its corners are
    // its extreme points.
    const std::vector<Point3> points = {{0, 0, 0}, {1, 3, 0}, {2, 1, 4}, {-1, 2, 2}, {0.5, -1, 1}};
    const BBox fitted = BBox::fit_points(points);
    expect_holds(fitted, points);
    const auto fitted_corners = *fitted.corners();
    // Corners lie exactly on the box's faces, so the slack is needed to absorb the rounding of
    // computing and projecting them.
    expect_holds(fitted, {fitted_corners.begin(), fitted_corners.end()});
}

}  // namespace
}  // namespace vorel::geometry::dim3
