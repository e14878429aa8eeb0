#include "exchange/step/topology/use_pcurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "exchange/step/convert/pcurve_fixtures.h"
#include "exchange/step/part21/part21_text.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::Interval;
using geometry::dim2::TrimmedCurve2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Cylinder;
using geometry::dim3::Ellipse;
using geometry::dim3::Frame;
using geometry::dim3::Line;
using geometry::dim3::Plane;
using geometry::dim3::Sphere;
using geometry::dim3::Surface;
using geometry::dim3::SurfaceOfRevolution;
using geometry::dim3::TrimmedCurve;
using convert::testing::circle_on;

constexpr double pi = std::numbers::pi;
// The file's uncertainty (mm) in every row.
constexpr double file_tolerance = 1e-7;

// The area (mm^2) of the sphere's region that a closed pcurve encloses in
// its chart, by Green's theorem: R^2 cos v du dv is the divergence of
// (-R^2 sin v, 0), integrated along the pcurve by the midpoint rule.
double enclosed_sphere_area(const TrimmedCurve2& pcurve, double radius) {
    constexpr int steps = 200'000;
    double sum = 0.0;
    geometry::Point2 before = pcurve.point_at(0.0);
    for (int i = 1; i <= steps; ++i) {
        const geometry::Point2 at = pcurve.point_at(static_cast<double>(i) / steps);
        sum -= std::sin((before.y + at.y) / 2.0) * (at.x - before.x);
        before = at;
    }
    return std::abs(sum) * radius * radius;
}

// The pcurve of a closed section of a sphere encloses the cap the section
// bounds, to the area a formula gives (2 pi R h for a cap of height h):
// fitted to the file's uncertainty alone it missed by 2e-6 relative.
TEST(UsePcurve, EnclosesTheCapOfACircleOnASphere) {
    const Vector3 tilted = Vector3{1, 1, 1} / std::sqrt(3.0);
    const Point3 centre{1, 2, 3};
    struct Row {
        const char* name;
        Sphere sphere;
        TrimmedCurve edge;
        double cap_height;
    };
    const Row rows[] = {
        {"cut at x = 0.3, near the pole", Sphere{Frame::xyz(), 1.0},
         circle_on({0.3, 0, 0}, {0, 0, 1}, {1, 0, 0}, std::sqrt(0.91)), 0.7},
        {"off the origin, tilted, clear of the poles", Sphere{Frame{centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.0},
         circle_on(centre + 1.5 * tilted, {1, -1, 0}, tilted, std::sqrt(4.0 - 2.25)), 0.5},
    };
    const part21::StepExchange exchange = part21::testing::parsed(part21::testing::file_with(""));
    const convert::ReadContext context{exchange, 1.0, 1.0, file_tolerance};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImportReport report;
        const auto pcurve = use_pcurve(context, row.sphere, row.edge, schema::Origin{{7}, 3}, report);
        ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
        EXPECT_TRUE(report.skipped.empty());
        const double cap = 2 * pi * row.sphere.radius * row.cap_height;
        EXPECT_NEAR(enclosed_sphere_area(*pcurve, row.sphere.radius), cap, 1e-9 * cap);
    }
}

// An open curved section, half an ellipse where a tilted plane cuts a
// cylinder: the pcurve's image lies in the plane far closer than the
// file's uncertainty, at fractions between the fit's samples too.
TEST(UsePcurve, FollowsAnOpenSectionFarInsideTheUncertainty) {
    const double along = std::cos(0.6);
    const double up = std::sin(0.6);
    const Vector3 normal{0, -up, along};
    const Cylinder cylinder{Frame::xyz(), 1.0};
    const TrimmedCurve edge{Ellipse{Frame::from_xz({0, 0, 0}, Vector3{0, along, up}, normal), 1.0 / along, 1.0},
                            Interval{{0.2}, {0.2 + pi}}};
    const part21::StepExchange exchange = part21::testing::parsed(part21::testing::file_with(""));
    const convert::ReadContext context{exchange, 1.0, 1.0, file_tolerance};
    ImportReport report;
    const auto pcurve = use_pcurve(context, cylinder, edge, schema::Origin{{7}, 3}, report);
    ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
    EXPECT_TRUE(report.skipped.empty());
    double farthest = 0.0;
    for (int i = 0; i <= 997; ++i) {
        const auto uv = pcurve->point_at(i / 997.0);
        farthest = std::max(farthest, std::abs(dot(Surface{cylinder}.point_at(uv.x, uv.y) - Point3{0, 0, 0}, normal)));
    }
    EXPECT_LE(farthest, 1e-9);
    // The fit runs along the edge: its ends are the edge's ends.
    for (const double s : {0.0, 1.0}) {
        const auto uv = pcurve->point_at(s);
        const Point3 edge_end = edge.curve.point_at(edge.interval.at(geometry::NormalizedParam{s}).value);
        EXPECT_LE(distance(Surface{cylinder}.point_at(uv.x, uv.y), edge_end), 1e-12);
    }
}

