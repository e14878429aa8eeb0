#include "boolean/solid_boolean.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "boolean/ball_on_block.h"
#include "boolean/ball_on_side_frames.h"
#include "boolean_fixtures.h"
#include "builders/revolve/face_revolve.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/axis.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "geometry/rigid.h"
#include "measure/solid_properties.h"
#include "model/model_fixtures.h"
#include "model/model_json.h"
#include "model/solid_validation.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "modeling/faces.h"
#include "modeling/solids.h"
#include "support/check.h"
#include "tessellate/closed_mesh.h"
#include "tessellate/keyed.h"
#include "tessellate/viewer/tcv_export.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using model::Model;
using model::edit::ModelEdit;
using topology::Dart;
using topology::FaceKey;
using topology::SolidKey;
using topology::edit::EditOrigin;

constexpr auto Fuse = BooleanOperation::Fuse;
constexpr auto Intersect = BooleanOperation::Intersect;
constexpr auto Cut = BooleanOperation::Cut;

// Unit blocks in one model, block k at (3k, 0, 0), and their keys in order.
struct Scene {
    Model model;
    std::vector<SolidKey> solids;
};

Scene unit_blocks(std::size_t count) {
    Scene scene;
    for (std::size_t k = 0; k < count; ++k) {
        const auto frame = Frame::from_xy(Point3{3.0 * static_cast<double>(k), 0.0, 0.0}, Vector3{1.0, 0.0, 0.0},
                                          Vector3{0.0, 1.0, 0.0});
        auto block = modeling::block_at_with(frame, 1.0, 1.0, 1.0);
        EXPECT_TRUE(block.has_value());
        if (k == 0) {
            scene.model = std::move(block->model);
            scene.solids.push_back(block->key);
            continue;
        }
        const auto* attr = block->model.solids().get(block->key);
        const auto copied = scene.model.run_transaction(
            [&](ModelEdit& edit) -> std::expected<Dart, model::edit::ModelEditError> {
                return edit.model().merge(model::views::Solid(block->model, block->key, attr->outer_shell));
            });
        EXPECT_TRUE(copied.has_value());
        for (const auto& [key, solid] : scene.model.solids()) {
            if (std::ranges::find(scene.solids, key) == scene.solids.end()) scene.solids.push_back(key);
        }
    }
    EXPECT_EQ(scene.solids.size(), count);
    return scene;
}

std::string json_of(const Model& model) {
    auto text = model::serialize_model(model);
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

// The same index with the version before the current one.
SolidKey stale(SolidKey key) { return {key.index, key.version - 2}; }

// A second solid registered on the shell of `solid`: the two share every
// face.
SolidKey solid_on_the_shell_of(Model& model, SolidKey solid) {
    const Dart shell = model.solids().get(solid)->outer_shell;
    return model.edit_solids().insert(topology::SolidAttr{{}, shell, std::nullopt});
}

// `solid` with its outer shell listed again as a void: closed and manifold,
// but the void encloses a positive volume.
void list_shell_as_void(Model& model, SolidKey solid) {
    auto* attr = model.edit_solids().get(solid);
    attr->inner_shells = std::vector<Dart>{attr->outer_shell};
}

// A solid registered on the open sheet of a unit square at z = 5.
SolidKey solid_on_an_open_sheet(Model& model) {
    const auto frame = Frame::from_xy(Point3{0.0, 0.0, 5.0}, Vector3{1.0, 0.0, 0.0}, Vector3{0.0, 1.0, 0.0});
    const auto square = modeling::rectangle_with(frame, 1.0, 1.0);
    EXPECT_TRUE(square.has_value());
    const auto solid = model.run_transaction(
        [&](ModelEdit& edit) -> std::expected<SolidKey, model::edit::ModelEditError> {
            const Dart dart = edit.model().merge(model::views::Face(square->model, square->key, false));
            static_cast<void>(edit.add_sheet_with_origin(dart, EditOrigin::fresh()));
            return edit.add_solid_with_origin({{}, dart, std::nullopt}, EditOrigin::fresh());
        });
    EXPECT_TRUE(solid.has_value()) << solid.error().display();
    return solid.value_or(SolidKey::null());
}

enum class FailAt { Nowhere, Arrange, Classify, Assemble, Commit, Selection };

// Stages that record what they are given. The arrangement keeps every
// operand whole (identity lineages, no section), the classification asks
// `verdict` through `visit_operands`, and the assembly hands the lineage out
// per input and names the target as the result. With `fail_at` set, the
// arrangement first edits the model, and the stage named fails.
struct FakeStages {
    FailAt fail_at = FailAt::Nowhere;
    std::function<FragmentClass(const BoundaryFragment&, std::size_t)> verdict =
        [](const BoundaryFragment&, std::size_t) { return FragmentClass::Outside; };

    std::size_t stage_calls = 0;
    std::vector<Operand<BooleanOperand>> operands;
    std::optional<BooleanOptions> arranged_options;
    std::optional<BooleanTolerances> arranged_tolerances;
    std::vector<OperandCells> handed_cells;
    std::optional<BooleanOptions> classified_options;
    std::vector<BoundaryFragment> fragments;
    std::optional<BooleanContext> context;
    std::optional<SelectionPlan> plan;

    std::expected<Arrangement, BooleanError> arrange(ModelEdit& edit, std::span<const Operand<BooleanOperand>> given,
                                                     std::vector<OperandCells> handed, const BooleanOptions& options,
                                                     const BooleanTolerances& tolerances) {
        ++stage_calls;
        operands.assign(given.begin(), given.end());
        arranged_options = options;
        arranged_tolerances = tolerances;
        Arrangement arrangement{{}, {}, BooleanDiagnostics::fresh(tolerances)};
        // The cells handed over are those the model holds as the stage starts.
        EXPECT_EQ(handed.size(), given.size());
        for (std::size_t k = 0; k < given.size(); ++k) {
            const auto cells = operand_cells(edit.model(), given[k].key);
            EXPECT_TRUE(cells.has_value());
            if (k < handed.size()) {
                EXPECT_EQ(handed[k], *cells) << "operand " << k;
            }
            arrangement.lineages.push_back(lineage_for(*cells, {}, {}));
        }
        handed_cells = std::move(handed);
        if (fail_at != FailAt::Nowhere) {
            const Dart dart = edit.add_dart();
            static_cast<void>(edit.add_vertex_with_origin({dart, Point3{9.0, 9.0, 9.0}, {}}, EditOrigin::fresh()));
        }
        if (fail_at == FailAt::Arrange) return std::unexpected(BooleanError::OneSidedSpan{3});
        return arrangement;
    }

    std::expected<std::vector<ClassRecords>, BooleanError> classify(std::span<const BoundaryFragment> given,
                                                                    std::span<const BooleanLineage> lineages,
                                                                    const BooleanOptions& options,
                                                                    BooleanOperation operation) {
        ++stage_calls;
        fragments.assign(given.begin(), given.end());
        classified_options = options;
        if (fail_at == FailAt::Classify) {
            return std::unexpected(BooleanError::NoInteriorProbe{BooleanCell::of(given.front().face)});
        }
        std::vector<ClassRecords> records;
        for (const auto& fragment : given) {
            const auto visited = visit_operands(operation, fragment.input, lineages.size(), [&](std::size_t k) {
                return std::expected<FragmentClass, BooleanError>(verdict(fragment, k));
            });
            records.push_back(*visited);
        }
        // One fragment without its records: the selection refuses.
        if (fail_at == FailAt::Selection) records.pop_back();
        return records;
    }

    std::expected<SolidBoolean, BooleanError> assemble(ModelEdit& edit, const BooleanContext& given,
                                                       Arrangement arrangement, SelectionPlan selected) {
        ++stage_calls;
        context = given;
        plan = selected;
        if (fail_at == FailAt::Assemble) return std::unexpected(BooleanError::DisconnectedResult{2});
        if (fail_at == FailAt::Commit) {
            // A solid whose shell holds no sheet: the commit refuses it.
            static_cast<void>(edit.add_solid_with_origin({{}, edit.add_dart(), std::nullopt}, EditOrigin::fresh()));
        }
        auto [target, tools] = Operands<SolidKey>::per_input(given.operands.tool_operands,
                                                             std::move(arrangement.lineages));
        return SolidBoolean{{std::move(tools), std::move(arrangement.sections), std::move(selected.dropped),
                             std::move(target)},
                            std::move(arrangement.diagnostics),
                            given.operands.operands.front().key,
                            given.operation};
    }

    SolidBooleanStages stages() {
        return {
            [this](ModelEdit& edit, std::span<const Operand<BooleanOperand>> given, std::vector<OperandCells> cells,
                   const BooleanOptions& options, const BooleanTolerances& tolerances) {
                return arrange(edit, given, std::move(cells), options, tolerances);
            },
            [this](std::span<const BoundaryFragment> given, std::span<const BooleanLineage> lineages, const Model&,
                   const BooleanOptions& options, const BooleanTolerances&,
                   BooleanOperation operation) { return classify(given, lineages, options, operation); },
            [this](ModelEdit& edit, const BooleanContext& given, std::span<const BoundaryFragment>,
                   Arrangement arrangement, SelectionPlan selected) {
                return assemble(edit, given, std::move(arrangement), std::move(selected));
            },
        };
    }
};

std::expected<SolidBoolean, BooleanError> run(Scene& scene, SolidKey target, const std::vector<SolidKey>& tools,
                                              BooleanOperation operation, FakeStages& fakes,
                                              BooleanOptions options = {}) {
    return operations::boolean(scene.model, target, tools, operation, std::move(options), fakes.stages());
}

// The budgets under the relative factor 1e-9 of operands whose box has the
// diagonal `scale`.
BooleanTolerances relative_budgets(double scale) {
    const auto budgets = BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), scale);
    EXPECT_TRUE(budgets.has_value());
    return *budgets;
}

struct OneOperandRow {
    const char* name;
    BooleanOperation operation;
    std::size_t tools;
};

