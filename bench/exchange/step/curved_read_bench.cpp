/*
 * Times reading STEP text back into a solid, for shapes with curved edges. A maker function builds
 * the solid, text_of maps it to an exchange and writes that as one string, and read_text reads the
 * same string again on each iteration. A failure in making or writing travels on as an empty
 * optional and skips the benchmark before its loop starts. Three makers come from the test scenes,
 * while the loft is built here from two discs.
 */
#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "builders/loft/capped_loft.h"
#include "exchange/step/boolean_scenes.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_export.h"
#include "exchange/step/step_reader.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/faces.h"
#include "modeling/solids.h"

namespace {

using namespace vorel;
using exchange::step::testing::fused_tori;
using exchange::step::testing::SolidShape;
using exchange::step::testing::sphere_with_one_hole;
using exchange::step::testing::torus_below_z_0_1;
using geometry::Vector3;
using geometry::dim3::Frame;

// Two unit discs one apart lofted: a rational B-spline side whose circle
// pcurves kink where its quarters meet.
std::optional<SolidShape> lofted_cylinder() {
    model::Model model;
    std::vector<builders::loft::CappedSection> sections;
    const auto copied = model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<void, model::edit::ModelEditError> {
            for (const double z : {0.0, 1.0}) {
                const auto disc = modeling::circle_with(Frame::from_xz({0.0, 0.0, z}, Vector3{1.0, 0.0, 0.0},
                                                                       Vector3{0.0, 0.0, 1.0}),
                                                        1.0)
                                      .value();
                // The disc is built in a model of its own and its key belongs there, so the face
                // is merged into the edited model and the section's key is looked up again from
                // the copy.
                const auto copy = edit.model().merge(model::views::Face(disc.model, disc.key, false));
                sections.push_back({*edit.model().get_key<model::Cell2>(
                    edit.model().topology().cell_representative(copy, topology::Dim::Two))});
            }
            return {};
        });
    if (!copied) return std::nullopt;
    // The loft takes the model rather than the running edit, so it is called after the transaction
    // that copied the discs has ended.
    const auto solid = builders::loft::add_loft(model, std::move(sections), std::nullopt);
    if (!solid) return std::nullopt;
    // The key has meaning only in the model it was made in, so the two leave together.
    return SolidShape{std::move(model), *solid};
}

std::optional<std::string> text_of(const std::optional<SolidShape>& solid) {
    if (!solid) return std::nullopt;
    const auto exchange = exchange::step::map_to_exchange(solid->model, solid->key, exchange::step::StepWriteOptions{});
    if (!exchange) return std::nullopt;
    auto text = exchange::step::part21::exchange_to_string(*exchange);
    if (!text) return std::nullopt;
    return std::move(*text);
}

// The best-effort read of one solid's own STEP text, the text written once
// before timing: parsing, planning (every curved edge's pcurve fitted),
// sewing, healing and committing.
void read_text(benchmark::State& state, const std::function<std::optional<SolidShape>()>& make) {
    const auto text = text_of(make());
    if (!text) {
        state.SkipWithError("the solid could not be made or written");
        return;
    }
    for (auto _ : state) {
        auto read = exchange::step::step_from_string(*text, false);
        // A wrong count also ends the run, though the read itself succeeded; error() exists only
        // on a failed read, so the message is chosen by that case.
        if (!read || read->solids.size() != 1) {
            state.SkipWithError(read ? "the text read as another count of solids" : read.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(read);
    }
}

// The second argument labels the case in the results, and the third is the maker handed to
// read_text.
BENCHMARK_CAPTURE(read_text, sphere_with_one_hole, sphere_with_one_hole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_text, torus_below_a_plane, torus_below_z_0_1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_text, fused_tori, fused_tori)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_text, lofted_cylinder, lofted_cylinder)->Unit(benchmark::kMillisecond);

}  // namespace
