#include "tessellate/face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/sphere.h"
#include "model/views/face.h"
#include "model/views/registered_shapes.h"
#include "model/views/solid.h"
#include "model/views/unwrapped_face_domain.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "modeling/solids.h"
#include "support/check.h"
#include "tessellate/curve.h"
#include "tessellate/grid.h"
#include "tessellate/tessellate_fixtures.h"

namespace vorel::tessellate {
namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using model::Model;
using model::views::Face;
using topology::Dart;
namespace fixtures = model::views::fixtures;
using tessellate::fixtures::closed_face;
using tessellate::fixtures::ClosedFace;
using tessellate::fixtures::edge_uses;
using tessellate::fixtures::expect_wound_with_normals;
using tessellate::fixtures::mesh_area;

constexpr double pi = std::numbers::pi;
const TessellationSettings settings{64, 32, 64};

TEST(TessellateFace, SphereWithoutLoopsIsItsClosedGrid) {
    const ClosedFace sphere = closed_face(geometry::dim3::Sphere{Frame::xyz(), 2.0});
    const auto mesh = tessellate_face(Face(sphere.model, sphere.key, false), settings);
    ASSERT_TRUE(mesh.has_value());
    EXPECT_EQ(mesh->positions.size(), 1986u);
    EXPECT_EQ(mesh->indices.size(), 3u * 3968u);
    for (const Point3& p : mesh->positions) EXPECT_NEAR(geometry::distance(p, {0, 0, 0}), 2.0, 1e-12);
    for (const auto& [edge, uses] : edge_uses(*mesh)) EXPECT_EQ(uses, 2);
    expect_wound_with_normals(*mesh);
    // The reversed view turns it inside out.
    const auto reversed = tessellate_face(Face(sphere.model, sphere.key, true), settings);
    ASSERT_TRUE(reversed.has_value());
    EXPECT_EQ(reversed->normals.front(), -mesh->normals.front());
    expect_wound_with_normals(*reversed);
}

TEST(TessellateFace, FaceWithoutLoopsOnAnUnboundedSupportFails) {
    struct Row {
        std::string name;
        geometry::dim3::Surface surface;
    };
    const std::vector<Row> rows{{"plane", fixtures::xy_plane()},
                                {"cylinder", geometry::dim3::Cylinder{Frame::xyz(), 1.0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ClosedFace face = closed_face(row.surface);
        const auto mesh = tessellate_face(Face(face.model, face.key, false), settings);
        ASSERT_FALSE(mesh.has_value());
        EXPECT_EQ(mesh.error(), TessellateError::UnboundedDomain);
    }
}

TEST(TessellateFace, PlanarFacesAreTheEarClippingOfTheirBoundary) {
    struct Row {
        std::string name;
        Model model;
        topology::FaceKey key;
        bool reversed;
        std::size_t positions;
        std::size_t triangles;
        double area;
        Vector3 normal;
    };
    auto square = fixtures::planar_unit_square();
    auto reversed_square = fixtures::planar_unit_square();
    auto holed = fixtures::rectangle_with_hole();
    std::vector<Row> rows;
    rows.push_back({"unit square", std::move(square.model), square.key, false, 4, 2, 1.0, {0, 0, 1}});
    // The reversed view runs clockwise in the chart: turned over.
    rows.push_back(
        {"reversed square", std::move(reversed_square.model), reversed_square.key, true, 4, 2, 1.0, {0, 0, -1}});
    rows.push_back({"rectangle with hole", std::move(holed.model), holed.face, false, 8, 8, 11.0, {0, 0, 1}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto mesh = tessellate_face(Face(row.model, row.key, row.reversed), settings);
        ASSERT_TRUE(mesh.has_value());
        EXPECT_EQ(mesh->positions.size(), row.positions);
        EXPECT_EQ(mesh->indices.size(), 3 * row.triangles);
        EXPECT_NEAR(mesh_area(*mesh), row.area, 1e-12);
        for (const Vector3& n : mesh->normals) EXPECT_EQ(n, row.normal);
        for (const Point3& p : mesh->positions) EXPECT_EQ(p.z, 0.0);
        expect_wound_with_normals(*mesh);
    }
}

TEST(TessellateFace, CylinderBandMeetsItsEdgePolylinesAndClosesAtTheSeam) {
    const double r = 1.5;
    const double h = 2.0;
    const auto band = fixtures::cylinder_band(r, h);
    const auto mesh = tessellate_face(Face(band.model, band.face, false), settings);
    ASSERT_TRUE(mesh.has_value());
    for (const Point3& p : mesh->positions) {
        EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-12);
        EXPECT_GE(p.z, -1e-12);
        EXPECT_LE(p.z, h + 1e-12);
    }
    // The slab lines fall halfway between the 64 polyline points of each
    // circle and add no point to either: the mesh is at least as fine as a
    // prism over a 64-gon and inscribed in the cylinder.
    EXPECT_GE(mesh_area(*mesh), 64.0 * 2.0 * r * std::sin(pi / 64.0) * h - 1e-9);
    EXPECT_LE(mesh_area(*mesh), 2.0 * pi * r * h);
    expect_wound_with_normals(*mesh);
    // Welded across the seam: only the two circles are open, along the 64
    // sides of each circle's own polyline, so the caps' meshes meet them.
    const auto bottom = tessellate_span({band.model.edges().get(band.bottom)->curve, {{0.0}, {2.0 * pi}}},
                                        settings.segments_per_turn);
    int open_edges = 0;
    std::vector<Point3> open_ends;
    for (const auto& [edge, uses] : edge_uses(*mesh)) {
        ASSERT_LE(uses, 2);
        if (uses == 2) continue;
        ++open_edges;
        for (std::uint32_t end : {edge.first, edge.second}) {
            const Point3& p = mesh->positions[end];
            ASSERT_TRUE(std::fabs(p.z) < 1e-12 || std::fabs(p.z - h) < 1e-12);
            open_ends.push_back(p);
        }
    }
    EXPECT_EQ(open_edges, 2 * 64);
    for (const Point3& q : bottom) {
        for (double z : {0.0, h}) {
            EXPECT_TRUE(std::any_of(open_ends.begin(), open_ends.end(),
                                    [&](const Point3& p) { return geometry::distance(p, {q.x, q.y, z}) <= 1e-9; }))
                << q.x << ", " << q.y << ", " << z;
        }
    }
}

// A quadrilateral face on the cylinder of radius 1 about z with the chart
// quadrilateral `chart` as its pcurves and chords as its edges.
fixtures::SquareFace chart_quad_on_cylinder(const std::array<Point2, 4>& chart) {
    std::array<Point3, 4> corners;
    for (std::size_t i = 0; i < 4; ++i) corners[i] = {std::cos(chart[i].x), std::sin(chart[i].x), chart[i].y};
    return {geometry::dim3::Cylinder{Frame::xyz(), 1.0}, corners, fixtures::square_pcurves(chart)};
}

std::array<Point2, 4> chart_box(double width, double height) {
    return {{{0, 0}, {width, 0}, {width, height}, {0, height}}};
}

TEST(TessellateFace, ChartsWiderThanAPeriodAreCutIntoStripsOfOnePeriod) {
    struct Row {
        std::string name;
        std::array<Point2, 4> chart;
        double area;
    };
    // The area of a chart region on the unit cylinder is its (u, v) area.
    const std::vector<Row> rows{
        {"one period", chart_box(2.0 * pi, 1.0), 2.0 * pi},
        // 5e-9 beyond the period lies within the slack: meshed whole.
        {"within the slack", chart_box(2.0 * pi + 5e-9, 1.0), 2.0 * pi + 5e-9},
        // u from 0 to 7 but 4 wide at every v: the strip beyond 2pi comes
        // back without overlapping.
        {"helical band", {{{0, 0}, {4, 0}, {7, 1}, {3, 1}}}, 4.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto face = chart_quad_on_cylinder(row.chart);
        const auto mesh = tessellate_face(Face(face.model, face.key, false), settings);
        ASSERT_TRUE(mesh.has_value());
        for (const Point3& p : mesh->positions) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
        // Inscribed facets no wider than two grid steps in angle: the
        // boundary here is a straight chart line (its edges are chords), and
        // a fan along it may join two steps.
        EXPECT_LE(mesh_area(*mesh), row.area + 1e-12);
        EXPECT_GE(mesh_area(*mesh), row.area * (1.0 - (pi / 16.0) * (pi / 16.0) / 6.0));
        expect_wound_with_normals(*mesh);
    }
    // 1e-8 beyond the period is cut into strips, whose overlap of 1e-8
    // along u = 0 cannot close.
    const auto overlapping = chart_quad_on_cylinder(chart_box(2.0 * pi + 1e-8, 1.0));
    const auto mesh = tessellate_face(Face(overlapping.model, overlapping.key, false), settings);
    ASSERT_FALSE(mesh.has_value());
    EXPECT_EQ(mesh.error(), TessellateError::NotSimplePolygon);
}

// A square hole on a sphere: the mesh covers the rest of the sphere, wound
// with it, and is open only along the hole's sides (where slab lines may
// leave points on the sides, the fixture's straight edges not being the
// latitude arcs of its pcurves).
TEST(TessellateFace, InnerLoopsOnASphereLeaveTheMeshOpenOnlyAlongTheLoop) {
    Model model = fixtures::model_of(fixtures::square_map());
    const geometry::dim3::Sphere sphere{Frame::xyz(), 1.0};
    const std::array<Point2, 4> chart{{{1.0, 0.2}, {1.0, 0.6}, {1.5, 0.6}, {1.5, 0.2}}};
    std::vector<Point3> corners;
    for (Point2 c : chart) corners.push_back(sphere.point_at(c.x, c.y));
    topology::PcurveMap pcurves;
    for (std::size_t e = 0; e < 4; ++e) {
        (void)model.edit_vertices().insert({Dart{2 * e}, corners[e], {}});
        (void)model.edit_edges().insert({Dart{2 * e}, fixtures::segment_line(corners[e], corners[(e + 1) % 4]), {}});
        pcurves.emplace(Dart{2 * e}, fixtures::chart_segment(chart[e], chart[(e + 1) % 4]));
    }
    const auto key = model.edit_faces().insert(
        topology::FaceAttr::with_loops(sphere, {topology::LoopDefinition::inner(Dart{0})}, std::move(pcurves)));
    const auto mesh = tessellate_face(Face(model, key, false), settings);
    ASSERT_TRUE(mesh.has_value());

    const auto latitude_longitude = [](const Point3& p) {
        return Point2{std::atan2(p.y, p.x), std::atan2(p.z, std::hypot(p.x, p.y))};
    };
    const auto on_side = [](Point2 uv) {
        const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9; };
        const bool within_u = uv.x >= 1.0 - 1e-9 && uv.x <= 1.5 + 1e-9;
        const bool within_v = uv.y >= 0.2 - 1e-9 && uv.y <= 0.6 + 1e-9;
        return ((near(uv.x, 1.0) || near(uv.x, 1.5)) && within_v) || ((near(uv.y, 0.2) || near(uv.y, 0.6)) && within_u);
    };
    std::size_t open = 0;
    for (const auto& [edge, uses] : edge_uses(*mesh)) {
        ASSERT_LE(uses, 2);
        if (uses == 2) continue;
        ++open;
        EXPECT_TRUE(on_side(latitude_longitude(mesh->positions[edge.first])));
        EXPECT_TRUE(on_side(latitude_longitude(mesh->positions[edge.second])));
    }
    EXPECT_GE(open, 4u);
    // No triangle lies over the hole; the rest of the sphere is covered
    // once: its area, 4 pi less the square's integral of cos(v) du dv, and
    // the same area projected on the surface's normals.
    double wound = 0.0;
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        const Point3& a = mesh->positions[mesh->indices[t]];
        const Point3& b = mesh->positions[mesh->indices[t + 1]];
        const Point3& c = mesh->positions[mesh->indices[t + 2]];
        const Point3 centroid{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0};
        const Point2 uv = latitude_longitude(centroid);
        EXPECT_FALSE(uv.x > 1.0 && uv.x < 1.5 && uv.y > 0.2 && uv.y < 0.6) << "triangle " << t / 3;
        const geometry::Vector3 outwards{centroid.x, centroid.y, centroid.z};
        wound += 0.5 * geometry::dot(geometry::cross(b - a, c - a), outwards / outwards.length());
    }
    const double area = 4.0 * pi - 0.5 * (std::sin(0.6) - std::sin(0.2));
    EXPECT_NEAR(mesh_area(*mesh), area, 0.01 * area);
    EXPECT_NEAR(wound, mesh_area(*mesh), 0.01 * area);
}

// A cap of a ball of radius 7.47 above the latitude v = 0.52, bounded by
// four edges whose pcurves run along that latitude from u = 0 round to its
// copy a turn over, give or take `gap` (where a drilled hole's exit is cut
// from a ball, its pcurves meet at the vertex only within their fits). The
// loop is closed through the pole; its bridge's two sides are cut by the
// same slab lines, and the mesh must be open only along the loop's own
// edges, straight between corners on the latitude and so in its plane.
TEST(TessellateFace, CapWhosePcurvesCloseATurnAndABitApartMeshesWithoutACrack) {
    const geometry::dim3::Sphere ball{Frame::xyz(), 7.47};
    const double v = 0.52;
    const double level = 7.47 * std::sin(v);
    struct Row {
        std::string name;
        double gap;
    };
    const std::vector<Row> rows{{"a whole turn", 0.0}, {"a turn and 2.4e-10", 2.4e-10}, {"2.4e-10 short", -2.4e-10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::array<Point2, 5> chart{{{0.0, v}, {0.5 * pi, v}, {pi, v}, {1.5 * pi, v}, {2.0 * pi + row.gap, v}}};
        Model model = fixtures::model_of(fixtures::square_map());
        topology::PcurveMap pcurves;
        for (std::size_t e = 0; e < 4; ++e) {
            const Point3 from = ball.point_at(chart[e].x, chart[e].y);
            const Point3 to = ball.point_at(chart[(e + 1) % 4].x, chart[(e + 1) % 4].y);
            (void)model.edit_vertices().insert({Dart{2 * e}, from, {}});
            (void)model.edit_edges().insert({Dart{2 * e}, fixtures::segment_line(from, to), {}});
            pcurves.emplace(Dart{2 * e}, fixtures::chart_segment(chart[e], chart[e + 1]));
        }
        const auto key = model.edit_faces().insert(
            topology::FaceAttr::with_loops(ball,
                                           {topology::LoopDefinition::capping(Dart{0}, geometry::dim2::Axis2::U,
                                                                              geometry::dim2::DomainSide::High)},
                                           std::move(pcurves)));
        const auto mesh = tessellate_face(Face(model, key, false), settings);
        ASSERT_TRUE(mesh.has_value());
        std::size_t open = 0;
        for (const auto& [edge, uses] : edge_uses(*mesh)) {
            ASSERT_LE(uses, 2);
            if (uses == 2) continue;
            ++open;
            const Point3& a = mesh->positions[edge.first];
            const Point3& b = mesh->positions[edge.second];
            EXPECT_NEAR(a.z, level, 1e-9) << a.x << ", " << a.y << ", " << a.z;
            EXPECT_NEAR(b.z, level, 1e-9) << b.x << ", " << b.y << ", " << b.z;
        }
        EXPECT_GE(open, 4u);
    }
}

TEST(TessellateFace, FaceKeyOutsideTheModelIsAnInternalFailure) {
    auto square = fixtures::planar_unit_square();
    EXPECT_THROW((void)tessellate_face(Face(square.model, topology::FaceKey{7, 1}, false), settings),
                 support::InternalFailure);
}

TEST(TessellateFace, ChartLaidOutByTheCallerGivesTheFacesOwnMesh) {
    struct Row {
        std::string name;
        Model model;
        std::vector<topology::FaceKey> faces;
    };
    std::vector<Row> rows;
    const auto add_solid = [&](std::string name, const modeling::SolidShape& shape) {
        std::vector<topology::FaceKey> faces;
        const auto* attr = shape.model.solids().get(shape.key);
        ASSERT_NE(attr, nullptr);
        for (const Face& face : model::views::Solid(shape.model, shape.key, attr->outer_shell).faces()) {
            faces.push_back(face.key());
        }
        rows.push_back({std::move(name), shape.model.clone(), std::move(faces)});
    };
    add_solid("block", *modeling::block_at_with(Frame::xyz(), 2, 1, 3));
    add_solid("cylinder", *modeling::cylinder_at_with(Frame::xyz(), 0.5, 2));
    add_solid("sphere", *modeling::sphere_at_with(Frame::xyz(), 1));
    auto holed = fixtures::rectangle_with_hole();
    rows.push_back({"rectangle with hole", std::move(holed.model), {holed.face}});
    const TessellationSettings coarse{16, 8, 16};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const topology::FaceKey key : row.faces) {
            for (const bool reversed : {false, true}) {
                const Face face(row.model, key, reversed);
                const auto domain = model::views::UnwrappedFaceDomain::of_face(face);
                ASSERT_TRUE(domain.has_value());
                SegmentCounts counts(coarse.segments_per_turn);
                const auto given = tessellate_face(face, *domain, coarse, counts);
                const auto own = tessellate_face(face, coarse);
                ASSERT_TRUE(own.has_value());
                ASSERT_TRUE(given.has_value());
                EXPECT_FALSE(own->indices.empty());
                EXPECT_EQ(*given, *own);
            }
        }
    }
}

// A planar face between a chord and an arc that turns by less than one
// segment's share of a turn: the arc gets two segments, so the face meshes
// as the one triangle of the arc's ends and middle, whichever the radius.
TEST(TessellateFace, ArcBelowOneSegmentStillEnclosesArea) {
    struct Row {
        const char* name;
        double radius;
        double angle;  // rad
    };
    const Row rows[] = {{"radius 10", 10.0, 0.05}, {"radius 1", 1.0, 0.09}, {"radius 1000", 1000.0, 0.001}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto arc = modeling::arc_with(Frame::xyz(), row.radius, 0.0, row.angle);
        ASSERT_TRUE(arc.has_value());
        const auto chord = modeling::line_with({row.radius * std::cos(row.angle), row.radius * std::sin(row.angle),
                                                0.0},
                                               {row.radius, 0.0, 0.0});
        ASSERT_TRUE(chord.has_value());
        const std::vector<model::views::Shape<model::views::EdgeTag>> edges{*arc, *chord};
        const auto profile = modeling::profile_from_edges_with(edges);
        ASSERT_TRUE(profile.has_value());
        const auto face = modeling::from_profile_with(*profile);
        ASSERT_TRUE(face.has_value());
        const auto mesh = tessellate_face(face->face(), {64, 32, 64});
        ASSERT_TRUE(mesh.has_value()) << display(mesh.error());
        ASSERT_EQ(mesh->indices.size(), 3u);
        const double triangle = 0.5 * row.radius * row.radius * (2.0 * std::sin(row.angle / 2.0) - std::sin(row.angle));
        EXPECT_NEAR(mesh_area(*mesh), triangle, 1e-6 * triangle);
    }
}

TEST(WeldVertices, FindsPartnersWhereverTheyLieInTheirCells) {
    // A partner 0.9e-9 away welds and one 1.1e-9 away does not, from every
    // place in a 16e-9 weld cell (about its borders and the places where a
    // point starts to lie clear of them, 1.2e-9 in) and across its borders,
    // along each axis and on the diagonal. A point a unit off, which no
    // triangle uses, gives the mesh the extent of a face that welds 1e-9.
    struct Row {
        std::string name;
        Vector3 direction;
    };
    const std::vector<Row> rows{{"x", {1, 0, 0}},
                                {"y", {0, 1, 0}},
                                {"z", {0, 0, 1}},
                                {"diagonal", Vector3{1, 1, 1} / std::sqrt(3.0)},
                                {"negative diagonal", Vector3{-1, 1, -1} / std::sqrt(3.0)}};
    const std::vector<double> fractions{0.0, 0.01, 0.05, 0.07, 0.08, 0.25, 0.29, 0.31,
                                        0.5, 0.69, 0.71, 0.75, 0.92, 0.93, 0.95, 0.999};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const double origin : {0.0, 1.0, -3.0}) {
            for (const double fraction : fractions) {
                for (const double sign : {1.0, -1.0}) {
                    const double c = origin + fraction * 16e-9;
                    const Point3 p{c, c, c};
                    FaceMesh mesh;
                    mesh.positions = {p, p + row.direction * (sign * 0.9e-9), p + row.direction * (sign * 1.1e-9),
                                      p + Vector3{1, 1, 1}};
                    mesh.normals = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}};
                    mesh.indices = {0, 1, 2};
                    const FaceMesh welded = weld_vertices(mesh);
                    SCOPED_TRACE(fraction);
                    SCOPED_TRACE(sign);
                    EXPECT_EQ(welded.positions,
                              (std::vector<Point3>{mesh.positions[0], mesh.positions[2], mesh.positions[3]}));
                    EXPECT_TRUE(welded.indices.empty());
                }
            }
        }
    }
}

