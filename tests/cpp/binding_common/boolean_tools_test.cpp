/*
 * Tests the fixed options of a Boolean call and the step that brings all tool solids into one
 * working model. The fixture clones the target's model and merges the tools into that clone: a
 * tool from the target's own model keeps its key, and one from another model is copied and gets a
 * new key. The keys returned must line up with the tools by index, while the source models stay
 * unchanged. The last test runs the key resolution alone, with a callback in place of the copying.
 */
#include "binding_common/boolean_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "binding_common/boolean_call_fixtures.h"
#include "binding_common/result_handles.h"
#include "model/model_fixtures.h"

namespace vorel::binding_common {
namespace {

using builders::boolean::BooleanOptions;
using builders::boolean::BooleanTolerancePolicy;
using fixtures::json_of;
using fixtures::lone_block;
using fixtures::target_and_sibling;
using model::fixtures::expect_valid_with_cells;
using topology::SolidKey;

TEST(BooleanCallOptions, HoldTheFixedValues) {
    const BooleanOptions options = boolean_call_options();
    const auto* relative = options.tolerance_policy.get_if<BooleanTolerancePolicy::Relative>();
    // get_if gives null for any other policy, so the test has to stop here before `relative` is
    // dereferenced.
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->factor, 1e-9);
    const auto& intersection = options.intersection;
    // These comparisons of doubles are exact, so even a change in the last digit of an option
    // fails the test.
    EXPECT_EQ(intersection.linear_tolerance, 1e-9);
    EXPECT_EQ(intersection.fit_tolerance, 1e-9);
    EXPECT_EQ(intersection.simplification_tolerance, 3.1622776601683795e-05);
    EXPECT_EQ(intersection.step_tolerance, 1e-10);
    EXPECT_EQ(intersection.angular_tolerance, 1e-8);
    EXPECT_EQ(intersection.box_margin, 1e-9);
    EXPECT_EQ(intersection.max_depth, 32u);
    EXPECT_EQ(intersection.min_piece_size, 1e-8);
    EXPECT_EQ(intersection.max_newton_iterations, 20u);
    EXPECT_EQ(intersection.min_step, 1e-6);
    EXPECT_EQ(intersection.max_step, 0.02);
    EXPECT_EQ(intersection.max_trace_points, 4096u);
    EXPECT_TRUE(intersection.recognize_analytic);
    EXPECT_EQ(options.ray_count, 16u);
    EXPECT_TRUE(options.reserved_switch);
    EXPECT_TRUE(options.heal_result);
}

TEST(BooleanCallOptions, ARewrittenRecordDoesNotReachTheNextCall) {
    BooleanOptions first = boolean_call_options();
    first.tolerance_policy = BooleanTolerancePolicy::explicit_budgets({});
    first.intersection.linear_tolerance = 0.5;
    // Shows that the edits really made `first` different; without that, the next line would prove
    // little about calls being independent.
    EXPECT_NE(first, boolean_call_options());
    EXPECT_EQ(boolean_call_options(), boolean_call_options());
}

// The smallest x of the solid's vertices (mm).
double lowest_x(const model::views::Solid& solid) {
    // Starting from infinity lets the first vertex replace it; a solid without vertices would give
    // infinity.
    double lowest = std::numeric_limits<double>::infinity();
    for (const auto& vertex : solid.vertices())
        lowest = std::min(lowest, solid.model().point_at_dart(vertex.dart())->x);
    return lowest;
}

// The target's model holds two blocks, the target and a sibling; two more
// blocks live in models of their own.
class MergeToolSolids : public ::testing::Test {
protected:
    // The keys of `tools` in a clone of the target's model, which the call
    // leaves in `working`.
    std::vector<SolidKey> merge(const std::vector<SharedSolid>& tools) {
        // Each call starts from a fresh clone, so nothing from an earlier merge remains in
        // `working`.
        working = target.model->clone();
        std::vector<model::views::Solid> views;
        // views[i] belongs to tools[i]. The handle must still resolve to a solid, as the result is
        // dereferenced without a test.
        for (const SharedSolid& tool : tools) views.push_back(*tool.view());
        auto keys = merge_tool_solids(working, target.model, tools, views);
        EXPECT_TRUE(keys.has_value()) << keys.error().display();
        EXPECT_FALSE(working.has_active_transaction());
        // After a failure, already recorded above, the empty list lets the calling test go on to
        // its own checks.
        return keys.value_or(std::vector<SolidKey>{});
    }

    // Both halves are needed: a tool used in place has a key that is in the clone as well, but
    // also in the target's model.
    bool is_new(SolidKey key) const { return working.solids().contains(key) && !target.model->solids().contains(key); }

