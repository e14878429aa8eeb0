// Edge-face contacts: a fan of straight edges probed against the side face
// of a cylinder with one pair's caches (closed-form crossings, the trim
// domain built once), and generators lying on that face (the general
// search, then 33 samples of each stretch for its pcurve).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "boolean/edge_face_contacts.h"
#include "builders/edges/operations.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "model/edit/model_edit.h"
#include "modeling/solids.h"

namespace {

namespace boolean = vorel::builders::boolean;
namespace dim3 = vorel::geometry::dim3;
using vorel::geometry::Point3;
using vorel::model::Model;
using vorel::topology::EdgeKey;
using vorel::topology::FaceKey;

// A cylinder of radius 1 and height 2 about the z axis, `count` straight
// edges added beside it by `edge_at` (k = 0 .. count - 1), and its side face.
struct CylinderWithEdges {
    Model model;
    FaceKey side;
    std::vector<EdgeKey> edges;
};

template <class EdgeAt>
CylinderWithEdges cylinder_with_edges(std::size_t count, EdgeAt edge_at) {
    CylinderWithEdges fixture{vorel::modeling::cylinder_at_with(dim3::Frame::xyz(), 1.0, 2.0)->model, {}, {}};
    for (const auto& [key, face] : fixture.model.faces()) {
        if (face.surface.template is<dim3::Cylinder>()) fixture.side = key;
    }
    fixture.model.start_transaction();
    vorel::model::edit::ModelEdit edit(fixture.model);
    for (std::size_t k = 0; k < count; ++k) {
        const auto [start, end] = edge_at(2.0 * std::numbers::pi * (static_cast<double>(k) + 0.5) /
                                          static_cast<double>(count));
        const auto chord = end - start;
        fixture.edges.push_back(
            *vorel::builders::edges::add_edge_edit(edit, start, end,
                                                   dim3::Line{{start, chord / chord.length()}, chord.length()}));
    }
    return fixture;
}

void probe_all(benchmark::State& state, const CylinderWithEdges& fixture, std::size_t expected_findings) {
    for (auto _ : state) {
        boolean::PreparedGeometry prepared;
        boolean::TrimCache trims;
        std::size_t findings = 0;
        for (const EdgeKey edge : fixture.edges) {
            const auto probed = boolean::probe_edge_face(fixture.model, prepared, trims, edge, fixture.side, {}, 3e-5);
            if (!probed) {
                state.SkipWithError("the probe failed");
                return;
            }
            findings += probed->contacts.size() + probed->deferred.size();
        }
        if (findings != expected_findings) {
            state.SkipWithError("unexpected number of contacts");
            return;
        }
        benchmark::DoNotOptimize(findings);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fixture.edges.size()));
}

// Radial edges from the axis out through the side: one crossing each.
void BM_EdgeFaceRadialCrossings(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto fixture = cylinder_with_edges(count, [](double angle) {
        return std::pair{Point3{0.0, 0.0, 1.0}, Point3{2.0 * std::cos(angle), 2.0 * std::sin(angle), 1.3}};
    });
    probe_all(state, fixture, count);
}
BENCHMARK(BM_EdgeFaceRadialCrossings)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// Generators of the side face: one deferred stretch each.
void BM_EdgeFaceLyingGenerators(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto fixture = cylinder_with_edges(count, [](double angle) {
        return std::pair{Point3{std::cos(angle), std::sin(angle), 0.5}, Point3{std::cos(angle), std::sin(angle), 1.5}};
    });
    probe_all(state, fixture, count);
}
BENCHMARK(BM_EdgeFaceLyingGenerators)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
