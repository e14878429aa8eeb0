#include "healing/remove_redundant_cells.h"

#include "healing/passes/edges.h"
#include "healing/passes/vertices.h"

namespace vorel::healing {

std::expected<HealingReport, HealingError> remove_redundant_cells_edit(model::edit::ModelEdit& edit,
                                                                       const HealingOptions& options) {
    HealingReport report;
    for (std::uint32_t k = 1; k <= options.max_iterations; ++k) {
        report.iterations = k;
        report.skipped.clear();
        const std::size_t before = report.changes();
        if (options.remove_seams) {
            if (auto pass = passes::edges::run_pass(edit, options, report, true); !pass) {
                return std::unexpected(pass.error());
            }
        }
        if (options.remove_redundant_edges) {
            if (auto pass = passes::edges::run_pass(edit, options, report, false); !pass) {
                return std::unexpected(pass.error());
            }
        }
        if (options.remove_redundant_vertices) {
            if (auto pass = passes::vertices::run_pass(edit, options, report); !pass) {
                return std::unexpected(pass.error());
            }
        }
        if (report.changes() == before) return report;
    }
    return std::unexpected(HealingError::NoFixedPoint{options.max_iterations});
}

}  // namespace vorel::healing
