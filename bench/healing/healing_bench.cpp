// Healing: the driver on a square whose sides are split into many collinear
// edges (every vertex but the corners is redundant), and on two rectangles
// side by side whose shared edge and its two ends go. Each removal
// renumbers the map, so a pass costs about removals times model size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <expected>
#include <vector>

#include "boolean/solid_boolean.h"
#include "builders/solids/face_extrusion.h"
#include "fixtures/polygon_faces.h"
#include "healing/remove_redundant_cells.h"
#include "model/edit/model_edit.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/faces.h"
#include "modeling/solids.h"

namespace {

using vorel::bench::subdivided_square;
using vorel::model::Model;

// Heals a fresh copy of `start` with the default options, the copy made
// outside the timing.
std::expected<vorel::healing::HealingReport, vorel::healing::HealingError> heal_copy(benchmark::State& state,
                                                                                     const Model& start) {
    state.PauseTiming();
    Model model = start.clone();
    model.start_transaction();
    state.ResumeTiming();
    vorel::model::edit::ModelEdit edit(model);
    return vorel::healing::remove_redundant_cells_edit(edit, {});
}

void BM_HealSubdividedSquare(benchmark::State& state) {
    const Model start = subdivided_square(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto report = heal_copy(state, start);
        if (!report || report->removed_vertices.size() + 4 != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("healing did not remove every redundant vertex");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HealSubdividedSquare)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

// The unit square's outline with `per_side` points on every side, extruded
// by (0, 0, 1): a box whose four side faces are each split into
// `per_side` + 1 coplanar faces by straight edges.
Model split_box(std::size_t per_side) {
    std::vector<vorel::geometry::Point3> outline;
    const double step = 1.0 / static_cast<double>(per_side + 1);
    for (int side = 0; side < 4; ++side) {
        for (std::size_t k = 0; k <= per_side; ++k) {
            const double t = static_cast<double>(k) * step;
            switch (side) {
                case 0: outline.push_back({t, 0.0, 0.0}); break;
                case 1: outline.push_back({1.0, t, 0.0}); break;
                case 2: outline.push_back({1.0 - t, 1.0, 0.0}); break;
                default: outline.push_back({0.0, 1.0 - t, 0.0}); break;
            }
        }
    }
    auto face = vorel::modeling::polygon_with(outline);
    if (!face) return {};
    if (!vorel::builders::solids::add_extruded_face(face->model, face->key, {0.0, 0.0, 1.0})) return {};
    return std::move(face->model);
}

void BM_HealSplitBox(benchmark::State& state) {
    const auto per_side = static_cast<std::size_t>(state.range(0));
    const Model start = split_box(per_side);
    for (auto _ : state) {
        const auto report = heal_copy(state, start);
        // Every split edge goes, and both its ends on the two caps.
        if (!report || report->removed_edges.size() != 4 * per_side ||
            report->removed_vertices.size() != 8 * per_side) {
            state.SkipWithError("healing did not restore the box");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HealSplitBox)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->Complexity();

vorel::geometry::dim3::Frame frame_at(vorel::geometry::Point3 origin) {
    return vorel::geometry::dim3::Frame::from_xy(origin, {1, 0, 0}, {0, 1, 0});
}

// The shapes copied into one model, in order, and their solids.
struct BooleanScene {
    Model model;
    std::vector<vorel::topology::SolidKey> solids;
    vorel::builders::boolean::BooleanOperation operation = vorel::builders::boolean::BooleanOperation::Fuse;
};

BooleanScene boolean_scene(const std::vector<vorel::modeling::SolidShape>& shapes,
                           vorel::builders::boolean::BooleanOperation operation) {
    BooleanScene scene;
    scene.operation = operation;
    for (const auto& shape : shapes) {
        const auto copied = scene.model.run_transaction(
            [&](vorel::model::edit::ModelEdit& edit)
                -> std::expected<vorel::topology::Dart, vorel::model::edit::ModelEditError> {
                const auto* attr = shape.model.solids().get(shape.key);
                return edit.model().merge(vorel::model::views::Solid(shape.model, shape.key, attr->outer_shell));
            });
        if (!copied) return {};
        for (const auto& [key, solid] : scene.model.solids()) {
            if (std::ranges::find(scene.solids, key) == scene.solids.end()) scene.solids.push_back(key);
        }
    }
    return scene;
}

// 0 a block fused with a cylinder, 1 the block cut by it, 2 a plate cut by
// 16 cylinders at once.
BooleanScene boolean_case(std::int64_t which) {
    using vorel::builders::boolean::BooleanOperation;
    const auto block = [](vorel::geometry::Point3 origin, double x, double y, double z) {
        return *vorel::modeling::block_at_with(frame_at(origin), x, y, z);
    };
    const auto cylinder = [](vorel::geometry::Point3 origin, double radius, double height) {
        return *vorel::modeling::cylinder_at_with(frame_at(origin), radius, height);
    };
    switch (which) {
        case 0: return boolean_scene({block({0, 0, 0}, 2, 2, 2), cylinder({1, 1, 1}, 0.5, 2)}, BooleanOperation::Fuse);
        case 1: return boolean_scene({block({0, 0, 0}, 2, 2, 2), cylinder({1, 1, 1}, 0.5, 2)}, BooleanOperation::Cut);
        default: {
            std::vector<vorel::modeling::SolidShape> shapes = {block({0, 0, 0}, 8, 8, 1)};
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) shapes.push_back(cylinder({1.0 + 2.0 * i, 1.0 + 2.0 * j, -1}, 0.5, 3));
            }
            return boolean_scene(shapes, BooleanOperation::Cut);
        }
    }
}

// A Boolean of case `range(0)` with the result healed (`range(1)` = 1) or
// not (0): the difference between the two rows is what healing the result
// costs.
void BM_BooleanWithHealing(benchmark::State& state) {
    const BooleanScene scene = boolean_case(state.range(0));
    vorel::builders::boolean::BooleanOptions options;
    options.heal_result = state.range(1) != 0;
    const std::vector<vorel::topology::SolidKey> tools(scene.solids.begin() + 1, scene.solids.end());
    for (auto _ : state) {
        state.PauseTiming();
        Model model = scene.model.clone();
        state.ResumeTiming();
        auto result = vorel::builders::boolean::operations::boolean(model, scene.solids.front(), tools, scene.operation,
                                                                    options);
        if (!result) {
            state.SkipWithError(result.error().display().c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_BooleanWithHealing)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
