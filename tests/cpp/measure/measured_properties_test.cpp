/*
 * Checks the two steps that turn raw integrals into measured properties: picking a centre and
 * scale from a point set, and turning moments taken about that centre into amount, centroid and
 * inertia. The reference comes from the bounding box of the points. Assembly then places the
 * centroid relative to the centre and moves the second moments to it, so an error in the shift
 * shows in the inertia. Input without a usable answer must come back as a MeasureError, where a
 * bad amount is told apart from bad moments.
 */
#include "measure/measured_properties.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorel::measure {
namespace {

using geometry::Point3;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Reference, CentreAndHalfDiagonalOfTheBox) {
    const std::vector<Point3> points{{1, 2, 3}, {3, 2, 3}, {1, 4, 7}, {2, 3, 4}};
    const auto reference = Reference::around(points);
    ASSERT_TRUE(reference.has_value());
    // x spans 1 to 3, y 2 to 4 and z 3 to 7, so the centre is that of the box and not the mean of
    // the points, whose x would be 1.75.
    EXPECT_EQ(reference->center, (Point3{2, 3, 5}));
    EXPECT_DOUBLE_EQ(reference->scale, 0.5 * std::sqrt(4.0 + 4.0 + 16.0));
}

TEST(Reference, DegenerateSetsFail) {
    struct Row {
        const char* name;
        std::vector<Point3> points;
    };
    // The extent must be finite and positive. In the last row both coordinates are finite, but
    // their difference of 2e308 exceeds the largest double and becomes infinite.
    const std::vector<Row> rows{
        {"no point", {}},
        {"one point", {{1, 1, 1}}},
        {"coinciding points", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"an infinite point", {{0, 0, 0}, {inf, 0, 0}}},
        {"too large to measure", {{-1e308, 0, 0}, {1e308, 0, 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Reference::around(row.points).error(), MeasureError{MeasureError::DegenerateMeasure{}});
    }
}

// The moments of a rod of length 2 along x from the origin about a centre
// at (0.5, 0, 0): amount 2, first moment 2 (0.5), second moment in x
// int_{-0.5}^{1.5} x^2 = (1.5^3 + 0.5^3) / 3.
Moments rod() {
    Moments m;
    m.amount = 2.0;
    m.first = {1.0, 0.0, 0.0};
    m.second = {(3.375 + 0.125) / 3.0, 0, 0, 0, 0, 0};
    return m;
}

TEST(AssembleProperties, ShiftsSecondMomentsToTheCentroid) {
    const Reference reference{{0.5, 0, 0}, 1.0};
    // The offset is 1 / 2 = 0.5, so the centroid lies at 0.5 + 0.5 = 1. The second moment 3.5 / 3
    // less 2 (0.5^2) leaves 2/3, which enters the yy and zz entries but not xx.
    const auto properties = assemble_properties(reference, rod());
    ASSERT_TRUE(properties.has_value());
    EXPECT_EQ(properties->amount, 2.0);
    EXPECT_EQ(properties->centroid, (Point3{1, 0, 0}));
    const std::array<double, 9> inertia{0, 0, 0, 0, 2.0 / 3.0, 0, 0, 0, 2.0 / 3.0};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(properties->inertia[i], inertia[i], 1e-15) << i;
}

TEST(AssembleProperties, OffDiagonalEntriesAreNegatedProducts) {
    Moments m;
    m.amount = 1.0;
    // The order is xx, yy, zz, xy, xz, yz: the first diagonal entry is 2 + 3 = 5. These values are
    // exact in binary, which permits the exact comparison below.
    m.second = {1, 2, 3, 0.5, -0.25, 0.125};
    const auto properties = assemble_properties({{0, 0, 0}, 1.0}, m);
    ASSERT_TRUE(properties.has_value());
    EXPECT_EQ(properties->inertia, (std::array<double, 9>{5, -0.5, 0.25, -0.5, 4, -0.125, 0.25, -0.125, 3}));
}

TEST(AssembleProperties, RejectsDegenerateAndNonFiniteSums) {
    const Reference reference{{0, 0, 0}, 1.0};
    const MeasureError degenerate = MeasureError::DegenerateMeasure{};
    const MeasureError non_finite = MeasureError::NonFiniteResult{};
    struct Row {
        const char* name;
        Moments moments;
        std::optional<MeasureError> error;
    };
    auto with = [](auto change) {
        Moments m = rod();
        change(m);
        return m;
    };
    // An infinite amount counts as degenerate, not as a non-finite result, so the kind of error
    // depends on which sum is bad.
    const std::vector<Row> rows{
        {"zero amount", with([](Moments& m) { m.amount = 0.0; }), degenerate},
        {"negative amount", with([](Moments& m) { m.amount = -2.0; }), degenerate},
        {"NaN amount", with([](Moments& m) { m.amount = nan; }), degenerate},
        {"infinite amount", with([](Moments& m) { m.amount = inf; }), degenerate},
        {"NaN first moment", with([](Moments& m) { m.first.y = nan; }), non_finite},
        {"NaN z moment", with([](Moments& m) { m.first.z = nan; }), non_finite},
        {"NaN second moment", with([](Moments& m) { m.second[4] = nan; }), non_finite},
        {"infinite trace", with([](Moments& m) { m.second[2] = inf; }), non_finite},
        {"positive subnormal amount", with([](Moments& m) {
             m.amount = std::numeric_limits<double>::denorm_min();
             // The rod's first moment of 1 divided by the smallest subnormal would overflow, so it
             // is zeroed to leave the amount alone under test.
             m.first = {0, 0, 0};
             m.second = {0, 0, 0, 0, 0, 0};
         }),
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto properties = assemble_properties(reference, row.moments);
        if (row.error) {
            ASSERT_FALSE(properties.has_value());
            EXPECT_EQ(properties.error(), *row.error);
        } else {
            EXPECT_TRUE(properties.has_value());
        }
    }
}

}  // namespace
}  // namespace vorel::measure
