#include "blend/section/edge_section.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "blend/section/section_fixtures.h"
#include "builders/transform.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/rigid.h"
#include "modeling/loft/loft_input.h"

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
            // Running the edge's way.
            EXPECT_NEAR(dot(rail->axis.direction, along), 1.0, 1e-15);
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

// A rail point of a blend of `setback` round the column's top edge: on the
// cap `setback` in from the wall, or on the wall `setback` down from the cap.
void expect_set_back(const Point3& p, double setback, double tolerance) {
    if (off_cap(p) < off_wall(p)) {
        EXPECT_NEAR(std::hypot(p.x, p.y), column_radius - setback, tolerance);
    } else {
        EXPECT_NEAR(p.z, column_height - setback, tolerance);
    }
}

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
                // Turning the edge's way about the axis.
                EXPECT_GT(dot(cross(p - Point3{0, 0, p.z}, rail->derivative_at(u, 1)),
                              cross(edge_point(*c, 0.0) - Point3{0, 0, column_height},
                                    edge_of(*c).curve.curve.derivative_at(edge_of(*c).curve.interval.start.value, 1))),
                          0.0);
                EXPECT_NEAR(off_face(*c, side, p), 0.0, 1e-9);
                expect_set_back(p, r, 1e-9);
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
                expect_set_back(p, d, 1e-9);
            }
        }
    }
}

// The quarter column's top edge is a rational arc between the cap (a plane)
// and a wall ruled straight down from the arc: its chamfer is the arc moved
// d down the wall and d across the cap, square to the arc's chord.
TEST(BlendEdgeSection, ChamferDownARuledWallTranslatesTheEdge) {
    const double height = 1.5;
    const auto c = nurbs_quarter_top(height);
    const int plane = fixtures::plane_side(c->crease);
    const int wall = 1 - plane;
    for (const double d : {0.1, 0.6}) {
        SCOPED_TRACE(d);
        const auto section = solve_section(c->model, edge_of(*c), BlendKind::Bevel, d);
        ASSERT_TRUE(section.has_value()) << refusal(section);
        EXPECT_TRUE(section->convex);
        const auto* shape = section->shape.get_if<SectionShape::WallChamfer>();
        const auto* surface = section->surface.get_if<RuledSurface>();
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(surface, nullptr);
        const Vector3 down = shape->offsets[wall];
        const Vector3 across = shape->offsets[plane];
        EXPECT_NEAR(down.x, 0.0, 1e-15);
        EXPECT_NEAR(down.y, 0.0, 1e-15);
        EXPECT_NEAR(down.z, -d, 1e-15);
        // Square to the chord from (2, 0) to (0, 2), towards the axis.
        EXPECT_NEAR(across.x, -d / sqrt2, 1e-15);
        EXPECT_NEAR(across.y, -d / sqrt2, 1e-15);
        EXPECT_NEAR(across.z, 0.0, 1e-15);
        for (const double t : {0.0, 0.3, 0.7, 1.0}) {
            const Point3 on_edge = edge_of(*c).curve.curve.point_at(t);
            for (int side = 0; side < 2; ++side) {
                const Point3 p = section->rails[side].point_at(t);
                EXPECT_NEAR(geometry::distance(p, on_edge + shape->offsets[side]), 0.0, 1e-12);
                EXPECT_NEAR(off_face(*c, side, p), 0.0, 1e-12);
            }
            EXPECT_NEAR(geometry::distance(surface->point_at(t, 0.0), section->rails[plane].point_at(t)), 0.0, 1e-12);
            EXPECT_NEAR(geometry::distance(surface->point_at(t, 1.0), section->rails[wall].point_at(t)), 0.0, 1e-12);
        }
    }
}

// A quarter disc bounded by the rational arc of the quarter column,
// alone in a model.
model::views::Shape<model::views::FaceTag> quarter_disc() {
    namespace nurbs = geometry::dim3::nurbs;
    const std::vector<Point3> points{{2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const std::vector<double> weights{1.0, std::sqrt(0.5), 1.0};
    auto polygon = nurbs::ControlPolygon::from_cartesian(points, weights).value();
    auto arc = nurbs::NurbsCurve::create(2, std::move(polygon), nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}).value())
                   .value();
    model::Model edge_model;
    const auto key = edge_model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::EdgeKey, builders::EdgeCreationError> {
            return builders::edges::add_edge_edit(edit, {2, 0, 0}, {0, 2, 0}, arc);
        });
    EXPECT_TRUE(key.has_value());
    const std::vector<model::views::Shape<model::views::EdgeTag>>
        edges{{std::move(edge_model), *key},
              modeling::line_with({0, 2, 0}, {0, 0, 0}).value(),
              modeling::line_with({0, 0, 0}, {2, 0, 0}).value()};
    return modeling::from_profile_with(modeling::profile_from_edges_with(edges).value()).value();
}

