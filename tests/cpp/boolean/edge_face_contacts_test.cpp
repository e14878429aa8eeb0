#include "boolean/edge_face_contacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "builders/faces/face.h"
#include "builders/profiles/profile_from_edges.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/surface.h"
#include "model/edit/model_edit.h"
#include "model/views/edge_core.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/edges.h"
#include "modeling/solids.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
using fixtures::EditSession;
using geometry::Point2;
using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;

constexpr double pi = std::numbers::pi;

dim3::Frame frame_at(const Point3& origin) { return dim3::Frame::from_xy(origin, {1, 0, 0}, {0, 1, 0}); }

// The face of the model whose surface passes through `at`, picked among
// faces of the given surface kind.
template <class Kind>
FaceKey face_through(const model::Model& model, const Point3& at) {
    for (const auto& [key, face] : model.faces()) {
        if (!face.surface.template is<Kind>()) continue;
        const auto uv = face.surface.param_at(at);
        if (uv && geometry::distance(face.surface.point_at(uv->x, uv->y), at) < 1e-12) return key;
    }
    ADD_FAILURE() << "no face through the point";
    return {};
}

BooleanOptions options_with(double linear, double step = 1e-10) {
    BooleanOptions options;
    options.intersection.linear_tolerance = linear;
    options.intersection.step_tolerance = step;
    return options;
}

std::expected<Probed, BooleanError> probe(EditSession& session, EdgeKey edge, FaceKey face,
                                          const BooleanOptions& options = options_with(1e-9),
                                          double contact_tolerance = 1e-4) {
    PreparedGeometry prepared;
    TrimCache trims;
    return probe_edge_face(session.model(), prepared, trims, edge, face, options, contact_tolerance);
}

const faces::FaceImprint& only_imprint(const Probed& probed) {
    EXPECT_TRUE(probed.contacts.empty());
    EXPECT_EQ(probed.deferred.size(), 1u);
    const auto* imprint = probed.deferred.at(0).get_if<Deferred::Imprint>();
    EXPECT_NE(imprint, nullptr);
    return imprint->imprint;
}

Point3 curve_point(const faces::FaceImprint& imprint, double f) {
    return imprint.curve.curve.point_at(imprint.curve.interval.at(geometry::NormalizedParam{f}).value);
}

// The pcurve and the 3D curve of the imprint meet the same points.
void expect_pcurve_follows_curve(const faces::FaceImprint& imprint, const dim3::Surface& surface) {
    for (const double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        SCOPED_TRACE(f);
        const Point2 uv = imprint.pcurve.point_at(f);
        EXPECT_LT(geometry::distance(surface.point_at(uv.x, uv.y), curve_point(imprint, f)), 1e-7);
    }
}

// A unit block with its top face at z = 1, edges added beside it.
struct BlockFixture {
    EditSession session{modeling::block_at_with(dim3::Frame::xyz(), 1.0, 1.0, 1.0)->model};
    FaceKey top = face_through<dim3::Plane>(session.model(), {0.5, 0.5, 1.0});

    EdgeKey edge(const Point3& start, const Point3& end) { return fixtures::free_edge(session.edit(), start, end); }
};

