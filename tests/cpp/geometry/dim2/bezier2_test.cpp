/*
 * Checks a single rational Bezier span that keeps the parameters of the curve it belongs to, here
 * [1, 3] instead of [0, 1]. Evaluation is compared with the span's NURBS form; inversion and
 * subdivision must take and return those same parent parameters.
 */
#include "geometry/dim2/bezier2.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/dim2/nurbs_curve2.h"
#include "support/check.h"

namespace vorel::geometry::dim2 {
namespace {

// A rational quadratic span on [1, 3].
Bezier2 quadratic_span() { return {{{0, 0, 1}, {2, 4, 2}, {3, 0, 1}}, 2, 1.0, 3.0}; }

TEST(Bezier2, EvaluationGivesTheBitsOfTheNurbsForm) {
    const Bezier2 span = quadratic_span();
    const NurbsCurve2 form = span.to_nurbs().value();
    EXPECT_TRUE(form.interpolation_parameters().empty());
    // The values 0 and 4 lie outside the span, where both forms must still agree exactly.
    for (double t : {0.0, 1.0, 1.3, 2.0, 2.9, 3.0, 4.0}) {
        EXPECT_EQ(span.point_at(t), form.point_at(t)) << t;
        EXPECT_EQ(span.derivative_at(t), form.derivative_at(t, 1)) << t;
        EXPECT_EQ(span.derivative_at(t, 2), form.derivative_at(t, 2)) << t;
    }
}

TEST(Bezier2, ParameterAtFindsParentParameters) {
    const Bezier2 span = quadratic_span();
    EXPECT_EQ(span.parameter_at({0, 0}, 1e-9), 1.0);
    const auto inside = span.parameter_at(span.point_at(2.4), 1e-9);
    ASSERT_TRUE(inside.has_value());
    EXPECT_NEAR(*inside, 2.4, 1e-9);
    EXPECT_FALSE(span.parameter_at({10, 10}, 1.0).has_value());

    Bezier2 broken = quadratic_span();
    // Degree 2 needs three points. Two break the span's invariant, which throws instead of
    // returning an empty result.
    broken.control_points.pop_back();
    EXPECT_THROW((void)broken.parameter_at({0, 0}, 1e-9), support::InternalFailure);
}

TEST(Bezier2, SubdivideSplitsAtAParentParameter) {
    const Bezier2 span = quadratic_span();
    const auto halves = span.subdivide(2.5);
    ASSERT_TRUE(halves.has_value());
    EXPECT_EQ(halves->first.end, 2.5);
    EXPECT_EQ(halves->second.start, 2.5);
    EXPECT_EQ(halves->first.control_points.back(), halves->second.control_points.front());
    EXPECT_LE(distance(halves->second.point_at(2.8), span.point_at(2.8)), 1e-14);
    // Splitting at an end would leave a piece of no length, reported apart from a parameter
    // outside the span.
    EXPECT_EQ(span.subdivide(1.0).error(), NurbsError(NurbsError::DegenerateInterval{1, 1}));
    EXPECT_EQ(span.subdivide(0.0).error(), NurbsError(NurbsError::ParameterOutOfRange{0, 1, 3}));
}

}  // namespace
}  // namespace vorel::geometry::dim2