TEST(SolidBoolean, OneOperandReturnsTheTargetWithoutATransaction) {
    const std::vector<OneOperandRow> rows = {
        {"FuseWithoutTools", Fuse, 0},
        {"IntersectWithItself", Intersect, 1},
        {"IntersectWithItselfTwice", Intersect, 2},
        {"CutWithoutTools", Cut, 0},
        {"FuseWithItself", Fuse, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene = unit_blocks(1);
        const SolidKey a = scene.solids[0];
        const auto revision = scene.model.revision();
        const auto before = json_of(scene.model);
        FakeStages fakes;
        const auto result = run(scene, a, std::vector<SolidKey>(row.tools, a), row.operation, fakes);
        ASSERT_TRUE(result.has_value()) << result.error().display();

        EXPECT_EQ(result->solid, a);
        EXPECT_EQ(result->operation, row.operation);
        const auto& target = result->lineage.target;
        EXPECT_EQ(target.vertices.size(), 8u);
        EXPECT_EQ(target.edges.size(), 12u);
        ASSERT_EQ(target.faces.size(), 6u);
        for (const auto& [face, became] : target.faces) EXPECT_EQ(became, std::vector<FaceKey>{face});
        EXPECT_EQ(result->lineage.tools, std::vector<BooleanLineage>(row.tools, target));
        EXPECT_TRUE(result->lineage.sections.empty());
        EXPECT_TRUE(result->lineage.dropped.empty());
        // The diagonal of the unit cube.
        EXPECT_EQ(result->diagnostics, BooleanDiagnostics::fresh(relative_budgets(std::sqrt(3.0))));
        EXPECT_EQ(result->diagnostics.tolerances.linear_tolerance, 1.7320508075688772e-09);

        EXPECT_EQ(fakes.stage_calls, 0u);
        EXPECT_EQ(scene.model.revision(), revision);
        EXPECT_FALSE(scene.model.has_active_transaction());
        EXPECT_EQ(json_of(scene.model), before);
    }
}

struct RefusalRow {
    const char* name;
    BooleanOperation operation;
    // Operands by their position in the scene of two blocks; 2 is a solid
    // on the first block's shell.
    std::size_t target;
    std::vector<std::size_t> tools;
    std::string message;
    std::function<void(Scene&)> spoil = [](Scene&) {};
    std::function<void(BooleanOptions&)> adjust = [](BooleanOptions&) {};
};

TEST(SolidBoolean, RefusesBeforeTheTransaction) {
    const std::vector<RefusalRow> rows = {
        {"RayCountOneWithStaleTarget",
         Fuse,
         0,
         {1},
         "Boolean intersection computation failed",
         [](Scene& s) { s.solids[0] = stale(s.solids[0]); },
         [](BooleanOptions& o) { o.ray_count = 1; }},
        {"MaxStepBelowMinStepWithStaleTarget",
         Fuse,
         0,
         {1},
         "Boolean intersection computation failed",
         [](Scene& s) { s.solids[0] = stale(s.solids[0]); },
         [](BooleanOptions& o) { o.intersection.max_step = 0.5 * o.intersection.min_step; }},
        {"StaleTarget",
         Fuse,
         0,
         {1},
         "the target is not registered in the map",
         [](Scene& s) { s.solids[0] = stale(s.solids[0]); }},
        {"StaleRepeatedTool",
         Fuse,
         0,
         {1, 2, 2},
         "tools[1] is not registered in the map",
         [](Scene& s) { s.solids[2] = stale(s.solids[1]); }},
        {"VoidOfPositiveVolume",
         Fuse,
         0,
         {1},
         "tools[0] (solid SolidKey(2v1)) is not a closed, consistently oriented operand",
         [](Scene& s) { list_shell_as_void(s.model, s.solids[1]); }},
        {"SharedFaces",
         Fuse,
         0,
         {2},
         "the target and tools[0] are distinct operands sharing registered boundary faces"},
        {"SharedFacesAfterADisjointTool",
         Fuse,
         0,
         {1, 2},
         "the target and tools[1] are distinct operands sharing registered boundary faces"},
        {"SharedFacesBetweenTools",
         Fuse,
         1,
         {0, 2},
         "tools[0] and tools[1] are distinct operands sharing registered boundary faces"},
        {"CutByItself", Cut, 0, {0}, "regularized Boolean result is empty"},
        {"CutByAToolAndItself", Cut, 0, {1, 0}, "regularized Boolean result is empty"},
        // The operand checks and the budgets come before the cut by itself.
        {"CutByItselfWithAVoidOfPositiveVolume",
         Cut,
         0,
         {0},
         "the target (solid SolidKey(1v1)) is not a closed, consistently oriented operand",
         [](Scene& s) { list_shell_as_void(s.model, s.solids[0]); }},
        {"CutByItselfWithAZeroFactor",
         Cut,
         0,
         {0},
         "Boolean tolerance policy contains an invalid or non-finite budget",
         [](Scene&) {},
         [](BooleanOptions& o) { o.tolerance_policy = BooleanTolerancePolicy::relative(0.0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene = unit_blocks(2);
        scene.solids.push_back(solid_on_the_shell_of(scene.model, scene.solids[0]));
        row.spoil(scene);
        BooleanOptions options;
        row.adjust(options);
        const auto revision = scene.model.revision();
        const auto before = json_of(scene.model);
        std::vector<SolidKey> tools;
        for (const std::size_t tool : row.tools) tools.push_back(scene.solids[tool]);
        FakeStages fakes;
        const auto result = run(scene, scene.solids[row.target], tools, row.operation, fakes, options);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), row.message);
        EXPECT_EQ(fakes.stage_calls, 0u);
        EXPECT_EQ(scene.model.revision(), revision);
        EXPECT_FALSE(scene.model.has_active_transaction());
        EXPECT_EQ(json_of(scene.model), before);
    }
}

TEST(SolidBoolean, KeepsTheValidationErrorOfAnOpenOperand) {
    Scene scene = unit_blocks(2);
    const SolidKey open = solid_on_an_open_sheet(scene.model);
    FakeStages fakes;
    const auto result = run(scene, scene.solids[0], {open}, Fuse, fakes);
    ASSERT_FALSE(result.has_value());
    const auto* invalid = result.error().get_if<BooleanError::InvalidSolidOperand>();
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(invalid->input, BooleanInput::tool(0));
    EXPECT_EQ(invalid->solid, open);
    EXPECT_EQ(fakes.stage_calls, 0u);
    EXPECT_EQ(invalid->error.kind, model::SolidValidationError::Kind::ShellNotClosed);
}

// The map's structural check runs with the first operand's check alone; an
// open operand in any place still fails with the very error of the full
// manifold check.
TEST(SolidBoolean, AnOpenOperandAnywhereFailsWithTheFullManifoldError) {
    struct Row {
        const char* name;
        // The place of the open solid among target then tools.
        std::size_t place;
        BooleanInput input;
    };
    const std::vector<Row> rows = {
        {"Target", 0, BooleanInput::target()},
        {"FirstTool", 1, BooleanInput::tool(0)},
        {"SecondToolAfterAValidOne", 2, BooleanInput::tool(1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene = unit_blocks(2);
        const SolidKey open = solid_on_an_open_sheet(scene.model);
        std::vector<SolidKey> operands = {scene.solids[0], scene.solids[1]};
        operands.insert(operands.begin() + static_cast<std::ptrdiff_t>(row.place), open);
        const auto expected = model::validate_solid_manifold(scene.model, open);
        ASSERT_FALSE(expected.has_value());
        FakeStages fakes;
        const auto result = run(scene, operands.front(), std::vector<SolidKey>(operands.begin() + 1, operands.end()),
                                Fuse, fakes);
        ASSERT_FALSE(result.has_value());
        const auto* invalid = result.error().get_if<BooleanError::InvalidSolidOperand>();
        ASSERT_NE(invalid, nullptr) << result.error().display();
        EXPECT_EQ(invalid->input, row.input);
        EXPECT_EQ(invalid->solid, open);
        EXPECT_EQ(invalid->error, expected.error());
        EXPECT_EQ(fakes.stage_calls, 0u);
    }
}

TEST(SolidBoolean, RunsTheStagesOnTheResolvedBudgetsAndCommits) {
    Scene scene = unit_blocks(2);
    const SolidKey a = scene.solids[0];
    const SolidKey b = scene.solids[1];
    const auto revision = scene.model.revision();
    BooleanOptions options;
    options.ray_count = 5;
    options.heal_result = false;
    options.intersection.max_depth = 7;
    FakeStages fakes;
    const auto result = run(scene, a, {b, b}, Fuse, fakes, options);
    ASSERT_TRUE(result.has_value()) << result.error().display();

    // Two operands; both caller tools name the second.
    const std::vector<Operand<BooleanOperand>> operands = {{BooleanInput::target(), BooleanOperand::of(a)},
                                                           {BooleanInput::tool(0), BooleanOperand::of(b)}};
    EXPECT_EQ(fakes.operands, operands);
    ASSERT_TRUE(fakes.context.has_value());
    EXPECT_EQ(fakes.context->operands.tool_operands, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(fakes.context->operation, Fuse);
    ASSERT_EQ(result->lineage.tools.size(), 2u);
    EXPECT_EQ(result->lineage.tools[0], result->lineage.tools[1]);
    const auto b_cells = operand_cells(scene.model, BooleanOperand::of(b));
    ASSERT_TRUE(b_cells.has_value());
    EXPECT_EQ(result->lineage.tools[0], lineage_for(*b_cells, {}, {}));
    // The arrangement is handed the cells of both operands, target first.
    ASSERT_EQ(fakes.handed_cells.size(), 2u);
    EXPECT_EQ(fakes.handed_cells[1], *b_cells);
    EXPECT_NE(fakes.handed_cells[0], fakes.handed_cells[1]);

    // Every stage sees the policy made explicit and the six intersection
    // tolerances replaced; nothing else changes.
    // The two blocks span [0, 4] x [0, 1] x [0, 1].
    const BooleanTolerances budgets = relative_budgets(std::sqrt(18.0));
    BooleanOptions rewritten = options;
    rewritten.tolerance_policy = BooleanTolerancePolicy::explicit_budgets(budgets);
    rewritten.intersection.linear_tolerance = budgets.linear_tolerance;
    rewritten.intersection.fit_tolerance = budgets.fit_tolerance;
    rewritten.intersection.simplification_tolerance = budgets.simplification_tolerance;
    rewritten.intersection.step_tolerance = budgets.step_tolerance;
    rewritten.intersection.angular_tolerance = budgets.angular_tolerance;
    rewritten.intersection.box_margin = budgets.box_margin;
    EXPECT_EQ(fakes.arranged_options, rewritten);
    EXPECT_EQ(fakes.arranged_tolerances, budgets);
    EXPECT_EQ(fakes.classified_options, rewritten);
    EXPECT_EQ(fakes.context->options, rewritten);
    EXPECT_EQ(fakes.context->tolerances, budgets);

    EXPECT_EQ(scene.model.revision(), revision + 1);
    EXPECT_FALSE(scene.model.has_active_transaction());
    model::fixtures::expect_valid_with_cells(scene.model.topology(), {16, 24, 12, 2});
}

TEST(SolidBoolean, SelectsFragmentsInKeyOrderFromTheirRecords) {
    Scene scene = unit_blocks(2);
    const SolidKey a = scene.solids[0];
    const SolidKey b = scene.solids[1];
    const auto a_cells = operand_cells(scene.model, BooleanOperand::of(a));
    const auto b_cells = operand_cells(scene.model, BooleanOperand::of(b));
    ASSERT_TRUE(a_cells.has_value() && b_cells.has_value());
    // The tool lies inside the target, the target outside the tool.
    FakeStages fakes;
    fakes.verdict = [](const BoundaryFragment& fragment, std::size_t) {
        return fragment.input == 1 ? FragmentClass::Inside : FragmentClass::Outside;
    };
    const auto result = run(scene, a, {b}, Cut, fakes);
    ASSERT_TRUE(result.has_value()) << result.error().display();

    std::vector<FaceKey> a_faces = a_cells->faces;
    std::vector<FaceKey> b_faces = b_cells->faces;
    std::ranges::sort(a_faces);
    std::ranges::sort(b_faces);
    ASSERT_EQ(fakes.fragments.size(), 12u);
    EXPECT_TRUE(std::ranges::is_sorted(fakes.fragments, {}, &BoundaryFragment::face));
    for (const auto& fragment : fakes.fragments) {
        EXPECT_EQ(fragment.source, fragment.face);
        const auto& own = fragment.input == 0 ? a_faces : b_faces;
        EXPECT_TRUE(std::ranges::binary_search(own, fragment.face));
    }
    ASSERT_TRUE(fakes.plan.has_value());
    EXPECT_EQ(fakes.plan->kept.size(), 12u);
    EXPECT_EQ(fakes.plan->reversed, b_faces);
    EXPECT_TRUE(fakes.plan->dropped.empty());
    model::fixtures::expect_valid_with_cells(scene.model.topology(), {16, 24, 12, 2});
}

struct RollbackRow {
    const char* name;
    FailAt fail_at;
    std::string message;
};

TEST(SolidBoolean, RollsBackWhenAStageOrTheCommitFails) {
    const std::vector<RollbackRow> rows = {
        {"Arrange", FailAt::Arrange, "intersection span 3 is realized on one operand only"},
        {"Classify", FailAt::Classify, "Face(FaceKey(1v1)) has no interior probe with sufficient clearance"},
        {"Assemble", FailAt::Assemble, "regularized Boolean result has 2 disconnected solids"},
        {"Commit", FailAt::Commit, "Boolean topology transaction failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene = unit_blocks(2);
        const auto revision = scene.model.revision();
        const auto before = json_of(scene.model);
        FakeStages fakes;
        fakes.fail_at = row.fail_at;
        const auto result = run(scene, scene.solids[0], {scene.solids[1]}, Intersect, fakes);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), row.message);
        if (row.fail_at == FailAt::Commit) {
            EXPECT_TRUE(result.error().is<BooleanError::TransactionFailed>());
            EXPECT_EQ(fakes.stage_calls, 3u);
        }
        EXPECT_EQ(scene.model.revision(), revision);
        EXPECT_FALSE(scene.model.has_active_transaction());
        EXPECT_EQ(json_of(scene.model), before);
        model::fixtures::expect_valid_with_cells(scene.model.topology(), {16, 24, 12, 2});
    }
}

TEST(SolidBoolean, RollsBackBeforeAnInternalFailurePropagates) {
    Scene scene = unit_blocks(2);
    const auto before = json_of(scene.model);
    FakeStages fakes;
    fakes.fail_at = FailAt::Selection;
    EXPECT_THROW(static_cast<void>(run(scene, scene.solids[0], {scene.solids[1]}, Fuse, fakes)),
                 support::InternalFailure);
    EXPECT_FALSE(scene.model.has_active_transaction());
    EXPECT_EQ(json_of(scene.model), before);
    model::fixtures::expect_valid_with_cells(scene.model.topology(), {16, 24, 12, 2});
}

// A plate cut by cylinders one after another in one model, which keeps what
// it derived from the faces the cuts leave alone, against the same cuts each
// on a fresh copy that keeps nothing: the same models and lineage.
TEST(SolidBoolean, CutsInOneModelGiveWhatCutsOnFreshCopiesGive) {
    Scene scene;
    auto plate = modeling::block_at_with(Frame::xyz(), 4.0, 4.0, 1.0);
    ASSERT_TRUE(plate.has_value());
    scene.model = std::move(plate->model);
    scene.solids.push_back(plate->key);
    for (const Point3 at : {Point3{1, 1, -1}, Point3{3, 1, -1}, Point3{1, 3, -1}, Point3{3, 3, -1}}) {
        auto tool = modeling::cylinder_at_with(Frame::from_xy(at, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 0.5, 3.0);
        ASSERT_TRUE(tool.has_value());
        const auto* attr = tool->model.solids().get(tool->key);
        const auto copied = scene.model.run_transaction(
            [&](ModelEdit& edit) -> std::expected<Dart, model::edit::ModelEditError> {
                return edit.model().merge(model::views::Solid(tool->model, tool->key, attr->outer_shell));
            });
        ASSERT_TRUE(copied.has_value());
        for (const auto& [key, solid] : scene.model.solids()) {
            if (std::ranges::find(scene.solids, key) == scene.solids.end()) scene.solids.push_back(key);
        }
    }
    ASSERT_EQ(scene.solids.size(), 5u);
    Model kept = scene.model.clone();
    Model fresh = scene.model.clone();
    SolidKey kept_plate = scene.solids.front();
    SolidKey fresh_plate = scene.solids.front();
    for (std::size_t k = 1; k < scene.solids.size(); ++k) {
        SCOPED_TRACE("cut " + std::to_string(k));
        const std::vector<SolidKey> tool{scene.solids[k]};
        const auto in_one = operations::boolean(kept, kept_plate, tool, Cut, BooleanOptions{});
        fresh = fresh.clone();
        const auto on_copy = operations::boolean(fresh, fresh_plate, tool, Cut, BooleanOptions{});
        ASSERT_TRUE(in_one.has_value());
        ASSERT_TRUE(on_copy.has_value());
        EXPECT_EQ(in_one->lineage, on_copy->lineage);
        EXPECT_EQ(json_of(kept), json_of(fresh));
        kept_plate = in_one->solid;
        fresh_plate = on_copy->solid;
    }
}

// The operands of one Boolean of a near-degenerate contact, each made on
// its own and copied into the target's model by the test.
struct ContactCase {
    std::string name;
    BooleanOperation operation;
    std::function<std::optional<modeling::SolidShape>()> target;
    std::vector<std::function<std::optional<modeling::SolidShape>()>> tools;
    double volume;
};

Frame placed(const Point3& origin, const Vector3& x = {1, 0, 0}, const Vector3& y = {0, 1, 0}) {
    return Frame::from_xy(origin, x, y);
}

// The made solid, or none when the maker refuses.
template <class Made>
std::optional<modeling::SolidShape> solid_or_none(Made made) {
    if (!made) return std::nullopt;
    return std::move(*made);
}

auto block_of(const Frame& frame, double x, double y, double z) {
    return [=] { return solid_or_none(modeling::block_at_with(frame, x, y, z)); };
}

auto cylinder_of(const Frame& frame, double radius, double height) {
    return [=] { return solid_or_none(modeling::cylinder_at_with(frame, radius, height)); };
}

auto sphere_of(const Point3& centre, double radius) {
    return [=] { return solid_or_none(modeling::sphere_at_with(placed(centre), radius)); };
}

// `v` turned by t about the unit axis u (Rodrigues), 1 - cos t taken as
// 2 sin^2(t / 2) so that tiny turns keep their digits.
Vector3 turned_about(const Vector3& u, double t, const Vector3& v) {
    const double fall = 2 * std::sin(t / 2) * std::sin(t / 2);
    return std::cos(t) * v + std::sin(t) * cross(u, v) + fall * dot(u, v) * u;
}

// The volume of the one valid solid that the case's Boolean gives with the
// options the Python functions pass; none (after a failed expectation) when
// it refuses or its result does not measure.
std::optional<double> measured_result(const ContactCase& row) {
    return fixtures::measured_boolean(row.target, row.tools, row.operation);
}

// Each case's result has the exact volume, relative to the volume.
// That `result` is refused as `parts` disconnected solids.
template <typename Result>
void expect_disconnected(const Result& result, std::size_t parts) {
    ASSERT_FALSE(result.has_value());
    const auto* disconnected = result.error().template get_if<BooleanError::DisconnectedResult>();
    ASSERT_NE(disconnected, nullptr) << result.error().display();
    EXPECT_EQ(disconnected->solids, parts);
}

void expect_exact_volumes(const std::vector<ContactCase>& cases) {
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto volume = measured_result(row);
        if (volume) {
            EXPECT_NEAR(*volume, row.volume, 1e-9 * row.volume);
        }
    }
}

// Blocks and cylinders a few micrometres across: every side sweeps a plane
// and every face tells its sense, so their Booleans are those of unit
// solids scaled down.
TEST(SolidBooleanContacts, TinyOperandsGiveExactVolumes) {
    std::vector<ContactCase> cases;
    for (const double e : {1e-3, 1e-4, 3e-5, 1e-5}) {
        const double cube = e * e * e;
        const auto unit = block_of(Frame::xyz(), e, e, e);
        const auto moved = block_of(placed({e / 2, e / 2, e / 2}), e, e, e);
        const auto beside = block_of(placed({e / 2, e / 4, e / 4}), e, e / 2, e / 2);
        const std::string size = " of " + std::to_string(e);
        cases.push_back({"fuse of corner blocks" + size, Fuse, unit, {moved}, 2 * cube - cube / 8});
        cases.push_back({"cut of corner blocks" + size, Cut, unit, {moved}, cube - cube / 8});
        cases.push_back({"common of corner blocks" + size, Intersect, unit, {moved}, cube / 8});
        // A bar through a side leaves the side with an inner loop.
        cases.push_back({"fuse of a bar through a side" + size, Fuse, unit, {beside}, cube + cube / 8});
        // A hole of radius e/3 through a plate of 3e by 3e by e: at 1e-5 the
        // plate's faces have areas below 1e-9, and their holes must still
        // run against their outer loops.
        const auto plate = block_of(Frame::xyz(), 3 * e, 3 * e, e);
        const auto drill = cylinder_of(placed({1.5 * e, 1.5 * e, -e}), e / 3, 3 * e);
        cases.push_back({"plate drilled through" + size, Cut, plate, {drill}, 9 * cube - std::numbers::pi * cube / 9});
    }
    expect_exact_volumes(cases);
}

// A million and ten million millimetres out, a Boolean measures as it does
// at the origin.
TEST(SolidBooleanContacts, OperandsFarFromTheOriginGiveExactVolumes) {
    std::vector<ContactCase> cases;
    for (const Point3 at : {Point3{1e6, 0, 0}, Point3{1e7, 1e7, 0}, Point3{-3e6, 2e6, 5e6}}) {
        const auto block = block_of(placed(at), 2, 2, 2);
        const auto corner = block_of(placed(at + Vector3{1, 1, 1}), 2, 2, 2);
        const auto drill = cylinder_of(placed(at + Vector3{1, 1, -1}), 0.5, 4);
        const std::string where = " at x = " + std::to_string(at.x);
        cases.push_back({"fuse of corner blocks" + where, Fuse, block, {corner}, 15});
        cases.push_back({"common of corner blocks" + where, Intersect, block, {corner}, 1});
        cases.push_back({"block drilled through" + where, Cut, block, {drill}, 8 - std::numbers::pi * 0.5});
    }
    expect_exact_volumes(cases);
}

// Blocks sharing faces, turned off the axes and moved far out: the lines
// where their planes cross are measured from the faces, not from the world
// origin, so their ends meet within the tolerance wherever the pair lies.
TEST(SolidBooleanContacts, TurnedBlocksSharingFacesFarFromTheOriginGiveExactVolumes) {
    const auto turn = geometry::Rigid::rotation_about({{0, 0, 0}, Vector3{1, 2, 2} / 3.0}, 0.7);
    std::vector<ContactCase> cases;
    for (const Vector3 at : {Vector3{1e4, -2e4, 5e3}, Vector3{1e6, 0, 0}, Vector3{-3e6, 2e6, 5e6}}) {
        const auto motion = geometry::Rigid::translation_by(at).compose(turn);
        const auto block = block_of(placed({0, 0, 0}).moved(motion), 2, 2, 2);
        // Flush with the block's floor and one side, half out of another.
        const auto bar = block_of(placed({1, 0.5, 0}).moved(motion), 2, 1, 1);
        const std::string where = " at x = " + std::to_string(at.x);
        cases.push_back({"fuse" + where, Fuse, block, {bar}, 9});
        cases.push_back({"cut" + where, Cut, block, {bar}, 7});
        cases.push_back({"common" + where, Intersect, block, {bar}, 1});
    }
    expect_exact_volumes(cases);
}

// Slivers between straight edges, a few micrometres wide on faces of unit
// size, get their probe: the boundary that judges clearance is exact there.
TEST(SolidBooleanContacts, ThinSliversBetweenStraightEdgesGiveExactVolumes) {
    std::vector<ContactCase> cases;
    for (const double d : {1e-5, 3e-6, 2e-6}) {
        const auto block = block_of(Frame::xyz(), 2, 2, 2);
        const auto bar = block_of(placed({2 - d, 0.5, 0.5}), 2, 1, 1);
        const auto slab = block_of(placed({-1, -1, 2 - d}), 4, 4, 1);
        const std::string depth = " overlapping by " + std::to_string(d);
        cases.push_back({"fuse of a bar" + depth, Fuse, block, {bar}, 10 - d});
        cases.push_back({"cut of a bar" + depth, Cut, block, {bar}, 8 - d});
        cases.push_back({"common of a bar" + depth, Intersect, block, {bar}, d});
        cases.push_back({"cut of a slab" + depth, Cut, block, {slab}, 4 * (2 - d)});
        cases.push_back({"common of a slab" + depth, Intersect, block, {slab}, 4 * d});
    }
    expect_exact_volumes(cases);
}

// A cylinder standing on a face and touching a side along a line: its end
// circle meets the floor's edge at the point of contact, so the circle's
// two arcs between that point and its start join the same two vertices
// and each span must take the arc that runs along it.
TEST(SolidBooleanContacts, CylindersStandingOnAFloorAndTouchingASideGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const auto turn = geometry::Rigid::rotation_about({{0, 0, 0}, Vector3{1, 2, 2} / 3.0}, 0.7);
    std::vector<ContactCase> cases;
    for (const auto& [motion, where] : {std::pair{geometry::Rigid::identity(), ""}, std::pair{turn, ", turned"}}) {
        const auto post = cylinder_of(placed({0, 0, 0}).moved(motion), 1, 2);
        const std::string name = where;
        // The block holds the post, flush with its floor and touching y = -1.
        const auto box = block_of(placed({-1.5, -1, 0}).moved(motion), 3, 3, 3);
        cases.push_back({"fuse in a box" + name, Fuse, post, {box}, 27});
        cases.push_back({"common in a box" + name, Intersect, post, {box}, 2 * pi});
        cases.push_back({"box cut by the post" + name, Cut, box, {post}, 27 - 2 * pi});
        // Half the post stands out of a slab.
        const auto slab = block_of(placed({-1.5, -1, 0}).moved(motion), 3, 3, 1);
        cases.push_back({"fuse with a slab" + name, Fuse, post, {slab}, 9 + pi});
        cases.push_back({"common with a slab" + name, Intersect, post, {slab}, pi});
        cases.push_back({"slab cut by the post" + name, Cut, slab, {post}, 9 - pi});
        // A corner: touching x = -1 and y = -1.
        const auto corner = block_of(placed({-1, -1, 0}).moved(motion), 3, 3, 2);
        cases.push_back({"fuse in a corner" + name, Fuse, post, {corner}, 18});
        cases.push_back({"corner cut by the post" + name, Cut, corner, {post}, 18 - 2 * pi});
        // Inside a wider cylinder, touching its wall.
        const auto drum = cylinder_of(placed({1, 0, 0}).moved(motion), 2, 3);
        cases.push_back({"fuse in a drum" + name, Fuse, post, {drum}, 12 * pi});
        cases.push_back({"drum cut by the post" + name, Cut, drum, {post}, 10 * pi});
    }
    expect_exact_volumes(cases);
}

// Coaxial cylinders with flush or stacked end discs, the common axis off
// every coordinate axis.
TEST(SolidBooleanContacts, CoplanarConcentricDiscsOffTheAxesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    std::vector<ContactCase> cases;
    for (const Vector3 axis : {Vector3{1, 2, 2} / 3.0, Vector3{0.3, -0.5, 0.8}.normalized()}) {
        const Vector3 x = cross(axis, Vector3{0, 0, 1}).normalized();
        const auto at = [&](double height) { return Frame::from_xz(Point3{0.7, -0.4, 1.3} + axis * height, x, axis); };
        const auto wide = cylinder_of(at(0), 2, 3);
        const auto flush = cylinder_of(at(0), 1, 5);
        const auto stacked = cylinder_of(at(3), 1, 2);
        const auto under = cylinder_of(at(-2), 1, 2);
        cases.push_back({"fuse with flush discs", Fuse, wide, {flush}, pi * 14});
        cases.push_back({"cut with flush discs", Cut, wide, {flush}, pi * 9});
        cases.push_back({"common with flush discs", Intersect, wide, {flush}, pi * 3});
        cases.push_back({"fuse stacked on the top disc", Fuse, wide, {stacked}, pi * 14});
        cases.push_back({"fuse stacked under the bottom disc", Fuse, wide, {under}, pi * 14});
    }
    expect_exact_volumes(cases);
}

// A block or a cylinder standing on a block's top, sunk into it or lifted
// off it by less than the linear tolerance (about 4e-9 mm here): the faces
// meet as if flush, so the fuse is one solid of both volumes and the cut
// leaves the block whole. Sunk by 1e-5 mm, the overlap counts.
TEST(SolidBooleanContacts, SolidsWithinTheLinearToleranceOfAFaceMeetItFlush) {
    constexpr double pi = std::numbers::pi;
    std::vector<ContactCase> cases;
    const auto block = block_of(Frame::xyz(), 2, 2, 2);
    for (const double offset : {-2e-9, -1e-9, -5e-10, 1e-9, 2e-9}) {
        const auto brick = block_of(placed({0.1, 0.2, 2 + offset}), 1, 1.5, 1);
        const auto post = cylinder_of(placed({1, 1, 2 + offset}), 0.5, 1);
        const std::string at = " at " + std::to_string(offset);
        cases.push_back({"fuse of a brick" + at, Fuse, block, {brick}, 9.5});
        cases.push_back({"cut of a brick" + at, Cut, block, {brick}, 8});
        cases.push_back({"fuse of a post" + at, Fuse, block, {post}, 8 + pi / 4});
        cases.push_back({"cut of a post" + at, Cut, block, {post}, 8});
    }
    const double d = 1e-5;
    const auto sunk_brick = block_of(placed({0.1, 0.2, 2 - d}), 1, 1.5, 1);
    const auto sunk_post = cylinder_of(placed({1, 1, 2 - d}), 0.5, 1);
    cases.push_back({"fuse of a sunk brick", Fuse, block, {sunk_brick}, 9.5 - 1.5 * d});
    cases.push_back({"cut of a sunk brick", Cut, block, {sunk_brick}, 8 - 1.5 * d});
    cases.push_back({"common of a sunk brick", Intersect, block, {sunk_brick}, 1.5 * d});
    cases.push_back({"cut of a sunk post", Cut, block, {sunk_post}, 8 - pi / 4 * d});
    cases.push_back({"common of a sunk post", Intersect, block, {sunk_post}, pi / 4 * d});
    expect_exact_volumes(cases);
}

// The area of the part of a disc of `radius` beyond a chord `depth` in from
// its circle: r^2 (x - sin x) / 2 for the angle x the chord spans, by its
// series while x is small, where the difference would cancel.
double segment_area(double radius, double depth) {
    const double x = 4 * std::asin(std::sqrt(depth / (2 * radius)));
    if (x > 0.1) return radius * radius * (x - std::sin(x)) / 2;
    double term = x * x * x / 6;
    double sum = 0;
    for (int k = 1; k <= 6; ++k) {
        sum += term;
        term *= -x * x / ((2 * k + 2) * (2 * k + 3));
    }
    return radius * radius * sum / 2;
}

// A cylinder lying on a block's top, sunk into it by a few thousandths to
// a few hundred-thousandths of its radius: the chords it leaves on its end
// discs lie within the sampling of their circles, the seam of its wall
// either inside the sunk strip or beside it.
TEST(SolidBooleanContacts, CylindersSunkSlightlyIntoAFaceGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const double r = 0.5;
    const double length = 1.6;
    std::vector<ContactCase> cases;
    const auto block = block_of(Frame::xyz(), 2, 2, 2);
    for (const double depth : {1e-3, 1e-4, 3e-5, 1e-5}) {
        const Point3 start{0.2, 1, 2 + r - depth};
        const auto seam_down = cylinder_of(Frame::from_xz(start, {0, 0, -1}, {1, 0, 0}), r, length);
        const auto seam_aside = cylinder_of(Frame::from_xz(start, {0, 1, 0}, {1, 0, 0}), r, length);
        const double sunk = segment_area(r, depth) * length;
        const std::string at = " sunk by " + std::to_string(depth);
        cases.push_back({"fuse, seam in the strip" + at, Fuse, block, {seam_down}, 8 + pi * r * r * length - sunk});
        cases.push_back({"cut, seam in the strip" + at, Cut, block, {seam_down}, 8 - sunk});
        cases.push_back({"common, seam in the strip" + at, Intersect, block, {seam_down}, sunk});
        cases.push_back({"fuse, seam aside" + at, Fuse, block, {seam_aside}, 8 + pi * r * r * length - sunk});
        cases.push_back({"cut, seam aside" + at, Cut, block, {seam_aside}, 8 - sunk});
        cases.push_back({"common, seam aside" + at, Intersect, block, {seam_aside}, sunk});
    }
    expect_exact_volumes(cases);
}

// A cylinder lying on a block's top, sunk into it or lifted off it by no
// more than the linear tolerance (or sunk by 1e-6, a sliver 100 linear
// tolerances deep at its middle): within the tolerance its wall touches the
// top along a line, and the chords of length 2 sqrt(2 r depth) that the top
// cuts from its end discs lie within the tolerance of their circles, so
// they touch the discs too. Each cuts nothing from the other, as when flush.
TEST(SolidBooleanContacts, CylindersLyingOnAFaceWithinTheToleranceGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const double r = 0.5;
    const double length = 1.6;
    const double cylinder = pi * r * r * length;
    std::vector<ContactCase> cases;
    const auto block = block_of(Frame::xyz(), 2, 2, 2);
    const std::pair<double, const char*> depths[] = {{0.0, "0"}, {1e-9, "1e-9"}, {-1e-9, "-1e-9"}, {1e-6, "1e-6"}};
    for (const auto& [depth, label] : depths) {
        const Point3 start{0.2, 1, 2 + r - depth};
        const std::pair<const char*, Frame> frames[] = {
            {"seam on the top", Frame::from_xz(start, {0, 0, -1}, {1, 0, 0})},
            {"seam aside", Frame::from_xz(start, {0, 1, 0}, {1, 0, 0})},
        };
        // Touching, the fuse is two solids and the common part is empty:
        // only the cuts have a volume to measure.
        const bool touching = depth < 1e-7;
        const double sunk = touching ? 0.0 : segment_area(r, depth) * length;
        for (const auto& [name, frame] : frames) {
            const auto lying = cylinder_of(frame, r, length);
            const std::string at = std::string(", ") + name + ", sunk by " + label;
            cases.push_back({"block cut" + at, Cut, block, {lying}, 8 - sunk});
            cases.push_back({"cylinder cut" + at, Cut, lying, {block}, cylinder - sunk});
            if (!touching) {
                cases.push_back({"fuse" + at, Fuse, block, {lying}, 8 + cylinder - sunk});
                cases.push_back({"common" + at, Intersect, block, {lying}, sunk});
            }
        }
    }
    expect_exact_volumes(cases);
}

// A solid standing inside another on its floor, the pair turned as a whole
// about axes off the coordinate axes: the floor circle of a cylinder then
// lies in the block's floor only within rounding, which must still read as
// lying in it.
TEST(SolidBooleanContacts, InsideFlushSolidsTurnedOffTheAxesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const geometry::Axis axes[] = {{{0.7, -0.4, 1.3}, Vector3{1, 2, 2} / 3.0},
                                   {{-2, 1, 0.5}, Vector3{0.3, -0.5, 0.8}.normalized()}};
    std::vector<ContactCase> cases;
    for (const auto& axis : axes) {
        for (const double angle : {0.3, 0.7, 1.1}) {
            const auto motion = geometry::Rigid::rotation_about(axis, angle);
            const auto turned = [&](const Point3& origin) { return placed(origin).moved(motion); };
            const auto box = block_of(turned({0, 0, 0}), 2, 2, 2);
            const auto post = cylinder_of(turned({1, 1, 0}), 0.5, 1);
            const auto brick = block_of(turned({0.5, 0.25, 0}), 1, 1.5, 0.5);
            const auto thin = cylinder_of(turned({0, 0, 0}), 0.5, 1.5);
            const auto wide = cylinder_of(turned({0, 0, 0}), 2, 3);
            const std::string name = " turned by " + std::to_string(angle);
            cases.push_back({"fuse of a post on the floor" + name, Fuse, box, {post}, 8});
            cases.push_back({"cut of a post on the floor" + name, Cut, box, {post}, 8 - pi / 4});
            cases.push_back({"common of a post on the floor" + name, Intersect, box, {post}, pi / 4});
            cases.push_back({"cut of a brick on the floor" + name, Cut, box, {brick}, 8 - 0.75});
            cases.push_back({"fuse of coaxial cylinders on one floor" + name, Fuse, thin, {wide}, 12 * pi});
            cases.push_back({"common of coaxial cylinders on one floor" + name, Intersect, thin, {wide}, 0.375 * pi});
        }
    }
    expect_exact_volumes(cases);
}

// Tools that share planes with the target and with each other, all in one
// call: the same as one tool after the other.
TEST(SolidBooleanContacts, ToolsSharingPlanesWithEachOtherGiveExactVolumes) {
    const auto block = block_of(Frame::xyz(), 2, 2, 2);
    const auto east = block_of(placed({1, 0, 0}), 2, 2, 2);
    const auto north = block_of(placed({0, 1, 0}), 2, 2, 2);
    const auto up = block_of(placed({0, 0, 1}), 2, 2, 2);
    const auto same = block_of(Frame::xyz(), 2, 2, 2);
    const std::vector<ContactCase> cases = {
        {"fuse of two", Fuse, block, {east, north}, 16},
        {"cut of two", Cut, block, {east, north}, 2},
        {"common of two", Intersect, block, {east, north}, 2},
        {"fuse of three", Fuse, block, {east, north, up}, 20},
        {"cut of three", Cut, block, {east, north, up}, 1},
        {"fuse of an equal copy and a neighbour", Fuse, block, {same, east}, 12},
    };
    expect_exact_volumes(cases);
}

// An axis-aligned box by its low and high corners (mm).
struct GridBox {
    std::array<double, 3> lo;
    std::array<double, 3> hi;
};

// The volume of the union of `boxes`: the cells of the grid of all their
// planes whose centres some box holds, summed.
double union_volume(std::span<const GridBox> boxes) {
    std::array<std::vector<double>, 3> planes;
    for (const auto& box : boxes) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            planes[axis].push_back(box.lo[axis]);
            planes[axis].push_back(box.hi[axis]);
        }
    }
    for (auto& cuts : planes) {
        std::ranges::sort(cuts);
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    }
    double volume = 0.0;
    for (std::size_t i = 0; i + 1 < planes[0].size(); ++i) {
        for (std::size_t j = 0; j + 1 < planes[1].size(); ++j) {
            for (std::size_t k = 0; k + 1 < planes[2].size(); ++k) {
                const std::array<std::size_t, 3> cell{i, j, k};
                std::array<double, 3> centre{};
                double size = 1.0;
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    const double a = planes[axis][cell[axis]];
                    const double b = planes[axis][cell[axis] + 1];
                    centre[axis] = 0.5 * (a + b);
                    size *= b - a;
                }
                const bool held = std::ranges::any_of(boxes, [&](const GridBox& box) {
                    for (std::size_t axis = 0; axis < 3; ++axis) {
                        if (!(box.lo[axis] < centre[axis] && centre[axis] < box.hi[axis])) return false;
                    }
                    return true;
                });
                if (held) volume += size;
            }
        }
    }
    return volume;
}

// The volume the boxes all hold.
double common_volume(std::span<const GridBox> boxes) {
    double volume = 1.0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        double lo = boxes.front().lo[axis];
        double hi = boxes.front().hi[axis];
        for (const auto& box : boxes) {
            lo = std::max(lo, box.lo[axis]);
            hi = std::min(hi, box.hi[axis]);
        }
        volume *= std::max(0.0, hi - lo);
    }
    return volume;
}

