// A solid Boolean called the way the Python functions call it, on a target
// whose model holds many other solids, against the driver alone on the
// same model. The call copies the model about three times (the clone, the
// snapshot of the copy transaction, the driver's own snapshot); the driver
// alone snapshots it once.
#include <benchmark/benchmark.h>

#include <optional>
#include <utility>
#include <vector>

#include "binding_common/boolean_tools.h"
#include "binding_common/result_handles.h"
#include "binding_common/solid_booleans.h"
#include "boolean/solid_boolean.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/solids.h"
#include "support/check.h"

namespace {

using namespace vorel;
using binding_common::SharedSolid;
using builders::boolean::BooleanOperation;

modeling::SolidShape block_at(double x, double y, double size) {
    auto shape = modeling::block_at_with(geometry::dim3::Frame::from_xy({x, y, 0.0}, geometry::Vector3{1.0, 0.0, 0.0},
                                                                        geometry::Vector3{0.0, 1.0, 0.0}),
                                         size, size, size);
    VOREL_CHECK(shape.has_value(), "the block is made");
    return std::move(*shape);
}

SharedSolid handle_of(modeling::SolidShape shape) {
    auto handle = binding_common::py_solid(std::move(shape.model), shape.key);
    VOREL_CHECK(handle.has_value(), "the block is wrapped");
    return std::move(*handle);
}

// The 2 mm block at the origin in a model that also holds `others` unit
// blocks in a grid far from it, and the 2 mm block at (1, 0, 0) alone in a
// model of its own.
struct Scene {
    SharedSolid target;
    SharedSolid tool;
};

Scene scene(std::size_t others) {
    modeling::SolidShape target = block_at(0.0, 0.0, 2.0);
    for (std::size_t k = 0; k < others; ++k) {
        const std::size_t column = k % 32;
        const std::size_t row = k / 32;
        const modeling::SolidShape other = block_at(10.0 + 3.0 * static_cast<double>(column),
                                                    10.0 + 3.0 * static_cast<double>(row), 1.0);
        const auto* record = other.model.solids().get(other.key);
        const auto copied = target.model.run_transaction(
            [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
                return edit.model().merge(model::views::Solid(other.model, other.key, record->outer_shell));
            });
        VOREL_CHECK(copied.has_value(), "the other block is copied in");
    }
    return {handle_of(std::move(target)), handle_of(block_at(1.0, 0.0, 2.0))};
}

void BM_FuseCalledFromPython(benchmark::State& state) {
    const Scene s = scene(static_cast<std::size_t>(state.range(0)));
    const std::vector<SharedSolid> tools{s.tool};
    for (auto _ : state) {
        auto outcome = binding_common::modeling::combine(s.target, tools, BooleanOperation::Fuse);
        VOREL_CHECK(outcome.has_value(), "the fuse succeeds");
        auto handle = binding_common::py_solid(std::move(outcome->model), outcome->solid);
        benchmark::DoNotOptimize(handle);
    }
}

void BM_FuseDriverAlone(benchmark::State& state) {
    const Scene s = scene(static_cast<std::size_t>(state.range(0)));
    model::Model prepared = s.target.model->clone();
    const std::vector<model::views::Solid> views{*s.tool.view()};
    const std::vector<SharedSolid> tools{s.tool};
    const auto keys = binding_common::merge_tool_solids(prepared, s.target.model, tools, views);
    VOREL_CHECK(keys.has_value(), "the tool is copied in");
    std::optional<model::Model> working;
    for (auto _ : state) {
        state.PauseTiming();
        working = prepared.clone();
        state.ResumeTiming();
        auto result = builders::boolean::operations::boolean(*working, s.target.key, *keys, BooleanOperation::Fuse,
                                                             binding_common::boolean_call_options());
        VOREL_CHECK(result.has_value(), "the fuse succeeds");
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        working.reset();
        state.ResumeTiming();
    }
}

// What the call adds before the driver: the clone and the committed copy of
// the tool.
void BM_CloneAndToolCopy(benchmark::State& state) {
    const Scene s = scene(static_cast<std::size_t>(state.range(0)));
    const std::vector<SharedSolid> tools{s.tool};
    for (auto _ : state) {
        model::Model working = s.target.model->clone();
        const std::vector<model::views::Solid> views{*s.tool.view()};
        auto keys = binding_common::merge_tool_solids(working, s.target.model, tools, views);
        VOREL_CHECK(keys.has_value(), "the tool is copied in");
        benchmark::DoNotOptimize(keys);
    }
}

BENCHMARK(BM_FuseCalledFromPython)->Arg(0)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuseDriverAlone)->Arg(0)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneAndToolCopy)->Arg(0)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
