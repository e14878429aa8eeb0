#pragma once

// What healing a solid hands back to Python: the report and the healed
// solid's handle, with the report's readings.

#include <string>
#include <vector>

#include "binding_common/explore.h"
#include "healing/options.h"
#include "healing/report.h"

namespace vorel::binding_common {

struct HealingResult {
    healing::HealingReport report;
    SharedSolid solid;
};

// Seam removal alone, with the default tolerances and iteration limit:
// what importing heals with.
[[nodiscard]] healing::HealingOptions seams_only_options();

// One text per skipped cell, in the report's order: "Edge(EdgeKey(4v1)):
// PeriodicSurface", the cell's debug text and the reason's name.
[[nodiscard]] std::vector<std::string> skipped_texts(const healing::HealingReport& report);

}  // namespace vorel::binding_common