// The edge of `model` whose curve is a NURBS curve with its middle at height z.
topology::EdgeKey nurbs_edge_at(const model::Model& model, double z) {
    for (const auto& [key, edge] : model.edges()) {
        const auto* curve = edge.curve.get_if<geometry::dim3::nurbs::NurbsCurve>();
        if (curve != nullptr && std::abs(curve->point_at(0.5).z - z) < 1e-12) return key;
    }
    ADD_FAILURE() << "no NURBS edge at that height";
    return {};
}

// The quarter disc extruded along `direction`; its top arc edge.
std::unique_ptr<CreaseCase> quarter_column(const Vector3& direction) {
    auto face = quarter_disc();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, direction).has_value());
    const auto top = nurbs_edge_at(face.model, direction.z);
    return fixtures::crease_of(std::move(face.model), top);
}

// The quarter disc lofted to its copy one unit up: the wall on the arc is
// a NURBS surface, not a ruled one.
std::unique_ptr<CreaseCase> lofted_quarter_column() {
    auto top = quarter_disc();
    builders::transform::rigid(top.model, geometry::Rigid::translation_by({0, 0, 1}));
    const std::array<model::views::Shape<model::views::FaceTag>, 2> faces{quarter_disc(), std::move(top)};
    auto lofted = modeling::loft::LoftInput<model::views::FaceTag>::loft_sections(faces, std::nullopt);
    EXPECT_TRUE(lofted.has_value());
    const auto edge = nurbs_edge_at(lofted->model, 1.0);
    return fixtures::crease_of(std::move(lofted->model), edge);
}

// The quarter column whose top edge is replaced by one that climbs the
// wall: its points keep the arc's plan but rise by 0.5.
std::unique_ptr<CreaseCase> climbing_quarter_top() {
    namespace nurbs = geometry::dim3::nurbs;
    auto c = nurbs_quarter_top(1.0);
    const std::vector<Point3> points{{2, 0, 1}, {2, 2, 1.25}, {0, 2, 1.5}};
    const std::vector<double> weights{1.0, std::sqrt(0.5), 1.0};
    auto polygon = nurbs::ControlPolygon::from_cartesian(points, weights).value();
    c->network.edges.front().curve.curve =
        nurbs::NurbsCurve::create(2, std::move(polygon), nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}).value()).value();
    return c;
}

std::unique_ptr<CreaseCase> leaning_quarter_top() { return quarter_column({0.5, 0, 1}); }

struct RefusalRow {
    const char* name;
    std::unique_ptr<CreaseCase> (*make)();
    BlendKind kind;
    double amount;
    // The sentence after the edge's name.
    const char* rest;
};

std::string sentence(const RefusalRow& row, const CreaseCase& c) {
    const std::string rest = row.rest;
    if (rest.starts_with("is not")) return "edge " + edge_name(c) + " " + rest;
    return "the blend does not fit along edge " + edge_name(c) + ": " + rest;
}

