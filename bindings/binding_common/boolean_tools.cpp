/*
 * Prepares a Boolean call in two independent steps: one fills an options record with fixed
 * numbers, the other turns tool handles into keys of the working model, copying in the solids that
 * it lacks.
 */
#include "binding_common/boolean_tools.h"

#include "model/edit/model_edit.h"
#include "model/views/merge_topology.h"
#include "support/check.h"

namespace vorel::binding_common {

builders::boolean::BooleanOptions boolean_call_options() {
    builders::boolean::BooleanOptions options;
    options.tolerance_policy = builders::boolean::BooleanTolerancePolicy::relative(1e-9);
    auto& intersection = options.intersection;
    intersection.linear_tolerance = 1e-9;
    intersection.fit_tolerance = 1e-9;
    // The square root of 1e-9: fitted branches are recognised as lines or
    // circles at a looser tolerance than they are traced to.
    intersection.simplification_tolerance = 3.1622776601683795e-05;
    intersection.step_tolerance = 1e-10;
    intersection.angular_tolerance = 1e-8;
    intersection.box_margin = 1e-9;
    intersection.max_depth = 32;
    intersection.min_piece_size = 1e-8;
    intersection.max_newton_iterations = 20;
    intersection.min_step = 1e-6;
    intersection.max_step = 0.02;
    intersection.max_trace_points = 4096;
    intersection.recognize_analytic = true;
    options.ray_count = 16;
    options.reserved_switch = true;
    options.heal_result = true;
    return options;
}

std::expected<std::vector<topology::SolidKey>, model::edit::ModelEditError> merge_tool_solids(
    model::Model& working, const SharedModel& target, std::span<const SharedSolid> tools,
    std::span<const model::views::Solid> views) {
    // The views are read by tool position below, so a shorter span would be read past its end.
    VOREL_CHECK(views.size() == tools.size(), "every tool solid must come with its view");
    return working.run_transaction([&](model::edit::ModelEdit& edit)
                                       -> std::expected<std::vector<topology::SolidKey>, model::edit::ModelEditError> {
        // The callback runs only for a foreign tool seen for the first time. For tools A, T, A,
        // with T from the target's model, it runs for j = 0 alone, and the keys are A's copy, T's
        // own key and A's copy again.
        return resolve_tool_keys(target, tools, [&](std::size_t j) {
            const topology::Dart copy = edit.model().merge(views[j]);
            // `merge` gives a dart of the copy; the tool's old key belongs to another model, so
            // the new one is looked up from that dart.
            const auto key = edit.model().solid_key(copy);
            VOREL_CHECK(key.has_value(), "copied tool solid must retain its registration");
            return *key;
        });
    });
}

}  // namespace vorel::binding_common
