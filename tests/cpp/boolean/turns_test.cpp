/*
 * Table-driven checks of four functions that treat angles modulo whole turns: the distance between
 * two angles, the shift to the turn nearest a reference, the wrap into one turn and the shift into
 * a range. Each test hands its rows and a lambda to one shared loop. The lambda picks the row
 * fields its function takes, so one row type serves functions of one, two and three arguments, and
 * fields a function does not take are zero.
 */
#include "boolean/turns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace vorel::builders::boolean {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Row {
    const char* name;
    double angle;
    double a;
    double b;
    double expected;
};

void expect_rows(const std::vector<Row>& rows, auto function) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double got = function(row);
        // NaN compares unequal to everything, itself included, so a row that expects it needs
        // isnan; EXPECT_NEAR would fail even on the right result.
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            // At the size of the 1e300 row, neighbouring doubles lie far more than 1e-12 apart, so
            // there this amounts to exact equality.
            EXPECT_NEAR(got, row.expected, 1e-12);
        }
    }
}

TEST(WholeTurns, PeriodicDistanceGoesTheShortWay) {
    expect_rows(
        {
            {"same angle a turn apart", 0.0, 2.0 * pi, 0.0, 0.0},
            {"across zero", 0.1, 2.0 * pi - 0.1, 0.0, 0.2},
            {"half a turn", 0.0, pi, 0.0, pi},
            {"many turns", 1.0, 1.0 + 1000.0 * 2.0 * pi, 0.0, 0.0},
            {"nan", nan, 0.0, 0.0, nan},
            {"infinite", inf, 0.0, 0.0, nan},
        },
        [](const Row& r) { return periodic_distance(r.angle, r.a); });
}

// For 7.0 and reference 0.5 the quotient is about -1.03, so one turn comes off. An infinite
// reference leaves the angle as it was.
TEST(WholeTurns, NearestTurnRoundsHalvesAwayFromZero) {
    expect_rows(
        {
            {"already nearest", 1.0, 1.5, 0.0, 1.0},
            {"one turn up", -pi / 2.0, 3.0 * pi / 2.0, 0.0, 3.0 * pi / 2.0},
            {"one turn down", 7.0, 0.5, 0.0, 7.0 - 2.0 * pi},
            // (ref - angle) / 2pi = +0.5 exactly: rounds to +1.
            {"half up", 0.0, pi, 0.0, 2.0 * pi},
            // (ref - angle) / 2pi = -0.5 exactly: rounds to -1.
            {"half down", 0.0, -pi, 0.0, -2.0 * pi},
            {"huge reference stays finite", 0.0, 1e300, 0.0, std::round(1e300 / (2.0 * pi)) * 2.0 * pi},
            {"nan angle", nan, 0.0, 0.0, nan},
            {"infinite reference", 1.0, inf, 0.0, 1.0},
        },
        [](const Row& r) { return nearest_turn_to(r.angle, r.a); });
}

TEST(WholeTurns, WrapIntoTheHalfOpenTurn) {
    expect_rows(
        {
            {"pi stays", pi, 0, 0, pi},
            {"minus pi becomes pi", -pi, 0, 0, pi},
            {"three halves", 3.0 * pi / 2.0, 0, 0, -pi / 2.0},
            {"many turns", 0.25 + 40.0 * 2.0 * pi, 0, 0, 0.25},
            {"nan", nan, 0, 0, nan},
            {"infinite", -inf, 0, 0, nan},
        },
        [](const Row& r) { return wrapped_angle(r.angle); });
}

// Moves are whole turns: 1 - 6pi rises by three to reach 1. For 0 in [3, 4], one turn up gives
// about 6.28, which is past 4, so 0 comes back unchanged.
TEST(WholeTurns, BringAnAngleIntoARange) {
    expect_rows(
        {
            {"inside", 1.0, 0.0, 2.0 * pi, 1.0},
            {"below by turns", 1.0 - 6.0 * pi, 0.0, 2.0 * pi, 1.0},
            {"above by turns", 1.0 + 10.0 * pi, 0.0, 2.0 * pi, 1.0},
            {"at lo", -pi, -pi, pi, -pi},
            // Raised to the least value at least lo, then never past hi.
            {"range narrower than a turn", 0.0, 3.0, 4.0, 0.0},
            {"nan", nan, 0.0, 1.0, nan},
            {"infinite lo", 1.0, -inf, 1.0, 1.0},
        },
        [](const Row& r) { return angle_into(r.angle, r.a, r.b); });
}

}  // namespace
}  // namespace vorel::builders::boolean