// The same half ellipse on the unit cylinder given as supports whose points
// invert by iteration: the cylinder as a line turned about its axis and in
// NURBS form, as a swept or revolved solid's walls are written. Their faces
// are measured by the region the pcurves enclose as the quadrics' are, so
// the image must lie in the plane as closely; fitted to the file's
// uncertainty it strayed by 3e-8 and more, and a revolved ring cut by a
// cylinder read back 2e-9 off its volume.
TEST(UsePcurve, FollowsAnOpenSectionOnSupportsThatInvertByIteration) {
    const double along = std::cos(0.6);
    const double up = std::sin(0.6);
    const Vector3 normal{0, -up, along};
    const TrimmedCurve edge{Ellipse{Frame::from_xz({0, 0, 0}, Vector3{0, along, up}, normal), 1.0 / along, 1.0},
                            Interval{{0.2}, {0.2 + pi}}};
    auto nurbs = Cylinder{Frame::xyz(), 1.0}.to_nurbs_over(0.0, 2 * pi, -2.0, 2.0);
    ASSERT_TRUE(nurbs.has_value());
    struct Row {
        const char* name;
        Surface support;
    };
    const Row rows[] = {
        {"a line turned about the axis",
         Surface{SurfaceOfRevolution{geometry::dim3::Curve{Line{geometry::Axis{{1, 0, -2}, {0, 0, 1}}, 1.0}},
                                     geometry::Axis{{0, 0, 0}, {0, 0, 1}}}}},
        {"the cylinder in NURBS form", Surface{std::move(*nurbs)}},
    };
    const part21::StepExchange exchange = part21::testing::parsed(part21::testing::file_with(""));
    const convert::ReadContext context{exchange, 1.0, 1.0, file_tolerance};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImportReport report;
        const auto pcurve = use_pcurve(context, row.support, edge, schema::Origin{{7}, 3}, report);
        ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
        EXPECT_TRUE(report.skipped.empty());
        double farthest = 0.0;
        for (int i = 0; i <= 997; ++i) {
            const auto uv = pcurve->point_at(i / 997.0);
            const Point3 p = row.support.point_at(uv.x, uv.y);
            farthest = std::max(farthest, std::abs(dot(p - Point3{0, 0, 0}, normal)));
            // On the support's cylinder as well: the fit is the surface's
            // point of its own parameters.
            ASSERT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
        }
        EXPECT_LE(farthest, 1e-9);
    }
}

// An edge a little off its support, by less than the file's uncertainty,
// cannot be followed to the fine goal: the first fit within the
// uncertainty serves, without a skip; one farther off than the uncertainty
// serves with the skip that names it.
TEST(UsePcurve, ConcedesOnlyBeyondTheUncertainty) {
    const Sphere sphere{Frame::xyz(), 1.0};
    const auto circle_lifted_by = [](double gap) {
        const double radius = std::sqrt(0.91) + gap;
        return TrimmedCurve{Circle{Plane{Frame::from_xz({0.3, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 0})}, radius},
                            Interval{{0.0}, {pi}}};
    };
    const part21::StepExchange exchange = part21::testing::parsed(part21::testing::file_with(""));
    const convert::ReadContext context{exchange, 1.0, 1.0, file_tolerance};
    struct Case {
        const char* name;
        double gap;
        bool skipped;
    };
    const Case cases[] = {{"within", 3e-8, false}, {"beyond", 3e-6, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ImportReport report;
        const auto pcurve = use_pcurve(context, sphere, circle_lifted_by(row.gap), schema::Origin{{9}, 4}, report);
        ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
        ASSERT_EQ(report.skipped.size(), row.skipped ? 1u : 0u);
        if (row.skipped) {
            const auto* approximated = std::get_if<ImportSkipReason::ApproximatedPcurve>(
                &report.skipped.front().reason.value);
            ASSERT_NE(approximated, nullptr);
            // The circle lies that far off the sphere, along its normal
            // mostly: the best fit misses it by about the gap.
            EXPECT_NEAR(approximated->deviation, row.gap, 0.2 * row.gap);
        }
    }
}

}  // namespace
}  // namespace vorel::exchange::step::topology
