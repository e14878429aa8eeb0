/*
 * Tests Reparam, which turns a caller's parameter into the native parameter of a curve, either
 * unchanged or along an arc made of pieces. The arc tests check where the map must hit exact
 * values, that it is uneven in between, and how it treats reversed, collapsed and NaN ranges.
 * Results are compared within rounding, except where a value must come back unchanged.
 */
#include "geometry/reparam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "support/check.h"

namespace vorel::geometry {
namespace {

constexpr double pi = std::numbers::pi;

TEST(Reparam, IdentityReturnsTheNativeParameter) {
    for (double x : {-3.0, 0.0, 0.4, 1e9}) EXPECT_EQ(Reparam::identity().map(x), x);
}

TEST(Reparam, ArcMapsPieceEndsAndSymmetricMidpointsOntoThemselves) {
    // A full turn in pieces of pi / 2, with native range and angles both 0 to 2 pi. Piece ends and
    // midpoints must therefore map to themselves.
    const Reparam circle = Reparam::arc({pi / 2, 0, 2 * pi, 0, 2 * pi});
    struct Row {
        const char* name;
        double x;
        double u;
    };
    const Row table[] = {
        {"start", 0.0, 0.0},
        {"first piece end", pi / 2, pi / 2},
        {"half turn", pi, pi},
        {"full turn", 2 * pi, 2 * pi},
        {"midpoint of a piece", pi / 4, pi / 4},
        {"midpoint of the last piece", 7 * pi / 4, 7 * pi / 4},
        {"before the arc clamps to its start", -1.0, 0.0},
        {"beyond the arc clamps to its end", 7.0, 2 * pi},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(circle.map(row.x), row.u, 1e-14);
    }
}

TEST(Reparam, ArcParameterRunsUnevenlyInsideAPiece) {
    const Reparam circle = Reparam::arc({pi / 2, 0, 2 * pi, 0, 2 * pi});
    const double u = circle.map(pi / 8);
    // The lower bound of 1e-3 matters: a plain linear map would return pi / 8 and pass the range
    // checks below.
    EXPECT_GT(std::fabs(u - pi / 8), 1e-3);
    EXPECT_GT(u, 0.0);
    EXPECT_LT(u, pi / 4);
    // Odd symmetry about the middle of the piece.
    EXPECT_NEAR(circle.map(3 * pi / 8), pi / 2 - u, 1e-14);
}

TEST(Reparam, ArcMapsTheNativeRangeLinearlyOntoTheAngles) {
    const Reparam half = Reparam::arc({pi / 2, 0, 1, 0, pi});
    // The native range 0 to 1 covers the angles 0 to pi, so 0.5 is the joint of the two pieces and
    // 0.25 the middle of the first. Linear values are expected at such points only.
    EXPECT_NEAR(half.map(0.5), pi / 2, 1e-15);
    EXPECT_NEAR(half.map(0.0), 0.0, 1e-15);
    EXPECT_NEAR(half.map(1.0), pi, 1e-15);
    EXPECT_NEAR(half.map(0.25), pi / 4, 1e-15);
}

TEST(Reparam, BackwardsArcMirrorsTheForwardMap) {
    const Reparam forward = Reparam::arc({pi / 2, 0, 1, 0, pi});
    const Reparam backward = Reparam::arc({pi / 2, 0, 1, pi, 0});
    for (double x : {0.0, 0.1, 0.3, 0.5, 0.8, 1.0}) {
        SCOPED_TRACE(x);
        // Swapping the arc ends walks the same pieces from the other side, so x = 0.3 backwards
        // must match 0.7 forwards, measured from pi.
        EXPECT_NEAR(backward.map(x), pi - forward.map(1.0 - x), 1e-14);
    }
}

TEST(Reparam, DegenerateRangesStayFinite) {
    // Equal native ends read every x as the start of the arc.
    EXPECT_NEAR(Reparam::arc({pi / 2, 1, 1, 0, pi}).map(5.0), 0.0, 1e-15);
    // An arc of zero angle maps everything to its one angle.
    EXPECT_EQ(Reparam::arc({pi / 2, 0, 1, 2, 2}).map(0.5), 2.0);
}

TEST(Reparam, NanArcEndIsAnInternalFailure) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Reparam::Arc& arc : {Reparam::Arc{pi / 2, 0, 1, 0, nan}, Reparam::Arc{pi / 2, 0, 1, nan, pi}}) {
        try {
            (void)Reparam::arc(arc).map(0.5);
            // Reached only when map returned normally, which would let a NaN end slip through.
            ADD_FAILURE() << "no failure for " << arc.arc_start << ".." << arc.arc_end;
        } catch (const support::InternalFailure& failure) {
            EXPECT_STREQ(failure.what(), "min > max, or either was NaN");
        }
    }
}

}  // namespace
}  // namespace vorel::geometry
