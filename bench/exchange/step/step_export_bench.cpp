// Export of prisms of many sides: every lateral shares its vertical edges
// and its corners with its neighbours and the caps, so most corner and edge
// lookups hit the export memo; the text is then written by the Part 21
// writer. A ring of torus faces adds seamed faces without boundary.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "builders/solids/face_extrusion.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_export.h"
#include "fixtures/regular_polygon.h"
#include "geometry/dim3/frame.h"
#include "model/model.h"
#include "modeling/solids.h"

namespace {

using vorel::model::Model;

// The prism over the regular polygon of `sides` corners on the unit circle.
Model prism(std::size_t sides, vorel::topology::SolidKey& solid) {
    vorel::topology::FaceKey face;
    Model model = vorel::bench::regular_polygon_face(sides, face);
    solid = vorel::builders::solids::add_extruded_face(model, face, {0.0, 0.0, 1.0})->solid;
    return model;
}

void BM_MapPrismToExchange(benchmark::State& state) {
    vorel::topology::SolidKey solid;
    const Model model = prism(static_cast<std::size_t>(state.range(0)), solid);
    const vorel::exchange::step::StepWriteOptions options;
    for (auto _ : state) {
        auto exchange = vorel::exchange::step::map_to_exchange(model, solid, options);
        benchmark::DoNotOptimize(exchange);
    }
}
BENCHMARK(BM_MapPrismToExchange)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_PrismToText(benchmark::State& state) {
    vorel::topology::SolidKey solid;
    const Model model = prism(static_cast<std::size_t>(state.range(0)), solid);
    const vorel::exchange::step::StepWriteOptions options;
    for (auto _ : state) {
        auto text = vorel::exchange::step::part21::exchange_to_string(
            *vorel::exchange::step::map_to_exchange(model, solid, options));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_PrismToText)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_MapTorusToExchange(benchmark::State& state) {
    const auto torus = vorel::modeling::torus_at_with(vorel::geometry::dim3::Frame::xyz(), 5.0, 1.0).value();
    const vorel::exchange::step::StepWriteOptions options;
    for (auto _ : state) {
        auto exchange = vorel::exchange::step::map_to_exchange(torus.model, torus.key, options);
        benchmark::DoNotOptimize(exchange);
    }
}
BENCHMARK(BM_MapTorusToExchange)->Unit(benchmark::kMicrosecond);

}  // namespace
