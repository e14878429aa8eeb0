/*
 * Checks two helpers that work on surface patches: the split of a Bezier patch into four at the
 * middle of its domains, including the error it returns when no middle exists, and the test that a
 * surface's weights can be used at all.
 */
#include "geometry/dim3/intersections/surface_surface/seed_patches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/dim3/nurbs/surface_fixtures.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

TEST(Quarters, CutAtTheMiddleOfBothDomainsInOrder) {
    const auto patches = nurbs::fixtures::wavy_bicubic().bezier_spans().value();
    const nurbs::BezierSurface& patch = patches.at(1);  // u in [0.5, 1], v in [0, 1]
    const auto parts = quarters(patch).value();
    // The halves of [0.5, 1] and [0, 1] meet at 0.75 and 0.5, which doubles hold exactly, so the
    // domains compare with EXPECT_EQ. The order is v fastest: both v halves of the low u half come
    // first.
    const std::pair<double, double> u_low{0.5, 0.75};
    const std::pair<double, double> u_high{0.75, 1.0};
    const std::pair<double, double> v_low{0.0, 0.5};
    const std::pair<double, double> v_high{0.5, 1.0};
    EXPECT_EQ(parts[0].domain_u(), u_low);
    EXPECT_EQ(parts[0].domain_v(), v_low);
    EXPECT_EQ(parts[1].domain_u(), u_low);
    EXPECT_EQ(parts[1].domain_v(), v_high);
    EXPECT_EQ(parts[2].domain_u(), u_high);
    EXPECT_EQ(parts[2].domain_v(), v_low);
    EXPECT_EQ(parts[3].domain_u(), u_high);
    EXPECT_EQ(parts[3].domain_v(), v_high);
    for (const auto& part : parts) {
        const double u = (part.domain_u().first + part.domain_u().second) / 2.0;
        const double v = (part.domain_v().first + part.domain_v().second) / 2.0;
        // Each part keeps the parent's parameters rather than restarting at 0, so the same (u, v)
        // must give the same point on both.
        EXPECT_LE(distance(part.point_at(u, v), patch.point_at(u, v)), 1e-12);
    }
}

TEST(Quarters, DomainWithoutAMiddleIsTheSubdivisionError) {
    // The u knots are neighbouring doubles, 1 and 1 + 2^-52. Their midpoint 1 + 2^-53 rounds back
    // to 1, so no cut falls strictly inside the span, although the span itself is still extracted.
    const auto tiny = nurbs::fixtures::surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {1, 1, 1, 1}, 2, 2,
                                               {1, 1, std::nextafter(1.0, 2.0), std::nextafter(1.0, 2.0)},
                                               {0, 0, 1, 1});
    const auto patch = tiny.bezier_spans().value().at(0);
    const auto parts = quarters(patch);
    ASSERT_FALSE(parts.has_value());
    EXPECT_TRUE(std::holds_alternative<geometry::nurbs::NurbsError::DegenerateInterval>(parts.error().value));
}

TEST(HasUsableWeights, OnlyFinitePositiveWeightsAreUsable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double w : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(w);
        // Only the third weight varies, so one bad weight among good ones must be enough to reject
        // the surface.
        const auto s = nurbs::fixtures::surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {1, 1, w, 1}, 2, 2,
                                                {0, 0, 1, 1}, {0, 0, 1, 1});
        EXPECT_FALSE(has_usable_weights(s));
    }
    EXPECT_TRUE(has_usable_weights(nurbs::fixtures::wavy_bicubic()));
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
