/*
 * Holds a model's map, records and embedding, and keeps the data derived from them in step with
 * edits. The edit methods call `drop_derived` before they change anything: tables already built
 * move to the kept store, and a map edit then notes the darts it changed. The next read repairs a
 * kept table over those notes, or builds afresh when none is kept or the repair declines. Const
 * readers lock the kept store while they lay tables, but the edit methods use it without the lock,
 * so no edit may run beside a read. An open transaction adds a snapshot and an event log.
 */
#include "model/model.h"
#include "model/transaction_key_order.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

#include "model/kept_indexes.h"
#include "model/profile_iterator.h"
#include "support/check.h"
#include "topology/embedding/walk.h"

namespace vorel::model {

using topology::Dim;
using topology::embedding::EmbeddedCell;
using topology::embedding::EmbeddingIndex;
using topology::embedding::EntityOwner;

Model::Model() { reset_derived(); }

// The open transaction and the derived data are not copied: the copy starts with no transaction
// and nothing built.
Model::Model(const Model& other)
    : topology_(other.topology_),
      vertices_(other.vertices_),
      edges_(other.edges_),
      profiles_(other.profiles_),
      faces_(other.faces_),
      sheets_(other.sheets_),
      solids_(other.solids_),
      embedding_(other.embedding_),
      revision_(other.revision_) {
    reset_derived();
}

Model& Model::operator=(const Model& other) {
    // The whole copy is made before anything here changes, so a copy that throws leaves this model
    // as it was. An open transaction of this model is gone afterwards, since the temporary has
    // none.
    if (this != &other) *this = Model(other);
    return *this;
}

Model::Model(Model&& other) noexcept : Model() { *this = std::move(other); }

Model& Model::operator=(Model&& other) noexcept {
    if (this == &other) return *this;
    topology_ = std::exchange(other.topology_, {});
    vertices_ = std::exchange(other.vertices_, {});
    edges_ = std::exchange(other.edges_, {});
    profiles_ = std::exchange(other.profiles_, {});
    faces_ = std::exchange(other.faces_, {});
    sheets_ = std::exchange(other.sheets_, {});
    solids_ = std::exchange(other.solids_, {});
    embedding_ = std::exchange(other.embedding_, {});
    revision_ = std::exchange(other.revision_, 0);
    derived_ = std::move(other.derived_);
    embedding_index_ = std::move(other.embedding_index_);
    kept_index_ = std::move(other.kept_index_);
    cache_ = std::move(other.cache_);
    transaction_ = std::move(other.transaction_);
    derived_builds_.store(other.derived_builds_.exchange(0));
    // The moves above left the source's pointers null; fresh ones make it a usable empty model
    // again.
    other.reset_derived();
    return *this;
}
Model::~Model() = default;

// The other methods dereference these four pointers without a null check, so each constructor and
// each moved-from model has to pass through here.
void Model::reset_derived() {
    derived_ = std::make_unique<DerivedCellIndexes>();
    embedding_index_ = std::make_unique<OnceCell<EmbeddingIndex>>();
    kept_index_ = std::make_unique<KeptEmbeddingIndex>();
    cache_ = std::make_unique<RealizationCache>();
}

void Model::invalidate_derived_indexes() {
    // Both calls must precede the replacements below: they take the built tables out of holders
    // that are about to be destroyed.
    keep_built_embedding_index();
    keep_built_representatives();
    derived_ = std::make_unique<DerivedCellIndexes>();
    embedding_index_ = std::make_unique<OnceCell<EmbeddingIndex>>();
    cache_->drop(ModelParts::all());
}

void Model::drop_derived(ModelParts changed) {
    // Between two reads an edit usually makes many changes: after the first
    // no table is built, and only the log summary outlives it (it reads the
    // log alone).
    if (derived_->is_started() || changed.meets(ModelParts::Log)) {
        // Taken out before the drop, so that the representatives survive it and can be repaired
        // later.
        if (changed.meets(ModelParts::Map)) keep_built_representatives();
        derived_->drop(changed);
    }
    // Stands outside the condition above because the embedding index has a holder of its own,
    // which may be built while `derived_` is not started.
    if (changed.meets(ModelParts::embedding_index())) keep_built_embedding_index();
    cache_->drop(changed);
}

void Model::keep_built_embedding_index() {
    auto built = embedding_index_->take();
    // With nothing newly built, an older kept index stays, and its list of changes goes on growing
    // from where it was.
    if (!built) return;
    // A built index has seen every change so far.
    kept_index_->index = std::move(built);
    kept_index_->changes.clear();
}

void Model::keep_built_representatives() {
    auto& kept = *kept_index_;
    for (const Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
        auto built = derived_->take_representatives(dim);
        if (!built) continue;
        // A built table has seen every change so far.
        const auto at = topology::index_of(dim);
        kept.representatives[at] = std::move(built);
        // This table needs only the seeds noted from now on, so its place is the present end of
        // the list.
        kept.seeds_from[at] = kept.representative_seeds.size();
    }
    // The seeds before those of every kept table serve none.
    std::size_t first = kept.representative_seeds.size();
    // Finds the earliest seed that a kept table still needs. With 10 seeds, one table at place 4
    // and one just taken at place 10, `first` is 4: four seeds are erased and the places become 0
    // and 6. With no table kept, `first` is the length of the list and all seeds go.
    for (std::size_t at = 0; at < 4; ++at) {
        if (kept.representatives[at]) first = std::min(first, kept.seeds_from[at]);
    }
    if (first == 0) return;
    kept.representative_seeds.erase(kept.representative_seeds.begin(),
                                    kept.representative_seeds.begin() + static_cast<std::ptrdiff_t>(first));
    // The place of a table that is not kept may lie before `first`, where the unsigned subtraction
    // would wrap. It becomes 0, which does no harm, as the place is set anew whenever a table is
    // kept.
    for (auto& from : kept.seeds_from) from = from >= first ? from - first : 0;
}

void Model::forget_kept_embedding_index() {
    kept_index_->index.reset();
    kept_index_->changes.clear();
}

bool Model::has_kept_embedding_index() const {
    const std::lock_guard lock(kept_index_->mutex);
    return kept_index_->index.has_value();
}

void Model::note_map_change(Dart dart, std::uint8_t involutions) {
    auto& kept = *kept_index_;
    if (!kept.index) return;
    // The limit is the larger of the constant and the dart count: a map of 100 darts allows 4096
    // noted changes, one of 10000 darts allows 10000. The change after that drops the index and
    // its list together.
    if (kept.changes.size() >= std::max(kept_change_limit, topology_.dart_count())) {
        forget_kept_embedding_index();
        return;
    }
    kept.changes.push_back({dart, involutions});
}

const DerivedCellIndexes& Model::derived_indexes() const {
    derived_->build_all(*this);
    return *derived_;
}

// Changes made through the map itself cannot be noted dart by dart, so nothing kept may be
// repaired over them. `drop_derived` has to run first: it moves built tables into the kept store,
// which the lines after it empty.
topology::GMap& Model::edit_topology() {
    drop_derived(ModelParts::Map);
    forget_kept_embedding_index();
    kept_index_->forget_representatives();
    kept_index_->forget_shells();
    return topology_;
}

Dart Model::add_dart() {
    // Must come before the change is noted: keeping a built index clears the list of changes,
    // which would lose a note made earlier. The other map edits follow the same order.
    drop_derived(ModelParts::Map);
    const Dart dart = topology_.add_dart();
    note_map_change(dart, topology::embedding::DartChange::all_involutions);
    kept_index_->note_seed(dart, topology_.dart_count());
    kept_index_->touch(std::span(&dart, 1));
    return dart;
}

namespace {

// The image of `dart` under alpha_dim, or the dart itself where the map has
// none (the edit that follows fails on it as it always did).
Dart image_before(const topology::GMap& map, std::size_t dim, Dart dart) {
    return dim <= 3 && dart.value < map.dart_count() ? map.alpha(dim, dart) : dart;
}

}  // namespace

void Model::link(std::size_t dim, Dart a, Dart b) {
    drop_derived(ModelParts::Map);
    // The old images are read before the link, since the map may no longer lead to them
    // afterwards. They count as seeds and as touched, because their cells may have changed along
    // with those of `a` and `b`.
    const Dart before_a = image_before(topology_, dim, a);
    const Dart before_b = image_before(topology_, dim, b);
    topology_.link(dim, a, b);
    // One bit per involution: dimension 0 gives 1, dimension 2 gives 4.
    const auto involution = static_cast<std::uint8_t>(1U << dim);
    note_map_change(a, involution);
    note_map_change(b, involution);
    const std::array changed{a, b, before_a, before_b};
    for (const Dart seed : changed) kept_index_->note_seed(seed, topology_.dart_count());
    kept_index_->touch(changed);
}

void Model::unlink(std::size_t dim, Dart dart) {
    drop_derived(ModelParts::Map);
    // Read while the two are still linked; afterwards the map no longer leads from the dart to its
    // partner.
    const Dart partner = topology_.alpha(dim, dart);
    topology_.unlink(dim, dart);
    const auto involution = static_cast<std::uint8_t>(1U << dim);
    note_map_change(dart, involution);
    note_map_change(partner, involution);
    const std::array changed{dart, partner};
    for (const Dart seed : changed) kept_index_->note_seed(seed, topology_.dart_count());
    kept_index_->touch(changed);
}

void Model::set_alpha(std::size_t dim, Dart dart, Dart image) {
    drop_derived(ModelParts::Map);
    const Dart before = image_before(topology_, dim, dart);
    topology_.set_alpha(dim, dart, image);
    // Only `dart` is noted for the index, not `image`: this call sets one direction. A caller that
    // wants a symmetric pair has to set the other direction too. The former image still joins the
    // seeds and the touches below.
    note_map_change(dart, static_cast<std::uint8_t>(1U << dim));
    const std::array changed{dart, before};
    for (const Dart seed : changed) kept_index_->note_seed(seed, topology_.dart_count());
    kept_index_->touch(changed);
}

// Carries most kept data over to the new numbers instead of dropping it. `drop_derived` comes
// first so that a built embedding index is already in the kept store when the renumbering reaches
// it.
topology::DartRenumbering Model::remove_isolated_darts(std::span<const Dart> darts) {
    drop_derived(ModelParts::Map);
    // The kept tables of representatives are dropped rather than renumbered.
    kept_index_->forget_representatives();
    auto renumbering = topology_.remove_isolated_darts(darts);
    kept_index_->renumber_shells(renumbering);
    cache_->face_loops.renumber(renumbering);
    cache_->face_volumes.renumber(renumbering);
    auto& kept = *kept_index_;
    if (kept.index) {
        // The index and its pending changes have to use the same numbers, or a later repair would
        // look at the wrong darts. Changes of removed darts are left out, and the rest keep their
        // order.
        kept.index->renumber(renumbering);
        std::vector<topology::embedding::DartChange> changes;
        changes.reserve(kept.changes.size());
        for (const auto& change : kept.changes) {
            if (const auto dart = renumbering(change.dart)) changes.push_back({*dart, change.involutions});
        }
        kept.changes = std::move(changes);
    }
    return renumbering;
}
// What was derived from this store is dropped before the reference is handed out. A write through
// an old reference, after a read has built a table again, would leave that table stale, so the
// store should be fetched anew for each round of edits. The accessors below work alike.
VertexStore& Model::edit_vertices() {
    drop_derived(ModelParts::Vertices);
    return vertices_;
}
EdgeStore& Model::edit_edges() {
    drop_derived(ModelParts::Edges);
    return edges_;
}
ProfileStore& Model::edit_profiles() {
    drop_derived(ModelParts::Profiles);
    return profiles_;
}
FaceStore& Model::edit_faces() {
    drop_derived(ModelParts::Faces);
    return faces_;
}
SheetStore& Model::edit_sheets() {
    drop_derived(ModelParts::Sheets);
    return sheets_;
}
SolidStore& Model::edit_solids() {
    drop_derived(ModelParts::Solids);
    return solids_;
}
topology::embedding::Embedding& Model::edit_embedding() {
    drop_derived(ModelParts::Embedding);
    return embedding_;
}

// Gives the record a default datum in place of one it may already have, and returns false when the
// key names no record. It writes to the record directly, so no derived data is dropped.
bool Model::assign_datum(const topology::edit::EditKey& key) {
    return std::visit(
        [this](const auto& k) {
            using Key = std::remove_cvref_t<decltype(k)>;
            // For each key type one return remains, which makes the result a pointer to that
            // store's own record type.
            auto* record = [&]() {
                if constexpr (std::is_same_v<Key, topology::VertexKey>) return vertices_.get(k);
                if constexpr (std::is_same_v<Key, topology::EdgeKey>) return edges_.get(k);
                if constexpr (std::is_same_v<Key, topology::ProfileKey>) return profiles_.get(k);
                if constexpr (std::is_same_v<Key, topology::FaceKey>) return faces_.get(k);
                if constexpr (std::is_same_v<Key, topology::SheetKey>) return sheets_.get(k);
                if constexpr (std::is_same_v<Key, topology::SolidKey>) return solids_.get(k);
            }();
            if (record == nullptr) return false;
            record->data.emplace();
            return true;
        },
        key.value);
}

namespace {

// The faces that a merge of the open transaction `transaction` has removed;
// none without one.
std::unordered_set<topology::FaceKey> faces_merged_away(const TransactionState* transaction) {
    std::unordered_set<topology::FaceKey> faces;
    if (transaction == nullptr) return faces;
    for (const auto& event : transaction->events) {
        const auto* merged = event.get_if<topology::edit::MergedEvent>();
        if (merged == nullptr) continue;
        if (const auto* face = merged->removed.get_if<topology::FaceKey>()) faces.insert(*face);
    }
    return faces;
}

}  // namespace

// Lists one anchor per record, by ascending dimension; profiles and sheets give none. The reserved
// size also counts faces that are passed over below, so it is an upper bound.
std::vector<EmbeddedCell> Model::entity_anchors() const {
    std::vector<EmbeddedCell> anchors;
    anchors.reserve(vertices_.size() + edges_.size() + faces_.size() + solids_.size());
    for (const auto& [key, vertex] : vertices_) anchors.push_back({Dim::Zero, vertex.dart, EntityOwner::vertex(key)});
    for (const auto& [key, edge] : edges_) anchors.push_back({Dim::One, edge.dart, EntityOwner::edge(key)});
    // A face merged away in the open transaction keeps its record until the
    // commit drops it, but its region has joined its survivor's: anchored,
    // it would claim that region whenever its slot comes first.
    const auto absorbed = faces_merged_away(active_transaction());
    for (const auto& [key, face] : faces_) {
        if (absorbed.contains(key)) continue;
        anchors.push_back({Dim::Two, face.seed(), EntityOwner::face(key)});
    }
    for (const auto& [key, solid] : solids_) {
        anchors.push_back({Dim::Three, solid.outer_shell, EntityOwner::solid(key)});
    }
    return anchors;
}

// Repairs the kept index over the noted changes, or lays a new one; only the fresh build can
// return an error. The kept index is used up either way, and the store gets one again when an edit
// follows a finished build.
std::expected<EmbeddingIndex, topology::embedding::EmbeddingError> Model::lay_embedding_index() const {
    std::optional<EmbeddingIndex> kept;
    std::vector<topology::embedding::DartChange> changes;
    {
        const std::lock_guard lock(kept_index_->mutex);
        // Index and changes leave the store together, so this call owns both and can run the
        // repair without holding the lock, and no second caller repairs the same index.
        kept = std::exchange(kept_index_->index, std::nullopt);
        changes = std::exchange(kept_index_->changes, {});
    }
    const auto anchors = entity_anchors();
    const bool repaired = kept && kept->repair(topology_, embedding_, anchors, changes);
    {
        // The kept shells read owners: those that changed are touched, and
        // an index laid afresh may differ anywhere.
        const std::lock_guard lock(kept_index_->mutex);
        if (repaired) {
            kept_index_->touch(kept->reowned());
        } else {
            kept_index_->forget_shells();
        }
    }
    if (repaired) return std::move(*kept);
    return EmbeddingIndex::build_with_anchors(topology_, embedding_, anchors);
}

// Lays the index if it is not built yet and returns a failure as a value, so a caller can refuse
// the model. On success the index goes into the cell, and later reads need not lay it again.
std::expected<void, topology::embedding::EmbeddingError> Model::check_embedding_index() const {
    if (embedding_index_->is_built()) return {};
    auto index = lay_embedding_index();
    if (!index) return std::unexpected(index.error());
    static_cast<void>(embedding_index_->get_or_init([&] {
        // Counted inside the callback, so the count rises only when this index is the one stored.
        ++derived_builds_;
        return std::move(*index);
    }));
    return {};
}

// Here a labelling that does not fit the map is an internal failure; where that can happen,
// `check_embedding_index` has to be asked first.
const EmbeddingIndex& Model::embedding_index() const {
    return embedding_index_->get_or_init([this] {
        ++derived_builds_;
        auto index = lay_embedding_index();
        if (!index) {
            support::fail("a committed model's labelling should describe its own map: " + index.error().debug());
        }
        return std::move(*index);
    });
}

std::optional<topology::CellRepresentatives> Model::lay_cell_representatives(Dim dim) const {
    std::optional<topology::CellRepresentatives> kept;
    std::vector<Dart> seeds;
    {
        const std::lock_guard lock(kept_index_->mutex);
        auto& store = *kept_index_;
        const auto at = topology::index_of(dim);
        kept = std::exchange(store.representatives[at], std::nullopt);
        if (kept) {
            // Only the seeds from this table's place onward matter to it: with 9 seeds and place
            // 6, the last three are copied. The copy lets the repair run after the lock is
            // released.
            const auto from = store.representative_seeds.begin() + static_cast<std::ptrdiff_t>(store.seeds_from[at]);
            seeds.assign(from, store.representative_seeds.end());
        }
        // Once the last kept table has been taken, no table needs the seeds any more.
        if (!store.keeps_representatives()) store.representative_seeds.clear();
    }
    if (kept && kept->repair(topology_, dim, seeds)) return kept;
    return topology::CellRepresentatives::build(topology_, dim);
}

Dart Model::cell_representative(Dart dart, Dim dim) const {
    const auto& table = derived_->representatives(*this, dim);
    // Outside the table, or without one, the walk gives the answer or the
    // failure it always gave.
    if (!table || dart.value >= table->size()) return topology_.cell_representative(dart, dim);
    return table->of(dart);
}

std::optional<Dart> Model::turn_where(Dart dart) const {
    // The table holds a flag per dart that answers whether the dart's 1-cell is embedded. Without
    // the table the walk asks the embedding itself.
    const auto& cuts = derived_->cut_edges(*this);
    if (!cuts) return topology::embedding::turn_where(topology_, embedding_, dart);
    return topology::embedding::turn_where_by(topology_, dart, [&](Dart reached) {
        // A dart outside the table fails in the walk as it always did.
        if (reached.value >= cuts->size()) {
            return topology::embedding::is_embedded_cell(topology_, embedding_.cells[1], reached);
        }
        return static_cast<bool>((*cuts)[reached.value]);
    });
}

// Null both for a dart without a key and for a key without a record.
const topology::VertexAttr* Model::get(Cell0, Dart dart) const {
    const auto key = get_key<Cell0>(dart);
    return key ? vertices_.get(*key) : nullptr;
}

// For callers that know the face is registered: a missing key fails the check instead of being
// returned as none.
topology::FaceKey Model::attribute_unchecked(Cell2, Dart dart) const {
    const auto key = get_key<Cell2>(cell_representative(dart, Dim::Two));
    VOREL_CHECK(key.has_value(), "attribute should be in the model");
    return *key;
}

Dart Model::wire_smallest(Dart dart) const {
    // A dart outside the map fails in the walk, before anything is built.
    if (dart.value >= topology_.dart_count()) static_cast<void>(ProfileIterator::component(*this, dart));
    return derived_->wire_smallest(*this, dart);
}

// Profiles are indexed by the smallest dart of their wire, so the given dart is first replaced by
// that one. A wire without a profile gives none.
std::optional<topology::ProfileKey> Model::profile_key(Dart dart) const {
    const Dart smallest = wire_smallest(dart);
    const auto& profiles = derived_->profiles(*this);
    const auto found = profiles.find(smallest);
    if (found == profiles.end()) return std::nullopt;
    return found->second;
}

std::optional<topology::SheetKey> Model::sheet_key(Dart dart) const {
    const auto& sheets = derived_->sheets(*this);
    // A dart past the end of the table gives none, not a failure.
    if (dart.value >= sheets.size()) return std::nullopt;
    return sheets[dart.value];
}

// Solids are indexed by the representative of their 3-cell; a cell without an entry gives none.
std::optional<topology::SolidKey> Model::solid_key(Dart dart) const {
    const Dart representative = cell_representative(dart, Dim::Three);
    const auto& solids = derived_->solids(*this);
    const auto found = solids.find(representative);
    if (found == solids.end()) return std::nullopt;
    return found->second;
}

void Model::start_transaction() {
    // The state is complete before it replaces the old pointer, so a clone that throws leaves the
    // transaction as it was. A transaction already open is discarded with its snapshot and log.
    auto state = std::make_unique<TransactionState>(TransactionState{clone(), {}});
    transaction_ = std::move(state);
}

// Without a transaction there is no log to compare by, and the existing key stays. Otherwise the
// order is set up from the log and the snapshot on each call, so events logged meanwhile count.
bool Model::prefers_candidate(const topology::edit::EditKey& existing, const topology::edit::EditKey& candidate) const {
    if (!transaction_) return false;
    return TransactionKeyOrder(transaction_->events, transaction_->snapshot).prefers_candidate(existing, candidate);
}

void Model::log_event(topology::edit::EditEvent event) {
    VOREL_CHECK(transaction_ != nullptr, "model events require an active transaction");
    // Merges and creations decide which key the indexes prefer.
    drop_derived(ModelParts::Log);
    transaction_->events.push_back(std::move(event));
}

// Ends the transaction without deciding its outcome: the caller receives the snapshot and the log,
// and the model has no open transaction afterwards. Null when none was open.
std::unique_ptr<TransactionState> Model::take_transaction() {
    // Without the log the indexes fall back to the existing key.
    if (transaction_) drop_derived(ModelParts::Log);
    return std::move(transaction_);
}

}  // namespace vorel::model
