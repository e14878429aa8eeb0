#include "blend/section/edge_section.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "blend/section/section_fixtures.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::builders::blend::section::edge_section {
namespace {

using fixtures::box_edge;
using fixtures::concave_edge;
using fixtures::CreaseCase;
using fixtures::cylinder_top;
using fixtures::nurbs_quarter_top;
using geometry::cross;
using geometry::dot;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Cone;
using geometry::dim3::Cylinder;
using geometry::dim3::Line;
using geometry::dim3::Plane;
using geometry::dim3::RuledSurface;
using geometry::dim3::Surface;
using geometry::dim3::Torus;

constexpr double sqrt2 = std::numbers::sqrt2;

const network::NetworkEdge& edge_of(const CreaseCase& c) { return c.network.edges.front(); }

const Surface& face_surface(const CreaseCase& c, int side) {
    return c.model.faces().get(edge_of(c).faces[side].face)->surface;
}

// The distance from `p` to the surface of side `side` (its projection).
double off_face(const CreaseCase& c, int side, const Point3& p) {
    const Surface& surface = face_surface(c, side);
    const auto uv = surface.param_at(p);
    EXPECT_TRUE(uv.has_value());
    return geometry::distance(surface.point_at(uv->x, uv->y), p);
}

// The distance from `p` to the straight line through a and b.
double off_line(const Point3& p, const Point3& a, const Point3& b) {
    const Vector3 d = (b - a).normalized();
    return cross(p - a, d).length();
}

Point3 edge_point(const CreaseCase& c, double x) {
    const auto& piece = edge_of(c).curve;
    const double t0 = piece.interval.start.value;
    return piece.curve.point_at(t0 + (piece.interval.end.value - t0) * x);
}

std::string refusal(const std::expected<EdgeSection, BlendError>& result) {
    return result.has_value() ? std::string("a section") : result.error().display();
}

std::string edge_name(const CreaseCase& c) { return edge_of(c).key.debug(); }

// The face oriented normal of side s, for planes (constant).
Vector3 plane_normal(const CreaseCase& c, int side) {
    return c.model.face_unchecked(edge_of(c).faces[side].face).normal_at(0.0, 0.0);
}

// Two planes meeting along a straight edge: the cylinder of a round lies r
// from both planes on the solid's side of each for a convex edge and on
// the far side for a concave one; both rails lie on their own face, r from
// the edge for a chamfer and on the cylinder for a round.
struct PlanarRow {
    const char* name;
    std::unique_ptr<CreaseCase> (*make)();
    BlendKind kind;
    double amount;
    bool convex;
};

TEST(BlendEdgeSection, PlanarSectionsSitAtTheirAmountFromBothFaces) {
    const std::array<PlanarRow, 5> rows{{
        {"box round", box_edge, BlendKind::Round, 0.25, true},
        {"box round wide", box_edge, BlendKind::Round, 0.9, true},
        {"box chamfer", box_edge, BlendKind::Bevel, 0.25, true},
        {"L-block round", concave_edge, BlendKind::Round, 0.3, false},
        {"L-block chamfer", concave_edge, BlendKind::Bevel, 0.3, false},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto c = row.make();
        const auto section = solve_section(c->model, edge_of(*c), row.kind, row.amount);
        ASSERT_TRUE(section.has_value()) << refusal(section);
        EXPECT_EQ(section->convex, row.convex);
        const Point3 a = edge_point(*c, 0.0);
        const Point3 b = edge_point(*c, 1.0);
        const Vector3 along = (b - a).normalized();
        for (int side = 0; side < 2; ++side) {
            const auto* rail = section->rails[side].get_if<Line>();
            ASSERT_NE(rail, nullptr);
            EXPECT_NEAR(std::abs(dot(rail->axis.direction, along)), 1.0, 1e-15);
            for (const double t : {0.0, 0.5, 1.0}) {
                const Point3 p = rail->point_at(t);
                EXPECT_NEAR(off_face(*c, side, p), 0.0, 1e-12);
                // Into the face, not beyond the edge.
                EXPECT_GT(dot(p - a, plane_normal(*c, 1 - side)) * (row.convex ? -1.0 : 1.0), 0.0);
            }
        }
        if (row.kind == BlendKind::Round) {
            const auto* shape = section->shape.get_if<SectionShape::PlanarRound>();
            const auto* cylinder = section->surface.get_if<Cylinder>();
            ASSERT_NE(shape, nullptr);
            ASSERT_NE(cylinder, nullptr);
            EXPECT_EQ(shape->radius, row.amount);
            EXPECT_EQ(cylinder->radius, row.amount);
            EXPECT_NEAR(dot(shape->direction, along), 1.0, 1e-15);
            EXPECT_NEAR(std::abs(dot(cylinder->frame.z_dir, along)), 1.0, 1e-15);
            EXPECT_NEAR(off_line(shape->origin, a, b) * off_line(shape->origin, a, b), 2.0 * row.amount * row.amount,
                        1e-12);
            for (int side = 0; side < 2; ++side) {
                // The axis is r from the face's plane, inside the solid when convex.
                const double level = dot(shape->origin - a, plane_normal(*c, side));
                EXPECT_NEAR(level, row.convex ? -row.amount : row.amount, 1e-12);
                const Point3 foot = section->rails[side].point_at(0.0);
                EXPECT_NEAR(off_line(foot, cylinder->frame.origin, cylinder->frame.origin + cylinder->frame.z_dir),
                            row.amount, 1e-12);
            }
        } else {
            const auto* shape = section->shape.get_if<SectionShape::PlanarChamfer>();
            const auto* plane = section->surface.get_if<Plane>();
            ASSERT_NE(shape, nullptr);
            ASSERT_NE(plane, nullptr);
            EXPECT_EQ(plane->frame, shape->frame);
            for (int side = 0; side < 2; ++side) {
                const Point3 p = section->rails[side].point_at(0.3);
                EXPECT_NEAR(off_line(p, a, b), row.amount, 1e-12);
                EXPECT_NEAR(dot(p - plane->frame.origin, plane->frame.z_dir), 0.0, 1e-12);
            }
        }
    }
}

// The box's edge along x at y = z = 0 has its faces y = 0 and z = 0: the
// round's axis runs through (0, r, r) and its rails through (0, 0, r) and
// (0, r, 0), whichever side carries which.
TEST(BlendEdgeSection, BoxEdgeRoundHasItsAxisAtRadiusFromBothFaces) {
    const auto c = box_edge();
    const double r = 0.4;
    const auto section = solve_section(c->model, edge_of(*c), BlendKind::Round, r);
    ASSERT_TRUE(section.has_value()) << refusal(section);
    const auto* cylinder = section->surface.get_if<Cylinder>();
    ASSERT_NE(cylinder, nullptr);
    EXPECT_NEAR(cylinder->frame.origin.y, r, 1e-15);
    EXPECT_NEAR(cylinder->frame.origin.z, r, 1e-15);
    std::array<Point3, 2> feet{section->rails[0].point_at(0.0), section->rails[1].point_at(0.0)};
    const bool first_on_y = std::abs(feet[0].y) < 1e-15;
    const Point3 on_y = first_on_y ? feet[0] : feet[1];
    const Point3 on_z = first_on_y ? feet[1] : feet[0];
    EXPECT_NEAR(on_y.z, r, 1e-15);
    EXPECT_NEAR(on_z.y, r, 1e-15);
    EXPECT_NEAR(on_z.z, 0.0, 1e-15);
}

// The top circle of a cylinder of radius R = 2 and height 3 between its
// cap (z = 3) and its wall (radius 2).
constexpr double column_radius = 2.0;
constexpr double column_height = 3.0;

// How far p lies from the cap plane and from the wall's cylinder; which is
// the smaller decides which face a rail runs on.
double off_cap(const Point3& p) { return std::abs(p.z - column_height); }
double off_wall(const Point3& p) { return std::abs(std::hypot(p.x, p.y) - column_radius); }

// The cylinder's top circle with its curve stored as the exact rational
// full circle instead of a circle.
std::unique_ptr<CreaseCase> nurbs_cylinder_top() {
    model::Model model =
        modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), column_radius, column_height).value().model;
    topology::EdgeKey top;
    for (auto [key, edge] : model.edit_edges()) {
        const auto* circle = edge.curve.get_if<Circle>();
        if (circle == nullptr || std::abs(circle->plane.frame.origin.z - column_height) > 1e-12) continue;
        top = key;
        edge.curve = geometry::dim3::Curve(geometry::dim3::Curve(*circle).to_nurbs().value());
    }
    auto result = fixtures::crease_of(std::move(model), top);
    EXPECT_TRUE(edge_of(*result).curve.curve.is<geometry::dim3::nurbs::NurbsCurve>());
    return result;
}

