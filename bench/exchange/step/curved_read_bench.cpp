#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "boolean/solid_boolean.h"
#include "builders/loft/capped_loft.h"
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
using builders::boolean::BooleanOperation;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using SolidShape = model::views::Shape<model::views::SolidTag>;

Frame at(double x, double y, double z) { return Frame::from_xy(Point3{x, y, z}, Vector3{1, 0, 0}, Vector3{0, 1, 0}); }

// `operation` of `target` with `tool`, the tool copied into the target's
// model first; nothing when either step fails.
std::optional<SolidShape> boolean_of(SolidShape target, const SolidShape& tool, BooleanOperation operation) {
    std::optional<topology::SolidKey> tool_key;
    const auto merged = target.model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
            return edit.model().merge(
                model::views::Solid(tool.model, tool.key, tool.model.solids().get(tool.key)->outer_shell));
        });
    if (!merged) return std::nullopt;
    for (const auto& [key, solid] : target.model.solids()) {
        if (key != target.key) tool_key = key;
    }
    const std::vector<topology::SolidKey> tools{*tool_key};
    const auto result = builders::boolean::operations::boolean(target.model, target.key, tools, operation,
                                                               builders::boolean::BooleanOptions{});
    if (!result) return std::nullopt;
    return SolidShape{std::move(target.model), result->solid};
}

std::optional<SolidShape> sphere_with_one_hole() {
    return boolean_of(modeling::sphere_at_with(at(0, 0, 0), 1.0).value(),
                      modeling::block_at_with(at(0.3, -2, -2), 2, 4, 4).value(), BooleanOperation::Cut);
}

std::optional<SolidShape> torus_below_a_plane() {
    return boolean_of(modeling::torus_at_with(at(0, 0, 0), 2, 0.5).value(),
                      modeling::block_at_with(at(-3, -3, 0.1), 6, 6, 1).value(), BooleanOperation::Cut);
}

// Two tori in turned frames fused: section curves of many spans.
std::optional<SolidShape> fused_tori() {
    const Frame large = Frame::from_xy(Point3{0, 0, 0},
                                       Vector3{0.45632930849935116, -0.435246513654182, 0.776095377229103},
                                       Vector3{0.7014029380993995, 0.7126510131503014, -0.012745661276632847});
    const Frame small = Frame::from_xy(Point3{-4.47737267519639, -4.546480043274302, 0.5402048926797551},
                                       Vector3{-0.2526965312624372, -0.8912215862794217, 0.37665441353782536},
                                       Vector3{0.9662892862603325, -0.21262900212687397, 0.14516860098873632});
    return boolean_of(modeling::torus_at_with(large, 6.50408898381581, 1.711842389762215).value(),
                      modeling::torus_at_with(small, 2.4651803830916625, 0.7189134562006457).value(),
                      BooleanOperation::Fuse);
}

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
                const auto copy = edit.model().merge(model::views::Face(disc.model, disc.key, false));
                sections.push_back({*edit.model().get_key<model::Cell2>(
                    edit.model().topology().cell_representative(copy, topology::Dim::Two))});
            }
            return {};
        });
    if (!copied) return std::nullopt;
    const auto solid = builders::loft::add_loft(model, std::move(sections), std::nullopt);
    if (!solid) return std::nullopt;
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
        if (!read || read->solids.size() != 1) {
            state.SkipWithError(read ? "the text read as another count of solids" : read.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(read);
    }
}

BENCHMARK_CAPTURE(read_text, sphere_with_one_hole, sphere_with_one_hole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_text, torus_below_a_plane, torus_below_a_plane)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_text, fused_tori, fused_tori)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_text, lofted_cylinder, lofted_cylinder)->Unit(benchmark::kMillisecond);

}  // namespace
