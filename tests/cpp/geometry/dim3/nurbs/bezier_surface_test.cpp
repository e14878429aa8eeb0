/*
 * Tests splitting a Bezier patch in u or v and rebuilding it from a new control net and interval.
 * Patches come from full NURBS surfaces through bezier_spans, so each fixture must have no
 * interior knots and yield exactly one patch. Control nets and domains are compared exactly,
 * because neighbouring halves must share their seam without a gap, while evaluated points get a
 * small tolerance. The failure cases pin down both the kind of error and the values it carries.
 */
#include "geometry/dim3/nurbs/bezier_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim3/nurbs/surface_fixtures.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

using namespace fixtures;

// Copies the knots into a plain vector so that they can be compared with a literal list.
std::vector<double> knot_values(const KnotVector& knots) { return {knots.begin(), knots.end()}; }

// The first patch of a surface that is a single patch already.
BezierSurface only_patch(const NurbsSurface& s) {
    auto patches = s.bezier_spans();
    EXPECT_TRUE(patches.has_value());
    EXPECT_EQ(patches->size(), 1u);
    return patches->front();
}

// A rational bicubic patch over [0, 2] x [1, 3].
BezierSurface bicubic_patch() {
    std::vector<Point3> points;
    std::vector<double> weights;
    // The inner loop runs over i, so point (i, j) lands at index i + 4j.
    for (std::size_t j = 0; j < 4; ++j) {
        for (std::size_t i = 0; i < 4; ++i) {
            const double x = static_cast<double>(i);
            const double y = static_cast<double>(j);
            points.push_back({x, y, std::cos(x * y)});
            // The product i * j is odd only when both indices are odd, so four of the sixteen
            // weights are 1.5 and the rest 1. Unequal weights make the patch truly rational, so a
            // split that blended Cartesian points instead of homogeneous ones would fail.
            weights.push_back(1.0 + 0.5 * static_cast<double>((i * j) % 2));
        }
    }
    // Each knot vector holds only its two ends, four times each for degree 3, which is what makes
    // this surface a single patch.
    return only_patch(surface(3, 3, points, weights, 4, 4, {0, 0, 0, 0, 2, 2, 2, 2}, {1, 1, 1, 1, 3, 3, 3, 3}));
}

