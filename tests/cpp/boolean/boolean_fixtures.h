#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <vector>

#include "boolean/tolerance.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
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

}  // namespace vorel::builders::boolean::fixtures
