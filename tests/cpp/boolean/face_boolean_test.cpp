/*
 * Exercises the planar face Boolean on faces copied into one model, from the plane check on
 * operands to the finished result. Some tests call combine on operands that need no splitting or
 * must be refused; others pass a prepared arrangement, so that fragment selection, key handling
 * and rollback are checked apart from the geometry; the end-to-end tests let combine arrange real
 * overlaps and compare areas with closed formulas. combine edits the model in place, so cases
 * start from a fresh model, and the drilling helper alone chains two calls on one. Results are
 * judged by face keys, lineages, revision, face count and topology validity.
 */
#include "boolean/face_boolean.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "boolean/face_fixtures.h"
#include "geometry/dim3/frame.h"
#include "geometry/rigid.h"
#include "model/views/edge.h"
#include "model/views/loop.h"
#include "model/views/shape.h"
#include "model/views/vertex.h"
#include "modeling/faces.h"
#include "modeling/solids.h"
#include "support/check.h"
#include "topology/validation.h"

namespace vorel::builders::boolean {
namespace {

using topology::FaceKey;

constexpr auto Fuse = BooleanOperation::Fuse;
constexpr auto Intersect = BooleanOperation::Intersect;
constexpr auto Cut = BooleanOperation::Cut;

// Moves the first vertex of `model` by `dz` along z, outside any
// transaction: a corner off the face's own plane.
void lift_first_vertex(model::Model& model, double dz) {
    for (auto&& [key, vertex] : model.edit_vertices()) {
        vertex.point.z += dz;
        // Leaving after the first entry moves a single corner; moving them all would merely shift
        // the face to a parallel set of points. A model without vertices is left as it was.
        return;
    }
}

// The cylinder side of a cylinder solid, copied alone into a model.
struct CylinderSide {
    modeling::SolidShape solid;
    FaceKey side;

    CylinderSide() : solid(*modeling::cylinder_at_with(fixtures::frame_at({0.0, 0.0, 0.0}), 1.0, 2.0)) {
        for (const auto& [key, face] : solid.model.faces()) {
            // The key is picked by surface type, not by position, so the order in which the solid
            // stores its caps and side does not matter. Without a cylindrical face the key would
            // stay default-built.
            if (face.surface.is<geometry::dim3::Cylinder>()) side = key;
        }
    }
};

// The count covers the whole model, not just the faces a result lists, so a tool or discarded
// fragment that was left behind fails here even when the result itself looks right.
void expect_valid(const model::Model& model, std::size_t faces) {
    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
    EXPECT_EQ(model.faces().size(), faces);
}

// The target square [0, 2]^2 and the tool faces, copied into one model.
struct Scene {
    model::Model model;
    FaceKey target;
    std::vector<FaceKey> tools;

    // The target goes in before the tools, and the tools follow in the order given, so tools[i] is
    // the copy of shapes[i]. Tests that expect a particular key order lean on this.
    explicit Scene(const std::vector<modeling::FaceShape>& shapes) {
        target = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 2.0));
        for (const auto& shape : shapes) tools.push_back(fixtures::copy_face_into(model, shape));
    }

    [[nodiscard]] std::expected<FaceBoolean, BooleanError> combine(BooleanOperation operation) {
        // No arrangement is passed, so combine works out the intersections itself. The call edits
        // the scene's model, after which the stored tool keys may no longer name a face.
        return face_boolean::combine(model, target, tools, operation);
    }
};

TEST(FaceBooleanAdmit, ReturnsThePlaneOrWhyNot) {
    const auto square = fixtures::square(0.0, 0.0, 2.0);
    const auto plane = face_boolean::admit(square.model, square.key);
    ASSERT_TRUE(plane.has_value());
    // The absolute value accepts a normal along +z or -z, since the test asks for the plane and
    // not for its orientation.
    EXPECT_NEAR(std::abs(plane->z_dir.z), 1.0, 1e-15);

    // The lift of 2e-9 is twice the 1e-9 tolerance the error reports. The side of 1000 shows that
    // a deviation tiny beside the face's size is still refused.
    auto lifted = fixtures::square(0.0, 0.0, 1000.0);
    lift_first_vertex(lifted.model, 2e-9);
    const auto off = face_boolean::admit(lifted.model, lifted.key);
    ASSERT_FALSE(off.has_value());
    const auto* point = std::get_if<topology::planar::NonPlanarPoint>(&off.error().value);
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->distance, 2e-9, 1e-12);
    EXPECT_EQ(point->tolerance, 1e-9);

    const CylinderSide cylinder;
    const auto curved = face_boolean::admit(cylinder.solid.model, cylinder.side);
    ASSERT_FALSE(curved.has_value());
    EXPECT_TRUE(std::holds_alternative<topology::planar::NonPlanarSurface>(curved.error().value));
}

// A target square [0, 2]^2 and one tool face, both in one model.
struct AdmissionRow {
    const char* name;
    modeling::FaceShape tool;
    // The expected error text, with TOOL and TARGET for the two keys; empty
    // when the tool is admitted.
    std::string error;
};

std::string with_keys(std::string text, FaceKey tool, FaceKey target) {
    for (const auto& [marker, key] : {std::pair{std::string("TOOL"), tool}, std::pair{std::string("TARGET"), target}}) {
        // Each search starts again from the beginning, so the loop ends only because the inserted
        // key text contains neither marker. The match is case-sensitive, which leaves the word
        // tools in the message alone.
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker)) {
            text.replace(at, marker.size(), key.debug());
        }
    }
    return text;
}

