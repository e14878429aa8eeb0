// Solid Booleans whose curved faces meet where marching cannot separate
// them: equal cylinders with crossing axes (the sections cross each other)
// and capsules (a sphere tangent to a cylinder along a circle), with the
// unequal tee, whose sections are marched, for comparison; and crossing
// cylinders whose walls touch, or nearly touch, at a point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <expected>
#include <numbers>
#include <vector>

#include "boolean/solid_boolean.h"
#include "geometry/dim3/frame.h"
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
using vorel::geometry::dim3::Frame;
using vorel::model::Model;
using vorel::modeling::SolidShape;
using vorel::topology::SolidKey;

// A cylinder of `radius` and `length` centred on the origin along `axis`.
SolidShape centred_cylinder(const Vector3& axis, double radius, double length) {
    const Vector3 across = std::fabs(axis.y) < 0.9 ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    const Frame frame = Frame::from_xz(Point3{0, 0, 0} - (length / 2) * axis, cross(across, axis), axis);
    return *vorel::modeling::cylinder_at_with(frame, radius, length);
}

SolidShape sphere(Point3 centre, double radius) {
    return *vorel::modeling::sphere_at_with(Frame::from_xy(centre, {1, 0, 0}, {0, 1, 0}), radius);
}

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

void run_boolean(benchmark::State& state, const Scene& scene, BooleanOperation operation) {
    const std::vector<SolidKey> tools(scene.solids.begin() + 1, scene.solids.end());
    for (auto _ : state) {
        Model model = scene.model.clone();
        auto result = vorel::builders::boolean::operations::boolean(model, scene.solids.front(), tools, operation,
                                                                    BooleanOptions{});
        if (!result) {
            state.SkipWithError(result.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}

void run_fuse(benchmark::State& state, const Scene& scene) { run_boolean(state, scene, BooleanOperation::Fuse); }

void BM_FuseEqualTee(benchmark::State& state) {
    const Scene scene({centred_cylinder({0, 0, 1}, 1, 8), centred_cylinder({1, 0, 0}, 1, 8)});
    run_fuse(state, scene);
}
BENCHMARK(BM_FuseEqualTee)->Unit(benchmark::kMillisecond);

void BM_FuseUnequalTee(benchmark::State& state) {
    const Scene scene({centred_cylinder({0, 0, 1}, 1, 8), centred_cylinder({1, 0, 0}, 0.5, 8)});
    run_fuse(state, scene);
}
BENCHMARK(BM_FuseUnequalTee)->Unit(benchmark::kMillisecond);

void BM_FuseCapsuleEnd(benchmark::State& state) {
    const Scene scene({*vorel::modeling::cylinder_at_with(Frame::xyz(), 5, 50), sphere({0, 0, 50}, 5)});
    run_fuse(state, scene);
}
BENCHMARK(BM_FuseCapsuleEnd)->Unit(benchmark::kMillisecond);

// A cylinder of radius 1 along z cut by one of radius 0.5 along x whose
// wall touches it from outside at (0, 1, 0): the walls meet at that point
// only, which the seed search could not settle.
void BM_CutCylinderTouchedOutside(benchmark::State& state) {
    const Frame along_x = Frame::from_xz(Point3{-2, 1.5, 0}, {0, 1, 0}, {1, 0, 0});
    const Scene scene({centred_cylinder({0, 0, 1}, 1, 4), *vorel::modeling::cylinder_at_with(along_x, 0.5, 4)});
    run_boolean(state, scene, BooleanOperation::Cut);
}
BENCHMARK(BM_CutCylinderTouchedOutside)->Unit(benchmark::kMillisecond);

// The same cylinders, the thin one's axis at y = 0.5 + 1e-6 (pokes out)
// or 0.5 - 1e-6 (passes wholly inside): its wall misses touching the wide
// wall from inside by 1e-6, and the section loops bend within about 1e-3
// of the touching point.
void BM_CutCylinderNearlyTouchedInside(benchmark::State& state) {
    const double apart = 0.5 + 1e-6 * static_cast<double>(state.range(0));
    const Frame along_x = Frame::from_xz(Point3{-2, apart, 0}, {0, 1, 0}, {1, 0, 0});
    const Scene scene({centred_cylinder({0, 0, 1}, 1, 4), *vorel::modeling::cylinder_at_with(along_x, 0.5, 4)});
    run_boolean(state, scene, BooleanOperation::Cut);
}
BENCHMARK(BM_CutCylinderNearlyTouchedInside)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);

}  // namespace
