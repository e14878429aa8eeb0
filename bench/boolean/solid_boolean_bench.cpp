// Solid Booleans end to end: arrangement, classification and assembly of
// blocks, cylinders, spheres and tori.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <expected>
#include <utility>
#include <vector>

#include "boolean/solid_boolean.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/rodrigues.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/solids.h"

namespace {

using vorel::builders::boolean::BooleanOperation;
using vorel::builders::boolean::BooleanOptions;
using vorel::geometry::Point3;
using vorel::geometry::Vector3;
using vorel::model::Model;
using vorel::modeling::SolidShape;
using vorel::topology::SolidKey;

vorel::geometry::dim3::Frame frame_at(Point3 origin) {
    return vorel::geometry::dim3::Frame::from_xy(origin, Vector3{1, 0, 0}, Vector3{0, 1, 0});
}

SolidShape block(Point3 origin, double x, double y, double z) {
    return *vorel::modeling::block_at_with(frame_at(origin), x, y, z);
}

SolidShape cylinder(Point3 origin, double radius, double height) {
    return *vorel::modeling::cylinder_at_with(frame_at(origin), radius, height);
}

SolidShape sphere(Point3 origin, double radius) { return *vorel::modeling::sphere_at_with(frame_at(origin), radius); }

// The shapes copied into one model, in order.
struct Scene {
    Model model;
    std::vector<SolidKey> solids;

    explicit Scene(const std::vector<SolidShape>& shapes) {
        for (const auto& shape : shapes) {
            const auto copied = model.run_transaction(
                [&](vorel::model::edit::ModelEdit& edit)
                    -> std::expected<vorel::topology::Dart, vorel::model::edit::ModelEditError> {
                    const auto* attr = shape.model.solids().get(shape.key);
                    return edit.model().merge(vorel::model::views::Solid(shape.model, shape.key, attr->outer_shell));
                });
            static_cast<void>(copied);
            for (const auto& [key, solid] : model.solids()) {
                if (std::ranges::find(solids, key) == solids.end()) solids.push_back(key);
            }
        }
    }
};

// The kernel's stages, each timed into its own total (s).
struct TimedStages {
    double arrange = 0.0;
    double classify = 0.0;
    double assemble = 0.0;

    template <class Stage>
    static auto timed(Stage stage, double& total) {
        return [stage = std::move(stage), &total](auto&&... args) {
            const auto start = std::chrono::steady_clock::now();
            auto result = stage(std::forward<decltype(args)>(args)...);
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return result;
        };
    }

    vorel::builders::boolean::SolidBooleanStages stages() {
        const vorel::builders::boolean::SolidBooleanStages own;
        return {timed(own.arrange, arrange), timed(own.classify, classify), timed(own.assemble, assemble)};
    }