// The tools lie clear of the target at x = 5 or beyond, so an admitted one has nothing to split
// and the outcome depends on the plane check alone.
TEST(FaceBooleanCombine, AdmitsToolsInTheTargetsPlaneOnly) {
    auto lifted_large = fixtures::square(10.0, 0.0, 1000.0);
    lift_first_vertex(lifted_large.model, 2e-9);
    const std::string refused = "tools[0] (face TOOL) does not share the target face TARGET's plane";
    std::vector<AdmissionRow> rows;
    // The two parallel rows bracket the limit: an offset of 1e-6 is refused and one of 1e-12
    // passes as the same plane.
    rows.push_back({"a parallel plane 1e-6 away", fixtures::square(5.0, 0.0, 1.0, 1e-6), refused});
    rows.push_back({"a parallel plane within the linear budget", fixtures::square(5.0, 0.0, 1.0, 1e-12), ""});
    // These corners run clockwise seen from +z, so the tool's normal points along -z. Sharing a
    // plane does not require facing the same way.
    rows.push_back({"the reversed normal",
                    fixtures::polygon({{5.0, 0.0, 0.0}, {5.0, 1.0, 0.0}, {6.0, 1.0, 0.0}, {6.0, 0.0, 0.0}}), ""});
    // The face is moved into the row because it is not needed again; its corner was lifted
    // beforehand, while the model could still be edited on its own.
    rows.push_back({"a corner 2e-9 off its own plane on a large face", std::move(lifted_large), refused});
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        model::Model model;
        const FaceKey target = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 2.0));
        const FaceKey tool = fixtures::copy_face_into(model, row.tool);
        // Taken after both copies, so the comparison in the refusal branch measures combine alone
        // and not the setup.
        const auto before = model.revision();
        const std::vector tools = {tool};
        const auto result = face_boolean::combine(model, target, tools, Fuse);
        if (row.error.empty()) {
            ASSERT_TRUE(result.has_value()) << result.error().display();
            // Disjoint faces have no common boundary to join along, so a fuse keeps both of them
            // under their own keys.
            EXPECT_EQ(result->faces, (std::vector{target, tool}));
            expect_valid(model, 2);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().display(), with_keys(row.error, tool, target));
            EXPECT_EQ(model.revision(), before);
        }
    }
}

// An empty tool list would otherwise return the target unchanged, so this fixes the order: the
// target's surface is checked before that shortcut. The message names the target twice because it
// is both the refused operand and the face whose plane is asked for.
TEST(FaceBooleanCombine, RefusesATargetOffAPlaneEvenWithoutTools) {
    CylinderSide cylinder;
    const auto result = face_boolean::combine(cylinder.solid.model, cylinder.side, {}, Fuse);
    ASSERT_FALSE(result.has_value());
    const std::string key = cylinder.side.debug();
    EXPECT_EQ(result.error().display(),
              "the target (face " + key + ") does not share the target face " + key + "'s plane");
}

TEST(FaceBooleanCombine, RefusesAnUnregisteredTool) {
    model::Model model;
    const FaceKey target = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 2.0));
    // The model holds one face, the target, and this key was never handed out by it. The error
    // therefore speaks of the tool by its position in the list and has no face to describe.
    const std::vector tools = {FaceKey{9, 1}};
    const auto result = face_boolean::combine(model, target, tools, Cut);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), "tools[0] is not registered in the map");
}

// Cutting by the target itself is absent from these rows because it empties the result; the next
// test covers it. What remains are the cases where the answer is the target exactly as it stands.
TEST(FaceBooleanCombine, ReturnsTheTargetAloneWithoutATransaction) {
    struct Row {
        const char* name;
        BooleanOperation operation;
        bool target_as_tool;
    };
    const std::vector<Row> rows = {{"fuse without tools", Fuse, false},
                                   {"intersect without tools", Intersect, false},
                                   {"cut without tools", Cut, false},
                                   {"fuse by the target", Fuse, true},
                                   {"intersect by the target", Intersect, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        model::Model model;
        const FaceKey target = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 2.0));
        const auto before = model.revision();
        std::vector<FaceKey> tools;
        // Listing the target twice also checks that repeats collapse onto one operand, while the
        // result still carries a lineage for each list entry.
        if (row.target_as_tool) tools = {target, target};
        const auto result = face_boolean::combine(model, target, tools, row.operation);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        EXPECT_EQ(result->faces, std::vector{target});
        EXPECT_EQ(result->target_lineage.faces, (fixtures::face_lineage(target, {target}).faces));
        ASSERT_EQ(result->tool_lineages.size(), tools.size());
        for (const auto& lineage : result->tool_lineages) EXPECT_EQ(lineage, result->target_lineage);
        // An unchanged revision is the evidence that no edit was committed, and callers who watch
        // revisions see nothing happen.
        EXPECT_EQ(model.revision(), before);
        expect_valid(model, 1);
    }
}

TEST(FaceBooleanCombine, CutByTheTargetRemovesEveryOperandFace) {
    for (const bool with_other : {false, true}) {
        SCOPED_TRACE(with_other ? "cut(A, [B, A])" : "cut(A, [A])");
        model::Model model;
        // The bystander is never passed to combine, so it must survive even though the cut removes
        // every face that was passed.
        const FaceKey bystander = fixtures::copy_face_into(model, fixtures::square(20.0, 0.0, 1.0));
        const FaceKey target = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 2.0));
        const FaceKey other = fixtures::copy_face_into(model, fixtures::square(1.0, 1.0, 2.0));
        std::vector<FaceKey> tools = {target};
        if (with_other) tools = {other, target};
        const auto result = face_boolean::combine(model, target, tools, Cut);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        EXPECT_TRUE(result->faces.empty());
        EXPECT_TRUE(result->target_lineage.faces.empty());
        EXPECT_EQ(model.faces().get(target), nullptr);
        // The other square is consumed only when it is listed as a tool. In the first pass it is
        // just another face of the model and must stay.
        EXPECT_EQ(model.faces().get(other) != nullptr, !with_other);
        EXPECT_NE(model.faces().get(bystander), nullptr);
        // With both squares as operands the bystander is left alone, one face; with the target as
        // the sole tool the bystander and the other square remain, two faces.
        expect_valid(model, with_other ? 1 : 2);
    }
}