struct RingRow {
    const char* name;
    std::unique_ptr<CreaseCase> (*make)();
    double amount;
};

std::unique_ptr<CreaseCase> circle_top() { return cylinder_top(column_radius, column_height); }

TEST(BlendEdgeSection, RoundOfACircularEdgeIsATorusBetweenRailsOnCapAndWall) {
    const std::array<RingRow, 4> rows{{
        {"small", circle_top, 0.25},
        {"large", circle_top, 0.9},
        {"just fits", circle_top, 1.0 - 4e-5},
        {"stored as NURBS", nurbs_cylinder_top, 0.5},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto c = row.make();
        const double r = row.amount;
        const auto section = solve_section(c->model, edge_of(*c), BlendKind::Round, r);
        ASSERT_TRUE(section.has_value()) << refusal(section);
        EXPECT_TRUE(section->convex);
        const auto* ring = section->shape.get_if<SectionShape::Ring>();
        const auto* torus = section->surface.get_if<Torus>();
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(torus, nullptr);
        EXPECT_FALSE(ring->chamfer);
        EXPECT_EQ(ring->amount, r);
        EXPECT_EQ(torus->minor_radius, r);
        EXPECT_NEAR(torus->major_radius, column_radius - r, 1e-9);
        EXPECT_NEAR(std::abs(torus->frame.z_dir.z), 1.0, 1e-12);
        EXPECT_NEAR(torus->frame.origin.z, column_height - r, 1e-9);
        EXPECT_NEAR(std::hypot(torus->frame.origin.x, torus->frame.origin.y), 0.0, 1e-9);
        // A quarter turn of the tube from one rail to the other.
        EXPECT_NEAR(std::abs(ring->end - ring->start), std::numbers::pi / 2.0, 1e-9);
        for (const double u : {0.0, 1.0, 4.0}) {
            const Point3 first = torus->point_at(u, ring->start);
            const Point3 last = torus->point_at(u, ring->end);
            EXPECT_NEAR(off_face(*c, 0, first), 0.0, 1e-9);
            EXPECT_NEAR(off_face(*c, 1, last), 0.0, 1e-9);
            for (int side = 0; side < 2; ++side) {
                const auto* rail = section->rails[side].get_if<Circle>();
                ASSERT_NE(rail, nullptr);
                const Point3 p = rail->point_at(u);
                EXPECT_NEAR(off_face(*c, side, p), 0.0, 1e-9);
                // On the cap r in from the wall, or on the wall r down from the cap.
                if (off_cap(p) < off_wall(p)) {
                    EXPECT_NEAR(std::hypot(p.x, p.y), column_radius - r, 1e-9);
                } else {
                    EXPECT_NEAR(p.z, column_height - r, 1e-9);
                }
            }
        }
    }
}

TEST(BlendEdgeSection, RoundWiderThanHalfTheCircleIsRefused) {
    for (const double r : {1.0 - 1e-5, 1.0, 1.5}) {
        SCOPED_TRACE(r);
        const auto c = circle_top();
        const auto section = solve_section(c->model, edge_of(*c), BlendKind::Round, r);
        EXPECT_EQ(refusal(section), "the blend does not fit along edge " + edge_name(*c) +
                                        ": the round is wider than the circle it runs round");
    }
}

TEST(BlendEdgeSection, ChamferOfACircularEdgeIsAConeAtFortyFiveDegrees) {
    const std::array<RingRow, 3> rows{{
        {"small", circle_top, 0.25},
        {"past the middle", circle_top, 1.5},
        {"stored as NURBS", nurbs_cylinder_top, 0.5},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto c = row.make();
        const double d = row.amount;
        const auto section = solve_section(c->model, edge_of(*c), BlendKind::Bevel, d);
        ASSERT_TRUE(section.has_value()) << refusal(section);
        const auto* ring = section->shape.get_if<SectionShape::Ring>();
        const auto* cone = section->surface.get_if<Cone>();
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(cone, nullptr);
        EXPECT_TRUE(ring->chamfer);
        EXPECT_NEAR(std::abs(cone->half_angle), std::numbers::pi / 4.0, 1e-9);
        EXPECT_NEAR(std::abs(ring->end - ring->start), d * sqrt2, 1e-9);
        for (const double u : {0.5, 2.0, 5.0}) {
            EXPECT_NEAR(off_face(*c, 0, cone->point_at(u, ring->start)), 0.0, 1e-9);
            EXPECT_NEAR(off_face(*c, 1, cone->point_at(u, ring->end)), 0.0, 1e-9);
            for (int side = 0; side < 2; ++side) {
                const Point3 p = section->rails[side].point_at(u);
                EXPECT_NEAR(off_face(*c, side, p), 0.0, 1e-9);
                if (off_cap(p) < off_wall(p)) {
                    EXPECT_NEAR(std::hypot(p.x, p.y), column_radius - d, 1e-9);
                } else {
                    EXPECT_NEAR(p.z, column_height - d, 1e-9);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vorel::builders::blend::section::edge_section
