#pragma once

#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "boolean/inputs.h"
#include "boolean/solid_boolean.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/solids.h"

// Boolean results of primitives that the STEP round-trip tests write and
// read back and the read benchmarks time.
namespace vorel::exchange::step::testing {

using SolidShape = model::views::Shape<model::views::SolidTag>;

inline geometry::dim3::Frame at(double x, double y, double z) {
    return geometry::dim3::Frame::from_xy(geometry::Point3{x, y, z}, geometry::Vector3{1, 0, 0},
                                          geometry::Vector3{0, 1, 0});
}

// `operation` of `target` with `tool`, the tool's model merged into the
// target's first; nothing when either step fails.
inline std::optional<SolidShape> boolean_of(SolidShape target, const SolidShape& tool,
                                            builders::boolean::BooleanOperation operation) {
    const auto merged = target.model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<vorel::topology::Dart, model::edit::ModelEditError> {
            return edit.model().merge(
                model::views::Solid(tool.model, tool.key, tool.model.solids().get(tool.key)->outer_shell));
        });
    if (!merged) return std::nullopt;
    std::optional<vorel::topology::SolidKey> tool_key;
    for (const auto& [key, solid] : target.model.solids()) {
        if (key != target.key) tool_key = key;
    }
    if (!tool_key) return std::nullopt;
    const std::vector<vorel::topology::SolidKey> tools{*tool_key};
    const auto result = builders::boolean::operations::boolean(target.model, target.key, tools, operation,
                                                               builders::boolean::BooleanOptions{});
    if (!result) return std::nullopt;
    return SolidShape{std::move(target.model), result->solid};
}

// A unit sphere less the half-space x >= 0.3: one hole whose circle runs
// across the sphere's chart near its poles.
inline std::optional<SolidShape> sphere_with_one_hole() {
    return boolean_of(modeling::sphere_at_with(at(0, 0, 0), 1.0).value(),
                      modeling::block_at_with(at(0.3, -2, -2), 2, 4, 4).value(),
                      builders::boolean::BooleanOperation::Cut);
}

// The torus (2, 0.5) below the plane z = 0.1.
inline std::optional<SolidShape> torus_below_z_0_1() {
    return boolean_of(modeling::torus_at_with(at(0, 0, 0), 2, 0.5).value(),
                      modeling::block_at_with(at(-3, -3, 0.1), 6, 6, 1).value(),
                      builders::boolean::BooleanOperation::Cut);
}

// Two tori in turned frames fused: their section curves are written as
// B-splines of many spans.
inline std::optional<SolidShape> fused_tori() {
    using geometry::Point3;
    using geometry::Vector3;
    using geometry::dim3::Frame;
    const Frame large = Frame::from_xy(Point3{0, 0, 0},
                                       Vector3{0.45632930849935116, -0.435246513654182, 0.776095377229103},
                                       Vector3{0.7014029380993995, 0.7126510131503014, -0.012745661276632847});
    const Frame small = Frame::from_xy(Point3{-4.47737267519639, -4.546480043274302, 0.5402048926797551},
                                       Vector3{-0.2526965312624372, -0.8912215862794217, 0.37665441353782536},
                                       Vector3{0.9662892862603325, -0.21262900212687397, 0.14516860098873632});
    return boolean_of(modeling::torus_at_with(large, 6.50408898381581, 1.711842389762215).value(),
                      modeling::torus_at_with(small, 2.4651803830916625, 0.7189134562006457).value(),
                      builders::boolean::BooleanOperation::Fuse);
}

}  // namespace vorel::exchange::step::testing