TEST(FaceBooleanCombine, GivesARepeatedToolACopyOfItsOperandsLineage) {
    Scene scene({fixtures::square(5.0, 0.0, 2.0)});
    const FaceKey tool = scene.tools[0];
    // The same key now fills two tool slots but is one operand. The fuse must not count the face
    // twice, yet both slots need a lineage, and the two have to be equal.
    scene.tools.push_back(tool);
    const auto result = scene.combine(Fuse);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(result->faces, (std::vector{scene.target, tool}));
    ASSERT_EQ(result->tool_lineages.size(), 2u);
    EXPECT_EQ(result->tool_lineages[0].faces, (fixtures::face_lineage(tool, {tool}).faces));
    EXPECT_EQ(result->tool_lineages[1], result->tool_lineages[0]);
    expect_valid(scene.model, 2);
}

// Nothing lies in both squares, so an empty result counts as success and not as an error. Both
// operands are consumed all the same, which leaves the model with no faces.
TEST(FaceBooleanCombine, DisjointFacesIntersectToNothing) {
    Scene scene({fixtures::square(5.0, 0.0, 2.0)});
    const auto result = scene.combine(Intersect);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_TRUE(result->faces.empty());
    EXPECT_TRUE(result->target_lineage.faces.empty());
    ASSERT_EQ(result->tool_lineages.size(), 1u);
    EXPECT_TRUE(result->tool_lineages[0].faces.empty());
    expect_valid(scene.model, 0);
}

TEST(FaceBooleanCombine, DisjointFacesFuseInKeyOrderEachInItsLineage) {
    model::Model model;
    // Copied before the target so that it gets the smaller key, although it is passed as a tool.
    const FaceKey low = fixtures::copy_face_into(model, fixtures::square(-5.0, 0.0, 1.0));
    const FaceKey target = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 2.0));
    const FaceKey high = fixtures::copy_face_into(model, fixtures::square(5.0, 0.0, 2.0));
    // The tools are listed high first, against key order, to separate two rules: the result's
    // faces are sorted by key, giving low, target, high, while tool_lineages keeps the caller's
    // order, giving high, then low.
    const std::vector tools = {high, low};
    const auto result = face_boolean::combine(model, target, tools, Fuse);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(result->faces, (std::vector{low, target, high}));
    EXPECT_EQ(result->target_lineage.faces, (fixtures::face_lineage(target, {target}).faces));
    ASSERT_EQ(result->tool_lineages.size(), 2u);
    EXPECT_EQ(result->tool_lineages[0].faces, (fixtures::face_lineage(high, {high}).faces));
    EXPECT_EQ(result->tool_lineages[1].faces, (fixtures::face_lineage(low, {low}).faces));
    expect_valid(model, 3);
}

// The target [0, 1]^2 and the tool [-2, 1] x [-1, 2] as if cut from two
// larger faces: the target's other fragment [1, 2] x [0, 1], the tool's
// fragment over the target and its L-shaped rest.
struct CutFragments {
    // The pieces are separate copies laid edge to edge, so neighbours share positions but no
    // topological edge. The key of the target and that of the tool each stand for the fragment
    // that kept the operand's original key after a split.
    model::Model model;
    FaceKey target;
    FaceKey outer_fragment;
    FaceKey tool;
    FaceKey tool_rest;

    CutFragments() {
        target = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 1.0));
        outer_fragment = fixtures::copy_face_into(model, fixtures::square(1.0, 0.0, 1.0));
        tool = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 1.0));
        // The outline is the 3 x 3 square with the unit square over the target notched out of its
        // right side, so its area is 9 - 1 = 8.
        tool_rest = fixtures::copy_face_into(model, fixtures::flat_polygon({{-2.0, -1.0, 0.0},
                                                                            {1.0, -1.0, 0.0},
                                                                            {1.0, 0.0, 0.0},
                                                                            {0.0, 0.0, 0.0},
                                                                            {0.0, 1.0, 0.0},
                                                                            {1.0, 1.0, 0.0},
                                                                            {1.0, 2.0, 0.0},
                                                                            {-2.0, 2.0, 0.0}}));
    }

    // Replaces the stage that would compute intersections: it reports ready-made fragments for
    // each operand. The lineages must come in operand order, the target first and then the tool,
    // because they are matched by position.
    face_boolean::Arrange arrangement() const {
        return fixtures::fixed_arrangement({fixtures::face_lineage(target, {target, outer_fragment}),
                                            fixtures::face_lineage(tool, {tool, tool_rest})});
    }
};

TEST(FaceBooleanRun, MovesTheTargetKeyToTheSmallestKeptFragment) {
    CutFragments scene;
    const std::vector tools = {scene.tool};
    // The tool covers the fragment [0, 1]^2, which drops out, and leaves [1, 2] x [0, 1]. That
    // survivor started under another key, so the target's key has to be moved onto it.
    const auto result = face_boolean::combine(scene.model, scene.target, tools, Cut, scene.arrangement());
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(result->faces, std::vector{scene.target});
    // The key now names the kept fragment's region.
    const auto measured = fixtures::area_of(scene.model, result->faces);
    // Area alone cannot show the move, since both target fragments measure 1. The centroid can: x
    // = 1.5 is the outer fragment, while the dropped one would give 0.5.
    EXPECT_NEAR(measured.amount, 1.0, 1e-9);
    EXPECT_NEAR(measured.centroid.x, 1.5, 1e-9);
    EXPECT_NEAR(measured.centroid.y, 0.5, 1e-9);
    EXPECT_EQ(result->target_lineage.faces, (fixtures::face_lineage(scene.target, {scene.target}).faces));
    ASSERT_EQ(result->tool_lineages.size(), 1u);
    EXPECT_TRUE(result->tool_lineages[0].faces.empty());
    // The fragment's region lives on under the target's key, so its former key must no longer
    // resolve; otherwise the region would be held twice.
    EXPECT_EQ(scene.model.faces().get(scene.outer_fragment), nullptr);
    EXPECT_EQ(scene.model.faces().get(scene.tool_rest), nullptr);
    EXPECT_FALSE(scene.model.has_active_transaction());
    expect_valid(scene.model, 1);
}

