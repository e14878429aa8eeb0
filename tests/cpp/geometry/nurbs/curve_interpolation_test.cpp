// Interpolation is written once for the 3D and the 2D curve; these typed
// tests run every shared rule on both.
#include "geometry/nurbs/curve_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::geometry::nurbs {
namespace {

using dim2::NurbsCurve2;
using dim3::nurbs::NurbsCurve;

// Points of either space from plane coordinates (3D points get a z that
// varies, so the third coordinate is solved too).
template <class Curve>
typename Curve::Point make_point(double x, double y) {
    // The z chosen here is linear in x and y and zero at the origin. Differences of made points
    // therefore keep the same relation, which lets tests build expected tangents from plane
    // coordinates for both spaces.
    if constexpr (std::is_same_v<typename Curve::Point, Point3>) {
        return Point3{x, y, x - 2 * y};
    } else {
        return Point2{x, y};
    }
}

// Curve has to be named at the call, since the arguments are bare number pairs from which no point
// type can be deduced.
template <class Curve>
std::vector<typename Curve::Point> make_points(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<typename Curve::Point> points;
    for (auto [x, y] : xy) points.push_back(make_point<Curve>(x, y));
    return points;
}

template <class Point>
double gap(const Point& a, const Point& b) {
    return distance(a, b);
}

// Carries no state; it only gives the typed tests their parameter, which they read back as
// TypeParam.
template <class Curve>
class CurveInterpolation : public ::testing::Test {};

using CurveTypes = ::testing::Types<NurbsCurve, NurbsCurve2>;
TYPED_TEST_SUITE(CurveInterpolation, CurveTypes);

TYPED_TEST(CurveInterpolation, ReportsTheFirstFailingCheck) {
    using Curve = TypeParam;
    struct Row {
        const char* name;
        std::vector<typename Curve::Point> points;
        std::vector<double> parameters;
        NurbsError error;
    };
    // The counts in the errors read as needed then given for too few points, {2, 1} and {4, 3},
    // and as points then parameters for a mismatch, {4, 3}. The last row counts as closed because
    // its first and last samples coincide: three samples would do for an open curve, but a closed
    // one needs four.
    const Row table[] = {
        {"one point", make_points<Curve>({{0, 0}}), {0}, NurbsError::InsufficientInterpolationPoints{2, 1}},
        {"three parameters for four points",
         make_points<Curve>({{0, 0}, {1, 0}, {2, 1}, {3, 0}}),
         {0, 0.5, 1},
         NurbsError::InterpolationParameterCountMismatch{4, 3}},
        {"repeated parameter",
         make_points<Curve>({{0, 0}, {1, 0}, {2, 1}, {3, 0}}),
         {0, 0.5, 0.5, 1},
         NurbsError::InvalidInterpolationParameters{}},
        {"decreasing parameters",
         make_points<Curve>({{0, 0}, {1, 0}}),
         {1, 0},
         NurbsError::InvalidInterpolationParameters{}},
        {"NaN parameter",
         make_points<Curve>({{0, 0}, {1, 0}, {2, 2}}),
         {0, std::nan(""), 1},
         NurbsError::InvalidInterpolationParameters{}},
        {"closed with three points",
         make_points<Curve>({{0, 0}, {1, 1}, {0, 0}}),
         {0, 0.5, 1},
         NurbsError::InsufficientInterpolationPoints{4, 3}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto curve = Curve::interpolate_with_parameters(row.points, row.parameters);
        ASSERT_FALSE(curve.has_value());
        EXPECT_EQ(curve.error(), row.error);
    }
}

TYPED_TEST(CurveInterpolation, OpenCurvesPassThroughTheirSamples) {
    using Curve = TypeParam;
    struct Row {
        const char* name;
        std::vector<typename Curve::Point> points;
        std::vector<double> parameters;
        Degree degree;
        std::vector<double> knots;
    };
    // The degree is one less than the number of samples, up to 3. With five samples, degree 3
    // needs 5 + 3 + 1 = 9 knots, of which eight are the clamped ends; the one left inside is 0.5,
    // the mean of the inner parameters 0.25, 0.5 and 0.75. Uneven parameters such as 2, 2.5, 4 put
    // only their ends in the knots when no inner knot is needed.
    const Row table[] = {
        {"two points", make_points<Curve>({{0, 0}, {3, 4}}), {0, 1}, 1, {0, 0, 1, 1}},
        {"three points", make_points<Curve>({{0, 0}, {1, 2}, {3, 1}}), {2, 2.5, 4}, 2, {2, 2, 2, 4, 4, 4}},
        {"five points",
         make_points<Curve>({{0, 0}, {1, 2}, {2, 1.5}, {3, -1}, {4, 0}}),
         {0, 0.25, 0.5, 0.75, 1},
         3,
         {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto curve = Curve::interpolate_with_parameters(row.points, row.parameters);
        ASSERT_TRUE(curve.has_value()) << curve.error().debug();
        EXPECT_EQ(curve->degree(), row.degree);
        EXPECT_EQ(std::vector<double>(curve->knots().begin(), curve->knots().end()), row.knots);
        // Interpolated curves are not rational: with every weight 1, the homogeneous coordinates
        // are the Cartesian ones.
        for (const auto& point : curve->control_points()) EXPECT_EQ(point.w, 1.0);
        for (std::size_t i = 0; i < row.points.size(); ++i) {
            // The control points of the larger rows come from solving a linear system, so the
            // samples are met to rounding and not bit for bit.
            EXPECT_LE(gap(curve->point_at(row.parameters[i]), row.points[i]), 1e-13) << i;
        }
    }
    // Two samples are joined by the straight segment between them.
    const auto line = Curve::interpolate_with_parameters(make_points<Curve>({{0, 0}, {3, 4}}), std::vector{0.0, 1.0});
    EXPECT_EQ(line->control_points()[0].cartesian(), make_point<Curve>(0, 0));
    EXPECT_EQ(line->control_points()[1].cartesian(), make_point<Curve>(3, 4));
}

TYPED_TEST(CurveInterpolation, ClosedSamplesMakeASmoothClosedCubic) {
    using Curve = TypeParam;
    // The first sample is repeated exactly at the end, which selects the closed construction. The
    // square's corners at even spacing keep the expected tangents easy to work out.
    const auto points = make_points<Curve>({{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}});
    const std::vector<double> t = {0, 0.25, 0.5, 0.75, 1};
    const auto curve = Curve::interpolate_with_parameters(points, t);
    ASSERT_TRUE(curve.has_value()) << curve.error().debug();
    EXPECT_EQ(curve->degree(), 3u);
    // Four cubic segments that share their end points need 3 * 4 + 1 = 13 control points, and 13 +
    // 3 + 1 = 17 knots.
    EXPECT_EQ(curve->control_points().size(), 13u);
    EXPECT_EQ(std::vector<double>(curve->knots().begin(), curve->knots().end()),
              (std::vector<double>{0, 0, 0, 0, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 0.75, 0.75, 0.75, 1, 1, 1, 1}));
    // A knot repeated three times in a cubic makes the curve pass through a control point there.
    // The samples are themselves control points, which allows a tighter tolerance than for open
    // curves.
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_LE(gap(curve->point_at(t[i]), points[i]), 1e-15) << i;
    // The tangent is continuous at every sample, the seam included, and it
    // is the Hermite tangent from the neighbours: (P[1] - P[3]) / 0.5 at 0.
    const auto tangent = (points[1] - points[3]) / 0.5;
    // In the plane the value is ((0, 1) - (0, -1)) / 0.5 = (0, 4). The 0.5 is the parameter
    // distance between the neighbours across the seam, 0.25 on either side.
    EXPECT_LE((curve->derivative_at(0.0, 1) - tangent).length(), 1e-13);
    EXPECT_LE((curve->derivative_at(1.0, 1) - tangent).length(), 1e-13);
    // Triple knots by themselves only guarantee a continuous position, so the match of tangents
    // has to come from the placement of the control points. The second derivative may still jump;
    // over a step of 1e-9 it changes the tangent far less than the 1e-6 allowed.
    for (double knot : {0.25, 0.5, 0.75}) {
        EXPECT_LE((curve->derivative_at(knot - 1e-9, 1) - curve->derivative_at(knot, 1)).length(), 1e-6);
    }
}

TYPED_TEST(CurveInterpolation, ClosedTangentsFollowUnevenSpacing) {
    // Samples at uneven parameters, three consecutive ones on the parabola
    // (t, t^2) at t = 0.2, 0.3, 0.6: the tangent at the middle one is the
    // parabola's own, (1, 0.6), which a plain central difference over the
    // uneven neighbours, (1, 0.8), misses. The closing sample repeats the
    // first.
    using Curve = TypeParam;
    // Around 0.3 the chord slopes in y are 0.5 over a length of 0.1 and 0.9 over 0.3. Weighting
    // each by the length of the other interval gives (0.3 * 0.5 + 0.1 * 0.9) / 0.4 = 0.6, the
    // slope of the parabola.
    const std::vector<double> t = {0.0, 0.2, 0.3, 0.6, 0.8, 1.0};
    const auto points = make_points<Curve>({{0, 1}, {0.2, 0.04}, {0.3, 0.09}, {0.6, 0.36}, {0.5, 1.5}, {0, 1}});
    const auto curve = Curve::interpolate_with_parameters(points, t);
    ASSERT_TRUE(curve.has_value()) << curve.error().debug();
    // Subtracting the origin turns the made point into a vector that can be compared with a
    // derivative. In space its third part is 1 - 2 * 0.6 = -0.2.
    const auto expected = make_point<Curve>(1.0, 0.6) - make_point<Curve>(0.0, 0.0);
    EXPECT_LE((curve->derivative_at(0.3, 1) - expected).length(), 1e-12);
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_LE(gap(curve->point_at(t[i]), points[i]), 1e-15) << i;
}

TEST(CurveInterpolation, ManySamplesKeepTheCollocationBanded) {
    // A dense collocation matrix of this size would take 3.2 GB.
    const std::size_t n = 20000;
    std::vector<Point3> points;
    std::vector<double> t;
    // The samples follow a helix whose z rises from 0 to 1, so the first and last points differ
    // and the open construction with its linear system is used.
    for (std::size_t i = 0; i < n; ++i) {
        const double s = static_cast<double>(i) / static_cast<double>(n - 1);
        t.push_back(s);
        points.push_back({std::cos(40 * s), std::sin(40 * s), s});
    }
    const auto curve = NurbsCurve::interpolate_with_parameters(points, t);
    ASSERT_TRUE(curve.has_value()) << curve.error().debug();
    // An open curve has one control point per sample, unlike the closed one, which adds two
    // between neighbouring samples.
    EXPECT_EQ(curve->control_points().size(), n);
    // A stride of 997 checks 21 samples spread over the whole curve, from 0 to 19940, instead of
    // evaluating all of them.
    for (std::size_t i = 0; i < n; i += 997) EXPECT_LE(distance(curve->point_at(t[i]), points[i]), 1e-12) << i;
}

}  // namespace
}  // namespace vorel::geometry::nurbs
