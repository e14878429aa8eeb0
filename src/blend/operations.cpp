/*
 * Plans one fillet or chamfer as a single `Surgery` and applies it in one step. The amount is
 * checked and the target resolved, then the corner path and the solid path each add their records
 * to the shared surgery, and a path with nothing selected adds none. Planning reads the model
 * through a const reference; only `execute` is given the edit. The results are checked on the
 * edited model, and the first error at any stage is returned as it stands.
 */
#include "blend/operations.h"

#include <cmath>
#include <utility>
#include <vector>

#include "blend/check.h"
#include "blend/corner/path.h"
#include "blend/corner/plan.h"
#include "blend/execute/execute.h"
#include "blend/network/network.h"
#include "blend/section/edge_section.h"
#include "blend/solid/assemble.h"
#include "blend/solid/landing.h"
#include "blend/surgery/surgery.h"
#include "blend/vertex/treat.h"
#include "geometry/tolerance.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace vorel::builders::blend::operations {

namespace {

using errors::BlendError;

// The refusal of a bad amount: not positive and finite, or too small to
// build a corner frame or chord from.
std::expected<void, BlendError> check_amount(BlendKind kind, double amount) {
    const bool round = kind == BlendKind::Round;
    // The negated comparison also catches NaN, which compares false with everything; infinity
    // passes it and is caught by `isfinite`.
    if (!(amount > 0.0) || !std::isfinite(amount)) {
        return std::unexpected(round ? BlendError(BlendError::InvalidRadius{amount})
                                     : BlendError(BlendError::InvalidDistance{amount}));
    }
    // The bound is inclusive, so an amount exactly equal to the tolerance is refused.
    if (amount <= geometry::tolerance::length) {
        return std::unexpected(round ? BlendError(BlendError::RadiusTooSmall{amount})
                                     : BlendError(BlendError::DistanceTooSmall{amount}));
    }
    return {};
}

// Plans all corners before the overlap check, which needs the plans together, and adds records
// only once that check passes, so a refusal here leaves the surgery without corner records.
std::expected<void, BlendError> add_corner_path(const model::Model& model, const target::ResolvedTarget& resolved,
                                                BlendKind kind, double amount, surgery::Surgery& surgery) {
    if (resolved.corners.empty()) return {};
    const auto plans = corner::plan_corners(model, resolved.corners, kind, amount);
    if (!plans) return std::unexpected(plans.error());
    if (auto overlap = corner::check_trim_overlap(*plans); !overlap) return overlap;
    return corner::add_corner_records(model, *plans, surgery);
}

// The solid blend of the resolved edges and corner cuts: the network, a
// section per edge, a treatment per vertex, the landing check and the
// records after those of the corner path.
std::expected<void, BlendError> add_solid_path(const model::Model& model, const target::ResolvedTarget& resolved,
                                               BlendKind kind, double amount, surgery::Surgery& surgery) {
    // Either list is enough to go on: corner cuts without edges still need a network, and then
    // simply have no sections.
    if (resolved.edges.empty() && resolved.corner_cuts.empty()) return {};
    const auto network = network::capture(model, resolved.edges, resolved.corner_cuts);
    if (!network) return std::unexpected(network.error());
    std::vector<section::edge_section::EdgeSection> sections;
    sections.reserve(network->edges.size());
    // Section i belongs to network edge i, the same index that a ring slot's `edge` holds, so the
    // order must be kept.
    for (const auto& edge : network->edges) {
        auto section = section::edge_section::solve_section(model, edge, kind, amount);
        if (!section) return std::unexpected(section.error());
        sections.push_back(std::move(*section));
    }
    std::vector<vertex::blend::VertexBlend> blends;
    blends.reserve(network->vertices.size());
    // Every section is solved before the first vertex is treated, because each treatment receives
    // the whole list. Blend i belongs to network vertex i.
    for (std::size_t i = 0; i < network->vertices.size(); ++i) {
        auto blend = vertex::treat::treat_vertex(model, *network, i, sections, amount, kind);
        if (!blend) return std::unexpected(blend.error());
        blends.push_back(std::move(*blend));
    }
    // Checked before assembly, so blends that fail to land add nothing to the surgery.
    if (auto landed = solid::check_landings(model, *network, blends); !landed) return landed;
    return solid::assemble(model, *network, sections, blends, surgery);
}

}  // namespace

std::expected<BlendOutcome, BlendError> blend_edit(model::edit::ModelEdit& edit, const target::BlendTarget& target,
                                                   BlendKind kind, double amount) {
    if (auto checked = check_amount(kind, amount); !checked) return std::unexpected(checked.error());
    const model::Model& model = edit.model();
    const auto resolved = target::resolve_target(model, target, kind);
    if (!resolved) return std::unexpected(resolved.error());

    surgery::Surgery surgery;
    if (auto corners = add_corner_path(model, *resolved, kind, amount, surgery); !corners) {
        return std::unexpected(corners.error());
    }
    if (auto solids = add_solid_path(model, *resolved, kind, amount, surgery); !solids) {
        return std::unexpected(solids.error());
    }

    // Must come before `execute`: the record is taken from the unedited model, and `check_faces`
    // needs it beside the edited one.
    const check::WindingRecord windings = check::record_windings(model, surgery);
    const auto outcome = execute::execute(edit, surgery);
    if (!outcome) return std::unexpected(outcome.error());
    if (auto faces = check::check_faces(edit.model(), *outcome, windings); !faces) {
        return std::unexpected(faces.error());
    }
    if (auto solids = check::check_solids(edit.model(), outcome->solids); !solids) {
        return std::unexpected(solids.error());
    }
    BlendOutcome result{outcome->new_faces, {}};
    // Taken from the planned cuts, while the new faces come from what `execute` reports.
    for (const auto& cut : surgery.cuts) result.cut_edges.push_back(cut.edge);
    return result;
}

}  // namespace vorel::builders::blend::operations
