#pragma once

#include <string>
#include <utility>

#include "binding_common/explore.h"
#include "binding_common/result_handles.h"
#include "boolean/boolean_fixtures.h"
#include "model/model_json.h"
#include "modeling/solids.h"
#include "support/check.h"

// Solid handles for the Boolean calls of the Python layer.
namespace vorel::binding_common::fixtures {

using builders::boolean::fixtures::copy_solid_into;
using builders::boolean::fixtures::frame_at;
using topology::SolidKey;

// A unit block alone in a model of its own, at `x` along the x axis.
inline SharedSolid lone_block(double x) {
    auto shape = vorel::modeling::block_at_with(frame_at({x, 0.0, 0.0}), 1.0, 1.0, 1.0);
    VOREL_CHECK(shape.has_value(), "the block is made");
    auto handle = py_solid(std::move(shape->model), shape->key);
    VOREL_CHECK(handle.has_value(), "the block is wrapped");
    return *handle;
}

inline std::string json_of(const model::Model& model) {
    auto text = model::serialize_model(model);
    VOREL_CHECK(text.has_value(), "the model serializes");
    return *text;
}

// The unit block at the origin and a second one at (0, 5, 0), both in the
// first one's model.
inline std::pair<SharedSolid, SharedSolid> target_and_sibling() {
    auto shape = vorel::modeling::block_at_with(frame_at({0.0, 0.0, 0.0}), 1.0, 1.0, 1.0);
    VOREL_CHECK(shape.has_value(), "the target is made");
    const auto neighbour = vorel::modeling::block_at_with(frame_at({0.0, 5.0, 0.0}), 1.0, 1.0, 1.0);
    VOREL_CHECK(neighbour.has_value(), "the neighbour is made");
    const SolidKey neighbour_key = copy_solid_into(shape->model, *neighbour);
    const SharedModel holder = SharedModel::make(std::move(shape->model));
    return {*solid_handle(holder, shape->key), *solid_handle(holder, neighbour_key)};
}

}  // namespace vorel::binding_common::fixtures
