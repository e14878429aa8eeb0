#include "geometry/dim3/nurbs/make_compatible.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/dim3/nurbs/surface.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

NurbsCurve make_curve(Degree p, std::vector<Point3> points, std::vector<double> weights, std::vector<double> knots) {
    auto polygon = ControlPolygon::from_cartesian(std::move(points), weights);
    return NurbsCurve::create(p, std::move(polygon).value(), KnotVector::create(std::move(knots)).value()).value();
}

// A curve of degree p over `knots` whose points wander in space, shifted
// by `offset` in z, with weights that vary.
NurbsCurve wandering_curve(Degree p, std::vector<double> knots, double offset = 0.0) {
    const std::size_t count = knots.size() - p - 1;
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i);
        points.push_back({x, std::sin(1.3 * x + offset), offset + 0.2 * x * x});
        weights.push_back(0.75 + 0.25 * static_cast<double>((2 * i) % 3));
    }
    return make_curve(p, std::move(points), std::move(weights), std::move(knots));
}

std::vector<double> knots_of(const NurbsCurve& c) { return {c.knots().begin(), c.knots().end()}; }

// `compatible` on [0, 1] traces `original` over its own domain.
void expect_same_shape(const NurbsCurve& compatible, const NurbsCurve& original, double tolerance = 1e-12) {
    EXPECT_EQ(compatible.domain(), (std::pair<double, double>{0.0, 1.0}));
    const auto [lo, hi] = original.domain();
    for (int i = 0; i <= 32; ++i) {
        const double u = i / 32.0;
        SCOPED_TRACE(testing::Message() << "u = " << u);
        const Point3 a = compatible.point_at(u);
        const Point3 e = original.point_at(lo + u * (hi - lo));
        EXPECT_NEAR(a.x, e.x, tolerance);
        EXPECT_NEAR(a.y, e.y, tolerance);
        EXPECT_NEAR(a.z, e.z, tolerance);
    }
}

TEST(MakeCompatible, EmptyListSucceeds) {
    std::vector<NurbsCurve> curves;
    EXPECT_TRUE(make_compatible(curves).has_value());
}

TEST(MakeCompatible, OneCurveIsClampedOntoTheUnitInterval) {
    // Unclamped on [3, 5] with knots 4 and 4 + 4e-10 that merge.
    const NurbsCurve original = wandering_curve(3, {0, 1, 2, 3, 4, 4 + 4e-10, 5, 6, 7, 8});
    std::vector<NurbsCurve> curves = {original};
    ASSERT_TRUE(make_compatible(curves).has_value());
    const double merged = ((0.5) + ((4 + 4e-10) - 3) / 2) / 2;
    EXPECT_EQ(knots_of(curves[0]), (std::vector<double>{0, 0, 0, 0, merged, merged, 1, 1, 1, 1}));
    // The knot moved by 2e-10 in parameter: the shape moves with it.
    expect_same_shape(curves[0], original, 1e-8);
}

TEST(MakeCompatible, MapsTheDomainOntoTheUnitInterval) {
    const NurbsCurve original = wandering_curve(2, {2, 2, 2, 4, 6, 6, 6});
    std::vector<NurbsCurve> curves = {original};
    ASSERT_TRUE(make_compatible(curves).has_value());
    EXPECT_EQ(knots_of(curves[0]), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
    EXPECT_EQ(curves[0].control_points(), original.control_points());
    expect_same_shape(curves[0], original);
}

TEST(MakeCompatible, KnotsWithinTheToleranceMergeToTheirMean) {
    const NurbsCurve first = wandering_curve(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    const NurbsCurve second = wandering_curve(3, {0, 0, 0, 0, 0.5 + 5e-10, 1, 1, 1, 1}, 1.0);
    std::vector<NurbsCurve> curves = {first, second};
    ASSERT_TRUE(make_compatible(curves).has_value());
    const double mean = (0.5 + (0.5 + 5e-10)) / 2;
    EXPECT_NEAR(mean, 0.5 + 2.5e-10, 1e-16);
    for (const NurbsCurve& c : curves) {
        EXPECT_EQ(knots_of(c), (std::vector<double>{0, 0, 0, 0, mean, 1, 1, 1, 1}));
        // Nothing inserted: the points are the input's.
        EXPECT_EQ(c.control_points().size(), 5u);
    }
    EXPECT_EQ(curves[0].control_points(), first.control_points());
    EXPECT_EQ(curves[1].control_points(), second.control_points());
}

TEST(MakeCompatible, EachCurveReceivesTheOthersKnots) {
    const NurbsCurve first = wandering_curve(3, {0, 0, 0, 0, 0.3, 1, 1, 1, 1});
    const NurbsCurve second = wandering_curve(3, {0, 0, 0, 0, 0.7, 1, 1, 1, 1}, 1.0);
    std::vector<NurbsCurve> curves = {first, second};
    ASSERT_TRUE(make_compatible(curves).has_value());
    for (const NurbsCurve& c : curves) {
        EXPECT_EQ(knots_of(c), (std::vector<double>{0, 0, 0, 0, 0.3, 0.7, 1, 1, 1, 1}));
        EXPECT_EQ(c.control_points().size(), 6u);
    }
    expect_same_shape(curves[0], first);
    expect_same_shape(curves[1], second);
}

TEST(MakeCompatible, ElevatesToTheHighestDegree) {
    // The quadratic's simple knot 0.4 becomes double when it is raised to a
    // cubic, and the cubic receives it twice as well.
    const NurbsCurve quadratic = wandering_curve(2, {0, 0, 0, 0.4, 1, 1, 1});
    const NurbsCurve cubic = wandering_curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, 2.0);
    std::vector<NurbsCurve> curves = {quadratic, cubic};
    ASSERT_TRUE(make_compatible(curves).has_value());
    for (const NurbsCurve& c : curves) {
        EXPECT_EQ(c.degree(), 3u);
        EXPECT_EQ(knots_of(c), (std::vector<double>{0, 0, 0, 0, 0.4, 0.4, 1, 1, 1, 1}));
        EXPECT_EQ(c.control_points().size(), 6u);
    }
    expect_same_shape(curves[0], quadratic);
    expect_same_shape(curves[1], cubic);
}

TEST(MakeCompatible, ClustersAreMeasuredFromTheirFirstValue) {
    // 0.5 + 1.8e-9 is within 1e-9 of 0.5 + 0.9e-9 but not of 0.5, which
    // opened the cluster: two merged values.
    std::vector<NurbsCurve> curves = {wandering_curve(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}),
                                      wandering_curve(3, {0, 0, 0, 0, 0.5 + 0.9e-9, 1, 1, 1, 1}),
                                      wandering_curve(3, {0, 0, 0, 0, 0.5 + 1.8e-9, 1, 1, 1, 1})};
    ASSERT_TRUE(make_compatible(curves).has_value());
    const double low = (0.5 + (0.5 + 0.9e-9)) / 2;
    const double high = 0.5 + 1.8e-9;
    for (const NurbsCurve& c : curves) {
        EXPECT_EQ(knots_of(c), (std::vector<double>{0, 0, 0, 0, low, high, 1, 1, 1, 1}));
    }
}

