/*
 * Turns the shells a STEP solid refers to into planned faces, sews those into a fresh model and
 * hands the model back only once it is closed and consistently oriented. Control runs from face
 * references to planned shells, through the edge-use check, to sewing and the final checks. The
 * planned shells outlive the first sewing on purpose: a void found facing the wrong way is
 * reversed in the plan and the whole solid is sewn again from it. The strict flag decides whether
 * a defect stops the read or is recorded in the report and passed by, while some failures stop it
 * either way.
 */
#include "exchange/step/topology/read_solid.h"

#include <map>
#include <utility>

#include "exchange/step/schema/locate.h"
#include "exchange/step/topology/plan_face.h"
#include "measure/integrate/face_integrals.h"
#include "measure/shell_orientation.h"
#include "model/solid_validation.h"
#include "model/views/edge.h"
#include "model/views/vertex.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::exchange::step::topology {
namespace {

using part21::EntityId;
using schema::Origin;

TopologyError sewing_failed(const Origin& solid, std::string detail) {
    return TopologyError{TopologyError::SewingFailed{solid, std::move(detail)}};
}

// The face-level part of a face reference: its bounds, support and sense.
std::expected<FaceInput, StepError> face_input(const convert::ReadContext& context, const Origin& shell,
                                               EntityId face) {
    auto located = schema::locate(context.exchange, shell, face, "ADVANCED_FACE");
    if (!located) return std::unexpected(std::move(located.error()));
    auto attributes = located->named_attributes();
    if (!attributes) return std::unexpected(std::move(attributes.error()));
    // The attribute reader moves forward with each call, so bounds, support and sense have to be
    // read in this order.
    auto bounds = attributes->references();
    if (!bounds) return std::unexpected(std::move(bounds.error()));
    auto geometry = attributes->reference();
    if (!geometry) return std::unexpected(std::move(geometry.error()));
    auto same_sense = attributes->boolean();
    if (!same_sense) return std::unexpected(std::move(same_sense.error()));
    // The line kept is the face's own, so a skip recorded for it in `plan_shell` points at the
    // face and not at the shell.
    return FaceInput{std::move(*bounds), *geometry, *same_sense, face, located->origin.line};
}

// Records the edges of `shell` not used exactly twice and fails on the ones
// a solid cannot take: every such edge when strict, an overused one always.
std::expected<void, StepError> check_edges(const PlannedShell& shell, const Origin& solid, bool strict,
                                           ImportReport& report) {
    // A boundaryless face has no edge uses, so the count below would pass over it without noticing
    // that nothing joins it to its neighbours. Alone in its shell it is accepted, with no edge to
    // check.
    if (shell.size() > 1) {
        for (const PlannedFace& face : shell) {
            if (face.is<PlannedFace::Boundaryless>())
                return std::unexpected(sewing_failed(solid, "a shell holds a boundaryless face beside others"));
        }
    }
    // Counts belong to one shell: an edge used once in each of two shells is open in both, not
    // shared. The ordered map makes the records, and the edge that fails first, the same on every
    // run.
    std::map<EntityId, std::size_t> counts;
    for (const PlannedFace& face : shell) {
        const auto* bounded = face.get_if<PlannedFace::Bounded>();
        if (bounded == nullptr) continue;
        for (const PlannedLoop& loop : bounded->loops) {
            // Uses are counted, not faces, so a seam that one face runs along twice reaches two by
            // itself and is closed.
            for (const PlannedUse& use : loop.uses) ++counts[use.edge];
        }
    }
    for (const auto& [edge, count] : counts) {
        if (count == 2) continue;
        const bool open = count == 1;
        // Recorded before either return, so the report also names the edge that ends the check.
        // With `strict` off, an edge used once is recorded and the loop goes on; one used three
        // times is recorded with count 3 and fails, and edges after it in the map go unreported.
        report.record({edge, solid.line,
                       open ? ImportSkipReason(ImportSkipReason::OpenShell{})
                            : ImportSkipReason(ImportSkipReason::NonManifoldEdge{count})});
        if (!open) return std::unexpected(TopologyError{TopologyError::OverusedEdge{solid, edge}});
        if (strict) return std::unexpected(TopologyError{TopologyError::OpenEdge{solid, edge}});
    }
    return {};
}

// A void of a solid: its ORIENTED_CLOSED_SHELL read and its closed shell
// planned, reversed when used against its orientation.
std::expected<PlannedShell, StepError> plan_void(const convert::ReadContext& context, const Origin& solid,
                                                 EntityId reference, bool strict, ImportReport& report) {
    auto located = schema::locate(context.exchange, solid, reference, "ORIENTED_CLOSED_SHELL");
    if (!located) return std::unexpected(std::move(located.error()));
    auto attributes = located->named_attributes();
    if (!attributes) return std::unexpected(std::move(attributes.error()));
    // Steps over the placeholder that stands before the shell reference; without this call
    // `reference()` would read the placeholder instead.
    if (attributes->next() == nullptr) return std::unexpected(attributes->bad(1, "a derived attribute"));
    auto shell = attributes->reference();
    if (!shell) return std::unexpected(attributes->bad(2, "a reference"));
    auto orientation = attributes->boolean();
    if (!orientation) return std::unexpected(std::move(orientation.error()));
    // The oriented shell is passed as the referrer, since it is the instance that names the closed
    // shell.
    auto planned = plan_shell(context, located->origin, *shell, strict, report);
    if (!planned) return planned;
    if (!*orientation) {
        for (PlannedFace& face : *planned) face = face.reversed();
    }
    return planned;
}

// Writers disagree on the flag of a void's ORIENTED_CLOSED_SHELL: some
// reverse a shell whose faces already point into the void. A void must
// enclose a negative volume, so each one sewn with a positive volume has
// its planned faces reversed; answers whether any was. A void that does
// not measure is left as planned.
bool reverse_outward_voids(const SolidShape& built, std::vector<PlannedShell>& shells) {
    const auto* record = built.model.solids().get(built.key);
    if (record == nullptr || !record->inner_shells) return false;
    const auto& inner = *record->inner_shells;
    bool reversed = false;
    // The sewing registers the voids in planned order after the outer shell.
    for (std::size_t k = 0; k < inner.size() && k + 1 < shells.size(); ++k) {
        if (!built.model.sheet_key(inner[k])) continue;
        const auto volume = measure::integrate::signed_shell_volume(built.model, inner[k]);
        // Written as a negated comparison so that a NaN volume is passed over like a zero or
        // negative one.
        if (!volume || !(*volume > 0.0)) continue;
        // `shells[0]` is the outer shell, so `inner[0]` pairs with `shells[1]` and `inner[1]` with
        // `shells[2]`. This holds only while `shells` is the very list the solid was sewn from,
        // without empty entries. The built model is not touched, so the caller has to sew again
        // for the change to show.
        for (PlannedFace& face : shells[k + 1]) face = face.reversed();
        reversed = true;
    }
    return reversed;
}

// A sewn solid whose shells do not close, or whose faces do not all run
// the same way across their edges (a loop shared by two faces), looks like
// a solid but bounds nothing measurable. Nothing is measured here.
std::expected<void, TopologyError> check_closed(const SolidShape& built, const Origin& solid) {
    if (!model::validate_solid_manifold(built.model, built.key))
        return std::unexpected(sewing_failed(solid, "the sewn shells do not close"));
    const auto* record = built.model.solids().get(built.key);
    std::vector<vorel::topology::Dart> shells{record->outer_shell};
    if (record->inner_shells) shells.insert(shells.end(), record->inner_shells->begin(), record->inner_shells->end());
    for (const auto shell : shells) {
        if (auto sense = measure::validate_shell_neighbours(built.model, built.key, shell); !sense) {
            return std::unexpected(sewing_failed(solid, "a face runs against its neighbour across an edge"));
        }
    }
    return {};
}

}  // namespace