void expect_near(const Point3& actual, const Point3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(BezierSurface, SplittingABilinearPatchSharesTheMidpointColumn) {
    const BezierSurface patch = only_patch(bilinear());
    const auto halves = patch.subdivide_u(0.5);
    ASSERT_TRUE(halves.has_value());
    const auto& [lower, upper] = *halves;
    EXPECT_EQ(knot_values(lower.knots_u()), (std::vector<double>{0, 0, 0.5, 0.5}));
    EXPECT_EQ(knot_values(upper.knots_u()), (std::vector<double>{0.5, 0.5, 1, 1}));
    EXPECT_EQ(lower.knots_v(), patch.knots_v());
    EXPECT_EQ(upper.knots_v(), patch.knots_v());
    for (const BezierSurface* half : {&lower, &upper}) {
        EXPECT_EQ(half->control_points().nu(), 2u);
        EXPECT_EQ(half->control_points().nv(), 2u);
    }
    const ControlNet& net = patch.control_points();
    for (std::size_t j = 0; j < 2; ++j) {
        SCOPED_TRACE(testing::Message() << "row " << j);
        // With degree 1 and t halfway along, de Casteljau has a single step: the average of the
        // two homogeneous points in the row. That point ends the lower half and starts the upper
        // one.
        const HPoint midpoint = 0.5 * net.at(0, j) + 0.5 * net.at(1, j);
        EXPECT_EQ(lower.control_points().at(1, j), midpoint);
        EXPECT_EQ(upper.control_points().at(0, j), midpoint);
        EXPECT_EQ(lower.control_points().at(0, j), net.at(0, j));
        EXPECT_EQ(upper.control_points().at(1, j), net.at(1, j));
    }
}

TEST(BezierSurface, SubdivisionOnOrOutsideTheIntervalIsDegenerate) {
    const BezierSurface patch = bicubic_patch();
    struct Row {
        const char* name;
        bool along_u;
        double t;
        NurbsError error;
    };
    // Each expected error carries the start of the interval in the split direction and the
    // rejected t, so v = 3.5 on [1, 3] gives {1, 3.5}. The ends are rejected too, since one half
    // would have no width.
    const Row table[] = {
        {"u at the start", true, 0.0, NurbsError::DegenerateInterval{0, 0}},
        {"u at the end", true, 2.0, NurbsError::DegenerateInterval{0, 2}},
        {"u beyond the end", true, 5.0, NurbsError::DegenerateInterval{0, 5}},
        {"u before the start", true, -1.0, NurbsError::DegenerateInterval{0, -1}},
        {"v at the start", false, 1.0, NurbsError::DegenerateInterval{1, 1}},
        {"v beyond the end", false, 3.5, NurbsError::DegenerateInterval{1, 3.5}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto halves = row.along_u ? patch.subdivide_u(row.t) : patch.subdivide_v(row.t);
        ASSERT_FALSE(halves.has_value());
        EXPECT_EQ(halves.error(), row.error);
    }
    // NaN is not inside the interval either.
    const auto nan_split = patch.subdivide_u(std::numeric_limits<double>::quiet_NaN());
    ASSERT_FALSE(nan_split.has_value());
    ASSERT_TRUE(nan_split.error().is<NurbsError::DegenerateInterval>());
    // The error cannot be compared as a whole when it carries NaN, because NaN differs from
    // itself, so only its kind and start are checked.
    EXPECT_EQ(nan_split.error().get_if<NurbsError::DegenerateInterval>()->start, 0.0);
}

TEST(BezierSurface, HalvesReproduceTheParentInEitherDirection) {
    const BezierSurface patch = bicubic_patch();
    const double t_u = 0.7;
    const double t_v = 2.4;
    const auto along_u = patch.subdivide_u(t_u);
    const auto along_v = patch.subdivide_v(t_v);
    ASSERT_TRUE(along_u.has_value());
    ASSERT_TRUE(along_v.has_value());
    EXPECT_EQ(along_u->first.domain_u(), (std::pair{0.0, t_u}));
    EXPECT_EQ(along_u->second.domain_u(), (std::pair{t_u, 2.0}));
    EXPECT_EQ(along_u->first.domain_v(), patch.domain_v());
    EXPECT_EQ(along_v->first.domain_v(), (std::pair{1.0, t_v}));
    EXPECT_EQ(along_v->second.domain_v(), (std::pair{t_v, 3.0}));
    EXPECT_EQ(along_v->second.domain_u(), patch.domain_u());
    // The grid has steps of 0.25 in both directions, so neither 0.7 nor 2.4 falls on it and each
    // sample belongs to one half: u = 0.5 goes to the first, u = 0.75 to the second.
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            const double u = 2.0 * i / 8;
            const double v = 1.0 + 2.0 * j / 8;
            SCOPED_TRACE(testing::Message() << "at (" << u << ", " << v << ")");
            const Point3 expected = patch.point_at(u, v);
            expect_near((u <= t_u ? along_u->first : along_u->second).point_at(u, v), expected, 1e-13);
            expect_near((v <= t_v ? along_v->first : along_v->second).point_at(u, v), expected, 1e-13);
        }
    }
    // The halves meet exactly along the isocurve at t.
    for (std::size_t j = 0; j < 4; ++j) {
        // Index 3 is the last column of a cubic net. Equality is exact here, since any rounding
        // difference would open a crack between the halves.
        EXPECT_EQ(along_u->first.control_points().at(3, j), along_u->second.control_points().at(0, j));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(along_v->first.control_points().at(i, 3), along_v->second.control_points().at(i, 0));
    }
}

TEST(BezierSurface, DegreeZeroDirectionKeepsItsSingleColumn) {
    // Degree 0 in u means one column of points and the knots {0, 1}, while v is linear with two
    // points.
    const BezierSurface patch = only_patch(surface(0, 1, {{1, 2, 3}, {4, 5, 6}}, {1, 2}, 1, 2, {0, 1}, {0, 0, 1, 1}));
    const auto halves = patch.subdivide_u(0.25);
    ASSERT_TRUE(halves.has_value());
    EXPECT_EQ(halves->first.domain_u(), (std::pair{0.0, 0.25}));
    EXPECT_EQ(halves->second.domain_u(), (std::pair{0.25, 1.0}));
    // The patch is constant in u, so there is nothing to blend: both halves keep the whole net and
    // only their u intervals differ.
    EXPECT_EQ(halves->first.control_points(), patch.control_points());
    EXPECT_EQ(halves->second.control_points(), patch.control_points());
}

TEST(BezierSurface, RebuildsCheckTheNetThenTheKnots) {
    const BezierSurface patch = bicubic_patch();
    const std::vector<HPoint> fifteen(15, HPoint{1, 1, 1, 1});
    EXPECT_EQ(patch.rebuilt_u(fifteen, 0, 1).error(), NurbsError(NurbsError::ControlNetDimensionMismatch{16, 15}));
    // The interval 5 to 1 is reversed as well, yet the count error is the one returned, which
    // shows that the net is checked before the knots.
    EXPECT_EQ(patch.rebuilt_v(fifteen, 5, 1).error(), NurbsError(NurbsError::ControlNetDimensionMismatch{16, 15}));
    const std::vector<HPoint> sixteen(16, HPoint{1, 1, 1, 1});
    EXPECT_EQ(patch.rebuilt_u(sixteen, 1, 0).error(), NurbsError(NurbsError::UnsortedKnots{}));
    // Rebuilding in v replaces the net and the v interval only; the u knots carry over from the
    // patch.
    const auto rebuilt = patch.rebuilt_v(sixteen, 4, 6);
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_EQ(rebuilt->domain_v(), (std::pair{4.0, 6.0}));
    EXPECT_EQ(rebuilt->knots_u(), patch.knots_u());
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