TEST(FaceBooleanRun, KeepsEveryTargetFragmentOfAFuse) {
    CutFragments scene;
    const std::vector tools = {scene.tool};
    const auto result = face_boolean::combine(scene.model, scene.target, tools, Fuse, scene.arrangement());
    ASSERT_TRUE(result.has_value()) << result.error().display();
    // The tool's fragment over the target goes; nothing to sew without
    // sections.
    EXPECT_EQ(result->faces, (std::vector{scene.target, scene.outer_fragment, scene.tool_rest}));
    EXPECT_EQ(result->target_lineage.faces,
              (fixtures::face_lineage(scene.target, {scene.target, scene.outer_fragment}).faces));
    ASSERT_EQ(result->tool_lineages.size(), 1u);
    // The tool's lineage still starts from the tool's original key, even though that face has been
    // removed and its remaining region goes by a different key.
    EXPECT_EQ(result->tool_lineages[0].faces, (fixtures::face_lineage(scene.tool, {scene.tool_rest}).faces));
    EXPECT_EQ(scene.model.faces().get(scene.tool), nullptr);
    const auto measured = fixtures::area_of(scene.model, result->faces);
    // The sum is 1 + 1 for the target's fragments and 8 for the notched rest. Had the tool's copy
    // over the target been kept as well, the total would be 11.
    EXPECT_NEAR(measured.amount, 10.0, 1e-9);
    expect_valid(scene.model, 3);
}

TEST(FaceBooleanRun, RefusesASectionWhoseSidesOfferUnequalEdges) {
    CutFragments scene;
    const auto before = scene.model.revision();
    // The edges come from the target and the tool's rest, both of which a fuse keeps, so the
    // section has kept faces on its two sides and the unequal counts are what gets refused.
    const auto target_edges = model::views::Face(scene.model, scene.target, false).edges();
    const auto rest_edges = model::views::Face(scene.model, scene.tool_rest, false).edges();
    // Inputs and edge lists are paired by position: two edges belong to the target, one to
    // tools[0]. The span id 3 has no further role than to reappear in the message.
    BooleanSection section{{BooleanInput::target(), BooleanInput::tool(0)},
                           {std::vector{target_edges[0].core().key(), target_edges[1].core().key()},
                            std::vector{rest_edges[0].core().key()}},
                           IntersectionSpanId{3}};
    // Wraps the fixed arrangement and appends the section, so the fragments stay those of the
    // earlier tests and the section is the single difference.
    const auto arrange = [&](model::edit::ModelEdit& edit, std::span<const Operand<BooleanOperand>> operands,
                             const BooleanOptions& options, const BooleanTolerances& tolerances) {
        auto arrangement = scene.arrangement()(edit, operands, options, tolerances);
        arrangement->sections.push_back(section);
        return arrangement;
    };
    const std::vector tools = {scene.tool};
    const auto result = face_boolean::combine(scene.model, scene.target, tools, Fuse, arrange);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), "span IntersectionSpanId(3) has 2 first-side and 1 second-side boundary edges");
    // The arrangement stage is handed a ModelEdit, so the failure arises with an edit under way.
    // The equal revision and the four faces below show that it was undone.
    EXPECT_EQ(scene.model.revision(), before);
    expect_valid(scene.model, 4);
}

TEST(FaceBooleanRun, RollsBackAStageError) {
    CutFragments scene;
    // The clone keeps the face count and revision from before the call, so the check does not
    // depend on numbers written into the test.
    const auto before = scene.model.clone();
    const std::vector tools = {scene.tool};
    // A fragment that the model does not hold.
    const auto arrange = fixtures::fixed_arrangement(
        {fixtures::face_lineage(scene.target, {scene.target}), fixtures::face_lineage(scene.tool, {FaceKey{30, 1}})});
    const auto result = face_boolean::combine(scene.model, scene.target, tools, Cut, arrange);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), "Boolean cell Face(FaceKey(30v1)) has no geometric payload");
    EXPECT_EQ(scene.model.faces().size(), before.faces().size());
    EXPECT_EQ(scene.model.revision(), before.revision());
    expect_valid(scene.model, 4);
}

TEST(FaceBooleanLineage, ListsAFusedFaceUnderEveryInputItAbsorbed) {
    // The map goes from a result face to the operand faces it came from, each as an operand index
    // and a source face. lineages_of turns this round, into one lineage per operand that leads
    // from source face to result faces.
    face_boolean::FaceOrigins origins;
    origins[FaceKey{4, 1}] = {{0, FaceKey{1, 1}}, {1, FaceKey{2, 1}}};
    origins[FaceKey{6, 1}] = {{1, FaceKey{2, 1}}};
    // Face 8 has no entry in the map and so appears in no lineage. Face 4 has two origins and is
    // listed under both operands; face 6 joins it under operand 1.
    const std::vector faces = {FaceKey{4, 1}, FaceKey{6, 1}, FaceKey{8, 1}};
    const auto lineages = face_boolean::lineages_of(origins, faces, 2);
    ASSERT_EQ(lineages.size(), 2u);
    EXPECT_EQ(lineages[0].faces, (fixtures::face_lineage(FaceKey{1, 1}, {FaceKey{4, 1}}).faces));
    EXPECT_EQ(lineages[1].faces, (fixtures::face_lineage(FaceKey{2, 1}, {FaceKey{4, 1}, FaceKey{6, 1}}).faces));
    EXPECT_TRUE(lineages[0].edges.empty());
    EXPECT_TRUE(lineages[0].vertices.empty());

    // With one operand the valid index is 0, yet the origins mention index 1. This breaks an
    // internal rule and not a user's input, hence an exception instead of a BooleanError.
    EXPECT_THROW((void)face_boolean::lineages_of(origins, faces, 1), support::InternalFailure);
}