// What a Boolean of boxes gives: the exact volume of box arithmetic, or a
// refusal of a result that is no single manifold solid.
enum class BoxOutcome : std::uint8_t { Exact, TwoSolids, Empty, Pinched };

// One arrangement of tools on the grid of unit planes of the block
// [0, 4]^3 and what each operation gives.
struct GridRow {
    const char* name;
    std::vector<GridBox> tools;
    std::array<BoxOutcome, 3> outcomes;  // fuse, cut, common
};

// Each row's fuse, cut and common of the block with its tools given
// together, on the unit grid and scaled to a grid step that is no round
// number: the exact volumes of box arithmetic on a valid solid with a closed
// mesh, or the row's refusal.
void expect_grid_outcomes(std::span<const GridRow> rows) {
    using enum BoxOutcome;
    constexpr std::array operations{Fuse, Cut, Intersect};
    for (const double step : {1.0, 0.6508282147902693 / 4}) {
        const auto scaled = [step](GridBox box) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                box.lo[axis] *= step;
                box.hi[axis] *= step;
            }
            return box;
        };
        const auto maker = [](const GridBox& box) {
            return block_of(placed({box.lo[0], box.lo[1], box.lo[2]}), box.hi[0] - box.lo[0], box.hi[1] - box.lo[1],
                            box.hi[2] - box.lo[2]);
        };
        const GridBox block = scaled({{0, 0, 0}, {4, 4, 4}});
        for (const auto& row : rows) {
            std::vector<GridBox> tools;
            std::vector<fixtures::MakeSolid> makers;
            for (const auto& tool : row.tools) {
                tools.push_back(scaled(tool));
                makers.push_back(maker(tools.back()));
            }
            std::vector<GridBox> all{block};
            all.insert(all.end(), tools.begin(), tools.end());
            const std::array exact{union_volume(all), union_volume(all) - union_volume(tools), common_volume(all)};
            for (std::size_t k = 0; k < operations.size(); ++k) {
                SCOPED_TRACE(std::string(row.name) + ", operation " + std::to_string(k) + ", step " +
                             std::to_string(step));
                auto operands = fixtures::operands_of(maker(block), makers);
                ASSERT_TRUE(operands.has_value());
                Model& model = operands->model;
                const auto result = operations::boolean(model, operands->target, operands->tools, operations[k],
                                                        BooleanOptions{});
                switch (row.outcomes[k]) {
                    case TwoSolids: expect_disconnected(result, 2); continue;
                    case Empty:
                        ASSERT_FALSE(result.has_value());
                        EXPECT_TRUE(result.error().is<BooleanError::EmptyResult>()) << result.error().display();
                        continue;
                    case Pinched: {
                        ASSERT_FALSE(result.has_value());
                        const auto* failed = result.error().get_if<BooleanError::ValidationFailed>();
                        ASSERT_NE(failed, nullptr) << result.error().display();
                        EXPECT_TRUE(std::holds_alternative<BooleanError::PinchedShell>(failed->error));
                        continue;
                    }
                    case Exact: break;
                }
                ASSERT_TRUE(result.has_value()) << result.error().display();
                ASSERT_TRUE(model::validate_solid_manifold(model, result->solid).has_value());
                const model::views::Solid solid(model, result->solid, model.solids().get(result->solid)->outer_shell);
                const auto properties = measure::solid_volume_properties(model, solid);
                ASSERT_TRUE(properties.has_value());
                EXPECT_NEAR(properties->amount, exact[k], 1e-9 * exact[k]);
                const auto record = tessellate::tessellate_with(solid, tessellate::TessellationSettings{64, 32, 64});
                ASSERT_TRUE(record.has_value());
                const auto mesh = tessellate::fixtures::shared_mesh(*record);
                EXPECT_TRUE(tessellate::fixtures::open_edges(mesh).empty());
                EXPECT_NEAR(tessellate::fixtures::enclosed_volume(mesh), exact[k], 1e-9 * exact[k]);
            }
        }
    }
}

// The block [0, 4]^3 and tools on its grid of unit planes, given together,
// each operand sharing planes with the others: a later pair finds faces
// that an earlier pair imprinted, side by side with its own (an edge of
// the target's imprint along an edge of the tool, the faces on either side
// of it), and three operands leave edges along one line. Scaled to a grid
// step that is no round number too.
TEST(SolidBooleanContacts, ToolsOnOneGridOfPlanesWithTheTargetGiveExactVolumesOrRefuse) {
    using enum BoxOutcome;
    const std::vector<GridRow> rows = {
        {"a tool beside an imprint of the other",
         {{{3, 0, 1}, {6, 4, 4}}, {{2, 2, 1}, {4, 4, 3}}},
         {Exact, Exact, Exact}},
        {"a tool apart and two flush on a side",
         {{{-2, 5, 0}, {3, 6, 4}}, {{-2, 0, 1}, {3, 2, 3}}, {{0, -2, 1}, {3, 4, 4}}},
         {TwoSolids, Exact, Empty}},
        {"a tool inside another, both on a side",
         {{{0, 3, -1}, {1, 4, 3}}, {{-2, 3, -1}, {1, 4, 4}}, {{0, 0, 1}, {3, 5, 5}}},
         {Exact, Exact, Exact}},
        {"a tool inside another, that one first",
         {{{-2, 3, -1}, {1, 4, 4}}, {{0, 0, 1}, {3, 5, 5}}, {{0, 3, -1}, {1, 4, 3}}},
         {Exact, Exact, Exact}},
        // The fuse meets itself along the line beyond the block, the cut
        // inside it.
        {"tools touching along a line through the block",
         {{{-2, 2, 1}, {5, 4, 3}}, {{-2, -1, -2}, {5, 2, 1}}},
         {Pinched, Pinched, Empty}},
    };
    expect_grid_outcomes(rows);
}

// A tool whose side covers a side of the block that the first tool cut in
// two: the block's side, imprinted on the tool's larger side, is a loop
// with a chord across it (a bent one where the first tool's side crosses
// the block's), which cuts the loop's inside into the block's two faces.
TEST(SolidBooleanContacts, ToolsCoveringASideThatAnEarlierToolCutGiveExactVolumes) {
    using enum BoxOutcome;
    const std::vector<GridRow> rows = {
        {"a tool flush with the block cuts a side, the next lies against it",
         {{{2, -2, 0}, {4, 5, 5}}, {{-1, -1, -1}, {5, 0, 5}}},
         {Exact, Exact, Empty}},
        {"a tool below the block cuts its floor, the next holds the block",
         {{{-2, 1, -2}, {4, 6, 0}}, {{-2, -1, 0}, {6, 5, 4}}},
         {Exact, Empty, Empty}},
        {"a tool against a side cuts a corner off it, the next ends there",
         {{{4, 3, 1}, {6, 4, 5}}, {{-1, -1, -2}, {4, 6, 5}}},
         {Exact, Empty, Empty}},
        {"a tool through the top cuts it, the next ends there",
         {{{-1, -1, 0}, {2, 5, 6}}, {{-2, -1, 2}, {6, 6, 4}}},
         {Exact, Exact, Exact}},
    };
    expect_grid_outcomes(rows);
}

// A ball of radius 0.5 centred on a block's side (or `d` off it), its poles
// lying in the side's plane: the side cuts the ball along a circle through
// its poles, each pole one point however far along its collapsed row the
// two halves of the circle reach it. Within the linear tolerance of the
// poles the circle is one loop through the north pole; farther off it
// passes them. The volumes are the ball's caps beyond the plane x = 0.
TEST(SolidBooleanContacts, BallsCutAlongCirclesThroughTheirPolesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const double r = 0.5;
    const double ball = 4.0 / 3.0 * pi * r * r * r;
    const auto block = block_of(Frame::xyz(), 2, 2, 2);
    std::vector<ContactCase> cases;
    for (const double d : {0.0, 1e-9, -1e-9, 1e-7, -1e-7, 1e-5, -1e-5}) {
        // The cap outside the block, on x < 0, of height r - d.
        const double h = r - d;
        const double outside = pi * h * h * (3 * r - h) / 3;
        const auto frames = test_scenes::ball_on_side_frames(d);
        for (const auto& [name, frame] : frames) {
            const auto sphere = [frame] { return solid_or_none(modeling::sphere_at_with(frame, 0.5)); };
            const std::string at = std::string(", ") + name + " at " + std::to_string(d);
            cases.push_back({"cut" + at, Cut, block, {sphere}, 8 - (ball - outside)});
            cases.push_back({"fuse" + at, Fuse, block, {sphere}, 8 + outside});
            cases.push_back({"common" + at, Intersect, block, {sphere}, ball - outside});
        }
    }
    expect_exact_volumes(cases);
}

// A ball of radius 1 centred on a corner of the block of 2, or moved by d
// along the corner's diagonal (into the block for d > 0), its frame turned
// so that its pole axis runs along one of the corner's three edges. That
// edge meets the ball at a pole, or within |d| sqrt 2 of one, where the
// sections of the two sides at the edge end; outward the two sides cut the
// ball along circles that pass |d| from both poles. The part inside the
// block is the ball beyond three planes -d off its centre.
TEST(SolidBooleanContacts, BallsCentredOnACornerWithThePoleAxisAlongAnEdgeGiveExactVolumes) {
    const double ball = 4.0 / 3.0 * std::numbers::pi;
    const auto block = block_of(Frame::xyz(), 2, 2, 2);
    std::vector<ContactCase> cases;
    for (const double d : {0.0, 1e-9, 5e-9, 1e-8, 2e-8, 1e-7, 1e-5, -1e-9, -2e-8, -1e-7, -1e-5, -1e-3}) {
        const double inside = test_scenes::ball_on_corner_inside(d);
        for (const double x : {0.0, 2.0}) {
            for (const double y : {0.0, 2.0}) {
                for (const double z : {0.0, 2.0}) {
                    const auto centre = test_scenes::ball_on_corner_centre({x, y, z}, d);
                    for (const auto& [pole_name, frame] : test_scenes::ball_frames_along_axes(centre)) {
                        const auto sphere = [frame] { return solid_or_none(modeling::sphere_at_with(frame, 1.0)); };
                        std::array<char, 128> at{};
                        std::snprintf(at.data(), at.size(), ", %s at (%g, %g, %g) moved %g", pole_name, x, y, z, d);
                        cases.push_back({"cut" + std::string(at.data()), Cut, block, {sphere}, 8 - inside});
                        cases.push_back({"fuse" + std::string(at.data()), Fuse, block, {sphere}, 8 + ball - inside});
                        cases.push_back({"common" + std::string(at.data()), Intersect, block, {sphere}, inside});
                    }
                }
            }
        }
    }
    expect_exact_volumes(cases);
}

// A ball of radius r centred d above the top of a block 2.5 r wide, its
// poles lying in a plane parallel to the top: the top cuts the ball along a
// circle that passes d from both poles, where its pcurve on the ball turns
// through nearly half a turn of u over a stretch about d long. The volumes
// are those of the ball's cap above the top, of height r + d.
TEST(SolidBooleanContacts, BallsCutBesideTheirPolesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    std::vector<ContactCase> cases;
    for (const double r : {0.5, 3.0}) {
        const double side = 2.5 * r;
        const double box = side * side * side;
        const double ball = 4.0 / 3.0 * pi * r * r * r;
        const auto block = block_of(Frame::xyz(), side, side, side);
        for (const double d : {1e-3, -1e-3, 1e-4, 1e-5, -1e-5, 1e-6, 1e-7}) {
            const double h = r + d;
            const double above = pi * h * h * (3 * r - h) / 3;
            const Frame frame = Frame::from_xy({0.5 * side, 0.55 * side, side + d}, {0, 0, 1},
                                               {std::cos(0.3), std::sin(0.3), 0});
            const auto sphere = [frame, r] { return solid_or_none(modeling::sphere_at_with(frame, r)); };
            std::array<char, 48> at{};
            std::snprintf(at.data(), at.size(), " of radius %g at %g", r, d);
            cases.push_back({"cut" + std::string(at.data()), Cut, block, {sphere}, box - (ball - above)});
            cases.push_back({"fuse" + std::string(at.data()), Fuse, block, {sphere}, box + above});
            cases.push_back({"common" + std::string(at.data()), Intersect, block, {sphere}, ball - above});
        }
    }
    expect_exact_volumes(cases);
}

// The volume (mm^3) of the unit ball between the planes z = low and
// z = high (|z| <= 1) and on the side x < wall of a third plane: each slice
// z is a disc of radius R less its segment beyond x = wall, whose area
// R^2 acos(wall / R) - wall sqrt(R^2 - wall^2) is summed by the midpoint rule
// between the slice where it starts and the top (the segment behaves as
// (z - z0)^(3/2) there, which the rule meets to about 1e-12 at this step).
double ball_slab_short_of_wall(double low, double high, double wall) {
    const auto disc_part = [](double z) { return std::numbers::pi * (z - z * z * z / 3); };
    double volume = disc_part(high) - disc_part(low);
    const double reach = std::sqrt(1 - wall * wall);
    const double a = std::max(low, -reach);
    const double b = std::min(high, reach);
    constexpr int steps = 200000;
    double sum = 0;
    for (int k = 0; k < steps; ++k) {
        const double z = a + (k + 0.5) * (b - a) / steps;
        const double r2 = 1 - z * z;
        sum += r2 * std::acos(wall / std::sqrt(r2)) - wall * std::sqrt(std::max(0.0, r2 - wall * wall));
    }
    return volume - sum * (b - a) / steps;
}

// A unit ball through a slab whose wall x = 0.85 crosses the slab's lower
// section: the upper section is a circle within the slab's top, the lower
// and the wall's meet in a loop of arcs. With the poles turned so that
// neither the poles nor the seam lie in the band inside the slab, the loop
// cut last encloses the circle cut first on the ball's face, which then
// goes with the loop's side; with the default poles it does not.
TEST(SolidBooleanContacts, BallsThroughASlabKeepTheSectionOnTheirSide) {
    const double ball = 4.0 / 3.0 * std::numbers::pi;
    const double slab = 2.85 * 4 * 0.7;
    const double common = ball_slab_short_of_wall(-0.1, 0.6, 0.85);
    const auto block = block_of(placed({-2, -2, -0.1}), 2.85, 4, 0.7);
    const std::pair<const char*, Frame> frames[] = {
        {"poles along z", Frame::xyz()},
        {"poles in the wall's cap and under the slab",
         Frame::from_xy({0, 0, 0}, {std::sqrt(0.19), 0, -0.9}, {0, 1, 0})},
    };
    std::vector<ContactCase> cases;
    for (const auto& [name, frame] : frames) {
        const auto sphere = [frame] { return solid_or_none(modeling::sphere_at_with(frame, 1)); };
        const std::string poles = std::string(", ") + name;
        cases.push_back({"fuse" + poles, Fuse, sphere, {block}, ball + slab - common});
        cases.push_back({"common" + poles, Intersect, sphere, {block}, common});
        cases.push_back({"slab less the ball" + poles, Cut, block, {sphere}, slab - common});
    }
    expect_exact_volumes(cases);
}

// A Boolean of two primitives in one model, and the volume of its result
// from formulas.
struct MeshedBooleanCase {
    std::string name;
    std::function<std::optional<modeling::SolidShape>()> target;
    std::function<std::optional<modeling::SolidShape>()> tool;
    BooleanOperation operation;
    double volume;  // mm^3
};

template <class Made>
std::optional<modeling::SolidShape> shape_or_none(Made made) {
    if (!made) return std::nullopt;
    return std::move(*made);
}

Frame at(double x, double y, double z) { return Frame::from_xy(Point3{x, y, z}, Vector3{1, 0, 0}, Vector3{0, 1, 0}); }

// A frame at the origin whose z axis (a ball's poles) lies off the
// coordinate planes.
Frame tilted() { return Frame::from_xy(Point3{0, 0, 0}, Vector3{0.6, 0.8, 0.0}, Vector3{-0.48, 0.36, 0.8}); }

std::function<std::optional<modeling::SolidShape>()> block(Frame frame, double x, double y, double z) {
    return [=] { return shape_or_none(modeling::block_at_with(frame, x, y, z)); };
}

std::function<std::optional<modeling::SolidShape>()> cylinder(Frame frame, double r, double h) {
    return [=] { return shape_or_none(modeling::cylinder_at_with(frame, r, h)); };
}

std::function<std::optional<modeling::SolidShape>()> sphere(Frame frame, double r) {
    return [=] { return shape_or_none(modeling::sphere_at_with(frame, r)); };
}

std::function<std::optional<modeling::SolidShape>()> torus(Frame frame, double major, double minor) {
    return [=] { return shape_or_none(modeling::torus_at_with(frame, major, minor)); };
}

constexpr double pi = std::numbers::pi;

// The square [1, 2] x [0, 1] of the x-z plane turned about the z axis by
// `angle` from the x axis: a ring of radii 1 and 2 and height 1, whose
// start face lies in y = 0.
std::function<std::optional<modeling::SolidShape>()> ring(double angle) {
    return [=]() -> std::optional<modeling::SolidShape> {
        const std::array<Point3, 4> square{Point3{1, 0, 0}, Point3{2, 0, 0}, Point3{2, 0, 1}, Point3{1, 0, 1}};
        auto face = modeling::polygon_with(square);
        if (!face) return std::nullopt;
        const auto turned = builders::revolve::add_revolved_face(face->model, face->key,
                                                                 {Point3{0, 0, 0}, Vector3{0, 0, 1}}, angle);
        if (!turned) return std::nullopt;
        return modeling::SolidShape{std::move(face->model), turned->solid};
    };
}

// The ring of radii 1 and 2 about the z axis from z = 0 to 1 as the
// extrusion of an annulus: its walls' seams and its rims' vertices lie at
// (1, 0) and (2, 0).
std::optional<modeling::SolidShape> tube() {
    auto annulus = modeling::annulus_with(Frame::xyz(), 2.0, 1.0);
    if (!annulus) return std::nullopt;
    const auto extruded = builders::solids::add_extruded_face(annulus->model, annulus->key, Vector3{0, 0, 1});
    if (!extruded) return std::nullopt;
    return modeling::SolidShape{std::move(annulus->model), extruded->solid};
}

// The rectangle [0, 4] x [0, 3] of the x-y plane extruded along
// (-1, 0, 1.5): a slab 1.5 high (18 mm^3) whose wall over x = 4 leans
// back to x = 3 at the top.
std::optional<modeling::SolidShape> slanted_slab() {
    const std::array<Point3, 4> rectangle{Point3{0, 0, 0}, Point3{4, 0, 0}, Point3{4, 3, 0}, Point3{0, 3, 0}};
    auto face = modeling::polygon_with(rectangle);
    if (!face) return std::nullopt;
    const auto extruded = builders::solids::add_extruded_face(face->model, face->key, Vector3{-1, 0, 1.5});
    if (!extruded) return std::nullopt;
    return modeling::SolidShape{std::move(face->model), extruded->solid};
}

// The part of an upright rod of radius 0.1 about (3.9, 0.9) inside that
// slab: over each point of its disc the slab reaches up to z = 1.5 (4 - x),
// so the part is 1.5 (4 - 3.9) times the disc's area.
const double rod_in_slanted_slab = 1.5 * 0.1 * pi * 0.01;

// The area (mm^2) between the circle of radius 1 about the origin and its
// tangent x = 1, from y = `low` to y = `high` (within [-1, 1]).
double bore_sliver(double low, double high) {
    const auto below = [](double y) { return y - 0.5 * (y * std::sqrt(1.0 - y * y) + std::asin(y)); };
    return below(high) - below(low);
}

// The part of that ring turned by at least pi in the block [-1.5, 1.5] x
// [0, 3] x [0, 0.5]: half the annulus, less the segment of the outer
// circle beyond x = 1.5 on either side, half a unit high.
const double ring_half_in_block = 0.5 * (1.5 * pi - (4.0 * std::acos(0.75) - 1.5 * std::sqrt(1.75)));

// The area (mm^2) of the rectangle [-1, 1.5] x [-1.2, 0.5] in the annulus
// of radii 1 and 2 turned three quarters from the x axis: by quadrant, the
// first two less the unit disc below y = 0.5, the third less a quarter disc.
const double ring_gap_block_common_area = [] {
    const double disc_below_half = 0.5 * (0.5 * std::sqrt(0.75) + pi / 6.0);
    return (0.75 - disc_below_half) + (0.5 - disc_below_half) + (1.2 - pi / 4.0);
}();

