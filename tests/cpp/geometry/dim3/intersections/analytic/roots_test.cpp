#include "geometry/dim3/intersections/analytic/roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "support/check.h"

namespace vorel::geometry::dim3::intersections::analytic {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

void expect_roots_near(const RootList& got, const std::vector<double>& expected, double slack) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(got[i], expected[i], slack) << "root " << i;
}

// ---------------------------------------------------------------------------

TEST(RootList, KeepsRootsAscendingInTotalOrder) {
    RootList roots;
    roots.insert(2.0);
    roots.insert(-0.0);
    EXPECT_EQ(roots[0], 0.0);
    EXPECT_TRUE(std::signbit(roots[0]));
    EXPECT_EQ(roots[1], 2.0);
    EXPECT_EQ((RootList{0.0, -0.0}), (RootList{-0.0, 0.0}));
    EXPECT_NE((RootList{0.0}), (RootList{-0.0}));
    EXPECT_EQ((RootList{nan}), (RootList{nan}));
}

TEST(RootList, RefusesAThirdRoot) {
    RootList roots{1.0, 2.0};
    EXPECT_THROW(roots.insert(3.0), support::InternalFailure);
    EXPECT_THROW((void)roots[2], support::InternalFailure);
}

// ---------------------------------------------------------------------------

