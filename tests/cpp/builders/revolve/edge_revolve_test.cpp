/*
 * Revolves single edges about an axis and checks the face that results, or the refusal. A helper
 * builds an EdgeModel, revolve runs add_revolved_edge_edit on it in place, and the test then reads
 * loops, pcurves, cell counts and area from the same model. An open edge turned partly gives a
 * four-sided face, while a whole turn bounds the face by the circles of those ends that lie off
 * the axis. Closed edges give one seam on a partial turn and, without a vertex, no boundary on a
 * whole one. Refusals are checked by comparing the serialized model before and after.
 */
#include "builders/revolve/edge_revolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/revolve/revolve_fixtures.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "measure/integrate/face_integrals.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "modeling/edges.h"
#include "modeling/profiles.h"

namespace vorel::builders::revolve {
namespace {

using fixtures::loop_kinds;
using fixtures::run_committed;
using fixtures::serialized;
using fixtures::z_axis;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using model::Model;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;
// These four are compared with the numbers loop_kinds gives for a face's loops, so they have to
// stay in step with it.
constexpr std::size_t outer = 0;
constexpr std::size_t inner = 1;
constexpr std::size_t wrapping = 2;
constexpr std::size_t capping = 3;

// A model holding one edge and nothing else, with the edge's key.
struct EdgeModel {
    // The key is valid in this model only, so the two travel together. A revolution changes the
    // model and may drop the edge.
    Model model;
    EdgeKey edge;
};

// Takes the builder's result by value so that its model can be moved out instead of copied.
template <class Shape>
EdgeModel edge_model(Shape shape) {
    EXPECT_TRUE(shape.has_value());
    return {std::move(shape->model), shape->key};
}

EdgeModel line(const Point3& from, const Point3& to) { return edge_model(modeling::line_with(from, to)); }

// The frame of the plane y = 0 about `origin`, x along x and y along z.
dim3::Frame xz_frame(const Point3& origin) { return dim3::Frame::from_xy(origin, Vector3{1, 0, 0}, Vector3{0, 0, 1}); }

// The half circle from (0, 0, -1) through (1, 0, 0) to (0, 0, 1).
EdgeModel half_circle() { return edge_model(modeling::arc_with(xz_frame({0, 0, 0}), 1.0, -pi / 2.0, pi / 2.0)); }

// The edge is closed and has no vertex at all, unlike the one from circle_at_a_vertex. The
// revolution treats the two differently on a whole turn.
EdgeModel vertexless_circle(const Point3& center) {
    return edge_model(modeling::circle_edge_with(xz_frame(center), 1.0));
}

// The circle of radius 1 about `center` in the plane y = 0 as one edge
// closed at one vertex, at (center.x + 1, 0, center.z).
EdgeModel circle_at_a_vertex(const Point3& center) {
    Model model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const Dart d0 = edit.add_dart();
    const Dart d1 = edit.add_dart();
    // The first link makes the two darts one edge; the second joins its two ends at one vertex and
    // so closes the loop. One vertex record on d0 therefore serves both ends.
    EXPECT_TRUE(edit.link(Dim::Zero, d0, d1).has_value());
    EXPECT_TRUE(edit.link(Dim::One, d0, d1).has_value());
    const auto origin = topology::edit::EditOrigin::fresh();
    static_cast<void>(edit.add_vertex_with_origin({d0, center + Vector3{1, 0, 0}, {}}, origin));
    // The frame's x direction points along x, so the circle's point at angle 0 is the vertex
    // placed above, one radius from the center.
    const auto edge = edit.add_edge_with_origin({d0, dim3::Circle{dim3::Plane{xz_frame(center)}, 1.0}, {}}, origin);
    static_cast<void>(edit.add_profile_with_origin(d0, origin));
    // The transaction is committed before the model is handed out, since revolve runs an edit of
    // its own on it.
    EXPECT_TRUE(model.commit_active_transaction().has_value());
    return {std::move(model), edge};
}

// A free edge on `curve` from `start` to `end`, alone in its model.
EdgeModel curve_edge(const Point3& start, const Point3& end, dim3::Curve curve) {
    Model model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto edge = builders::fixtures::free_edge(edit, start, end, std::move(curve));
    EXPECT_TRUE(model.commit_active_transaction().has_value());
    return {std::move(model), edge};
}

// The first edge of the polyline (1, 0, 0) -> (2, 0, 0) -> (2, 0, 1), which
// its neighbour holds along alpha_1.
EdgeModel wire_edge() {
    const std::vector<Point3> points{{1, 0, 0}, {2, 0, 0}, {2, 0, 1}};
    auto polyline = modeling::polyline_with(points);
    EXPECT_TRUE(polyline.has_value());
    const auto& model = polyline->model;
    // The profile's dart leads to the first edge. The lookup goes through the cell's
    // representative dart, as the key is stored for the cell and not for whichever dart is at
    // hand.
    const Dart dart = model.profiles().get(polyline->key)->dart;
    const auto edge = *model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
    // The model is moved last, because `model` above refers into the polyline and the edge key is
    // read through it.
    return {std::move(polyline->model), edge};
}

// The input is changed in place: on success its model holds the new face, and input.edge may or
// may not still exist there.
std::expected<EdgeRevolution, RevolveError> revolve(EdgeModel& input, const geometry::Axis& axis, double angle) {
    return run_committed(input.model, [&](model::edit::ModelEdit& edit) {
        return add_revolved_edge_edit(edit, input.edge, axis, angle);
    });
}

// The start points of the pcurves around the face's first loop.
std::vector<Point2> loop_pcurve_starts(const Model& model, topology::FaceKey face) {
    std::vector<Point2> starts;
    const auto* attr = model.faces().get(face);
    const auto loops = model::views::Face(model, face, false).loops();
    for (const Dart dart : loops.front().darts()) {
        const auto pcurve = attr->pcurves.find(dart);
        EXPECT_NE(pcurve, attr->pcurves.end()) << dart.debug();
        if (pcurve != attr->pcurves.end()) starts.push_back(pcurve->second.point_at(0.0));
    }
    return starts;
}

// A failed measurement is reported here and gives 0, so the caller's comparison can still run.
double face_area(const Model& model, topology::FaceKey face) {
    const std::vector faces{model::views::Face(model, face, false)};
    const auto measured = measure::integrate::sheet_faces_surface_properties(faces);
    EXPECT_TRUE(measured.has_value());
    return measured ? measured->amount : 0.0;
}

TEST(AddRevolvedEdgeEdit, TurnsALinePartlyIntoAFourSidedFace) {
    auto input = line({1, 0, 0}, {2, 0, 0});
    const auto result = revolve(input, z_axis(), pi / 2.0);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& model = input.model;
    const auto* attr = model.faces().get(result->face);
    // Partial turns always sweep the surface of revolution of the curve.
    EXPECT_TRUE(attr->surface.is<dim3::SurfaceOfRevolution>());
    EXPECT_EQ(loop_kinds(model, result->face), (std::vector<std::size_t>{outer}));
    // The first coordinate runs along the edge from 0 to 1 and the second is the angle turned. The
    // loop therefore goes along the source edge, up the arc of its end, back along the turned copy
    // and down the arc of its start.
    EXPECT_EQ(loop_pcurve_starts(model, result->face),
              (std::vector<Point2>{{0, 0}, {1, 0}, {1, pi / 2.0}, {0, pi / 2.0}}));
    // The source edge is not replaced: it becomes the face's first side under its old key.
    EXPECT_EQ(result->first_edge, input.edge);
    fixtures::expect_pcurves_meet_their_points(model, result->face);
    topology::fixtures::expect_valid_with_cells(model.topology(), {4, 4, 1, 1});
    // All four sides are edges of the model, so the records match the four edge cells of the map
    // and no cut is involved.
    EXPECT_EQ(model.edges().size(), 4u);
    // A quarter of the ring between radii 1 and 2: pi * (4 - 1) / 4.
    EXPECT_NEAR(face_area(model, result->face), 3.0 * pi / 4.0, 1e-9);
}

TEST(AddRevolvedEdgeEdit, ClampsTheAngleOrRefusesIt) {
    constexpr double whole = 2.0 * pi;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows close in on the limits. Negative angles become 0, and 7 becomes a whole turn
    // because 2 pi is about 6.283. An angle 5e-10 short of 2 pi still counts as whole, while one
    // 2e-9 short stays partial. At the lower end 1e-9 is kept as it is and not rounded to 0. The
    // message shows the sign of an infinity but not that of a NaN.
    const struct {
        const char* name;
        double angle;
        // Empty when the angle is accepted; the loop below picks its branch by this.
        std::string refusal;
        // The angle the face spans on a partial turn; unset for a whole turn.
        std::optional<double> spanned;
    } rows[] = {
        {"NaN", nan, "revolve angle must be finite, got NaN", {}},
        {"negative NaN", -nan, "revolve angle must be finite, got NaN", {}},
        {"inf", inf, "revolve angle must be finite, got inf", {}},
        {"-inf", -inf, "revolve angle must be finite, got -inf", {}},
        {"-1", -1.0, "", 0.0},
        {"-2pi", -whole, "", 0.0},
        {"-0", -0.0, "", -0.0},
        {"1e-9", 1e-9, "", 1e-9},
        {"2e-9", 2e-9, "", 2e-9},
        {"2pi", whole, "", {}},
        {"7", 7.0, "", {}},
        {"just under 2pi", whole - 5e-10, "", {}},
        {"under 2pi", whole - 2e-9, "", whole - 2e-9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh edge for each row, since an accepted revolution changes the model.
        auto input = line({1, 0, 0}, {2, 0, 0});
        const auto before = serialized(input.model);
        const auto result = revolve(input, z_axis(), row.angle);
        if (!row.refusal.empty()) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().display(), row.refusal);
            EXPECT_EQ(serialized(input.model), before);
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error().display();
        fixtures::expect_pcurves_meet_their_points(input.model, result->face);
        // Asks whether a span is set, not whether it is nonzero: the angles clamped to 0 come this
        // way too and must still give a four-sided loop.
        if (row.spanned) {
            EXPECT_EQ(loop_kinds(input.model, result->face), (std::vector<std::size_t>{outer}));
            const auto starts = loop_pcurve_starts(input.model, result->face);
            ASSERT_EQ(starts.size(), 4u);
            // The third corner is the end of the edge after the turn, so its second coordinate is
            // the angle actually used, for example 0 for an input of -1.
            EXPECT_EQ(starts[2], (Point2{1, *row.spanned}));
        } else {
            EXPECT_EQ(loop_kinds(input.model, result->face), (std::vector<std::size_t>{outer, inner}));
        }
    }
}

TEST(AddRevolvedEdgeEdit, TurnsALineWhollyIntoAnAnnulusOfArea3Pi) {
    auto input = line({1, 0, 0}, {2, 0, 0});
    const auto result = revolve(input, z_axis(), 2.0 * pi);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& model = input.model;
    const auto* attr = model.faces().get(result->face);
    // A line square to the axis sweeps a flat ring, so the whole turn gives a plane where the
    // quarter turn gave a surface of revolution.
    ASSERT_TRUE(attr->surface.is<dim3::Plane>());
    EXPECT_EQ(attr->surface.get_if<dim3::Plane>()->frame.z_dir, (Vector3{0, 0, 1}));
    EXPECT_EQ(loop_kinds(model, result->face), (std::vector<std::size_t>{outer, inner}));
    const auto& loops = *attr->boundary.loop_list();
    // Goes from a loop's seed dart to its edge and reads the radius of the circle there, which
    // shows which end of the line traced the loop.
    const auto radius_at = [&](Dart seed) {
        const auto key = *model.get_key<model::Cell1>(model.topology().cell_representative(seed, Dim::One));
        return model.edges().get(key)->curve.get_if<dim3::Circle>()->radius;
    };
    // The outer loop comes from the end at x = 2 and the inner one from the end at x = 1.
    EXPECT_DOUBLE_EQ(radius_at(loops[0].seed()), 2.0);
    EXPECT_DOUBLE_EQ(radius_at(loops[1].seed()), 1.0);
    fixtures::expect_pcurves_meet_their_points(model, result->face);
    // Two circles with a vertex each, joined by a cut the face owns.
    topology::fixtures::expect_valid_with_cells(model.topology(), {2, 3, 1, 1});
    // The ring between the two circles: pi * (4 - 1).
    EXPECT_NEAR(face_area(model, result->face), 3.0 * pi, 1e-9);
}

TEST(AddRevolvedEdgeEdit, BoundsAWholeTurnByTheCirclesOfItsEnds) {
    // An end on the axis traces no circle. The parallel line has both ends off it and gives two
    // wrapping loops; the line from (0, 0, 0) to (1, 0, 1) has one and gives a single capping
    // loop. The radial line sweeps a flat disc, whose one circle is an ordinary outer loop.
    const struct {
        const char* name;
        EdgeModel input;
        std::vector<std::size_t> kinds;
        // Set for wrapping and capping loops, the side for capping loops alone. An outer loop has
        // neither, and the checks below pass it by.
        std::optional<geometry::dim2::Axis2> along;
        std::optional<geometry::dim2::DomainSide> side;
    } rows[] = {
        {"parallel line", line({1, 0, 0}, {1, 0, 1}), {wrapping, wrapping}, geometry::dim2::Axis2::U, {}},
        {"line from the axis",
         line({0, 0, 0}, {1, 0, 1}),
         {capping},
         geometry::dim2::Axis2::V,
         geometry::dim2::DomainSide::Low},
        // A cone whose apex, the pole end, lies beyond the loop's row.
        {"line to the axis",
         line({1, 0, 1}, {0, 0, 0}),
         {capping},
         geometry::dim2::Axis2::U,
         geometry::dim2::DomainSide::High},
        {"radial line from the axis", line({0, 0, 0}, {2, 0, 0}), {outer}, {}, {}},
        {"slanted line", line({1, 0, 0}, {2, 0, 1}), {wrapping, wrapping}, geometry::dim2::Axis2::U, {}},
    };
    // Copied, because the table is const and revolve changes the model it is given.
    for (auto row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = revolve(row.input, z_axis(), 2.0 * pi);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const auto& model = row.input.model;
        EXPECT_EQ(loop_kinds(model, result->face), row.kinds);
        // Looks at the first loop only; where there are two, the comparison of kinds above covers
        // the second.
        const auto& loop = model.faces().get(result->face)->boundary.loop_list()->front();
        if (const auto* wraps = std::get_if<topology::WrappingLoop>(&loop.value)) {
            EXPECT_EQ(wraps->axis, *row.along);
        }
        if (const auto* caps = std::get_if<topology::CappingLoop>(&loop.value)) {
            EXPECT_EQ(caps->axis, *row.along);
            EXPECT_EQ(caps->side, *row.side);
        }
        fixtures::expect_pcurves_meet_their_points(model, result->face);
        // The circles bound the face now, so the source edge has no place in it and its key is
        // gone.
        EXPECT_FALSE(model.contains(row.input.edge));
    }
}

TEST(AddRevolvedEdgeEdit, SewsAPoleFaceAlongTheEdgeItself) {
    auto input = half_circle();
    const auto result = revolve(input, z_axis(), 2.0 * pi);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& model = input.model;
    // Both ends lie on the axis and trace no circle, so the source edge is all that is left to
    // bound the face, and the loop runs along it on both sides.
    EXPECT_EQ(loop_kinds(model, result->face), (std::vector<std::size_t>{outer}));
    fixtures::expect_pcurves_meet_their_points(model, result->face);
    // One edge left, the seam, under the source's key, between the poles.
    EXPECT_EQ(model.edges().size(), 1u);
    EXPECT_TRUE(model.contains(input.edge));
    EXPECT_EQ(result->first_edge, input.edge);
    EXPECT_EQ(model.vertices().size(), 2u);
    // The half circle sweeps the unit sphere, of area 4 pi.
    EXPECT_NEAR(face_area(model, result->face), 4.0 * pi, 1e-6);
}

TEST(AddRevolvedEdgeEdit, SweepsAClosedEdgeWithoutVertexIntoAFaceWithoutBoundary) {
    auto input = vertexless_circle({3, 0, 0});
    const auto result = revolve(input, z_axis(), 2.0 * pi);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& model = input.model;
    EXPECT_TRUE(model.faces().get(result->face)->boundary.is_closed());
    // Nothing bounds the face, so there is no edge to report and both keys are null.
    EXPECT_TRUE(result->first_edge.is_null());
    EXPECT_TRUE(result->last_edge.is_null());
    EXPECT_FALSE(model.contains(input.edge));
    // The torus of radii 3 and 1.
    EXPECT_NEAR(face_area(model, result->face), 4.0 * pi * pi * 3.0, 1e-6);
}

// A closed edge turned by less than a whole turn: its two ends trace one
// circle, which the face takes as one seam between the edge and its turned
// copy. The area is the torus's of radii 3 and 1 in proportion.
TEST(AddRevolvedEdgeEdit, TurnsAClosedEdgePartlyIntoAFaceWithOneSeam) {
    const struct {
        const char* name;
        EdgeModel input;
        double angle;
    } rows[] = {
        {"circle by pi", vertexless_circle({3, 0, 0}), pi},
        {"circle by pi/3", vertexless_circle({3, 0, 0}), pi / 3.0},
        {"circle at a vertex by pi/2", circle_at_a_vertex({3, 0, 0}), pi / 2.0},
    };
    for (auto row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = revolve(row.input, z_axis(), row.angle);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const auto& model = row.input.model;
        fixtures::expect_pcurves_meet_their_points(model, result->face);
        // The circle, its turned copy and the seam, with a vertex at each
        // end of the seam.
        topology::fixtures::expect_valid_with_cells(model.topology(), {2, 3, 1, 1});
        // The seam is a model edge like the two circles, so all three edge cells have a record. In
        // the ring of a whole turn the third edge cell is a cut owned by the face.
        EXPECT_EQ(model.edges().size(), 3u);
        EXPECT_EQ(model.vertices().size(), 2u);
        // The source stays as one of the two circles, and a circle that had no vertex gains one
        // where the seam meets it.
        EXPECT_TRUE(model.contains(row.input.edge));
        // The circle's length, 2 pi, times the path of its center, 3 * angle. A turn by pi / 2
        // gives 3 pi^2, a quarter of the whole torus's 12 pi^2.
        EXPECT_NEAR(face_area(model, result->face), 2.0 * pi * 3.0 * row.angle, 1e-6);
    }
}

TEST(AddRevolvedEdgeEdit, RefusesAndLeavesTheModelAsItWas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Several rows mirror inputs accepted above: the half circle is fine on a whole turn, and the
    // circle at a vertex on a partial one. The circle about x = 0.5 reaches from -0.5 to 1.5 and
    // so crosses the axis. One end on the axis gives EdgeTouchesAxis, while both ends on it give
    // EdgeOnAxis.
    const struct {
        const char* name;
        EdgeModel input;
        double angle;
        std::uint8_t code;
    } rows[] = {
        {"half circle by pi", half_circle(), pi, RevolveError::EdgeOnAxis::code},
        {"circle across the axis", vertexless_circle({0.5, 0, 0}), 2.0 * pi, RevolveError::EdgeOnAxis::code},
        {"circle at a vertex", circle_at_a_vertex({3, 0, 0}), 2.0 * pi, RevolveError::CornerOnFullTurn::code},
        {"edge of a wire", wire_edge(), 2.0 * pi, RevolveError::EdgeNotIsolated::code},
        {"line touching the axis", line({0, 0, 0}, {1, 0, 0}), pi / 2.0, RevolveError::EdgeTouchesAxis::code},
        {"line on the axis, part turn", line({0, 0, 0}, {0, 0, 1}), pi / 2.0, RevolveError::EdgeOnAxis::code},
        {"line on the axis, whole turn", line({0, 0, 0}, {0, 0, 1}), 2.0 * pi, RevolveError::EdgeOnAxis::code},
        {"NaN", line({1, 0, 0}, {2, 0, 0}), nan, RevolveError::InvalidAngle::code},
        {"inf", line({1, 0, 0}, {2, 0, 0}), std::numeric_limits<double>::infinity(), RevolveError::InvalidAngle::code},
    };
    for (auto row : rows) {
        SCOPED_TRACE(row.name);
        const auto before = serialized(row.input.model);
        // Starts as an error that no row expects, so a result left unassigned could not pass the
        // code check.
        std::expected<EdgeRevolution, RevolveError> result = std::unexpected(RevolveError::NonPlanarProfile{});
        ASSERT_NO_THROW(result = revolve(row.input, z_axis(), row.angle));
        ASSERT_FALSE(result.has_value());
        // Only the kind of error is compared; the full message is printed when it differs.
        EXPECT_EQ(result.error().code(), row.code) << result.error().display();
        EXPECT_EQ(serialized(row.input.model), before);
    }
    auto stale = line({1, 0, 0}, {2, 0, 0});
    // With its version raised, the key no longer matches the edge it was made for, so the lookup
    // must fail although that edge is still in the model.
    stale.edge.version += 1;
    const auto missing = revolve(stale, z_axis(), 1.0);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().display(), "Missing edge for key " + stale.edge.debug());
}

TEST(AddRevolvedEdgeEdit, TurnsEveryKindOfCurveWithoutInternalFailure) {
    // The axis is moved to x = -2. The line in the table does not share a plane with it, so the
    // sweep is not limited to flat profiles.
    const geometry::Axis axis{{-2, 0, 0}, {0, 0, 1}};
    // Holds functions instead of models, because every curve is revolved twice and each turn needs
    // an untouched edge.
    const auto rows = [] {
        std::vector<std::pair<const char*, std::function<EdgeModel()>>> made;
        made.emplace_back("line", [] { return line({1, 0, 0}, {2, 1, 3}); });
        made.emplace_back("arc",
                          [] { return edge_model(modeling::arc_with(xz_frame({3, 0, 0}), 1.0, 0.0, pi / 2.0)); });
        // The same arc run backwards, with the start angle above the end angle.
        made.emplace_back("reversed arc",
                          [] { return edge_model(modeling::arc_with(xz_frame({3, 0, 0}), 1.0, pi / 2.0, 0.0)); });
        made.emplace_back("vertexless circle", [] { return vertexless_circle({3, 0, 0}); });
        made.emplace_back("ellipse", [] {
            // The free edge needs its end points to lie on the curve, so both are evaluated from
            // it: (4, 0, 0) at angle 0 and (3, 0, 0.5) at pi / 2.
            const dim3::Ellipse ellipse{xz_frame({3, 0, 0}), 1.0, 0.5};
            return curve_edge(ellipse.point_at(0.0), ellipse.point_at(pi / 2.0), ellipse);
        });
        made.emplace_back("nurbs", [] {
            const auto spline = builders::fixtures::cubic_spline();
            return curve_edge(spline.point_at(0.0), spline.point_at(1.0), spline);
        });
        made.emplace_back("helix",
                          [] { return edge_model(modeling::helix_with({{3, 0, 0}, {0, 0, 1}}, 1.0, 1.0, 0.0, pi)); });
        return made;
    }();
    for (const auto& [name, make] : rows) {
        for (const double angle : {pi / 2.0, 2.0 * pi}) {
            SCOPED_TRACE(std::string(name) + " by " + std::to_string(angle));
            auto input = make();
            const auto before = serialized(input.model);
            std::expected<EdgeRevolution, RevolveError> result = std::unexpected(RevolveError::NonPlanarProfile{});
            ASSERT_NO_THROW(result = revolve(input, axis, angle));
            // Either answer is accepted. What must hold is that nothing is thrown, that a face has
            // pcurves meeting their points, and that a refusal leaves the model as it was.
            if (result) {
                fixtures::expect_pcurves_meet_their_points(input.model, result->face);
            } else {
                EXPECT_EQ(serialized(input.model), before);
            }
        }
    }
}

}  // namespace
}  // namespace vorel::builders::revolve
