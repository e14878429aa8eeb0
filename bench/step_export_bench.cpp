// Export of prisms of many sides: every lateral shares its vertical edges
// and its corners with its neighbours and the caps, so most corner and edge
// lookups hit the export memo; the text is then written by the Part 21
// writer. A ring of torus faces adds seamed faces without boundary.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/solids/face_extrusion.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_export.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "modeling/solids.h"

namespace {

using vorel::geometry::Point3;
using vorel::model::Model;

// The prism over the regular polygon of `sides` corners on the unit circle.
Model prism(std::size_t sides, vorel::topology::SolidKey& solid) {
    std::vector<Point3> corners;
    corners.reserve(sides);
    for (std::size_t k = 0; k < sides; ++k) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(sides);
        corners.push_back({std::cos(angle), std::sin(angle), 0.0});
    }
    Model model;
    const auto face = model.run_transaction([&](vorel::model::edit::ModelEdit& edit) {
        const auto profile = vorel::builders::faces::add_polygon_edit(edit, corners);
        return vorel::builders::faces::add_face_edit(edit, *profile);
    });
    solid = vorel::builders::solids::add_extruded_face(model, *face, {0.0, 0.0, 1.0})->solid;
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
