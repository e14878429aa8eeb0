#pragma once

#include <cstddef>

#include "builders/boolean/tolerance.h"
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

}  // namespace vorel::builders::boolean