TEST(WeldVertices, ReachesAMillionthOfTheExtentOfAMeshUnderAThousandthOfAMm) {
    // The mesh spans `extent` along x from `origin`; a partner 0.9 of the
    // expected reach off the first point welds and one 1.1 of it off does
    // not. Meshes a thousandth of a mm across or more weld 1e-9; far from
    // the origin the rounding of the coordinates sets the least reach.
    struct Row {
        const char* name;
        double origin;
        double extent;
        double reach;
    };
    const double rounding = 64.0 * std::numeric_limits<double>::epsilon() * 1e6;
    const Row rows[] = {{"1e-5 across", 0.0, 1e-5, 1e-11},
                        {"1e-4 across", 0.5, 1e-4, 1e-10},
                        {"1e-3 across", 0.5, 1e-3, 1e-9},
                        {"a unit across", 0.0, 1.0, 1e-9},
                        {"1e-5 across 1e6 from the origin", 1e6, 1e-5, rounding}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Point3 p{row.origin, row.origin, row.origin};
        FaceMesh mesh;
        mesh.positions = {p, p + Vector3{0, 0.9 * row.reach, 0}, p + Vector3{0, 1.1 * row.reach, 0},
                          p + Vector3{row.extent, 0, 0}};
        mesh.normals.assign(mesh.positions.size(), Vector3{0, 0, 1});
        mesh.indices = {0, 1, 3, 0, 2, 3};
        const FaceMesh welded = weld_vertices(mesh);
        EXPECT_EQ(welded.positions, (std::vector<Point3>{mesh.positions[0], mesh.positions[2], mesh.positions[3]}));
        EXPECT_EQ(welded.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    }
}

TEST(WeldVertices, MergesCoincidentVerticesIntoTheFirst) {
    FaceMesh mesh;
    mesh.positions =
        {{0, 0, 0}, {1, 0, 0},   {0, 1, 0}, {1 + 5e-10, 0, 0}, {16e-9 - 2e-10, 2, 0}, {16e-9 + 2e-10, 2, 0},
         {5, 5, 5}, {1, 2e-9, 0}};
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) mesh.normals.push_back({0, 0, static_cast<double>(i)});
    // The second triangle loses a corner to the merge of 1 and 3; the third
    // joins vertices across a weld cell border; 6 is used by none.
    mesh.indices = {0, 1, 2, 1, 3, 2, 4, 5, 0, 3, 7, 2};
    const FaceMesh welded = weld_vertices(mesh);
    const std::vector<Point3> positions{{0, 0, 0}, {1, 0, 0},   {0, 1, 0}, {16e-9 - 2e-10, 2, 0},
                                        {5, 5, 5}, {1, 2e-9, 0}};
    EXPECT_EQ(welded.positions, positions);
    // Each kept vertex keeps the normal of its first occurrence.
    EXPECT_EQ(welded.normals[1], (Vector3{0, 0, 1}));
    EXPECT_EQ(welded.normals[3], (Vector3{0, 0, 4}));
    // 1 and 3 merge (5e-10 apart); 4 and 5 (4e-10 apart, in two cells) drop
    // the third triangle; 7 lies 2e-9 from 1 and stays apart.
    EXPECT_EQ(welded.indices, (std::vector<std::uint32_t>{0, 1, 2, 1, 5, 2}));
}