TEST(MakeCompatible, TargetMultiplicitiesAreCappedAtTheDegree) {
    // A knot of multiplicity 3 (a break) on one quadratic: the other curve
    // receives it only twice, the degree, and the broken curve keeps its
    // three copies (skinning then reports the knot vectors as different).
    const NurbsCurve broken = wandering_curve(2, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1});
    const NurbsCurve smooth = wandering_curve(2, {0, 0, 0, 0.25, 1, 1, 1}, 1.0);
    std::vector<NurbsCurve> curves = {broken, smooth};
    ASSERT_TRUE(make_compatible(curves).has_value());
    EXPECT_EQ(knots_of(curves[0]), (std::vector<double>{0, 0, 0, 0.25, 0.5, 0.5, 0.5, 1, 1, 1}));
    EXPECT_EQ(knots_of(curves[1]), (std::vector<double>{0, 0, 0, 0.25, 0.5, 0.5, 1, 1, 1}));
    expect_same_shape(curves[0], broken);
    expect_same_shape(curves[1], smooth);
}

TEST(MakeCompatible, ResultSkinsIntoASurface) {
    const NurbsCurve quadratic = wandering_curve(2, {1, 1, 1, 2, 3, 3, 3});
    const NurbsCurve cubic = wandering_curve(3, {0, 0, 0, 0, 0.25, 0.7, 1, 1, 1, 1}, 1.0);
    const NurbsCurve line = make_curve(1, {{0, 0, 2}, {5, 1, 3}}, {1, 1}, {-1, -1, 1, 1});
    std::vector<NurbsCurve> curves = {quadratic, cubic, line};
    ASSERT_TRUE(make_compatible(curves).has_value());
    const auto surface = NurbsSurface::skinned(curves, 2);
    ASSERT_TRUE(surface.has_value()) << surface.error().message();
    expect_same_shape(*surface->isocurve_v(0.0), quadratic, 1e-11);
    expect_same_shape(*surface->isocurve_v(1.0), line, 1e-11);
}

TEST(MakeCompatible, RejectsDomainsWithoutWidthAndStopsThere) {
    const NurbsCurve good = wandering_curve(2, {0, 0, 0, 2, 2, 2});
    struct Row {
        const char* name;
        NurbsCurve curve;
        NurbsError error;
    };
    const Row table[] = {
        {"zero width", wandering_curve(1, {0, 1, 1, 2}), NurbsError::DegenerateInterval{1, 1}},
        // Too few points for the degree: the domain [k3, k2] is inverted.
        {"inverted", wandering_curve(3, {0, 0, 0, 0.5, 1, 1}), NurbsError::DegenerateInterval{0.5, 0}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        std::vector<NurbsCurve> curves = {good, row.curve, good};
        EXPECT_EQ(make_compatible(curves).error(), row.error);
        // The curve before the failing one is converted, the one after is not.
        EXPECT_EQ(curves[0].domain(), (std::pair<double, double>{0.0, 1.0}));
        EXPECT_EQ(curves[2], good);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