TEST(FaceBooleanNoFace, HandsOutEmptyLineagesPerInput) {
    // The list holds a repeat and the target itself, so there are two distinct faces behind three
    // tool entries. The result still owes three tool lineages, one per entry.
    const std::vector tools = {FaceKey{2, 1}, FaceKey{2, 1}, FaceKey{1, 1}};
    const auto operands = Operands<FaceKey>::collect(FaceKey{1, 1}, tools);
    const auto tolerances = *BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), 1.0);
    const auto result = face_boolean::no_face(operands, Cut, BooleanDiagnostics::fresh(tolerances));
    EXPECT_TRUE(result.faces.empty());
    EXPECT_EQ(result.tool_lineages.size(), 3u);
    EXPECT_EQ(result.operation, Cut);
    EXPECT_TRUE(result.target_lineage.faces.empty());
}

}  // namespace
}  // namespace vorel::builders::boolean

namespace vorel::builders::boolean {
namespace {

// Faces of one model through the whole face Boolean, arrangement included.
struct EndToEndRow {
    // Area and centroid together describe the expected region without naming its edges or corners,
    // so a row stays valid however the boundary happens to be divided.
    const char* name;
    BooleanOperation operation;
    std::vector<modeling::FaceShape> tools;
    std::size_t faces;
    double area;
    geometry::Point3 centroid;
};

TEST(FaceBooleanEndToEnd, CombinesOverlappingSquares) {
    std::vector<EndToEndRow> rows;
    // The squares [0, 2]^2 and [1, 3]^2 share a unit square, so the area is 4 + 4 - 1 = 7. The
    // union is symmetric about the middle of that overlap, which puts the centroid at 1.5.
    rows.push_back({"fuse of squares overlapping by 1 x 1", Fuse, {}, 1, 7.0, {1.5, 1.5, 0.0}});
    rows.back().tools.push_back(fixtures::square(1.0, 1.0, 2.0));
    rows.push_back({"fuse with a tool facing the other way", Fuse, {}, 1, 7.0, {1.5, 1.5, 0.0}});
    rows.back().tools.push_back(
        fixtures::polygon({{1.0, 1.0, 0.0}, {1.0, 3.0, 0.0}, {3.0, 3.0, 0.0}, {3.0, 1.0, 0.0}}));
    rows.push_back({"intersect of squares overlapping by 1 x 1", Intersect, {}, 1, 1.0, {1.5, 1.5, 0.0}});
    rows.back().tools.push_back(fixtures::square(1.0, 1.0, 2.0));
    // The centroid is the square's moment less that of the removed corner, over the area left: (4
    // * 1 - 1 * 1.5) / 3 = 5/6 on both axes.
    rows.push_back({"cut by a square over a corner", Cut, {}, 1, 3.0, {5.0 / 6.0, 5.0 / 6.0, 0.0}});
    rows.back().tools.push_back(fixtures::square(1.0, 1.0, 2.0));
    // The tool begins at x = 1.5 and overshoots the target on three sides. What is left is [0,
    // 1.5] x [0, 2], with area 3 and its centre at (0.75, 1).
    rows.push_back({"cut by a square across a side", Cut, {}, 1, 3.0, {0.75, 1.0, 0.0}});
    rows.back().tools.push_back(
        fixtures::flat_polygon({{1.5, -1.0, 0.0}, {3.0, -1.0, 0.0}, {3.0, 3.0, 0.0}, {1.5, 3.0, 0.0}}));
    // Whichever half keeps the target's key after the split, the result
    // carries it.
    rows.push_back({"cut by a tool over the left half", Cut, {}, 1, 2.0, {1.5, 1.0, 0.0}});
    rows.back().tools.push_back(
        fixtures::flat_polygon({{-1.0, -1.0, 0.0}, {1.0, -1.0, 0.0}, {1.0, 3.0, 0.0}, {-1.0, 3.0, 0.0}}));
    rows.push_back({"cut by a tool over the right half", Cut, {}, 1, 2.0, {0.5, 1.0, 0.0}});
    rows.back().tools.push_back(
        fixtures::flat_polygon({{1.0, -1.0, 0.0}, {3.0, -1.0, 0.0}, {3.0, 3.0, 0.0}, {1.0, 3.0, 0.0}}));
    // An intersection keeps what lies in the target and in both tools: [1, 3]^2 and [0.5, 1.5]^2
    // leave [1, 1.5]^2, with area 0.25.
    rows.push_back({"intersect with two tools", Intersect, {}, 1, 0.25, {1.25, 1.25, 0.0}});
    rows.back().tools.push_back(fixtures::square(1.0, 1.0, 2.0));
    rows.back().tools.push_back(fixtures::square(0.5, 0.5, 1.0));
    rows.push_back({"fuse with a tool inside", Fuse, {}, 1, 4.0, {1.0, 1.0, 0.0}});
    rows.back().tools.push_back(fixtures::square(0.5, 0.5, 1.0));
    // Tools whose boundary runs along the target's: the kept side of such a
    // seam is the result's own boundary.
    rows.push_back({"fuse with an equal copy", Fuse, {}, 1, 4.0, {1.0, 1.0, 0.0}});
    rows.back().tools.push_back(fixtures::square(0.0, 0.0, 2.0));
    rows.push_back({"intersect with an equal copy", Intersect, {}, 1, 4.0, {1.0, 1.0, 0.0}});
    rows.back().tools.push_back(fixtures::square(0.0, 0.0, 2.0));
    rows.push_back({"fuse with a tool inside on part of a side", Fuse, {}, 1, 4.0, {1.0, 1.0, 0.0}});
    rows.back().tools.push_back(
        fixtures::flat_polygon({{0.5, 0.0, 0.0}, {1.5, 0.0, 0.0}, {1.5, 1.0, 0.0}, {0.5, 1.0, 0.0}}));
    // The removed unit square touches the side y = 0 and has its centre at y = 0.5, so the
    // remaining centroid is at y = (4 * 1 - 1 * 0.5) / 3 = 3.5 / 3.
    rows.push_back({"cut by a tool inside on part of a side", Cut, {}, 1, 3.0, {1.0, 3.5 / 3.0, 0.0}});
    rows.back().tools.push_back(
        fixtures::flat_polygon({{0.5, 0.0, 0.0}, {1.5, 0.0, 0.0}, {1.5, 1.0, 0.0}, {0.5, 1.0, 0.0}}));
    // The tool [0, 2] x [1, 3] runs along the target's left and right sides and goes on above it,
    // so the cut leaves the lower half, [0, 2] x [0, 1].
    rows.push_back({"cut by the upper half's copy", Cut, {}, 1, 2.0, {1.0, 0.5, 0.0}});
    rows.back().tools.push_back(fixtures::square(0.0, 1.0, 2.0));
    // Two tools inside the target that overlap each other: the second
    // crosses the hole the first leaves, from that hole back to it. The
    // squares A and B of side 1 share the square C of side 0.75; the cut's
    // centroid is the target's moment less those of A and B plus C's.
    const double union_area = 1.0 + 1.0 - 0.5625;
    // The x moments are 1.0 for A, centred at x = 1, and 0.75 for B, centred at x = 0.75; C,
    // centred at 0.875, is subtracted because both include it. A and B mirror each other across y
    // = x, so the same value serves for the y coordinate.
    const double union_moment = 1.0 * 1.0 + 0.75 * 1.0 - 0.875 * 0.5625;
    const double left = (4.0 - union_moment) / (4.0 - union_area);
    const std::vector overlapping = {fixtures::square(0.5, 0.25, 1.0), fixtures::square(0.25, 0.5, 1.0)};
    rows.push_back(
        {"cut by two tools overlapping each other", Cut, overlapping, 1, 4.0 - union_area, {left, left, 0.0}});
    rows.push_back({"fuse with two tools overlapping each other", Fuse, overlapping, 1, 4.0, {1.0, 1.0, 0.0}});
    rows.push_back(
        {"common of two tools overlapping each other", Intersect, overlapping, 1, 0.5625, {0.875, 0.875, 0.0}});
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // combine consumes the tools and reshapes the target, so a row gets a model of its own.
        Scene scene(row.tools);
        const auto result = scene.combine(row.operation);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        ASSERT_EQ(result->faces.size(), row.faces);
        // A caller holding the target's key must still find the result there. This holds for an
        // intersection too, although the region is equally part of the tool.
        EXPECT_EQ(result->faces.front(), scene.target);
        const auto measured = fixtures::area_of(scene.model, result->faces);
        EXPECT_NEAR(measured.amount, row.area, 1e-9);
        // The centroid tells apart regions of equal area: cutting away the left or the right half
        // leaves 2.0 either way, but with x at 1.5 or at 0.5.
        EXPECT_NEAR(measured.centroid.x, row.centroid.x, 1e-9);
        EXPECT_NEAR(measured.centroid.y, row.centroid.y, 1e-9);
        EXPECT_NEAR(measured.centroid.z, row.centroid.z, 1e-9);
        // One face in the whole model means that the tools and the discarded pieces are gone, not
        // merely left out of the result.
        expect_valid(scene.model, row.faces);
    }
}

// A square of 4 with a hole [1, 3] x [0.5, 2.5], and tools whose boundary
// crosses the hole's rim: the section runs from the hole back to it. The
// cut and the common are one face each; the fuse covers the target and the
// tool's part over the hole.
TEST(FaceBooleanEndToEnd, CutsAHoledTargetAlongSectionsFromItsHole) {
    constexpr double pi = std::numbers::pi;
    const auto frame = geometry::dim3::Frame::xyz();
    const std::vector<geometry::Point3> outer = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const std::vector<std::vector<geometry::Point3>> holes = {{{1, 0.5, 0}, {3, 0.5, 0}, {3, 2.5, 0}, {1, 2.5, 0}}};
    const auto holed = modeling::polygon_with_holes_with(frame, outer, holes);
    ASSERT_TRUE(holed.has_value());
    const auto disc = modeling::circle_with(frame.moved(geometry::Rigid::translation_by({3, 2.5, 0})), 0.5);
    ASSERT_TRUE(disc.has_value());
    struct Row {
        const char* name;
        modeling::FaceShape tool;
        // The tools lie inside the outer square, so subtracting this part from the whole area
        // gives the overlap with the target. For the first tool, [0.5, 2.5] x [1, 3], the part
        // over the hole is 1.5 * 1.5 = 2.25.
        double inside_hole;  // the tool's area over the hole
        double area;         // the tool's whole area
    };
    const Row rows[] = {
        {"square over the hole's corner", fixtures::square(0.5, 1.0, 2.0), 2.25, 4.0},
        {"square over the hole's side", fixtures::square(2.5, 1.0, 1.0), 0.5, 1.0},
        {"disc centred on the hole's corner", *disc, pi / 16, pi / 4},
    };
    const double target = 16.0 - 4.0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double common = row.area - row.inside_hole;
        // The fuse gains only what fills the hole, since the rest of the tool already lies on the
        // target. For the first tool the overlap is 4 - 2.25 = 1.75, so the cut gives 10.25, the
        // common 1.75 and the fuse 14.25.
        const std::pair<BooleanOperation, double> expected[] = {{Cut, target - common},
                                                                {Intersect, common},
                                                                {Fuse, target + row.inside_hole}};
        for (const auto& [operation, area] : expected) {
            model::Model model;
            const FaceKey face = fixtures::copy_face_into(model, *holed);
            const std::vector tools = {fixtures::copy_face_into(model, row.tool)};
            const auto result = face_boolean::combine(model, face, tools, operation);
            ASSERT_TRUE(result.has_value()) << result.error().display();
            // A fuse is held to its area and a valid map here; the single-face requirement applies
            // to the cut and the common.
            if (operation != Fuse) {
                EXPECT_EQ(result->faces.size(), 1u);
            }
            EXPECT_NEAR(fixtures::area_of(model, result->faces).amount, area, 1e-9);
            EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
        }
    }
}