TEST(BlendEdgeSection, RefusesEdgesNoConstructionHandles) {
    const std::array<RefusalRow, 3> rows{{
        {"wall not ruled", lofted_quarter_column, BlendKind::Bevel, 0.1,
         "is not supported: its wall is not a ruled surface"},
        {"edge climbing its wall", climbing_quarter_top, BlendKind::Bevel, 0.1,
         "is not supported: it is not a translate of its wall's base"},
        {"leaning wall", leaning_quarter_top, BlendKind::Bevel, 0.1,
         "is not supported: its wall's rulings are not square to it"},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto c = row.make();
        const std::string before = blend::fixtures::serialized(c->model);
        EXPECT_EQ(refusal(solve_section(c->model, edge_of(*c), row.kind, row.amount)), sentence(row, *c));
        EXPECT_EQ(blend::fixtures::serialized(c->model), before);
    }
}

// The slot's vertical edge where its straight wall runs on into its
// rounded wall: the two faces continue each other.
std::unique_ptr<CreaseCase> tangent_edge() {
    model::Model model = blend::fixtures::slot_solid();
    const auto edge = blend::fixtures::edge_between(model, {2, 0, 0}, {2, 0, 1});
    return fixtures::crease_of(std::move(model), edge);
}

// A kite lofted to a mirrored kite half as large again, whose fourth
// corner lies inside the line of its neighbours: the edge from that corner
// rises from a convex corner at the bottom to a concave one at the top. The
// corner crosses the diagonal at 0.4 of the height. Both kites have their
// corners at the same fractions of their outlines, so the loft splits no
// side.
std::unique_ptr<CreaseCase> turning_edge() {
    const std::array<Point3, 4> bottom{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0.5, 1.5, 0}}};
    const std::array<Point3, 4> top{{{0, 0, 1}, {3, 0, 1}, {3, 3, 1}, {2.25, 0.75, 1}}};
    const std::array<model::views::Shape<model::views::FaceTag>, 2> faces{modeling::polygon_with(bottom).value(),
                                                                          modeling::polygon_with(top).value()};
    auto lofted = modeling::loft::LoftInput<model::views::FaceTag>::loft_sections(faces, std::nullopt);
    EXPECT_TRUE(lofted.has_value());
    const auto edge = blend::fixtures::edge_between(lofted->model, {0.5, 1.5, 0}, {2.25, 0.75, 1});
    return fixtures::crease_of(std::move(lofted->model), edge);
}

// A prism over a triangle whose corner at the origin is 1e-4 rad wide; its
// vertical edge there.
std::unique_ptr<CreaseCase> sharp_wedge() {
    const std::array<Point3, 3> outline{{{0, 0, 0}, {1, 0, 0}, {1, std::tan(1e-4), 0}}};
    auto face = modeling::polygon_with(outline).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, {0, 0, 1}).has_value());
    const auto edge = blend::fixtures::edge_between(face.model, {0, 0, 0}, {0, 0, 1});
    return fixtures::crease_of(std::move(face.model), edge);
}

// A D-shaped prism of height 1: the unit circle about the z axis cut by the
// chord at y = -0.5. Its vertical edge at the chord's right end lies
// between the flat wall and the round one.
std::unique_ptr<CreaseCase> d_prism_edge() {
    const double half_chord = std::sqrt(0.75);
    const std::array<Point3, 2> chord{{{-half_chord, -0.5, 0}, {half_chord, -0.5, 0}}};
    auto profile = modeling::polyline_with(chord).value();
    const auto arc = modeling::arc_with(geometry::dim3::Frame::xyz(), 1.0, -std::numbers::pi / 6.0,
                                        7.0 * std::numbers::pi / 6.0)
                         .value();
    profile = modeling::appended_with(std::move(profile), arc).value();
    auto face = modeling::from_profile_with(profile).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, {0, 0, 1}).has_value());
    const auto edge = blend::fixtures::edge_between(face.model, {half_chord, -0.5, 0}, {half_chord, -0.5, 1});
    return fixtures::crease_of(std::move(face.model), edge);
}

// A kite lofted one unit straight up to its mirror image across the line
// from (0, 0) to (2, 2): the vertical edge at (2, 2) lies between the flat
// wall over x = 2 and a twisted one. Near the top the ball's foot on the
// twisted wall would lie above the wall's last row, so the sections there
// kink against the wall's boundary and no number of spans follows them.
std::unique_ptr<CreaseCase> twisted_wall_edge() {
    const std::array<Point3, 4> bottom{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0.5, 1.5, 0}}};
    const std::array<Point3, 4> top{{{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {1.5, 0.5, 1}}};
    const std::array<model::views::Shape<model::views::FaceTag>, 2> faces{modeling::polygon_with(bottom).value(),
                                                                          modeling::polygon_with(top).value()};
    auto lofted = modeling::loft::LoftInput<model::views::FaceTag>::loft_sections(faces, std::nullopt);
    EXPECT_TRUE(lofted.has_value());
    const auto edge = blend::fixtures::edge_between(lofted->model, {2, 2, 0}, {2, 2, 1});
    return fixtures::crease_of(std::move(lofted->model), edge);
}