TEST(EdgeFaceContacts, StraightCrossingsOfAPlanarFace) {
    BlockFixture fixture;
    struct Row {
        const char* name;
        Point3 start;
        Point3 end;
        std::optional<Point3> contact;
    };
    const std::vector<Row> rows = {
        {"inside the trim", {0.5, 0.25, 0.5}, {0.5, 0.25, 1.5}, Point3{0.5, 0.25, 1.0}},
        {"slanted inside the trim", {0.2, 0.2, 2.0}, {0.6, 0.4, 0.0}, Point3{0.4, 0.3, 1.0}},
        {"on the trim boundary", {1.0, 0.5, 0.5}, {1.0, 0.5, 1.5}, std::nullopt},
        {"outside the trim", {2.0, 0.5, 0.5}, {2.0, 0.5, 1.5}, std::nullopt},
        {"beyond the edge's end", {0.5, 0.5, 1.5}, {0.5, 0.5, 2.5}, std::nullopt},
        {"ending a hair short of the face", {0.5, 0.5, 0.0}, {0.5, 0.5, 1.0 - 1e-6}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto probed = probe(fixture.session, fixture.edge(row.start, row.end), fixture.top);
        ASSERT_TRUE(probed.has_value());
        EXPECT_TRUE(probed->deferred.empty());
        EXPECT_TRUE(probed->incomplete.empty());
        if (!row.contact) {
            EXPECT_TRUE(probed->contacts.empty());
            continue;
        }
        ASSERT_EQ(probed->contacts.size(), 1u);
        const auto* point = probed->contacts[0].get_if<Contact::Point>();
        ASSERT_NE(point, nullptr);
        EXPECT_LT(geometry::distance(point->point, *row.contact), 1e-12);
        EXPECT_FALSE(point->tangential);
    }
}

TEST(EdgeFaceContacts, CurvedEdgesAreTestedOnTheirOwnStretch) {
    // The side x = 1 of a block over y in [-2, 2], z in [4, 6]: a circle of
    // radius 2 about (0, 0, 5) crosses it at the angles pi/3 and -pi/3.
    EditSession session{modeling::block_at_with(frame_at({1, -2, 4}), 1.0, 4.0, 2.0)->model};
    const FaceKey side = face_through<dim3::Plane>(session.model(), {1.0, -1.0, 5.0});
    const dim3::Frame centre = frame_at({0, 0, 5});
    const Point3 below{1.0, -std::sqrt(3.0), 5.0};
    const Point3 above{1.0, std::sqrt(3.0), 5.0};

    // An arc from -pi/2 to pi/2: the closed form reports the crossing below
    // last, at 5pi/3, a turn away from the arc's interval.
    const auto arc = edges::add_edge_edit(session.edit(), {0, -2, 5}, {0, 2, 5}, dim3::Circle{{centre}, 2.0});
    ASSERT_TRUE(arc.has_value());
    const auto interval = model::views::EdgeCore(session.model(), *arc, session.model().edges().get(*arc)->dart)
                              .parameter_interval();
    ASSERT_LT(interval.min(), 0.0);
    const auto far_arc = edges::add_edge_edit(session.edit(), {0, 2, 5}, {0, -2, 5}, dim3::Circle{{centre}, 2.0});
    ASSERT_TRUE(far_arc.has_value());
    // An ellipse goes to the general search, which finds the crossings of
    // the whole curve, at y = -sqrt(3)/2 and y = sqrt(3)/2; each half of it
    // keeps its own.
    const dim3::Ellipse ellipse{centre, 2.0, 1.0};
    const EdgeKey lower_half = fixtures::free_edge(session.edit(), {-2, 0, 5}, {2, 0, 5}, ellipse);
    const EdgeKey upper_half = fixtures::free_edge(session.edit(), {2, 0, 5}, {-2, 0, 5}, ellipse);

    struct Row {
        const char* name;
        EdgeKey edge;
        std::vector<Point3> contacts;
    };
    const std::vector<Row> rows = {
        {"arc across angle 0", *arc, {above, below}},
        {"arc on the far side", *far_arc, {}},
        {"lower half of the ellipse", lower_half, {{1.0, -std::sqrt(3.0) / 2.0, 5.0}}},
        {"upper half of the ellipse", upper_half, {{1.0, std::sqrt(3.0) / 2.0, 5.0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto probed = probe(session, row.edge, side);
        ASSERT_TRUE(probed.has_value());
        ASSERT_EQ(probed->contacts.size(), row.contacts.size());
        for (std::size_t i = 0; i < row.contacts.size(); ++i) {
            const auto* point = probed->contacts[i].get_if<Contact::Point>();
            ASSERT_NE(point, nullptr);
            EXPECT_LT(geometry::distance(point->point, row.contacts[i]), 1e-7);
            EXPECT_FALSE(point->tangential);
        }
    }
}

// A cylinder of radius 1 about the z axis from z = 0 to z = 2, with its
// side face.
struct CylinderFixture {
    EditSession session{modeling::cylinder_at_with(dim3::Frame::xyz(), 1.0, 2.0)->model};
    FaceKey side = face_through<dim3::Cylinder>(session.model(), {0.0, 1.0, 1.0});

    EdgeKey edge(const Point3& start, const Point3& end) { return fixtures::free_edge(session.edit(), start, end); }
};

TEST(EdgeFaceContacts, TouchingEdgesAreTangential) {
    BlockFixture block;
    CylinderFixture cylinder;
    struct Row {
        const char* name;
        EditSession& session;
        EdgeKey edge;
        FaceKey face;
        Point3 contact;
        bool tangential;
    };
    const std::vector<Row> rows = {
        {"line touching the cylinder",
         cylinder.session,
         cylinder.edge({-1, 1, 1}, {1, 1, 1}),
         cylinder.side,
         {0, 1, 1},
         true},
        {"line through the cylinder",
         cylinder.session,
         cylinder.edge({0, 0.5, 1}, {0, 3, 1}),
         cylinder.side,
         {0, 1, 1},
         false},
        {"line across the plane",
         block.session,
         block.edge({0.5, 0.5, 0.5}, {0.6, 0.5, 1.5}),
         block.top,
         {0.55, 0.5, 1},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto probed = probe(row.session, row.edge, row.face);
        ASSERT_TRUE(probed.has_value());
        ASSERT_EQ(probed->contacts.size(), 1u);
        const auto* point = probed->contacts[0].get_if<Contact::Point>();
        ASSERT_NE(point, nullptr);
        EXPECT_LT(geometry::distance(point->point, row.contact), 1e-7);
        EXPECT_EQ(point->tangential, row.tangential);
    }
}

TEST(EdgeFaceContacts, AnEdgeTouchingACylinderWithAnEndOnItLiesInItUpToTheTouch) {
    // The line y = 1, z = 1 touches the cylinder at (0, 1, 1) and leaves it
    // by x^2 / 2: an end 1e-5 before the touch lies 5e-11 off the wall,
    // within the tolerance, so the edge lies in the face from that end to
    // the touch; an end 1e-3 before it lies 5e-7 off, and the edge only
    // touches the face.
    CylinderFixture cylinder;
    const auto& surface = cylinder.session.model().faces().get(cylinder.side)->surface;
    const auto near = probe(cylinder.session, cylinder.edge({-1e-5, 1, 1}, {1, 1, 1}), cylinder.side);
    ASSERT_TRUE(near.has_value());
    const auto& stretch = only_imprint(*near);
    EXPECT_LT(geometry::distance(curve_point(stretch, 0.0), {-1e-5, 1, 1}), 1e-12);
    EXPECT_LT(geometry::distance(curve_point(stretch, 1.0), {0, 1, 1}), 1e-12);
    expect_pcurve_follows_curve(stretch, surface);

    const auto far = probe(cylinder.session, cylinder.edge({-1e-3, 1, 1}, {1, 1, 1}), cylinder.side);
    ASSERT_TRUE(far.has_value());
    EXPECT_TRUE(far->deferred.empty());
    ASSERT_EQ(far->contacts.size(), 1u);
    const auto* point = far->contacts[0].get_if<Contact::Point>();
    ASSERT_NE(point, nullptr);
    EXPECT_LT(geometry::distance(point->point, {0, 1, 1}), 1e-7);
    EXPECT_TRUE(point->tangential);
}

// block(2, 2, 2) and a cylinder of radius 0.33 lying square to the block's
// upright edge x = y = 0 along (dx, dy) at the height 1.56, its wall passing
// `offset` off that edge (into the block when negative), in one model.
struct CylinderAcrossCornerFixture {
    static constexpr double radius = 0.33;
    static constexpr double height = 1.56;
    model::Model model = modeling::block_at_with(dim3::Frame::xyz(), 2.0, 2.0, 2.0)->model;
    EdgeKey edge{};
    FaceKey wall{};

    CylinderAcrossCornerFixture(double dx, double dy, double offset) {
        const double norm = std::hypot(dx, dy);
        dx /= norm;
        dy /= norm;
        const double distance = radius + offset;
        const Point3 start{-dy * distance - 2.0 * dx, dx * distance - 2.0 * dy, height};
        const auto frame = dim3::Frame::from_xy(start, {0, 0, 1}, {dy, -dx, 0});
        const auto cylinder = modeling::cylinder_at_with(frame, radius, 4.0);
        const auto* solid = cylinder->model.solids().get(cylinder->key);
        const auto merged = model.run_transaction(
            [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
                return edit.model().merge(model::views::Solid(cylinder->model, cylinder->key, solid->outer_shell));
            });
        EXPECT_TRUE(merged.has_value());
        wall = face_through<dim3::Cylinder>(model, {-dy * offset, dx * offset, height});
        for (const auto& [key, attr] : model.edges()) {
            const auto* line = attr.curve.get_if<dim3::Line>();
            if (line != nullptr && std::fabs(line->axis.direction.z) == 1.0 && line->axis.origin.x == 0.0 &&
                line->axis.origin.y == 0.0) {
                edge = key;
            }
        }
    }
};

TEST(EdgeFaceContacts, ABlockEdgeDippingIntoAWallCrossesItWhereTheSidesSectionsDo) {
    // The edge dips into the wall by |offset|, within the tolerance 5e-9, and
    // crosses it at 1.56 +- sqrt(r^2 - (r + offset)^2), some 5e-5 either side
    // of the touch. The sides x = 0 and y = 0 leave the edge at the slopes dx
    // and |dy| to the wall's normal, so their sections pass the edge by
    // |offset| / dx and |offset| / |dy|: where one of these exceeds the
    // tolerance, that section crosses the edge at those two points and the
    // edge's contacts lie there; where both stay within it, the edge touches
    // the wall at one point, as the sections do.
    struct Row {
        const char* name;
        double dx;
        double dy;
        double offset;
        bool crosses;
    };
    const std::vector<Row> rows = {
        {"slope 0.3, side passing 5.6e-9", 1.0, -0.3, -1.6e-9, true},
        {"slope 0.3, side passing 1e-8", 1.0, -0.3, -3e-9, true},
        {"slope 1, sides passing 5.9e-9", 1.0, -1.0, -4.2e-9, true},
        {"slope 1, sides passing 2.8e-9", 1.0, -1.0, -2e-9, false},
        {"slope 0.3, sides passing at most 3.5e-9", 1.0, -0.3, -1e-9, false},
    };
    const auto options = options_with(5e-9);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CylinderAcrossCornerFixture fixture(row.dx, row.dy, row.offset);
        PreparedGeometry prepared;
        TrimCache trims;
        const auto probed = probe_edge_face(fixture.model, prepared, trims, fixture.edge, fixture.wall, options, 1e-4);
        ASSERT_TRUE(probed.has_value());
        EXPECT_TRUE(probed->deferred.empty());
        const double r = CylinderAcrossCornerFixture::radius;
        const double half_gap = std::sqrt(r * r - (r + row.offset) * (r + row.offset));
        const std::vector<double> heights = row.crosses ? std::vector{CylinderAcrossCornerFixture::height - half_gap,
                                                                      CylinderAcrossCornerFixture::height + half_gap}
                                                        : std::vector{CylinderAcrossCornerFixture::height};
        ASSERT_EQ(probed->contacts.size(), heights.size());
        std::vector<double> found;
        for (const auto& contact : probed->contacts) {
            const auto* point = contact.get_if<Contact::Point>();
            ASSERT_NE(point, nullptr);
            EXPECT_EQ(point->tangential, !row.crosses);
            EXPECT_EQ(point->point.x, 0.0);
            EXPECT_EQ(point->point.y, 0.0);
            found.push_back(point->point.z);
        }
        std::ranges::sort(found);
        for (std::size_t i = 0; i < heights.size(); ++i) EXPECT_NEAR(found[i], heights[i], 1e-10);
    }
}

TEST(EdgeFaceContacts, SearchedTouchesAreTangential) {
    // A tilted ellipse above the top face that touches it from above at a
    // point between the knots of its NURBS form, where the search's curve
    // parameter is no angle of the ellipse (the ellipse's own tangent at
    // that angle is hundredths of a radian off). A searched touch lies some
    // 1e-8 off the true one, where the tangent turns by more than 1e-8 rad:
    // the angular tolerance is widened to see it.
    BlockFixture fixture;
    const double tilt = 0.3;
    const double a = 0.3;
    const double b = 0.2;
    const double lift = std::sqrt(a * a * std::sin(tilt) * std::sin(tilt) + b * b * std::cos(tilt) * std::cos(tilt));
    const dim3::Frame frame = dim3::Frame::from_xy({0.5, 0.5, 1.0 + lift}, {std::cos(tilt), 0, std::sin(tilt)},
                                                   {-std::sin(tilt), 0, std::cos(tilt)});
    const dim3::Ellipse ellipse{frame, a, b};
    // The lowest angle: z' = -a sin t sin(tilt) + b cos t cos(tilt) = 0.
    const double lowest = std::atan2(-b * std::cos(tilt), -a * std::sin(tilt)) + 2.0 * pi;
    const Point3 touch = ellipse.point_at(lowest);
    ASSERT_NEAR(touch.z, 1.0, 1e-12);
    const EdgeKey edge = fixtures::free_edge(fixture.session.edit(), ellipse.point_at(lowest - 1.0),
                                             ellipse.point_at(lowest + 1.0), ellipse);
    auto options = options_with(1e-9);
    options.intersection.angular_tolerance = 1e-4;
    const auto probed = probe(fixture.session, edge, fixture.top, options);
    ASSERT_TRUE(probed.has_value());
    ASSERT_EQ(probed->contacts.size(), 1u);
    const auto* point = probed->contacts[0].get_if<Contact::Point>();
    ASSERT_NE(point, nullptr);
    EXPECT_LT(geometry::distance(point->point, touch), 1e-6);
    EXPECT_TRUE(point->tangential);
}

TEST(EdgeFaceContacts, CrossingsNearAnEndMoveToItsVertexOnTheSurface) {
    // Shallow edges from above x = 1 + 5e-6 (just outside the top face) that
    // cross the top plane at x = 1 - 5e-6, inside the trim, about ten linear
    // tolerances from their start.
    BlockFixture fixture;
    const auto options = options_with(1e-6);
    struct Row {
        const char* name;
        // Height of the start above the plane.
        double height;
        double contact_tolerance;
        bool moved;
    };
    const std::vector<Row> rows = {
        {"start on the surface", 5e-7, 1e-4, true},
        {"start off the surface", 2e-6, 1e-4, false},
        {"start beyond the contact tolerance", 5e-7, 5e-6, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Point3 start{1.0 + 5e-6, 0.5, 1.0 + row.height};
        const double run = 0.4 / 1e-5;
        const Point3 end{start.x - 0.4, 0.5, start.z - run * row.height};
        const auto probed = probe(fixture.session, fixture.edge(start, end), fixture.top, options,
                                  row.contact_tolerance);
        ASSERT_TRUE(probed.has_value());
        ASSERT_EQ(probed->contacts.size(), 1u);
        const auto& point = probed->contacts[0].get_if<Contact::Point>()->point;
        if (row.moved) {
            EXPECT_EQ(point, start);
        } else {
            EXPECT_LT(geometry::distance(point, {1.0 - 5e-6, 0.5, 1.0}), 1e-9);
        }
    }
}

TEST(EdgeFaceContacts, StretchesLyingInTheFaceAreDeferred) {
    BlockFixture block;
    CylinderFixture cylinder;
    const auto& model = block.session.model();
    const auto& plane = model.faces().get(block.top)->surface;

    // A straight edge in the top face: the whole edge, with its pcurve on
    // the plane.
    const Point3 start{0.2, 0.5, 1.0};
    const Point3 end{0.8, 0.7, 1.0};
    const auto in_plane = probe(block.session, block.edge(start, end), block.top);
    ASSERT_TRUE(in_plane.has_value());
    const auto& flat = only_imprint(*in_plane);
    EXPECT_LT(geometry::distance(curve_point(flat, 0.0), start), 1e-12);
    EXPECT_LT(geometry::distance(curve_point(flat, 1.0), end), 1e-12);
    expect_pcurve_follows_curve(flat, plane);

    // A circle lying in the plane, from the closed form: the edge's own arc.
    const auto ring = edges::add_circle_edit(block.session.edit(), frame_at({0.5, 0.5, 1.0}), 0.25);
    ASSERT_TRUE(ring.has_value());
    const auto circle = probe(block.session, *ring, block.top);
    ASSERT_TRUE(circle.has_value());
    const auto& round = only_imprint(*circle);
    ASSERT_TRUE(round.curve.curve.is<dim3::Circle>());
    EXPECT_EQ(round.curve.interval,
              model::views::EdgeCore(model, *ring, model.edges().get(*ring)->dart).parameter_interval());
    expect_pcurve_follows_curve(round, plane);

    // A straight edge along a generator of the cylinder: a straight pcurve
    // over [0, 1] at the generator's angle.
    const auto& cylinder_surface = cylinder.session.model().faces().get(cylinder.side)->surface;
    const auto generator = probe(cylinder.session, cylinder.edge({0, 1, 0.5}, {0, 1, 1.5}), cylinder.side);
    ASSERT_TRUE(generator.has_value());
    const auto& straight = only_imprint(*generator);
    ASSERT_TRUE(straight.pcurve.curve.is<geometry::dim2::Line2>());
    EXPECT_EQ(straight.pcurve.interval, (geometry::Interval{{0.0}, {1.0}}));
    EXPECT_NEAR(straight.pcurve.point_at(0.0).x, pi / 2.0, 1e-9);
    EXPECT_NEAR(straight.pcurve.point_at(1.0).x, pi / 2.0, 1e-9);
    EXPECT_LT(geometry::distance(curve_point(straight, 0.0), {0, 1, 0.5}), 1e-9);
    EXPECT_LT(geometry::distance(curve_point(straight, 1.0), {0, 1, 1.5}), 1e-9);
    expect_pcurve_follows_curve(straight, cylinder_surface);
}

TEST(EdgeFaceContacts, SearchedConicStretchesKeepTheEdgesTurn) {
    // Ellipse arcs lying in the top plane; the search reports a stretch of
    // the ellipse's first turn, [0, 2pi], while the arcs run across angle 0.
    BlockFixture block;
    const auto& model = block.session.model();
    const auto& plane = model.faces().get(block.top)->surface;
    const dim3::Ellipse ellipse{frame_at({0.5, 0.5, 1.0}), 0.3, 0.2};
    struct Row {
        const char* name;
        double start;
        double end;
    };
    const std::vector<Row> rows = {
        {"quarter before and after angle 0", 1.5 * pi, 2.5 * pi},
        {"most of a turn", 0.5, 2.0 * pi + 0.25},
        {"within the first turn", 0.5, 2.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const EdgeKey edge = fixtures::free_edge(block.session.edit(), ellipse.point_at(row.start),
                                                 ellipse.point_at(row.end), ellipse);
        const auto interval = model::views::EdgeCore(model, edge, model.edges().get(edge)->dart).parameter_interval();
        ASSERT_NEAR(interval.start.value, row.start, 1e-9);
        ASSERT_NEAR(interval.end.value, row.end, 1e-9);
        const auto probed = probe(block.session, edge, block.top);
        ASSERT_TRUE(probed.has_value());
        const auto& imprint = only_imprint(*probed);
        EXPECT_LT(geometry::distance(curve_point(imprint, 0.0), ellipse.point_at(row.start)), 1e-9);
        EXPECT_LT(geometry::distance(curve_point(imprint, 1.0), ellipse.point_at(row.end)), 1e-9);
        // The middle of the piece is the middle of the arc: the piece runs
        // through its own turn.
        EXPECT_LT(geometry::distance(curve_point(imprint, 0.5), ellipse.point_at(0.5 * (row.start + row.end))), 0.05);
        expect_pcurve_follows_curve(imprint, plane);
    }
}

TEST(EdgeFaceContacts, StretchesAcrossTheSeamKeepRunning) {
    // A circle of latitude on a sphere face, starting at u = pi/2: its
    // samples wrap at the seam halfway, the pcurve runs on over one whole
    // turn in u.
    EditSession sphere{modeling::sphere_at_with(dim3::Frame::xyz(), 1.0)->model};
    const FaceKey ball = face_through<dim3::Sphere>(sphere.model(), {0, 0, 1});
    const auto& sphere_surface = sphere.model().faces().get(ball)->surface;
    const auto latitude = edges::add_circle_edit(sphere.edit(),
                                                 dim3::Frame::from_xy({0, 0, 0.5}, {0, 1, 0}, {-1, 0, 0}),
                                                 std::sqrt(0.75));
    ASSERT_TRUE(latitude.has_value());
    const auto circle = probe(sphere, *latitude, ball);
    ASSERT_TRUE(circle.has_value());
    const auto& ring = only_imprint(*circle);
    ASSERT_TRUE(ring.pcurve.curve.is<geometry::dim2::Line2>());
    const auto run = ring.pcurve.point_at(1.0) - ring.pcurve.point_at(0.0);
    EXPECT_NEAR(std::fabs(run.x), 2.0 * pi, 1e-9);
    EXPECT_NEAR(run.y, 0.0, 1e-9);
    EXPECT_NEAR(ring.pcurve.point_at(0.0).x, pi / 2.0, 1e-9);
    EXPECT_NEAR(ring.pcurve.point_at(0.0).y, pi / 6.0, 1e-9);
    expect_pcurve_follows_curve(ring, sphere_surface);

    // A line lying on a cylinder across its seam (the plane y = 0 on the +x
    // side): its (u, v) stay on one side of the seam.
    CylinderFixture cylinder;
    const auto seam = probe(cylinder.session, cylinder.edge({1, -1e-12, 0.5}, {1, 1e-12, 1.5}), cylinder.side);
    ASSERT_TRUE(seam.has_value());
    const auto& along = only_imprint(*seam);
    EXPECT_NEAR(along.pcurve.point_at(1.0).x - along.pcurve.point_at(0.0).x, 0.0, 1e-9);
    expect_pcurve_follows_curve(along, cylinder.session.model().faces().get(cylinder.side)->surface);
}

TEST(EdgeFaceContacts, CirclesLyingOnACylinderLieThereOverTheirWholeTurn) {
    // Closed circles about the cylinder's axis at z = 1, on its wall (the
    // rim of a solid lofted from a disc whose circle lies there), their one
    // point at the given angle: the search reports the whole turn, and the
    // imprint is the edge's whole turn however its interval lies about
    // angle 0, a rounding below it too.
    CylinderFixture cylinder;
    const auto& model = cylinder.session.model();
    const auto& wall = model.faces().get(cylinder.side)->surface;
    const dim3::Circle circle{{frame_at({0, 0, 1})}, 1.0};
    struct Row {
        const char* name;
        double angle;
    };
    const std::vector<Row> rows = {
        {"from angle 0", 0.0},
        {"from a rounding below angle 0", -2.5e-16},
        {"from a rounding above angle 0", 2.5e-16},
        {"from a quarter turn", pi / 2.0},
        {"from just below a full turn", 2.0 * pi - 1e-3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Point3 at = circle.point_at(row.angle);
        const EdgeKey edge = fixtures::free_edge(cylinder.session.edit(), at, at, circle);
        const auto interval = model::views::EdgeCore(model, edge, model.edges().get(edge)->dart).parameter_interval();
        ASSERT_NEAR(interval.max() - interval.min(), 2.0 * pi, 1e-12);
        const auto probed = probe(cylinder.session, edge, cylinder.side);
        ASSERT_TRUE(probed.has_value());
        ASSERT_EQ(probed->deferred.size(), 1u);
        const auto& imprint = only_imprint(*probed);
        EXPECT_NEAR(imprint.curve.length(), 2.0 * pi, 1e-9);
        EXPECT_LT(geometry::distance(curve_point(imprint, 0.0), at), 1e-9);
        EXPECT_LT(geometry::distance(curve_point(imprint, 0.5), circle.point_at(row.angle + pi)), 1e-9);
        EXPECT_LT(geometry::distance(curve_point(imprint, 1.0), at), 1e-9);
        expect_pcurve_follows_curve(imprint, wall);
    }
}

// A half cylinder: the D of the segment from (-1, 0, 0) to (1, 0, 0) and
// the upper unit half circle, extruded to z = 1; its side spans the angles
// 0 to pi about the z axis. Edges are added in the open transaction.
struct HalfCylinderFixture {
    model::Model model;
    std::optional<model::edit::ModelEdit> edit;
    FaceKey side;

    HalfCylinderFixture() {
        auto shape = modeling::arc_with(dim3::Frame::xyz(), 1.0, 0.0, pi);
        const EdgeKey arc = shape->key;
        model = std::move(shape->model);
        model.start_transaction();
        edit.emplace(model);
        const auto segment = edges::add_edge_edit(*edit, {-1, 0, 0}, {1, 0, 0},
                                                  dim3::Line{{{-1, 0, 0}, {1, 0, 0}}, 2.0});
        const auto profile = profiles::add_profile_from_edges_edit(*edit, std::vector{*segment, arc});
        const auto face = faces::add_face_edit(*edit, *profile);
        const auto extrusion = solids::add_extruded_face_edit(*edit, *face, {0, 0, 1});
        EXPECT_TRUE(extrusion.has_value());
        side = face_through<dim3::Cylinder>(model, {0, 1, 0.5});
    }
};

TEST(EdgeFaceContacts, SearchedCrossingsAreJudgedInTheSurfacesOwnParameters) {
    // Straight NURBS edges (so the general search runs) from the axis out
    // through the side at an angle a hair inside or outside its ends. The
    // search reports the parameters of the surface's NURBS form, which
    // stray from the angle by more than that hair near the face's ends.
    HalfCylinderFixture fixture;
    const auto radial = [&](double angle) {
        const Point3 start{0, 0, 0.5};
        const Point3 end{2.0 * std::cos(angle), 2.0 * std::sin(angle), 0.5};
        auto polygon = dim3::nurbs::ControlPolygon::from_homogeneous(
            {{start.x, start.y, start.z, 1}, {end.x, end.y, end.z, 1}});
        const auto line = dim3::nurbs::NurbsCurve::create(1, std::move(*polygon),
                                                          *dim3::nurbs::KnotVector::create({0, 0, 1, 1}));
        return fixtures::free_edge(*fixture.edit, start, end, *line);
    };
    struct Row {
        const char* name;
        double angle;
        bool contact;
    };
    const double hair = 1e-3;
    const std::vector<Row> rows = {
        {"inside the start", hair, true},      {"outside the start", -hair, false}, {"inside the end", pi - hair, true},
        {"outside the end", pi + hair, false}, {"in the middle", pi / 3.0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PreparedGeometry prepared;
        TrimCache trims;
        const auto probed = probe_edge_face(fixture.model, prepared, trims, radial(row.angle), fixture.side,
                                            options_with(1e-9), 1e-4);
        ASSERT_TRUE(probed.has_value());
        ASSERT_EQ(probed->contacts.size(), row.contact ? 1u : 0u);
        if (row.contact) {
            const auto& point = probed->contacts[0].get_if<Contact::Point>()->point;
            EXPECT_LT(geometry::distance(point, {std::cos(row.angle), std::sin(row.angle), 0.5}), 1e-7);
        }
    }
}

TEST(EdgeFaceContacts, PassesTheSearchsIncompleteReasonsOn) {
    // A NURBS edge with a zero inner weight: the search gives up on it.
    BlockFixture fixture;
    auto polygon = dim3::nurbs::ControlPolygon::from_homogeneous(
        {{0.5, 0.5, 0.5, 1}, {0, 0, 0, 0}, {0.5, 0.5, 1.5, 1}});
    const auto curve = dim3::nurbs::NurbsCurve::create(2, std::move(*polygon),
                                                       *dim3::nurbs::KnotVector::create({0, 0, 0, 1, 1, 1}));
    ASSERT_TRUE(curve.has_value());
    const EdgeKey edge = fixtures::free_edge(fixture.session.edit(), {0.5, 0.5, 0.5}, {0.5, 0.5, 1.5}, *curve);
    const auto probed = probe(fixture.session, edge, fixture.top);
    ASSERT_TRUE(probed.has_value());
    EXPECT_TRUE(probed->contacts.empty());
    EXPECT_TRUE(probed->deferred.empty());
    geometry::dim3::intersections::IncompleteReasons expected;
    expected.push(geometry::dim3::intersections::IntersectionIncompleteReason::InvalidWeights);
    EXPECT_EQ(probed->incomplete, expected);
}

// A line carries any parameter, and its NURBS form runs over [0, 1] only:
// the search follows the edge's own interval, so an edge lying in a face
// beyond that range, or reaching into it by less than the step tolerance,
// lies there whole (before, the first was refused and the second taken
// for no stretch at all).
TEST(EdgeFaceContacts, LinesLyingInAPlaneLieThereOverTheirWholeInterval) {
    BlockFixture fixture;
    auto& edit = fixture.session.edit();
    const auto line_from = [](double x) { return dim3::Line{{{x, 0.5, 1.0}, {1, 0, 0}}, 1.0}; };
    struct Row {
        const char* name;
        Point3 start;
        Point3 end;
        dim3::Line line;
    };
    const std::vector<Row> rows = {
        {"over [1 - 5e-10, 2]", {0.2 - 5e-10, 0.5, 1.0}, {1.2, 0.5, 1.0}, line_from(-0.8)},
        {"over [1 - 5e-11, 2]", {0.2 - 5e-11, 0.5, 1.0}, {1.2, 0.5, 1.0}, line_from(-0.8)},
        {"over [2, 3]", {0.8, 0.5, 1.0}, {1.1, 0.5, 1.0}, dim3::Line{{{0.2, 0.5, 1.0}, {1, 0, 0}}, 0.3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const EdgeKey edge = fixtures::free_edge(edit, row.start, row.end, row.line);
        const auto probed = probe(fixture.session, edge, fixture.top);
        ASSERT_TRUE(probed.has_value());
        if (probed->deferred.size() != 1u) {
            ADD_FAILURE() << probed->deferred.size() << " deferred imprints";
            continue;
        }
        const auto& imprint = only_imprint(*probed);
        EXPECT_LT(geometry::distance(curve_point(imprint, 0.0), row.start), 1e-12);
        EXPECT_LT(geometry::distance(curve_point(imprint, 1.0), row.end), 1e-12);
    }
}

// A line running along a plane within the angular tolerance but leaving
// its linear tolerance inside the edge lies in it over the stretch where
// its distance, which changes along it at a constant rate, stays within the
// tolerance (before, the search split pieces along it until it gave up).
TEST(EdgeFaceContacts, LinesLeavingAPlaneWithinTheAngularToleranceLieInItWhileWithinTheTolerance) {
    BlockFixture fixture;
    struct Row {
        const char* name;
        double start_height;  // above the top face (mm)
        double end_height;
        double first_x;  // where the stretch starts and ends
        double last_x;
    };
    // The edges run from x = 0.2 to 0.8 at y = 0.5; the tolerance is 1e-9.
    const std::vector<Row> rows = {
        {"rising off it from on it", 0.0, 3e-9, 0.2, 0.4},
        {"rising off it from just above it", 5e-10, 3.5e-9, 0.2, 0.3},
        {"falling onto it from above", 4e-9, 5e-10, 0.2 + 0.6 * 3.0 / 3.5, 0.8},
        {"crossing it", -2e-9, 2e-9, 0.35, 0.65},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const EdgeKey edge = fixture.edge({0.2, 0.5, 1.0 + row.start_height}, {0.8, 0.5, 1.0 + row.end_height});
        const auto probed = probe(fixture.session, edge, fixture.top);
        ASSERT_TRUE(probed.has_value());
        EXPECT_TRUE(probed->incomplete.empty());
        if (probed->deferred.size() != 1u) {
            ADD_FAILURE() << probed->deferred.size() << " deferred imprints";
            continue;
        }
        const auto& imprint = only_imprint(*probed);
        EXPECT_NEAR(curve_point(imprint, 0.0).x, row.first_x, 1e-6);
        EXPECT_NEAR(curve_point(imprint, 1.0).x, row.last_x, 1e-6);
        for (const double f : {0.0, 0.5, 1.0}) EXPECT_LE(std::fabs(curve_point(imprint, f).z - 1.0), 1e-9 + 1e-15);
    }
}

TEST(EdgeFaceContacts, FailuresEndTheProbe) {
    BlockFixture fixture;
    auto& edit = fixture.session.edit();
    const EdgeKey helix = fixtures::free_edge(edit, {1.5, 0.5, 0.5}, {1.5, 0.5, 1.5},
                                              dim3::Helix{dim3::Frame::from_xy({0.5, 0.5, 0.5}, {1, 0, 0}, {0, 1, 0}),
                                                          1.0, 1.0});
    // A face without the pcurves of its boundary.
    BlockFixture bare;
    bare.session.model().edit_faces().get(bare.top)->pcurves = {};

    const auto intersection = [](const BooleanError& e) { return e.is<BooleanError::IntersectionFailed>(); };
    const auto trim_curve = [](const BooleanError& e) { return e.is<BooleanError::MissingTrimCurve>(); };
    struct Row {
        const char* name;
        EditSession& session;
        EdgeKey edge;
        FaceKey face;
        bool (*expected)(const BooleanError&);
    };
    const std::vector<Row> rows = {
        {"helix without a NURBS form", fixture.session, helix, fixture.top, intersection},
        {"face without trim curves", bare.session, bare.edge({0.5, 0.5, 0.5}, {0.5, 0.5, 1.5}), bare.top, trim_curve},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto probed = probe(row.session, row.edge, row.face);
        ASSERT_FALSE(probed.has_value());
        EXPECT_TRUE(row.expected(probed.error()));
    }
}

TEST(EdgeFaceContacts, StaleCellsAreInternalFailures) {
    BlockFixture fixture;
    const EdgeKey edge = fixture.edge({0.5, 0.5, 0.5}, {0.5, 0.5, 1.5});
    EXPECT_THROW((void)probe(fixture.session, EdgeKey{edge.index, 99}, fixture.top), support::InternalFailure);
    EXPECT_THROW((void)probe(fixture.session, edge, FaceKey{fixture.top.index, 99}), support::InternalFailure);
}

}  // namespace
}  // namespace vorel::builders::boolean
