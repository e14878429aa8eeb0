/*
 * Times two parts of a solid Boolean on geometry prepared before the timed loop: the
 * classification of a whole fragment list, and the interior probe of single faces. The first
 * benchmark merges two solids into one model, gives each a lineage in which no face was split, and
 * derives the fragments from those lineages. The second drills its plate by sixteen Boolean cuts,
 * each starting from the solid the previous one returned, and only then collects the faces to
 * probe. Item counts are fragments and faces, so the reported rates are per face handled.
 */
#include <benchmark/benchmark.h>

#include <expected>
#include <vector>

#include "boolean/classify.h"
#include "boolean/solid_boolean.h"
#include "geometry/dim3/frame.h"
#include "model/model.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/solids.h"

// Classifying the faces of a block and of a torus that passes through it,
// each against the other operand: interior probes, the torus's prepared
// caster and the block's planes; the interior probes of a plate with many
// holes.
namespace {

using namespace vorel;
using builders::boolean::BooleanLineage;
using geometry::dim3::Frame;

// Maps each face of the outer shell to a list holding only itself, as if the Boolean had split
// nothing. `solid` must be a key of `model`, because its attributes are read without a test.
BooleanLineage identity_lineage(const model::Model& model, topology::SolidKey solid) {
    BooleanLineage lineage;
    const auto* attr = model.solids().get(solid);
    for (const auto& face : model::views::Solid(model, solid, attr->outer_shell).faces()) {
        lineage.faces[face.key()] = {face.key()};
    }
    return lineage;
}

void BM_ClassifyBlockAndTorus(benchmark::State& state) {
    auto block = *modeling::block_at_with(Frame::xyz(), 2.0, 2.0, 2.0);
    const auto torus = *modeling::torus_at_with(Frame::from_xy({1, 1, 1}, {1, 0, 0}, {0, 1, 0}), 1.0, 0.4);
    // Only the model is moved out of `block`; `block.key` stays readable and names the same solid
    // in `model`.
    model::Model model = std::move(block.model);
    const auto* attr = torus.model.solids().get(torus.key);
    (void)model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
            return edit.model().merge(model::views::Solid(torus.model, torus.key, attr->outer_shell));
        });
    // The merge yields a dart and no solid key, so the torus is found as the solid that is not the
    // block. This works because the model holds just these two.
    topology::SolidKey torus_key;
    for (const auto& [key, solid] : model.solids()) {
        if (key != block.key) torus_key = key;
    }
    const std::vector<BooleanLineage> lineages = {identity_lineage(model, block.key),
                                                  identity_lineage(model, torus_key)};
    const auto fragments = builders::boolean::fragment_list(lineages);
    // The 2.0 is the block's side length, as 8.0 is the plate's longer side in the other
    // benchmark.
    const auto tolerances =
        *builders::boolean::BooleanTolerances::resolve(builders::boolean::BooleanTolerancePolicy::relative(1e-9), 2.0);
    for (auto _ : state) {
        auto records = builders::boolean::classify::run(fragments, lineages, model, {}, tolerances,
                                                        builders::boolean::BooleanOperation::Cut);
        if (!records) state.SkipWithError(records.error().display().c_str());
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fragments.size()));
}
BENCHMARK(BM_ClassifyBlockAndTorus)->Unit(benchmark::kMicrosecond);

// The solid of `model` other than `known`.
topology::SolidKey other_solid(const model::Model& model, topology::SolidKey known) {
    // The answer is unambiguous only while the model holds at most two solids; with more,
    // iteration order would decide.
    for (const auto& [key, solid] : model.solids()) {
        if (key != known) return key;
    }
    // With no other solid present the caller gets `known` itself back, not an empty key.
    return known;
}

// The interior probe of every face of an 8 x 8 x 1 plate with 16 round
// holes through it: two faces with 16 holes, 16 hole walls, four sides.
void BM_ProbeFacesOfPlateWithHoles(benchmark::State& state) {
    auto plate = *modeling::block_at_with(Frame::xyz(), 8.0, 8.0, 1.0);
    model::Model model = std::move(plate.model);
    topology::SolidKey solid = plate.key;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The centres fall at 1, 3, 5 and 7 on both axes, so holes of radius 0.5 stay 1.0
            // apart and never meet. Each cylinder runs from z = -1 to z = 2, which keeps its end
            // caps off the planes of the plate's faces.
            const auto cylinder = *modeling::cylinder_at_with(Frame::from_xy({1.0 + 2.0 * i, 1.0 + 2.0 * j, -1.0},
                                                                             {1, 0, 0}, {0, 1, 0}),
                                                              0.5, 3.0);
            const auto* attr = cylinder.model.solids().get(cylinder.key);
            (void)model.run_transaction(
                [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
                    return edit.model().merge(model::views::Solid(cylinder.model, cylinder.key, attr->outer_shell));
                });
            const std::vector<topology::SolidKey> tool = {other_solid(model, solid)};
            const auto cut = builders::boolean::operations::boolean(model, solid, tool,
                                                                    builders::boolean::BooleanOperation::Cut, {});
            if (!cut) {
                state.SkipWithError(cut.error().display().c_str());
                return;
            }
            // The next cut has to start from this result, which already carries the holes made so
            // far.
            solid = cut->solid;
        }
    }
    // Collected after the last cut, since the cuts change the solid's faces, and before timing, so
    // that the loop measures the probes without the walk over the shell.
    std::vector<topology::FaceKey> faces;
    const auto* attr = model.solids().get(solid);
    for (const auto& face : model::views::Solid(model, solid, attr->outer_shell).faces()) faces.push_back(face.key());
    const auto tolerances =
        *builders::boolean::BooleanTolerances::resolve(builders::boolean::BooleanTolerancePolicy::relative(1e-9), 8.0);
    for (auto _ : state) {
        for (const topology::FaceKey face : faces) {
            auto probe = builders::boolean::classify::probe(model, face, tolerances.step_tolerance,
                                                            tolerances.probe_clearance);
            if (!probe) state.SkipWithError(probe.error().display().c_str());
            benchmark::DoNotOptimize(probe);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(faces.size()));
}
BENCHMARK(BM_ProbeFacesOfPlateWithHoles)->Unit(benchmark::kMicrosecond);

}  // namespace
