/*
 * Checks how a surface piece is halved during subdivision and how its size is measured. Flat
 * strips of width 1 and varying length are split, and the halves must come back one level deeper,
 * cover the parent's parameter range between them and have smaller box diagonals. The side to cut
 * is chosen by length in space, since the strips share the same [0, 1] x [0, 1] domain.
 */
#include "geometry/dim3/intersections/surface_segment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/dim3/nurbs/surface_fixtures.h"

namespace vorel::geometry::dim3::intersections {
namespace {

// A flat patch 1 wide in u and `v_length` long in v.
SurfacePiece strip(double v_length) {
    auto surface = nurbs::fixtures::surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, v_length, 0}, {1, v_length, 0}},
                                            {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1});
    // A degree 1 x 1 net of four points is one Bezier span, so front() is the whole strip. The
    // starting depth of 3 lets the test tell a depth that is counted up to 4 from one that is
    // merely set to 1.
    return SurfacePiece{std::move(surface.bezier_spans()->front()), 3};
}

TEST(SurfacePiece, SplitsAcrossTheLongerSide) {
    struct Row {
        const char* name;
        double v_length;
        bool split_in_u;
    };
    // Equal sides are the tie case: length 1.0 against width 1 must be cut in u.
    const Row rows[] = {{"WiderInU", 0.5, true}, {"LongerInV", 2.0, false}, {"SquareSplitsU", 1.0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SurfacePiece piece = strip(row.v_length);
        const auto halves = piece.split();
        ASSERT_TRUE(halves.has_value());
        EXPECT_EQ(halves->first.depth(), 4U);
        EXPECT_EQ(halves->second.depth(), 4U);
        const auto first_u = halves->first.patch().domain_u();
        const auto first_v = halves->first.patch().domain_v();
        const auto second_u = halves->second.patch().domain_u();
        if (row.split_in_u) {
            EXPECT_EQ(first_u, (std::pair{0.0, 0.5}));
            EXPECT_EQ(second_u, (std::pair{0.5, 1.0}));
            EXPECT_EQ(first_v, (std::pair{0.0, 1.0}));
        } else {
            EXPECT_EQ(first_u, (std::pair{0.0, 1.0}));
            EXPECT_EQ(first_v, (std::pair{0.0, 0.5}));
            EXPECT_EQ(halves->second.patch().domain_v(), (std::pair{0.5, 1.0}));
        }
        // Each half's box is its own, and the halves' diagonals shrink.
        EXPECT_LT(halves->first.diagonal_length(), piece.diagonal_length());
        EXPECT_LT(halves->second.diagonal_length(), piece.diagonal_length());
    }
}

// The box of the 1 x 2 flat strip has the diagonal sqrt(1 + 4 + 0).
TEST(SurfacePiece, BoxDiagonalOfTheControlPoints) { EXPECT_NEAR(strip(2.0).diagonal_length(), std::sqrt(5.0), 1e-12); }

}  // namespace
}  // namespace vorel::geometry::dim3::intersections
