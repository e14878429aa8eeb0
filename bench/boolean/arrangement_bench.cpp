/*
 * Times the arrange step of a solid Boolean on one model that holds all the operand solids. The
 * row is built once per benchmark run: blocks are merged into the first block's model, their keys
 * are recorded as one target and its tools, and the tolerances are derived from them all. Each
 * iteration then copies that model and opens a transaction with the clock stopped, and times only
 * the edit and the arrangement. The transaction is not committed, and the copy is dropped with its
 * iteration, so the row stays unchanged.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <expected>
#include <utility>
#include <vector>

#include "boolean/arrangement.h"
#include "boolean/operand.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/solids.h"

// The arrangement of operand pairs: blocks in a row that each overlap the
// next (every neighbouring pair is intersected and cut, every other pair is
// left out by one box test), and the same number of blocks far apart (only
// box tests).
namespace {

using namespace vorel;
using builders::boolean::BooleanInput;
using builders::boolean::BooleanOperand;
using builders::boolean::BooleanOptions;
using builders::boolean::BooleanTolerances;
using builders::boolean::Operand;
using topology::SolidKey;

// The operand keys and the budgets hold only for this model or a copy that keeps its keys.
struct Row {
    model::Model model;
    std::vector<Operand<BooleanOperand>> operands;
    BooleanTolerances budgets;
};

// `count` 2 mm blocks, block k at (step k, step k / 2, step k / 3).
Row blocks_in_a_row(std::size_t count, double step) {
    Row row;
    for (std::size_t k = 0; k < count; ++k) {
        // With step 1, block 1 is shifted by (1, 0.5, 0.333) and shares a 1 by 1.5 by 1.667 mm
        // region with block 0; the unequal shifts keep neighbours from having coplanar faces.
        const double at = step * static_cast<double>(k);
        const auto frame = geometry::dim3::Frame::from_xy({at, at / 2, at / 3}, {1, 0, 0}, {0, 1, 0});
        auto block = modeling::block_at_with(frame, 2.0, 2.0, 2.0);
        if (k == 0) {
            row.model = std::move(block->model);
            row.operands.push_back({BooleanInput::target(), BooleanOperand::of(block->key)});
            continue;
        }
        // The merge returns a dart and not a solid key, so the new solid is found as the key that
        // was not there before.
        std::vector<SolidKey> before;
        for (const auto& [key, solid] : row.model.solids()) before.push_back(key);
        const auto* attr = block->model.solids().get(block->key);
        const auto copied = row.model.run_transaction(
            [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
                return edit.model().merge(model::views::Solid(block->model, block->key, attr->outer_shell));
            });
        static_cast<void>(copied);
        for (const auto& [key, solid] : row.model.solids()) {
            if (std::ranges::find(before, key) == before.end()) {
                // Block 0 is the target, so tool numbers start one behind: block 1 is tool 0.
                row.operands.push_back({BooleanInput::tool(k - 1), BooleanOperand::of(key)});
            }
        }
    }
    // Done after the last merge, so the tolerances take in every operand.
    std::vector<builders::boolean::OperandCells> cells;
    for (const auto& operand : row.operands) cells.push_back(*operand_cells(row.model, operand.key));
    row.budgets = *BooleanTolerances::from_operands(row.model, cells, BooleanOptions{}.tolerance_policy);
    return row;
}

void run(benchmark::State& state, double step) {
    const Row row = blocks_in_a_row(static_cast<std::size_t>(state.range(0)), step);
    const auto options = builders::boolean::with_intersection_budgets(BooleanOptions{}, row.budgets);
    for (auto _ : state) {
        state.PauseTiming();
        model::Model model = row.model;
        model.start_transaction();
        state.ResumeTiming();
        model::edit::ModelEdit edit(model);
        auto arranged = builders::boolean::arrange(edit, row.operands, options, row.budgets);
        benchmark::DoNotOptimize(arranged);
        if (!arranged) state.SkipWithError("arrangement failed");
    }
}

void BM_ArrangeOverlappingBlocks(benchmark::State& state) { run(state, 1.0); }
BENCHMARK(BM_ArrangeOverlappingBlocks)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// Steps of 10 mm exceed the 2 mm size, so no two blocks meet; 8 blocks make 28 pairs and 32 make
// 496.
void BM_ArrangeDisjointBlocks(benchmark::State& state) { run(state, 10.0); }
BENCHMARK(BM_ArrangeDisjointBlocks)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