    // Mean milliseconds per iteration of each stage.
    void report(benchmark::State& state) const {
        const double per = 1e3 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["arrange_ms"] = arrange * per;
        state.counters["classify_ms"] = classify * per;
        state.counters["assemble_ms"] = assemble * per;
    }
};

// One Boolean of the scene's first solid with the others per iteration, on
// a fresh copy of the model. With `refused`, the Boolean must be refused and
// the refusal is what is timed.
void run_boolean(benchmark::State& state, const Scene& scene, BooleanOperation operation, bool refused = false) {
    const std::vector<SolidKey> tools(scene.solids.begin() + 1, scene.solids.end());
    TimedStages timed;
    const auto stages = timed.stages();
    for (auto _ : state) {
        Model model = scene.model.clone();
        auto result = vorel::builders::boolean::operations::boolean(model, scene.solids.front(), tools, operation,
                                                                    BooleanOptions{}, stages);
        if (result.has_value() == refused) {
            state.SkipWithError(result ? "the Boolean was not refused" : result.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    timed.report(state);
}

void BM_FuseBlockAndCylinder(benchmark::State& state) {
    const Scene scene({block({0, 0, 0}, 2, 2, 2), cylinder({1, 1, 1}, 0.5, 2)});
    run_boolean(state, scene, BooleanOperation::Fuse);
}
BENCHMARK(BM_FuseBlockAndCylinder)->Unit(benchmark::kMillisecond);

void BM_CutBlockByCylinder(benchmark::State& state) {
    const Scene scene({block({0, 0, 0}, 2, 2, 2), cylinder({1, 1, 1}, 0.5, 2)});
    run_boolean(state, scene, BooleanOperation::Cut);
}
BENCHMARK(BM_CutBlockByCylinder)->Unit(benchmark::kMillisecond);

void BM_IntersectSphereAndBlock(benchmark::State& state) {
    const Scene scene({sphere({0, 0, 0}, 1), block({-2, -2, 0}, 4, 4, 2)});
    run_boolean(state, scene, BooleanOperation::Intersect);
}
BENCHMARK(BM_IntersectSphereAndBlock)->Unit(benchmark::kMillisecond);

// A ball of radius 1 centred on a corner of a 2 x 2 x 2 block cut from it:
// three quarter circles on the corner's faces bound the pocket. The ball's
// pole axis is turned off the block's edges.
void BM_CutBallFromBlockCorner(benchmark::State& state) {
    const SolidShape ball = *vorel::modeling::sphere_at_with(vorel::geometry::dim3::Frame::from_xy(Point3{2, 2, 2},
                                                                                                   Vector3{0.8, 0.6, 0},
                                                                                                   Vector3{-0.36, 0.48,
                                                                                                           0.8}),
                                                             1);
    const Scene scene({block({0, 0, 0}, 2, 2, 2), ball});
    run_boolean(state, scene, BooleanOperation::Cut);
}
BENCHMARK(BM_CutBallFromBlockCorner)->Unit(benchmark::kMillisecond);

SolidShape torus(const vorel::geometry::dim3::Frame& frame) { return *vorel::modeling::torus_at_with(frame, 2.0, 0.5); }

// The torus (2, 0.5) fused with a block through its tube: answered. The
// context of the turned copy below.
void BM_FuseTorusAndBlock(benchmark::State& state) {
    const Scene scene({torus(frame_at({0, 0, 0})), block({1, -3, -1}, 3, 6, 2)});
    run_boolean(state, scene, BooleanOperation::Fuse);
}
BENCHMARK(BM_FuseTorusAndBlock)->Unit(benchmark::kMillisecond);

// The torus (2, 0.5) fused with its copy turned by 1e-4 rad about a tilted
// axis through its centre: near-parallel faces that touch at four points
// and cross in between; answered.
void BM_FuseTorusAndTurnedCopy(benchmark::State& state) {
    const Vector3 axis = Vector3{0.3, -0.5, 0.8} / Vector3{0.3, -0.5, 0.8}.length();
    const auto turned = [&](const Vector3& v) { return vorel::geometry::dim3::rodrigues_rotate(axis, 1e-4, v); };
    const auto copy = vorel::geometry::dim3::Frame::from_xz(Point3{0, 0, 0}, turned({1, 0, 0}), turned({0, 0, 1}));
    const Scene scene({torus(frame_at({0, 0, 0})), torus(copy)});
    run_boolean(state, scene, BooleanOperation::Fuse);
}
BENCHMARK(BM_FuseTorusAndTurnedCopy)->Unit(benchmark::kMillisecond);

// The torus (1.5, 0.5) fused with its copy moved by (1e-6, 0, 1e-6): the
// two cross at angles of about 1e-6 rad along two loops round the axis,
// each found on the meridians from the first-order distance between the
// tori (tracing such crossings gave fits that ran within 1e-7 of each
// other, which the imprint could not place); answered, no slower than the
// move of 1e-5 below.
void BM_FuseTorusAndCopyMovedByAMicrometre(benchmark::State& state) {
    const auto ring = [](Point3 origin) { return *vorel::modeling::torus_at_with(frame_at(origin), 1.5, 0.5); };
    const Scene scene({ring({0, 0, 0}), ring({1e-6, 0, 1e-6})});
    run_boolean(state, scene, BooleanOperation::Fuse);
}
BENCHMARK(BM_FuseTorusAndCopyMovedByAMicrometre)->Unit(benchmark::kMillisecond);

// The same torus and its copy moved by (1e-5, 0, 1e-5): answered.
void BM_FuseTorusAndCopyMovedByTenMicrometres(benchmark::State& state) {
    const auto ring = [](Point3 origin) { return *vorel::modeling::torus_at_with(frame_at(origin), 1.5, 0.5); };
    const Scene scene({ring({0, 0, 0}), ring({1e-5, 0, 1e-5})});
    run_boolean(state, scene, BooleanOperation::Fuse);
}
BENCHMARK(BM_FuseTorusAndCopyMovedByTenMicrometres)->Unit(benchmark::kMillisecond);

// A plate cut by 16 cylinders through it, one Boolean after another, each
// cutting the result of the one before.
void BM_PlateCutBySixteenCylinders(benchmark::State& state) {
    std::vector<SolidShape> shapes = {block({0, 0, 0}, 8, 8, 1)};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) shapes.push_back(cylinder({1.0 + 2.0 * i, 1.0 + 2.0 * j, -1}, 0.5, 3));
    }
    const Scene scene(shapes);
    TimedStages timed;
    const auto stages = timed.stages();
    for (auto _ : state) {
        Model model = scene.model.clone();
        SolidKey plate = scene.solids.front();
        for (std::size_t k = 1; k < scene.solids.size(); ++k) {
            const std::vector<SolidKey> tool = {scene.solids[k]};
            auto result = vorel::builders::boolean::operations::boolean(model, plate, tool, BooleanOperation::Cut,
                                                                        BooleanOptions{}, stages);
            if (!result) {
                state.SkipWithError(result.error().display().c_str());
                return;
            }
            plate = result->solid;
        }
        benchmark::DoNotOptimize(plate);
    }
    timed.report(state);
}
BENCHMARK(BM_PlateCutBySixteenCylinders)->Unit(benchmark::kMillisecond);

// A square plate cut by N pins through it (a square grid of cylinders of
// radius 0.25 at unit spacing) in one Boolean.
void BM_PlateCutByPins(benchmark::State& state) {
    const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
    std::vector<SolidShape> shapes = {block({0, 0, 0}, side, side, 1)};
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) shapes.push_back(cylinder({0.5 + i, 0.5 + j, -1}, 0.25, 3));
    }
    const Scene scene(shapes);
    run_boolean(state, scene, BooleanOperation::Cut);
}
BENCHMARK(BM_PlateCutByPins)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// A row of N + 1 overlapping blocks fused in one Boolean.
void BM_FuseRowOfBlocks(benchmark::State& state) {
    std::vector<SolidShape> shapes;
    for (int k = 0; k <= state.range(0); ++k) shapes.push_back(block({1.5 * k, 0, 0}, 2, 1, 1));
    const Scene scene(shapes);
    run_boolean(state, scene, BooleanOperation::Fuse);
}
BENCHMARK(BM_FuseRowOfBlocks)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
