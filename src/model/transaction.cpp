// Commit and rollback of a model's active transaction, and the reads of its
// log from outside the edit handle.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "model/cell_occupancy.h"
#include "model/edit/payload_policy.h"
#include "model/edit/reconcile_transaction_attributes.h"
#include "model/edit/transaction_lineage.h"
#include "model/model.h"
#include "support/check.h"
#include "topology/validation.h"

namespace vorel::model {
namespace {

using edit::ModelEditError;
using topology::Dim;
using topology::edit::EditEvent;
using topology::edit::EditKey;
using topology::edit::EditOrigin;
using topology::edit::MergedEvent;

using Stage = std::expected<void, ModelEditError>;

// Every face loop must seed a registered profile: per face in slot order the
// first outer loop, then the loops that are not outer, in loop order.
Stage check_face_profiles(const Model& model) {
    for (const auto& [key, face] : model.faces()) {
        const auto* loops = face.boundary.loop_list();
        if (loops == nullptr) continue;
        std::vector<Dart> seeds;
        const auto outer = std::ranges::find_if(*loops, [](const auto& loop) { return loop.is_outer(); });
        if (outer != loops->end()) seeds.push_back(outer->seed());
        for (const auto& loop : *loops) {
            if (!loop.is_outer()) seeds.push_back(loop.seed());
        }
        for (const Dart seed : seeds) {
            if (!model.profile_key(seed)) return std::unexpected(edit::MissingProfileRegistration{key, seed});
        }
    }
    return {};
}

// Every solid shell must hold a registered sheet: the outer shell, then the
// inner shells in order.
Stage check_solid_sheets(const Model& model) {
    for (const auto& [key, solid] : model.solids()) {
        std::vector<Dart> shells{solid.outer_shell};
        if (solid.inner_shells) shells.insert(shells.end(), solid.inner_shells->begin(), solid.inner_shells->end());
        for (const Dart shell : shells) {
            if (!model.sheet_key(shell)) return std::unexpected(edit::MissingSheetRegistration{key, shell});
        }
    }
    return {};
}

// Whether the embedding with the model's anchors describes its map. The
// index built here stays with the model for the stages after the check, and
// for the readers after the commit while nothing it is laid from changes.
Stage check_embedding(const Model& model) {
    if (auto index = model.check_embedding_index(); !index)
        return std::unexpected(edit::InvalidEmbedding{index.error()});
    return {};
}

// Every vertex record names its 0-cell by the cell's smallest dart. Records
// that already do are left alone, and with them the data derived from them.
void canonicalize_vertex_darts(Model& model) {
    std::vector<std::pair<topology::VertexKey, Dart>> representatives;
    for (const auto& [key, vertex] : model.vertices()) {
        const Dart representative = model.cell_representative(vertex.dart, Dim::Zero);
        if (representative != vertex.dart) representatives.emplace_back(key, representative);
    }
    if (representatives.empty()) return;
    auto& vertices = model.edit_vertices();
    for (const auto& [key, dart] : representatives) vertices.get(key)->dart = dart;
}

// The stages of the commit that may fail, in order, over the edited model
// and the transaction's snapshot and log.
Stage run_commit_stages(Model& edited, const TransactionState& state) {
    const Model& snapshot = state.snapshot;
    const auto& events = state.events;
    if (auto map = topology::validate_gmap(edited.topology()); !map) {
        return std::unexpected(edit::InvalidTopology{map.error()});
    }
    // The shells of sheets are found through the embedding index, which the
    // registration checks and the reconciliation build; an embedding that
    // does not describe the map must be reported here rather than end those
    // builds with an internal failure. Reconciliation only removes anchors,
    // which cannot make a valid embedding invalid.
    if (!edited.sheets().empty()) {
        if (auto embedding = check_embedding(edited); !embedding) return embedding;
    }
    if (auto profiles = check_face_profiles(edited); !profiles) return profiles;
    if (auto sheets = check_solid_sheets(edited); !sheets) return sheets;
    if (auto checked = edit::check_event_lineage(edited, snapshot, events); !checked) return checked;
    const auto lineage = edit::TransactionLineage::from_events(edited, snapshot, events);
    auto dropped = edit::reconcile_transaction_attributes(edited, snapshot, events, lineage);
    if (!dropped) return std::unexpected(dropped.error());
    canonicalize_vertex_darts(edited);
    if (auto removals = edit::check_explained_removals(edited, snapshot, events, *dropped); !removals) {
        return removals;
    }
    if (auto embedding = check_embedding(edited); !embedding) return embedding;
    if (auto occupancy = validate_cell_occupancy(edited); !occupancy) {
        return std::unexpected(edit::InvalidCellOccupancy{occupancy.error()});
    }
    // Each record changed above dropped what was read from its kind; the
    // rest, the embedding index just checked included, serves what follows.
    auto policy_events = edit::resolve_policy_events(edited, snapshot, events, lineage);
    return edit::apply_policy_events(edited, snapshot, policy_events, edit::PreservePayload{});
}

}  // namespace

std::expected<void, ModelEditError> Model::commit_active_transaction() {
    auto state = take_transaction();
    VOREL_CHECK(state != nullptr, "an active transaction must exist while committing");
    try {
        if (auto committed = run_commit_stages(*this, *state); !committed) {
            *this = std::move(state->snapshot);
            return committed;
        }
        // What the stages built and nothing changed since is kept.
        static_cast<void>(derived_indexes());
    } catch (...) {
        // A stage that ends in an internal failure may have changed records
        // already; the caller must not see a half-committed model.
        *this = std::move(state->snapshot);
        throw;
    }
    revision_ = state->snapshot.revision() + 1;
    cache_->drop_revision();
    return {};
}

void Model::rollback_transaction() {
    auto state = take_transaction();
    if (state) *this = std::move(state->snapshot);
}

void Model::record_copied_or_derived_attribute(EditKey key, EditKey /*source*/, bool data_copied) {
    // The source names a record of the model copied from, which this model's
    // lineage cannot judge: a record copied without its datum counts as new.
    log_event(data_copied ? EditEvent::copied(key) : EditEvent::created(EditOrigin::fresh(), key));
}

EditKey Model::staged_survivor(EditKey key) const {
    if (!transaction_) return key;
    const auto& events = transaction_->events;
    // The keys met are kept only once a merge is followed: most keys were
    // never merged away.
    std::unordered_set<EditKey> visited;
    while (true) {
        const auto merge = std::ranges::find_if(events, [&key](const EditEvent& event) {
            const auto* merged = event.get_if<MergedEvent>();
            return merged != nullptr && merged->removed == key;
        });
        if (merge == events.end()) return key;
        if (visited.empty()) visited.insert(key);
        const EditKey survivor = merge->get_if<MergedEvent>()->survivor;
        if (!visited.insert(survivor).second) return key;
        key = survivor;
    }
}

topology::FaceKey Model::staged_face_survivor(topology::FaceKey face) const {
    const EditKey survivor = staged_survivor(face);
    const auto* survivor_face = survivor.get_if<topology::FaceKey>();
    return survivor_face != nullptr ? *survivor_face : face;
}

}  // namespace vorel::model