std::expected<PlannedShell, StepError> plan_shell(const convert::ReadContext& context, const Origin& referrer,
                                                  EntityId shell, bool strict, ImportReport& report) {
    auto located = schema::locate(context.exchange, referrer, shell, "CLOSED_SHELL");
    if (!located) return std::unexpected(std::move(located.error()));
    auto attributes = located->named_attributes();
    if (!attributes) return std::unexpected(std::move(attributes.error()));
    auto faces = attributes->references();
    if (!faces) return std::unexpected(std::move(faces.error()));
    PlannedShell planned;
    for (const EntityId face : *faces) {
        auto input = face_input(context, located->origin, face);
        // A face that cannot be located or read ends the shell even when `strict` is off; only a
        // failure of `plan_face` can be skipped.
        if (!input) return std::unexpected(std::move(input.error()));
        auto plan = plan_face(context, *input, report);
        if (plan) {
            planned.push_back(std::move(*plan));
            continue;
        }
        if (strict) return std::unexpected(std::move(plan.error()));
        // Leaving a face out takes its edge uses away too: an edge it shared with one neighbour
        // drops from two uses to one, and `check_edges` then records it as open.
        report.record({face, input->line, ImportSkipReason::FaceNotConstructible{plan.error().display()}});
    }
    return planned;
}