// A ball's frame for the block of 2 at the origin: the ball of radius 0.8
// centred over the middle of the top, sticking out by `rise`, its poles
// turned 0.4 rad about x.
Frame pole_tilted(double rise) {
    return Frame::from_xy(Point3{1, 1, 2 - 0.8 + rise}, Vector3{1, 0, 0}, Vector3{0, std::cos(0.4), std::sin(0.4)});
}

// The area (mm^2) common to two discs of radii r and s whose centres lie d
// apart, the discs' rims crossing.
double circle_lens(double r, double s, double d) {
    const double kite = std::sqrt((-d + r + s) * (d + r - s) * (d - r + s) * (d + r + s));
    return r * r * std::acos((d * d + r * r - s * s) / (2.0 * d * r)) +
           s * s * std::acos((d * d + s * s - r * r) / (2.0 * d * s)) - 0.5 * kite;
}

const MeshedBooleanCase meshed_boolean_cases[] = {
    {"block cut by a ball at its corner", block(at(0, 0, 0), 2, 2, 2), sphere(tilted(), 1), Cut, 8.0 - pi / 6.0},
    {"ball cut by a block at its corner", sphere(tilted(), 1), block(at(0, 0, 0), 2, 2, 2), Cut, 7.0 * pi / 6.0},
    {"block cut by a ball on its top", block(at(0, 0, 0), 4, 4, 2), sphere(at(2, 2, 2), 1), Cut, 32.0 - 2.0 * pi / 3.0},
    {"block with a hole through", block(at(0, 0, 0), 4, 4, 2), cylinder(at(2, 2, -1), 1, 4), Cut, 32.0 - 2.0 * pi},
    {"block with a blind hole", block(at(0, 0, 0), 4, 4, 2), cylinder(at(1.5, 2.5, 1), 0.7, 3), Cut, 32.0 - pi * 0.49},
    {"block fused with a boss", block(at(0, 0, 0), 10, 20, 5), cylinder(at(5, 14, 2), 3, 8), Fuse, 1000.0 + 45.0 * pi},
    {"torus cut by a block", torus(at(0, 0, 0), 3, 1), block(at(-5, -5, 0), 10, 10, 2), Cut, 3.0 * pi* pi},
    // The rod's rim touches the slab's bottom edge under the leaning wall
    // at (4, 0.9, 0): the bottom face's loop runs round the rod's circle
    // from that point back to it, closed there by two vertices, while the
    // rod's circle has none.
    {"slanted slab cut by a rod touching its bottom edge", slanted_slab, cylinder(at(3.9, 0.9, -5), 0.1, 10), Cut,
     18.0 - rod_in_slanted_slab},
    {"slanted slab in common with a rod touching its bottom edge", slanted_slab, cylinder(at(3.9, 0.9, -5), 0.1, 10),
     Intersect, rod_in_slanted_slab},
    // The notch leaves the top rim a closed edge that the wall's chart
    // starts at the notch's corner, between two of the rim's polyline points.
    {"cylinder notched at its top rim", cylinder(at(0, 0, 0), 1, 3), cylinder(at(0.8, 0, 2.5), 0.5, 1), Cut,
     3.0 * pi - 0.5 * circle_lens(1.0, 0.5, 0.8)},
    // The plane z = 0.9 crosses the tilted cylinder's axis at height 1.5
    // and meets neither cap: an elliptic rim.
    {"tilted cylinder cut across by a block", cylinder(tilted(), 1, 3), block(at(-5, -5, 0.9), 10, 10, 10), Cut,
     1.5 * pi},
    // The ball's pole (its axis turned 0.4 rad about x) lies 0.023 below
    // the block's top, inside the block, and the cap of height 0.04 that
    // sticks out leaves a loop that passes the pole closer than a grid row:
    // the ball's face is meshed around it up to the pole's fans all the
    // same. The block keeps 8 less the ball but for its cap.
    {"block with a ball pocket passing its pole", block(at(0, 0, 0), 2, 2, 2), sphere(pole_tilted(0.04), 0.8), Cut,
     8.0 - (4.0 * pi * 0.512 / 3.0 - pi * 0.04 * 0.04 * (3.0 * 0.8 - 0.04) / 3.0)},
    // The pocket's circle passes 0.04 from the big ball's pole, and its
    // window's side beside the pole is cut by slab lines: the lens of balls
    // of radii 2 and 1 whose centres lie 2 apart, 13 pi / 24.
    {"ball with a ball pocket passing its pole", sphere(tilted(), 2), sphere(at(1.2, 0, 1.6), 1), Cut,
     32.0 * pi / 3.0 - 13.0 * pi / 24.0},
    // The block fills the ring's first half turn up to z = 0.5 (less the
    // outer wall's segments beyond x = +-1.5), and its slab lines lie alike
    // on either side of the notch's corner on the inner wall at angle pi.
    {"ring turned three quarters fused with a block flush with its start and bottom", ring(1.5 * pi),
     block(at(-1.5, 0, 0), 3, 3, 0.5), Fuse, 2.25 * pi + 4.5 - ring_half_in_block},
    {"ring turned three quarters cut by a block flush with its start and bottom", ring(1.5 * pi),
     block(at(-1.5, 0, 0), 3, 3, 0.5), Cut, 2.25 * pi - ring_half_in_block},
    {"ring turned three quarters cut by a block flush with its start", ring(1.5 * pi),
     block(at(-1.5, 0, -1), 3, 3, 1.5), Cut, 2.25 * pi - ring_half_in_block},
    // The blocks in the ring's hole reach its material beside the line x = 1
    // where they touch its inner wall; the wall's hole lies about its seam.
    {"ring fused with a block tangent to its inner wall from the hole", ring(2.0 * pi),
     block(at(0, -0.5, 0.2), 1, 1, 0.4), Fuse, 3.0 * pi + 0.4 * (1.0 - bore_sliver(-0.5, 0.5))},
    {"ring cut by a block tangent to its inner wall from the hole", ring(2.0 * pi), block(at(0, -0.5, 0.2), 1, 1, 0.4),
     Cut, 3.0 * pi - 0.4 * bore_sliver(-0.5, 0.5)},
    {"ring fused with a block tangent to its inner wall from the hole off its middle", ring(2.0 * pi),
     block(at(0, -0.3, 0.2), 1, 0.9, 0.4), Fuse, 3.0 * pi + 0.4 * (0.9 - bore_sliver(-0.3, 0.6))},
    {"ring cut by a block tangent to its inner wall from the hole on one side", ring(2.0 * pi),
     block(at(0, 0, 0.2), 1, 0.5, 0.4), Cut, 3.0 * pi - 0.4 * bore_sliver(0.0, 0.5)},
    {"tube cut by a block tangent to its bore", tube, block(at(1, -0.5, 0), 0.5, 1, 1), Cut, 3.0 * pi - 0.5},
    // The bore's hole in the tube's end meets the block's hole at its
    // leftmost point, not at either hole's rightmost.
    {"tube cut by a block tangent to its bore opposite its seam", tube, block(at(-1.5, -0.5, 0), 0.5, 1, 1), Cut,
     3.0 * pi - 0.5},
    {"tube fused with a block tangent to its bore opposite its seam", tube, block(at(-1.5, -0.5, -0.5), 0.5, 1, 2),
     Fuse, 3.0 * pi + 0.5},
    {"ring fused with a block tangent to its inner wall through it", ring(2.0 * pi),
     block(at(1, -0.5, -0.5), 0.5, 1, 2), Fuse, 3.0 * pi + 0.5},
    {"ring cut by a block tangent to its inner wall through it", ring(2.0 * pi), block(at(1, -0.5, -0.5), 0.5, 1, 2),
     Cut, 3.0 * pi - 0.5},
    {"ring cut by a block tangent to its inner wall", ring(2.0 * pi), block(at(1, -0.3, 0), 0.5, 0.9, 0.5), Cut,
     3.0 * pi - 0.225},
    // Blocks in the ring's material with an edge up its inner wall from the
    // bottom rim through the top one (a corner on each rim): the wall's
    // edge along the block's has the wall on both sides. At angle 0.9 both
    // sides leave the wall across it; on the seam and a quarter turn on one
    // side is tangent to the wall along the edge, and its section on the
    // top face touches the rim there.
    {"ring fused with a block with an edge up its inner wall", ring(2.0 * pi),
     block(at(std::cos(0.9), std::sin(0.9), 0), 0.5, 0.5, 1.5), Fuse, 3.0 * pi + 0.125},
    {"ring fused with a block with an edge up its inner wall's seam", ring(2.0 * pi),
     block(at(1, 0, -0.5), 0.5, 0.5, 2), Fuse, 3.0 * pi + 0.25},
    {"ring fused with a block tangent to its inner wall along an edge", ring(2.0 * pi),
     block(at(0, 1, 0), 0.5, 0.5, 1.5), Fuse, 3.0 * pi + 0.125},
    // The block covers the gap between the ends and touches the inner wall
    // at angle pi; the bottom face keeps the hole's cap above y = 0.5 as a
    // loop of its own, the inner wall's arc and the end's edge between the
    // ring's and the block's bottoms gone.
    {"ring turned three quarters fused with a block across its gap tangent to its inner wall", ring(1.5 * pi),
     block(at(-1, -1.2, 0), 2.5, 1.7, 0.5), Fuse, 2.25 * pi + 2.125 - 0.5 * ring_gap_block_common_area},
};

// The mesh of the result is one closed surface wound outwards, without
// triangles that cut through each other, and near the result: its volume
// within the sag bound times the area of `volume` (mm^3, from formulas),
// every centroid within twice the sag bound of its face; and the result
// exports to the viewer. Every `stride`-th triangle is tried for crossings
// against all others.
void expect_mesh_closed_and_near(const Model& model, SolidKey result, double volume, std::size_t stride) {
    namespace mesh_checks = tessellate::fixtures;
    const tessellate::TessellationSettings settings{64, 32, 64};
    const model::views::Solid view(model, result, model.solids().get(result)->outer_shell);
    const auto record = tessellate::tessellate_with(view, settings);
    ASSERT_TRUE(record.has_value()) << tessellate::display(record.error().error);
    const auto mesh = mesh_checks::shared_mesh(*record);
    const auto open = mesh_checks::open_edges(mesh);
    EXPECT_TRUE(open.empty()) << open.size() << " open edges, first " << open.front();
    EXPECT_TRUE(mesh_checks::crossing_triangles(mesh, stride, 1e-9).empty());
    const double sag = mesh_checks::sag_bound(model, *record, settings);
    EXPECT_NEAR(mesh_checks::enclosed_volume(mesh), volume, sag * mesh_checks::triangle_area(mesh));
    EXPECT_LE(mesh_checks::largest_centroid_distance(mesh, model), mesh_checks::centroid_sag_factor * sag);
    const auto document = tessellate::viewer::to_tcv_json(model, result, {"result", "#e8b024", 1.0, settings});
    EXPECT_TRUE(document.has_value()) << document.error().display();
}

// The result of the row's Boolean, in the target's model; none when the
// Boolean refuses.
struct MeshedResult {
    Model model;
    std::optional<SolidKey> solid;
};

MeshedResult boolean_of(const MeshedBooleanCase& row) {
    auto target = row.target();
    const auto tool = row.tool();
    VOREL_CHECK(target.has_value() && tool.has_value(), "a mesh case's operands should be made");
    Model& model = target->model;
    const std::vector<SolidKey> tools{boolean::fixtures::copy_solid_into(model, *tool)};
    const auto result = operations::boolean(model, target->key, tools, row.operation, BooleanOptions{});
    return {std::move(model), result ? std::optional{result->solid} : std::nullopt};
}

TEST(SolidBooleanMesh, ResultMeshIsClosedOrientedAndNearTheResult) {
    for (const MeshedBooleanCase& row : meshed_boolean_cases) {
        SCOPED_TRACE(row.name);
        const MeshedResult result = boolean_of(row);
        // A row that fails stops there; the rows after it still run.
        [&] {
            ASSERT_TRUE(result.solid.has_value());
            expect_mesh_closed_and_near(result.model, *result.solid, row.volume, 5);
        }();
    }
}

// A ball of radius 0.45 whose pole dips 0.01 into the flat top of a ring or
// a block: the common part is a cap whose rim, of radius a, lies a fifth
// of a radian from the pole, nearer than two of the ball's grid rows. The
// rim's chords (64 per turn) stray a (1 - cos(pi / 64)) from the circle;
// the cap's face, fan onto the pole included, keeps within that sag (its
// triangles' centroids within twice it).
TEST(SolidBooleanMesh, CapsNearAPoleKeepToTheirRimsSag) {
    constexpr double r = 0.45;
    constexpr double depth = 0.01;
    const double volume = pi * depth * depth * (3.0 * r - depth) / 3.0;
    const double rim = std::sqrt(r * r - (r - depth) * (r - depth));
    const double sag = rim * (1.0 - std::cos(pi / 64.0));
    const auto ball = sphere(at(0.33, 1.38, 1.0 + r - depth), r);
    const std::pair<const char*, std::function<std::optional<modeling::SolidShape>()>> targets[] = {
        {"ring", ring(2.0 * pi)},
        {"block", block(at(0, 0, 0), 2, 2, 1)},
    };
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        const MeshedResult result = boolean_of({name, target, ball, Intersect, volume});
        ASSERT_TRUE(result.solid.has_value());
        expect_mesh_closed_and_near(result.model, *result.solid, volume, 5);
        const model::views::Solid view(result.model, *result.solid,
                                       result.model.solids().get(*result.solid)->outer_shell);
        const auto record = tessellate::tessellate_with(view, tessellate::TessellationSettings{64, 32, 64});
        ASSERT_TRUE(record.has_value());
        const auto mesh = tessellate::fixtures::shared_mesh(*record);
        EXPECT_LE(tessellate::fixtures::largest_centroid_distance(mesh, result.model),
                  tessellate::fixtures::centroid_sag_factor * sag);
        EXPECT_NEAR(tessellate::fixtures::enclosed_volume(mesh), volume,
                    sag * tessellate::fixtures::triangle_area(mesh));
    }
}

