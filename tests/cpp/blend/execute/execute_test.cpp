/*
 * Runs execute() on surgeries and inspects the model it leaves behind. The first tests build a
 * corner bevel by hand with bevel() and mostly run it through apply(), which opens a transaction,
 * executes, and then commits or rolls back. Refusal tests spoil such a plan or write a wrong one,
 * and compare the serialized model before and after to show that nothing stays changed. The last
 * two tests take their surgery from the solid planner and solid::assemble, and check the stored
 * pcurves and the loop structure of the result.
 */
#include "blend/execute/execute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blend/blend_fixtures.h"
#include "blend/solid/assemble.h"
#include "blend/solid/solid_fixtures.h"
#include "blend/target.h"
#include "builders/profiles/planar_pcurves.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/line.h"
#include "measure/integrate/face_integrals.h"
#include "model/edit/model_edit.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "topology/gmap.h"
#include "topology/validation.h"

namespace vorel::builders::blend::execute {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)
using errors::BlendError;
using geometry::dim3::TrimmedCurve;
using surgery::Insertion;
using surgery::Joint;
using surgery::PlannedCorner;
using surgery::Surgery;
using target::CornerRef;
using topology::Dart;
using topology::Dim;

// The point of the vertex a dart sits at. value() throws if the dart has no point, which ends the
// test at once.
Point3 point_of(const Model& model, Dart dart) { return model.point_at_dart(dart).value(); }

// The length goes into the line itself, so the native interval 0 to 1 covers the stretch from a to
// b. The two points must differ, or there is no direction to take.
TrimmedCurve segment(const Point3& a, const Point3& b) {
    const double length = (b - a).length();
    return {geometry::dim3::Line{geometry::Axis::from_points(a, b), length},
            {geometry::NativeParam{0.0}, geometry::NativeParam{1.0}}};
}

// The corner of `model` at `at`, as target resolution finds it.
CornerRef corner_at(const Model& model, const Point3& at) {
    // Resolving a single vertex is expected to give its corner as the first entry; at(0) throws if
    // the list is empty.
    const auto resolved = target::resolve_target(model, {{vertex_at(model, at)}}, BlendKind::Bevel);
    EXPECT_TRUE(resolved.has_value());
    return resolved->corners.at(0);
}

// The plan of a bevel by `distance` at one 2D corner: two corners on the
// two edges, a joint inserted at the corner (with its pcurve on the face's
// plane when the corner has a face), the corner's vertex consumed.
Surgery bevel(const Model& model, const CornerRef& corner, double distance) {
    // Both darts of the corner sit at its vertex, so either one gives the corner point, and their
    // alpha_0 partners sit at the far ends of the two edges.
    const Point3 at = point_of(model, corner.incoming);
    // Takes a dart at the corner and walks the given distance along its edge. For the wire corner
    // (2, 0, 0) with distance 0.5 and an edge of length 2, the factor is 0.25, and the points are
    // (1.5, 0, 0) and (2, 0.5, 0). The distance has to stay below the edge length for the point to
    // lie on the edge.
    const auto towards = [&](Dart far) {
        const Point3 end = point_of(model, model.topology().alpha(0, far));
        return at + (distance / (end - at).length()) * (end - at);
    };
    const Point3 in = towards(corner.incoming);
    const Point3 out = towards(corner.outgoing);
    Surgery surgery;
    // The order matters: the joint below names its ends by index as {0, 1}, and its curve runs
    // from in to out. Both corners record the old vertex as their source.
    surgery.corners = {PlannedCorner{{corner.vertex}, in}, PlannedCorner{{corner.vertex}, out}};
    surgery.consumed_vertices = {corner.vertex};
    Joint joint{segment(in, out), {corner.vertex}, Insertion{std::nullopt, corner.face, corner.incoming}, {0, 1}};
    if (corner.face) {
        // std::get throws for a surface that is not a plane, so this helper serves faces on planes
        // and wires without a face.
        const auto& plane = std::get<geometry::dim3::Plane>(model.faces().get(*corner.face)->surface.value);
        joint.insertion->pcurve = profiles::curve_pcurve(joint.curve, plane.frame).value();
    }
    surgery.joints.push_back(std::move(joint));
    return surgery;
}