std::expected<std::optional<SolidShape>, StepError> read_solid(const convert::ReadContext& context, EntityId solid,
                                                               std::uint32_t line, EntityId outer,
                                                               const std::vector<EntityId>& voids, bool strict,
                                                               ImportReport& report) {
    const Origin origin{solid, line};
    std::vector<PlannedShell> shells;
    auto outer_shell = plan_shell(context, origin, outer, strict, report);
    if (!outer_shell) return std::unexpected(std::move(outer_shell.error()));
    shells.push_back(std::move(*outer_shell));
    for (const EntityId reference : voids) {
        auto planned = plan_void(context, origin, reference, strict, report);
        if (!planned) return std::unexpected(std::move(planned.error()));
        shells.push_back(std::move(*planned));
    }

    // Voids alone bound no solid: an empty outer shell beside a planned void
    // would otherwise turn the cavity into the part.
    const bool outer_empty = shells.front().empty();
    // `outer_empty` has to be taken before this: with an empty outer shell and one void of six
    // faces, the erase moves the void to the front, where `build_solid` would take it for the
    // outer shell.
    std::erase_if(shells, [](const PlannedShell& shell) { return shell.empty(); });
    // Tested before `outer_empty`, which is true here as well: a solid with no planned face at all
    // is an empty result, not an error.
    if (shells.empty()) return std::optional<SolidShape>{};
    if (outer_empty)
        return std::unexpected(sewing_failed(origin, "the outer shell holds no face, and voids alone bound no solid"));

    for (const PlannedShell& shell : shells) {
        if (auto checked = check_edges(shell, origin, strict, report); !checked)
            return std::unexpected(std::move(checked.error()));
    }

    auto built = build_solid(origin, shells);
    if (!built) return std::unexpected(std::move(built.error()));
    // The second sewing starts from a new model and replaces the first result. It happens at most
    // once, and the voids are not measured again after it.
    if (reverse_outward_voids(*built, shells)) {
        built = build_solid(origin, shells);
        if (!built) return std::unexpected(std::move(built.error()));
    }
    // Comes last so that it judges the model actually returned, whether sewn once or twice.
    if (auto closed = check_closed(*built, origin); !closed) return std::unexpected(std::move(closed.error()));
    return std::optional<SolidShape>(std::move(*built));
}

std::expected<SolidShape, TopologyError> build_solid(const Origin& solid, const std::vector<PlannedShell>& shells) {
    model::Model model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto sewn = sew_solid(edit, shells);
    if (!sewn) {
        model.rollback_transaction();
        return std::unexpected(sewing_failed(solid, sewn.error().display()));
    }
    // The sewing is committed on its own because `demote_closure_vertices` opens a transaction of
    // its own afterwards.
    if (auto committed = model.commit_active_transaction(); !committed) {
        model.rollback_transaction();
        return std::unexpected(sewing_failed(solid, committed.error().display()));
    }
    // No rollback is needed here: a failed demotion has already rolled back its own transaction,
    // and the local model is dropped on return.
    if (auto demoted = demote_closure_vertices(model); !demoted)
        return std::unexpected(sewing_failed(solid, demoted.error().display()));
    return SolidShape(std::move(model), *sewn);
}

std::optional<StepError> collect(std::expected<std::optional<SolidShape>, StepError> result, EntityId solid,
                                 std::uint32_t line, bool strict, StepImport& import) {
    if (result) {
        // The outer dereference opens the expected, the inner one the optional; an empty optional
        // adds nothing and still counts as success.
        if (*result) import.solids.push_back(std::move(**result));
        return std::nullopt;
    }
    // An answered error tells the caller to stop, and `nullopt` covers both success and a recorded
    // skip.
    if (strict) return std::move(result.error());
    import.report.record({solid, line, ImportSkipReason::SolidNotConstructible{result.error().display()}});
    return std::nullopt;
}

std::expected<void, model::edit::ModelEditError> demote_closure_vertices(model::Model& model) {
    // Gathered first and edited later, because removing vertices while walking `model.vertices()`
    // would change the map under the loop.
    std::vector<std::pair<vorel::topology::VertexKey, vorel::topology::EdgeKey>> closures;
    for (const auto& [key, vertex] : model.vertices()) {
        const auto edges = model::views::Vertex(model, key, vertex.dart).edges();
        // A vertex where a second edge also ends has two edges and stays. The edge key is noted
        // now, while the vertex can still be asked for it.
        if (edges.size() == 1) closures.emplace_back(key, edges.front().core().key());
    }
    if (closures.empty()) return {};
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    for (const auto& [vertex, edge] : closures) {
        const auto removed = edit.remove_vertex(vertex);
        // A vertex that cannot be removed stays as it was, and the remaining ones are still
        // handled.
        if (!removed) continue;
        // The removal answers a dart at the point the vertex held; through it the point passes to
        // the edge.
        edit.own_cell(vorel::topology::Dim::Zero, removed->dart, vorel::topology::embedding::EntityOwner::edge(edge));
    }
    if (auto committed = model.commit_active_transaction(); !committed) {
        model.rollback_transaction();
        return std::unexpected(std::move(committed.error()));
    }
    return {};
}

}  // namespace vorel::exchange::step::topology