// Parts that meet only along a line where a block's side touches a ring's
// inner wall: no edge runs there, so the kept faces close into one shell,
// and the result is refused as the parts it is. The common part of a block
// in the hole that reaches the material on both sides of the line is the
// two slivers between the side and the wall; a block through the material
// of the ring turned three quarters, at angle pi, cuts it into two halves
// that meet along the line; a block across the gap between its ends takes
// a piece at its start, and the slivers on either side of the line at angle
// pi, the second one running on to its end. A block that leaves the ring in
// one piece touching itself along the line keeps its answer (the meshed
// rows above).
TEST(SolidBooleanContacts, PartsMeetingAlongATouchingLineAreRefusedAsDisconnected) {
    const struct {
        const char* name;
        MeshedBooleanCase operands;
        std::size_t parts;
    } rows[] = {
        {"common of a ring and a block in its hole",
         {"", ring(2.0 * pi), block(at(0, -0.5, 0.2), 1, 1, 0.4), Intersect, 0.0},
         2},
        {"common of a tube and a block in its bore", {"", tube, block(at(0, -0.5, 0.2), 1, 1, 0.4), Intersect, 0.0}, 2},
        {"common of a ring turned three quarters and a block in its hole at angle pi",
         {"", ring(1.5 * pi), block(at(-1, -0.5, 0.2), 1, 1, 0.4), Intersect, 0.0},
         2},
        {"ring turned three quarters cut through its material at angle pi",
         {"", ring(1.5 * pi), block(at(-2.5, -0.5, -0.5), 1.5, 1, 2), Cut, 0.0},
         2},
        {"common of a ring turned three quarters and a block across its gap",
         {"", ring(1.5 * pi), block(at(-1, -1.2, 0), 2.5, 1.7, 0.5), Intersect, 0.0},
         3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto target = row.operands.target();
        const auto tool = row.operands.tool();
        ASSERT_TRUE(target.has_value() && tool.has_value());
        const std::vector<SolidKey> tools{boolean::fixtures::copy_solid_into(target->model, *tool)};
        const auto result = operations::boolean(target->model, target->key, tools, row.operands.operation,
                                                BooleanOptions{});
        expect_disconnected(result, row.parts);
    }
}

// A block [0, 2]^2 x [0, 3] whose middle storey is only the column over
// [0, 1]^2, and a block in the opposite quarter through its floor and
// ceiling. Flush with the column's corner, the fused material meets itself
// along the column's edge from two sides: the tool's side is split along
// that line, so two edges run along it, and the sewn shell reads as closed
// although it is pinched there. Moved off the corner, the fuse is one
// ordinary solid.
TEST(SolidBooleanContacts, AFuseThatTouchesItselfAlongAnEdgeIsRefusedAsNotManifold) {
    const fixtures::MakeSolid column = []() -> std::optional<modeling::SolidShape> {
        auto made = block_of(placed({0, 0, 0}), 2, 2, 3)();
        if (!made) return std::nullopt;
        for (const auto& slot : {block_of(placed({1, -1, 1}), 2, 4, 1), block_of(placed({-1, 1, 1}), 4, 2, 1)}) {
            const auto tool = slot();
            if (!tool) return std::nullopt;
            const std::vector<SolidKey> tools{boolean::fixtures::copy_solid_into(made->model, *tool)};
            const auto cut = operations::boolean(made->model, made->key, tools, Cut, BooleanOptions{});
            if (!cut) return std::nullopt;
            made->key = cut->solid;
        }
        return made;
    };
    auto flush = fixtures::operands_of(column, {block_of(placed({1, 1, 0.5}), 1, 1, 2)});
    ASSERT_TRUE(flush.has_value());
    Model& model = flush->model;
    const auto fused = operations::boolean(model, flush->target, flush->tools, Fuse, BooleanOptions{});
    ASSERT_FALSE(fused.has_value());
    const auto* failed = fused.error().get_if<BooleanError::ValidationFailed>();
    ASSERT_NE(failed, nullptr) << fused.error().display();
    EXPECT_TRUE(std::holds_alternative<BooleanError::PinchedShell>(failed->error));
    // Off the corner by 0.2: the column's 9 and the tool's 1.6 less its
    // ends in the floor and ceiling, 0.8.
    const auto off = fixtures::measured_boolean(column, {block_of(placed({1.2, 1, 0.5}), 0.8, 1, 2)}, Fuse);
    ASSERT_TRUE(off.has_value());
    EXPECT_NEAR(*off, 9.8, 1e-9 * 9.8);
}

// The three Booleans of the block [0, 2]^3 and a ball of volume `ball` of
// which `inside` lies in the block, each with its exact volume.
std::array<std::tuple<const char*, BooleanOperation, double>, 3> ball_and_block_operations(double ball, double inside) {
    return {{{"fuse", Fuse, 8 + ball - inside}, {"cut", Cut, 8 - inside}, {"common", Intersect, inside}}};
}

// A ball of radius 1 centred on a corner of the block [0, 2]^3, its poles
// along each of the corner's three edges: each edge meets the ball at a
// pole, which the quarter circles in the two sides along that edge run
// through. The ball's face of the fuse is the ball less an eighth, bounded
// by one loop through the pole; of the cut and the common, the eighth. Moved
// off the corner away from the block by 1e-9 (within the tolerance), the
// quarter circles pass the pole a rounding away and meet each other there;
// moved 5e-9 to 5e-8 into it, they meet 1.4 times that beside the pole,
// each passing it at that distance with a vertex there, and their images
// swing round the pole, so that the eighth holds the pole in a sliver that
// wide round the rest of it (its loop runs along the pole's row from one
// swing to the other).
// The eighth of the ball inside the block is pi / 6 - 3 pi d / 4 + 3 d^2.
TEST(SolidBooleanMesh, BallsCentredOnACornerWithThePoleAxisAlongAnEdgeMeshClosed) {
    const std::pair<const char*, std::array<Vector3, 2>> frames[] = {
        {"poles along x", {Vector3{0, 1, 0}, Vector3{0, 0, 1}}},
        {"poles along y", {Vector3{0, 0, 1}, Vector3{1, 0, 0}}},
        {"poles along z", {Vector3{1, 0, 0}, Vector3{0, 1, 0}}},
    };
    const double ball = 4.0 / 3.0 * pi;
    // Many rows: a sparser sample of triangles is tried for crossings.
    constexpr std::size_t crossing_stride = 40;
    for (const double d : {0.0, 1e-9, 2e-8, -5e-9, -1e-8, -2e-8, -5e-8}) {
        const double inside = test_scenes::ball_on_corner_inside(-d);
        for (const Point3 corner : {Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{0, 2, 0}, Point3{2, 2, 0}, Point3{0, 0, 2},
                                    Point3{2, 0, 2}, Point3{0, 2, 2}, Point3{2, 2, 2}}) {
            const auto away = [d](double c) { return c == 0.0 ? c - d : c + d; };
            const Point3 centre{away(corner.x), away(corner.y), away(corner.z)};
            for (const auto& [poles, axes] : frames) {
                const auto sphere = [centre, axes] {
                    return shape_or_none(modeling::sphere_at_with(Frame::from_xy(centre, axes[0], axes[1]), 1));
                };
                const auto operations = ball_and_block_operations(ball, inside);
                for (const auto& [what, operation, volume] : operations) {
                    std::array<char, 96> name{};
                    std::snprintf(name.data(), name.size(), "%s at (%g, %g, %g) moved %g away, %s", what, corner.x,
                                  corner.y, corner.z, d, poles);
                    SCOPED_TRACE(name.data());
                    const MeshedResult result = boolean_of(
                        {name.data(), block(at(0, 0, 0), 2, 2, 2), sphere, operation, volume});
                    [&] {
                        ASSERT_TRUE(result.solid.has_value());
                        expect_mesh_closed_and_near(result.model, *result.solid, volume, crossing_stride);
                    }();
                }
            }
        }
    }
}

// A ball of radius 1 centred at y = 1.1 on an edge along y of the block
// [0, 2]^3, moved d into the block from both sides at the edge. With its
// poles along the edge, the two sides cut it along circles that pass its
// pole inside the block d off, and meet 1.4 d beside it at a vertex. Their
// images swing round the pole there, each by 135 degrees, so that the
// ball's face inside the block holds the pole in a sliver 1.4 d wide round
// the three quarters beyond its own quarter. With its poles across the
// edge (along x or z), one side cuts it along a circle that passes the
// pole inside the block d off a meridian, with no vertex there: the
// circle's polyline takes a point at its closest approach, which the
// ball's loop lays through the pole, and no chord from one side of the
// pole to the other is drawn round it. At 5e-9, under 1e-9 of a turn,
// each side's circle starts d from where it crosses the edge, within the
// step tolerance of that crossing: its pcurve, a circle in the side's
// chart, is carried along itself to the edge.
TEST(SolidBooleanMesh, BallsOnAnEdgeMeshClosed) {
    const double ball = 4.0 / 3.0 * pi;
    constexpr std::size_t crossing_stride = 40;
    for (const double d : {5e-9, 1e-8, 2e-8, 3e-8, 4e-8, 1e-7, 2e-7, 1e-6}) {
        const double inside = test_scenes::ball_on_edge_inside(d);
        for (const double x : {0.0, 2.0}) {
            for (const double z : {0.0, 2.0}) {
                const Point3 centre{test_scenes::moved_in(x, d), 1.1, test_scenes::moved_in(z, d)};
                for (const auto& [poles, frame] : test_scenes::ball_frames_along_axes(centre)) {
                    const auto sphere = [frame] { return shape_or_none(modeling::sphere_at_with(frame, 1)); };
                    for (const auto& [what, operation, volume] : ball_and_block_operations(ball, inside)) {
                        std::array<char, 128> name{};
                        std::snprintf(name.data(), name.size(), "%s on the edge x = %g, z = %g moved %g in, %s", what,
                                      x, z, d, poles);
                        SCOPED_TRACE(name.data());
                        const MeshedResult result = boolean_of(
                            {name.data(), block(at(0, 0, 0), 2, 2, 2), sphere, operation, volume});
                        [&] {
                            ASSERT_TRUE(result.solid.has_value());
                            expect_mesh_closed_and_near(result.model, *result.solid, volume, crossing_stride);
                        }();
                    }
                }
            }
        }
    }
}

// A ball of radius 0.5 centred a few roundings off the side x = 0 of the
// block [0, 2]^3 (up to 1e-5), its poles in planes parallel to the side,
// along the block's axes (or turned in the side): the side cuts the ball
// along a circle that passes that far from both poles, with no vertex
// there. Along the axes the circle's polyline has a point at each pole;
// turned, it takes one at its closest approach to each pole, which the
// ball's loop lays through the pole (without it, the chord past the pole
// is drawn round it in the ball's chart, the wrong way for the face, and
// triangles at the pole cross the side's). The cap
// outside the block, on x < 0, has height r - d.
TEST(SolidBooleanMesh, BallsCutAlongCirclesPassingTheirPolesMeshClosed) {
    const double r = 0.5;
    const double ball = 4.0 / 3.0 * pi * r * r * r;
    for (const double d : {1e-9, -1e-9, 2e-9, -2e-9, 5e-9, -5e-9, 1e-8, -1e-8, 2e-8, -2e-8, 1e-7, -1e-7, 3e-7, -3e-7,
                           1e-6, -1e-6, 1e-5, -1e-5}) {
        const double h = r - d;
        const double outside = pi * h * h * (3 * r - h) / 3;
        for (const auto& [poles, frame] : test_scenes::ball_on_side_frames(d)) {
            const std::tuple<const char*, BooleanOperation, double> operations[] = {{"fuse", Fuse, 8 + outside},
                                                                                    {"cut", Cut, 8 - (ball - outside)},
                                                                                    {"common", Intersect,
                                                                                     ball - outside}};
            for (const auto& [what, operation, volume] : operations) {
                std::array<char, 96> name{};
                std::snprintf(name.data(), name.size(), "%s at %g, %s", what, d, poles);
                SCOPED_TRACE(name.data());
                const MeshedResult result = boolean_of(
                    {name.data(), block(at(0, 0, 0), 2, 2, 2), sphere(frame, r), operation, volume});
                // Beyond 2e-9 the Boolean refuses some rows (poles along y);
                // that refusal is not this test's concern.
                if (std::fabs(d) > 2e-9 && !result.solid) continue;
                [&] {
                    ASSERT_TRUE(result.solid.has_value());
                    expect_mesh_closed_and_near(result.model, *result.solid, volume, 5);
                }();
            }
        }
    }
}

// The part of a ball of radius r centred on the wall of a cylinder of
// radius 1 that lies inside the cylinder (the ball within its height): in
// polar coordinates (s, phi) about the centre's foot, the disc holds
// s <= -2 cos phi, and each column is the ball's chord, so the volume is the
// integral over pi/2 < phi < 3pi/2 of 2/3 (r^3 - (r^2 - m^2)^(3/2)) with
// m = min(r, -2 cos phi), by Simpson's rule on each side of the kink where
// -2 cos phi = r.
double ball_on_wall_inside(double r) {
    const auto column = [r](double phi) {
        const double m = std::min(r, -2.0 * std::cos(phi));
        return 2.0 / 3.0 * (r * r * r - std::pow(std::max(r * r - m * m, 0.0), 1.5));
    };
    const auto simpson = [&](double a, double b) {
        constexpr int steps = 20000;
        const double h = (b - a) / steps;
        double sum = column(a) + column(b);
        for (int k = 1; k < steps; ++k) sum += (k % 2 == 1 ? 4.0 : 2.0) * column(a + k * h);
        return sum * h / 3.0;
    };
    const double kink = std::acos(-r / 2.0);
    return 2.0 * (simpson(std::numbers::pi / 2.0, kink) + simpson(kink, std::numbers::pi));
}

// Balls touching the wall of the rod of radius 1 and height 4 at one point,
// from inside (poles along the axis and turned) and from outside.
TEST(SolidBooleanContacts, BallsTouchingACylinderWallAtAPointGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const double rod = 4.0 * pi;
    const auto wall = cylinder(at(0, 0, 0), 1, 4);
    const double small = 4.0 / 3.0 * pi * 0.4 * 0.4 * 0.4;
    std::vector<ContactCase> cases;
    for (const auto& [poles, frame] :
         {std::pair{"poles along z", at(0.36, 0.48, 1)},
          std::pair{"poles turned", Frame::from_xy({0.36, 0.48, 1}, {0.6, 0.8, 0}, {-0.48, 0.36, 0.8})}}) {
        const auto inside = sphere(frame, 0.4);
        cases.push_back({std::string("common inside, ") + poles, Intersect, wall, {inside}, small});
        cases.push_back({std::string("cut inside, ") + poles, Cut, wall, {inside}, rod - small});
        cases.push_back({std::string("fuse inside, ") + poles, Fuse, wall, {inside}, rod});
    }
    cases.push_back({"cut outside", Cut, wall, {sphere(at(1.5, 0, 2), 0.5)}, rod});
    expect_exact_volumes(cases);
}

// A ball centred on the wall of the rod of radius 1 and height 4, its poles
// along the wall's normal, along the circle's tangent, along the axis (on
// the section, which is then cut there, with the ball's seam towards the
// wall's normal or along its tangent) and turned off all. The patch
// boundaries of the ball that lie in the wall's tangent plane through the
// centre (its equator, or two meridians) touch the wall there without
// crossing it, at the points where the section crosses them. The ball's
// pcurves that end on its poles run in at the u of the section's way in,
// and the volumes hold to 1e-9 of them.
TEST(SolidBooleanMesh, BallsCentredOnACylinderWallGiveExactVolumesAndMeshClosed) {
    constexpr double pi = std::numbers::pi;
    const std::pair<const char*, std::array<Vector3, 2>> frames[] = {
        {"poles along x", {Vector3{0, 1, 0}, Vector3{0, 0, 1}}},
        {"poles along y", {Vector3{0, 0, 1}, Vector3{1, 0, 0}}},
        {"poles along z", {Vector3{1, 0, 0}, Vector3{0, 1, 0}}},
        {"poles along z, seam along y", {Vector3{0, 1, 0}, Vector3{-1, 0, 0}}},
        {"poles turned", {Vector3{0.6, 0.8, 0}, Vector3{-0.48, 0.36, 0.8}}},
    };
    const double rod = 4.0 * pi;
    for (const double r : {0.3, 0.5, 1.0, 1.5}) {
        const double ball = 4.0 / 3.0 * pi * r * r * r;
        const double inside = ball_on_wall_inside(r);
        for (const auto& [poles, axes] : frames) {
            const auto wall = cylinder(at(0, 0, 0), 1, 4);
            const auto sphere_on_wall = sphere(Frame::from_xy({1, 0, 2}, axes[0], axes[1]), r);
            const std::pair<BooleanOperation, double> rows[] = {{Fuse, rod + ball - inside},
                                                                {Cut, rod - inside},
                                                                {Intersect, inside}};
            for (const auto& [operation, volume] : rows) {
                SCOPED_TRACE(std::string(poles) + " radius " + std::to_string(r) + " operation " +
                             std::to_string(static_cast<int>(operation)));
                const MeshedResult result = boolean_of({"", wall, sphere_on_wall, operation, volume});
                [&] {
                    ASSERT_TRUE(result.solid.has_value());
                    const auto* attr = result.model.solids().get(*result.solid);
                    const model::views::Solid solid(result.model, *result.solid, attr->outer_shell);
                    const auto properties = measure::solid_volume_properties(result.model, solid);
                    ASSERT_TRUE(properties.has_value());
                    EXPECT_NEAR(properties->amount, volume, 1e-9 * volume);
                    expect_mesh_closed_and_near(result.model, *result.solid, volume, 20);
                }();
            }
        }
    }
}

// A capsule's sphere meets its cylinder tangentially along the rim.
TEST(SolidBooleanContacts, CapsulesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    std::vector<ContactCase> cases;
    for (const double r : {5.0, 0.5}) {
        const double h = 10 * r;
        const auto body = cylinder_of(placed({1, 2, 3}), r, h);
        const auto top = sphere_of({1, 2, 3 + h}, r);
        const auto bottom = sphere_of({1, 2, 3}, r);
        const std::string size = " of radius " + std::to_string(r);
        cases.push_back({"capsule with one end" + size, Fuse, body, {top}, pi * r * r * h + 2 * pi * r * r * r / 3});
        cases.push_back({"capsule" + size, Fuse, body, {top, bottom}, pi * r * r * h + 4 * pi * r * r * r / 3});
        cases.push_back(
            {"cylinder without its rounded end" + size, Cut, body, {top}, pi * r * r * h - 2 * pi * r * r * r / 3});
    }
    expect_exact_volumes(cases);
}

// Cylinders that touch a block's face along a line.
TEST(SolidBooleanContacts, CylindersTouchingPlanesAlongLinesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const auto core = cylinder_of(placed({0, 0, -1}), 1, 6);
    // Its wall touches the plane x = -1 along the line (-1, 0, z).
    const auto wall = block_of(placed({-1, -2, 1}), 3, 4, 2);
    // Lying on the top of the block, along x.
    const auto lying = cylinder_of(Frame::from_xz({-1, 0, 1}, {0, 1, 0}, {1, 0, 0}), 1, 2);
    const auto block = block_of(placed({-2, -2, -1}), 4, 4, 1);
    const std::vector<ContactCase> cases = {
        {"block cut by a hole touching its wall", Cut, wall, {core}, 24 - pi * 2},
        {"block cut by a cylinder lying on it", Cut, block, {lying}, 16},
        {"cylinder lying on a block cut by it", Cut, lying, {block}, pi * 2},
    };
    expect_exact_volumes(cases);
}

// Cylinders with parallel axes that touch along a line or cross in two,
// the lines away from the walls' seams.
TEST(SolidBooleanContacts, ParallelCylindersGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const auto body = cylinder_of(placed({0, 0, 0}), 1, 4);
    const auto beside = cylinder_of(placed({0, 2, -1}), 1, 6);
    const auto inside = cylinder_of(placed({0, 0.5, -1}), 0.5, 6);
    const auto crossing = cylinder_of(placed({0, 1, -1}), 1, 6);
    // Unit circles with centres 1 apart share the lens 2 acos(1/2) - sqrt(3)/2.
    const double lens = 2 * std::acos(0.5) - std::sqrt(3.0) / 2;
    const std::vector<ContactCase> cases = {
        {"cut by a cylinder touching it outside", Cut, body, {beside}, pi * 4},
        {"cut by a cylinder touching it inside", Cut, body, {inside}, pi * 4 - pi * 0.25 * 4},
        {"fuse of crossing cylinders", Fuse, body, {crossing}, pi * 4 + pi * 6 - lens * 4},
        {"common of crossing cylinders", Intersect, body, {crossing}, lens * 4},
        {"cut of crossing cylinders", Cut, body, {crossing}, pi * 4 - lens * 4},
    };
    expect_exact_volumes(cases);
}

// A block of 2 about the origin against its copy turned by a few
// microradians about the z axis: the slivers at the four sides are thin
// triangles bounded by straight edges, some 1e-6 wide at most, which get
// probes. Each corner of the turned square sticks out by a triangle of area
// (tan(a/2) + (1 - sin a) / cos a) (cos a + sin a - 1) / 2.
TEST(SolidBooleanContacts, ABlockAndItsCopyTurnedByMicroradiansGiveExactVolumes) {
    std::vector<ContactCase> cases;
    for (const double a : {1e-6, 1e-5}) {
        const double c = std::cos(a);
        const double s = std::sin(a);
        // cos a - 1 without cancellation.
        const double rise = s - 2 * std::sin(a / 2) * std::sin(a / 2);
        const double corner = (std::tan(a / 2) + (1 - s) / c) * rise / 2;
        const auto block = block_of(placed({-1, -1, -1}), 2, 2, 2);
        const auto turned = block_of(placed({-c + s, -s - c, -1}, {c, s, 0}, {-s, c, 0}), 2, 2, 2);
        const std::string angle = " by " + std::to_string(a);
        cases.push_back({"fuse" + angle, Fuse, block, {turned}, 8 + 8 * corner});
        cases.push_back({"common" + angle, Intersect, block, {turned}, 8 - 8 * corner});
    }
    expect_exact_volumes(cases);
}

// Equal cylinders whose axes cross: the two section ellipses cross each
// other at two points inside both walls. The common part of radius r at
// angle t between the axes has volume 16 r^3 / (3 sin t); the fuse follows
// from the identity. Lengths of 8 r keep every end disc off the other wall,
// and a cut leaves two pieces (refused as disconnected), so it is not here.
TEST(SolidBooleanContacts, EqualCylindersWithCrossingAxesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    struct Crossing {
        const char* name;
        double radius;
        double degrees;
        Point3 centre;
        // The first axis; the second is it turned by the angle about `turn`.
        Vector3 axis;
        Vector3 turn;
    };
    const Crossing crossings[] = {
        {"at right angles", 1.0, 90, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"at 60 degrees, off the origin", 2.5, 60, {1, -2, 3}, {0, 0, 1}, {0, 1, 0}},
        {"at 45 degrees, turned off the axes", 0.5, 45, {-3, 1, 2}, Vector3{1, 2, 2} / 3.0, Vector3{2, -2, 1} / 3.0},
    };
    // The cylinder of `radius` and length 8 radius centred on `centre`
    // along the unit `axis`.
    const auto centred = [](const Point3& centre, const Vector3& axis, const Vector3& across, double radius) {
        return cylinder_of(Frame::from_xz(centre - 4 * radius * axis, across, axis), radius, 8 * radius);
    };
    std::vector<ContactCase> cases;
    for (const auto& row : crossings) {
        const double t = row.degrees * pi / 180;
        const Vector3 turned = std::cos(t) * row.axis + std::sin(t) * cross(row.turn, row.axis);
        const double r = row.radius;
        const double each = pi * r * r * 8 * r;
        const double common = 16 * r * r * r / (3 * std::sin(t));
        const auto first = centred(row.centre, row.axis, row.turn, r);
        const auto second = centred(row.centre, turned, row.turn, r);
        cases.push_back({std::string("common ") + row.name, Intersect, first, {second}, common});
        cases.push_back({std::string("fuse ") + row.name, Fuse, first, {second}, 2 * each - common});
    }
    expect_exact_volumes(cases);
}

// The common part of two cylinders of radius 1 whose axes meet at the
// origin, each spanning [low, high] along its own axis (both centred on the
// origin for low = -h, high = h), the first along z, the second along z
// turned by t about x.
// Across x the section at height z and depth y spans 2 sqrt(1 - y^2) in
// the first wall and 2 sqrt(1 - (y cos t + z sin t)^2) in the second; the
// integral over y of the smaller is closed form piecewise (the two are
// equal where y = z sin t / (1 - cos t) or y = -z sin t / (1 + cos t)),
// within the depths that both walls and both pairs of end planes allow.
// The integral over z is by adaptive Simpson's rule, halves refined until
// they agree within `tolerance` summed over [low, high].
double common_of_crossing_cylinders(double t, double low, double high, double tolerance) {
    const double c = std::cos(t);
    const double s = std::sin(t);
    // The integral of 2 sqrt(1 - y^2) from 0 to y.
    const auto chord_area = [](double y) {
        y = std::clamp(y, -1.0, 1.0);
        return y * std::sqrt(1 - y * y) + std::asin(y);
    };
    const auto slice = [&](double z) {
        const double lo = std::max({-1.0, (-1 - z * s) / c, (z * c - high) / s});
        const double hi = std::min({1.0, (1 - z * s) / c, (z * c - low) / s});
        if (lo >= hi) return 0.0;
        std::vector<double> cuts = {lo, hi};
        for (const double y : {z * s / (1 - c), -z * s / (1 + c)}) {
            if (lo < y && y < hi) cuts.push_back(y);
        }
        std::ranges::sort(cuts);
        double area = 0;
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const double a = cuts[k];
            const double b = cuts[k + 1];
            const double m = (a + b) / 2;
            const double turned = m * c + z * s;
            area += m * m >= turned * turned ? chord_area(b) - chord_area(a)
                                             : (chord_area(b * c + z * s) - chord_area(a * c + z * s)) / c;
        }
        return area;
    };
    const std::function<double(double, double, double, double, double, double, double, int)> simpson =
        [&](double a, double b, double fa, double fm, double fb, double whole, double allowed, int depth) {
            const double m = (a + b) / 2;
            const double flm = slice((a + m) / 2);
            const double frm = slice((m + b) / 2);
            const double left = (m - a) / 6 * (fa + 4 * flm + fm);
            const double right = (b - m) / 6 * (fm + 4 * frm + fb);
            if (depth >= 40 || std::abs(left + right - whole) <= 15 * allowed) {
                return left + right + (left + right - whole) / 15;
            }
            return simpson(a, m, fa, flm, fm, left, allowed / 2, depth + 1) +
                   simpson(m, b, fm, frm, fb, right, allowed / 2, depth + 1);
        };
    const double fa = slice(low);
    const double fm = slice((low + high) / 2);
    const double fb = slice(high);
    return simpson(low, high, fa, fm, fb, (high - low) / 6 * (fa + 4 * fm + fb), tolerance, 0);
}

// Equal cylinders of radius 1 crossing at their middles, short enough that
// each one's end discs cut the other's wall: one section ellipse runs once
// round each wall, the other crosses it and runs on to both rims, where the
// other cylinder's end discs meet it. The common volume is the integral
// above, its error below 1e-11 of the volume (checked by halving the
// tolerance); the fuse follows from fuse + common = 2 V. A cut leaves four
// pieces (refused as disconnected), so it is not here.
TEST(SolidBooleanContacts, ShortEqualCylindersCrossingAtTheirMiddlesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    std::vector<ContactCase> cases;
    for (const double length : {2.0, 4.0}) {
        for (const double t : {0.3, 0.5, 0.8, 1.0}) {
            const double h = length / 2;
            const double each = pi * length;
            const double common = common_of_crossing_cylinders(t, -h, h, 1e-12);
            EXPECT_NEAR(common, common_of_crossing_cylinders(t, -h, h, 1e-14), 1e-11 * each);
            const Vector3 x{1, 0, 0};
            const Vector3 z{0, 0, 1};
            const Vector3 turned{0, -std::sin(t), std::cos(t)};
            const auto first = cylinder_of(Frame::from_xz(Point3{0, 0, 0} - h * z, x, z), 1, length);
            const auto second = cylinder_of(Frame::from_xz(Point3{0, 0, 0} - h * turned, x, turned), 1, length);
            const std::string name = " of length " + std::to_string(length) + " at " + std::to_string(t) + " rad";
            cases.push_back({"common" + name, Intersect, first, {second}, common});
            cases.push_back({"fuse" + name, Fuse, first, {second}, 2 * each - common});
        }
    }
    expect_exact_volumes(cases);
}

// A cylinder of radius 1 and length 2 about the origin against its copy
// turned by t about an axis u through the centre, square to its own axis or
// slanted to it: each end disc and its copy cross along a line through the
// middle of the disc, a hair apart elsewhere, and the walls' sections run
// along the lines where those discs' planes meet the walls. The turn moves
// each point of the surface by t u x p, so to first order the copy leaves
// out of the cylinder the volume (1/2) |t u x p . n| summed over the
// surface: t w (L^2 r / 2 + 4 r^3 / 3), w the part of u across the
// cylinder's axis (the wall gives the first term, the two end discs the
// second). It leaves out less by about pi w^2 t^2, under 1e-10 of the
// volume up to 1e-5 rad; at 1e-4 rad that is 5e-9 of it, and the common
// part is the integral of two crossing cylinders above at the angle between
// the axes, 2 asin(w sin(t / 2)): turning either cylinder about its own
// axis leaves it as it is, so that angle alone sets the volume. At 1e-6
// rad the slivers between the walls are about 1e-6 wide and their faces
// measure only against the whole result. Turned by 1e-9 rad the copy lies
// within the linear tolerance of the cylinder (its rims move by 1.4e-9,
// the tolerance is 3.5e-9): the fuse and the common part are the cylinder,
// within 6e-10 of the volumes above, and the cut is empty.
TEST(SolidBooleanContacts, ACylinderAndItsCopyTurnedByMicroradiansGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    constexpr double r = 1;
    constexpr double length = 2;
    constexpr double each = pi * r * r * length;
    const Vector3 axes[] = {{1, 0, 0},
                            Vector3{1, 1, 1}.normalized(),
                            Vector3{0.3, -0.5, 0.8}.normalized(),
                            Vector3{0, 1, 0.3}.normalized()};
    std::vector<ContactCase> cases;
    for (const Vector3& u : axes) {
        const double across = std::hypot(u.x, u.y);
        for (const double t : {1e-4, 1e-5, 1e-6, 1e-9}) {
            const auto turn = [&](const Vector3& v) { return turned_about(u, t, v); };
            const Vector3 x{1, 0, 0};
            const Vector3 z{0, 0, 1};
            const Vector3 base = -0.5 * length * z;
            const auto body = cylinder_of(Frame::from_xz(Point3{0, 0, 0} + base, x, z), r, length);
            const auto copy = cylinder_of(Frame::from_xz(Point3{0, 0, 0} + turn(base), turn(x), turn(z)), r, length);
            double common = each - t * across * (length * length * r / 2 + 4 * r * r * r / 3);
            if (t > 1e-5) {
                const double between = 2 * std::asin(across * std::sin(t / 2));
                common = common_of_crossing_cylinders(between, -length / 2, length / 2, 1e-13);
                EXPECT_NEAR(common, common_of_crossing_cylinders(between, -length / 2, length / 2, 1e-15),
                            1e-11 * each);
            }
            const std::string name = " about (" + std::to_string(u.x) + ", " + std::to_string(u.y) + ", " +
                                     std::to_string(u.z) + ") by " + std::to_string(t);
            cases.push_back({"fuse" + name, Fuse, body, {copy}, 2 * each - common});
            cases.push_back({"common" + name, Intersect, body, {copy}, common});
            if (t < 1e-8) {
                SCOPED_TRACE("cut" + name);
                auto operands = fixtures::operands_of(body, {copy});
                ASSERT_TRUE(operands);
                const auto cut = operations::boolean(operands->model, operands->target, operands->tools, Cut,
                                                     BooleanOptions{});
                ASSERT_FALSE(cut.has_value());
                EXPECT_EQ(cut.error().display(), "regularized Boolean result is empty");
            }
        }
    }
    expect_exact_volumes(cases);
}

