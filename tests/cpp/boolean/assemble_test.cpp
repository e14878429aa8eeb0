/*
 * Tests the stage of the solid Boolean that sews the kept faces into shells, heals them and
 * carries the merges into the lineage. Tests reach it by three routes: through the whole Boolean
 * with an arrangement found by matching edges, through the whole Boolean with its standard stages,
 * or by a direct call inside a transaction with a hand-written plan. A few call its helpers for
 * healing, edge incidence and key merging on their own. Successful results are judged by volume,
 * centroid, cell counts and lineage, failures by the error and by a model that matches its earlier
 * state. Keys of source cells are looked up before a Boolean runs, since the lineage is indexed by
 * them and the cells themselves may be gone afterwards.
 */
#include "boolean/assemble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "boolean/assemble_fixtures.h"
#include "boolean/boolean_fixtures.h"
#include "boolean/sew.h"
#include "boolean/solid_boolean.h"
#include "builders/edges/edge_split.h"
#include "builders/faces/polygon.h"
#include "geometry/dim3/surface.h"
#include "measure/solid_properties.h"
#include "model/incident_cells.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"
#include "topology/validation.h"

namespace vorel::builders::boolean {
namespace {

using fixtures::block;
using fixtures::CellCount;
using fixtures::cells_of;
using fixtures::cylinder;
using fixtures::Scene;
using fixtures::solid_view;
using geometry::Point3;
using model::Model;
using model::edit::ModelEdit;
using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using topology::VertexKey;

constexpr double pi = std::numbers::pi;

// Runs the full Boolean with the first solid as target and the rest as tools, replacing only the
// arrangement. The matching arrangement cuts nothing, so the shapes must already meet along whole
// edges or not touch at all. The scene needs at least one solid, because both the target and the
// start of the tool range are taken without a check.
std::expected<SolidBoolean, BooleanError> run_precut(Scene& scene, BooleanOperation operation,
                                                     BooleanOptions options = {}) {
    const std::vector<SolidKey> tools(scene.solids.begin() + 1, scene.solids.end());
    // The classification stays the real one, so which faces are kept or dropped is decided here as
    // in an ordinary Boolean; only the sections come from edge matching.
    return operations::boolean(scene.model, scene.solids.front(), tools, operation, std::move(options),
                               fixtures::precut_stages(assemble::run));
}

// One case with its expected outcome. The volume and centroid are worked out by hand from the
// shapes, and `dropped` counts operand faces that the lineage lists as left out of the result,
// before healing merges any others.
struct EndToEndRow {
    const char* name;
    std::vector<modeling::SolidShape> shapes;
    BooleanOperation operation;
    bool heal;
    double volume;
    Point3 centroid;
    CellCount cells;
    std::size_t dropped;
};

TEST(Assemble, SewsOperandsThatMeetAlongWholeFaces) {
    // Take the two unit blocks. Together they have 12 faces, 24 edges and 16 vertices. The fuse
    // drops both copies of the common square, leaving 10 faces, and sewing makes its four edge
    // pairs and four vertex pairs one each, leaving 20 edges and 12 vertices. Healing then merges
    // the coplanar pairs down to a plain box of 6, 12 and 8. The dropped count is 2 either way, so
    // merged faces are not counted as dropped.
    const std::vector<EndToEndRow> rows = {
        {"touching blocks fused and healed",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)},
         BooleanOperation::Fuse,
         true,
         2.0,
         {1.0, 0.5, 0.5},
         {6, 12, 8, 0},
         2},
        {"touching blocks fused without healing",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)},
         BooleanOperation::Fuse,
         false,
         2.0,
         {1.0, 0.5, 0.5},
         {10, 20, 12, 0},
         2},
        {"three blocks in a row fused",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1), block({2, 0, 0}, 1, 1, 1)},
         BooleanOperation::Fuse,
         true,
         3.0,
         {1.5, 0.5, 0.5},
         {6, 12, 8, 0},
         4},
        {"block cut by a touching block keeps the target",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)},
         BooleanOperation::Cut,
         true,
         1.0,
         {0.5, 0.5, 0.5},
         {6, 12, 8, 0},
         6},
        {"inner block cut out leaves a void",
         {block({0, 0, 0}, 4, 4, 4), block({1.5, 1.5, 1.5}, 1, 1, 1)},
         BooleanOperation::Cut,
         true,
         63.0,
         {2.0, 2.0, 2.0},
         {12, 24, 16, 1},
         0},
        {"inner block fused disappears",
         {block({0, 0, 0}, 4, 4, 4), block({1.5, 1.5, 1.5}, 1, 1, 1)},
         BooleanOperation::Fuse,
         true,
         64.0,
         {2.0, 2.0, 2.0},
         {6, 12, 8, 0},
         6},
        {"inner block intersected is all that stays",
         {block({0, 0, 0}, 4, 4, 4), block({1.5, 1.5, 1.5}, 1, 1, 1)},
         BooleanOperation::Intersect,
         true,
         1.0,
         {2.0, 2.0, 2.0},
         {6, 12, 8, 0},
         6},
        {"stacked cylinders fused along a closed section",
         {cylinder({0, 0, 0}, 1, 1), cylinder({0, 0, 1}, 1, 1)},
         BooleanOperation::Fuse,
         false,
         2.0 * pi,
         {0.0, 0.0, 1.0},
         {4, 3, 0, 0},
         2},
    };
    // Each row gets a fresh scene, because the Boolean consumes its operands and leaves only the
    // result in the model.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(row.shapes);
        BooleanOptions options;
        options.heal_result = row.heal;
        const auto result = run_precut(scene, row.operation, options);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const auto properties = measure::solid_volume_properties(scene.model, solid_view(scene.model, result->solid));
        ASSERT_TRUE(properties.has_value());
        EXPECT_NEAR(properties->amount, row.volume, 1e-6);
        EXPECT_LT(distance(properties->centroid, row.centroid), 1e-6);
        // The count also checks the map of the whole model, so a badly sewn result fails here even
        // when its numbers happen to match.
        EXPECT_EQ(cells_of(scene.model, result->solid), row.cells);
        EXPECT_EQ(result->lineage.dropped.size(), row.dropped);
        // The dropped list holds the keys the faces had in the operands, and these must no longer
        // resolve in the committed model.
        for (const FaceKey face : result->lineage.dropped) EXPECT_FALSE(scene.model.contains(face));
        EXPECT_EQ(scene.model.solids().size(), 1u);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean

namespace vorel::builders::boolean {
namespace {

using fixtures::edge_through;
using fixtures::face_through;

// The budgets are the same for every scene run through `assemble_scene`, since the policy and the
// 1.0 it is resolved with are fixed here and do not follow the size of the solids.
BooleanTolerances unit_budgets() {
    const auto budgets = BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), 1.0);
    EXPECT_TRUE(budgets.has_value());
    return *budgets;
}

// A step's Boolean error, or the commit's refusal (which carries none).
struct StepError {
    // Empty only when built from a `ModelEditError`. `assemble_scene` relies on this to tell a
    // refused commit from a step that failed with a Boolean error of its own.
    std::optional<BooleanError> error;

    explicit StepError(BooleanError failed) : error(std::move(failed)) {}
    explicit StepError(const model::edit::ModelEditError&) {}
};