// What apply() hands back. The text is empty after a refusal, so it means something only when
// outcome holds a value.
struct Applied {
    std::expected<SurgeryOutcome, BlendError> outcome;
    std::string committed_text;
};

// Leaves the model either committed or rolled back, with no transaction open in between calls. The
// refusal tests rely on the rollback when they compare the model with its earlier text.
Applied apply(Model& model, const Surgery& surgery) {
    // The transaction opens before the edit exists, so whatever execute() changes can be undone by
    // the rollback.
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    auto outcome = execute(edit, surgery);
    if (!outcome) {
        model.rollback_transaction();
        return {std::move(outcome), ""};
    }
    const auto committed = model.commit_active_transaction();
    EXPECT_TRUE(committed.has_value()) << (committed ? "" : committed.error().display());
    return {std::move(outcome), serialized(model)};
}

TEST(Execute, BevelsTheCornerOfAFreeFace) {
    Model model = square_face();
    const auto corner = corner_at(model, {1, 1, 0});
    const FaceKey face = *corner.face;
    const Surgery surgery = bevel(model, corner, 0.25);
    const auto applied = apply(model, surgery);
    ASSERT_TRUE(applied.outcome.has_value()) << applied.outcome.error().display();
    // A bevel on a free face adds an edge to its loop but no face, so the face keeps its key and
    // is listed as touched, and there is no solid to report.
    EXPECT_TRUE(applied.outcome->new_faces.empty());
    EXPECT_EQ(applied.outcome->faces, std::vector<FaceKey>{face});
    EXPECT_TRUE(applied.outcome->solids.empty());

    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    // The square has 4 vertices and 4 edges. The bevel consumes one vertex and adds two, giving 5,
    // and the joint adds one edge, giving 5.
    EXPECT_EQ(model.vertices().size(), 5u);
    EXPECT_EQ(model.edges().size(), 5u);
    EXPECT_FALSE(model.vertices().contains(corner.vertex));
    const auto view = model.face_unchecked(face);
    const auto loops = view.loops();
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].darts().size(), 5u);
    // Every pcurve of the loop, written or re-trimmed, runs between the
    // points of its ends.
    const auto& attr = *model.faces().get(face);
    for (const Dart dart : loops[0].darts()) {
        const auto pcurve = view.pcurve(dart);
        ASSERT_TRUE(pcurve.has_value());
        const auto a = pcurve->point_at(0.0);
        const auto b = pcurve->point_at(1.0);
        // The pcurve's ends lie in the parameter plane, so they are lifted through the surface
        // before they can be compared with the points of the dart and of its alpha_0 partner. This
        // also fixes the direction: a pcurve stored backwards would have its ends swapped and
        // fail.
        const Point3 start = attr.surface.point_at(a.x, a.y);
        const Point3 end = attr.surface.point_at(b.x, b.y);
        EXPECT_LT((start - point_of(model, dart)).length(), 1e-12);
        EXPECT_LT((end - point_of(model, model.topology().alpha(0, dart))).length(), 1e-12);
    }
    const std::vector<model::views::Face> faces{view};
    const auto area = measure::integrate::sheet_faces_surface_properties(faces);
    ASSERT_TRUE(area.has_value());
    // The cut removes a right triangle with legs 0.25 from the unit square: 1 - 0.03125 = 0.96875.
    EXPECT_NEAR(area->amount, 1.0 - 0.25 * 0.25 / 2, 1e-12);
}