TEST(BlendEdgeSection, RefusesCreasesItCannotBlend) {
    const std::array<RefusalRow, 9> rows{{
        {"tangent round", tangent_edge, BlendKind::Round, 0.1, "is not a crease: its two faces continue each other"},
        {"tangent chamfer", tangent_edge, BlendKind::Bevel, 0.1, "is not a crease: its two faces continue each other"},
        {"turning round", turning_edge, BlendKind::Round, 0.1,
         "is not supported: it turns from convex to concave along its length"},
        {"turning chamfer", turning_edge, BlendKind::Bevel, 0.1,
         "is not supported: it turns from convex to concave along its length"},
        {"sharp wedge chamfer", sharp_wedge, BlendKind::Bevel, 1e-6,
         "is not supported: its faces fold back onto each other"},
        {"sharp wedge round", sharp_wedge, BlendKind::Round, 1e-3,
         "is not supported: its faces fold back onto each other"},
        {"round too wide for the D", d_prism_edge, BlendKind::Round, 0.9,
         "no blend touches both of its faces all along it"},
        {"chamfer wider than the D", d_prism_edge, BlendKind::Bevel, 2.5,
         "no blend touches both of its faces all along it"},
        {"round running off its wall", twisted_wall_edge, BlendKind::Round, 0.1,
         "its blend bends too sharply to follow"},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto c = row.make();
        EXPECT_EQ(refusal(solve_section(c->model, edge_of(*c), row.kind, row.amount)), sentence(row, *c));
    }
}

// A wedge 1e-4 rad wide still takes a chamfer wide enough to have a plane.
TEST(BlendEdgeSection, SharpWedgeTakesAChamferWideEnoughToPlace) {
    const auto c = sharp_wedge();
    const double d = 1e-3;
    const auto section = solve_section(c->model, edge_of(*c), BlendKind::Bevel, d);
    ASSERT_TRUE(section.has_value()) << refusal(section);
    ASSERT_TRUE(section->shape.is<SectionShape::PlanarChamfer>());
    for (int side = 0; side < 2; ++side) {
        const Point3 p = section->rails[side].point_at(0.0);
        EXPECT_NEAR(off_face(*c, side, p), 0.0, 1e-15);
        EXPECT_NEAR(std::hypot(p.x, p.y), d, 1e-15);
    }
}

// How far a swept section's rails may lie off their faces (sqrt(1e-9) mm).
constexpr double on_face = 3.1622776601683795e-05;

// The quarter disc extruded obliquely: its wall is ruled along the lean,
// not square to the cap, so its top edge takes the swept path.
std::unique_ptr<CreaseCase> leaning_disc_top() {
    auto face = modeling::circle_with(geometry::dim3::Frame::xyz(), 1.0).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, {0.5, 0, 1}).has_value());
    topology::EdgeKey top;
    for (const auto& [key, edge] : face.model.edges()) {
        const auto* circle = edge.curve.get_if<Circle>();
        if (circle != nullptr && std::abs(circle->plane.frame.origin.z - 1.0) < 1e-12) top = key;
    }
    return fixtures::crease_of(std::move(face.model), top);
}

const geometry::dim3::nurbs::NurbsSurface& swept_surface(const EdgeSection& section) {
    const auto* surface = section.surface.get_if<geometry::dim3::nurbs::NurbsSurface>();
    EXPECT_NE(surface, nullptr);
    return *surface;
}

// Each rail of a swept section lies on its face all along and is the
// surface's boundary row.
void expect_swept_rails_on_faces(const CreaseCase& c, const EdgeSection& section) {
    const auto& surface = swept_surface(section);
    for (int k = 0; k <= 32; ++k) {
        const double x = k / 32.0;
        for (int side = 0; side < 2; ++side) {
            const Point3 p = section.rails[side].point_at(x);
            EXPECT_LT(off_face(c, side, p), on_face) << "side " << side << " at " << x;
            EXPECT_LT(geometry::distance(p, surface.point_at(x, side)), 1e-12);
            // Running the edge's way.
            const auto& piece = edge_of(c).curve;
            const double t = piece.interval.start.value + (piece.interval.end.value - piece.interval.start.value) * x;
            const double direction = piece.interval.end.value > piece.interval.start.value ? 1.0 : -1.0;
            EXPECT_GT(dot(section.rails[side].derivative_at(x, 1), direction * piece.curve.derivative_at(t, 1)), 0.0);
        }
    }
}