// Runs the assembly of the scene's solids (the first the target) inside a
// transaction, with the precut arrangement and the plan that `plan` makes
// from the fragments; `prepare` may change the model first.
template <class Plan, class Prepare>
std::expected<SolidBoolean, BooleanError> assemble_scene(Scene& scene, BooleanOperation operation, Plan&& plan,
                                                         Prepare&& prepare) {
    // Returning an error from this body abandons the edit, which is why a test can run several
    // failing assemblies in a row on the same scene and compare the model with one earlier clone.
    auto result = scene.model.run_transaction([&](ModelEdit& edit) -> std::expected<SolidBoolean, StepError> {
        // This must come before the arrangement, so that edge matching, the plan and the assembly
        // all see the changed model.
        prepare(edit);
        const auto operands = Operands<SolidKey>::collect(scene.solids.front(),
                                                          std::span<const SolidKey>(scene.solids).subspan(1));
        // The arrangement takes the wider operand type while the context keeps plain solid keys.
        // Each key is wrapped with its input unchanged, so sections and fragments still refer to
        // the same target and tools as the context.
        std::vector<Operand<BooleanOperand>> widened;
        for (const auto& operand : operands.operands)
            widened.push_back({operand.input, BooleanOperand::of(operand.key)});
        const BooleanContext context{BooleanOptions{}, operands, unit_budgets(), operation};
        auto arrangement = fixtures::arrange_precut(edit, widened, context.options, context.tolerances);
        if (!arrangement) return std::unexpected(StepError(arrangement.error()));
        // The fragments are listed while the arrangement is still whole; the call below moves it
        // away, and both the plan and the assembly need the list.
        const auto fragments = fragment_list(arrangement->lineages);
        auto assembled = assemble::run(edit, context, fragments, std::move(*arrangement), plan(fragments));
        if (!assembled) return std::unexpected(StepError(std::move(assembled.error())));
        return std::move(*assembled);
    });
    if (result) return std::move(*result);
    // A refused commit means the assembly returned a result that the model would not take. That is
    // recorded as a test failure here, apart from whatever error the caller expects.
    EXPECT_TRUE(result.error().error.has_value()) << "the commit refused the assembly";
    // The fallback gives the caller some Boolean error to look at after a refused commit, when the
    // step itself has none.
    return std::unexpected(result.error().error.value_or(BooleanError::ValidationFailed{}));
}

// Sorts the face of every fragment into exactly one of the two lists, in fragment order. An empty
// `dropped` keeps everything. No classification takes part, so a test can build plans that leave a
// shell open or keep solids that do not touch.
SelectionPlan keep_all_but(std::span<const BoundaryFragment> fragments, std::span<const FaceKey> dropped) {
    SelectionPlan plan;
    for (const auto& fragment : fragments) {
        const bool drop = std::ranges::find(dropped, fragment.face) != dropped.end();
        (drop ? plan.dropped : plan.kept).push_back(fragment.face);
    }
    return plan;
}

// Four assemblies run in turn on two unit blocks with a gap between them, x from 0 to 1 and from 3
// to 4. Each must fail with its own error and leave the scene fit for the next.
TEST(Assemble, RefusesShellsThatAreOpenOrCannotBeMeasured) {
    Scene scene({block({0, 0, 0}, 1, 1, 1), block({3, 0, 0}, 1, 1, 1)});
    const Model before = scene.model.clone();
    // The points are the centres of the top faces at z = 1, so each lies well inside one face and
    // on no edge where two faces would match.
    const FaceKey far_face = face_through(scene.model, scene.solids[1], {3.5, 0.5, 1});
    const FaceKey near_face = face_through(scene.model, scene.solids[0], {0.5, 0.5, 1});
    const auto keep_all = [](std::span<const BoundaryFragment> fragments) { return keep_all_but(fragments, {}); };
    const auto as_is = [](ModelEdit&) {};
    // One face of the far block put on a plane that is not a number: its
    // shell cannot be measured, and must not pass for a void of the near one.
    const auto spoil_far_face = [&](ModelEdit& edit) {
        auto& surface = edit.model().edit_faces().get(far_face)->surface;
        // The pointer is used unchecked because a block has only planar faces. The plane is
        // copied, changed and stored back as the face's surface.
        auto plane = *surface.get_if<geometry::dim3::Plane>();
        plane.frame.origin.x = std::numeric_limits<double>::quiet_NaN();
        surface = plane;
    };

    // With all faces kept, both shells are closed and the only trouble is the far block's measure.
    // The expected error therefore wraps a `MeasureError`, not a count of solids.
    const auto unmeasured = assemble_scene(scene, BooleanOperation::Fuse, keep_all, spoil_far_face);
    ASSERT_FALSE(unmeasured.has_value());
    EXPECT_EQ(unmeasured.error().display(), "Boolean result failed validation");
    const auto* failed = unmeasured.error().get_if<BooleanError::ValidationFailed>();
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(std::holds_alternative<measure::MeasureError>(failed->error));

    // The same plan without the spoiled plane reaches the later count of solids. Getting this
    // other message also shows that the change made by the first run was rolled back.
    const auto measured = assemble_scene(scene, BooleanOperation::Fuse, keep_all, as_is);
    ASSERT_FALSE(measured.has_value());
    EXPECT_EQ(measured.error().display(), "regularized Boolean result has 2 disconnected solids");

    // Leaving out the near block's top face gives each of the four edges around it a single kept
    // face, with no coincident edge on the far block to pair with, so the near shell stays open.
    const auto open = assemble_scene(
        scene, BooleanOperation::Fuse,
        [&](std::span<const BoundaryFragment> fragments) { return keep_all_but(fragments, std::vector{near_face}); },
        as_is);
    ASSERT_FALSE(open.has_value());
    ASSERT_TRUE(open.error().is<BooleanError::OpenResultShell>());

    // Here the plan drops every fragment, so no shell can be built at all and the refusal must be
    // `EmptyResult` rather than an open shell.
    const auto empty = assemble_scene(
        scene, BooleanOperation::Intersect,
        [](std::span<const BoundaryFragment> fragments) {
            SelectionPlan plan;
            for (const auto& fragment : fragments) plan.dropped.push_back(fragment.face);
            return plan;
        },
        as_is);
    ASSERT_FALSE(empty.has_value());
    EXPECT_TRUE(empty.error().is<BooleanError::EmptyResult>());

    // One comparison after all four runs covers every one of them, as a change left by an earlier
    // failure would still show here.
    EXPECT_EQ(scene.model.topology(), before.topology());
    EXPECT_EQ(fixtures::cells_of(scene.model, scene.solids[1]), (CellCount{6, 12, 8, 0}));
}

// A shell can be closed edge for edge and still bound no volume, so closure alone is not enough
// for a result shell.
TEST(Assemble, RefusesAShellThatEnclosesNothing) {
    // The two discs on which stacked cylinders meet, kept alone, sew into a
    // closed shell of two coincident faces.
    Scene scene({cylinder({0, 0, 0}, 1, 1), cylinder({0, 0, 1}, 1, 1)});
    const Model before = scene.model.clone();
    // The point (0, 0, 1) is on the top disc of the lower cylinder and on the bottom disc of the
    // upper one. Looking it up per solid gives the two separate faces.
    const std::vector<FaceKey> discs = {face_through(scene.model, scene.solids[0], {0, 0, 1}),
                                        face_through(scene.model, scene.solids[1], {0, 0, 1})};
    // The plan is the reverse of what a fuse would choose: the two inner discs are kept and the
    // four outer faces dropped.
    const auto result = assemble_scene(
        scene, BooleanOperation::Fuse,
        [&](std::span<const BoundaryFragment> fragments) {
            SelectionPlan plan;
            for (const auto& fragment : fragments) {
                const bool disc = std::ranges::find(discs, fragment.face) != discs.end();
                (disc ? plan.kept : plan.dropped).push_back(fragment.face);
            }
            return plan;
        },
        [](ModelEdit&) {});
    ASSERT_FALSE(result.has_value());
    const auto* zero = result.error().get_if<BooleanError::ZeroVolumeShell>();
    ASSERT_NE(zero, nullptr) << result.error().display();
    // The error names a single face of the shell, and it must be the one with the smallest key, so
    // the report does not depend on which face the walk started from.
    EXPECT_EQ(zero->face, std::ranges::min(discs));
    EXPECT_EQ(scene.model.topology(), before.topology());
    EXPECT_EQ(fixtures::cells_of(scene.model, scene.solids[0]), (CellCount{3, 2, 0, 0}));
}