TEST(Execute, BevelsAWireCornerWithoutAFace) {
    Model model = wire({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    const auto corner = corner_at(model, {2, 0, 0});
    // Without a face, bevel() leaves the insertion's pcurve empty, which is the path under test.
    ASSERT_FALSE(corner.face.has_value());
    const auto applied = apply(model, bevel(model, corner, 0.5));
    ASSERT_TRUE(applied.outcome.has_value()) << applied.outcome.error().display();
    EXPECT_TRUE(applied.outcome->faces.empty());
    EXPECT_TRUE(applied.outcome->solids.empty());
    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    // The wire begins with 3 vertices and 2 edges; one vertex is replaced by two, and one edge is
    // added.
    EXPECT_EQ(model.vertices().size(), 4u);
    EXPECT_EQ(model.edges().size(), 3u);
    double length = 0.0;
    for (const auto& [key, edge] : model.edges()) {
        // The length is measured on the trimmed curve, so it shows that the two old edges now stop
        // at the new corners.
        length += model::views::EdgeCore(model, key, edge.dart).trimmed_curve().length();
    }
    // Each leg of length 2 loses 0.5, and the chord across the corner is the square root of 0.5,
    // about 0.7071, so the total is about 3.7071.
    EXPECT_NEAR(length, 1.5 + 1.5 + 0.5 * std::sqrt(2.0), 1e-12);
}

// The serialized text is compared, not just counts, so a run that depended on something outside
// the plan and the model, such as addresses or hash order, could show up here as a difference.
TEST(Execute, TheSamePlanOnEqualModelsGivesEqualModels) {
    Model first = square_face();
    Model second = square_face();
    const auto a = apply(first, bevel(first, corner_at(first, {1, 1, 0}), 0.25));
    const auto b = apply(second, bevel(second, corner_at(second, {1, 1, 0}), 0.25));
    ASSERT_TRUE(a.outcome.has_value() && b.outcome.has_value());
    EXPECT_EQ(a.committed_text, b.committed_text);
    EXPECT_EQ(a.outcome->faces, b.outcome->faces);
}

// Each case starts from a valid bevel and breaks a single thing in it, so the refusal can be
// traced to that change. A case owns its model, and the spoiler gets it as const: it may alter the
// plan but not the model.
TEST(Execute, RefusesPlansThatBreakTheirInvariants) {
    const std::string prefix = "the blend planned an inconsistent surgery: ";
    struct Case {
        const char* name;
        Model model;
        // Spoils the plan of a bevel at the square's corner (1, 1) or the
        // wire's corner (2, 0).
        std::function<void(const Model&, Surgery&)> spoil;
        std::string text;
    };
    std::vector<Case> cases;
    cases.push_back({"corner not closed", wire({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}),
                     [](const Model& model, Surgery& s) {
                         // The wire's free end at (0, 0).
                         for (const auto& [key, vertex] : model.vertices()) {
                             // That end belongs to one edge, so its dart has no second edge to be
                             // linked to. An insertion needs a corner where two edges meet.
                             if (vertex.point == Point3{0, 0, 0}) s.joints[0].insertion->corner = vertex.dart;
                         }
                     },
                     prefix + "an insertion names a corner that is not closed"});
    // The vertex at (0, 0, 0) is marked as consumed, yet no planned corner or insertion replaces
    // it, so the part of it that remains would have no point.
    cases.push_back({"consumed vertex without corner", square_face(),
                     [](const Model& model, Surgery& s) { s.consumed_vertices.push_back(vertex_at(model, {0, 0, 0})); },
                     prefix + "a piece of a consumed vertex was left without a corner"});
    cases.push_back(
        {"joint with three entries", square_face(),
         [](const Model&, Surgery& s) {
             // A joint that two new loop faces also bound.
             for (int i = 0; i < 2; ++i) {
                 std::vector<surgery::Bound> bounds;
                 bounds.push_back(
                     surgery::Bound{surgery::BoundTarget{{}, surgery::BoundTarget::Joint{0}},
                                    geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{{0, 0}, {1, 0}, 1.0}, {}},
                                    false});
                 s.new_faces.push_back(
                     surgery::NewFace{geometry::dim3::Plane{Frame::xyz()},
                                      {},
                                      surgery::NewFaceBoundary{{}, surgery::NewFaceBoundary::Loop{std::move(bounds)}}});
             }
         },
         prefix + "a joint is not bounded by one or two faces"});
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The wire has no face, which is how the loop tells it from the square and picks the
        // corner to bevel.
        const auto corner_point = row.model.faces().empty() ? Point3{2, 0, 0} : Point3{1, 1, 0};
        Surgery surgery = bevel(row.model, corner_at(row.model, corner_point), 0.25);
        row.spoil(row.model, surgery);
        // Taken before apply(), so the comparison below covers both the edits made ahead of the
        // refusal and their rollback.
        const std::string before = serialized(row.model);
        const auto applied = apply(row.model, surgery);
        ASSERT_FALSE(applied.outcome.has_value());
        EXPECT_EQ(applied.outcome.error().display(), row.text);
        EXPECT_EQ(serialized(row.model), before);
    }
}

