/*
 * Runs combine with replaced Boolean stages, so that the preparation before the geometry work can
 * be checked alone. A Spy records what the first stage receives and then returns an error, which
 * ends the run. From this the tests read which solids became operands, in what order and with
 * which options. Other cases must be settled before any stage runs: the target used as its own
 * tool, and handles with stale keys. There the call count stays at zero.
 */
#include "binding_common/solid_booleans.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "binding_common/boolean_call_fixtures.h"
#include "model/model_fixtures.h"

namespace vorel::binding_common::modeling {
namespace {

using builders::boolean::BooleanError;
using builders::boolean::BooleanOperand;
using builders::boolean::BooleanOperation;
using builders::boolean::BooleanOptions;
using builders::boolean::BooleanTolerancePolicy;
using builders::boolean::BooleanTolerances;
using builders::boolean::Operand;
using builders::boolean::SolidBooleanStages;
using fixtures::json_of;
using fixtures::lone_block;
using fixtures::target_and_sibling;
using model::fixtures::expect_valid_with_cells;
using topology::SolidKey;

// What the arrangement stage was given, before it stops the Boolean with
// ValidationFailed.
struct Spy {
    // Filled in the order in which the driver passes the operands, so tests can check positions as
    // well as keys.
    std::vector<SolidKey> operands;
    // Stays empty until the arrangement stage is called, which tells a missing call from one with
    // default options.
    std::optional<BooleanOptions> options;
    std::size_t solids_in_model = 0;
    std::size_t calls = 0;

