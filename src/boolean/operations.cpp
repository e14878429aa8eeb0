/*
 * Runs the intersection stage of one operand pair as a fixed sequence in which each step works on
 * what the earlier ones left. The scale of the cells yields the budgets, contacts are gathered in
 * a ContactRecorder, its face imprints are rerouted and chained, and a network is built from it,
 * noded and closed. A step that reports an error ends the run at once, so no partial result is
 * returned.
 */
#include "boolean/operations.h"

#include <utility>

#include "boolean/compute_contacts.h"
#include "boolean/imprint_chains.h"
#include "boolean/noding.h"
#include "boolean/rerouting.h"

namespace vorel::builders::boolean {

namespace {

using geometry::dim3::intersections::IntersectionError;

}  // namespace

std::expected<CellIntersections, BooleanError> compute_cell_intersections(const model::Model& model,
                                                                          std::array<BooleanOperand, 2> operands,
                                                                          std::array<OperandCells, 2> cells,
                                                                          const BooleanOptions& options) {
    // Checked before the model is read, so stale cells cannot mask it.
    if (!options.intersection.is_valid()) {
        return std::unexpected(BooleanError::IntersectionFailed{IntersectionError::InvalidOptions{}});
    }
    // Must come before the recorder is made, which moves `cells` away.
    const auto scale = operand_scale(model, cells);
    if (!scale) return std::unexpected(scale.error());
    const auto budgets = BooleanTolerances::resolve(options.tolerance_policy, *scale);
    if (!budgets) return std::unexpected(budgets.error());

    // From here on the recorder owns the cells; the parameter is moved from and must not be read
    // again.
    ContactRecorder recorder{BooleanDiagnostics::fresh(*budgets), {}, std::move(cells), {}, {}};
    if (auto contacts = compute_contacts(model, recorder, with_intersection_budgets(options, *budgets),
                                         budgets->contact_tolerance);
        !contacts) {
        return std::unexpected(std::move(contacts.error()));
    }
    reroute_boundary_imprints(model, recorder, budgets->step_tolerance, budgets->linear_tolerance);
    if (auto chained = normalize_face_imprint_chains(model, recorder, budgets->step_tolerance,
                                                     budgets->linear_tolerance);
        !chained) {
        return std::unexpected(std::move(chained.error()));
    }
    auto first = build_intersection_network(model, recorder, budgets->linear_tolerance);
    if (!first) return std::unexpected(std::move(first.error()));
    auto noded = node_to_fixed_point(model, first->network, budgets->linear_tolerance);
    if (!noded) return std::unexpected(std::move(noded.error()));
    if (auto closed = close_regions(noded->network, model, budgets->linear_tolerance); !closed)
        return std::unexpected(closed.error());
    // The span imprints belong to the first network while their refinements come out of noding, so
    // the two are joined here before the imprints are handed on.
    write_refinements(first->span_imprints, noded->refinements);
    drop_boundary_retraces(model, noded->network, first->span_imprints);

    // The options returned carry the same budgets the contacts were computed with, not the
    // caller's own tolerances.
    return CellIntersections{with_intersection_budgets(options, *budgets),
                             std::move(noded->network),
                             std::move(recorder.diagnostics),
                             std::move(recorder.cells),
                             std::move(first->span_imprints),
                             std::move(operands)};
}

}  // namespace vorel::builders::boolean