// `target` less the `drills` (one face), then combined with `tool` by
// `operation`: the result's area is `area`, and its map stays valid.
void expect_area_after_drilling(const modeling::FaceShape& target, const std::vector<modeling::FaceShape>& drills,
                                const modeling::FaceShape& tool, BooleanOperation operation, double area) {
    model::Model model;
    const FaceKey face = fixtures::copy_face_into(model, target);
    std::vector<FaceKey> drill_faces;
    for (const auto& drill : drills) drill_faces.push_back(fixtures::copy_face_into(model, drill));
    // The hole comes from a real cut and not from a polygon with holes, so the second combine
    // starts from whatever edges and keys the first one left behind.
    const auto drilled = face_boolean::combine(model, face, drill_faces, Cut);
    ASSERT_TRUE(drilled.has_value()) << drilled.error().display();
    // The next step takes the first face as the whole drilled target, which is right only if there
    // is just one. A failed assertion leaves this helper alone, so the caller goes on to its next
    // case.
    ASSERT_EQ(drilled->faces.size(), 1u);
    // The tool is copied after the drilling, so it is not in the model while the hole is being
    // cut.
    const std::vector tools = {fixtures::copy_face_into(model, tool)};
    const auto result = face_boolean::combine(model, drilled->faces.front(), tools, operation);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_NEAR(fixtures::area_of(model, result->faces).amount, area, 1e-9);
    EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
}