// Two unit blocks touching along x = 1, with the edges and faces the
// lineage tests follow.
struct TouchingFuse {
    // The scene has to stay the first member. Members are initialised in the order they are
    // declared, and the keys below are found by searching this scene.
    Scene scene{{block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)}};
    // The common square's edge at y = 0, z = 0.5 on each block.
    EdgeKey first_common = edge_through(scene.model, scene.solids[0], {1, 0, 0.5});
    // Lies at the same place as `first_common` but belongs to the other block; the two are
    // distinct edges until the assembly sews them.
    EdgeKey second_common = edge_through(scene.model, scene.solids[1], {1, 0, 0.5});
    // The bottom front edges, which healing joins.
    EdgeKey first_bottom = edge_through(scene.model, scene.solids[0], {0.5, 0, 0});
    EdgeKey second_bottom = edge_through(scene.model, scene.solids[1], {1.5, 0, 0});
    // The front faces, which healing merges, and the faces on x = 1.
    FaceKey first_front = face_through(scene.model, scene.solids[0], {0.5, 0, 0.5});
    FaceKey second_front = face_through(scene.model, scene.solids[1], {1.5, 0, 0.5});
    FaceKey first_common_face = face_through(scene.model, scene.solids[0], {1, 0.5, 0.5});
    FaceKey second_common_face = face_through(scene.model, scene.solids[1], {1, 0.5, 0.5});
    // The second block's vertex at (1, 0, 0). It is filled in by the constructor body because the
    // fixtures have a search by point for edges and faces but not for vertices.
    VertexKey second_corner;

    TouchingFuse() {
        for (const auto& vertex : solid_view(scene.model, scene.solids[1]).vertices()) {
            // Both blocks have a vertex at this point, but the loop walks only the second block,
            // so the first one's vertex cannot be picked up.
            if (distance(scene.model.vertices().get(vertex.key())->point, {1, 0, 0}) < 1e-12) {
                second_corner = vertex.key();
            }
        }
    }

    // The fuse with one more section naming the two bottom front edges,
    // which no pair takes since each has two kept faces.
    std::expected<SolidBoolean, BooleanError> fuse(bool heal) {
        BooleanOptions options;
        options.heal_result = heal;
        // Only the arrangement is replaced below. Classification and assembly remain those of the
        // precut stages, so the added section passes through the same code as the others.
        SolidBooleanStages stages = fixtures::precut_stages(assemble::run);
        stages.arrange = [this](ModelEdit& edit, std::span<const Operand<BooleanOperand>> operands,
                                const std::vector<OperandCells>&, const BooleanOptions& given,
                                const BooleanTolerances& tolerances) {
            auto arrangement = fixtures::arrange_precut(edit, operands, given, tolerances);
            if (arrangement) {
                // The four edges of the common square already give this pair sections numbered 0
                // to 3. This is the fifth; its number 9 repeats none of them, and being appended
                // last lets the healing test find it with `back()`.
                arrangement->sections.push_back({{BooleanInput::target(), BooleanInput::tool(0)},
                                                 {{{first_bottom}, {second_bottom}}},
                                                 IntersectionSpanId{9}});
            }
            return arrangement;
        };
        return operations::boolean(scene.model, scene.solids[0], std::vector{scene.solids[1]}, BooleanOperation::Fuse,
                                   options, stages);
    }
};

// Without healing, the only merges are those made by sewing: for coincident cells the lineage of
// both blocks must lead to one surviving cell, and all other cells keep their own keys.
TEST(Assemble, LineageWithoutHealingFollowsTheSewnMerges) {
    TouchingFuse blocks;
    const auto result = blocks.fuse(false);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const Model& model = blocks.scene.model;
    const auto& target = result->lineage.target;
    const auto& tool = result->lineage.tools.at(0);
    // A dropped face stays in the map with an empty list. It is not removed from the map, as `at`
    // would throw for a missing source.
    EXPECT_EQ(target.faces.at(blocks.first_common_face), std::vector<FaceKey>{});
    EXPECT_EQ(tool.faces.at(blocks.second_common_face), std::vector<FaceKey>{});
    EXPECT_EQ(target.faces.at(blocks.first_front), std::vector{blocks.first_front});
    EXPECT_EQ(target.edges.at(blocks.first_common), std::vector{blocks.first_common});
    // When the pair of common edges is sewn, the target's key survives, so the tool's edge now
    // leads to the target's edge.
    EXPECT_EQ(tool.edges.at(blocks.second_common), std::vector{blocks.first_common});
    // The two bottom edges only touch end to end at (1, 0, 0). Sewing does not join them, so the
    // tool's edge keeps its key even though a section names it.
    EXPECT_EQ(tool.edges.at(blocks.second_bottom), std::vector{blocks.second_bottom});
    const auto& corner = tool.vertices.at(blocks.second_corner);
    ASSERT_EQ(corner.size(), 1u);
    // The tool's corner was merged into another vertex, so its own key must not come back; the
    // distance check below confirms that the survivor is at the same point.
    EXPECT_NE(corner.front(), blocks.second_corner);
    EXPECT_LT(distance(model.vertices().get(corner.front())->point, {1, 0, 0}), 1e-12);
    // The sections keep the keys the arrangement gave them.
    EXPECT_EQ(result->lineage.sections.size(), 5u);
    EXPECT_EQ(fixtures::cells_of(model, result->solid), (CellCount{10, 20, 12, 0}));
}

