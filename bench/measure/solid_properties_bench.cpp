// Measuring whole solids: volume, centroid and inertia by the checked rule
// over every face of the primitives and of a block with a spherical pocket,
// each face's inner integral recomputed from its u origin at every boundary
// node.
#include <benchmark/benchmark.h>

#include <expected>
#include <optional>
#include <vector>

#include "boolean/solid_boolean.h"
#include "geometry/dim3/frame.h"
#include "measure/solid_properties.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/solids.h"

namespace {

using namespace vorel;
using geometry::dim3::Frame;

// The axes stay parallel to those of space, so shapes placed with this frame differ from one
// another by a translation only.
Frame frame_at(geometry::Point3 origin) {
    return Frame::from_xy(origin, geometry::Vector3{1, 0, 0}, geometry::Vector3{0, 1, 0});
}

// The block from (-1, -1, -2) to (1, 1, 0) less the ball of radius 0.5 at
// the origin: a hemispherical pocket in its top face.
std::optional<modeling::SolidShape> pocketed_block() {
    // The sides of 2 lead from z = -2 to z = 0, so the top face passes through the ball's centre
    // and exactly half of the ball is cut away. The exact volume left is 8 - (2/3) * pi * 0.125,
    // about 7.738.
    auto block = *modeling::block_at_with(frame_at({-1, -1, -2}), 2.0, 2.0, 2.0);
    const auto ball = *modeling::sphere_at_with(frame_at({0, 0, 0}), 0.5);
    // The Boolean takes one model and the keys of both operands in it, so the ball is first copied
    // into the block's model.
    const auto merged = block.model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
            const auto* attr = ball.model.solids().get(ball.key);
            return edit.model().merge(model::views::Solid(ball.model, ball.key, attr->outer_shell));
        });
    if (!merged) return std::nullopt;
    std::vector<topology::SolidKey> tools;
    // The merge gives back a dart, not a solid key, and ball.key belongs to the ball's own model.
    // The block was alone before the merge, so whatever solid is not the block is the tool.
    for (const auto& [key, solid] : block.model.solids()) {
        if (key != block.key) tools.push_back(key);
    }
    const auto cut = builders::boolean::operations::boolean(block.model, block.key, tools,
                                                            builders::boolean::BooleanOperation::Cut,
                                                            builders::boolean::BooleanOptions{});
    if (!cut) return std::nullopt;
    // The cut works in block.model, so only the key has to change for the returned shape to name
    // the result.
    block.key = cut->solid;
    return block;
}

// The solid view is made once, outside the timed loop. Callers may pass a temporary shape, since
// it lives until this call returns.
void measure_solid(benchmark::State& state, const modeling::SolidShape& shape) {
    const auto& model = shape.model;
    const model::views::Solid solid(model, shape.key, model.solids().get(shape.key)->outer_shell);
    for (auto _ : state) benchmark::DoNotOptimize(measure::solid_volume_properties(model, solid));
}

void BM_SolidPropertiesBlock(benchmark::State& state) {
    measure_solid(state, *modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0));
}
BENCHMARK(BM_SolidPropertiesBlock);

void BM_SolidPropertiesCylinder(benchmark::State& state) {
    measure_solid(state, *modeling::cylinder_at_with(Frame::xyz(), 2.0, 3.0));
}
BENCHMARK(BM_SolidPropertiesCylinder);

void BM_SolidPropertiesSphere(benchmark::State& state) {
    measure_solid(state, *modeling::sphere_at_with(Frame::xyz(), 2.0));
}
BENCHMARK(BM_SolidPropertiesSphere);

void BM_SolidPropertiesTorus(benchmark::State& state) {
    measure_solid(state, *modeling::torus_at_with(Frame::xyz(), 3.0, 1.0));
}
BENCHMARK(BM_SolidPropertiesTorus);

void BM_SolidPropertiesPocketedBlock(benchmark::State& state) {
    const auto shape = pocketed_block();
    // SkipWithError does not leave the function, so the return is needed to keep the empty
    // optional from being dereferenced below.
    if (!shape) {
        state.SkipWithError("the pocketed block could not be built");
        return;
    }
    measure_solid(state, *shape);
}
BENCHMARK(BM_SolidPropertiesPocketedBlock);

}  // namespace
