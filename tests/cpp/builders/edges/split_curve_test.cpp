/*
 * Checks how an edge's curve is divided at a split parameter. Analytic curves come back whole for
 * both pieces, a NURBS curve is cut into two curves, and a helix is refused with an error that
 * names the edge and the parameter.
 */
#include "builders/edges/split_curve.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/builder_fixtures.h"
#include "geometry/dim3/frame.h"

namespace vorel::builders::edges {
namespace {

using geometry::dim3::Curve;
using geometry::dim3::Frame;
namespace dim3 = geometry::dim3;

// No model holds this key; it serves to identify the edge in the error, where it prints as 3v1.
constexpr topology::EdgeKey edge{3, 1};

TEST(SplitCurveAtParameter, AnalyticCurvesAreCopiedWhole) {
    const std::vector<std::pair<const char*, Curve>> cases{
        {"line", dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 2.0}},
        {"circle", dim3::Circle{{Frame::xyz()}, 1.5}},
        {"ellipse", dim3::Ellipse{Frame::xyz(), 2.0, 1.0}},
    };
    for (const auto& [name, curve] : cases) {
        SCOPED_TRACE(name);
        const auto pieces = split_curve_at_parameter(edge, curve, 0.0, 1.0, 0.25);
        ASSERT_TRUE(pieces.has_value());
        EXPECT_EQ(pieces->first, curve);
        EXPECT_EQ(pieces->second, curve);
    }
}

TEST(SplitCurveAtParameter, NurbsPiecesTraceTheirShareOfTheRange) {
    const Curve curve = fixtures::cubic_spline();
    const auto pieces = split_curve_at_parameter(edge, curve, 0.0, 1.0, 0.25);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_TRUE(pieces->first.is<dim3::nurbs::NurbsCurve>());
    ASSERT_TRUE(pieces->second.is<dim3::nurbs::NurbsCurve>());
    for (double s : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        SCOPED_TRACE(s);
        // Each piece has its own range from 0 to 1. At s = 0.5 the first piece matches the whole
        // curve at 0.125 and the second matches it at 0.25 + 0.375 = 0.625.
        EXPECT_NEAR(distance(pieces->first.point_at(s), curve.point_at(0.25 * s)), 0.0, 1e-12);
        EXPECT_NEAR(distance(pieces->second.point_at(s), curve.point_at(0.25 + 0.75 * s)), 0.0, 1e-12);
    }
}

TEST(SplitCurveAtParameter, AHelixCannotBeTrimmed) {
    const Curve helix = dim3::Helix{Frame::xyz(), 1.0, 2.0};
    // The split at 0.25 lies inside the range from 0 to 6, so the refusal comes from the kind of
    // curve.
    const auto pieces = split_curve_at_parameter(edge, helix, 0.0, 6.0, 0.25);
    ASSERT_FALSE(pieces.has_value());
    EXPECT_EQ(pieces.error(),
              (CurveTrimFailure{geometry::nurbs::NurbsError::UnsupportedCurveRepresentation{"Helix"}, edge, 0.25}));
    EXPECT_EQ(pieces.error().display(), "failed to trim edge EdgeKey(3v1) at split parameter 0.25");
}

}  // namespace
}  // namespace vorel::builders::edges
