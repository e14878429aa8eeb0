#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "boolean/solid_boolean.h"
#include "boolean/tolerance.h"
#include "geometry/dim3/frame.h"
#include "measure/solid_properties.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/solid_validation.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/solids.h"
#include "topology/cell_key.h"

// Solids of a Boolean brought into one model.
namespace vorel::builders::boolean::fixtures {

// Copies `shape` into `model` in its own committed transaction and returns
// the copy's key.
inline topology::SolidKey copy_solid_into(model::Model& model, const modeling::SolidShape& shape) {
    const auto* attr = shape.model.solids().get(shape.key);
    std::vector<topology::SolidKey> before;
    for (const auto& [key, solid] : model.solids()) before.push_back(key);
    const auto copied = model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
            return edit.model().merge(model::views::Solid(shape.model, shape.key, attr->outer_shell));
        });
    EXPECT_TRUE(copied.has_value());
    for (const auto& [key, solid] : model.solids()) {
        if (std::ranges::find(before, key) == before.end()) return key;
    }
    ADD_FAILURE() << "the copy registered no solid";
    return {};
}

// The budgets of the relative policy for operands of size 1.
inline BooleanTolerances unit_budgets() {
    const auto resolved = BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), 1.0);
    EXPECT_TRUE(resolved.has_value());
    return *resolved;
}

// The axis-aligned frame at `origin`.
inline geometry::dim3::Frame frame_at(const geometry::Point3& origin) {
    return geometry::dim3::Frame::from_xy(origin, geometry::Vector3{1.0, 0.0, 0.0}, geometry::Vector3{0.0, 1.0, 0.0});
}

// A solid made on demand in a model of its own; none (after a failed
// expectation) when it cannot be built.
using MakeSolid = std::function<std::optional<modeling::SolidShape>()>;

// A maker of the solid that `build` returns (an expected solid shape);
// none, after a failed expectation, when the build refuses.
template <class Build>
MakeSolid maker(Build build) {
    return [build]() -> std::optional<modeling::SolidShape> {
        auto made = build();
        EXPECT_TRUE(made.has_value());
        if (!made) return std::nullopt;
        return std::move(*made);
    };
}

// The target and the tools made into the target's model.
struct BooleanOperands {
    model::Model model;
    topology::SolidKey target;
    std::vector<topology::SolidKey> tools;
};

// The operands made; none (after a failed expectation) when one cannot be.
inline std::optional<BooleanOperands> operands_of(const MakeSolid& target, const std::vector<MakeSolid>& tools) {
    auto made = target();
    EXPECT_TRUE(made.has_value());
    if (!made) return std::nullopt;
    BooleanOperands operands{std::move(made->model), made->key, {}};
    for (const auto& make : tools) {
        const auto tool = make();
        EXPECT_TRUE(tool.has_value());
        if (!tool) return std::nullopt;
        operands.tools.push_back(copy_solid_into(operands.model, *tool));
    }
    return operands;
}

// The volume and face count of the one valid solid that a Boolean gives.
struct MeasuredSolid {
    double volume = 0.0;
    std::size_t faces = 0;
};

// The measures of the one valid solid that `operation` on the target and
// the tools gives with the options the Python functions pass; none (after a
// failed expectation) when it refuses or its result does not measure.
inline std::optional<MeasuredSolid> measured_boolean_solid(const MakeSolid& target, const std::vector<MakeSolid>& tools,
                                                           BooleanOperation operation) {
    auto operands = operands_of(target, tools);
    if (!operands) return std::nullopt;
    model::Model& model = operands->model;
    const auto result = operations::boolean(model, operands->target, operands->tools, operation, BooleanOptions{});
    EXPECT_TRUE(result.has_value()) << result.error().display();
    if (!result) return std::nullopt;
    const auto* attr = model.solids().get(result->solid);
    EXPECT_NE(attr, nullptr);
    if (attr == nullptr) return std::nullopt;
    EXPECT_TRUE(model::validate_solid_manifold(model, result->solid).has_value());
    const model::views::Solid solid(model, result->solid, attr->outer_shell);
    const auto properties = measure::solid_volume_properties(model, solid);
    EXPECT_TRUE(properties.has_value()) << properties.error().display();
    if (!properties) return std::nullopt;
    return MeasuredSolid{properties->amount, solid.faces().size()};
}

// The volume of that solid; none when `measured_boolean_solid` gives none.
inline std::optional<double> measured_boolean(const MakeSolid& target, const std::vector<MakeSolid>& tools,
                                              BooleanOperation operation) {
    const auto measured = measured_boolean_solid(target, tools, operation);
    if (!measured) return std::nullopt;
    return measured->volume;
}

// The volume identities of a pair whose common part is not empty: fuse +
// common = a + b and cut + common = a, within 1e-9 of the larger of the
// operands' volumes `a_volume` and `b_volume`.
inline void expect_volume_identities(const MakeSolid& a, const MakeSolid& b, double a_volume, double b_volume) {
    const auto volume = [&](BooleanOperation operation) { return measured_boolean(a, {b}, operation); };
    const auto fuse = volume(BooleanOperation::Fuse);
    const auto cut = volume(BooleanOperation::Cut);
    const auto common = volume(BooleanOperation::Intersect);
    ASSERT_TRUE(fuse && cut && common);
    EXPECT_GT(*common, 0.0);
    const double budget = 1e-9 * std::max(a_volume, b_volume);
    EXPECT_NEAR(*fuse + *common, a_volume + b_volume, budget);
    EXPECT_NEAR(*cut + *common, a_volume, budget);
}

}  // namespace vorel::builders::boolean::fixtures
