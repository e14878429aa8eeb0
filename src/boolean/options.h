#pragma once

#include <cstddef>

#include "boolean/tolerance.h"
#include "geometry/dim3/intersections/intersection_options.h"

namespace vorel::builders::boolean {

// The options of one Boolean, passed by value.
struct BooleanOptions {
    // Where the nine budgets come from.
    BooleanTolerancePolicy tolerance_policy = BooleanTolerancePolicy::relative(1e-9);
    // Every curve and surface intersection of the Boolean; its six
    // tolerances are replaced by budgets before use.
    geometry::dim3::intersections::IntersectionOptions intersection;
    // Ray directions per classification probe; at least 2.
    std::size_t ray_count = 16;
    // Set by callers, read by no stage.
    bool reserved_switch = true;
    // Whether the assembly heals the result.
    bool heal_result = true;

    friend bool operator==(const BooleanOptions&, const BooleanOptions&) = default;
};

// `options` with the six tolerances of its intersection options taken from
// `budgets`.
[[nodiscard]] inline BooleanOptions with_intersection_budgets(BooleanOptions options,
                                                              const BooleanTolerances& budgets) {
    auto& intersection = options.intersection;
    intersection.linear_tolerance = budgets.linear_tolerance;
    intersection.fit_tolerance = budgets.fit_tolerance;
    intersection.simplification_tolerance = budgets.simplification_tolerance;
    intersection.step_tolerance = budgets.step_tolerance;
    intersection.angular_tolerance = budgets.angular_tolerance;
    intersection.box_margin = budgets.box_margin;
    return options;
}

}  // namespace vorel::builders::boolean