// A square of 4 less a disc of radius 1 about (2, 2), then cut again by
// tools over the hole's rim: a square beside the centre, whose section runs
// from the circle back to it and leaves the hole an arc of one edge, a bar
// from the outer side into the hole and one across it, whose overlap with
// the target falls into two parts. The part of the hole under a tool
// between x = -a and a about the centre, on one side of it, is
// a sqrt(1 - a^2) + asin a.
TEST(FaceBooleanEndToEnd, CutsADrilledTargetAgainAcrossTheHolesRim) {
    constexpr double pi = std::numbers::pi;
    // For a = 0.5 this is 0.4330 + 0.5236, about 0.957: the area between two parallel lines, from
    // the line through the centre out to the rim on one side.
    const auto half_band = [](double a) { return a * std::sqrt(1 - a * a) + std::asin(a); };
    const auto frame = geometry::dim3::Frame::xyz();
    const auto disc = modeling::circle_with(frame.moved(geometry::Rigid::translation_by({2, 2, 0})), 1.0);
    ASSERT_TRUE(disc.has_value());
    const auto bar = fixtures::flat_polygon({{1.5, -1, 0}, {2.5, -1, 0}, {2.5, 2, 0}, {1.5, 2, 0}});
    const auto slot = fixtures::flat_polygon({{1.5, -1, 0}, {2.5, -1, 0}, {2.5, 5, 0}, {1.5, 5, 0}});
    struct Row {
        const char* name;
        modeling::FaceShape tool;
        double inside_hole;  // the tool's area over the hole
        double within;       // the tool's area within the square
        double beyond;       // the tool's area beyond the square
    };
    // The square starts at x = 2.5, half a unit from the centre, so the 0.5 x 1 strip between is
    // taken off the half band, leaving about 0.457. The bar stops at the centre and covers one
    // half band; the slot passes right through and covers two.
    const Row rows[] = {
        {"square over the rim", fixtures::square(2.5, 1.5, 1.0), half_band(0.5) - 0.5, 1.0, 0.0},
        {"bar from the outer side into the hole", bar, half_band(0.5), 2.0, 1.0},
        {"bar across the hole", slot, 2 * half_band(0.5), 4.0, 2.0},
    };
    const double target = 16.0 - pi;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double common = row.within - row.inside_hole;
        // The part beyond the square enters the fuse alone, because cut and common never reach
        // outside the target. For the bar, the fuse is 16 - pi + 0.957 + 1, about 14.815.
        const std::pair<BooleanOperation, double> expected[] = {{Cut, target - common},
                                                                {Intersect, common},
                                                                {Fuse, target + row.inside_hole + row.beyond}};
        for (const auto& [operation, area] : expected) {
            expect_area_after_drilling(fixtures::square(0, 0, 4), {*disc}, row.tool, operation, area);
        }
    }
}

