#include "binding_common/healing_result.h"

namespace vorel::binding_common {

healing::HealingOptions seams_only_options() {
    return healing::HealingOptions{.remove_redundant_vertices = false,
                                   .remove_redundant_edges = false,
                                   .remove_seams = true,
                                   .remove_filled_inner_loops = false};
}

std::vector<std::string> skipped_texts(const healing::HealingReport& report) {
    std::vector<std::string> texts;
    texts.reserve(report.skipped.size());
    for (const auto& [cell, reason] : report.skipped) texts.push_back(cell.debug() + ": " + healing::debug(reason));
    return texts;
}

}  // namespace vorel::binding_common