TEST(WeldVertices, DropsTrianglesThatFoldOntoEachOtherWhereAPoleRowCollapses) {
    // A boundary point Q reaches a pole's row at two chart points (1, 2)
    // with an inner point A between: on the pole the triangles Q 1 A and
    // Q A 2 are one triangle laid both ways, and 1 2 A flattens. B's
    // triangle stays. Off the pole (the row's points apart) all four stay.
    struct Row {
        std::string name;
        Point3 second_row_point;
        std::vector<std::uint32_t> indices;
    };
    const std::vector<Row> rows{
        {"row on a pole", {0, 0, 0}, {0, 3, 2}},
        {"row off a pole", {0, 1e-3, 0}, {0, 1, 3, 0, 3, 2, 1, 2, 3, 0, 4, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceMesh mesh;
        mesh.positions = {{1, 0, 0}, {0, 0, 0}, row.second_row_point, {0.5, 0.5, 0}, {1, 1, 0}};
        mesh.normals.assign(mesh.positions.size(), Vector3{0, 0, 1});
        mesh.indices = {0, 1, 3, 0, 3, 2, 1, 2, 3, 0, 4, 3};
        const FaceMesh welded = weld_vertices(mesh);
        EXPECT_EQ(welded.indices, row.indices);
    }
}

TEST(WeldVertices, WeldsWithinTheRoundingOfCoordinatesFarFromTheOrigin) {
    // A vertex drawn twice far from the origin (a seam's two copies) rounds
    // tens of units in the last place apart, more than the weld distance
    // near the origin: such copies weld, and points a millionth of the
    // coordinates' size apart stay two. Near the origin the weld distance is
    // still 1e-9.
    struct Row {
        std::string name;
        Point3 at;
        Vector3 offset;
        bool welds;
    };
    const double ulp = std::numeric_limits<double>::epsilon();
    const std::vector<Row> rows{
        {"4e6, 20 units apart", {-374578.9, 436228.7, 4e6}, Vector3{1, 1, 1} * (20.0 * ulp * 4e6), true},
        {"6e6, a unit in the last place apart on two axes", {6.2e6, -1.4e6, 1.9e6}, Vector3{ulp * 8e6, 0, 1e-9}, true},
        {"4e6, 1e-6 apart", {1.0, 2.0, 4e6}, Vector3{0, 1e-6, 0}, false},
        {"near the origin, 1.1e-9 apart", {1.0, 2.0, 3.0}, Vector3{1.1e-9, 0, 0}, false},
        {"near the origin, 0.9e-9 apart", {1.0, 2.0, 3.0}, Vector3{0, 0, 0.9e-9}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceMesh mesh;
        // Two triangles sharing an edge, the second with its own copy of
        // the edge's first end.
        const Point3 a = row.at;
        const Point3 b = row.at + Vector3{0, 0, 1};
        const Point3 c = row.at + Vector3{1, 0, 0};
        const Point3 d = row.at + Vector3{-1, 0, 0};
        mesh.positions = {a, b, c, b, a + row.offset, d};
        mesh.normals.assign(mesh.positions.size(), Vector3{0, 1, 0});
        mesh.indices = {0, 1, 2, 3, 4, 5};
        const FaceMesh welded = weld_vertices(mesh);
        EXPECT_EQ(welded.positions.size(), row.welds ? 4u : 5u);
        EXPECT_EQ(welded.indices, (std::vector<std::uint32_t>{0, 1, 2, 1, row.welds ? 0u : 3u, row.welds ? 3u : 4u}));
    }
}

}  // namespace
}  // namespace vorel::tessellate
