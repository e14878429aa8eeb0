/*
 * Builds the healing options for seam removal alone and turns a report's skipped cells into text.
 */
#include "binding_common/healing_result.h"

namespace vorel::binding_common {

healing::HealingOptions seams_only_options() {
    // Every field not assigned below keeps its default; the four switches are set explicitly, so
    // their defaults do not matter here.
    healing::HealingOptions options{};
    options.remove_redundant_vertices = false;
    options.remove_redundant_edges = false;
    options.remove_seams = true;
    options.remove_filled_inner_loops = false;
    return options;
}

std::vector<std::string> skipped_texts(const healing::HealingReport& report) {
    std::vector<std::string> texts;
    texts.reserve(report.skipped.size());
    for (const auto& [cell, reason] : report.skipped) texts.push_back(cell.debug() + ": " + healing::debug(reason));
    return texts;
}

}  // namespace vorel::binding_common