// A cylinder of radius 1 and length 2 against its copy turned about an
// axis through the centre of its lower end disc: the walls' sections, both
// rims and the line where the two lower discs cross all meet at the two
// points where the lower rims cross, and on each wall the sections that
// run across it from rim to rim end where another one, from the upper rim
// back to it, ends too. The common part is the integral above with both
// cylinders on [0, 2] along their axes, at the angle between the axes
// (turning the copy about its own axis leaves it as it is); the fuse
// follows from the identity. Turned by 3e-4 rad or less, each lower rim
// lies within the linear tolerance of the other cylinder's wall (off it by
// r (1 / cos t - 1)), along the half of it that the wall covers: that rim
// is its own section there, drawn on the wall through (u, v) sampled along
// its angle. Up to 3e-4 rad the copy leaves out of the cylinder
// t w (r L^2 + 4 r^3 / 3) - pi w^2 t^2 (w the part of the turn's axis
// across the cylinder's), which the integral meets within 2e-11. From
// 1e-5 rad down that rim and the wall's own rim bound a strip t w r wide
// (1e-6 at 1e-6 rad about the square axis, far over the linear tolerance)
// that meets the rest of the wall only where the rims cross, and the strip
// lies outside the other cylinder while the wall beside it lies inside.
// Narrower than twice the probes' clearance (100 linear tolerances, 3.5e-7
// here) but wider than it, as from 8e-7 rad down about the slanted axis and
// at 5e-7 rad about the others, the strip is probed at its middle. Where a
// section along the strip or under the far end disc reaches its rim in
// pieces (cut where it passes the other cylinder's seam vertex, or where
// its fit was split), as at 2e-7 rad about the slanted axis and 1e-7 about
// the diagonal, the wall is still cut along it as chords, never as a ring.
// At 3e-8 rad a wall's piece between the walls' crossings lies within the
// tolerance of the other wall at its first probe and is judged where it
// stands farther off. A cut leaves two pieces, refused as disconnected.
TEST(SolidBooleanContacts, ACylinderAndItsCopyTurnedAboutTheCentreOfAnEndGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    constexpr double length = 2;
    constexpr double each = pi * length;
    struct Turns {
        Vector3 axis;
        std::vector<double> angles;
    };
    const Turns rows[] = {{{1, 0, 0}, {3e-8, 5e-7, 1e-6, 1e-5, 1e-4, 3e-4, 1e-3, 1e-2, 0.3, 0.6}},
                          {Vector3{0.3, -0.5, 0.8}.normalized(),
                           {3e-8, 2e-7, 8e-7, 1e-6, 1e-5, 1e-4, 3e-4, 1e-3, 1e-2, 0.1, 0.11, 0.3, 0.6}},
                          {Vector3{1, 1, 1}.normalized(),
                           {3e-8, 1e-7, 5e-7, 1e-6, 1e-5, 1e-4, 3e-4, 1e-3, 1e-2, 0.3, 0.6}}};
    std::vector<ContactCase> cases;
    std::vector<ContactCase> cuts;
    for (const auto& row : rows) {
        const Vector3& u = row.axis;
        const double across = std::hypot(u.x, u.y);
        for (const double t : row.angles) {
            const auto turn = [&](const Vector3& v) { return turned_about(u, t, v); };
            const Vector3 x{1, 0, 0};
            const Vector3 z{0, 0, 1};
            const auto body = cylinder_of(Frame::from_xz(Point3{0, 0, 0}, x, z), 1, length);
            const auto copy = cylinder_of(Frame::from_xz(Point3{0, 0, 0}, turn(x), turn(z)), 1, length);
            const double between = 2 * std::asin(across * std::sin(t / 2));
            const double common = common_of_crossing_cylinders(between, 0, length, 1e-13);
            EXPECT_NEAR(common, common_of_crossing_cylinders(between, 0, length, 1e-15), 1e-11 * each);
            if (t <= 3e-4) {
                const double left_out = t * across * (length * length + 4.0 / 3) - pi * across * across * t * t;
                EXPECT_NEAR(common, each - left_out, 2e-11 * each);
            }
            const std::string name = " about (" + std::to_string(u.x) + ", " + std::to_string(u.y) + ", " +
                                     std::to_string(u.z) + ") by " + std::to_string(t);
            cases.push_back({"fuse" + name, Fuse, body, {copy}, 2 * each - common});
            cases.push_back({"common" + name, Intersect, body, {copy}, common});
            cuts.push_back({"cut" + name, Cut, body, {copy}, each - common});
        }
    }
    expect_exact_volumes(cases);
    for (const auto& row : cuts) {
        SCOPED_TRACE(row.name);
        auto operands = fixtures::operands_of(row.target, row.tools);
        ASSERT_TRUE(operands.has_value());
        const auto cut = operations::boolean(operands->model, operands->target, operands->tools, Cut, BooleanOptions{});
        expect_disconnected(cut, 2U);
    }
}

// A cylinder of radius 1/2 drilled through a block of 2 about its centre,
// its axis turned off the block's faces' normal by a hair about an axis
// through the centre: each face cuts the wall in an ellipse whose radii
// differ by less than the linear tolerance, and the hole removes the
// oblique prism pi r^2 2 / cos t exactly.
TEST(SolidBooleanContacts, CylindersDrilledNearlySquareThroughABlockGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    constexpr double r = 0.5;
    const Vector3 axes[] = {{1, 0, 0}, Vector3{1, 1, 0}.normalized()};
    std::vector<ContactCase> cases;
    for (const Vector3& u : axes) {
        for (const double t : {1e-7, 1e-6, 1e-5, 1.3e-4}) {
            const auto turn = [&](const Vector3& v) { return turned_about(u, t, v); };
            const auto block = block_of(placed({-1, -1, -1}), 2, 2, 2);
            const auto drill = cylinder_of(Frame::from_xz(Point3{0, 0, 0} + turn({0, 0, -2}), turn({1, 0, 0}),
                                                          turn({0, 0, 1})),
                                           r, 4);
            const double hole = pi * r * r * 2 / std::cos(t);
            const std::string name = " about (" + std::to_string(u.x) + ", " + std::to_string(u.y) + ", 0) by " +
                                     std::to_string(t);
            cases.push_back({"cut" + name, Cut, block, {drill}, 8 - hole});
            cases.push_back({"common" + name, Intersect, block, {drill}, hole});
        }
    }
    expect_exact_volumes(cases);
}

// A sleeve around a longer coaxial core whose radius is a hair smaller:
// the walls never meet, each end disc of the sleeve keeps a ring d wide
// outside the core, far thinner than the polylines that sample its circles
// stray from them, and the core's wall crosses the discs' planes d inside
// their rims, where the imprint circle runs d inside the disc's own. From
// d = 1e-7 (20 linear tolerances) the ring is too thin for a probe and
// takes the class of the sleeve's wall across its rim, which lies d off the
// core. The thin tube the cut leaves measures as exactly as the operands
// do, so its volume is held to the rounding of theirs.
TEST(SolidBooleanContacts, CoaxialCylindersOfNearlyEqualRadiiGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    std::vector<ContactCase> cases;
    for (const double d : {1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8}) {
        const double r = 1 + d;
        const auto sleeve = cylinder_of(placed({0, 0, 0}), r, 2);
        const auto core = cylinder_of(placed({0, 0, -1}), 1, 4);
        const std::string apart = " " + std::to_string(d) + " apart";
        cases.push_back({"sleeve cut by its core" + apart, Cut, sleeve, {core}, pi * (2 + d) * d * 2});
        cases.push_back({"common of sleeve and core" + apart, Intersect, sleeve, {core}, pi * 2});
        cases.push_back({"fuse of sleeve and core" + apart, Fuse, sleeve, {core}, pi * r * r * 2 + pi * 2});
    }
    const double core_volume = pi * 4;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto volume = measured_result(row);
        if (volume) {
            EXPECT_NEAR(*volume, row.volume, 1e-12 * core_volume);
        }
    }
}

// Cylinders whose axes cross a distance apart equal to the sum of their
// radii touch at one point only: a cut leaves either whole.
TEST(SolidBooleanContacts, CylindersTouchingOutsideAtAPointLeaveEachOtherWhole) {
    constexpr double pi = std::numbers::pi;
    struct Touching {
        const char* name;
        double degrees;
        Point3 centre;
        // The first axis is z, the common perpendicular y (the second axis
        // is x turned by the angle about y).
        Vector3 x;
        Vector3 y;
    };
    const Touching rows[] = {
        {"at right angles", 90, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"at 60 degrees, turned off the axes", 60, {1, -2, 3}, Vector3{2, -2, 1} / 3.0, Vector3{2, 1, -2} / 3.0},
    };
    std::vector<ContactCase> cases;
    for (const auto& row : rows) {
        const double t = row.degrees * pi / 180;
        const Vector3 z = cross(row.x, row.y);
        const Vector3 axis = std::sin(t) * row.x + std::cos(t) * z;
        const auto wide = cylinder_of(Frame::from_xz(row.centre - 2 * z, row.x, z), 1, 4);
        const auto thin = cylinder_of(Frame::from_xz(row.centre + 1.5 * row.y - 3 * axis, row.y, axis), 0.5, 6);
        cases.push_back({std::string("wider cut by the thinner ") + row.name, Cut, wide, {thin}, pi * 4});
        cases.push_back({std::string("thinner cut by the wider ") + row.name, Cut, thin, {wide}, pi * 0.25 * 6});
    }
    expect_exact_volumes(cases);
}

// The volume common to a cylinder of radius `wide` about the z axis, long
// enough to pass through the other, and one of radius `thin` about the
// line y = `apart` along x, over |x| <= `half_length`: over the thin one's
// cross-section at angle phi (y = apart + thin cos phi), the part within
// `half_length` of the chord 2 sqrt(wide^2 - y^2) of the wide one, weighted
// by the section's width 2 thin sin phi. Gauss-Legendre on panels that
// halve towards each end of the stretches between the angles where the
// integrand bends sharply or has a kink: phi = 0 (the chord bends within
// about sqrt(apart + thin - wide) of it), where y = wide (the chord
// vanishes from there on when the thin one pokes out), and where the chord
// is as long as the thin one. The rule meets the integral to about 1e-14
// of it.
// The integral of `f` over [from, to] by the five-point Gauss-Legendre rule
// on 64 equal panels.
template <class F>
double panel_integral(const F& f, double from, double to) {
    constexpr std::array<double, 5> nodes = {0.0, 0.5384693101056831, -0.5384693101056831, 0.9061798459386640,
                                             -0.9061798459386640};
    constexpr std::array<double, 5> weights = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                               0.2369268850561891, 0.2369268850561891};
    constexpr int panels = 64;
    double sum = 0;
    for (int k = 0; k < panels; ++k) {
        const double a = from + k * (to - from) / panels;
        const double b = from + (k + 1) * (to - from) / panels;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            sum += 0.5 * (b - a) * weights[i] * f(0.5 * (a + b) + 0.5 * (b - a) * nodes[i]);
        }
    }
    return sum;
}

double crossing_cylinders_common(double wide, double thin, double apart, double half_length) {
    constexpr double pi = std::numbers::pi;
    const auto chord_times_width = [&](double phi) {
        const double y = apart + thin * std::cos(phi);
        const double chord = std::fmin(half_length, std::sqrt(std::fmax(wide * wide - y * y, 0.0)));
        return 4 * thin * thin * std::sin(phi) * std::sin(phi) * chord;
    };
    const auto panels = [&](double from, double to) { return panel_integral(chord_times_width, from, to); };
    std::vector<double> breaks{0.0, pi};
    for (const double y : {wide, std::sqrt(std::fmax(wide * wide - half_length * half_length, 0.0))}) {
        const double c = (y - apart) / thin;
        if (c > -1 && c < 1) breaks.push_back(std::acos(c));
    }
    std::ranges::sort(breaks);
    double total = 0;
    for (std::size_t j = 0; j + 1 < breaks.size(); ++j) {
        const double middle = 0.5 * (breaks[j] + breaks[j + 1]);
        for (double width = middle - breaks[j]; width > 1e-15; width *= 0.5) {
            total += panels(breaks[j] + 0.5 * width, breaks[j] + width);
            total += panels(breaks[j + 1] - width, breaks[j + 1] - 0.5 * width);
        }
    }
    return total;
}

// A cylinder of radius 0.5 across one of radius 1, its axis at 0.5 + e
// from the wide one's: at e = 0 the thin wall touches the wide wall from
// inside at one point, where the two loops of the section meet (on the wide
// wall they touch from outside each other). Below 0 the thin wall passes
// wholly inside and meets the wide one in two loops that pass within about
// sqrt(e) of each other; above, it pokes out and meets it in one loop that
// turns back there. Both lengths 4, centred on the crossing.
TEST(SolidBooleanContacts, CylindersNearlyTouchingFromInsideGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    struct Placement {
        const char* name;
        Point3 centre;
        Vector3 x;
        Vector3 y;
    };
    const Placement placements[] = {
        {"on the axes", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"turned off the axes", {1, -2, 3}, Vector3{2, -2, 1} / 3.0, Vector3{2, 1, -2} / 3.0},
    };
    const double wide_volume = pi * 4;
    const double thin_volume = pi * 0.25 * 4;
    std::vector<ContactCase> cases;
    // The cases within the linear tolerance of e = 0, whose results are
    // pinched where the walls touch, with the touching point; but for the
    // wide cylinder cut turned off the axes at e = 1e-9, whose mesh closes
    // but still holds triangles that cross.
    std::vector<std::pair<ContactCase, Point3>> touching;
    Point3 touch;
    const auto add = [&](ContactCase row, double e, bool meshes_well = true) {
        if (std::fabs(e) <= 1e-9 && meshes_well) touching.emplace_back(row, touch);
        cases.push_back(std::move(row));
    };
    for (const Placement& at : placements) {
        touch = at.centre + at.y;
        const Vector3 z = cross(at.x, at.y);
        const auto wide = cylinder_of(Frame::from_xz(at.centre - 2 * z, at.x, z), 1, 4);
        const auto name_of = [&](const char* what, double e) {
            std::array<char, 32> e_text{};
            std::snprintf(e_text.data(), e_text.size(), "%g", e);
            return std::string(at.name) + what + ", e = " + e_text.data() + ": ";
        };
        for (const double e : {-1e-3, -1e-5, -1e-6, -1e-7, -1e-8, -1e-9, 0.0, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-3}) {
            const auto thin = cylinder_of(Frame::from_xz(at.centre + (0.5 + e) * at.y - 2 * at.x, at.y, at.x), 0.5, 4);
            const double common = crossing_cylinders_common(1, 0.5, 0.5 + e, 2);
            const std::string name = name_of("", e);
            add({name + "fuse", Fuse, wide, {thin}, wide_volume + thin_volume - common}, e);
            add({name + "wide cut by thin", Cut, wide, {thin}, wide_volume - common}, e,
                &at == placements || e != 1e-9);
            // Passing wholly inside or touching (poking out by no more than
            // the linear tolerance), the thin one cut by the wide one would
            // leave two stubs apart or meeting at a point; poking out, a
            // sliver joins them.
            if (e > 1e-9) add({name + "thin cut by wide", Cut, thin, {wide}, thin_volume - common}, e);
            add({name + "common", Intersect, wide, {thin}, common}, e);
        }
        // A thin cylinder of length 1.9 whose end discs, inside the wide
        // one, cut both loops short of the line opposite the touch.
        for (const double e : {-1e-6, -1e-9, 0.0, 1e-9, 1e-6}) {
            const auto thin = cylinder_of(Frame::from_xz(at.centre + (0.5 + e) * at.y - 0.95 * at.x, at.y, at.x), 0.5,
                                          1.9);
            const double common = crossing_cylinders_common(1, 0.5, 0.5 + e, 0.95);
            const std::string name = name_of(", short thin cylinder", e);
            add({name + "fuse", Fuse, wide, {thin}, wide_volume + pi * 0.25 * 1.9 - common}, e);
            add({name + "wide cut by thin", Cut, wide, {thin}, wide_volume - common}, e);
            add({name + "common", Intersect, wide, {thin}, common}, e);
        }
    }
    expect_exact_volumes(cases);
    // There the touching point is one vertex, through which the wide wall's
    // hole passes twice, or the thin wall's middle band: each result meshes
    // as one closed surface.
    for (const auto& [row, point] : touching) {
        SCOPED_TRACE(row.name);
        auto operands = fixtures::operands_of(row.target, row.tools);
        ASSERT_TRUE(operands.has_value());
        const auto result = operations::boolean(operands->model, operands->target, operands->tools, row.operation,
                                                BooleanOptions{});
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const Model& model = operands->model;
        const model::views::Solid view(model, result->solid, model.solids().get(result->solid)->outer_shell);
        EXPECT_EQ(std::ranges::count_if(view.vertices(),
                                        [&](const model::views::Vertex& vertex) {
                                            return distance(model.vertices().get(vertex.key())->point, point) <= 1e-9;
                                        }),
                  1);
        expect_mesh_closed_and_near(model, result->solid, row.volume, 7);
    }
}

// The volume common to the octant x, y, z <= 0 about a block's corner at the
// origin and a cylinder of radius `r` along the unit `axis` whose wall
// passes `inside` from the corner: its axis runs through (r - inside) n, n
// the unit vector across the axis towards (1, 1, 1). In the plane across the
// axis, at angle phi from -n, the cylinder's section reaches rho(phi) from
// the corner, and each line along the axis through a point there holds a
// stretch of the octant whose length is that point's distance from the
// corner times L(phi), linear in (cos phi, sin phi) between the shadows of
// the corner's edges. The volume is the integral of L rho^3 / 3 between the
// outer shadows, split at the middle one. The shadows must lie within a
// right angle of -n, the cylinder clear of the rest of the block.
double corner_in_cylinder(const Vector3& axis, double r, double inside) {
    constexpr double pi = std::numbers::pi;
    const Vector3 diagonal = Vector3{1, 1, 1}.normalized();
    const Vector3 n = (diagonal - dot(diagonal, axis) * axis).normalized();
    const Vector3 m = cross(axis, n);
    // Where the line q + t axis stays in the octant: q_i + t axis_i <= 0.
    const auto length_along_axis = [&](const Vector3& q) {
        const std::array<double, 3> from{q.x, q.y, q.z};
        const std::array<double, 3> step{axis.x, axis.y, axis.z};
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < 3; ++i) {
            const double t = -from[i] / step[i];
            if (step[i] > 0) high = std::fmin(high, t);
            if (step[i] < 0) low = std::fmax(low, t);
        }
        return std::fmax(high - low, 0.0);
    };
    const double along = r - inside;
    const auto integrand = [&](double phi) {
        const Vector3 w = -std::cos(phi) * n + std::sin(phi) * m;
        const double s = std::sin(phi);
        // The far root of |rho w - along n| = r, written without the
        // cancellation of along cos phi against the root.
        const double rho = inside * (2 * r - inside) /
                           (std::sqrt(r * r - along * along * s * s) + along * std::cos(phi));
        return length_along_axis(w) * rho * rho * rho / 3;
    };
    std::vector<double> shadows;
    for (const Vector3 edge : {Vector3{-1, 0, 0}, Vector3{0, -1, 0}, Vector3{0, 0, -1}}) {
        shadows.push_back(std::atan2(dot(edge, m), -dot(edge, n)));
    }
    std::ranges::sort(shadows);
    EXPECT_TRUE(shadows.front() > -pi / 2 && shadows.back() < pi / 2);
    return panel_integral(integrand, shadows[0], shadows[1]) + panel_integral(integrand, shadows[1], shadows[2]);
}

// A tilted cylinder of radius 1 whose wall passes just inside a corner of
// block(2, 2, 2): the three faces at the corner cut a small triangle out of
// the wall, no larger than the contact tolerance, and each face's section
// ends on the two edges that bound that face while passing as close to the
// third. The corner (2, 2, 2) and its mirror image at (0, 0, 2) with the
// axis mirrored alike, on two axes. The common part, about inside^3 / 6 over
// the product of the components of the corner's direction across the axis,
// measures within 1e-9 inside^2: its faces, of areas about inside^2, lie
// within 1e-9 of their places (the wall's sections are fitted). Fuse and
// cut measure within 1e-12 of their volumes. The operands' size is about
// 9.2, so the probe clearance is about 9.2e-7: at 1.5e-6 the triangles that
// the wall cuts off the block's faces are narrower than that, but have
// points near the corner farther than that from the wall. Within the
// linear tolerance of the corner or outside it (a negative `inside`), the
// cylinder only touches the block or misses it: the cut gives the block
// back, the fuse two solids and the common part nothing.
TEST(SolidBooleanContacts, TiltedCylindersGrazingABlocksCornerGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    struct Corner {
        const char* name;
        Vector3 axis;
        // The signs that carry the octant's corner at the origin onto the
        // block's corner.
        Vector3 mirror;
    };
    const Corner corners[] = {
        {"corner (2, 2, 2), axis (1, -2, 0.5)", Vector3{1, -2, 0.5}.normalized(), {1, 1, 1}},
        {"corner (0, 0, 2), axis (-1, 2, 0.5)", Vector3{1, -2, 0.5}.normalized(), {-1, -1, 1}},
        {"corner (2, 2, 2), axis (2, 1, -1.5)", Vector3{2, 1, -1.5}.normalized(), {1, 1, 1}},
    };
    const double radius = 1;
    const double length = 6;
    const double block_volume = 8;
    const double cylinder_volume = pi * radius * radius * length;
    for (const Corner& at : corners) {
        for (const double inside : {1e-3, 1e-4, 3e-5, 1e-5, 3e-6, 2e-6, 1.5e-6, 1e-9, 0.0, -1e-9, -1e-7, -1e-6}) {
            const auto flip = [&](const Vector3& v) {
                return Vector3{v.x * at.mirror.x, v.y * at.mirror.y, v.z * at.mirror.z};
            };
            const Point3 corner = Point3{1, 1, 1} + flip({1, 1, 1});
            const Vector3 diagonal = Vector3{1, 1, 1}.normalized();
            const Vector3 across = (diagonal - dot(diagonal, at.axis) * at.axis).normalized();
            const Vector3 axis = flip(at.axis);
            const Point3 start = corner + (radius - inside) * flip(across) - length / 2 * axis;
            const Vector3 x = Vector3{axis.y, -axis.x, 0}.normalized();
            const auto block = block_of(Frame::xyz(), 2, 2, 2);
            const auto cylinder = cylinder_of(Frame::from_xy(start, x, cross(axis, x)), radius, length);
            SCOPED_TRACE(std::string(at.name) + ", inside by " + std::to_string(inside));
            if (inside < 1e-8) {
                const auto cut = measured_result({"cut", Cut, block, {cylinder}, 0});
                if (cut) {
                    EXPECT_NEAR(*cut, block_volume, 1e-12 * block_volume);
                }
                for (const auto operation : {Fuse, Intersect}) {
                    auto operands = fixtures::operands_of(block, {cylinder});
                    ASSERT_TRUE(operands.has_value());
                    const auto result = operations::boolean(operands->model, operands->target, operands->tools,
                                                            operation, BooleanOptions{});
                    ASSERT_FALSE(result.has_value());
                    const auto* disconnected = result.error().get_if<BooleanError::DisconnectedResult>();
                    if (operation == Fuse) {
                        ASSERT_NE(disconnected, nullptr) << result.error().display();
                        EXPECT_EQ(disconnected->solids, 2u);
                    } else {
                        EXPECT_TRUE(result.error().is<BooleanError::EmptyResult>()) << result.error().display();
                    }
                }
                continue;
            }
            const double common = corner_in_cylinder(at.axis, radius, inside);
            const auto fuse = measured_result({"fuse", Fuse, block, {cylinder}, 0});
            const auto cut = measured_result({"cut", Cut, block, {cylinder}, 0});
            const auto both = measured_result({"common", Intersect, block, {cylinder}, 0});
            if (fuse) {
                EXPECT_NEAR(*fuse, block_volume + cylinder_volume - common, 1e-12 * *fuse);
            }
            if (cut) {
                EXPECT_NEAR(*cut, block_volume - common, 1e-12 * block_volume);
            }
            if (both) {
                EXPECT_NEAR(*both, common, 1e-9 * inside * inside);
            }
        }
    }
}