// The same fuse as above, now healed. Cells merge a second time after sewing, so the lineage and
// the sections have to follow both rounds of merges.
TEST(Assemble, HealingCarriesItsMergesIntoLineageAndSections) {
    TouchingFuse blocks;
    const auto result = blocks.fuse(true);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const Model& model = blocks.scene.model;
    const auto& target = result->lineage.target;
    const auto& tool = result->lineage.tools.at(0);

    // The two front faces became one, named once by each.
    const auto& front = target.faces.at(blocks.first_front);
    ASSERT_EQ(front.size(), 1u);
    // Both lists must be equal and of length one: the merged face appears under the source face of
    // each block, and not twice under either.
    EXPECT_EQ(tool.faces.at(blocks.second_front), front);
    // The bottom front edges were joined; the section names the survivor.
    const auto& bottom = target.edges.at(blocks.first_bottom);
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_EQ(tool.edges.at(blocks.second_bottom), bottom);
    const auto joined = model::views::EdgeCore(model, bottom.front(), model.edges().get(bottom.front())->dart);
    // Each bottom edge has length 1, from x = 0 to 1 and from 1 to 2, so the joined edge must
    // measure 2. A survivor that kept only its old extent would measure 1.
    EXPECT_NEAR(joined.trimmed_curve().length(), 2.0, 1e-12);
    const auto& extra = result->lineage.sections.back();
    // The section named two different edges, one per operand. After the join, both sides must name
    // the same surviving edge.
    EXPECT_EQ(extra.edges[0], bottom);
    EXPECT_EQ(extra.edges[1], bottom);
    // The edges of the common square went with the merged faces.
    EXPECT_EQ(target.edges.at(blocks.first_common), std::vector<EdgeKey>{});
    EXPECT_EQ(tool.edges.at(blocks.second_common), std::vector<EdgeKey>{});
    // The bound stops one short of the end to leave out the added section. The remaining sections
    // belong to the common square, whose edges are gone, so they stay listed with both sides
    // empty.
    for (std::size_t i = 0; i + 1 < result->lineage.sections.size(); ++i) {
        EXPECT_TRUE(result->lineage.sections[i].edges[0].empty());
        EXPECT_TRUE(result->lineage.sections[i].edges[1].empty());
    }
    // Nothing that healing removed stays listed.
    for (const auto* lineage : {&target, &tool}) {
        // Only the values are tested. The sources are keys from before the Boolean and may well be
        // dead.
        for (const auto& [source, faces] : lineage->faces) {
            for (const FaceKey face : faces) EXPECT_TRUE(model.contains(face));
        }
        for (const auto& [source, edges] : lineage->edges) {
            for (const EdgeKey edge : edges) EXPECT_TRUE(model.contains(edge));
        }
        for (const auto& [source, vertices] : lineage->vertices) {
            for (const VertexKey vertex : vertices) EXPECT_TRUE(model.contains(vertex));
        }
    }
    EXPECT_EQ(fixtures::cells_of(model, result->solid), (CellCount{6, 12, 8, 0}));
}

// Calls healing and validation separately on a single block that has nothing to merge, to show
// what each does and does not take care of.
TEST(HealResult, ThatChangesNothingLeavesLineageAndValidationAlone) {
    Scene scene({block({0, 0, 0}, 1, 1, 1)});
    const SolidKey solid = scene.solids.front();
    const FaceKey top = face_through(scene.model, solid, {0.5, 0.5, 1});
    // This key is made up here and not taken from the block. It serves as a marker: if healing
    // pruned or rewrote the lineage without having merged anything, the entry would change.
    const EdgeKey stale{77, 1};
    const auto rolled_back = scene.model.run_transaction([&](ModelEdit& edit) -> std::expected<void, StepError> {
        // A turned face spoils the orientation, which healing does not see.
        faces::reverse_face_winding_edit(edit, top);
        Arrangement arrangement{{BooleanLineage{{}, {{stale, {stale}}}, {}}}, {}, {}};
        // Healing reports success on the spoiled solid, and the marker must still map to itself.
        const auto healed = assemble::heal_result(edit, solid, arrangement, 1e-9, 1e-9);
        EXPECT_TRUE(healed.has_value());
        EXPECT_EQ(arrangement.lineages.front().edges.at(stale), std::vector{stale});
        // Validation is what notices the turned face. Healing must not be taken as a sign that a
        // result is valid; the two calls are both needed.
        const auto validated = assemble::validate_result(edit.model(), solid);
        EXPECT_FALSE(validated.has_value());
        // The error only serves to abandon the transaction, so that the turned face is never
        // committed. Which Boolean error it is does not matter.
        return std::unexpected(StepError(BooleanError::EmptyResult{}));
    });
    EXPECT_FALSE(rolled_back.has_value());
    EXPECT_EQ(fixtures::cells_of(scene.model, solid), (CellCount{6, 12, 8, 0}));
}

}  // namespace
}  // namespace vorel::builders::boolean