// The wrong face is one that exists but does not contain the dart. The edge lies at z = 0 and the
// face named with it at z = 3, so a check of the keys alone would let both plans through.
TEST(Execute, RefusesBeforeAnyEditWhenASideOrCornerIsOffItsFace) {
    Model model = box();
    const EdgeKey edge = edge_between(model, {0, 0, 0}, {1, 0, 0});
    const Dart dart = model.edges().get(edge)->dart;
    const FaceKey top = face_where(model, [](const Point3& p) { return p.z == 3.0; });
    // A stand-alone line that fills the pcurve field. It does not describe the edge on that face,
    // and the expected refusal concerns the boundary, not this curve.
    const geometry::dim2::TrimmedCurve2 flat{geometry::dim2::Line2{{0, 0}, {1, 0}, 1.0}, {}};

    Surgery cut_off_face;
    // The same side is used twice because a cut takes two. The dart is a real dart of the edge,
    // but the face is the top one.
    const surgery::CutSide side{surgery::CutEnds{{}, surgery::CutEnds::Closed{}}, segment({0, 0, 0}, {1, 0, 0}), flat,
                                top, dart};
    cut_off_face.cuts.push_back(surgery::Cut{{side, side}, edge});

    Surgery insertion_off_face;
    // Two valid corners and a joint between them, so that the mismatch of face and dart in the
    // insertion is what remains to be refused.
    insertion_off_face.corners = {PlannedCorner{{}, {0.5, 0, 0}}, PlannedCorner{{}, {0, 0.5, 0}}};
    insertion_off_face.joints.push_back(
        Joint{segment({0.5, 0, 0}, {0, 0.5, 0}), {}, Insertion{std::nullopt, top, dart}, {0, 1}});

    const std::string prefix = "the blend planned an inconsistent surgery: ";
    for (const auto& [surgery, text] :
         {std::pair{&cut_off_face, prefix + "a cut side is not on its face's boundary"},
          {&insertion_off_face, prefix + "an insertion's corner is not on its face's boundary"}}) {
        SCOPED_TRACE(text);
        // The transaction is handled here and not by apply(), which rolls back by itself and would
        // hide any edit made before the refusal.
        model.start_transaction();
        const std::string before = serialized(model);
        model::edit::ModelEdit edit(model);
        const auto outcome = execute(edit, *surgery);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().display(), text);
        // Nothing was edited, even before the rollback.
        EXPECT_EQ(serialized(model), before);
        // Closes the transaction, so that the next plan can start one on the same model.
        model.rollback_transaction();
    }
}