    // The first function captures this Spy by address, so the Spy must outlive each combine call
    // that uses the stages. The two later stages take any arguments and report a test failure if
    // they are reached.
    SolidBooleanStages stages() {
        return {[this](model::edit::ModelEdit& edit, std::span<const Operand<BooleanOperand>> given,
                       const std::vector<builders::boolean::OperandCells>&, const BooleanOptions& seen,
                       const BooleanTolerances&) -> std::expected<builders::boolean::Arrangement, BooleanError> {
                    // Counted before anything else, so that a call is noticed even if the rest of
                    // the function goes wrong.
                    ++calls;
                    for (const auto& operand : given) operands.push_back(*operand.key.get_if<SolidKey>());
                    options = seen;
                    // Counts solids in the working model, which shows how many foreign solids were
                    // copied in before this stage.
                    solids_in_model = edit.model().solids().size();
                    // This error ends the Boolean. The tests recognise it by its text, so they can
                    // tell the planned stop from an earlier refusal.
                    return std::unexpected(BooleanError{BooleanError::ValidationFailed{}});
                },
                [](auto&&...) -> std::expected<std::vector<builders::boolean::ClassRecords>, BooleanError> {
                    ADD_FAILURE() << "the arrangement stops the Boolean";
                    return std::unexpected(BooleanError{BooleanError::ValidationFailed{}});
                },
                [](auto&&...) -> std::expected<builders::boolean::SolidBoolean, BooleanError> {
                    ADD_FAILURE() << "the arrangement stops the Boolean";
                    return std::unexpected(BooleanError{BooleanError::ValidationFailed{}});
                }};
    }
};

std::string error_text(const std::expected<SolidBooleanOutcome, BindingBooleanError>& result) {
    return result ? std::string("no error") : result.error().to_string();
}

TEST(Combine, TheDriverSeesTheTargetAndOneCopyOfEachForeignToolWithTheFixedOptions) {
    // Both solids live in one model, so the sibling needs no copy. The foreign block has a model
    // of its own and must be brought in.
    const auto [target, sibling] = target_and_sibling();
    const SharedSolid foreign = lone_block(0.5);
    const std::string before = json_of(*target.model);
    Spy spy;
    // The foreign solid is listed twice, around the sibling. Three tools therefore have to become
    // two operands beside the target.
    const std::vector<SharedSolid> tools{foreign, sibling, foreign};
    const auto result = combine(target, tools, BooleanOperation::Fuse, spy.stages());
    // This is the text of the error the Spy returned, so the run got as far as the arrangement.
    EXPECT_EQ(error_text(result), "Boolean result failed validation");
    ASSERT_EQ(spy.calls, 1u);
    // Three operands: the target, the foreign copy once, the sibling in place.
    ASSERT_EQ(spy.operands.size(), 3u);
    EXPECT_EQ(spy.operands[0], target.key);
    // The copy gets a key that the target's model does not know, which shows that the solid was
    // added to a working model and not to the input.
    EXPECT_FALSE(target.model->solids().contains(spy.operands[1]));
    EXPECT_EQ(spy.operands[2], sibling.key);
    // Target, sibling and one copy of the foreign block. A second copy would make 4.
    EXPECT_EQ(spy.solids_in_model, 3u);
    // The driver hands the stages its record with the budgets resolved; the
    // fixed fields arrive as the call set them.
    ASSERT_TRUE(spy.options.has_value());
    EXPECT_NE(spy.options->tolerance_policy.get_if<BooleanTolerancePolicy::Explicit>(), nullptr);
    EXPECT_EQ(spy.options->ray_count, 16u);
    EXPECT_TRUE(spy.options->reserved_switch);
    EXPECT_TRUE(spy.options->heal_result);
    EXPECT_EQ(spy.options->intersection.max_step, 0.02);
    EXPECT_EQ(spy.options->intersection.max_trace_points, 4096u);
    // The unchanged JSON shows that the tool was copied into a clone and that the caller's model
    // was left as it was.
    EXPECT_EQ(json_of(*target.model), before);
    expect_valid_with_cells(target.model->topology(), {16, 24, 12, 2});
}

TEST(Combine, TheTargetAsItsOwnToolGivesItBackInAClone) {
    const SharedSolid target = lone_block(0.0);
    // Fuse and Intersect of a solid with itself both give that solid, so no stage has to run. Cut
    // is different, as it would leave nothing, and is tested with the failures.
    for (const auto operation : {BooleanOperation::Fuse, BooleanOperation::Intersect}) {
        SCOPED_TRACE(static_cast<int>(operation));
        Spy spy;
        const std::vector<SharedSolid> tools{target, target};
        auto result = combine(target, tools, operation, spy.stages());
        ASSERT_TRUE(result.has_value()) << error_text(result);
        // The key of the input is still valid in the result, because a clone keeps keys.
        EXPECT_EQ(result->solid, target.key);
        EXPECT_EQ(spy.calls, 0u);
        EXPECT_EQ(result->model.solids().size(), 1u);
        // The copy transaction was committed although nothing was copied.
        EXPECT_EQ(result->model.revision(), target.model->revision() + 1);
        expect_valid_with_cells(result->model.topology(), {8, 12, 6, 1});
    }
}

struct FailureRow {
    const char* name;
    // Passes the stale handle as the target in place of the good one.
    bool stale_target;
    std::size_t stale_tool;  // position in the tools, or past them
    BooleanOperation operation;
    // Adds the target to the end of the tools, so that the solid is cut by itself.
    bool cut_by_target;
    // Null stands for the missing-solid text, which depends on the stale key and is built at run
    // time.
    const char* text;
};

TEST(Combine, FailuresAreReportedWithTheWrappedErrorsText) {
    const SharedSolid target = lone_block(0.0);
    SharedSolid stale = lone_block(0.5);
    // The slot index is kept and the version raised by one, so the handle names a record that is
    // not live.
    stale.key = SolidKey{stale.key.index, stale.key.version + 1};
    const std::string stale_text = "missing solid for " + stale.key.debug();
    const FailureRow rows[] = {
        {"StaleTarget", true, 9, BooleanOperation::Fuse, false, nullptr},
        {"StaleSecondTool", false, 1, BooleanOperation::Fuse, false, nullptr},
        {"CutByTheTarget", false, 9, BooleanOperation::Cut, true, "regularized Boolean result is empty"},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        // There are two tools, at positions 0 and 1. A stale_tool of 9 is past them, so the next
        // line replaces nothing; with 1 the second tool becomes stale behind a good first one.
        std::vector<SharedSolid> tools{lone_block(0.5), lone_block(0.25)};
        if (row.stale_tool < tools.size()) tools[row.stale_tool] = stale;
        if (row.cut_by_target) tools.push_back(target);
        Spy spy;
        const auto result = combine(row.stale_target ? stale : target, tools, row.operation, spy.stages());
        EXPECT_EQ(error_text(result), row.text != nullptr ? std::string(row.text) : stale_text);
        // A refusal must come before the arrangement stage. For the cut by the target this means
        // that the empty result is recognised without any geometry work, even with two other tools
        // in the list.
        EXPECT_EQ(spy.calls, 0u);
        // The same target serves all rows, so each round also checks that the failed call left its
        // block whole.
        expect_valid_with_cells(target.model->topology(), {8, 12, 6, 1});
    }
}

}  // namespace
}  // namespace vorel::binding_common::modeling