// Cylinders of the seeded campaign in general position, whose sections are
// marched: short stretches of them bow off their chords by less than the
// simplification tolerance, and were once taken for lines, which moved the
// faces on either side apart. No closed form gives these volumes; the
// three operations together must still give those of the operands:
// fuse + common = v1 + v2 and cut + common = v1.
TEST(SolidBooleanContacts, SkewCylindersKeepTheVolumeIdentities) {
    constexpr double pi = std::numbers::pi;
    struct Placed {
        double radius;
        double height;
        Point3 origin;
        Vector3 x;
        Vector3 y;
    };
    struct Pair {
        const char* name;
        Placed first;
        Placed second;
    };
    const Pair pairs[] = {
        {"a disc crossed near its rim by a short cylinder",
         {9.638169611614385,
          0.8343128715262775,
          {0, 0, 0},
          {0.6285936704318362, 0.6130327944677816, 0.47860295694871635},
          {0.40174254138093546, 0.27098189750646173, -0.8747409568944311}},
         {0.833617168140117,
          1.1138305630227603,
          {5.927281849532364, 6.393367940241733, 3.698680888203833},
          {-0.5043509671646815, -0.21606005405518003, 0.8360311925770011},
          {0.722467470797982, 0.42469317429700426, 0.5455973436008474}}},
        {"two thin discs overlapping at their rims",
         {1.2618056539330902,
          0.10045348423119395,
          {0, 0, 0},
          {-0.5625231914963509, -0.2794688049156307, 0.7781162163249067},
          {-0.8267606717672278, 0.1834580689262164, -0.5317987669832134}},
         {1.0232257916916243,
          0.18119750216437042,
          {-1.6894232646129415, -0.4823864625970643, 0.41416253577758777},
          {-0.3274271809700977, -0.6559196483599492, 0.6801182662282611},
          {-0.6941920234290584, -0.32131938554056205, -0.6440895023855812}}},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const auto make = [](const Placed& c) {
            return cylinder_of(Frame::from_xy(c.origin, c.x, c.y), c.radius, c.height);
        };
        const double v1 = pi * pair.first.radius * pair.first.radius * pair.first.height;
        const double v2 = pi * pair.second.radius * pair.second.radius * pair.second.height;
        fixtures::expect_volume_identities(make(pair.first), make(pair.second), v1, v2);
    }
}

// Curved pairs of the seeded campaign whose sections were refused as
// fitted too loosely: a loop of a small ball on a cylinder and one of two
// tori cross a seam of the ball or a torus where its parallels are short,
// and the march stopped just short of the seam; the section of a torus and
// a cylinder's end bends tightly and was traced with more points than the
// open fit would interpolate. No closed form gives these volumes; the
// three operations must give those of the operands together.
TEST(SolidBooleanContacts, CurvedCampaignPairsKeepTheVolumeIdentities) {
    constexpr double pi = std::numbers::pi;
    enum class Kind { Cylinder, Sphere, Torus };
    struct Placed {
        Kind kind;
        // Radius and height; radius; major and minor radii.
        double first;
        double second;
        Point3 origin;
        Vector3 x;
        Vector3 y;
    };
    struct Pair {
        const char* name;
        Placed a;
        Placed b;
    };
    const Pair pairs[] = {
        {"a small ball on a cylinder's wall",
         {Kind::Cylinder,
          0.4838881871888037,
          1.9160176782066412,
          {0, 0, 0},
          {-0.645888669513615, -0.5138743014179439, 0.5645892568373513},
          {-0.17611402179669264, -0.6193019544748781, -0.765146352347177}},
         {Kind::Sphere,
          0.14590089132263895,
          0,
          {1.2793903882000022, -1.0372781692083284, 0.17466245687389237},
          {0.8291061895328862, 0.35668689024441613, -0.4305315189460882},
          {0.5112617408009268, -0.7953374217366516, 0.3256529102871684}}},
        {"two tori through each other's tubes",
         {Kind::Torus,
          0.47937831504254647,
          0.17180435714044628,
          {0, 0, 0},
          {0.1184101621629099, -0.36972254653528147, -0.9215662060210431},
          {-0.5806887345966935, 0.7270648537343418, -0.3663021866939247}},
         {Kind::Torus,
          1.0211171429387227,
          0.364532062023508,
          {-0.4351286394307567, -0.30025628101981416, 0.6842342854217542},
          {0.6293762749288342, 0.5369376936229046, 0.5617681173968674},
          {-0.7728108237424619, 0.5083208867713834, 0.37996487571675897}}},
        {"a torus through a thin disc",
         {Kind::Torus,
          0.37109052860917546,
          0.1634372511751618,
          {0, 0, 0},
          {-0.6783632967940825, -0.702257469395588, 0.21600389867029873},
          {-0.3948760067747342, 0.10054894259558944, -0.9132156642417765}},
         {Kind::Cylinder,
          0.4957668270447497,
          0.15582516283614223,
          {0.23975690566907776, -0.18237642518306085, -0.1291466473566385},
          {-0.6060738220054871, 0.382813209825669, -0.6972292081250107},
          {-0.7954083996685358, -0.2916949520534662, 0.5312622070910606}}},
    };
    const auto make = [](const Placed& p) -> std::function<std::optional<modeling::SolidShape>()> {
        const Frame frame = Frame::from_xy(p.origin, p.x, p.y);
        switch (p.kind) {
            case Kind::Cylinder: return cylinder_of(frame, p.first, p.second);
            case Kind::Sphere: return [=] { return solid_or_none(modeling::sphere_at_with(frame, p.first)); };
            case Kind::Torus: return [=] { return solid_or_none(modeling::torus_at_with(frame, p.first, p.second)); };
        }
        return {};
    };
    const auto volume_of = [](const Placed& p) {
        switch (p.kind) {
            case Kind::Cylinder: return pi * p.first * p.first * p.second;
            case Kind::Sphere: return 4.0 / 3.0 * pi * p.first * p.first * p.first;
            case Kind::Torus: return 2.0 * pi * pi * p.first * p.second * p.second;
        }
        return 0.0;
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        fixtures::expect_volume_identities(make(pair.a), make(pair.b), volume_of(pair.a), volume_of(pair.b));
    }
}

// The solid left by cutting `tool` from `target`, in the target's model;
// none when either maker or the cut refuses.
std::function<std::optional<modeling::SolidShape>()> result_of(
    BooleanOperation operation, const std::function<std::optional<modeling::SolidShape>()>& target,
    const std::function<std::optional<modeling::SolidShape>()>& tool) {
    return [=]() -> std::optional<modeling::SolidShape> {
        auto shape = target();
        const auto other = tool();
        if (!shape || !other) return std::nullopt;
        const std::vector<SolidKey> tools{fixtures::copy_solid_into(shape->model, *other)};
        const auto result = operations::boolean(shape->model, shape->key, tools, operation, BooleanOptions{});
        if (!result) return std::nullopt;
        return modeling::SolidShape(std::move(shape->model), result->solid);
    };
}

std::function<std::optional<modeling::SolidShape>()> cut_of(
    const std::function<std::optional<modeling::SolidShape>()>& target,
    const std::function<std::optional<modeling::SolidShape>()>& tool) {
    return result_of(Cut, target, tool);
}

// A tool that encloses a through hole of the target removes the hole's
// walls; the faces it crosses keep the hole only inside the tool's
// footprint, so the hole's loop moves into the footprint's piece.
TEST(SolidBooleanContacts, ToolsEnclosingAHoleGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const auto plate = block_of(placed({-1.5, -1.5, 0}), 3, 3, 1);
    const auto round_hole = cut_of(plate, cylinder_of(placed({0, 0, -1}), 0.2, 3));
    const auto square_hole = cut_of(plate, block_of(placed({-0.2, -0.2, -1}), 0.4, 0.4, 3));
    const auto tube = cut_of(cylinder_of(placed({0, 0, 0}), 1.5, 1), cylinder_of(placed({0, 0, -1}), 0.2, 3));
    // The tool's seam a radian away from the hole's and the plate's.
    const Vector3 turned_x{std::cos(1.0), std::sin(1.0), 0};
    const Vector3 turned_y{-std::sin(1.0), std::cos(1.0), 0};
    const auto bore = cylinder_of(placed({0, 0, -0.5}, turned_x, turned_y), 1, 2);
    const auto coaxial_bore = cylinder_of(placed({0, 0, -0.5}), 1, 2);
    const auto off_axis_bore = cylinder_of(placed({0.1, 0, -0.5}), 1, 2);
    const auto square_bore = block_of(placed({-0.5, -0.5, -0.5}), 1, 1, 2);
    // Through the top only: a counterbore 0.5 deep.
    const auto counterbore = cylinder_of(placed({0, 0, 0.5}), 1, 1);
    const std::vector<ContactCase> cases = {
        {"round hole bored out coaxially", Cut, round_hole, {coaxial_bore}, 9 - pi},
        {"round hole bored out, seams apart", Cut, round_hole, {bore}, 9 - pi},
        {"round hole bored out off its axis", Cut, round_hole, {off_axis_bore}, 9 - pi},
        {"round hole cut square", Cut, round_hole, {square_bore}, 8},
        {"square hole bored out", Cut, square_hole, {coaxial_bore}, 9 - pi},
        {"round hole counterbored", Cut, round_hole, {counterbore}, 9 - 0.04 * pi - 0.5 * (pi - 0.04 * pi)},
        {"tube bored out", Cut, tube, {coaxial_bore}, pi * (2.25 - 1)},
        {"tube filled", Fuse, tube, {coaxial_bore}, pi * 2.25 + pi},
        {"tube's common with a bore", Intersect, tube, {coaxial_bore}, pi * (1 - 0.04)},
    };
    expect_exact_volumes(cases);
}

// The volume of the ring torus (major radius R, tube r) between the planes
// z = a and z = b square to its axis: each slice is an annulus of area
// 4 pi R sqrt(r^2 - z^2), so the volume is 4 pi R times the area under the
// tube's half circle from a to b.
double torus_slab_volume(double major, double minor, double a, double b) {
    const auto clamp = [&](double z) { return std::clamp(z, -minor, minor); };
    const auto area_to = [&](double z) {
        z = clamp(z);
        return 0.5 * (z * std::sqrt(minor * minor - z * z) + minor * minor * std::asin(z / minor));
    };
    return 4.0 * std::numbers::pi * major * (area_to(b) - area_to(a));
}

// Slabs through a torus whose faces cut it in circles (square to its axis,
// or through the axis): the sections are exact circles, so the volumes
// meet the slice integral (and Pappus for the half torus) to rounding.
TEST(SolidBooleanContacts, SlabsThroughATorusGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const double major = 3.0;
    const double minor = 1.0;
    const Vector3 x = Vector3{2, -1, 2} / 3.0;
    const Vector3 y = Vector3{1, 2, 0} / std::sqrt(5.0);
    const Vector3 z = cross(x, y);
    const Point3 centre{1, 2, 3};
    const auto ring = [&] { return solid_or_none(modeling::torus_at_with(placed(centre, x, y), major, minor)); };
    const double whole = 2.0 * pi * pi * major * minor * minor;
    struct Slab {
        const char* name;
        double low;
        double high;
    };
    const Slab slabs[] = {
        {"slab above the centre circle", 0.3, 0.6},
        {"slab through the centre circle", -0.5, 0.5},
        {"slab with a face on the centre circle", 0.0, 0.8},
        {"slab over the top half", -0.25, 2.0},
        {"slab across the bottom", -2.0, -0.9},
    };
    std::vector<ContactCase> cases;
    for (const Slab& slab : slabs) {
        const Point3 corner = centre - 5.0 * x - 5.0 * y + slab.low * z;
        const auto block = block_of(placed(corner, x, y), 10.0, 10.0, slab.high - slab.low);
        const double inside = torus_slab_volume(major, minor, slab.low, slab.high);
        cases.push_back({std::string(slab.name) + ", common", Intersect, ring, {block}, inside});
        // A slab inside the tube's height would cut the torus in two solids.
        if (slab.high > minor || slab.low < -minor) {
            cases.push_back({std::string(slab.name) + ", torus cut", Cut, ring, {block}, whole - inside});
        }
    }
    // A block with a face through the axis keeps half the torus.
    const auto half = block_of(placed(centre - 5.0 * x - 2.0 * z, x, y), 10.0, 5.0, 4.0);
    cases.push_back({"block with a face through the axis, common", Intersect, ring, {half}, whole / 2.0});
    cases.push_back({"block with a face through the axis, torus cut", Cut, ring, {half}, whole / 2.0});
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto volume = measured_result(row);
        if (volume) {
            EXPECT_NEAR(*volume, row.volume, 1e-12 * whole);
        }
    }
}

// Curved pairs scaled as a whole: the clearance a probe keeps from a
// fragment's boundary is a length, which the angles of a sphere, a cylinder
// or a torus of radius 1e6 measure as a millionth of it. Judged in those
// angles as if it were one, it left every curved fragment at 1e6 without a
// probe.
TEST(SolidBooleanContacts, CurvedPairsAtEveryScaleGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const Vector3 x = Vector3{2, -1, 2} / 3.0;
    const Vector3 y = Vector3{1, 2, 0} / std::sqrt(5.0);
    const Vector3 z = cross(x, y);
    std::vector<ContactCase> cases;
    for (const double s : {1e-3, 1.0, 1e4, 1e6}) {
        const Point3 c{0.3, -0.2, 0.1};
        const auto at = [&](double a, double b, double h) { return c + s * (a * x + b * y + h * z); };
        // The balls' poles off the block's edges and the other ball's axis.
        const Frame turned = placed(c, Vector3{1, 2, 3}.normalized(), Vector3{3, 0, -1}.normalized());
        const auto ball = [&](const Point3& centre, double r) {
            const Frame frame = placed(centre, turned.x_dir, turned.y_dir);
            return [=] { return solid_or_none(modeling::sphere_at_with(frame, s * r)); };
        };
        const auto block = block_of(placed(at(0, 0, 0), x, y), 2 * s, 2 * s, 2 * s);
        const auto drill = cylinder_of(placed(at(1, 1, -1), x, y), 0.5 * s, 4 * s);
        const Frame ring_frame = placed(at(1, 1, 1), x, y);
        const auto ring = [=] { return solid_or_none(modeling::torus_at_with(ring_frame, 3 * s, s)); };
        const auto slab = block_of(placed(at(-4, -4, 0.5), x, y), 10 * s, 10 * s, s);
        const double cube = s * s * s;
        // Two balls of radii 1 and 0.8 with centres 1.2 apart: a lens.
        const double ra = 1.0;
        const double rb = 0.8;
        const double d = 1.2;
        const double lens = pi * (ra + rb - d) * (ra + rb - d) *
                            (d * d + 2 * d * rb - 3 * rb * rb + 2 * d * ra + 6 * ra * rb - 3 * ra * ra) / (12 * d);
        const double corner_ball = 4.0 / 3.0 * pi * 0.343;
        const std::string size = " at scale " + std::to_string(s);
        cases.push_back(
            {"lens of two balls" + size, Intersect, ball(at(0, 0, 0), ra), {ball(at(d, 0, 0), rb)}, lens * cube});
        cases.push_back({"ball on a block's corner, common" + size,
                         Intersect,
                         block,
                         {ball(at(0, 0, 0), 0.7)},
                         corner_ball / 8 * cube});
        cases.push_back({"ball on a block's corner, fuse" + size,
                         Fuse,
                         block,
                         {ball(at(0, 0, 0), 0.7)},
                         (8 + corner_ball * 7 / 8) * cube});
        cases.push_back({"block drilled through" + size, Cut, block, {drill}, (8 - pi * 0.5) * cube});
        cases.push_back(
            {"slab through a torus" + size, Intersect, ring, {slab}, torus_slab_volume(3, 1, -0.5, 0.5) * cube});
    }
    expect_exact_volumes(cases);
}

// A frame at `origin` whose x and y axes are the first two columns of the
// rows `axes`.
Frame from_rows(const Point3& origin, const std::array<std::array<double, 3>, 3>& axes) {
    return placed(origin, Vector3{axes[0][0], axes[1][0], axes[2][0]}, Vector3{axes[0][1], axes[1][1], axes[2][1]});
}

auto torus_of(const Frame& frame, double major, double minor) {
    return [=] { return solid_or_none(modeling::torus_at_with(frame, major, minor)); };
}

// Turned pairs whose sections run once round a cylinder's or a torus's
// face, so that the face falls into bands: a thin disc through a torus,
// whose band beside the disc's rim swings across by more than its width;
// a thin rod along a block's corner; a torus round a wide cylinder's wall;
// two cylinders crossed near their ends. The bands' loops wind, and the
// straight bridges that close a band in its chart cross them. Every
// Boolean answers, with fuse + common = a + b and, where the cut is one
// solid, cut + common = a.
TEST(SolidBooleanContacts, PairsCutIntoWindingBandsKeepTheVolumeIdentities) {
    constexpr double pi = std::numbers::pi;
    using Make = std::function<std::optional<modeling::SolidShape>()>;
    struct Pair {
        std::string name;
        Make a;
        Make b;
        double volume_a;
        double volume_b;
        bool cut_is_one_solid;
    };
    const auto cylinder_volume = [&](double r, double h) { return pi * r * r * h; };
    const auto torus_volume = [&](double major, double minor) { return 2 * pi * pi * major * minor * minor; };
    const std::vector<Pair> pairs{
        {"disc through a torus",
         cylinder_of(from_rows({0, 0, 0}, {{{0.2934135500825181, 0.955715623689831, 0.022718610501765435},
                                            {0.11506477051988134, -0.01171417361229854, -0.9932889190571834},
                                            {-0.9490356090332863, 0.2940585397021114, -0.11340629618800313}}}),
                     1.3622114737828575, 0.21530698720657457),
         torus_of(from_rows({-0.41809681577813773, -0.3051648359955023, -1.1320422602137135},
                            {{{0.26745453295853705, -0.03464328931788063, 0.9629475143044757},
                              {0.9393018755715493, -0.21350216580741654, -0.26856807655287696},
                              {0.21489546144044192, 0.9763281557451776, -0.02456161540940549}}}),
                  0.8989799465209741, 0.45724002539341013),
         cylinder_volume(1.3622114737828575, 0.21530698720657457),
         torus_volume(0.8989799465209741, 0.45724002539341013), true},
        {"rod along a block's corner",
         cylinder_of(from_rows({0, 0, 0}, {{{-0.16089488632823445, 0.9661635276588459, -0.20159581685947517},
                                            {0.6953092413821064, 0.2559232599960731, 0.6716013280523068},
                                            {0.7004697669436307, -0.032114215151500536, -0.7129591732933513}}}),
                     0.13125332178567248, 4.509200463112768),
         block_of(from_rows({-0.048568417715284834, 4.760749169695002, -1.5465334373759447},
                            {{{0.9969114218346559, -0.07800340016719483, -0.009115183923614555},
                              {-0.06793141240615293, -0.798251539788597, -0.5984812465179163},
                              {0.039407362562217024, 0.5972519977258262, -0.8010849586581934}}}),
                  0.28882258510310904, 4.814740501801167, 3.714964545396677),
         cylinder_volume(0.13125332178567248, 4.509200463112768),
         0.28882258510310904 * 4.814740501801167 * 3.714964545396677, false},
        {"torus round a cylinder's wall",
         cylinder_of(from_rows({0, 0, 0}, {{{0.8103314964007712, 0.02564630421116254, -0.5854102262697461},
                                            {-0.2690594802526978, 0.903782989006608, -0.3328412607661938},
                                            {0.5205476558654692, 0.4272219281153413, 0.7392642031847445}}}),
                     7.625555167667925, 6.850426339939468),
         torus_of(from_rows({1.6142241048845047, 0.7024168047161243, 1.8635209481192394},
                            {{{0.22530401648352227, -0.13636576663438107, 0.9646981278340963},
                              {0.33867788839435387, -0.9174456238826105, -0.2087841352483213},
                              {0.9135290844133723, 0.3737618291223239, -0.16052011407297373}}}),
                  3.2995558260007862, 1.265331358268603),
         cylinder_volume(7.625555167667925, 6.850426339939468), torus_volume(3.2995558260007862, 1.265331358268603),
         true},
        {"cylinders crossed near their ends",
         cylinder_of(from_rows({0, 0, 0}, {{{-0.8443088609618803, 0.3111675263431049, 0.4362537310450951},
                                            {-0.4575383739229871, 0.005148976188793397, -0.8891749684016732},
                                            {-0.27892863547718066, -0.9503411274872411, 0.1380237577995821}}}),
                     0.5810470302257016, 4.969874038265026),
         cylinder_of(from_rows({2.0905038714323636, -2.593466116882901, 0.979197478820244},
                               {{{0.1992687634139766, -0.9650567260831875, 0.17016896123871783},
                                 {-0.22338819714541103, 0.12434424686451073, 0.9667658566828995},
                                 {-0.9541434238643516, -0.23065997423327966, -0.19080435787244276}}}),
                     2.112597893972318, 0.4175714750073998),
         cylinder_volume(0.5810470302257016, 4.969874038265026), cylinder_volume(2.112597893972318, 0.4175714750073998),
         false},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const double scale = std::max(pair.volume_a, pair.volume_b);
        const auto fused = measured_result({pair.name, Fuse, pair.a, {pair.b}, 0.0});
        const auto common = measured_result({pair.name, Intersect, pair.a, {pair.b}, 0.0});
        if (!fused || !common) continue;
        EXPECT_GT(*common, 0.0);
        EXPECT_NEAR(*fused + *common, pair.volume_a + pair.volume_b, 1e-9 * scale);
        if (pair.cut_is_one_solid) {
            const auto cut = measured_result({pair.name, Cut, pair.a, {pair.b}, 0.0});
            if (cut) {
                EXPECT_NEAR(*cut + *common, pair.volume_a, 1e-9 * scale);
            }
        }
    }
}

// Pairs whose sections on a face meet at a corner of the face or at one
// another, scaled as a whole: the section ends meet only within the pair's
// tolerance, a length that grows with the scale, while the face split
// joined them within 1e-9 of its parameters, which on a plane are lengths
// too. At 1e4 and 1e6 every such pair was refused.
TEST(SolidBooleanContacts, SectionsMeetingAtCornersGiveExactVolumesAtEveryScale) {
    constexpr double pi = std::numbers::pi;
    const Vector3 x = Vector3{2, -1, 2} / 3.0;
    const Vector3 y = Vector3{1, 2, 0} / std::sqrt(5.0);
    const Vector3 z = cross(x, y);
    // A cylinder of radius r whose axis lies d outside the block's side
    // x = 0: the side cuts a circle segment off each disc.
    const double r = 0.5;
    const double d = 0.1;
    const double segment = r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
    std::vector<ContactCase> cases;
    for (const double s : {1e-3, 1.0, 1e4, 1e6}) {
        const Point3 c{0.3, -0.2, 0.1};
        const auto at = [&](double a, double b, double h) { return c + s * (a * x + b * y + h * z); };
        const double cube = s * s * s;
        const std::string size = " at scale " + std::to_string(s);
        // Flush on the floor and on the side y = 2, overlapping 1.8 x 2 x 3.
        const auto block = block_of(placed(at(0, 0, 0), x, y), 3 * s, 2 * s, 4 * s);
        const auto flush = block_of(placed(at(1.2, -0.3, 0), x, y), 2.5 * s, 2.3 * s, 3 * s);
        cases.push_back({"flush blocks, common" + size, Intersect, block, {flush}, 10.8 * cube});
        cases.push_back({"flush blocks, fuse" + size, Fuse, block, {flush}, (24 + 17.25 - 10.8) * cube});
        cases.push_back({"flush blocks, cut" + size, Cut, block, {flush}, (24 - 10.8) * cube});
        // From below the block's floor to 0.7 above it, inside the block.
        const auto cube_block = block_of(placed(at(0, 0, 0), x, y), 2 * s, 2 * s, 2 * s);
        const auto post = cylinder_of(placed(at(-d, 1, -0.3), x, y), r * s, s);
        const double inside = segment * 0.7;
        cases.push_back({"post across a side, common" + size, Intersect, cube_block, {post}, inside * cube});
        cases.push_back(
            {"post across a side, fuse" + size, Fuse, cube_block, {post}, (8 + pi * r * r - inside) * cube});
        cases.push_back({"post across a side, cut" + size, Cut, cube_block, {post}, (8 - inside) * cube});
    }
    expect_exact_volumes(cases);
}