namespace vorel::builders::boolean {
namespace {

modeling::SolidShape sphere(Point3 origin, double radius) {
    return *modeling::sphere_at_with(fixtures::frame_at(origin), radius);
}

// For the radii used below, 2 and 0.5, the volume 2 · pi² · major · minor² is 2 · pi² · 2 · 0.25 =
// pi², the amount taken off the block in its row.
modeling::SolidShape torus(Point3 origin, double major, double minor) {
    return *modeling::torus_at_with(fixtures::frame_at(origin), major, minor);
}

// Every cell that a lineage of `result` names is live in the committed model.
void expect_live_lineage(const Model& model, const SolidBoolean& result) {
    // Gathers the target's lineage and each tool's, so that one loop checks them alike. The keys
    // on the source side are left out, since operand cells need not outlive the Boolean.
    std::vector<const BooleanLineage*> lineages = {&result.lineage.target};
    for (const auto& tool : result.lineage.tools) lineages.push_back(&tool);
    for (const auto* lineage : lineages) {
        for (const auto& [source, faces] : lineage->faces) {
            for (const FaceKey face : faces) EXPECT_TRUE(model.contains(face)) << face.debug();
        }
        for (const auto& [source, edges] : lineage->edges) {
            for (const EdgeKey edge : edges) EXPECT_TRUE(model.contains(edge)) << edge.debug();
        }
        for (const auto& [source, vertices] : lineage->vertices) {
            for (const VertexKey vertex : vertices) EXPECT_TRUE(model.contains(vertex)) << vertex.debug();
        }
    }
}

// Covers the standard arrangement, classification, assembly and healing together, on operands that
// really cross as well as on ones that touch or contain each other.
TEST(Assemble, RunsSolidBooleansEndToEnd) {
    struct Row {
        const char* name;
        std::vector<modeling::SolidShape> shapes;
        BooleanOperation operation;
        double volume;
        Point3 centroid;
        CellCount cells;
    };
    // The cut cube's centroid on each axis: the cube has volume 8 and centre 1, the removed corner
    // volume 1 and centre 1.5, so (8 · 1 - 1 · 1.5) / 7 = 6.5 / 7.
    const double corner = 0.9285714285714286;
    const auto cube = [] { return block({0, 0, 0}, 2, 2, 2); };
    const auto moved_cube = [] { return block({1, 1, 1}, 2, 2, 2); };
    // The curved rows follow from half shapes. A half disc of radius 1 has its centroid 4 / (3 pi)
    // = 0.4244 from the axis, and a half ball 3 / 8 from its flat side. For the cylinder of radius
    // 0.5 and height 1 crossing the side x = 0, the half outside has volume pi / 8 and centroid x
    // = -2 / (3 pi), so it adds a moment of -1 / 12 to the block's 8. The stepped cylinder loses
    // pi / 2 centred at z = 0.5, giving z = (2 - 0.25) / 1.5.
    const std::vector<Row> rows = {
        {"overlapping blocks fused",
         {cube(), moved_cube()},
         BooleanOperation::Fuse,
         15,
         {1.5, 1.5, 1.5},
         {12, 30, 20, 0}},
        {"overlapping blocks cut",
         {cube(), moved_cube()},
         BooleanOperation::Cut,
         7,
         {corner, corner, corner},
         {9, 21, 14, 0}},
        {"overlapping blocks intersected",
         {cube(), moved_cube()},
         BooleanOperation::Intersect,
         1,
         {1.5, 1.5, 1.5},
         {6, 12, 8, 0}},
        {"blocks touching along a face fused",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)},
         BooleanOperation::Fuse,
         2,
         {1, 0.5, 0.5},
         {6, 12, 8, 0}},
        {"inner block cut out",
         {block({0, 0, 0}, 4, 4, 4), block({1.5, 1.5, 1.5}, 1, 1, 1)},
         BooleanOperation::Cut,
         63,
         {2, 2, 2},
         {12, 24, 16, 1}},
        {"block cut through",
         {cube(), block({0.5, 0.5, -1}, 1, 1, 4)},
         BooleanOperation::Cut,
         6,
         {1, 1, 1},
         {10, 24, 16, 0}},
        {"sphere cut by a block above its equator",
         {sphere({0, 0, 0}, 1), block({-2, -2, 0}, 4, 4, 2)},
         BooleanOperation::Cut,
         2 * pi / 3,
         {0, 0, -0.375},
         {2, 1, 0, 0}},
        {"plate cut by a cylinder",
         {block({-2, -2, 0}, 4, 4, 2), cylinder({0, 0, -1}, 1, 4)},
         BooleanOperation::Cut,
         32 - 2 * pi,
         {0, 0, 1},
         {7, 14, 8, 0}},
        {"cylinder halved by a block through its axis",
         {cylinder({0, 0, 0}, 1, 2), block({0, -2, -1}, 4, 4, 4)},
         BooleanOperation::Cut,
         pi,
         {-0.4244131815783876, 0, 1},
         {4, 6, 4, 0}},
        {"cylinder halved by a block through its seam vertices",
         {cylinder({0, 0, 0}, 1, 2), block({-2, 0, -1}, 4, 4, 4)},
         BooleanOperation::Cut,
         pi,
         {0, -0.4244131815783876, 1},
         {4, 6, 4, 0}},
        {"cylinder stepped by a block through its axis and half its height",
         {cylinder({0, 0, 0}, 1, 2), block({0, -2, -1}, 4, 4, 2)},
         BooleanOperation::Cut,
         1.5 * pi,
         {-0.4244131815783876 / 3, 0, 1.75 / 1.5},
         {5, 7, 4, 0}},
        {"cylinder and a block through its axis intersected",
         {cylinder({0, 0, 0}, 1, 2), block({0, -2, -1}, 4, 4, 4)},
         BooleanOperation::Intersect,
         pi,
         {0.4244131815783876, 0, 1},
         {4, 6, 4, 0}},
        {"block fused with a cylinder crossing its side",
         {block({0, 0, 0}, 2, 2, 2), cylinder({0, 1, 0.5}, 0.5, 1)},
         BooleanOperation::Fuse,
         8 + pi / 8,
         {(8 - 1.0 / 12) / (8 + pi / 8), 1, 1},
         {9, 18, 12, 0}},
        {"block notched by a cylinder crossing its side",
         {block({0, 0, 0}, 2, 2, 2), cylinder({0, 1, 0.5}, 0.5, 1)},
         BooleanOperation::Cut,
         8 - pi / 8,
         {(8 - 1.0 / 12) / (8 - pi / 8), 1, 1},
         {9, 18, 12, 0}},
        {"block fused with a cylinder as tall crossing its side",
         {block({0, 0, 0}, 2, 2, 2), cylinder({0, 1, 0}, 0.5, 2)},
         BooleanOperation::Fuse,
         8 + pi / 4,
         {(8 - 1.0 / 6) / (8 + pi / 4), 1, 1},
         {8, 18, 12, 0}},
        {"block fused with a cylinder through it crossing its side",
         {block({0, 0, 0}, 2, 2, 2), cylinder({0, 1, -1}, 0.5, 4)},
         BooleanOperation::Fuse,
         8 + 3 * pi / 4,
         {(8 - 1.0 / 6) / (8 + 3 * pi / 4), 1, 1},
         {10, 20, 12, 0}},
        {"plate cut by two cylinders at once",
         {block({-4, -2, 0}, 8, 4, 2), cylinder({-2, 0, -1}, 1, 4), cylinder({2, 0, -1}, 1, 4)},
         BooleanOperation::Cut,
         64 - 4 * pi,
         {0, 0, 1},
         {8, 16, 8, 0}},
        {"block and cylinder intersected",
         {cube(), cylinder({1, 1, 1}, 0.5, 2)},
         BooleanOperation::Intersect,
         pi / 4,
         {1, 1, 1.5},
         {3, 2, 0, 0}},
        {"cylinder cut out of a block",
         {block({-2, -2, -2}, 4, 4, 4), cylinder({0, 0, -1}, 1, 2)},
         BooleanOperation::Cut,
         64 - 2 * pi,
         {0, 0, 0},
         {9, 14, 8, 1}},
        // Faces without boundary turn with the dart their shell is read through.
        {"sphere cut out of a block",
         {block({-2, -2, -2}, 4, 4, 4), sphere({0, 0, 0}, 1)},
         BooleanOperation::Cut,
         64 - 4 * pi / 3,
         {0, 0, 0},
         {7, 12, 8, 1}},
        {"torus cut out of a block",
         {block({-4, -4, -2}, 8, 8, 4), torus({0, 0, 0}, 2, 0.5)},
         BooleanOperation::Cut,
         256 - pi * pi,
         {0, 0, 0},
         {7, 12, 8, 1}},
        {"sphere inside a block intersected",
         {block({-2, -2, -2}, 4, 4, 4), sphere({0, 0, 0}, 1)},
         BooleanOperation::Intersect,
         4 * pi / 3,
         {0, 0, 0},
         {1, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(row.shapes);
        const std::vector<SolidKey> tools(scene.solids.begin() + 1, scene.solids.end());
        // No stages are passed, so the defaults run, healing included: the touching blocks are
        // expected as a box with 6 faces, not 10.
        const auto result = operations::boolean(scene.model, scene.solids.front(), tools, row.operation,
                                                BooleanOptions{});
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const auto properties = measure::solid_volume_properties(scene.model, solid_view(scene.model, result->solid));
        ASSERT_TRUE(properties.has_value());
        // The allowance grows with the volume, from about 1e-9 for the smallest rows to about
        // 2.5e-7 for the block with the torus cut out.
        EXPECT_NEAR(properties->amount, row.volume, 1e-9 * row.volume + 1e-12);
        EXPECT_LT(distance(properties->centroid, row.centroid), 1e-9);
        EXPECT_EQ(scene.model.solids().size(), 1u);
        expect_live_lineage(scene.model, *result);
        EXPECT_EQ(fixtures::cells_of(scene.model, result->solid), row.cells);
    }
}

// Two tools that touch each other along a line inside the block, on
// opposite sides of it (one over x > 1, z > 2, the other over x < 1, z < 2,
// both over 1 < y < 2): cut at once, the block keeps the two other sides of
// that line, so its material meets itself there and bounds no manifold
// solid. The edges the two tools leave along the line end at vertices of
// their own, at the same points.
TEST(Assemble, RefusesACutThatTouchesItselfAlongALineInside) {
    // The cube spans 0 to 3 on each axis. The tools meet only on the line x = 1, z = 2 for y from
    // 1 to 2, which is wholly inside the cube.
    Scene scene({block({0, 0, 0}, 3, 3, 3), block({1, 1, 2}, 1, 1, 2), block({-1, 1, 1}, 2, 1, 1)});
    const std::vector<SolidKey> tools(scene.solids.begin() + 1, scene.solids.end());
    const auto result = operations::boolean(scene.model, scene.solids.front(), tools, BooleanOperation::Cut,
                                            BooleanOptions{});
    ASSERT_FALSE(result.has_value());
    // The error is nested and both levels matter: the shells did get built, and it was the
    // validation of the result that refused them, with `PinchedShell` as its reason.
    const auto* failed = result.error().get_if<BooleanError::ValidationFailed>();
    ASSERT_NE(failed, nullptr) << result.error().display();
    EXPECT_TRUE(std::holds_alternative<BooleanError::PinchedShell>(failed->error));
}

// A row of overlapping blocks fused in one Boolean heals into one box: the
// pieces of each long side merge into one face, the pieces of each long
// edge join into one edge, and every block's lineage follows the merges.
TEST(Assemble, HealsARowOfOverlappingBlocksIntoOneBox) {
    for (const int tools : {1, 3, 6}) {
        SCOPED_TRACE(std::to_string(tools) + " tools");
        std::vector<modeling::SolidShape> shapes;
        // Block k runs from 1.5k to 1.5k + 2, so neighbours overlap by 0.5. The loop includes
        // `tools` itself because block 0 is the target: one tool means two blocks.
        for (int k = 0; k <= tools; ++k) shapes.push_back(block({1.5 * k, 0, 0}, 2, 1, 1));
        Scene scene(shapes);
        // The last block starts at 1.5 · tools and is 2 long. With 3 tools the row ends at 4.5 + 2
        // = 6.5. The cross section is 1 by 1, so this is also the expected volume.
        const double length = 1.5 * tools + 2;
        // Per block: its top and front faces and its bottom front edge.
        std::vector<std::array<FaceKey, 2>> faces;
        std::vector<EdgeKey> edges;
        for (int k = 0; k <= tools; ++k) {
            const SolidKey solid = scene.solids[static_cast<std::size_t>(k)];
            // The points are taken at the middle of each block, 1.5k + 1. The neighbours reach
            // only to 1.5k + 0.5 and from 1.5k + 1.5, so the stretch tested is the block's own.
            // The keys must be read now, before the Boolean consumes the blocks.
            faces.push_back({face_through(scene.model, solid, {1.5 * k + 1, 0.5, 1}),
                             face_through(scene.model, solid, {1.5 * k + 1, 0, 0.5})});
            edges.push_back(edge_through(scene.model, solid, {1.5 * k + 1, 0, 0}));
        }
        const std::vector<SolidKey> tool_keys(scene.solids.begin() + 1, scene.solids.end());
        const auto result = operations::boolean(scene.model, scene.solids.front(), tool_keys, BooleanOperation::Fuse,
                                                BooleanOptions{});
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const Model& model = scene.model;
        EXPECT_EQ(fixtures::cells_of(model, result->solid), (CellCount{6, 12, 8, 0}));
        const auto properties = measure::solid_volume_properties(model, solid_view(model, result->solid));
        ASSERT_TRUE(properties.has_value());
        EXPECT_NEAR(properties->amount, length, 1e-9 * length);
        expect_live_lineage(model, *result);

        ASSERT_EQ(result->lineage.tools.size(), static_cast<std::size_t>(tools));
        // Block 0 is the target and block k is tool k - 1, so the checks below can walk the blocks
        // by position in the row.
        const auto lineage_of = [&](std::size_t k) -> const BooleanLineage& {
            return k == 0 ? result->lineage.target : result->lineage.tools[k - 1];
        };
        // Block 0's entries serve as the reference: each must be a single survivor, and every
        // other block has to lead to the same one.
        const auto& top = lineage_of(0).faces.at(faces[0][0]);
        const auto& front = lineage_of(0).faces.at(faces[0][1]);
        const auto& bottom = lineage_of(0).edges.at(edges[0]);
        ASSERT_EQ(top.size(), 1u);
        ASSERT_EQ(front.size(), 1u);
        ASSERT_EQ(bottom.size(), 1u);
        // The top and front faces meet at a right angle and must remain two faces. Without this
        // check, a lineage that sent everything to one face would pass the comparisons below.
        EXPECT_NE(top, front);
        for (std::size_t k = 1; k < faces.size(); ++k) {
            SCOPED_TRACE("block " + std::to_string(k));
            EXPECT_EQ(lineage_of(k).faces.at(faces[k][0]), top);
            EXPECT_EQ(lineage_of(k).faces.at(faces[k][1]), front);
            EXPECT_EQ(lineage_of(k).edges.at(edges[k]), bottom);
        }
        const auto joined = model::views::EdgeCore(model, bottom.front(), model.edges().get(bottom.front())->dart);
        // The joined edge must span the whole row, so that a survivor covering only some of the
        // pieces is noticed.
        EXPECT_NEAR(joined.trimmed_curve().length(), length, 1e-12 * length);
    }
}

TEST(Assemble, DropsBothCopiesOfTheFaceThatTouchingBlocksShare) {
    Scene scene({block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)});
    // The target's face comes first. The list is compared with a sorted one below, so this order
    // also has to be ascending by key.
    const std::vector<FaceKey> common = {fixtures::face_through(scene.model, scene.solids[0], {1, 0.5, 0.5}),
                                         fixtures::face_through(scene.model, scene.solids[1], {1, 0.5, 0.5})};
    const auto result = operations::boolean(scene.model, scene.solids[0], std::vector{scene.solids[1]},
                                            BooleanOperation::Fuse, BooleanOptions{});
    ASSERT_TRUE(result.has_value()) << result.error().display();
    // A copy is sorted because the order in which faces are dropped is not what this test is
    // about, only which ones they are.
    auto dropped = result->lineage.dropped;
    std::ranges::sort(dropped);
    EXPECT_EQ(dropped, common);
    // The list is empty because neither copy survives: the square is inside the fused solid, so
    // neither block's face may be led to the other's.
    EXPECT_EQ(result->lineage.target.faces.at(common[0]), std::vector<FaceKey>{});
    EXPECT_EQ(result->lineage.tools.at(0).faces.at(common[1]), std::vector<FaceKey>{});
    EXPECT_EQ(fixtures::cells_of(scene.model, result->solid), (CellCount{6, 12, 8, 0}));
}

// Unlike the direct assembly above, this goes through the public call, so the failure has to undo
// the work of all the stages.
TEST(Assemble, LeavesTheModelAsItWasWhenDisjointBlocksFail) {
    struct Row {
        const char* name;
        BooleanOperation operation;
        const char* message;
    };
    // Blocks with a gap between them fail either way, for opposite reasons: the fuse keeps both
    // and gets two solids, the intersection keeps nothing.
    const std::vector<Row> rows = {
        {"fuse", BooleanOperation::Fuse, "regularized Boolean result has 2 disconnected solids"},
        {"intersect", BooleanOperation::Intersect, "regularized Boolean result is empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene({block({0, 0, 0}, 1, 1, 1), block({3, 0, 0}, 1, 1, 1)});
        const Model before = scene.model.clone();
        const auto result = operations::boolean(scene.model, scene.solids[0], std::vector{scene.solids[1]},
                                                row.operation, BooleanOptions{});
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), row.message);
        // The revision is compared as well as the topology, so a failed Boolean must not even
        // count as a change to the model.
        EXPECT_EQ(scene.model.revision(), before.revision());
        EXPECT_EQ(scene.model.topology(), before.topology());
        EXPECT_EQ(fixtures::cells_of(scene.model, scene.solids[0]), (CellCount{6, 12, 8, 0}));
    }
}

}  // namespace
}  // namespace vorel::builders::boolean