TEST(BlendEdgeSection, SweptRoundOfAQuarterColumnFollowsItsTorus) {
    const double height = 1.5;
    const auto c = nurbs_quarter_top(height);
    const int plane = fixtures::plane_side(c->crease);
    for (const double r : {0.1, 0.8}) {
        SCOPED_TRACE(r);
        const auto section = solve_section(c->model, edge_of(*c), BlendKind::Round, r);
        ASSERT_TRUE(section.has_value()) << refusal(section);
        EXPECT_TRUE(section->convex);
        const auto* shape = section->shape.get_if<SectionShape::Swept>();
        ASSERT_NE(shape, nullptr);
        EXPECT_FALSE(shape->chamfer);
        EXPECT_EQ(shape->amount, r);
        const auto& surface = swept_surface(*section);
        EXPECT_EQ(surface.degree_u(), 5U);
        EXPECT_EQ(surface.degree_v(), 2U);
        expect_swept_rails_on_faces(*c, *section);
        // The exact round is the torus about z whose tube, of radius r, is
        // centred r below the cap and r inside the wall of radius 2.
        for (int i = 0; i <= 16; ++i) {
            for (const double v : {0.0, 0.3, 0.5, 1.0}) {
                const Point3 p = surface.point_at(i / 16.0, v);
                const double across = std::hypot(std::hypot(p.x, p.y) - (2.0 - r), p.z - (height - r));
                EXPECT_NEAR(across, r, on_face);
            }
        }
        for (int k = 0; k <= 8; ++k) {
            const Point3 cap = section->rails[plane].point_at(k / 8.0);
            const Point3 wall = section->rails[1 - plane].point_at(k / 8.0);
            EXPECT_NEAR(std::hypot(cap.x, cap.y), 2.0 - r, on_face);
            EXPECT_NEAR(wall.z, height - r, on_face);
        }
    }
}

