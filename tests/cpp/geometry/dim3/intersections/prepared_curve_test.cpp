/*
 * Checks the step that turns a curve into its NURBS form and cuts it into spans for the
 * intersection search. A circle shows the spans in parameter order at depth 0, and a helix shows
 * the conversion error being returned. Weights that cannot serve as divisors do not fail creation;
 * they are reported by has_usable_weights, so a caller has to ask.
 */
#include "geometry/dim3/intersections/prepared_curve.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3::intersections {
namespace {

constexpr double pi = std::numbers::pi;

TEST(PreparedCurve, HoldsTheSpansOfTheNurbsFormInOrder) {
    const auto prepared = PreparedCurve::create(fixtures::world_circle(2.0));
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->nurbs(), *fixtures::world_circle(2.0).to_nurbs());
    ASSERT_EQ(prepared->spans().size(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const CurvePiece& piece = prepared->spans()[k];
        EXPECT_EQ(piece.depth(), 0U);
        // The full circle is cut into four quarter turns: span k = 1 runs from pi / 2 to pi.
        EXPECT_NEAR(piece.span().start, k * pi / 2, 1e-15);
        EXPECT_NEAR(piece.span().end, (k + 1) * pi / 2, 1e-15);
    }
    EXPECT_TRUE(prepared->has_usable_weights());
}

TEST(PreparedCurve, FailsWithoutANurbsForm) {
    const auto helix = PreparedCurve::create(fixtures::world_helix(1.0, 0.5));
    ASSERT_FALSE(helix.has_value());
    EXPECT_TRUE(helix.error().is<geometry::nurbs::NurbsError::UnsupportedCurveRepresentation>());
}

TEST(PreparedCurve, FlagsWeightsThatCannotDivide) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double weight : {0.0, -0.5, nan}) {
        SCOPED_TRACE(weight);
        // Degree 2 with three control points and clamped knots is a single span, and the weight
        // under test sits on its middle control point.
        const auto curve = fixtures::nurbs_curve(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {1, weight, 1},
                                                 {0, 0, 0, 1, 1, 1});
        const auto prepared = PreparedCurve::create(curve);
        ASSERT_TRUE(prepared.has_value());
        EXPECT_FALSE(prepared->has_usable_weights());
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections
