#include "geometry/dim3/intersections/curve_surface/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/intersections/curve_surface/intersect_curve_surface.h"

namespace vorel::geometry::dim3::intersections::curve_surface {
namespace {

constexpr double pi = std::numbers::pi;

Circle level_circle(double radius, double height) {
    return {Plane{Frame{{0, 0, height}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, radius};
}

nurbs::Bezier first_span(const Curve& curve) { return curve.to_nurbs()->bezier_spans()->front(); }

TEST(SpanRestsOn, SamplesTheSpanAgainstTheSurface) {
    const auto cylinder = Cylinder{Frame::xyz(), 2.0}.to_nurbs_over(0, 2 * pi, 0, 1);
    ASSERT_TRUE(cylinder.has_value());
    // A line on the cylinder that leaves its NURBS window (v in [0, 1]) halfway.
    const Line half_out{{{2, 0, 0.5}, {0, 0, 1}}, 1.0};
    struct Row {
        const char* name;
        Curve curve;
        bool rests;
    };
    const Row rows[] = {
        {"CircleOnIt", level_circle(2.0, 0.5), true},
        {"CircleOffByAMicron", level_circle(2.0 + 1e-6, 0.5), false},
        {"CircleWithinTolerance", level_circle(2.0 + 5e-10, 0.5), true},
        {"LineRunningOffTheWindow", half_out, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(span_rests_on(first_span(row.curve), *cylinder, 1e-9), row.rests);
    }
}

TEST(CurveSurfaceSearch, RefineReportsWhereTheHitLies) {
    const Line line{{{0.25, 0.5, -1.0}, {0, 0, 1}}, 2.0};
    const auto curve = PreparedCurve::create(line);
    const auto surface = PreparedSurface::create(Plane{Frame::xyz()});
    ASSERT_TRUE(curve.has_value() && surface.has_value());
    const SurfacePiece& patch = surface->patches().front();
    const auto halves = patch.split();
    ASSERT_TRUE(halves.has_value());

    Search search(*curve, *surface, {});
    EXPECT_EQ(search.refine(patch, 0.0, 1.0), Refinement::Inside);
    ASSERT_EQ(search.hits().size(), 1U);
    EXPECT_NEAR(search.hits()[0].t, 0.5, 1e-12);
    // The same hit, found from a span that does not hold it: outside, and
    // not recorded twice.
    EXPECT_EQ(search.refine(patch, 0.0, 0.25), Refinement::Outside);
    // The hit lies at u = 0.25, in the first half of the patch only.
    EXPECT_EQ(search.refine(halves->second, 0.0, 1.0), Refinement::Outside);
    EXPECT_EQ(search.hits().size(), 1U);
}

TEST(CurveSurfaceSearch, RefineDoesNotConvergeOnAMiss) {
    const Line line{{{0.25, 0.5, 1.0}, {1, 0, 0}}, 1.0};
    const auto curve = PreparedCurve::create(line);
    const auto surface = PreparedSurface::create(Plane{Frame::xyz()});
    ASSERT_TRUE(curve.has_value() && surface.has_value());
    Search search(*curve, *surface, {});
    EXPECT_EQ(search.refine(surface->patches().front(), 0.0, 1.0), Refinement::NotConverged);
    EXPECT_TRUE(search.hits().empty());
}

// The window v in [0, 1] of the cylinder of radius 2 about z as a NURBS
// surface, and lines along x at y = 0.3 and height `z`, which cross the
// cylinder (extended) at x = sqrt(3.91).
struct CylinderWindow {
    PreparedSurface surface;

    static CylinderWindow make() {
        const auto window = Cylinder{Frame::xyz(), 2.0}.to_nurbs_over(0, 2 * pi, 0, 1);
        EXPECT_TRUE(window.has_value());
        auto prepared = PreparedSurface::create(Surface{*window});
        EXPECT_TRUE(prepared.has_value());
        return {std::move(*prepared)};
    }
};

PreparedCurve level_line(double z) {
    auto curve = PreparedCurve::create(Line{{{1.5, 0.3, z}, {1, 0, 0}}, 1.0});
    EXPECT_TRUE(curve.has_value());
    return std::move(*curve);
}

TEST(CurveSurfaceSearch, RefineTellsACrossingJustPastTheDomainFromAMiss) {
    const CylinderWindow window = CylinderWindow::make();
    // The quarter patch of the window that holds the crossing, u in [0, pi/2].
    const SurfacePiece& quarter = window.surface.patches().front();
    struct Row {
        const char* name;
        double z;
        Refinement refinement;
    };
    const Row rows[] = {
        {"a micron inside the top row", 1.0 - 1e-6, Refinement::Inside},
        {"a micron past the top row", 1.0 + 1e-6, Refinement::Beyond},
        {"a micron past the bottom row", -1e-6, Refinement::Beyond},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PreparedCurve line = level_line(row.z);
        Search search(line, window.surface, {});
        EXPECT_EQ(search.refine(quarter, 0.0, 1.0), row.refinement);
        EXPECT_EQ(search.hits().size(), row.refinement == Refinement::Inside ? 1U : 0U);
    }
    // A line beside the cylinder, parallel to its axis, meets it nowhere:
    // the last step runs along the axis, out of the window, but far beyond
    // the patch's reach.
    const auto beside = PreparedCurve::create(Line{{{2.5, 0.0, 0.5}, {0, 0, 1}}, 1.0});
    ASSERT_TRUE(beside.has_value());
    Search search(*beside, window.surface, {});
    EXPECT_EQ(search.refine(quarter, 0.0, 1.0), Refinement::NotConverged);
}

TEST(CurveSurfaceSearch, ACrossingJustPastTheDomainIsNoHitWherePiecesStopSplitting) {
    // Lines that cross the cylinder a micron past the window's top or
    // bottom row, heading out of it: with the depth limited, the pieces
    // that stop splitting there are millimetres wide, their boxes meet,
    // and Newton, clamped at the row, stalled a micron from the crossing.
    IntersectionOptions options;
    options.max_depth = 12;
    const CylinderWindow window = CylinderWindow::make();
    const double x = std::sqrt(3.91);
    struct Row {
        const char* name;
        double z;
        double dz;
    };
    const Row rows[] = {{"past the top row", 1.0 + 1e-6, -1.0}, {"past the bottom row", -1e-6, 1.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto line = PreparedCurve::create(
            Line{{{x, 0.3, row.z}, Vector3{1.0, 0.0, row.dz} / std::sqrt(2.0)}, 1.0});
        ASSERT_TRUE(line.has_value());
        const auto found = intersect_prepared_curve_surface(*line, window.surface, options);
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(found->intersections.empty());
        EXPECT_TRUE(found->incomplete.empty()) << found->incomplete.debug();
    }
}

TEST(CurveSurfaceSearch, ReportsAnUnresolvedSpanAsOverlapOnlyWhenItRestsOnTheSurface) {
    const auto surface = PreparedSurface::create(Cylinder{Frame::xyz(), 2.0});
    const auto on = PreparedCurve::create(level_circle(2.0, 0.5));
    const auto off = PreparedCurve::create(level_circle(2.0 + 1e-6, 0.5));
    ASSERT_TRUE(surface.has_value() && on.has_value() && off.has_value());

    Search resting(*on, *surface, {});
    resting.report_unresolved(on->spans()[1].span());
    ASSERT_EQ(resting.overlaps().size(), 1U);
    EXPECT_EQ(resting.overlaps()[0], (CurveSurfaceIntersection::Overlap{pi / 2, pi}));
    EXPECT_TRUE(resting.incomplete().empty());

    Search apart(*off, *surface, {});
    apart.report_unresolved(off->spans()[1].span());
    apart.report_unresolved(off->spans()[2].span());
    EXPECT_TRUE(apart.overlaps().empty());
    ASSERT_EQ(apart.incomplete().size(), 1U);
    EXPECT_EQ(apart.incomplete()[0], IntersectionIncompleteReason::UnresolvedTangency);
}

TEST(CurveSurfaceSearch, EachVisitSpendsOneOfTheBudget) {
    const auto surface = PreparedSurface::create(Plane{Frame::xyz()});
    const auto curve = PreparedCurve::create(Line{{{5, 5, 1}, {1, 0, 0}}, 1.0});
    ASSERT_TRUE(surface.has_value() && curve.has_value());
    Search search(*curve, *surface, {});
    // Boxes apart: one visit, nothing found.
    search.visit(curve->spans().front(), surface->patches().front());
    EXPECT_EQ(search.budget(), visit_budget - 1);
    EXPECT_TRUE(search.hits().empty());
    EXPECT_TRUE(search.overlaps().empty());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::curve_surface