// The D's vertical edge at (a, -0.5), a = sqrt(0.75), between the flat wall
// y = -0.5 and the unit cylinder: the round's ball sits r above the flat
// wall and 1 - r from the axis; the chamfer's setbacks lie d from the edge
// along the flat wall and on the circle.
TEST(BlendEdgeSection, SweptSectionsAlongAStraightEdgeMatchTheirCrossSection) {
    const auto c = d_prism_edge();
    const double a = std::sqrt(0.75);
    const int flat_side = fixtures::plane_side(c->crease);
    struct Row {
        const char* name;
        BlendKind kind;
        double amount;
        // The exact rails' (x, y) on the flat wall and on the round one.
        std::array<double, 2> flat;
        std::array<double, 2> round;
    };
    const double r = 0.2;
    const double cx = std::sqrt((1 - r) * (1 - r) - (r - 0.5) * (r - 0.5));
    const double d = 0.3;
    // The unit circle's point at chord d from (a, -0.5), turning towards +y.
    const double turn = 2.0 * std::asin(d / 2.0);
    const double start = std::atan2(-0.5, a);
    const std::array<Row, 2> rows{{
        {"round", BlendKind::Round, r, {cx, -0.5}, {cx / (1 - r), (r - 0.5) / (1 - r)}},
        {"chamfer", BlendKind::Bevel, d, {a - d, -0.5}, {std::cos(start + turn), std::sin(start + turn)}},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto section = solve_section(c->model, edge_of(*c), row.kind, row.amount);
        ASSERT_TRUE(section.has_value()) << refusal(section);
        EXPECT_TRUE(section->convex);
        ASSERT_TRUE(section->shape.is<SectionShape::Swept>());
        EXPECT_EQ(section->shape.get_if<SectionShape::Swept>()->chamfer, row.kind == BlendKind::Bevel);
        EXPECT_EQ(swept_surface(*section).degree_v(), row.kind == BlendKind::Bevel ? 1U : 2U);
        expect_swept_rails_on_faces(*c, *section);
        // Sections converge to 1e-10 mm and their derivatives come from
        // differences 0.001 apart, which leaves the spans a few 1e-8 mm off.
        for (int k = 0; k <= 8; ++k) {
            const Point3 flat = section->rails[flat_side].point_at(k / 8.0);
            const Point3 round = section->rails[1 - flat_side].point_at(k / 8.0);
            EXPECT_NEAR(flat.x, row.flat[0], 1e-6);
            EXPECT_NEAR(flat.y, row.flat[1], 1e-6);
            EXPECT_NEAR(round.x, row.round[0], 1e-6);
            EXPECT_NEAR(round.y, row.round[1], 1e-6);
            EXPECT_NEAR(flat.z, k / 8.0, 1e-6);
        }
    }
}

// The quarter disc lofted one unit up: every wall is a NURBS surface, and
// the vertical edge at (2, 0) lies between the flat wall over y = 0 and the
// round one over the arc of radius 2.
std::unique_ptr<CreaseCase> lofted_column_side() {
    auto c = lofted_quarter_column();
    const auto edge = blend::fixtures::edge_between(c->model, {2, 0, 0}, {2, 0, 1});
    return fixtures::crease_of(std::move(c->model), edge);
}

// Between two NURBS walls the ball of a round sits r from the flat wall and
// 2 - r from the axis; the chamfer sets back d along the flat wall and d
// along the arc's chord.
TEST(BlendEdgeSection, SweptSectionsBetweenNurbsWallsMatchTheirCrossSection) {
    const auto c = lofted_column_side();
    ASSERT_TRUE(face_surface(*c, 0).is<geometry::dim3::nurbs::NurbsSurface>());
    ASSERT_TRUE(face_surface(*c, 1).is<geometry::dim3::nurbs::NurbsSurface>());
    const double r = 0.3;
    const double cx = std::sqrt((2 - r) * (2 - r) - r * r);
    const double d = 0.4;
    const double turn = 2.0 * std::asin(d / 4.0);
    struct Row {
        const char* name;
        BlendKind kind;
        double amount;
        // The exact rails' (x, y) on the flat wall and on the round one.
        std::array<double, 2> flat;
        std::array<double, 2> round;
    };
    const std::array<Row, 2> rows{{
        {"round", BlendKind::Round, r, {cx, 0.0}, {cx * 2 / (2 - r), r * 2 / (2 - r)}},
        {"chamfer", BlendKind::Bevel, d, {2 - d, 0.0}, {2 * std::cos(turn), 2 * std::sin(turn)}},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto section = solve_section(c->model, edge_of(*c), row.kind, row.amount);
        ASSERT_TRUE(section.has_value()) << refusal(section);
        EXPECT_TRUE(section->convex);
        ASSERT_TRUE(section->shape.is<SectionShape::Swept>());
        expect_swept_rails_on_faces(*c, *section);
        // Feet on a NURBS wall come from its closest-point search, which
        // settles them along the wall within the agreement of sqrt(1e-9).
        const bool first_flat = std::abs(section->rails[0].point_at(0.5).y) < 1e-6;
        for (int k = 0; k <= 8; ++k) {
            const Point3 flat = section->rails[first_flat ? 0 : 1].point_at(k / 8.0);
            const Point3 round = section->rails[first_flat ? 1 : 0].point_at(k / 8.0);
            EXPECT_NEAR(flat.x, row.flat[0], on_face);
            EXPECT_NEAR(flat.y, row.flat[1], on_face);
            EXPECT_NEAR(round.x, row.round[0], on_face);
            EXPECT_NEAR(round.y, row.round[1], on_face);
        }
    }
}

// The cylinder of radius 2 and height 3 with its top circle stored as the
// rational full circle and its wall as the surface ruled straight down from
// that circle: a plane and a ruled wall meet along a closed NURBS edge,
// which takes the swept path (a closed edge has no chord for a wall
// chamfer, and a ruled wall shares no axis).
std::unique_ptr<CreaseCase> ruled_cylinder_top() {
    model::Model model =
        modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), column_radius, column_height).value().model;
    topology::EdgeKey top;
    std::optional<geometry::dim3::Curve> rim;
    for (auto [key, edge] : model.edit_edges()) {
        const auto* circle = edge.curve.get_if<Circle>();
        if (circle == nullptr || std::abs(circle->plane.frame.origin.z - column_height) > 1e-12) continue;
        top = key;
        edge.curve = geometry::dim3::Curve(geometry::dim3::Curve(*circle).to_nurbs().value());
        rim = edge.curve;
    }
    for (auto [key, face] : model.edit_faces()) {
        if (face.surface.is<Cylinder>())
            // Reversed, so that its normal still points out of the solid.
            face.surface = RuledSurface{.curve = rim->reversed(), .direction = {0, 0, -column_height}};
    }
    return fixtures::crease_of(std::move(model), top);
}

