/*
 * Checks how a face on a periodic surface is cut open along seams. A FaceCut serves one surface
 * and one face key: corner turns a chart point into a VERTEX_POINT, and seam turns a stretch
 * between two corners into an EDGE_CURVE plus an orientation. Both match requests against what the
 * cut wrote before, modulo the period, so a stretch walked back one period on yields the same edge
 * reversed. The builder must therefore stay the same for the life of a cut.
 */
#include "exchange/step/topology/face_cut.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/frame.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::Point2;
using geometry::dim3::Frame;
using geometry::dim3::Surface;
using part21::EntityId;
using part21::Record;

constexpr double pi = std::numbers::pi;
const vorel::topology::FaceKey face{4, 2};

// Instance n sits at index n - 1. The reference points into the builder's storage, so the tests
// finish with it before they write more instances.
const Record& record_of(const InstanceBuilder& builder, EntityId id) {
    return builder.instances().at(id.value - 1).instance.records.at(0);
}

TEST(FaceCut, CornersMatchModuloThePeriodOnly) {
    const Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 2.0};
    InstanceBuilder builder;
    FaceCut cut(cylinder, face);
    const EntityId first = cut.corner(builder, {0.5, 1.0});
    // The cylinder repeats in u every 2 pi and not at all in v. A shift of 5e-10 still matches
    // while 2e-9 does not, so the tolerance lies between the two.
    const struct {
        const char* name;
        Point2 point;
        bool reused;
    } rows[] = {
        {"same", {0.5, 1.0}, true},
        {"one_period_on", {0.5 + 2 * pi, 1.0}, true},
        {"two_periods_back", {0.5 - 4 * pi, 1.0 + 5e-10}, true},
        {"beside_in_v", {0.5, 1.0 + 2e-9}, false},
        {"half_a_period_on", {0.5 + pi, 1.0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = builder.instances().size();
        const EntityId id = cut.corner(builder, row.point);
        EXPECT_EQ(id == first, row.reused);
        EXPECT_EQ(builder.instances().size() == before, row.reused);
        if (!row.reused) {
            EXPECT_EQ(record_of(builder, id).keyword, "VERTEX_POINT");
        }
    }
}

TEST(FaceCut, ABandSeamIsOneLineUsedBothWays) {
    const Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 2.0};
    InstanceBuilder builder;
    FaceCut cut(cylinder, face);
    const EntityId low = cut.corner(builder, {0.0, 0.0});
    const EntityId high = cut.corner(builder, {0.0, 3.0});
    const auto up = cut.seam(builder, {{0.0, 0.0}, {0.0, 3.0}}, low, high);
    ASSERT_TRUE(up.has_value());
    EXPECT_TRUE(up->orientation);
    const std::size_t written = builder.instances().size();
    // The other side of the unrolled cylinder: u = 2 pi is the same line in space as u = 0, here
    // walked downwards. The corners are passed in the order of travel, high first.
    const auto down = cut.seam(builder, {{2 * pi, 3.0}, {2 * pi, 0.0}}, high, low);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->edge, up->edge);
    EXPECT_FALSE(down->orientation);
    EXPECT_EQ(builder.instances().size(), written);

    const Record& edge = record_of(builder, up->edge);
    EXPECT_EQ(edge.keyword, "EDGE_CURVE");
    EXPECT_EQ(*edge.params[1].as_ref(), low);
    EXPECT_EQ(*edge.params[2].as_ref(), high);
    EXPECT_EQ(record_of(builder, *edge.params[3].as_ref()).keyword, "LINE");
    EXPECT_EQ(edge.params[4].as_enum()->name, "T");
}

TEST(FaceCut, ParallelsAreCirclesInTheSenseOfTravel) {
    const struct {
        const char* name;
        Surface surface;
        double v;
        // Distance of the parallel from the axis: 2 cos(pi/6), about 1.732, on the sphere; 5 +
        // cos(pi) = 4 on the torus; 2 + 1 * sin(0.5), about 2.479, on the cone.
        double radius;
    } rows[] = {
        {"cylinder", geometry::dim3::Cylinder{Frame::xyz(), 2.0}, 1.5, 2.0},
        {"sphere", geometry::dim3::Sphere{Frame::xyz(), 2.0}, pi / 6, 2.0 * std::cos(pi / 6)},
        {"torus", geometry::dim3::Torus{Frame::xyz(), 5.0, 1.0}, pi, 4.0},
        {"cone", geometry::dim3::Cone{Frame::xyz(), 2.0, 0.5}, 1.0, 2.0 + std::sin(0.5)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool increasing : {true, false}) {
            // Each direction gets a fresh builder and cut. In a shared cut the second seam would
            // be found as the first edge reversed, and the sense flag for decreasing u would go
            // untested.
            InstanceBuilder builder;
            FaceCut cut(row.surface, face);
            // u = 0 and u = 2 pi are one corner modulo the period, so the edge starts and ends
            // there.
            const EntityId corner = cut.corner(builder, {0.0, row.v});
            const Point2 a{increasing ? 0.0 : 2 * pi, row.v};
            const Point2 b{increasing ? 2 * pi : 0.0, row.v};
            const auto use = cut.seam(builder, {a, b}, corner, corner);
            ASSERT_TRUE(use.has_value()) << use.error().display();
            const Record& edge = record_of(builder, use->edge);
            // The circle itself runs towards increasing u, so an edge travelling the other way
            // carries F.
            EXPECT_EQ(edge.params[4].as_enum()->name, increasing ? "T" : "F");
            const Record& circle = record_of(builder, *edge.params[3].as_ref());
            EXPECT_EQ(circle.keyword, "CIRCLE");
            EXPECT_NEAR(*circle.params[2].as_real(), row.radius, 1e-12);
        }
    }
}

