#include "geometry/dim3/surface_periodicity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3 {
namespace {

using dim2::Axis2;
constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A half circle of `radius` about `c` from its south pole (c - radius Z)
// through c + radius X to its north pole, as two rational quadratic
// quarters over [0, 1].
nurbs::NurbsCurve half_circle(const Point3& c, double radius) {
    const double w = std::sqrt(0.5);
    const double r = radius;
    return fixtures::nurbs_curve(2,
                                 {c + Vector3{0, 0, -r}, c + Vector3{r, 0, -r}, c + Vector3{r, 0, 0},
                                  c + Vector3{r, 0, r}, c + Vector3{0, 0, r}},
                                 {1, w, 1, w, 1}, {0, 0, 0, 0.5, 0.5, 1, 1, 1});
}

// A closed square in the xz plane over [0, 4], one side per knot span.
nurbs::NurbsCurve square() {
    return fixtures::nurbs_curve(1, {{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}, {2, 0, 0}}, {1, 1, 1, 1, 1},
                                 {0, 0, 1, 2, 3, 4, 4});
}

// An open quadratic in the xz plane.
nurbs::NurbsCurve open_arc() {
    return fixtures::nurbs_curve(2, {{2, 0, 0}, {3, 0, 1}, {2, 0, 2}}, {1, 1, 1}, {0, 0, 0, 1, 1, 1});
}

// A profile whose domain has no length: both of its ends are its one
// point at t = 0, so it "closes" with a period of zero.
nurbs::NurbsCurve pinched() { return fixtures::nurbs_curve(1, {{2, 0, 0}, {3, 0, 1}}, {1, 1}, {0, 0, 0, 0}); }

// The circle about `center` in the xz plane, starting towards +X.
Circle xz_circle(const Point3& center, double radius) {
    return {Plane{Frame::from_xz(center, Vector3{1, 0, 0}, Vector3{0, -1, 0})}, radius};
}

Line segment(const Point3& a, const Point3& b) { return {Axis::from_points(a, b), distance(a, b)}; }

const Axis z_axis{{0, 0, 0}, {0, 0, 1}};
const Frame frame = fixtures::tilted_frame();

SurfaceOfRevolution revolution(Curve profile) { return {std::move(profile), z_axis}; }

TEST(SurfacePeriodicity, ReportsTheWrappingDirectionsOfEveryKind) {
    using P = SurfacePeriodicity;
    struct Row {
        const char* name;
        Surface surface;
        SurfacePeriodicity expected;
    };
    const Row table[] = {
        {"plane", Plane{frame}, P::None{}},
        {"cylinder", Cylinder{frame, 2}, P::U{2 * pi}},
        {"sphere", Sphere{frame, 2}, P::U{2 * pi}},
        {"cone", Cone{frame, 2, 0.3}, P::U{2 * pi}},
        {"torus", Torus{frame, 5, 1}, P::UV{2 * pi, 2 * pi}},
        {"ruled over a circle", RuledSurface{xz_circle({0, 0, 0}, 1), {0, 0, 3}}, P::U{2 * pi}},
        {"ruled over an ellipse", RuledSurface{Ellipse{frame, 3, 1}, {0, 0, 3}}, P::U{2 * pi}},
        {"ruled over a line", RuledSurface{segment({0, 0, 0}, {1, 0, 0}), {0, 0, 3}}, P::None{}},
        {"ruled over a helix", RuledSurface{Helix{frame, 1, 0.5}, {0, 0, 3}}, P::None{}},
        {"ruled over an open NURBS curve", RuledSurface{open_arc(), {0, 1, 0}}, P::None{}},
        {"ruled over a closed NURBS curve", RuledSurface{square(), {0, 1, 0}}, P::None{}},
        {"NURBS surface", nurbs::fixtures::quarter_cylinder(), P::None{}},
        {"revolution of a full circle", revolution(xz_circle({3, 0, 0}, 1)), P::UV{2 * pi, 2 * pi}},
        {"revolution of a closed NURBS profile", revolution(square()), P::UV{4, 2 * pi}},
        {"revolution of a half circle", revolution(half_circle({0, 0, 0}, 1)), P::V{2 * pi}},
        {"revolution of an open NURBS profile", revolution(open_arc()), P::V{2 * pi}},
        {"revolution of a line", revolution(segment({1, 0, 0}, {2, 0, 1})), P::V{2 * pi}},
        {"revolution of a helix", revolution(Helix{frame, 1, 0.5}), P::V{2 * pi}},
        // Its ends meet only because they are one parameter: no period of 0.
        {"revolution of a profile without length", revolution(pinched()), P::V{2 * pi}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const SurfacePeriodicity periodicity = row.surface.periodicity();
        EXPECT_EQ(periodicity, row.expected);
        // Whatever is reported can be shifted by.
        for (const auto period : {periodicity.period_u(), periodicity.period_v()}) {
            if (period) {
                EXPECT_GT(*period, 0.0);
            }
        }
    }
}

TEST(SurfacePeriodicity, PeriodsOfEachDirection) {
    using P = SurfacePeriodicity;
    EXPECT_EQ(SurfacePeriodicity(P::None{}).period_u(), std::nullopt);
    EXPECT_EQ(SurfacePeriodicity(P::None{}).period_v(), std::nullopt);
    EXPECT_EQ(SurfacePeriodicity(P::U{2}).period_u(), 2.0);
    EXPECT_EQ(SurfacePeriodicity(P::U{2}).period_v(), std::nullopt);
    EXPECT_EQ(SurfacePeriodicity(P::V{3}).period_u(), std::nullopt);
    EXPECT_EQ(SurfacePeriodicity(P::V{3}).period_v(), 3.0);
    EXPECT_EQ(SurfacePeriodicity(P::UV{2, 3}).period_u(), 2.0);
    EXPECT_EQ(SurfacePeriodicity(P::UV{2, 3}).period_v(), 3.0);
}

TEST(SurfaceDegenerateRows, ListsPolesAndApexes) {
    struct Row {
        const char* name;
        Surface surface;
        std::vector<double> rows_u;
        std::vector<double> rows_v;
    };
    const Row table[] = {
        {"sphere", Sphere{frame, 2}, {}, {-pi / 2, pi / 2}},
        // Radii whose rounding at the poles exceeds the length tolerance.
        {"sphere of radius 4e7", Sphere{frame, 4e7}, {}, {-pi / 2, pi / 2}},
        {"sphere of radius 1e15", Sphere{frame, 1e15}, {}, {-pi / 2, pi / 2}},
        {"cone", Cone{frame, 10, pi / 6}, {}, {-20}},
        {"cone opening downwards", Cone{frame, 10, -pi / 6}, {}, {20}},
        {"cone of half angle 0", Cone{frame, 10, 0}, {}, {}},
        {"cylinder", Cylinder{frame, 2}, {}, {}},
        {"torus", Torus{frame, 5, 1}, {}, {}},
        {"plane", Plane{frame}, {}, {}},
        {"ruled surface", RuledSurface{segment({0, 0, 0}, {1, 0, 0}), {0, 0, 3}}, {}, {}},
        {"NURBS surface", nurbs::fixtures::quarter_cylinder(), {}, {}},
        {"revolution of a full circle", revolution(xz_circle({3, 0, 0}, 1)), {}, {}},
        {"revolution of a helix", revolution(Helix{frame, 1, 0.5}), {}, {}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const std::vector<double> rows_u = row.surface.degenerate_rows(Axis2::U);
        const std::vector<double> rows_v = row.surface.degenerate_rows(Axis2::V);
        ASSERT_EQ(rows_u.size(), row.rows_u.size());
        ASSERT_EQ(rows_v.size(), row.rows_v.size());
        for (std::size_t i = 0; i < rows_v.size(); ++i) {
            EXPECT_NEAR(rows_v[i], row.rows_v[i], 1e-12);
            EXPECT_TRUE(row.surface.is_degenerate_at(0.7, rows_v[i]));
        }
    }
}

// Off its poles a sphere's rows do not collapse, however large it is: the
// bound on a large sphere is its rounding, not a range of latitudes.
TEST(SurfaceDegenerateRows, LargeSpheresCollapseOnlyAtTheirPoles) {
    // Each radius with a latitude off the pole whose row is far longer than
    // the bound (1e-9 mm, 3.6e-8 mm and 0.9 mm).
    const std::pair<double, double> rows[] = {{2.0, 1e-6}, {4e7, 1e-12}, {1e15, 1e-12}};
    for (const auto& [radius, off] : rows) {
        SCOPED_TRACE(radius);
        const Surface sphere = Sphere{frame, radius};
        EXPECT_TRUE(sphere.is_degenerate_at(0.3, pi / 2));
        EXPECT_TRUE(sphere.is_degenerate_at(0.3, -pi / 2));
        EXPECT_FALSE(sphere.is_degenerate_at(0.3, pi / 2 - off));
        EXPECT_FALSE(sphere.is_degenerate_at(0.3, 0.0));
        EXPECT_TRUE(sphere.is_closed());
    }
}

TEST(SurfaceDegenerateRows, RevolutionRowsAreWhereTheProfileMeetsTheAxis) {
    for (const double radius : {1.0, 10.0}) {
        SCOPED_TRACE(radius);
        const Surface surface = revolution(half_circle({0, 0, 0}, radius));
        EXPECT_TRUE(surface.degenerate_rows(Axis2::V).empty());
        std::vector<double> rows = surface.degenerate_rows(Axis2::U);
        ASSERT_EQ(rows.size(), 2u);
        std::ranges::sort(rows);
        EXPECT_NEAR(rows[0], 0.0, 1e-9);
        EXPECT_NEAR(rows[1], 1.0, 1e-9);
        for (const double row : rows) EXPECT_TRUE(surface.is_degenerate_at(row, 2.0));
    }
    // Where the line would meet the axis lies outside the profile.
    EXPECT_TRUE(Surface(revolution(segment({1, 0, 0}, {2, 0, 1}))).degenerate_rows(Axis2::U).empty());
}

TEST(SurfaceIsDegenerateAt, HoldsOnCollapsedRowsOnly) {
    const Surface sphere = Sphere{frame, 2};
    for (const double u : {-3.0, 0.0, 1.0, 100.0}) {
        EXPECT_TRUE(sphere.is_degenerate_at(u, pi / 2)) << u;
        EXPECT_TRUE(sphere.is_degenerate_at(u, -pi / 2)) << u;
        EXPECT_FALSE(sphere.is_degenerate_at(u, 0.0)) << u;
    }
    EXPECT_FALSE(sphere.is_degenerate_at(0.0, pi / 2 + 1e-6));
    EXPECT_FALSE(sphere.is_degenerate_at(0.0, nan));

    const Surface cone = Cone{frame, 10, pi / 6};
    EXPECT_TRUE(cone.is_degenerate_at(4.0, -20.0));
    EXPECT_FALSE(cone.is_degenerate_at(4.0, -19.99));

    const Surface pole_to_pole = revolution(half_circle({0, 0, 0}, 10));
    EXPECT_TRUE(pole_to_pole.is_degenerate_at(0.0, 1.0));
    EXPECT_TRUE(pole_to_pole.is_degenerate_at(1.0, 5.0));
    EXPECT_FALSE(pole_to_pole.is_degenerate_at(0.5, 1.0));

    // The other kinds have no collapsed rows, even where a frame's origin is.
    for (const Surface& surface : {Surface(Plane{frame}), Surface(Cylinder{frame, 0}), Surface(Torus{frame, 1, 1})}) {
        EXPECT_FALSE(surface.is_degenerate_at(0.0, 0.0));
        EXPECT_FALSE(surface.is_degenerate_at(0.0, pi));
    }
}

TEST(SurfaceCollapsesAtBothEnds, SamplesBothEndRows) {
    const Surface sphere = Sphere{frame, 2};
    const Interval latitudes{{-pi / 2}, {pi / 2}};
    const Interval longitudes{{0}, {2 * pi}};
    EXPECT_TRUE(sphere.collapses_at_both_ends(Axis2::V, latitudes, longitudes));
    EXPECT_TRUE(sphere.collapses_at_both_ends(Axis2::V, {{pi / 2}, {-pi / 2}}, longitudes));
    EXPECT_FALSE(sphere.collapses_at_both_ends(Axis2::V, {{-pi / 2}, {0}}, longitudes));
    EXPECT_FALSE(sphere.collapses_at_both_ends(Axis2::U, longitudes, latitudes));
    // An unbounded end of its own range is never collapsed.
    EXPECT_FALSE(sphere.collapses_at_both_ends(Axis2::V, {{-pi / 2}, {inf}}, longitudes));
    EXPECT_FALSE(sphere.collapses_at_both_ends(Axis2::V, {{nan}, {pi / 2}}, longitudes));

    // An unbounded other range is sampled over [-1, 1]: a cone shrunk to its
    // axis collapses at every finite v, and ends that are not finite are
    // replaced rather than sampled as NaN.
    const Surface needle = Cone{frame, 0, 0};
    const Interval everything{{-inf}, {inf}};
    EXPECT_TRUE(needle.collapses_at_both_ends(Axis2::U, longitudes, everything));
    EXPECT_TRUE(needle.collapses_at_both_ends(Axis2::U, longitudes, {{nan}, {nan}}));
    EXPECT_TRUE(sphere.collapses_at_both_ends(Axis2::V, latitudes, everything));
}

TEST(SurfaceIsClosed, NeedsEveryDirectionWrappedOrCollapsed) {
    struct Row {
        const char* name;
        Surface surface;
        bool closed;
    };
    const Row table[] = {
        {"sphere", Sphere{frame, 2}, true},
        {"torus", Torus{frame, 5, 1}, true},
        {"cylinder", Cylinder{frame, 2}, false},
        {"cone", Cone{frame, 10, pi / 6}, false},
        {"plane", Plane{frame}, false},
        {"NURBS surface", nurbs::fixtures::quarter_cylinder(), false},
        {"ruled over a circle", RuledSurface{xz_circle({0, 0, 0}, 1), {0, 0, 3}}, false},
        {"revolution of a full circle", revolution(xz_circle({3, 0, 0}, 1)), true},
        {"revolution of a closed NURBS profile", revolution(square()), true},
        {"half circle from pole to pole", revolution(half_circle({0, 0, 0}, 1)), true},
        {"half circle of radius 10", revolution(half_circle({0, 0, 0}, 10)), true},
        {"half circle about an axis origin far away",
         SurfaceOfRevolution{half_circle({0, 0, 0}, 10), {{0, 0, -300}, {0, 0, 1}}}, true},
        {"half circle off its axis", SurfaceOfRevolution{half_circle({0, 0, 0}, 10), {{-1, 0, 0}, {0, 0, 1}}}, false},
        {"revolution of a line", revolution(segment({1, 0, 0}, {0, 0, 1})), false},
        {"revolution of a profile without length", revolution(pinched()), false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.surface.is_closed(), row.closed);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3
