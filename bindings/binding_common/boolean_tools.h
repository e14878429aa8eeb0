#pragma once

// What every Boolean called from Python shares before the driver runs: the
// fixed options record, and the tools brought into the working model, a
// clone of the target's model.

#include <algorithm>
#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "binding_common/explore.h"
#include "binding_common/shared_model.h"
#include "boolean/options.h"
#include "model/edit/model_edit_error.h"
#include "model/model.h"
#include "model/views/solid.h"
#include "topology/cell_key.h"

namespace vorel::binding_common {

// A new record on every call: the driver rewrites the tolerance policy of the
// record it is given, which must not reach the next call. A relative factor
// of 1e-9, intersection settings equal to the budgets at scale 1, 16 ray
// directions, healing of the result on.
[[nodiscard]] builders::boolean::BooleanOptions boolean_call_options();

// The key of each tool in the working model, in the tools' order: a tool
// that names the same cell of the same shared model as an earlier one takes
// that tool's key, a tool of the target's shared model keeps its own key,
// and any other is brought in by `copy(j)`, with j its position.
template <class Handle, class Copy>
[[nodiscard]] auto resolve_tool_keys(const SharedModel& target, std::span<const Handle> tools, Copy&& copy)
    -> std::vector<decltype(Handle::key)> {
    std::vector<decltype(Handle::key)> keys;
    keys.reserve(tools.size());
    for (std::size_t j = 0; j < tools.size(); ++j) {
        const Handle& tool = tools[j];
        const auto earlier = std::find_if(tools.begin(), tools.begin() + static_cast<std::ptrdiff_t>(j),
                                          [&](const Handle& other) {
                                              return other.model == tool.model && other.key == tool.key;
                                          });
        if (earlier != tools.begin() + static_cast<std::ptrdiff_t>(j)) {
            keys.push_back(keys[static_cast<std::size_t>(earlier - tools.begin())]);
        } else if (tool.model == target) {
            keys.push_back(tool.key);
        } else {
            keys.push_back(copy(j));
        }
    }
    return keys;
}

// The tool solids' keys in `working`, a clone of the model of `target`,
// with `views` the validated views of `tools` (one per tool, in order).
// Tools are resolved as `resolve_tool_keys` says, foreign ones copied with
// `Model::merge`, inside one transaction that is begun even when nothing is
// copied. A refused commit rolls `working` back and returns its error. A copy
// on which no solid is registered is an internal failure.
[[nodiscard]] std::expected<std::vector<topology::SolidKey>, model::edit::ModelEditError> merge_tool_solids(
    model::Model& working, const SharedModel& target, std::span<const SharedSolid> tools,
    std::span<const model::views::Solid> views);

}  // namespace vorel::binding_common