TEST(BlendEdgeSection, SweptSectionOfAClosedEdgeClosesOnItself) {
    struct Row {
        const char* name;
        std::unique_ptr<CreaseCase> (*make)();
        BlendKind kind;
    };
    const std::array<Row, 3> rows{{
        {"leaning disc round", leaning_disc_top, BlendKind::Round},
        {"leaning disc chamfer", leaning_disc_top, BlendKind::Bevel},
        {"NURBS rim chamfer", ruled_cylinder_top, BlendKind::Bevel},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto c = row.make();
        const auto section = solve_section(c->model, edge_of(*c), row.kind, 0.2);
        ASSERT_TRUE(section.has_value()) << refusal(section);
        EXPECT_TRUE(section->convex);
        ASSERT_TRUE(section->shape.is<SectionShape::Swept>());
        const auto& net = swept_surface(*section).control_points();
        for (std::size_t j = 0; j < net.nv(); ++j) EXPECT_EQ(net.at(0, j), net.at(net.nu() - 1, j));
        expect_swept_rails_on_faces(*c, *section);
        if (row.make != ruled_cylinder_top) continue;
        // Upright, the blend sets back 0.2 across the cap and down the wall.
        for (int k = 0; k <= 8; ++k) {
            for (int side = 0; side < 2; ++side) {
                expect_set_back(section->rails[side].point_at(k / 8.0), 0.2, on_face);
            }
        }
    }
}

bool is_finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Every number a section carries that a later stage evaluates is finite.
void expect_finite(const EdgeSection& section) {
    for (const auto& rail : section.rails) {
        for (const double x : {0.0, 0.5, 1.0}) EXPECT_TRUE(is_finite(rail.point_at(x)));
    }
    if (const auto* surface = section.surface.get_if<geometry::dim3::nurbs::NurbsSurface>()) {
        for (const auto& point : surface->control_points().points()) {
            EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
                        std::isfinite(point.w));
        }
    } else {
        for (const double u : {0.0, 0.5, 1.0}) {
            for (const double v : {0.0, 0.5, 1.0}) EXPECT_TRUE(is_finite(section.surface.point_at(u, v)));
        }
    }
    if (const auto* ring = section.shape.get_if<SectionShape::Ring>()) {
        EXPECT_TRUE(std::isfinite(ring->start) && std::isfinite(ring->end));
    }
    if (const auto* wall = section.shape.get_if<SectionShape::WallChamfer>()) {
        for (const auto& offset : wall->offsets) EXPECT_TRUE(is_finite(Point3::from_vector(offset)));
    }
}

// From the smallest amount a blend takes to far more than the faces hold,
// on every construction: a section or a refusal, never an internal failure
// or a number that is not finite, and the model is left as it was.
TEST(BlendEdgeSection, AnyAmountGivesASectionOrARefusal) {
    struct Row {
        const char* name;
        std::unique_ptr<CreaseCase> (*make)();
    };
    const std::array<Row, 7> rows{{
        {"box edge", box_edge},
        {"L-block edge", concave_edge},
        {"cylinder top", circle_top},
        {"quarter column top", [] { return nurbs_quarter_top(1.5); }},
        {"D edge", d_prism_edge},
        {"leaning disc top", leaning_disc_top},
        {"sharp wedge", sharp_wedge},
    }};
    const std::array<double, 7> amounts{1.0000000001e-9, 1e-7, 0.05, 0.5, 1.9, 10.0, 1e6};
    for (const auto& row : rows) {
        const auto c = row.make();
        const std::string before = blend::fixtures::serialized(c->model);
        for (const auto kind : {BlendKind::Round, BlendKind::Bevel}) {
            for (const double amount : amounts) {
                SCOPED_TRACE(std::string(row.name) + (kind == BlendKind::Round ? " round " : " chamfer ") +
                             std::to_string(amount));
                std::expected<EdgeSection, BlendError> section = std::unexpected(BlendError(BlendError::EmptyTarget{}));
                EXPECT_NO_THROW(section = solve_section(c->model, edge_of(*c), kind, amount));
                if (section.has_value()) {
                    expect_finite(*section);
                } else {
                    EXPECT_NE(section.error().display().find(edge_name(*c)), std::string::npos)
                        << section.error().display();
                }
            }
        }
        EXPECT_EQ(blend::fixtures::serialized(c->model), before) << row.name;
    }
}

}  // namespace
}  // namespace vorel::builders::blend::section::edge_section