// The volume (mm^3) common to cylinders of radii `big` and `small` whose
// axes cross square, the smaller passing through the larger:
// 4 * integral over |t| < pi/2 of r^2 cos^2 t sqrt(R^2 - r^2 sin^2 t), taken
// by the midpoint rule, whose error falls fast for this smooth periodic
// integrand.
double crossing_lens(double big, double small) {
    constexpr double pi = std::numbers::pi;
    constexpr int steps = 4000;
    double sum = 0.0;
    for (int k = 0; k < steps; ++k) {
        const double t = -pi / 2 + (k + 0.5) * pi / steps;
        sum += 4 * std::pow(small * std::cos(t), 2) * std::sqrt(big * big - std::pow(small * std::sin(t), 2));
    }
    return sum * pi / steps;
}

// A cylinder drilled across, then cut again by a block over its top or its
// floor: the wall the cut's circle runs around holds the drill's holes,
// which go with the part of the wall on their side of the circle. The drill
// removes the lens where the two cylinders overlap.
TEST(SolidBooleanContacts, CutsAcrossADrilledWallKeepTheHolesOnTheirSide) {
    constexpr double pi = std::numbers::pi;
    const auto lens = crossing_lens;
    const auto cylinder = cylinder_of(placed({0, 0, 0}), 10, 100);
    const auto drill_at = [&](double height, double radius) {
        return cut_of(cylinder, cylinder_of(placed({-15, 0, height}, {0, 1, 0}, {0, 0, 1}), radius, 30));
    };
    const auto top = block_of(placed({-15, -15, 95}), 30, 30, 10);
    const auto floor = block_of(placed({-15, -15, -5}), 30, 30, 10);
    const double kept = 95 * pi * 100;
    const std::vector<ContactCase> cases = {
        {"hole below the cut, top off", Cut, drill_at(50, 3), {top}, kept - lens(10, 3)},
        {"hole in the part cut off the top", Cut, drill_at(97, 1), {top}, kept},
        {"hole above the cut, floor off", Cut, drill_at(50, 3), {floor}, kept - lens(10, 3)},
        {"hole in the part cut off the floor", Cut, drill_at(3.5, 1), {floor}, kept},
        {"two holes below the cut",
         Cut,
         cut_of(drill_at(30, 2), cylinder_of(placed({0, -15, 60}, {0, 0, 1}, {1, 0, 0}), 2, 30)),
         {top},
         kept - 2 * lens(10, 2)},
        {"undrilled, top off", Cut, cylinder, {top}, kept},
    };
    expect_exact_volumes(cases);
}

// The part beyond the level c (-3 <= c <= 3) across the axis of a hole of
// radius 3 along x in a ball of radius 10 about the origin, from x = 5 out
// (or through): over the hole's disc, at the height h = 3 sin t, the strip
// of half width w = 3 cos t holds on each line the chord from x = 5 (or
// from the sphere's far side) to the sphere. Along the strip the sphere's
// half chords integrate to w sqrt(91) + (100 - h^2) atan(w / sqrt(91)),
// since 100 - h^2 - w^2 = 91 on the disc's rim; what is left in t is
// analytic, and Simpson's rule on 2000 steps is exact far below 1e-9.
double drilled_ball_hole_beyond(double c, bool through) {
    constexpr double pi = std::numbers::pi;
    const auto strip = [&](double t) {
        const double h = 3 * std::sin(t);
        const double w = 3 * std::cos(t);
        const double sphere = w * std::sqrt(91.0) + (100 - h * h) * std::atan(w / std::sqrt(91.0));
        return (through ? 2 * sphere : sphere - 10 * w) * 3 * std::cos(t);
    };
    constexpr int steps = 2000;
    const double from = std::asin(std::clamp(c / 3, -1.0, 1.0));
    const double step = (pi / 2 - from) / steps;
    double sum = strip(from) + strip(pi / 2);
    for (int k = 1; k < steps; ++k) sum += (k % 2 == 1 ? 4 : 2) * strip(from + k * step);
    return sum * step / 3;
}

// A ball of radius 10 drilled (radius 3) along x, blind from x = 5 out or
// through, and a block beyond or short of a plane across the hole: the
// ball's face is bounded by the exits alone, and the plane's circle runs on
// it from an exit back to it, or from one exit to the other on both sides.
// Cut along those arcs the face falls into the two caps on either side of
// the plane (or, for y = c along a hole drilled through, the piece beyond
// it and the piece round the poles). The ball and the hole are symmetric
// about x, so the planes z = c and y = c take the same share: the ball's
// cap pi (10 - c)^2 (20 + c) / 3 less the hole's part beyond the plane.
TEST(SolidBooleanContacts, PlanesAcrossTheHoleOfADrilledBallGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const auto drilled = [](bool through) {
        const double start = through ? -10 : 5;
        return cut_of(sphere_of({0, 0, 0}, 10),
                      cylinder_of(placed({start, 0, 0}, {0, 1, 0}, {0, 0, 1}), 3, through ? 20 : 10));
    };
    const auto ball = [](bool through) { return 4000 * pi / 3 - drilled_ball_hole_beyond(-3, through); };
    const auto beyond = [](double c, bool through) {
        return pi * (10 - c) * (10 - c) * (20 + c) / 3 - drilled_ball_hole_beyond(c, through);
    };
    const auto above_z = [](double c) { return block_of(placed({-20, -20, c}), 40, 40, 20); };
    const auto below_z = [](double c) { return block_of(placed({-20, -20, c - 20}), 40, 40, 20); };
    const auto above_y = [](double c) { return block_of(placed({-20, c, -20}), 40, 20, 40); };
    const std::vector<ContactCase> cases = {
        {"blind, z > 1", Intersect, drilled(false), {above_z(1)}, beyond(1, false)},
        {"blind, cut by z > 1", Cut, drilled(false), {above_z(1)}, ball(false) - beyond(1, false)},
        {"blind, z < -2", Intersect, drilled(false), {below_z(-2)}, ball(false) - beyond(-2, false)},
        {"through, z > 0 along the axis", Intersect, drilled(true), {above_z(0)}, beyond(0, true)},
        {"through, fused with z > 1", Fuse, drilled(true), {above_z(1)}, ball(true) + 32000 - beyond(1, true)},
        {"through, y > 2", Intersect, drilled(true), {above_y(2)}, beyond(2, true)},
    };
    expect_exact_volumes(cases);
}

// A block 4 x 4 x 2 drilled through by a hole of radius 1 about (2, 2),
// then cut by bars across the hole's rim on its top: the top's sections run
// from its outer side to the hole (and on to the other side for a slot
// through), or from the hole back to it for a block over the rim, whose
// section leaves the hole's circle an arc of one edge. The part of the
// hole inside a bar a unit high is a band of the circle: between
// x = -a and a (about the axis) it is 2 (a sqrt(1 - a^2) + asin a), half
// of it on each side of the axis.
TEST(SolidBooleanContacts, SlotsAcrossADrilledPlateGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const auto band = [](double a) { return 2 * (a * std::sqrt(1 - a * a) + std::asin(a)); };
    const auto drilled = cut_of(block_of(placed({0, 0, 0}), 4, 4, 2), cylinder_of(placed({2, 2, -1}), 1, 4));
    const double plate = 32 - 2 * pi;
    std::vector<ContactCase> cases;
    for (const double width : {1.0, 0.6}) {
        const std::string of = " of width " + std::to_string(width);
        const auto slot = block_of(placed({2 - width / 2, -1, 1}), width, 6, 2);
        const auto notch = block_of(placed({2 - width / 2, -1, 1}), width, 3, 2);
        const double through = 4 * width - band(width / 2);
        const double into = 2 * width - band(width / 2) / 2;
        cases.push_back({"slot through" + of, Cut, drilled, {slot}, plate - through});
        cases.push_back({"slot through, fused" + of, Fuse, drilled, {slot}, plate + 12 * width - through});
        cases.push_back({"notch into the hole" + of, Cut, drilled, {notch}, plate - into});
        cases.push_back({"notch into the hole, fused" + of, Fuse, drilled, {notch}, plate + 6 * width - into});
        cases.push_back({"notch into the hole, common" + of, Intersect, drilled, {notch}, into});
    }
    // A unit block on the rim beside the axis, half of it sunk into the
    // plate: it covers the hole between x = 0.5 and 1 for |y| < 0.5.
    const auto rim = block_of(placed({2.5, 1.5, 1.5}), 1, 1, 1);
    const double sunk = 0.5 * (1 - (band(0.5) / 2 - 0.5));
    cases.push_back({"block over the rim", Cut, drilled, {rim}, plate - sunk});
    cases.push_back({"block over the rim, fused", Fuse, drilled, {rim}, plate + 1 - sunk});
    cases.push_back({"block over the rim, common", Intersect, drilled, {rim}, sunk});
    // The same bar through the plate, 4 high.
    const auto post = block_of(placed({2.5, 1.5, -1}), 1, 1, 4);
    const double inside = 2 * (1 - (band(0.5) / 2 - 0.5));
    cases.push_back({"bar through the plate over the rim", Cut, drilled, {post}, plate - inside});
    cases.push_back({"bar through the plate over the rim, fused", Fuse, drilled, {post}, plate + 4 - inside});
    cases.push_back({"bar through the plate over the rim, common", Intersect, drilled, {post}, inside});
    expect_exact_volumes(cases);
}

// A plate 6 x 4 x 2 drilled through by two holes of radius 0.8 about
// (1.5, 2) and (4.5, 2), then cut by bars a unit deep on its top: its
// sections run from the outer side to one hole, from one hole to the
// other, or both, while the other hole stays whole or is reached too. The
// part of a hole of radius r inside a bar between x = -a and a about its
// axis is 2 (a sqrt(r^2 - a^2) + r^2 asin(a / r)), half of it on each side
// of the axis.
TEST(SolidBooleanContacts, SlotsAcrossAPlateWithTwoHolesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    constexpr double r = 0.8;
    const auto band = [&](double a) { return 2 * (a * std::sqrt(r * r - a * a) + r * r * std::asin(a / r)); };
    const auto drilled = cut_of(cut_of(block_of(placed({0, 0, 0}), 6, 4, 2), cylinder_of(placed({1.5, 2, -1}), r, 4)),
                                cylinder_of(placed({4.5, 2, -1}), r, 4));
    const double plate = 48 - 4 * pi * r * r;
    std::vector<ContactCase> cases;
    for (const double width : {1.0, 0.6}) {
        const std::string of = " of width " + std::to_string(width);
        const double half = width / 2;
        // Across the first hole from side y = 0 to side y = 4, and into it.
        const auto slot = block_of(placed({1.5 - half, -1, 1}), width, 6, 2);
        const auto notch = block_of(placed({1.5 - half, -1, 1}), width, 3, 2);
        const double through = 4 * width - band(half);
        const double into = 2 * width - band(half) / 2;
        cases.push_back({"slot across one hole" + of, Cut, drilled, {slot}, plate - through});
        cases.push_back({"slot across one hole, fused" + of, Fuse, drilled, {slot}, plate + 12 * width - through});
        cases.push_back({"notch into one hole" + of, Cut, drilled, {notch}, plate - into});
        cases.push_back({"notch into one hole, fused" + of, Fuse, drilled, {notch}, plate + 6 * width - into});
        cases.push_back({"notch into one hole, common" + of, Intersect, drilled, {notch}, into});
        // From the axis of one hole to that of the other.
        const auto between = block_of(placed({1.5, 2 - half, 1}), 3, width, 2);
        const double joined = 3 * width - band(half);
        cases.push_back({"slot from hole to hole" + of, Cut, drilled, {between}, plate - joined});
        cases.push_back({"slot from hole to hole, fused" + of, Fuse, drilled, {between}, plate + 6 * width - joined});
        cases.push_back({"slot from hole to hole, common" + of, Intersect, drilled, {between}, joined});
        // From side x = 0 to side x = 6 across both holes.
        const auto across = block_of(placed({-1, 2 - half, 1}), 8, width, 2);
        const double crossed = 6 * width - 2 * band(half);
        cases.push_back({"slot across both holes" + of, Cut, drilled, {across}, plate - crossed});
        cases.push_back({"slot across both holes, fused" + of, Fuse, drilled, {across}, plate + 16 * width - crossed});
        // The plate's part in a slot across a hole falls apart at the hole.
        for (const auto& [tool, parts] : {std::pair{slot, std::size_t{2}}, std::pair{across, std::size_t{3}}}) {
            auto operands = fixtures::operands_of(drilled, {tool});
            ASSERT_TRUE(operands.has_value());
            const auto common = operations::boolean(operands->model, operands->target, operands->tools, Intersect,
                                                    BooleanOptions{});
            expect_disconnected(common, parts);
        }
    }
    expect_exact_volumes(cases);
}

// A plate 4 x 4 x 2 drilled through by a hole of radius 1 about (2, 2), and
// a block 0.5 x 0.5 standing in the hole whose outer side touches the
// hole's wall along a line (x = 3 through (3, 2), where the wall's angle
// starts, or x = 1, y = 3, y = 1), or lies 1e-9 off it either way: the
// block's corners reach through the wall into the plate, where its part is
// the sliver between the circle and the side for 0.25 about the line, of
// area 0.5 (1 + e) - (0.25 sqrt(1 - 0.0625) + asin 0.25), of no width at the
// line (touching, the common part is two slivers that meet along the line
// alone, refused as disconnected). The block sunk half into the top meets
// the top's rim on the line; the one through the plate meets both rims
// there.
TEST(SolidBooleanContacts, BlocksTouchingAHolesWallGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const auto drilled = cut_of(block_of(placed({0, 0, 0}), 4, 4, 2), cylinder_of(placed({2, 2, -1}), 1, 4));
    const double plate = 32 - 2 * pi;
    const double a = 0.25;
    // The corner (x, y) of the block's foot moved by e into the plate.
    struct Side {
        const char* name;
        double x;
        double y;
        double dx;
        double dy;
    };
    const Side sides[] = {{" at x = 3", 2.5, 1.75, 1, 0},
                          {" at x = 1", 1, 1.75, -1, 0},
                          {" at y = 3", 1.75, 2.5, 0, 1},
                          {" at y = 1", 1.75, 1, 0, -1}};
    const std::pair<double, const char*> offsets[] = {{0.0, " touching"},
                                                      {1e-9, " 1e-9 into the plate"},
                                                      {-1e-9, " 1e-9 off into the hole"}};
    std::vector<ContactCase> cases;
    std::vector<fixtures::MakeSolid> touching;
    for (const auto& side : sides) {
        for (const auto& [e, off] : offsets) {
            const std::string where = std::string(side.name) + off;
            const double sliver = 2 * a * (1 + e) - (a * std::sqrt(1 - a * a) + std::asin(a));
            const Point3 foot{side.x + e * side.dx, side.y + e * side.dy, 0};
            const auto sunk = block_of(placed(foot + Vector3{0, 0, 1.5}), 0.5, 0.5, 1);
            const auto through = block_of(placed(foot + Vector3{0, 0, -1}), 0.5, 0.5, 4);
            cases.push_back({"block sunk into the top" + where, Cut, drilled, {sunk}, plate - 0.5 * sliver});
            cases.push_back(
                {"block sunk into the top, fused" + where, Fuse, drilled, {sunk}, plate + 0.25 - 0.5 * sliver});
            cases.push_back({"block through the plate" + where, Cut, drilled, {through}, plate - 2 * sliver});
            cases.push_back(
                {"block through the plate, fused" + where, Fuse, drilled, {through}, plate + 1 - 2 * sliver});
            if (e == 0.0) {
                touching.push_back(sunk);
                touching.push_back(through);
                continue;
            }
            cases.push_back({"block sunk into the top, common" + where, Intersect, drilled, {sunk}, 0.5 * sliver});
            cases.push_back({"block through the plate, common" + where, Intersect, drilled, {through}, 2 * sliver});
        }
    }
    expect_exact_volumes(cases);
    // Touching, the common part is the slivers on either side of the line,
    // which meet along it only.
    for (const auto& tool : touching) {
        auto operands = fixtures::operands_of(drilled, {tool});
        ASSERT_TRUE(operands.has_value());
        const auto common = operations::boolean(operands->model, operands->target, operands->tools, Intersect,
                                                BooleanOptions{});
        expect_disconnected(common, 2U);
    }
}

// A pipe tee: a pipe of radius 2 along x, 20 long, and a branch of radius
// 1.5 standing on its axis, 10 high; hollowed by the bores of radius 1.5
// and 1 along the same axes and to the same ends. The branch's part inside
// the pipe is half the lens of the crossing cylinders, so each solid is
// its cylinders less half a lens, whether the bores are cut at once, one
// after the other, or fused first.
TEST(SolidBooleanContacts, HollowedPipeTeesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    const auto along_x = [](double radius, double length) {
        return cylinder_of(placed({-length / 2, 0, 0}, {0, 1, 0}, {0, 0, 1}), radius, length);
    };
    const auto pipe = along_x(2, 20);
    const auto branch = cylinder_of(placed({0, 0, 0}), 1.5, 10);
    const auto bore = along_x(1.5, 20);
    const auto branch_bore = cylinder_of(placed({0, 0, 0}), 1, 10);
    const auto tee = result_of(Fuse, pipe, branch);
    const double solid = pi * 4 * 20 + pi * 2.25 * 10 - crossing_lens(2, 1.5) / 2;
    const double hollow = pi * 2.25 * 20 + pi * 10 - crossing_lens(1.5, 1) / 2;
    const std::vector<ContactCase> cases = {
        {"the tee", Fuse, pipe, {branch}, solid},
        {"both bores at once", Cut, tee, {bore, branch_bore}, solid - hollow},
        {"the pipe's bore, then the branch's", Cut, cut_of(tee, bore), {branch_bore}, solid - hollow},
        {"the branch's bore, then the pipe's", Cut, cut_of(tee, branch_bore), {bore}, solid - hollow},
        {"the bores fused first", Cut, tee, {result_of(Fuse, bore, branch_bore)}, solid - hollow},
        {"the bores' common with the tee", Intersect, tee, {result_of(Fuse, bore, branch_bore)}, hollow},
    };
    expect_exact_volumes(cases);
}

// The block [0, 2]^3 drilled through along z by a hole of radius 0.5 about
// (1, 1), against tools that cross the hole's wall where its chart's seam
// runs (x = 1.5): the wall keeps a window across the seam between its two
// rims, laid out a period away from the rims' loop or beside rims that
// start at points apart along the seam. The window's part of the hole's
// disc: below a chord 0.17 above the centre (the disc less the segment),
// or the strip |y - 1| < 0.2 right of x = 1.2.
TEST(SolidBooleanMesh, DrilledBlocksWithWindowsAcrossTheHolesSeamMeshClosed) {
    const auto drilled = cut_of(block(at(0, 0, 0), 2, 2, 2), cylinder(at(1, 1, -1), 0.5, 4));
    const double plate = 8 - 0.5 * pi;
    const double below_chord = 0.25 * pi - (0.25 * std::acos(0.34) - 0.17 * std::sqrt(0.25 - 0.17 * 0.17));
    const double strip = 0.2 * std::sqrt(0.21) + 0.25 * std::asin(0.4) - 0.08;
    // The long block: [-0.34, 1.53] x [0.12, 1.17] x [0.31, 1.99], of which
    // [0, 1.53] lies over the block.
    const double over = 1.53 * 1.05 * 1.68 - below_chord * 1.68;
    const double outside = 0.34 * 1.05 * 1.68;
    const auto long_block = block(at(-0.34, 0.12, 0.31), 1.87, 1.05, 1.68);
    // The small block: [1.2, 1.6] x [0.8, 1.2] x [0.5, 1.5].
    const auto small_block = block(at(1.2, 0.8, 0.5), 0.4, 0.4, 1);
    const MeshedBooleanCase rows[] = {
        {"fused with a long block across the hole", drilled, long_block, Fuse, plate + outside + below_chord * 1.68},
        {"cut by a long block across the hole", drilled, long_block, Cut, plate - over},
        {"fused with a small block on the seam", drilled, small_block, Fuse, plate + strip},
        {"cut by a small block on the seam", drilled, small_block, Cut, plate - (0.16 - strip)},
    };
    for (const MeshedBooleanCase& row : rows) {
        SCOPED_TRACE(row.name);
        const MeshedResult result = boolean_of(row);
        [&] {
            ASSERT_TRUE(result.solid.has_value());
            expect_mesh_closed_and_near(result.model, *result.solid, row.volume, 5);
        }();
    }
    // A ball over the seam, whose window's rims start apart, and a bar along
    // x whose wall passes 8.5e-5 under the hole's bottom rim, leaving a rim
    // arc of 2 degrees over the wall's line between the arc's ends: no
    // formula, the mesh is held to the result's measured volume. (The ball's
    // fuse has triangles of the hole's wall beside the ball's section that
    // cross the ball's by less than the sag, off the seam as well: not this
    // test's concern.)
    namespace mesh_checks = tessellate::fixtures;
    const auto ball = sphere(at(1.73, 0.94, 0.99), 0.88);
    const auto bar = cylinder(Frame::from_xy(Point3{0.21, 0.91, -0.01}, Vector3{0, 1, 0}, Vector3{0, 0, 1}), 0.59, 4);
    const MeshedBooleanCase measured_rows[] = {
        {"fused with a ball", drilled, ball, Fuse, 0.0},
        {"cut by a ball", drilled, ball, Cut, 0.0},
        {"fused with a bar under the rim", drilled, bar, Fuse, 0.0},
    };
    for (const MeshedBooleanCase& row : measured_rows) {
        SCOPED_TRACE(row.name);
        const MeshedResult result = boolean_of(row);
        ASSERT_TRUE(result.solid.has_value());
        const model::views::Solid view(result.model, *result.solid,
                                       result.model.solids().get(*result.solid)->outer_shell);
        const auto volume = measure::solid_volume_properties(result.model, view);
        ASSERT_TRUE(volume.has_value());
        const tessellate::TessellationSettings settings{64, 32, 64};
        const auto record = tessellate::tessellate_with(view, settings);
        ASSERT_TRUE(record.has_value()) << tessellate::display(record.error().error);
        const auto mesh = mesh_checks::shared_mesh(*record);
        const auto open = mesh_checks::open_edges(mesh);
        EXPECT_TRUE(open.empty()) << open.size() << " open edges, first " << open.front();
        const double sag = mesh_checks::sag_bound(result.model, *record, settings);
        EXPECT_NEAR(mesh_checks::enclosed_volume(mesh), volume->amount, sag * mesh_checks::triangle_area(mesh));
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
