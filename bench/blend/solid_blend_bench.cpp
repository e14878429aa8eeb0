// Solid blends: the fillet and chamfer of every edge of a 2 mm block
// through the entry operations (snapshot, plan, surgery, checks, commit),
// the planning of the same alone, and what a caller does with the filleted
// block next: measure it, mesh it, write and read it as STEP text. Also
// the model copies each blend call makes, on a model of 10 000 faces.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "blend/chamfer.h"
#include "blend/fillet.h"
#include "blend/network/network.h"
#include "blend/section/edge_section.h"
#include "blend/solid/assemble.h"
#include "blend/solid/closed_rail.h"
#include "blend/vertex/treat.h"
#include "builders/solids/face_extrusion.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_export.h"
#include "exchange/step/step_reader.h"
#include "fixtures/regular_polygon.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "measure/solid_properties.h"
#include "model/views/solid.h"
#include "modeling/solids.h"
#include "tessellate/face.h"
#include "tessellate/keyed.h"

namespace {

using vorel::builders::blend::BlendKind;
using vorel::builders::blend::target::BlendSelection;
using vorel::builders::blend::target::BlendTarget;
using vorel::model::Model;

Model block2() { return vorel::modeling::block_at_with(vorel::geometry::dim3::Frame::xyz(), 2, 2, 2).value().model; }

BlendTarget all_edges(const Model& model) {
    BlendTarget target;
    for (const auto& [key, edge] : model.edges()) target.push_back(BlendSelection{key});
    return target;
}

vorel::model::views::Solid solid_view(const Model& model) {
    const auto key = (*model.solids().begin()).first;
    return {model, key, model.solids().get(key)->outer_shell};
}

Model filleted_block() {
    Model model = block2();
    auto done = vorel::builders::fillet::operations::fillet(model, all_edges(model), 0.2);
    if (!done) throw std::runtime_error(done.error().display());
    return model;
}

void blend_every_edge(benchmark::State& state, BlendKind kind) {
    const Model original = block2();
    const BlendTarget target = all_edges(original);
    for (auto _ : state) {
        state.PauseTiming();
        Model model = original.clone();
        state.ResumeTiming();
        auto done = kind == BlendKind::Round ? vorel::builders::fillet::operations::fillet(model, target, 0.2)
                                             : vorel::builders::chamfer::operations::chamfer(model, target, 0.2);
        if (!done) state.SkipWithError(done.error().display().c_str());
        benchmark::DoNotOptimize(done);
    }
}

void BM_FilletTwelveBlockEdges(benchmark::State& state) { blend_every_edge(state, BlendKind::Round); }
BENCHMARK(BM_FilletTwelveBlockEdges)->Unit(benchmark::kMillisecond);

void BM_ChamferTwelveBlockEdges(benchmark::State& state) { blend_every_edge(state, BlendKind::Bevel); }
BENCHMARK(BM_ChamferTwelveBlockEdges)->Unit(benchmark::kMillisecond);

// Assembly alone (every rail, joint and bound pcurve of the twelve-edge
// round) on a plan made outside the timing.
void BM_AssembleTwelveBlockEdges(benchmark::State& state) {
    const Model model = block2();
    std::vector<vorel::topology::EdgeKey> edges;
    for (const auto& [key, edge] : model.edges()) edges.push_back(key);
    std::ranges::sort(edges);
    namespace blend = vorel::builders::blend;
    const auto network = blend::network::capture(model, edges, {}).value();
    std::vector<blend::section::edge_section::EdgeSection> sections;
    for (const auto& edge : network.edges) {
        sections.push_back(blend::section::edge_section::solve_section(model, edge, BlendKind::Round, 0.2).value());
    }
    std::vector<blend::vertex::blend::VertexBlend> blends;
    for (std::size_t i = 0; i < network.vertices.size(); ++i) {
        blends.push_back(
            blend::vertex::treat::treat_vertex(model, network, i, sections, 0.2, BlendKind::Round).value());
    }
    for (auto _ : state) {
        blend::surgery::Surgery surgery;
        auto done = blend::solid::assemble(model, network, sections, blends, surgery);
        if (!done) state.SkipWithError(done.error().display().c_str());
        benchmark::DoNotOptimize(surgery);
    }
}
BENCHMARK(BM_AssembleTwelveBlockEdges)->Unit(benchmark::kMicrosecond);

void BM_FilletedBlockVolume(benchmark::State& state) {
    const Model model = filleted_block();
    for (auto _ : state) {
        auto measured = vorel::measure::solid_volume_properties(model, solid_view(model));
        if (!measured) state.SkipWithError("the filleted block was not measured");
        benchmark::DoNotOptimize(measured);
    }
}
BENCHMARK(BM_FilletedBlockVolume)->Unit(benchmark::kMillisecond);

void BM_FilletedBlockTessellation(benchmark::State& state) {
    const Model model = filleted_block();
    for (auto _ : state) {
        auto mesh = vorel::tessellate::tessellate_with(solid_view(model),
                                                       vorel::tessellate::TessellationSettings{64, 32, 64});
        if (!mesh) state.SkipWithError("the filleted block was not meshed");
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_FilletedBlockTessellation)->Unit(benchmark::kMillisecond);

std::string step_text(const Model& model) {
    auto exchange = vorel::exchange::step::map_to_exchange(model, (*model.solids().begin()).first, {});
    if (!exchange) return {};
    return vorel::exchange::step::part21::exchange_to_string(*exchange).value_or("");
}

void BM_FilletedBlockStepWrite(benchmark::State& state) {
    const Model model = filleted_block();
    for (auto _ : state) {
        auto text = step_text(model);
        if (text.empty()) state.SkipWithError("the filleted block was not written");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FilletedBlockStepWrite)->Unit(benchmark::kMillisecond);

void BM_FilletedBlockStepRead(benchmark::State& state) {
    const std::string text = step_text(filleted_block());
    for (auto _ : state) {
        auto read = vorel::exchange::step::step_from_string(text, true);
        if (!read) state.SkipWithError("the filleted block was not read");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_FilletedBlockStepRead)->Unit(benchmark::kMillisecond);

// One model copy of a prism of 10 000 faces: each blend call through the
// bindings makes one of these, and its transaction's snapshot another.
void BM_CloneModelOf10000Faces(benchmark::State& state) {
    vorel::topology::FaceKey face;
    Model model = vorel::bench::regular_polygon_face(9998, face);
    if (!vorel::builders::solids::add_extruded_face(model, face, vorel::geometry::Vector3{0, 0, 1})) {
        state.SkipWithError("the prism was not built");
        return;
    }
    state.counters["faces"] = static_cast<double>(model.faces().size());
    for (auto _ : state) {
        Model copy = model.clone();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CloneModelOf10000Faces)->Unit(benchmark::kMillisecond);

// The pcurve of a closed rail on a NURBS face, the step of a round between
// two curved NURBS faces that locates the rail by Newton steps on the
// surface (129 samples, each from the one before) and fits it: a circle
// 0.3 rad round the point (0, 2, 0) of the NURBS form of a ball of radius 2,
// over a window clear of its poles and seam.
void BM_ClosedRailPcurveOnNurbsFace(benchmark::State& state) {
    using vorel::geometry::Vector3;
    using vorel::geometry::dim3::Frame;
    const double radius = 2.0;
    const double angle = 0.3;
    const vorel::geometry::dim3::Sphere ball{Frame::xyz(), radius};
    auto nurbs = ball.to_nurbs_over(0.5, 2.5, -1.0, 1.0);
    if (!nurbs) {
        state.SkipWithError("the ball has no NURBS form");
        return;
    }
    const vorel::geometry::dim3::Surface surface = std::move(*nurbs);
    const vorel::geometry::dim3::Circle circle{vorel::geometry::dim3::Plane{
                                                   Frame::from_xz({0, radius * std::cos(angle), 0}, Vector3{1, 0, 0},
                                                                  Vector3{0, 1, 0})},
                                               radius * std::sin(angle)};
    const vorel::geometry::dim3::TrimmedCurve rail{circle, {{0.0}, {2.0 * std::numbers::pi}}};
    for (auto _ : state) {
        auto pcurve = vorel::builders::blend::solid::closed_rail_pcurve(surface, rail, std::nullopt);
        if (!pcurve) state.SkipWithError(pcurve.error().display().c_str());
        benchmark::DoNotOptimize(pcurve);
    }
}
BENCHMARK(BM_ClosedRailPcurveOnNurbsFace)->Unit(benchmark::kMicrosecond);

}  // namespace
