/*
 * Checks when same_nurbs_surface treats two surfaces as one: equal shape, exactly equal knots, and
 * control points within a tolerance that grows with the weight. Each case builds a Patch, edits
 * its points or knots where needed, and compares the result with an unedited reference. NaN
 * anywhere, even in the tolerance, must give a negative answer.
 */
#include "geometry/dim3/intersections/surface_surface/same_nurbs_surface.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using nurbs::ControlNet;
using nurbs::HPoint;
using nurbs::KnotVector;
using nurbs::NurbsSurface;

constexpr double tol = 1e-9;

// A bilinear-by-quadratic patch (3 x 2 control points) with a weight of 2 in
// the middle; `edit` may change its points and knots before it is built.
struct Patch {
    std::vector<HPoint> points{HPoint::from_cartesian({0, 0, 0}, 1.0), HPoint::from_cartesian({1, 0, 1}, 2.0),
                               HPoint::from_cartesian({2, 0, 0}, 1.0), HPoint::from_cartesian({0, 1, 0}, 1.0),
                               HPoint::from_cartesian({1, 1, 1}, 2.0), HPoint::from_cartesian({2, 1, 0}, 1.0)};
    // Each knot count is points plus degree plus one: 3 + 2 + 1 = 6 along u and 2 + 1 + 1 = 4
    // along v.
    std::vector<double> knots_u{0, 0, 0, 1, 1, 1};
    std::vector<double> knots_v{0, 0, 1, 1};

    [[nodiscard]] NurbsSurface build() const {
        auto net = ControlNet::from_homogeneous(points, 3, 2);
        // EXPECT is used because the ASSERT macros return void and cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(net.has_value());
        auto surface = NurbsSurface::create(2, 1, *net, KnotVector::unchecked(knots_u), KnotVector::unchecked(knots_v));
        EXPECT_TRUE(surface.has_value());
        return *surface;
    }
};

TEST(SameNurbsSurface, ComparesKnotsExactlyAndControlPointsWithinScaledTolerance) {
    struct Row {
        std::string name;
        Patch other;
        bool same;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Row rows[] = {
        {"copy", {}, true},
        {"point moved by half the tolerance", {}, true},
        // The weight-2 point may move by up to twice the tolerance.
        {"weighted point moved by 1.5 tolerance", {}, true},
        {"point moved by twice the tolerance", {}, false},
        {"knot moved by 1e-15", {}, false},
        {"NaN knot", {}, false},
        {"NaN control point", {}, false},
    };
    // The edits address rows by index, so they must follow the order of the table above.
    rows[1].other.points[0].x += 0.5 * tol;
    // This moves the homogeneous z; divided by the weight of 2 it is a shift of 0.75 tolerance in
    // space.
    rows[2].other.points[1].z += 1.5 * tol;
    rows[3].other.points[0].y += 2.0 * tol;
    // Both end knots move together, so the vector stays non-decreasing and its end knot stays
    // doubled.
    rows[4].other.knots_v = {0, 0, 1 - 1e-15, 1 - 1e-15};
    rows[5].other.knots_u[0] = nan;
    rows[6].other.points[4].x = nan;
    const NurbsSurface reference = Patch{}.build();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(same_nurbs_surface(reference, row.other.build(), tol), row.same);
    }
}

TEST(SameNurbsSurface, DifferentShapesAreNotTheSame) {
    const NurbsSurface reference = Patch{}.build();
    // The same patch with its directions exchanged: 2 x 3 points, degrees 1 and 2.
    Patch swapped;
    // The net still holds six points, so comparing the total count alone would not tell the two
    // apart.
    auto net = ControlNet::from_homogeneous(swapped.points, 2, 3);
    ASSERT_TRUE(net.has_value());
    auto transposed = NurbsSurface::create(1, 2, *net, KnotVector::unchecked(swapped.knots_v),
                                           KnotVector::unchecked(swapped.knots_u));
    ASSERT_TRUE(transposed.has_value());
    EXPECT_FALSE(same_nurbs_surface(reference, *transposed, tol));
    // No distance, not even 0, compares as within a NaN tolerance, so a surface does not match
    // itself here.
    EXPECT_FALSE(same_nurbs_surface(reference, reference, std::numeric_limits<double>::quiet_NaN()));
    // Identical points are 0 apart, which a tolerance of 0 still admits.
    EXPECT_TRUE(same_nurbs_surface(reference, reference, 0.0));
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