// A stretch whose image in space is a point, or that has no length in the
// chart, is no seam.
TEST(FaceCut, SeamsThatSpanNothingFail) {
    // The parallel here has radius 2 sin(1e-10), about 2e-10 and not exactly zero, so the check
    // needs a tolerance.
    const double pole = pi / 2 - 1e-10;
    // The cone's radius 2 + v sin(0.5) reaches zero here, at v of about -4.17.
    const double apex = -2.0 / std::sin(0.5);
    const struct {
        const char* name;
        Surface surface;
        Point2 from;
        Point2 to;
    } rows[] = {
        {"empty", geometry::dim3::Cylinder{Frame::xyz(), 2.0}, {0.0, 0.0}, {5e-10, 0.0}},
        {"sphere_pole_parallel", geometry::dim3::Sphere{Frame::xyz(), 2.0}, {0.0, pole}, {1.0, pole}},
        {"cone_apex_parallel", geometry::dim3::Cone{Frame::xyz(), 2.0, 0.5}, {0.0, apex}, {1.0, apex}},
        {"torus_axis_parallel", geometry::dim3::Torus{Frame::xyz(), 1.0, 1.0}, {0.0, pi}, {1.0, pi}},
    };
    // In the torus row both radii are 1, so the parallel at v = pi has radius 1 + cos(pi) = 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstanceBuilder builder;
        FaceCut cut(row.surface, face);
        const auto use = cut.seam(builder, {row.from, row.to}, EntityId{1}, EntityId{2});
        ASSERT_FALSE(use.has_value());
        EXPECT_EQ(use.error().display(),
                  "STEP topology: face FaceKey(4v2) needs a seam its support has no analytic curve for");
        EXPECT_TRUE(builder.instances().empty());
    }
}

// A seam across the chart diagonally (the loops of a band meet it at
// different angles), or along a support without analytic curves, is the
// B-spline traced along the stretch; its run back a period on is the same
// edge used the other way.
TEST(FaceCut, SeamsWithoutAnAnalyticCurveAreTraced) {
    const geometry::dim3::Curve line = geometry::dim3::Line{{{1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}, 1.0};
    const geometry::Axis z{{0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}};
    const struct {
        const char* name;
        Surface surface;
        Point2 from;
        Point2 to;
        // Added to both ends for the run back. The torus row shifts in v instead of u, and the
        // ruled row has a zero shift, so it runs back over the same chart points.
        geometry::Vector2 period;
    } rows[] = {
        {"cylinder_diagonal", geometry::dim3::Cylinder{Frame::xyz(), 2.0}, {0.0, 0.0}, {1.0, 1.0}, {2 * pi, 0.0}},
        {"torus_diagonal", geometry::dim3::Torus{Frame::xyz(), 3.0, 1.0}, {0.5, 0.2}, {1.5, 2.0}, {0.0, 2 * pi}},
        {"ruled",
         geometry::dim3::RuledSurface{line, geometry::Vector3{0.0, 1.0, 0.0}},
         {0.0, 0.0},
         {0.0, 1.0},
         {0.0, 0.0}},
        {"revolution", geometry::dim3::SurfaceOfRevolution{line, z}, {0.0, 0.0}, {0.0, 1.0}, {2 * pi, 0.0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstanceBuilder builder;
        FaceCut cut(row.surface, face);
        const EntityId low = cut.corner(builder, row.from);
        const EntityId high = cut.corner(builder, row.to);
        const auto there = cut.seam(builder, {row.from, row.to}, low, high);
        ASSERT_TRUE(there.has_value()) << there.error().display();
        const Record& edge = record_of(builder, there->edge);
        EXPECT_EQ(*edge.params[1].as_ref(), low);
        EXPECT_EQ(*edge.params[2].as_ref(), high);
        EXPECT_EQ(record_of(builder, *edge.params[3].as_ref()).keyword, "B_SPLINE_CURVE_WITH_KNOTS");
        EXPECT_EQ(edge.params[4].as_enum()->name, "T");
        const std::size_t written = builder.instances().size();
        // The same stretch with its ends swapped and shifted: the cylinder row runs from (1 + 2
        // pi, 1) back to (2 pi, 0).
        const auto back = cut.seam(builder, {row.to + row.period, row.from + row.period}, high, low);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->edge, there->edge);
        EXPECT_NE(back->orientation, there->orientation);
        EXPECT_EQ(builder.instances().size(), written);
    }
}

}  // namespace
}  // namespace vorel::exchange::step::topology