namespace vorel::builders::boolean::assemble {
namespace {

// The faces around an edge, told apart by their 2-cells' representatives,
// come as the incidence walk lists them, for every dart: through seams,
// along the holes of a face with many loops, between sewn solids.
TEST(EdgeFaceKeys, ListTheFacesOfTheIncidenceWalkForEveryDart) {
    struct Row {
        const char* name;
        std::vector<modeling::SolidShape> shapes;
        // The Boolean run on the scene first, if any.
        std::optional<BooleanOperation> operation;
        // Matters only when `operation` is set. It is turned off for the touching blocks so that
        // the sewn edges between coplanar faces remain to be walked.
        bool heal = true;
    };
    const std::vector<Row> rows = {
        {"a cylinder with its seam", {cylinder({0, 0, 0}, 0.5, 1)}, std::nullopt},
        {"a plate with three holes",
         {block({0, 0, 0}, 6, 2, 1), cylinder({1, 1, -1}, 0.5, 3), cylinder({3, 1, -1}, 0.5, 3),
          cylinder({5, 1, -1}, 0.5, 3)},
         BooleanOperation::Cut},
        {"touching blocks fused without healing",
         {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)},
         BooleanOperation::Fuse,
         false},
        {"two solids side by side", {block({0, 0, 0}, 1, 1, 1), block({1, 0, 0}, 1, 1, 1)}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(row.shapes);
        if (row.operation) {
            BooleanOptions options;
            options.heal_result = row.heal;
            const std::vector<SolidKey> tools(scene.solids.begin() + 1, scene.solids.end());
            const auto result = operations::boolean(scene.model, scene.solids.front(), tools, *row.operation,
                                                    std::move(options));
            ASSERT_TRUE(result.has_value()) << result.error().display();
        }
        // Darts are taken as the numbers from 0 up to this count. A count of zero would let the
        // loop pass without testing anything, hence the check that follows.
        const std::size_t darts = scene.model.topology().dart_count();
        ASSERT_GT(darts, 0u);
        for (std::uint32_t d = 0; d < darts; ++d) {
            const topology::Dart dart{d};
            std::vector<FaceKey> expected;
            // The walk can meet the same face more than once around an edge. Repeats are dropped
            // and the first occurrence keeps its place, because the comparison below is by order
            // as well as content.
            for (const auto& incident : model::edge_faces(scene.model, dart)) {
                if (std::ranges::find(expected, incident.key) == expected.end()) expected.push_back(incident.key);
            }
            // Stops at the first dart that differs and names it, instead of reporting the same
            // mistake for a long run of darts.
            ASSERT_EQ(assemble::edge_face_keys(scene.model, dart), expected) << "dart " << d;
        }
    }
}

TEST(RemapKeys, FollowsChainsSortsAndStopsOnLoops) {
    const topology::EdgeKey a{1, 1}, b{2, 1}, c{3, 1}, d{4, 2};
    // The map sends a to b and b to c; c has no entry, which is what ends the walk. Resolving a
    // takes two steps, and d, which the map does not mention, resolves to itself.
    const MergeMap<topology::EdgeKey> chain = {{a, b}, {b, c}};
    EXPECT_EQ(resolve(a, chain), c);
    EXPECT_EQ(resolve(d, chain), d);

    std::vector<topology::EdgeKey> keys = {d, a, c, b};
    remap_keys(keys, chain);
    // The list d, a, c, b resolves to d, c, c, c. Sorting and removing repeats leaves c, d, so
    // three sources that merged into one edge are named once.
    EXPECT_EQ(keys, (std::vector{c, d}));
    // One key is resolved but never sorted away.
    std::vector<topology::EdgeKey> single = {a};
    remap_keys(single, chain);
    EXPECT_EQ(single, std::vector{c});

    // A map that loops ends the walk after as many steps as it has entries.
    const MergeMap<topology::EdgeKey> loop = {{a, b}, {b, a}};
    // With two entries the walk takes two steps, a to b to a, and returns where it stands. The
    // three-entry loop below likewise takes three steps and is back at a. The limit ensures that
    // the walk ends.
    EXPECT_EQ(resolve(a, loop), a);
    const MergeMap<topology::EdgeKey> longer = {{a, b}, {b, c}, {c, a}};
    EXPECT_EQ(resolve(a, longer), a);
}

}  // namespace
}  // namespace vorel::builders::boolean::assemble