    // Must be declared before `target` and `sibling`, since members are initialized in declaration
    // order and both are copied from it.
    std::pair<SharedSolid, SharedSolid> pair = target_and_sibling();
    SharedSolid target = pair.first;
    SharedSolid sibling = pair.second;
    SharedSolid foreign = lone_block(3.0);
    SharedSolid other_foreign = lone_block(6.0);
    model::Model working;
};

TEST_F(MergeToolSolids, AToolOfTheTargetsModelIsUsedInPlace) {
    const auto keys = merge({sibling, target});
    // The keys follow the order of the tools: the sibling was listed first, so its key comes
    // first.
    EXPECT_EQ(keys, (std::vector<SolidKey>{sibling.key, target.key}));
    EXPECT_EQ(working.solids().size(), 2u);
    // The transaction is begun and committed even with nothing to copy.
    EXPECT_EQ(working.revision(), target.model->revision() + 1);
    // Counts of vertices, edges, faces and solids: a block has 8, 12, 6 and 1, and there are two
    // blocks.
    expect_valid_with_cells(working.topology(), {16, 24, 12, 2});
}

TEST_F(MergeToolSolids, AToolListedTwiceIsCopiedOnce) {
    // The same cell through another dart of it is the same tool.
    SharedSolid again = foreign;
    // Only the dart changes; model and key stay those of `foreign`, and these decide whether two
    // handles mean the same tool.
    again.dart = topology::Dart{foreign.dart.value + 1};
    ASSERT_TRUE(again.view().has_value());
    const auto keys = merge({foreign, sibling, again, foreign});
    // One key per listed tool, repeats included, although only one block is copied: 2 + 1 = 3
    // solids below.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_TRUE(is_new(keys[0]));
    EXPECT_EQ(keys[1], sibling.key);
    EXPECT_EQ(keys[2], keys[0]);
    EXPECT_EQ(keys[3], keys[0]);
    EXPECT_EQ(working.solids().size(), 3u);
    expect_valid_with_cells(working.topology(), {24, 36, 18, 3});
}

TEST_F(MergeToolSolids, EachForeignModelIsCopiedIntoTheCloneInTheToolsOrder) {
    const std::string target_before = json_of(*target.model);
    const std::string foreign_before = json_of(*foreign.model);
    // The block at x = 6 is listed before the one at x = 3, so keys returned in the wrong order
    // show up in the position check below.
    const auto keys = merge({other_foreign, foreign});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(is_new(keys[0]));
    EXPECT_TRUE(is_new(keys[1]));
    EXPECT_NE(keys[0], keys[1]);
    // Every cell of the target's model stays under its key.
    EXPECT_TRUE(working.solids().contains(target.key));
    EXPECT_TRUE(working.solids().contains(sibling.key));
    EXPECT_EQ(working.solids().size(), 4u);
    // Each copy is a whole block at its source's place.
    for (const auto& [key, source] : {std::pair{keys[0], other_foreign}, std::pair{keys[1], foreign}}) {
        // The view is built from the clone's own record of the solid, so the counts and positions
        // describe the copied cells and not the source.
        const model::views::Solid copy(working, key, working.solids().get(key)->outer_shell);
        EXPECT_EQ(copy.faces().size(), 6u);
        EXPECT_EQ(copy.vertices().size(), 8u);
        // Expects 6 for keys[0] and 3 for keys[1]. The comparison is exact, so copying must not
        // shift coordinates even by rounding.
        EXPECT_EQ(lowest_x(copy), lowest_x(*source.view()));
    }
    expect_valid_with_cells(working.topology(), {32, 48, 24, 4});
    EXPECT_EQ(json_of(*target.model), target_before);
    EXPECT_EQ(json_of(*foreign.model), foreign_before);
}

TEST_F(MergeToolSolids, NoToolsGiveNoKeys) {
    EXPECT_TRUE(merge({}).empty());
    // An empty tool list still commits one transaction, just as a list with nothing to copy does.
    EXPECT_EQ(working.revision(), target.model->revision() + 1);
    expect_valid_with_cells(working.topology(), {16, 24, 12, 2});
}

TEST(ResolveToolKeys, SameContentInAnotherModelIsAnotherTool) {
    const SharedSolid target = lone_block(0.0);
    // Two separate calls give two models of equal content; they must not be taken for one tool.
    const std::vector<SharedSolid> tools{lone_block(3.0), lone_block(3.0)};
    std::vector<std::size_t> copied;
    // The callback copies nothing. It records the tool's index and derives a key from it, 0 giving
    // 10 and 1 giving 11, so the result shows which call supplied which key.
    const auto keys = resolve_tool_keys(target.model, std::span<const SharedSolid>(tools), [&](std::size_t j) {
        copied.push_back(j);
        return SolidKey{static_cast<std::uint32_t>(10 + j), 1};
    });
    EXPECT_EQ(copied, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(keys, (std::vector<SolidKey>{SolidKey{10, 1}, SolidKey{11, 1}}));
}

}  // namespace
}  // namespace vorel::binding_common