// Here the side does lie on its face, so the plan passes the boundary check that the previous test
// fails. The trouble comes later, when the cut has to part two faces at an edge that has just one,
// and the error of the edit is wrapped.
TEST(Execute, AnUnsewOfAFreeDartIsAnEditFailure) {
    Model model = square_face();
    const FaceKey face = (*model.faces().begin()).first;
    const EdgeKey edge = edge_between(model, {0, 0, 0}, {1, 0, 0});
    const Dart dart = model.edges().get(edge)->dart;
    // A dart that alpha_2 maps to itself is free: no second face is sewn there. The test rests on
    // this.
    ASSERT_EQ(model.topology().alpha(2, dart), dart);
    const geometry::dim2::TrimmedCurve2 flat{geometry::dim2::Line2{{0, 0}, {1, 0}, 1.0}, {}};
    surgery::CutSide side{surgery::CutEnds{{}, surgery::CutEnds::Closed{}}, segment({0, 0, 0}, {1, 0, 0}), flat, face,
                          dart};
    Surgery surgery;
    surgery.cuts.push_back(surgery::Cut{{side, side}, edge});
    const std::string before = serialized(model);
    const auto applied = apply(model, surgery);
    ASSERT_FALSE(applied.outcome.has_value());
    EXPECT_TRUE(applied.outcome.error().is<BlendError::ModelEditFailed>());
    EXPECT_EQ(applied.outcome.error().display(), "blend model edit failed");
    // The failure arises within an edit, so it is the rollback in apply() that has to bring the
    // old model back.
    EXPECT_EQ(serialized(model), before);
}

// A planned round of a block edge: the two faces walk the edge opposite
// ways, so one cut side runs against its face's loops and takes its pcurve
// reversed, stored under the alpha_0 image of its dart. Every rail pcurve
// runs from the point of its dart to the point of its partner.
TEST(Execute, ACutSideAgainstItsFaceTakesItsPcurveReversed) {
    Model model = solid::fixtures::block(10, 10, 10);
    const EdgeKey key = edge_between(model, {0, 0, 0}, {10, 0, 0});
    const auto planned = solid::fixtures::plan(model, {key}, BlendKind::Round, 2.0);
    Surgery surgery;
    // The planner's network, sections and blends are turned into one surgery here; execute() sees
    // just that surgery and the model.
    ASSERT_TRUE(solid::assemble(model, planned.network, planned.sections, planned.blends, surgery).has_value());
    // Read before apply() runs, while the loops still have the form the plan was made for. The
    // result is kept to compare with what execute() stores.
    const auto directions = read_directions(model, surgery);
    ASSERT_TRUE(directions.has_value());
    ASSERT_EQ(surgery.cuts.size(), 1U);
    const auto& oriented = directions->cut_darts.at(0);
    const auto& sides = surgery.cuts[0].sides;
    // Each comparison tells whether a side keeps its own dart. Requiring the two answers to differ
    // means that exactly one side is reversed.
    EXPECT_NE(oriented[0] == sides[0].dart, oriented[1] == sides[1].dart);

    const auto applied = apply(model, surgery);
    ASSERT_TRUE(applied.outcome.has_value()) << applied.outcome.error().display();
    for (std::size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const auto& face = *model.faces().get(sides[s].face);
        const bool against = oriented[s] != sides[s].dart;
        // A reversed side must move to the other end of the same edge, not to some other dart.
        EXPECT_EQ(oriented[s], against ? model.topology().alpha(0, sides[s].dart) : sides[s].dart);
        ASSERT_TRUE(face.pcurves.contains(oriented[s]));
        const auto& stored = face.pcurves.at(oriented[s]);
        // Curve and dart change together. With the dart moved but the curve not reversed,
        // parameter 0 would lie at the wrong end, which the two distance checks below would catch.
        EXPECT_EQ(stored, against ? sides[s].pcurve.reversed() : sides[s].pcurve);
        const auto a = stored.point_at(0.0);
        const auto b = stored.point_at(1.0);
        EXPECT_LT((face.surface.point_at(a.x, a.y) - point_of(model, oriented[s])).length(), 1e-9);
        EXPECT_LT((face.surface.point_at(b.x, b.y) - point_of(model, model.topology().alpha(0, oriented[s]))).length(),
                  1e-9);
    }
}