namespace vorel::builders::boolean {
namespace {

// The cut faces that join a solid's void to its outer shell go with the
// solid when it becomes an operand; left behind, they would join the void
// to the outer shell of the result.
// Each result shell is created from the sheet that the model's sheet index
// gives its first face before the operands are taken apart: the outer shell
// and the void of a holed block fused with a block across its face, beside
// a cylinder that the Boolean does not touch.
TEST(Assemble, CreatesEachShellFromTheSheetOfItsFirstFace) {
    // The third block spans x from 3 to 5 and so crosses the face at x = 4, but stays clear of the
    // void, which ends at x = 2.5. The cylinder at x = 10 is never passed as an operand.
    Scene scene({block({0, 0, 0}, 4, 4, 4), block({1.5, 1.5, 1.5}, 1, 1, 1), block({3, 1, 1}, 2, 2, 2),
                 cylinder({10, 0, 0}, 1, 1)});
    // The first Boolean only prepares the operand: a solid with two shells, and therefore two
    // sheets to tell apart.
    const auto holed = operations::boolean(scene.model, scene.solids[0], std::vector{scene.solids[1]},
                                           BooleanOperation::Cut, BooleanOptions{});
    ASSERT_TRUE(holed.has_value()) << holed.error().display();
    // The index's sheet of each kept face's seed, and the root and origin of
    // every sheet the assembly creates.
    std::unordered_map<topology::Dart, std::optional<topology::SheetKey>> indexed;
    std::vector<std::pair<topology::Dart, topology::edit::EditOrigin>> created;
    // The other stages keep their defaults; the assembly is wrapped to look at the model just
    // before and just after the real one runs.
    SolidBooleanStages stages;
    stages.assemble = [&](ModelEdit& edit, const BooleanContext& context, std::span<const BoundaryFragment> fragments,
                          Arrangement arrangement, SelectionPlan plan) {
        const Model& model = edit.model();
        // This must happen before the real assembly, which takes the plan and breaks up the
        // operands. Afterwards the index would no longer give the sheets the kept faces started
        // from.
        for (const FaceKey face : plan.kept) {
            const topology::Dart seed = model.faces().get(face)->seed();
            indexed.emplace(seed, model.sheet_key(seed));
        }
        auto result = assemble::run(edit, context, fragments, std::move(arrangement), std::move(plan));
        // The events belong to the transaction that is still open at this point, so they are read
        // inside the stage and not after the Boolean returns.
        for (const auto& event : model.active_transaction()->events) {
            // Creation events cover more than sheets. Each lookup gives null for another kind, and
            // only those that name a sheet are recorded.
            const auto* made = event.get_if<topology::edit::CreatedEvent>();
            const auto* sheet = made == nullptr ? nullptr : made->key.get_if<topology::SheetKey>();
            if (sheet != nullptr) created.emplace_back(model.sheets().get(*sheet)->root, made->origin);
        }
        return result;
    };
    const auto fused = operations::boolean(scene.model, holed->solid, std::vector{scene.solids[2]},
                                           BooleanOperation::Fuse, BooleanOptions{}, stages);
    ASSERT_TRUE(fused.has_value()) << fused.error().display();
    // One sheet for the outer shell and one for the void. Any more would mean that a shell had
    // been built in pieces.
    ASSERT_EQ(created.size(), 2u);
    for (const auto& [root, origin] : created) {
        // The root of a created sheet must be the seed of some kept face. This is what ties the
        // new sheet back to the sheet recorded before the assembly.
        const auto sheet = indexed.find(root);
        ASSERT_NE(sheet, indexed.end());
        ASSERT_TRUE(sheet->second.has_value());
        EXPECT_EQ(origin, topology::edit::EditOrigin::from(topology::edit::EditKey(*sheet->second)));
    }
    // The outer shell and the void come from different sheets.
    EXPECT_NE(created[0].second, created[1].second);
}

// A block with a void is made first and then fused as the target of a second Boolean. The void
// must come through as exactly one inner shell, whether the tool only touches the block or crosses
// its face.
TEST(Assemble, TakesTheShellCutsOfAnOperandWithAVoidApart) {
    struct Row {
        const char* name;
        modeling::SolidShape tool;
        double volume;
        CellCount cells;
    };
    // The holed block has volume 63 and 12 faces. The touching unit block adds 1 and three faces,
    // as its others merge with the block's or disappear. The crossing block adds 8 less the 4
    // already inside, for 67, and five faces. In both rows the void contributes 6 faces, 12 edges
    // and 8 vertices.
    const std::vector<Row> rows = {
        {"a block touching it", block({4, 0, 0}, 1, 1, 1), 64, {15, 34, 23, 1}},
        {"a block across its face", block({3, 1, 1}, 2, 2, 2), 67, {17, 36, 24, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene({block({0, 0, 0}, 4, 4, 4), block({1.5, 1.5, 1.5}, 1, 1, 1), row.tool});
        const auto holed = operations::boolean(scene.model, scene.solids[0], std::vector{scene.solids[1]},
                                               BooleanOperation::Cut, BooleanOptions{});
        ASSERT_TRUE(holed.has_value()) << holed.error().display();
        const auto fused = operations::boolean(scene.model, holed->solid, std::vector{scene.solids[2]},
                                               BooleanOperation::Fuse, BooleanOptions{});
        ASSERT_TRUE(fused.has_value()) << fused.error().display();
        const auto properties = measure::solid_volume_properties(scene.model, solid_view(scene.model, fused->solid));
        ASSERT_TRUE(properties.has_value());
        EXPECT_NEAR(properties->amount, row.volume, 1e-9 * row.volume);
        EXPECT_EQ(scene.model.solids().size(), 1u);
        EXPECT_EQ(fixtures::cells_of(scene.model, fused->solid), row.cells);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean

namespace vorel::builders::boolean {
namespace {

// The common circle of two stacked cylinders carries a vertex on one of
// them only: the other circle is split there before the two are sewn.
TEST(Assemble, SewsACircleWithAVertexToOneWithout) {
    for (const std::size_t with_vertex : {0u, 1u}) {
        SCOPED_TRACE(with_vertex == 0 ? "vertex on the target" : "vertex on the tool");
        Scene scene({cylinder({0, 0, 0}, 1, 1), cylinder({0, 0, 1}, 1, 1)});
        // The point is on the unit circle at z = 1, as 0.36 + 0.64 = 1, and away from where the
        // new vertex goes. The same point finds the top circle of the lower cylinder or the bottom
        // circle of the upper one, depending on which solid is searched.
        const EdgeKey circle = fixtures::edge_through(scene.model, scene.solids[with_vertex], {0.6, 0.8, 1});
        // The split is committed in its own transaction, so the Boolean starts from a model in
        // which one circle already has its vertex.
        const auto split = scene.model.run_transaction(
            [&](ModelEdit& edit) -> std::expected<void, edges::EdgeSplitError> {
                // The value 0.25 puts the vertex a quarter of the way round, at (0, 1, 1), where
                // the last check of the test expects it.
                auto placed = edges::split_face_boundary_edge(edit, circle, false, 0.25);
                if (!placed) return std::unexpected(placed.error());
                return {};
            });
        ASSERT_TRUE(split.has_value());
        BooleanOptions options;
        // Healing is off so that the counts below describe what sewing alone leaves behind.
        options.heal_result = false;
        // The matching arrangement still pairs the circles: both are closed, so their end points
        // are not compared, and the midpoint of one lies on the other.
        const auto result = run_precut(scene, BooleanOperation::Fuse, options);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const auto properties = measure::solid_volume_properties(scene.model, solid_view(scene.model, result->solid));
        ASSERT_TRUE(properties.has_value());
        EXPECT_NEAR(properties->amount, 2 * pi, 1e-9);
        // A circle with a single vertex is still one edge, so the count of 3 edges is the same as
        // for plain stacked cylinders, and only the vertex is new.
        EXPECT_EQ(fixtures::cells_of(scene.model, result->solid), (CellCount{4, 3, 1, 0}));
        const auto vertices = solid_view(scene.model, result->solid).vertices();
        ASSERT_EQ(vertices.size(), 1u);
        EXPECT_LT(distance(scene.model.vertices().get(vertices.front().key())->point, {0, 1, 1}), 1e-12);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean

namespace vorel::builders::boolean {
namespace {

// A solid inside another whose floor lies on the other's floor: fused, the
// floor's island is healed into the face around it, whichever of the two
// is the target, and the result is the larger solid, face for face.
TEST(Assemble, HealsAnIslandOnTheFloorIntoTheFaceAroundIt) {
    struct Row {
        const char* name;
        // Functions rather than finished shapes, so that each of the two runs per row builds its
        // own pair.
        std::function<modeling::SolidShape()> inner;
        std::function<modeling::SolidShape()> outer;
        double volume;
        std::size_t faces;
    };
    // The inner solid lies wholly within the outer one, so the expected volume and face count are
    // simply those of the outer one: 6 for a block and 3 for a cylinder, whose wall is a single
    // face.
    const std::vector<Row> rows = {
        {"a block on a block's floor", [] { return block({0.3, 0.3, 0}, 0.4, 0.4, 0.5); },
         [] { return block({0, 0, 0}, 1, 1, 1); }, 1.0, 6},
        {"a thin cylinder on a cylinder's floor", [] { return cylinder({0, 0, 0}, 0.3, 1); },
         [] { return cylinder({0, 0, 0}, 1, 2); }, 2 * pi, 3},
        {"an off-centre cylinder on a block's floor", [] { return cylinder({0.5, 0.4, 0}, 0.2, 0.6); },
         [] { return block({0, 0, 0}, 1, 1, 1); }, 1.0, 6},
    };
    for (const auto& row : rows) {
        // The order decides whose floor face is the target's, and with it which keys may survive
        // the merge. The result must be the same both ways.
        for (const bool inner_first : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (inner_first ? ", the inner one as target" : ", the outer one"));
            Scene scene = inner_first ? Scene({row.inner(), row.outer()}) : Scene({row.outer(), row.inner()});
            const auto fused = operations::boolean(scene.model, scene.solids[0], std::vector{scene.solids[1]},
                                                   BooleanOperation::Fuse, BooleanOptions{});
            ASSERT_TRUE(fused.has_value()) << fused.error().display();
            const auto properties = measure::solid_volume_properties(scene.model,
                                                                     solid_view(scene.model, fused->solid));
            ASSERT_TRUE(properties.has_value());
            EXPECT_NEAR(properties->amount, row.volume, 1e-9 * row.volume);
            // An island left on the floor would show up as one face too many, although the volume
            // would still be right.
            EXPECT_EQ(fixtures::cells_of(scene.model, fused->solid).faces, row.faces);
            EXPECT_TRUE(topology::validate_gmap(scene.model.topology()).has_value());
        }
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
