/*
 * Runs a solid Boolean on a clone of the target's model. Every handle is validated first, then the
 * tools are brought into the clone and named by keys there, and the driver works on those keys.
 * The clone is returned only on success; on an error it is dropped.
 */
#include "binding_common/solid_booleans.h"

#include <utility>
#include <vector>

#include "binding_common/boolean_tools.h"
#include "model/views/solid.h"

namespace vorel::binding_common::modeling {

std::expected<SolidBooleanOutcome, BindingBooleanError> combine(const SharedSolid& target,
                                                                std::span<const SharedSolid> tools,
                                                                builders::boolean::BooleanOperation operation,
                                                                const builders::boolean::SolidBooleanStages& stages) {
    const auto explore_error = [](ExploreError error) {
        return std::unexpected(BindingBooleanError{{}, BindingBooleanError::Explore{std::move(error)}});
    };
    // The view itself is not kept: it is built only to validate the target ahead of the tools and
    // before the clone is made.
    if (auto view = target.view(); !view) return explore_error(std::move(view.error()));
    model::Model working = target.model->clone();
    std::vector<model::views::Solid> views;
    views.reserve(tools.size());
    for (const SharedSolid& tool : tools) {
        auto view = tool.view();
        if (!view) return explore_error(std::move(view.error()));
        // Pushed in the order of `tools`, so views[i] belongs to tools[i] when both go to the
        // merge.
        views.push_back(*view);
    }
    auto keys = merge_tool_solids(working, target.model, tools, views);
    if (!keys) return std::unexpected(BindingBooleanError{{}, BindingBooleanError::ModelEdit{std::move(keys.error())}});
    // The target keeps its key in the clone, while the tools are addressed by the keys the merge
    // returned.
    auto result = builders::boolean::operations::boolean(working, target.key, *keys, operation, boolean_call_options(),
                                                         stages);
    if (!result)
        return std::unexpected(BindingBooleanError{{}, BindingBooleanError::Boolean{std::move(result.error())}});
    return SolidBooleanOutcome{result->solid, std::move(working)};
}

}  // namespace vorel::binding_common::modeling
