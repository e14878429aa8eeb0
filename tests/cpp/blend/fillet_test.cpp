/*
 * Exercises fillet() and chamfer() on wires, faces and a solid's vertex, comparing lengths, areas
 * and cell counts with values worked out by hand. The accepted cases change a freshly built scene
 * in place, then check the topology and measure what is left. The refused cases run through
 * expect_refused, which takes the model's text and revision before the call and compares them
 * afterwards. Corner keys are looked up before a blend, because a blended corner's vertex is gone
 * once it succeeds. The last test covers a blend that starts while another transaction is open.
 */
#include "blend/fillet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "blend/chamfer.h"
#include "blend/corner/corner_scenes.h"
#include "builders/edges/operations.h"
#include "geometry/dim3/line.h"
#include "measure/integrate/face_integrals.h"
#include "model/edit/model_edit.h"
#include "model/views/edge_core.h"
#include "modeling/faces.h"
#include "topology/validation.h"

namespace vorel::builders::fillet::operations {
namespace {

using namespace blend::fixtures;  // NOLINT(google-build-using-namespace)
using blend::BlendKind;
using blend::target::BlendTarget;

constexpr double pi = std::numbers::pi;

// Lets one table row drive either operation. The meaning of `amount` follows the kind: it is the
// radius of a round, but for a bevel the distance cut off along each edge.
std::expected<TargetFillet, blend::errors::BlendError> blend(Model& model, const BlendTarget& target, BlendKind kind,
                                                             double amount) {
    return kind == BlendKind::Round ? fillet(model, target, amount)
                                    : chamfer::operations::chamfer(model, target, amount);
}

// Adds up the trimmed curves, so a shortened line or arc counts only with the stretch between its
// present ends. Edges that belong to no face are counted too, which is what makes this usable on
// wires.
double total_edge_length(const Model& model) {
    double length = 0.0;
    for (const auto& [key, edge] : model.edges()) {
        length += model::views::EdgeCore(model, key, edge.dart).trimmed_curve().length();
    }
    return length;
}

// Measures one face as a sheet of its own. If the integration fails, the failure is recorded and
// NaN is returned; NaN is within no tolerance, so the caller's EXPECT_NEAR fails as well instead
// of comparing a made-up area.
double area_of(const Model& model, FaceKey face) {
    const std::vector<model::views::Face> faces{model.face_unchecked(face)};
    const auto area = measure::integrate::sheet_faces_surface_properties(faces);
    EXPECT_TRUE(area.has_value());
    return area ? area->amount : std::numeric_limits<double>::quiet_NaN();
}

// Takes the first face in the container, so the model must hold at least one, and the answer is
// unambiguous only when it holds exactly one.
FaceKey only_face(const Model& model) { return (*model.faces().begin()).first; }

TEST(Fillet, RoundsAWireCornerAndKeepsItsEdges) {
    Model model = right_angle_wire();
    // The three keys are taken while the wire is still unblended: afterwards the corner cannot be
    // found by position, and the edge keys serve to show that the same edges live on with new
    // ends.
    const VertexKey corner = vertex_at(model, {0, 0, 0});
    const EdgeKey incoming = edge_between(model, {-10, 0, 0}, {0, 0, 0});
    const EdgeKey outgoing = edge_between(model, {0, 0, 0}, {0, 10, 0});
    const auto revision = model.revision();
    const auto result = fillet(model, {{corner}}, 2.0);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    // The whole blend counts as a single revision, although it removes a vertex, adds two and
    // shortens two edges.
    EXPECT_EQ(model.revision(), revision + 1);
    EXPECT_EQ(result->revision, model.revision());
    EXPECT_TRUE(result->new_faces.empty());
    EXPECT_TRUE(result->cut_edges.empty());
    EXPECT_FALSE(model.has_active_transaction());

    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    // The wire starts with 3 vertices and 2 edges. The corner gives way to two tangent points, 3 -
    // 1 + 2 = 4, and the arc between them is the third edge.
    EXPECT_EQ(model.vertices().size(), 4u);
    EXPECT_EQ(model.edges().size(), 3u);
    EXPECT_FALSE(model.vertices().contains(corner));
    EXPECT_TRUE(model.edges().contains(incoming));
    EXPECT_TRUE(model.edges().contains(outgoing));
    // Two straight edges of 8 and a quarter circle of radius 2.
    EXPECT_NEAR(total_edge_length(model), 16.0 + pi, 1e-12);
    // At a right angle the tangent points lie one radius from the corner, so radius 2 moves the
    // ends to (-2,0,0) and (0,2,0). Finding the old keys there proves the edges were trimmed and
    // not replaced.
    EXPECT_EQ(edge_between(model, {-10, 0, 0}, {-2, 0, 0}), incoming);
    EXPECT_EQ(edge_between(model, {0, 2, 0}, {0, 10, 0}), outgoing);
}

TEST(Fillet, BlendsEveryCornerOfAFreeSquare) {
    struct Case {
        const char* name;
        BlendKind kind;
        double amount;
        double length;
        double area;
    };
    // Both blends take 0.25 off each end of a unit side, leaving 0.5 per side. Rounded, the length
    // is 2 + pi/2, about 3.571, and the area about 0.946; bevelled, they are 2 + sqrt 2, about
    // 3.414, and 0.875.
    const Case cases[] = {
        // Each corner loses a square of side r less a quarter disc.
        {"rounded", BlendKind::Round, 0.25, 4 * 0.5 + 4 * (pi / 2) * 0.25, 1 - (4 - pi) / 16},
        // Each corner loses a right triangle of legs 0.25.
        {"bevelled", BlendKind::Bevel, 0.25, 4 * 0.5 + 4 * 0.25 * std::sqrt(2.0), 1 - 4 * 0.25 * 0.25 / 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Model model = square_face();
        const FaceKey face = only_face(model);
        // Selecting the face stands for all four of its corners. The key is used again below to
        // measure the area, so the face has to keep it through the blend.
        const auto result = blend(model, {{face}}, row.kind, row.amount);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        EXPECT_TRUE(result->new_faces.empty());
        EXPECT_TRUE(result->cut_edges.empty());
        EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
        // Each of the 4 corners becomes 2 vertices, and the 4 shortened sides are joined by 4
        // blend edges.
        EXPECT_EQ(model.vertices().size(), 8u);
        EXPECT_EQ(model.edges().size(), 8u);
        EXPECT_EQ(model.faces().size(), 1u);
        EXPECT_NEAR(total_edge_length(model), row.length, 1e-12);
        EXPECT_NEAR(area_of(model, face), row.area, 1e-12);
    }
}

TEST(Fillet, BlendsTheCornersOfAHoleAsWellAsTheOuterOnes) {
    // A square of side 4 with a square hole of side 1: the outer corners
    // lose what the hole's corners give back, so the area stays 16 - 1.
    const std::array<Point3, 4> outer{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}};
    // The hole runs clockwise while the outer boundary runs counterclockwise. Blending a hole's
    // corner shrinks the hole and so adds area, the opposite of what happens at an outer corner.
    const std::vector<std::vector<Point3>> holes{{{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}}};
    for (const BlendKind kind : {BlendKind::Round, BlendKind::Bevel}) {
        SCOPED_TRACE(kind == BlendKind::Round ? "rounded" : "bevelled");
        auto shape = modeling::polygon_with_holes_with(Frame::xyz(), outer, holes).value();
        const auto result = blend(shape.model, {{shape.key}}, kind, 0.2);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        EXPECT_TRUE(topology::validate_gmap(shape.model.topology()).has_value());
        // There are 4 outer and 4 hole corners, and each turns into two vertices: 8 * 2 = 16. The
        // 8 sides and 8 blends make 16 edges.
        EXPECT_EQ(shape.model.vertices().size(), 16u);
        EXPECT_EQ(shape.model.edges().size(), 16u);
        EXPECT_NEAR(area_of(shape.model, shape.key), 15.0, 1e-12);
    }
}

TEST(Fillet, BlendsTheNearlyFlatCornersOfAManySidedPolygon) {
    // 200 corners on the unit circle, each turning by 2pi/200, blended by a
    // tenth of a side: the arcs are about 1e-4 long, shorter than 16 times
    // the boundary check's slack.
    constexpr int sides = 200;
    const double turn = 2 * pi / sides;
    // A side of the polygon is 2 sin(pi/200), so this is a tenth of it, about 0.00314. Used as a
    // radius over a turn of 2pi/200 it gives an arc of about 9.9e-5.
    const double amount = 0.2 * std::sin(pi / sides);
    std::vector<Point3> corners;
    for (int k = 0; k < sides; ++k) corners.push_back({std::cos(k * turn), std::sin(k * turn), 0});
    // Area of the unblended polygon: 200 triangles with two unit sides and the angle `turn`
    // between them, each sin(turn)/2.
    const double polygon = sides / 2.0 * std::sin(turn);
    struct Case {
        const char* name;
        BlendKind kind;
        // Each corner loses r^2 (tan(turn/2) - turn/2) to a round, and the
        // triangle of legs d at the angle pi - turn to a bevel.
        double area;
    };
    const Case cases[] = {
        {"rounded", BlendKind::Round, polygon - sides * amount * amount * (std::tan(turn / 2) - turn / 2)},
        {"bevelled", BlendKind::Bevel, polygon - sides * amount * amount * std::sin(turn) / 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto shape = modeling::polygon_with(corners).value();
        const auto result = blend(shape.model, {{shape.key}}, row.kind, amount);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        EXPECT_EQ(shape.model.edges().size(), 2u * sides);
        // All 200 rounds together remove only about 2.5e-9 of area, so the tolerance has to be far
        // below that for the check to notice a corner that was left alone. The bevels remove about
        // 3.1e-5.
        EXPECT_NEAR(area_of(shape.model, shape.key), row.area, 1e-13);
    }
}

TEST(Fillet, RoundsALineIntoAnArc) {
    // The arc keeps its circle and is trimmed at the corner's end.
    Model model = line_into_arc_wire();
    // The target is the wire's profile instead of a vertex. The line and the arc meet in one
    // corner, so one edge is added to the two.
    const auto result = fillet(model, {{(*model.profiles().begin()).first}}, 1.0);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    EXPECT_EQ(model.edges().size(), 3u);
    // The fillet's centre is 1 away from the line and 5 + 1 = 6 away from the arc's centre, since
    // the two circles touch from outside. Along the line the centres are therefore sqrt(36 - 1) =
    // sqrt 35 apart.
    const double root35 = std::sqrt(35.0);
    // The line keeps 10 + (5 - sqrt 35) up to the tangent point, the fillet
    // turns by acos(1/6) on the radius 1, the arc loses atan(1/sqrt 35).
    const double kept_line = 10 + (5 - root35);
    const double kept_arc = 5 * (pi / 2 - std::atan(1 / root35));
    EXPECT_NEAR(total_edge_length(model), kept_line + std::acos(1.0 / 6) + kept_arc, 1e-12);
}

// Applies the blend of a row and checks that it is refused with `text`
// and leaves the model's text, revision included, as it was.
void expect_refused(Model& model, const BlendTarget& target, BlendKind kind, double amount, const std::string& text) {
    const std::string before = serialized(model);
    const auto revision = model.revision();
    const auto result = blend(model, target, kind, amount);
    // A fatal check, because error() below needs a failed result. It leaves only this helper; the
    // calling test goes on with its next row.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), text);
    EXPECT_EQ(model.revision(), revision);
    EXPECT_EQ(serialized(model), before);
    EXPECT_FALSE(model.has_active_transaction());
}

TEST(Fillet, RefusesBadAmountsBeforeLookingAtTheTarget) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        BlendKind kind;
        double amount;
        std::string text;
    };
    const std::string radius = "fillet radius must be positive and finite, got ";
    const std::string distance = "chamfer distance must be positive and finite, got ";
    // The lower limit is itself refused: 1e-9 fails just as 1e-10 does. Zero, negative, NaN and
    // infinite amounts get the other sentence, which names no limit.
    const Case cases[] = {
        {BlendKind::Round, 0.0, radius + "0"},
        {BlendKind::Round, -1.0, radius + "-1"},
        {BlendKind::Round, nan, radius + "NaN"},
        {BlendKind::Round, inf, radius + "inf"},
        {BlendKind::Round, 1e-10, "fillet radius must be greater than 0.000000001, got 0.0000000001"},
        {BlendKind::Round, 1e-9, "fillet radius must be greater than 0.000000001, got 0.000000001"},
        {BlendKind::Bevel, 0.0, distance + "0"},
        {BlendKind::Bevel, -inf, distance + "-inf"},
        {BlendKind::Bevel, 1e-10, "chamfer distance must be greater than 0.000000001, got 0.0000000001"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        Model model = right_angle_wire();
        // An empty target and a key the model never held are not looked at.
        expect_refused(model, {}, row.kind, row.amount, row.text);
        expect_refused(model, {{VertexKey{40, 3}}}, row.kind, row.amount, row.text);
        // With a target that could be blended the text is still the same, so the sentence depends
        // on the amount alone.
        expect_refused(model, {{vertex_at(model, {0, 0, 0})}}, row.kind, row.amount, row.text);
    }
}

TEST(Fillet, RefusesCornersItCannotBlendAndLeavesTheModel) {
    struct Case {
        const char* name;
        // Scene, target and text are functions because keys have meaning only for a particular
        // model. Each row builds its own model, then looks up its keys there.
        std::function<Model()> scene;
        // The selected vertex or edge, by position.
        std::function<BlendTarget(const Model&)> target;
        BlendKind kind;
        double amount;
        std::function<std::string(const Model&)> text;
    };
    // Captures the point by value, since the returned function runs long after this call has
    // ended.
    const auto at = [](Point3 p) { return [p](const Model& m) { return BlendTarget{{vertex_at(m, p)}}; }; };
    const auto whole_profile = [](const Model& m) { return BlendTarget{{(*m.profiles().begin()).first}}; };
    const auto whole_face = [](const Model& m) { return BlendTarget{{only_face(m)}}; };
    // The message contains the vertex key, so it can be put together only once the row's model
    // exists.
    const auto misfit = [](Point3 p, std::string reason) {
        return [p, reason = std::move(reason)](const Model& m) {
            return "the blend does not fit at vertex " + vertex_at(m, p).debug() + ": " + reason;
        };
    };
    const auto unsupported = [](Point3 p, std::string reason) {
        return [p, reason = std::move(reason)](const Model& m) {
            return "the corner at vertex " + vertex_at(m, p).debug() + " is not supported: " + reason;
        };
    };
    const Point3 origin{0, 0, 0};
    // Both wires are blended at (0,1,0) and differ only in the point passed here, yet they are
    // refused for different reasons: in one the line follows the arc's axis, in the other it
    // slants out of the arc's plane.
    const auto arc_up = [] { return arc_then_line_wire({0, 1, 5}); };
    const auto arc_out = [] { return arc_then_line_wire({-1, 1, 1}); };
    // A right-angle round needs its radius free on both edges, so 12 does not fit on edges of 10.
    // In the two-corner wire the first corner would take radius 2, but the last edge is only 1
    // long, so the refusal must also undo or forestall the first blend. Near 1e8 neighbouring
    // doubles are about 1.5e-8 apart: a distance of 2e-9 passes the amount check but is lost when
    // added to the corner, and both cut points land on it.
    const std::vector<Case> cases = {
        {"radius past the incoming edge", right_angle_wire, at(origin), BlendKind::Round, 12.0,
         misfit(origin, "no circle of this radius fits in the corner")},
        {"distance as long as the edges", right_angle_wire, at(origin), BlendKind::Bevel, 10.0,
         misfit(origin, "the distance reaches past the end of an edge")},
        {"ellipse arc, round", line_into_ellipse_wire, at({2, 0, 0}), BlendKind::Round, 0.5,
         unsupported({2, 0, 0}, "its edges are neither lines nor arcs")},
        {"ellipse arc, bevel", line_into_ellipse_wire, at({2, 0, 0}), BlendKind::Bevel, 0.5,
         unsupported({2, 0, 0}, "its edges are neither lines nor arcs")},
        {"a turn of pi", [] { return wire({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}}); }, at({10, 0, 0}), BlendKind::Round, 1.0,
         unsupported({10, 0, 0}, "its edges double back on each other")},
        {"a face on a cylinder", cylinder_face, at({1, 0, 0}), BlendKind::Bevel, 0.1,
         unsupported({1, 0, 0}, "its face is not planar")},
        {"a line along the arc's axis", arc_up, at({0, 1, 0}), BlendKind::Round, 0.1,
         unsupported({0, 1, 0}, "its outgoing edge leaves the corner's plane")},
        {"a line out of the arc's plane", arc_out, at({0, 1, 0}), BlendKind::Round, 0.1,
         unsupported({0, 1, 0}, "its edges do not lie in one plane")},
        {"the second of two corners", [] { return wire({{-10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {1, 10, 0}}); },
         whole_profile, BlendKind::Round, 2.0, misfit({0, 10, 0}, "no circle of this radius fits in the corner")},
        {"cut points that coincide far out",
         [] { return wire({{1e8 - 10, 1e8, 0}, {1e8, 1e8, 0}, {1e8, 1e8 + 10, 0}}); }, at({1e8, 1e8, 0}),
         BlendKind::Bevel, 2e-9, misfit({1e8, 1e8, 0}, "its two cut points coincide")},
        {"rounds that overlap on a short edge", [] { return wire({{-5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-5, 1, 0}}); },
         whole_profile, BlendKind::Round, 0.6,
         [](const Model& m) {
             // Each round takes 0.6 from the edge of length 1, and 1.2 is more than there is. Each
             // corner would fit by itself, so the edge is named and not a vertex.
             return "the blend does not fit along edge " + edge_between(m, {0, 0, 0}, {0, 1, 0}).debug() +
                    ": the blends at its two ends overlap";
         }},
        {"bevels that meet on a short edge", [] { return wire({{-5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-5, 1, 0}}); },
         whole_profile, BlendKind::Bevel, 0.5,
         [](const Model& m) {
             // Here 0.5 + 0.5 uses up the edge exactly. Merely meeting already counts as an
             // overlap, since no edge would remain between the blends.
             return "the blend does not fit along edge " + edge_between(m, {0, 0, 0}, {0, 1, 0}).debug() +
                    ": the blends at its two ends overlap";
         }},
        {"an empty selection", right_angle_wire, [](const Model&) { return BlendTarget{}; }, BlendKind::Round, 1.0,
         [](const Model&) { return std::string("the blend target selects nothing to blend"); }},
        // Every side of the square is overlapped: the smallest key is named.
        {"rounds that overlap on every side of a square", square_face, whole_face, BlendKind::Round, 0.6,
         [](const Model& m) {
             // Starts from the first key and takes the minimum, so the expected text does not
             // depend on the order in which the container yields its edges.
             EdgeKey smallest = (*m.edges().begin()).first;
             for (const auto& [key, edge] : m.edges()) smallest = std::min(smallest, key);
             return "the blend does not fit along edge " + smallest.debug() + ": the blends at its two ends overlap";
         }},
        {"a solid's vertex, round", box, at(origin), BlendKind::Round, 0.1,
         [](const Model& m) {
             return "vertex " + vertex_at(m, {0, 0, 0}).debug() + " bounds a solid; fillet its edges instead";
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Model model = row.scene();
        // The text is worked out before the blend runs, on the same model that is then handed to
        // it.
        const std::string text = row.text(model);
        expect_refused(model, row.target(model), row.kind, row.amount, text);
    }
}

TEST(Fillet, ReplacesAnOlderTransactionAndRestoresTheStartOfItsOwn) {
    Model model = right_angle_wire();
    // The test leaves this transaction open itself, so that the fillet meets one already active.
    model.start_transaction();
    {
        // The extra edge is not connected to the wire; it marks the older edits. The inner block
        // ends the edit before the model's text is recorded.
        model::edit::ModelEdit edit(model);
        const Point3 a{5, 5, 5};
        const Point3 b{6, 5, 5};
        ASSERT_TRUE(
            edges::add_edge_edit(edit, a, b, geometry::dim3::Line{geometry::Axis::from_points(a, b), 1.0}).has_value());
    }
    const std::string at_start = serialized(model);
    const auto failed = fillet(model, {{vertex_at(model, {0, 0, 0})}}, 12.0);
    ASSERT_FALSE(failed.has_value());
    EXPECT_FALSE(model.has_active_transaction());
    // The failed fillet returns to the state it found, not to the start of the older transaction:
    // the added edge is still there, 2 + 1 = 3 edges, and no transaction stays open.
    EXPECT_EQ(serialized(model), at_start);
    EXPECT_EQ(model.edges().size(), 3u);

    // The older edits are now the start of a fillet that commits them too.
    const auto revision = model.revision();
    const auto rounded = fillet(model, {{vertex_at(model, {0, 0, 0})}}, 2.0);
    ASSERT_TRUE(rounded.has_value()) << rounded.error().display();
    EXPECT_EQ(rounded->revision, revision + 1);
    // The wire's 2 edges, the loose edge and the new arc.
    EXPECT_EQ(model.edges().size(), 4u);
    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
}

}  // namespace
}  // namespace vorel::builders::fillet::operations