// A planned round of a cylinder's top circle: the band face ends with one
// boundary cycle of the two closed rails joined by a seam walked both
// ways, two profiles and its two wrapping loop definitions.
TEST(Execute, ABandFaceEndsWithOneCycleOfTwoRailsAndASeam) {
    Model model = solid::fixtures::cylinder(4, 10);
    const EdgeKey key = solid::fixtures::circle_at(model, 10.0);
    const auto planned = solid::fixtures::plan(model, {key}, BlendKind::Round, 1.0);
    Surgery surgery;
    ASSERT_TRUE(solid::assemble(model, planned.network, planned.sections, planned.blends, surgery).has_value());
    // Counted before the surgery, since the cylinder may bring profiles of its own and the test is
    // about the increase.
    const std::size_t profiles = model.profiles().size();
    const auto applied = apply(model, surgery);
    ASSERT_TRUE(applied.outcome.has_value()) << applied.outcome.error().display();
    ASSERT_EQ(applied.outcome->new_faces.size(), 1U);
    const FaceKey band = applied.outcome->new_faces[0];
    EXPECT_EQ(model.profiles().size(), profiles + 2);

    const auto& attr = *model.faces().get(band);
    const auto* definitions = attr.boundary.loop_list();
    // The pointer is null when the boundary is not held as a list of loops, so this has to be
    // checked before the size is read.
    ASSERT_NE(definitions, nullptr);
    ASSERT_EQ(definitions->size(), 2U);
    // Both wrap round the torus's angle about the axis, as the wall's loops
    // do: read as outer loops, the band's trim was the strip's complement.
    for (const auto& definition : *definitions) {
        const auto* wrapping = std::get_if<topology::WrappingLoop>(&definition.value);
        ASSERT_NE(wrapping, nullptr);
        EXPECT_EQ(wrapping->axis, geometry::dim2::Axis2::U);
    }
    // Each definition's loop is one closed rail; in the map the seam joins
    // them into one cycle: rail, seam, the other rail, the seam again, its
    // two walks sewn to each other.
    const auto loops = model.face_unchecked(band).loops();
    ASSERT_EQ(loops.size(), 2U);
    const auto& map = model.topology();
    std::vector<Dart> cycle{loops[0].darts().at(0)};
    // alpha_0 goes to the other end of the edge and alpha_1 to the next edge at that vertex, so
    // each step lands at the start of the next edge. The limit of 16 ends the walk if the links
    // never lead back to the first dart; the size check then fails.
    for (Dart d = map.alpha(1, map.alpha(0, cycle[0])); d != cycle[0] && cycle.size() < 16;
         d = map.alpha(1, map.alpha(0, d))) {
        cycle.push_back(d);
    }
    ASSERT_EQ(cycle.size(), 4U);
    // The loop may list the rail by the dart at either of its ends, so the partner counts as well.
    // With the start on the first rail, index 2 is the second one and indices 1 and 3 are the
    // seam.
    EXPECT_TRUE(cycle[2] == loops[1].darts().at(0) || map.alpha(0, cycle[2]) == loops[1].darts().at(0));
    // The two walks of the seam belong to one edge, so alpha_2 leads from one to the other. It may
    // arrive at either end, hence the partner is accepted too.
    const Dart sewn = map.alpha(2, cycle[1]);
    EXPECT_TRUE(sewn == cycle[3] || sewn == map.alpha(0, cycle[3]));
    // The two rails are the circles' edges: each circle edge's 1-cell holds
    // one of them.
    std::size_t rails = 0;
    for (const auto& [edge, record] : model.edges()) {
        // Curves other than circles are passed over, so the seam cannot add to the count.
        if (!record.curve.is<geometry::dim3::Circle>()) continue;
        auto orbit = map.orbit(record.dart, topology::orbit_indices(Dim::One));
        while (const auto next = orbit.next()) rails += *next == cycle[0] || *next == cycle[2] ? 1 : 0;
    }
    // A rail left unsewn from its circle's edge would not turn up in that edge's 1-cell, and the
    // sum would fall short of 2.
    EXPECT_EQ(rails, 2U);
    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
}

}  // namespace
}  // namespace vorel::builders::blend::execute
