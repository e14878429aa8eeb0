/*
 * Repeats the seam, edge and vertex passes on one edit until a whole round changes nothing, then
 * returns the report gathered on the way. Each pass can be switched off in the options, and the
 * first error from a pass ends the run in place of a report. Within a round the passes run in a
 * fixed order, because the later ones may reuse what the earlier ones worked out.
 */
#include "healing/remove_redundant_cells.h"

#include "healing/passes/edges.h"
#include "healing/passes/vertices.h"

namespace vorel::healing {

std::expected<HealingReport, HealingError> remove_redundant_cells_edit(model::edit::ModelEdit& edit,
                                                                       const HealingOptions& options) {
    return remove_redundant_cells_edit(edit, options, SkipListing::Listed);
}

std::expected<HealingReport, HealingError> remove_redundant_cells_edit(model::edit::ModelEdit& edit,
                                                                       const HealingOptions& options,
                                                                       SkipListing listing) {
    HealingReport report;
    for (std::uint32_t k = 1; k <= options.max_iterations; ++k) {
        report.iterations = k;
        // Cleared every round, so the final list holds the skips of the last round only and a cell
        // skipped in several rounds isn't carried over from each.
        report.skipped.clear();
        const std::size_t before = report.changes();
        // The edge pass reads the seam pass's plans when that removed nothing,
        // and the vertex pass their walk of the scope.
        passes::edges::PassPlans plans;
        if (options.remove_seams) {
            if (auto pass = passes::edges::run_pass(edit, options, report, true, plans, listing); !pass) {
                return std::unexpected(pass.error());
            }
        }
        if (options.remove_redundant_edges) {
            if (auto pass = passes::edges::run_pass(edit, options, report, false, plans, listing); !pass) {
                return std::unexpected(pass.error());
            }
        }
        if (options.remove_redundant_vertices) {
            // The edge passes' walk of the scope holds while they removed nothing.
            auto pass = plans.is_current ? passes::vertices::run_pass(edit, options, report, plans.vertices)
                                         : passes::vertices::run_pass(edit, options, report);
            if (!pass) {
                return std::unexpected(pass.error());
            }
        }
        // The idle round counts towards the limit: if rounds 1 and 2 both change something, a
        // max_iterations of 2 ends in NoFixedPoint, while 3 leaves room for the round that
        // confirms the result.
        if (report.changes() == before) {
            if (listing == SkipListing::Omitted) report.skipped.clear();
            return report;
        }
    }
    // Also reached when max_iterations is 0, without a single pass having run.
    return std::unexpected(HealingError::NoFixedPoint{options.max_iterations});
}

}  // namespace vorel::healing