TEST(NormalizedAngle, WrapsIntoTheHalfOpenTurn) {
    struct Row {
        const char* name;
        double angle;
        double expected;
    };
    const Row rows[] = {
        {"Zero", 0.0, 0.0},
        {"InsideStays", 1.25, 1.25},
        {"NegativeQuarter", -pi / 2.0, 1.5 * pi},
        {"MoreThanATurn", 7.0, 7.0 - 2.0 * pi},
        {"WholeTurn", 2.0 * pi, 0.0},
        {"NegativeWholeTurn", -2.0 * pi, 0.0},
        {"TinyNegative", -1e-300, 0.0},
        {"NegativeBelowHalfUlpOfTurn", -1e-17, 0.0},
        {"SmallestSubnormalNegative", -std::numeric_limits<double>::denorm_min(), 0.0},
        {"NegativeAboveHalfUlpOfTurn", -1e-15, 2.0 * pi - 1e-15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double wrapped = normalized_angle(row.angle);
        EXPECT_GE(wrapped, 0.0);
        EXPECT_LT(wrapped, 2.0 * pi);
        EXPECT_FALSE(std::signbit(wrapped));
        EXPECT_NEAR(wrapped, row.expected, 1e-15);
    }
}

TEST(NormalizedAngle, NonFiniteAnglesGiveNaN) {
    EXPECT_TRUE(std::isnan(normalized_angle(nan)));
    EXPECT_TRUE(std::isnan(normalized_angle(inf)));
    EXPECT_TRUE(std::isnan(normalized_angle(-inf)));
}

// ---------------------------------------------------------------------------

TEST(HarmonicRoots, SolvesTheTableOfCases) {
    struct Row {
        const char* name;
        double a, b, c, tolerance;
        bool degenerate;
        std::vector<double> roots;
    };
    const Row rows[] = {
        {"TwoRoots", 1.0, 0.0, 0.5, 1e-8, false, {pi / 3.0, 5.0 * pi / 3.0}},
        {"TangentAtZero", 1.0, 0.0, 1.0, 1e-8, false, {0.0}},
        {"TangentAtThreeQuarters", 0.0, 1.0, -1.0, 1e-8, false, {1.5 * pi}},
        {"JustBeyondOneWithinTolerance", 1.0, 0.0, 1.0 + 5e-9, 1e-8, false, {0.0}},
        {"BeyondOnePastTolerance", 1.0, 0.0, 1.0 + 2e-8, 1e-8, false, {}},
        {"BeyondMinusOnePastTolerance", 1.0, 0.0, -1.0 - 2e-8, 1e-8, false, {}},
        {"ZeroCoefficients", 0.0, 0.0, 1.0, 1e-8, true, {}},
        {"NegligibleAmplitude", 1e-12, 0.0, 1.0, 1e-8, true, {}},
        {"AllZero", 0.0, 0.0, 0.0, 1e-8, true, {}},
        {"SmallButNotNegligible", 1e-9, 0.0, 0.0, 1e-8, false, {pi / 2.0, 1.5 * pi}},
        {"PhaseShifted", 1.0, 1.0, 1.0, 1e-8, false, {0.0, pi / 2.0}},
        {"TangentAtATinyNegativePhase", 1.0, -1e-300, 1.0, 1e-8, false, {0.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HarmonicRoots result = harmonic_roots(row.a, row.b, row.c, row.tolerance);
        ASSERT_EQ(std::holds_alternative<DegenerateHarmonic>(result), row.degenerate);
        if (row.degenerate) continue;
        const RootList& roots = std::get<RootList>(result);
        expect_roots_near(roots, row.roots, 1e-12);
        for (const double root : roots) {
            EXPECT_GE(root, 0.0);
            EXPECT_LT(root, 2.0 * pi);
            EXPECT_NEAR(row.a * std::cos(root) + row.b * std::sin(root), row.c, 1e-7);
        }
    }
}

// ---------------------------------------------------------------------------

struct QuadraticRow {
    const char* name;
    double a, b, c, tolerance;
    std::vector<double> roots;
};

void expect_quadratic_rows(const std::vector<QuadraticRow>& rows) {
    for (const QuadraticRow& row : rows) {
        SCOPED_TRACE(row.name);
        const RootList roots = quadratic_roots(row.a, row.b, row.c, row.tolerance);
        ASSERT_EQ(roots.size(), row.roots.size());
        for (std::size_t i = 0; i < roots.size(); ++i) {
            EXPECT_NEAR(roots[i], row.roots[i], 1e-14 * std::fabs(row.roots[i]) + 1e-15) << "root " << i;
        }
    }
}

// Crossings, touching roots and the refusal of a function that lies on zero.
TEST(DoubleHarmonicRoots, SolvesTheTableOfCases) {
    struct Row {
        const char* name;
        DoubleHarmonic f;
        double touch;
        std::optional<std::vector<double>> roots;
    };
    const double c = std::cos(0.3);
    const double s = std::sin(0.3);
    const Row rows[] = {
        {"FourCrossings", {0, 0, 0, 1, 0}, 1e-12, std::vector{pi / 4, 3 * pi / 4, 5 * pi / 4, 7 * pi / 4}},
        // cos t - cos(1e-6): crossings 2e-6 apart across the start.
        {"TwoCloseCrossings", {-std::cos(1e-6), 1, 0, 0, 0}, 1e-15, std::vector{1e-6, 2 * pi - 1e-6}},
        // 1 - cos(t - 0.3) touches zero at 0.3 without crossing.
        {"Touching", {1, -c, -s, 0, 0}, 1e-12, std::vector{0.3}},
        {"TouchingBeyondTheTolerance", {1 + 1e-9, -c, -s, 0, 0}, 1e-12, std::vector<double>{}},
        // A circle a hair from a wall it crosses at a small angle: the
        // first harmonic of 2e-6 with a bias of 1e-6.
        {"ShallowCrossings", {1e-6, 2e-6, 0, 1e-15, 0}, 4e-9, std::vector{2 * pi / 3, 4 * pi / 3}},
        {"NoRoots", {2, 1, 0, 0.5, 0}, 1e-12, std::vector<double>{}},
        {"LiesOnZero", {1e-13, 0, 1e-13, 0, 0}, 1e-12, std::nullopt},
        {"NotFinite", {nan, 1, 0, 0, 0}, 1e-12, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto got = double_harmonic_roots(row.f, row.touch);
        ASSERT_EQ(got.has_value(), row.roots.has_value());
        if (!got) continue;
        ASSERT_EQ(got->size(), row.roots->size());
        for (std::size_t i = 0; i < got->size(); ++i) {
            // Where f crosses, it changes sign about the root found.
            EXPECT_NEAR((*got)[i], (*row.roots)[i], 1e-7) << "root " << i;
            EXPECT_LE(std::fabs(row.f.at((*got)[i])), row.touch + 1e-15);
        }
    }
}

// 1 - cos(t - t0) less a rounding-sized 1e-15 crosses zero 4.5e-8 on either
// side of t0 (a circle touching a wall, its distance rounded a hair inside):
// the touch is one root at the extreme t0 itself, to far better than the
// crossings' spread, wherever t0 lies.
TEST(DoubleHarmonicRoots, ATouchThatRoundingDipsThroughZeroIsItsExtreme) {
    for (const double t0 : {0.3, 1.1040309667, 2.0, 4.5, 6.0}) {
        SCOPED_TRACE(t0);
        const DoubleHarmonic f{1.0 - 1e-15, -std::cos(t0), -std::sin(t0), 0, 0};
        const auto got = double_harmonic_roots(f, 1e-12);
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->size(), 1u);
        EXPECT_NEAR(got->front(), t0, 1e-11);
    }
}

TEST(QuadraticRoots, SolvesTheTableOfCases) {
    expect_quadratic_rows({
        {"TwoRoots", 1.0, -3.0, 2.0, 1e-8, {1.0, 2.0}},
        {"DoubleRoot", 1.0, 2.0, 1.0, 1e-8, {-1.0}},
        {"NoRealRoot", 1.0, 0.0, 1.0, 1e-8, {}},
        {"Linear", 0.0, 2.0, -4.0, 1e-8, {2.0}},
        {"ConstantNonZero", 0.0, 0.0, 5.0, 1e-8, {}},
        {"AllZero", 0.0, 0.0, 0.0, 1e-8, {}},
        {"OpensDownwards", -1.0, 0.0, 4.0, 1e-8, {-2.0, 2.0}},
        {"NearDoubleRootMerges", 1.0, -2.0, 1.0 - 1e-9, 1e-8, {1.0}},
        {"NegligibleLeadingCoefficientIsLinear", 1e-9, 1.0, -1.0, 1e-8, {1.0}},
        {"NegativeZeroLinearTerm", 1.0, -0.0, -9.0, 1e-8, {-3.0, 3.0}},
        // The product form keeps the small root to full precision.
        {"RootsOfVeryDifferentSize", 1.0, 1e7, 1.0, 1e-8, {-1e7 + 1e-7, -1e-7}},
        // A small leading coefficient does not turn a rootless parabola into a line.
        {"SmallLeadingCoefficientWithoutRealRoots", 1e-10, 1e-6, 1.0, 1e-8, {}},
    });
}

// Two crossings must neither merge nor lose one to the linear case because
// t = 0 lies far from them: both decisions depend on the parabola's shape,
// not on the size of b and c.
TEST(QuadraticRoots, KeepsTwoDistinctCrossingsFarFromTheOrigin) {
    expect_quadratic_rows({
        // A unit-speed line through the axis of a radius-10 cylinder, starting 1000 away.
        {"LineStartingFarFromACylinder", 1.0, -2000.0, 1e6 - 100.0, 1e-8, {990.0, 1010.0}},
        {"SameLineHalfSpeed", 0.25, -1000.0, 1e6 - 100.0, 1e-8, {1980.0, 2020.0}},
        {"SameLineStartingTenTimesFarther", 1.0, -2e4, 1e8 - 100.0, 1e-8, {9990.0, 10010.0}},
        // Through the axis of a cylinder of radius 5e5, starting on the axis.
        {"LineStartingOnTheAxisOfAWideCylinder", 1.0, 0.0, -2.5e11, 1e-8, {-5e5, 5e5}},
    });
}

TEST(QuadraticRoots, NaNCoefficientsPropagate) {
    const RootList roots = quadratic_roots(1.0, nan, -1.0, 1e-8);
    for (const double root : roots) EXPECT_TRUE(std::isnan(root));
}

// ---------------------------------------------------------------------------

TEST(VertexQuadraticRoots, SolvesAboutTheVertex) {
    struct Row {
        const char* name;
        double a, vertex, value, value_tolerance;
        std::vector<double> roots;
    };
    const Row rows[] = {
        {"TwoAroundTheVertex", 1.0, 1000.0, -100.0, 1e-9, {990.0, 1010.0}},
        {"ScaledLeadingCoefficient", 4.0, -3.0, -16.0, 1e-9, {-5.0, -1.0}},
        {"OpensDownwards", -1.0, 4.0, 9.0, 1e-9, {1.0, 7.0}},
        {"ValueWithinToleranceAbove", 1.0, 2.5, 1e-10, 1e-9, {2.5}},
        {"ValueWithinToleranceBelow", 1.0, 2.5, -1e-10, 1e-9, {2.5}},
        {"ExactTouch", -1.0, 4.0, 0.0, 0.0, {4.0}},
        {"MissesAbove", 1.0, 2.5, 1e-6, 1e-9, {}},
        {"NotAQuadratic", 0.0, 2.5, -1.0, 1e-9, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expect_roots_near(vertex_quadratic_roots(row.a, row.vertex, row.value, row.value_tolerance), row.roots, 1e-12);
    }
}

// ---------------------------------------------------------------------------

// The distance of the line point at `t` from the centre, less the radius.
double radial_error(const Vector3& offset, const Vector3& direction, double radius, double t) {
    return (offset + t * direction).length() - radius;
}

TEST(LineRadiusRoots, CrossesTheRadiusWhereverTheLineStarts) {
    struct Row {
        const char* name;
        Vector3 offset, direction;
        double radius;
        std::vector<double> roots;
    };
    const Row rows[] = {
        {"ThroughTheCentre", {-5.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 2.0, {3.0, 7.0}},
        {"ScaledDirection", {-5.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, 2.0, {0.3, 0.7}},
        {"StartingFarFromTheAxis", {-1000.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 10.0, {990.0, 1010.0}},
        {"OffsetChord", {-1000.0, 6.0, 0.0}, {1.0, 0.0, 0.0}, 10.0, {992.0, 1008.0}},
        {"RunningBackwards", {1000.0, 0.0, 0.0}, {-2.0, 0.0, 0.0}, 10.0, {495.0, 505.0}},
        {"Misses", {-5.0, 3.0, 0.0}, {1.0, 0.0, 0.0}, 2.0, {}},
        {"ZeroDirection", {2.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 2.0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RootList roots = line_radius_roots(row.offset, row.direction, row.radius, 1e-9);
        expect_roots_near(roots, row.roots, 1e-12 * (1.0 + row.offset.length()));
        for (const double t : roots) EXPECT_LE(std::fabs(radial_error(row.offset, row.direction, row.radius, t)), 1e-9);
    }
}

// Within the tolerance of the radius the line touches once at the foot of
// the perpendicular, which then lies within the tolerance; outside it either
// misses or crosses twice, each crossing on the radius.
TEST(LineRadiusRoots, TouchesOnlyWithinTheLinearTolerance) {
    struct Row {
        const char* name;
        double closest;
        std::size_t count;
    };
    const double radius = 10.0;
    const Row rows[] = {
        {"ExactlyTangent", radius, 1},
        {"OutsideWithinTolerance", radius + 0.5e-9, 1},
        {"InsideWithinTolerance", radius - 0.5e-9, 1},
        {"OutsidePastTolerance", radius + 2e-9, 0},
        {"InsidePastTolerance", radius - 2e-9, 2},
    };
    for (const double start : {-3.0, -1000.0, -1e5}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(start);
            const Vector3 offset{start, row.closest, 0.0};
            const Vector3 direction{1.0, 0.0, 0.0};
            const RootList roots = line_radius_roots(offset, direction, radius, 1e-9);
            ASSERT_EQ(roots.size(), row.count);
            for (const double t : roots) {
                EXPECT_NEAR(t, -start, 1e-3);
                EXPECT_LE(std::fabs(radial_error(offset, direction, radius, t)), 1e-9);
            }
        }
    }
}

// Oblique lines whose origin lies 1e5 from the centre: the constant
// |offset|² - radius² of the expanded quadratic loses about 1e-6 to rounding,
// which would move the crossings off the radius by far more than 1e-9.
TEST(LineRadiusRoots, KeepsFarStartingCrossingsOnTheRadius) {
    struct Row {
        const char* name;
        Vector3 direction;
        // Closest distance of the line from the centre, and the radius.
        double closest;
        double radius;
    };
    const Row rows[] = {
        {"ObliqueNearTheCentre", {0.7, -0.714, 0.0123}, 0.37, 12.5},
        {"SteepChord", {-0.316, 0.949, -0.0123}, 2.9, 3.3},
        {"SlowDirection", {0.0123, 0.0456, -0.0789}, 1.1, 7.7},
        {"NearlyTangent", {0.6, 0.8, 0.0}, 7.0 - 1e-7, 7.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Vector3 normal = cross(row.direction, {0.0, 0.0, 1.0}).normalized();
        const Vector3 offset = row.closest * normal - (1e5 / row.direction.length()) * row.direction;
        const RootList roots = line_radius_roots(offset, row.direction, row.radius, 1e-9);
        ASSERT_EQ(roots.size(), 2u);
        EXPECT_LT(roots[0], roots[1]);
        for (const double t : roots) EXPECT_LE(std::fabs(radial_error(offset, row.direction, row.radius, t)), 1e-9);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::analytic
