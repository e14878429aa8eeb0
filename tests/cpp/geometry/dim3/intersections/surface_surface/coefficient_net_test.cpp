/*
 * Pins down how a flat array is read as a two-way net and how monotone directions are found from
 * it. Entry (i, j) of a net with nu columns sits at j * nu + i, so u runs fastest. The difference
 * walks subtract neighbours along one axis, and the monotonicity tests judge the signs and sizes
 * of such differences.
 */
#include "geometry/dim3/intersections/surface_surface/coefficient_net.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "support/check.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

template <class Range>
std::vector<double> collect(Range&& range) {
    std::vector<double> out;
    for (const double d : range) out.push_back(d);
    return out;
}

// Values 0 to 5 in storage order of a 3 by 2 net.
constexpr std::array<double, 6> counting{0, 1, 2, 3, 4, 5};

TEST(CoefficientNet, IndexedWalkFollowsStorageOrderWithUFastest) {
    const CoefficientNet net{counting, 3, 2};
    std::vector<IndexedCoefficient> walk;
    for (const IndexedCoefficient c : indexed_coefficients(net)) walk.push_back(c);
    const std::vector<IndexedCoefficient> expected{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {0, 1, 3}, {1, 1, 4}, {2, 1, 5}};
    EXPECT_EQ(walk, expected);
}

TEST(CoefficientNet, DifferenceWalksRunAlongRowsAndColumns) {
    const CoefficientNet net{counting, 3, 2};
    // A 3 by 2 net has (3 - 1) * 2 = 4 steps along u and 3 * (2 - 1) = 3 along v; a v step spans a
    // whole row of storage, hence 3 - 0 = 3.
    EXPECT_EQ(collect(u_differences(net)), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(collect(v_differences(net)), (std::vector<double>{3, 3, 3}));

    // Distinct steps show the order: rows for u, columns for v.
    constexpr std::array<double, 6> uneven{0, 1, 4, 10, 20, 40};
    const CoefficientNet other{uneven, 3, 2};
    EXPECT_EQ(collect(u_differences(other)), (std::vector<double>{1, 3, 10, 20}));
    EXPECT_EQ(collect(v_differences(other)), (std::vector<double>{10, 19, 36}));
}

TEST(CoefficientNet, SingleRowOrColumnGivesAnEmptyWalk) {
    constexpr std::array<double, 3> three{1, 2, 3};
    EXPECT_TRUE(collect(u_differences(CoefficientNet{three, 1, 3})).empty());
    EXPECT_EQ(collect(v_differences(CoefficientNet{three, 1, 3})), (std::vector<double>{1, 1}));
    EXPECT_TRUE(collect(v_differences(CoefficientNet{three, 3, 1})).empty());
    EXPECT_EQ(collect(u_differences(CoefficientNet{three, 3, 1})), (std::vector<double>{1, 1}));
    // Zero values match 0 * 0, so this net can be built, and it must still yield no steps.
    EXPECT_TRUE(collect(u_differences(CoefficientNet{{}, 0, 0})).empty());
}

TEST(CoefficientNet, NetOfTheWrongSizeIsAnInternalFailure) {
    EXPECT_THROW((CoefficientNet{counting, 4, 2}), support::InternalFailure);
    EXPECT_THROW((CoefficientNet{counting, 0, 2}), support::InternalFailure);
    const CoefficientNet net{counting, 3, 2};
    // Offset 3 lies inside the six values, where it would read entry (0, 1), so each index has to
    // be checked against its own axis and not just the total size.
    EXPECT_THROW((void)net.at(3, 0), support::InternalFailure);
    EXPECT_THROW((void)net.at(0, 2), support::InternalFailure);
}

TEST(CoefficientNet, MonotoneNeedsOneSignAndOneStepBeyondTolerance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::vector<double> differences;
        bool monotone;
    };
    // The tolerance decides whether some step is large enough, but it does not excuse a wrong
    // sign: -1e-12 spoils a rising list although it is far below 1e-9. Zero steps fit either
    // sense.
    const Row rows[] = {
        {"rising", {0.0, 1.0, 0.5}, true},
        {"falling", {-1.0, 0.0}, true},
        {"flat within tolerance", {1e-10, 0.0}, false},
        {"mixed signs", {1.0, -1e-12}, false},
        {"empty", {}, false},
        {"NaN among rising", {1.0, nan}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_monotone(row.differences, 1e-9), row.monotone);
    }
}

TEST(CoefficientNet, MonotoneDirectionPrefersU) {
    // Rising along u and along v: u wins.
    EXPECT_EQ(monotone_direction(CoefficientNet{counting, 3, 2}, 1e-9), dim2::Axis2::U);
    // Rising along v only.
    constexpr std::array<double, 6> along_v{0, 1, 0, 5, 5, 5};
    // The u steps 1, -1, 0, 0 change sign, while the v steps 5, 4, 5 do not.
    EXPECT_EQ(monotone_direction(CoefficientNet{along_v, 3, 2}, 1e-9), dim2::Axis2::V);
    // Both axes give the steps 1 and -1, so neither qualifies.
    constexpr std::array<double, 4> saddle{0, 1, 1, 0};
    EXPECT_EQ(monotone_direction(CoefficientNet{saddle, 2, 2}, 1e-9), std::nullopt);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
