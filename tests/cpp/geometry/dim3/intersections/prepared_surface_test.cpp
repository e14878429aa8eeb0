/*
 * Checks how a surface of any listed kind becomes a NURBS surface cut into patches, with the
 * original surface kept beside it. create uses a default window per kind, while over takes a
 * window in u and v and applies it as far as the kind allows. Conversion errors are returned to
 * the caller, but unusable weights leave creation successful and show up in has_usable_weights.
 */
#include "geometry/dim3/intersections/prepared_surface.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <utility>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"

namespace vorel::geometry::dim3::intersections {
namespace {

constexpr double pi = std::numbers::pi;

using Domain = std::pair<std::pair<double, double>, std::pair<double, double>>;

// The u range comes first and the v range second, the order in which the expected domains below
// are written.
Domain domain_of(const PreparedSurface& prepared) { return {prepared.nurbs().domain_u(), prepared.nurbs().domain_v()}; }

// Runs from (3, 0, 0) to (5, 0, 0). Its parameter covers [0, 1] and not the length 2, which is why
// the surfaces built on it have u in [0, 1].
Line unit_x_line() { return {{{3, 0, 0}, {1, 0, 0}}, 2.0}; }

TEST(PreparedSurface, CoversTheDefaultWindowOfEachKind) {
    struct Row {
        const char* name;
        Surface surface;
        Domain domain;
        std::size_t patches;
    };
    // The patch count is the product of the spans in u and v. A full turn has four spans, so the
    // cylinder gives 4 x 1 = 4, the sphere, with two spans from pole to pole, 4 x 2 = 8, and the
    // torus 4 x 4 = 16.
    const Row rows[] = {
        {"Plane", Plane{Frame::xyz()}, {{0, 1}, {0, 1}}, 1},
        {"Cylinder", Cylinder{Frame::xyz(), 2.0}, {{0, 2 * pi}, {0, 1}}, 4},
        {"Sphere", Sphere{Frame::xyz(), 2.0}, {{0, 2 * pi}, {-pi / 2, pi / 2}}, 8},
        {"Cone", Cone{Frame::xyz(), 1.0, pi / 6}, {{0, 2 * pi}, {0, 1}}, 4},
        {"Torus", Torus{Frame::xyz(), 5.0, 1.0}, {{0, 2 * pi}, {0, 2 * pi}}, 16},
        {"RuledWhole", RuledSurface{unit_x_line(), {0, 0, 4}}, {{0, 1}, {0, 1}}, 1},
        {"RevolutionWhole", SurfaceOfRevolution{unit_x_line(), {{0, 0, 0}, {0, 0, 1}}}, {{0, 1}, {0, 2 * pi}}, 4},
        {"NurbsAsItIs", nurbs::fixtures::wavy_bicubic(), {{0, 1}, {0, 1}}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto prepared = PreparedSurface::create(row.surface);
        ASSERT_TRUE(prepared.has_value()) << prepared.error().debug();
        EXPECT_EQ(prepared->surface(), row.surface);
        const Domain domain = domain_of(*prepared);
        EXPECT_NEAR(domain.first.first, row.domain.first.first, 1e-15);
        EXPECT_NEAR(domain.first.second, row.domain.first.second, 1e-15);
        EXPECT_NEAR(domain.second.first, row.domain.second.first, 1e-15);
        EXPECT_NEAR(domain.second.second, row.domain.second.second, 1e-15);
        EXPECT_EQ(prepared->patches().size(), row.patches);
        EXPECT_TRUE(prepared->has_usable_weights());
        // Patches fresh from preparation have not been split yet, so their depth is 0.
        for (const SurfacePiece& piece : prepared->patches()) EXPECT_EQ(piece.depth(), 0U);
    }
}

TEST(PreparedSurface, OverUsesTheWindowForTheAnalyticKindsAndTheTurnOfARevolution) {
    const auto cylinder = PreparedSurface::over(Cylinder{Frame::xyz(), 2.0}, 0.0, pi, 2.0, 3.0);
    ASSERT_TRUE(cylinder.has_value());
    EXPECT_EQ(domain_of(*cylinder), (Domain{{0, pi}, {2, 3}}));
    // At u = 0 the point lies on the frame's x axis at the radius 2, and v = 2.5 is the height
    // itself, so the window keeps the cylinder's own parameters.
    fixtures::expect_near(cylinder->nurbs().point_at(0.0, 2.5), {2, 0, 2.5}, 1e-15);

    // The turn is windowed, the profile taken whole: a quarter turn from
    // the profile's own half-plane makes one patch.
    const auto turned = PreparedSurface::over(SurfaceOfRevolution{unit_x_line(), {{0, 0, 0}, {0, 0, 1}}}, 0.2, 0.4, 0.0,
                                              pi / 2);
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(domain_of(*turned), (Domain{{0, 1}, {0, pi / 2}}));
    EXPECT_EQ(turned->patches().size(), 1U);
    // The profile's end (5, 0, 0), turned a quarter about the z axis, lands on (0, 5, 0). Reaching
    // it at u = 1 shows that the 0.2 to 0.4 window did not cut the profile.
    fixtures::expect_near(turned->nurbs().point_at(1.0, pi / 2), {0, 5, 0}, 1e-15);

    const RuledSurface ruled{unit_x_line(), {0, 0, 4}};
    const auto windowed = PreparedSurface::over(ruled, 0.2, 0.4, 0.3, 0.6);
    const auto whole = PreparedSurface::create(ruled);
    ASSERT_TRUE(windowed.has_value() && whole.has_value());
    // A ruled surface ignores the window altogether, so both calls must give equal NURBS forms.
    EXPECT_EQ(windowed->nurbs(), whole->nurbs());
}

TEST(PreparedSurface, PassesConversionErrorsOn) {
    // The u window starts and ends at 1.0 and so has no width.
    const auto narrow = PreparedSurface::over(Cylinder{Frame::xyz(), 2.0}, 1.0, 1.0, 0.0, 1.0);
    ASSERT_FALSE(narrow.has_value());
    EXPECT_TRUE(narrow.error().is<geometry::nurbs::NurbsError::DegenerateInterval>());

    const auto helical = PreparedSurface::create(RuledSurface{Helix{Frame::xyz(), 1.0, 0.5}, {0, 0, 1}});
    ASSERT_FALSE(helical.has_value());
    EXPECT_TRUE(helical.error().is<geometry::nurbs::NurbsError::UnsupportedCurveRepresentation>());
}

TEST(PreparedSurface, FlagsWeightsThatCannotDivide) {
    for (const double weight : {0.0, -1.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(weight);
        // A bilinear patch with a single bad weight, at the corner (1, 1, 0): one such weight is
        // enough to raise the flag.
        const auto surface = nurbs::fixtures::surface(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                                      {1, 1, 1, weight}, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1});
        const auto prepared = PreparedSurface::create(surface);
        ASSERT_TRUE(prepared.has_value());
        EXPECT_FALSE(prepared->has_usable_weights());
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections
