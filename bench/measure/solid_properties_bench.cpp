// Measuring whole solids: volume, centroid and inertia by the adaptive rule
// over every face of the primitives, each face's inner integral recomputed
// from its u origin at every boundary node.
#include <benchmark/benchmark.h>

#include "geometry/dim3/frame.h"
#include "measure/solid_properties.h"
#include "model/views/solid.h"
#include "modeling/solids.h"

namespace {

using namespace vorel;
using geometry::dim3::Frame;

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

}  // namespace