// A rectangle 6 x 4 less discs of radius 0.8 about (1.5, 2) and (4.5, 2),
// then cut again by bars of width w: from the side y = 0 into the first
// hole, from the first hole's centre to the second's, from side to side
// across both. Their sections run from the outer loop to a hole, between
// the holes, or both. The part of a disc under a bar between -w/2 and w/2
// about its centre, on one side of it, is a sqrt(r^2 - a^2) + r^2 asin(a/r)
// for a = w/2.
TEST(FaceBooleanEndToEnd, CutsATargetWithTwoHolesAlongSectionsBetweenItsLoops) {
    constexpr double pi = std::numbers::pi;
    constexpr double r = 0.8;
    // Valid while a does not exceed r, since asin is undefined beyond that. The widths below give
    // a = 0.5 and a = 0.3, both under 0.8, so the bar's long edges really cross the rims.
    const auto half_band = [&](double a) { return a * std::sqrt(r * r - a * a) + r * r * std::asin(a / r); };
    const auto frame = geometry::dim3::Frame::xyz();
    const auto disc_at = [&](double x) {
        const auto disc = modeling::circle_with(frame.moved(geometry::Rigid::translation_by({x, 2, 0})), r);
        // A fatal assertion cannot be used here, because it returns without a value and this
        // lambda has to return a face.
        EXPECT_TRUE(disc.has_value());
        return *disc;
    };
    const auto bar = [](double x0, double y0, double x1, double y1) {
        return fixtures::flat_polygon({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
    };
    struct Row {
        // An owning string, unlike the literals in the other tables, because the names are
        // assembled at run time and must outlive the loop that builds them.
        std::string name;
        modeling::FaceShape tool;
        double inside_holes;  // the tool's area over the holes
        double within;        // the tool's area within the rectangle
        double beyond;        // the tool's area beyond the rectangle
    };
    std::vector<Row> rows;
    for (const double w : {1.0, 0.6}) {
        const std::string of = " of width " + std::to_string(w);
        const double a = w / 2;
        rows.push_back(
            {"bar from the outer side into a hole" + of, bar(1.5 - a, -1, 1.5 + a, 2), half_band(a), 2 * w, w});
        // The bar runs from centre to centre, a length of 3, and covers the inner half of both
        // discs, hence two half bands. It stays within the rectangle, so nothing lies beyond.
        rows.push_back({"bar from hole to hole" + of, bar(1.5, 2 - a, 4.5, 2 + a), 2 * half_band(a), 3 * w, 0.0});
        // From x = -1 to 7 the bar is 8 long: 6 w within the rectangle and w past either end. It
        // crosses both discs completely, which makes four half bands.
        rows.push_back({"bar across both holes" + of, bar(-1, 2 - a, 7, 2 + a), 4 * half_band(a), 6 * w, 2 * w});
    }
    const double target = 24.0 - 2 * pi * r * r;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double common = row.within - row.inside_holes;
        // For the hole-to-hole bar of width 1, a half band is about 0.744, so the common is 3 -
        // 1.489, about 1.511, and the fuse adds the 1.489 that fills the holes.
        const std::pair<BooleanOperation, double> expected[] = {{Cut, target - common},
                                                                {Intersect, common},
                                                                {Fuse, target + row.inside_holes + row.beyond}};
        for (const auto& [operation, area] : expected) {
            expect_area_after_drilling(bar(0, 0, 6, 4), {disc_at(1.5), disc_at(4.5)}, row.tool, operation, area);
        }
    }
}

TEST(FaceBooleanEndToEnd, FusesEqualDiscsIntoOne) {
    const auto disc = modeling::circle_with(geometry::dim3::Frame::xyz(), 1.0);
    ASSERT_TRUE(disc.has_value());
    model::Model model;
    const FaceKey target = fixtures::copy_face_into(model, *disc);
    // The two boundaries coincide along the entire circle, so there is no crossing point to start
    // a section from. Expecting an area of pi and not 2 pi shows that one of the copies was
    // dropped.
    const std::vector tools = {fixtures::copy_face_into(model, *disc)};
    const auto result = face_boolean::combine(model, target, tools, Fuse);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_EQ(result->faces, std::vector{target});
    EXPECT_NEAR(fixtures::area_of(model, result->faces).amount, std::numbers::pi, 1e-9);
    expect_valid(model, 1);
}

TEST(FaceBooleanEndToEnd, CutsAHoleOutOfTheTarget) {
    model::Model model;
    const FaceKey target = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 4.0));
    const FaceKey tool = fixtures::copy_face_into(model, fixtures::square(1.0, 1.0, 2.0));
    const std::vector tools = {tool};
    const auto result = face_boolean::combine(model, target, tools, Cut);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_EQ(result->faces, std::vector{target});
    EXPECT_NEAR(fixtures::area_of(model, result->faces).amount, 12.0, 1e-9);
    const auto loops = model::views::Face(model, target, false).loops();
    // The tool lies strictly inside, so its outline becomes a second loop of the target instead of
    // altering the outer one. Both loops have four corners, and the area is 16 - 4 = 12.
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].vertices().size(), 4u);
    EXPECT_EQ(loops[1].vertices().size(), 4u);
    EXPECT_EQ(result->target_lineage.faces, (fixtures::face_lineage(target, {target}).faces));
    ASSERT_EQ(result->tool_lineages.size(), 1u);
    // Nothing of the tool's region survives a cut, so its lineage is empty even though its outline
    // now bounds the hole.
    EXPECT_TRUE(result->tool_lineages[0].faces.empty());
    EXPECT_EQ(model.faces().get(tool), nullptr);
    expect_valid(model, 1);
}

TEST(FaceBooleanEndToEnd, ListsAFusedFaceUnderBothInputs) {
    Scene scene({fixtures::square(1.0, 1.0, 2.0)});
    const auto& model = scene.model;
    const FaceKey target = scene.target;
    const FaceKey tool = scene.tools[0];
    const auto result = scene.combine(Fuse);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_EQ(result->faces, std::vector{target});
    EXPECT_EQ(result->target_lineage.faces, (fixtures::face_lineage(target, {target}).faces));
    ASSERT_EQ(result->tool_lineages.size(), 1u);
    // The merged face goes by the target's key, so the tool's lineage leads from the tool's old
    // key to the target. This is how a caller finds where the tool went.
    EXPECT_EQ(result->tool_lineages[0].faces, (fixtures::face_lineage(tool, {target}).faces));
    // One outer loop around the union's eight corners.
    const auto loops = model::views::Face(model, target, false).loops();
    ASSERT_EQ(loops.size(), 1u);
    // The eight are three corners of each square and the two crossings at (2, 1) and (1, 2). The
    // corners (2, 2) and (1, 1) fall inside the union and must disappear.
    EXPECT_EQ(loops[0].vertices().size(), 8u);
    // Counted over the whole model, so seam edges left inside the union, or sides still split at a
    // vertex that is no longer needed, would show up here.
    EXPECT_EQ(model.edges().size(), 8u);
    EXPECT_EQ(model.vertices().size(), 8u);
    expect_valid(model, 1);
}

}  // namespace
}  // namespace vorel::builders::boolean
