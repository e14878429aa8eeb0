/*
 * Runs compute_cell_intersections on one unit block that serves both operands and checks how
 * options and tolerance budgets pass through it. Bad options are refused before the cells are
 * looked up, the budgets come from the size of the given cells or from an explicit policy, and the
 * result carries the options with those budgets filled in. The intersections themselves are hardly
 * looked at: just the empty event list for a single shared vertex.
 */
#include "builders/boolean/operations.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/dim3/frame.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using topology::SolidKey;
using topology::VertexKey;

struct PairFixture {
    // Must stay the first member: the initializers of cells and operands below read block, and
    // members are initialized in declaration order.
    modeling::SolidShape block = *modeling::block_at_with(geometry::dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    OperandCells cells = *operand_cells(block.model, BooleanOperand::of(block.key));
    std::array<BooleanOperand, 2> operands = {BooleanOperand::of(block.key), BooleanOperand::of(SolidKey{7, 1})};
};

TEST(ComputeCellIntersections, ChecksTheOptionsBeforeReadingTheModel) {
    const PairFixture fixture;
    // Keys the model does not hold: reading them would be an internal failure.
    const OperandCells stale{{VertexKey{900, 1}}, {}, {}};
    struct Row {
        const char* name;
        void (*spoil)(BooleanOptions&);
    };
    // Each row breaks one setting of otherwise default options; halving min_step, for instance,
    // puts max_step below it.
    const std::vector<Row> rows = {
        {"max step below min step", [](BooleanOptions& o) { o.intersection.max_step = o.intersection.min_step / 2; }},
        {"zero max depth", [](BooleanOptions& o) { o.intersection.max_depth = 0; }},
        {"negative box margin", [](BooleanOptions& o) { o.intersection.box_margin = -1.0; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh defaults for each row, so that one row's broken setting does not carry over and
        // hide which check fired.
        BooleanOptions options;
        row.spoil(options);
        const auto result = compute_cell_intersections(fixture.block.model, fixture.operands, {stale, stale}, options);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), "Boolean intersection computation failed");
        EXPECT_TRUE(result.error().is<BooleanError::IntersectionFailed>());
    }
}

TEST(ComputeCellIntersections, MeasuresThePairsScale) {
    const PairFixture fixture;
    const auto empty = compute_cell_intersections(fixture.block.model, fixture.operands, {}, BooleanOptions{});
    ASSERT_FALSE(empty.has_value());
    EXPECT_TRUE(empty.error().is<BooleanError::InvalidTolerancePolicy>());

    const OperandCells one_vertex{{fixture.cells.vertices.front()}, {}, {}};
    const auto coincident = compute_cell_intersections(fixture.block.model, fixture.operands, {one_vertex, one_vertex},
                                                       BooleanOptions{});
    ASSERT_TRUE(coincident.has_value());
    EXPECT_EQ(coincident->diagnostics.tolerances.scale, 1.0);
    EXPECT_EQ(coincident->options.intersection.linear_tolerance, 1e-9);
    EXPECT_TRUE(coincident->network.events.empty());
    EXPECT_FALSE(coincident->diagnostics.is_incomplete());
}

TEST(ComputeCellIntersections, HandsTheBudgetsToTheIntersectionOptions) {
    const PairFixture fixture;
    BooleanOptions relative;
    relative.intersection.max_depth = 17;
    relative.intersection.min_step = 1e-5;
    relative.intersection.recognize_analytic = false;
    relative.ray_count = 5;
    relative.heal_result = false;
    const BooleanTolerances given{2e-6, 3e-6, 4e-10, 5e-8, 0.0, 1e-4, 1e-5, 1e-5, 7.0};
    // Copied after the edits above, so the two option sets differ in nothing but the tolerance
    // policy.
    BooleanOptions explicit_policy = relative;
    explicit_policy.tolerance_policy = BooleanTolerancePolicy::explicit_budgets(given);

    for (const auto* options : {&relative, &explicit_policy}) {
        SCOPED_TRACE(options == &relative ? "relative" : "explicit");
        const auto result = compute_cell_intersections(fixture.block.model, fixture.operands,
                                                       {fixture.cells, fixture.cells}, *options);
        ASSERT_TRUE(result.has_value());
        const auto& budgets = result->diagnostics.tolerances;
        if (options == &explicit_policy) {
            // Explicit budgets come back as given, not rescaled by the size of the block.
            EXPECT_EQ(budgets, given);
        } else {
            // The diagonal of the unit block is sqrt(3), about 1.732, and the budget is 1e-9 times
            // that.
            EXPECT_EQ(budgets.linear_tolerance, 1.7320508075688772e-09);
        }
        const auto& got = result->options.intersection;
        EXPECT_EQ(got.linear_tolerance, budgets.linear_tolerance);
        EXPECT_EQ(got.fit_tolerance, budgets.fit_tolerance);
        EXPECT_EQ(got.simplification_tolerance, budgets.simplification_tolerance);
        EXPECT_EQ(got.step_tolerance, budgets.step_tolerance);
        EXPECT_EQ(got.angular_tolerance, budgets.angular_tolerance);
        EXPECT_EQ(got.box_margin, budgets.box_margin);
        // Everything else is the caller's.
        auto rest = got;
        // Puts the caller's values back into the six budget fields checked above, so that the
        // whole-struct comparison covers the remaining fields, such as max_depth 17 and min_step
        // 1e-5. A further field filled from the budgets would have to be reset here too.
        rest.linear_tolerance = options->intersection.linear_tolerance;
        rest.fit_tolerance = options->intersection.fit_tolerance;
        rest.simplification_tolerance = options->intersection.simplification_tolerance;
        rest.step_tolerance = options->intersection.step_tolerance;
        rest.angular_tolerance = options->intersection.angular_tolerance;
        rest.box_margin = options->intersection.box_margin;
        EXPECT_EQ(rest, options->intersection);
        EXPECT_EQ(result->options.tolerance_policy, options->tolerance_policy);
        EXPECT_EQ(result->options.ray_count, 5u);
        EXPECT_FALSE(result->options.heal_result);
        EXPECT_EQ(result->cells[1], fixture.cells);
        EXPECT_EQ(result->operands, fixture.operands);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
