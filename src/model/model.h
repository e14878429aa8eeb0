#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "geometry/point3.h"
#include "model/derived_cell_indexes.h"
#include "model/edit/model_edit_error.h"
#include "model/merge_selection.h"
#include "model/model_parts.h"
#include "model/once_cell.h"
#include "model/realization_cache.h"
#include "support/slot_map.h"
#include "topology/cell_attrs.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/edit/edit_event.h"
#include "topology/embedding/embedding.h"
#include "topology/embedding/embedding_index.h"
#include "topology/face_attr.h"
#include "topology/gmap.h"

namespace vorel::model {

using topology::Dart;

using VertexStore = support::SlotMap<topology::VertexKey, topology::VertexAttr>;
using EdgeStore = support::SlotMap<topology::EdgeKey, topology::EdgeAttr>;
using ProfileStore = support::SlotMap<topology::ProfileKey, topology::ProfileAttr>;
using FaceStore = support::SlotMap<topology::FaceKey, topology::FaceAttr>;
using SheetStore = support::SlotMap<topology::SheetKey, topology::SheetAttr>;
using SolidStore = support::SlotMap<topology::SolidKey, topology::SolidAttr>;

// Markers naming the 0-, 1- and 2-cells in key lookups.
struct Cell0 {
    using Key = topology::VertexKey;
};
struct Cell1 {
    using Key = topology::EdgeKey;
};
struct Cell2 {
    using Key = topology::FaceKey;
};

struct TransactionState;

namespace edit {
class ModelEdit;
}
namespace views {
class Face;
}

// The store of one topology: the generalized map, one attribute store per
// kind of cell, the embedding of entities on cells and a revision counter.
// That is the persistent state, which a copy carries. Beside it the model
// keeps derived data built on first use (the derived cell indexes, the
// embedding index, a realization cache) and the active transaction; none of
// it is ever copied. Every change of the persistent state through the
// `edit_*` accessors, and every event logged, first drops the derived data
// read from the part it changes (see `ModelParts`); the rest stays.
//
// A model is changed only with exclusive access; readers may share it, and
// the derived data is built at most once per state even then.
class Model {
public:
    // An empty map, six stores holding only their reserved slot 0, an empty
    // embedding, revision 0, nothing derived and no transaction.
    Model();
    // A copy of the persistent state only (see `clone`).
    Model(const Model& other);
    Model& operator=(const Model& other);
    // Moves leave `other` an empty, usable model. They are noexcept so that
    // containers move models rather than copy them (a copy drops the
    // transaction and the derived data); only running out of memory while
    // refilling `other` can end them, and it ends the process.
    Model(Model&& other) noexcept;
    Model& operator=(Model&& other) noexcept;
    ~Model();

    // A copy of the map, every store slot by slot (vacant slots and their
    // queue included, so that keys keep their meaning), the embedding and the
    // revision; no derived data and no transaction, whatever this one holds.
    [[nodiscard]] Model clone() const { return Model(*this); }

    [[nodiscard]] const topology::GMap& topology() const { return topology_; }
    [[nodiscard]] const VertexStore& vertices() const { return vertices_; }
    [[nodiscard]] const EdgeStore& edges() const { return edges_; }
    [[nodiscard]] const ProfileStore& profiles() const { return profiles_; }
    [[nodiscard]] const FaceStore& faces() const { return faces_; }
    [[nodiscard]] const SheetStore& sheets() const { return sheets_; }
    [[nodiscard]] const SolidStore& solids() const { return solids_; }
    [[nodiscard]] const topology::embedding::Embedding& embedding() const { return embedding_; }
    [[nodiscard]] std::uint64_t revision() const { return revision_; }

    // Mutable access to one part of the persistent state for the edit
    // operations; each drops the derived data read from that part before
    // handing it out. What is changed through `edit_topology` is not known
    // dart by dart, so the embedding index is laid afresh after it.
    [[nodiscard]] topology::GMap& edit_topology();
    [[nodiscard]] VertexStore& edit_vertices();
    [[nodiscard]] EdgeStore& edit_edges();
    [[nodiscard]] ProfileStore& edit_profiles();
    [[nodiscard]] FaceStore& edit_faces();
    [[nodiscard]] SheetStore& edit_sheets();
    [[nodiscard]] SolidStore& edit_solids();
    [[nodiscard]] topology::embedding::Embedding& edit_embedding();
    // The map edits that note the darts they change: each is the GMap
    // operation of its name and drops the derived data read from the map,
    // but the embedding index built before stays to be repaired over the
    // cells of those darts when it is next read. A removal of isolated darts
    // renumbers the kept index, the kept face cycles and the kept volume
    // shares alike.
    Dart add_dart();
    void link(std::size_t dim, Dart a, Dart b);
    void unlink(std::size_t dim, Dart dart);
    void set_alpha(std::size_t dim, Dart dart, Dart image);
    topology::DartRenumbering remove_isolated_darts(std::span<const Dart> darts);
    // Gives the record `key` names a fresh datum, in place: no derived data
    // reads record data, so all of it stays. False when no record is live
    // under `key`.
    bool assign_datum(const topology::edit::EditKey& key);
    // Sets the revision (the commit's last step); the derived data stays.
    void set_revision(std::uint64_t revision) { revision_ = revision; }

    // Drops the derived cell indexes, the embedding index and the realization
    // cache (but for the face cycles, which are checked before their next
    // use); the embedding index stays to be repaired, as after any edit.
    // Never fails.
    void invalidate_derived_indexes();
    // Drops the derived data read from any of `changed` and keeps the rest.
    // Never fails.
    void drop_derived(ModelParts changed);
    [[nodiscard]] bool has_derived_indexes() const { return derived_->is_started(); }
    [[nodiscard]] bool has_embedding_index() const { return embedding_index_->is_built(); }
    // Whether the embedding index of an earlier state is kept, for the next
    // build to repair over the darts changed since rather than lay afresh.
    [[nodiscard]] bool has_kept_embedding_index() const;
    // How many times this model built its derived cell indexes or its
    // embedding index: once each per state at most, however many readers.
    [[nodiscard]] std::uint64_t derived_build_count() const { return derived_builds_.load(); }

    // The derived cell indexes, every kind built, kept until the next
    // invalidation. The model's own lookups build only the kind they read.
    [[nodiscard]] const DerivedCellIndexes& derived_indexes() const;
    // The tie-break of `prefer_transaction_key` over the active transaction
    // (none without one), summarised once per model state with the derived
    // cell indexes, which settle their ties with it.
    [[nodiscard]] const std::optional<TransactionKeyOrder>& transaction_key_order() const {
        return derived_->order(*this);
    }
    // One anchor per live vertex (its dart), edge (its dart), face (its
    // seed) and solid (its outer shell's dart), kind by kind in slot order.
    [[nodiscard]] std::vector<topology::embedding::EmbeddedCell> entity_anchors() const;
    // The embedding index of the map, its embedding and its anchors, built on
    // first use: the index of an earlier state repaired where the edits since
    // allow it, else laid afresh. A model whose records do not describe its
    // map is an internal failure.
    [[nodiscard]] const topology::embedding::EmbeddingIndex& embedding_index() const;
    // Whether the embedding with the anchors describes the map: builds the
    // embedding index unless it is built, and keeps it when the build
    // succeeds, so that the readers after a check find it. The build's
    // error otherwise, with nothing kept.
    [[nodiscard]] std::expected<void, topology::embedding::EmbeddingError> check_embedding_index() const;
    [[nodiscard]] RealizationCache& realization_cache() const { return *cache_; }

    // The smallest dart of the dim-cell of `dart`, as
    // `topology().cell_representative` gives it, read from a table labelled
    // once per model state (kept until the next invalidation).
    [[nodiscard]] Dart cell_representative(Dart dart, topology::Dim dim) const;

    // The step of a wire walk from `dart`, as
    // `topology::embedding::turn_where` takes it over this model's map and
    // embedding, with the cut edges read from a table kept per model state.
    [[nodiscard]] std::optional<Dart> turn_where(Dart dart) const;

    // The key registered on the cell whose representative is `dart` (the
    // dart itself is looked up; callers pass the representative).
    template <class Cell>
    [[nodiscard]] std::optional<typename Cell::Key> get_key(Dart dart) const;
    // The record of the vertex registered at the 0-cell representative
    // `dart`, or null when there is none or its key is not live.
    [[nodiscard]] const topology::VertexAttr* get(Cell0, Dart dart) const;
    // The face registered on the 2-cell of `dart`; none is an internal
    // failure "attribute should be in the model".
    [[nodiscard]] topology::FaceKey attribute_unchecked(Cell2, Dart dart) const;
    // The view of the face `key`, not reversed; a key that is not live is an
    // internal failure "face should be in the model". Callers include
    // "model/views/face.h".
    [[nodiscard]] views::Face face_unchecked(topology::FaceKey key) const;
    // The smallest dart of the wire component of `dart`, which names the
    // component's profile; read from a table of the wires of the profiles
    // kept while the map and the embedding stay, else walked.
    [[nodiscard]] Dart wire_smallest(Dart dart) const;
    // The profile registered on the wire component of `dart`.
    [[nodiscard]] std::optional<topology::ProfileKey> profile_key(Dart dart) const;
    // The sheet whose shell holds `dart`.
    [[nodiscard]] std::optional<topology::SheetKey> sheet_key(Dart dart) const;
    // The solid registered on the 3-cell of `dart`.
    [[nodiscard]] std::optional<topology::SolidKey> solid_key(Dart dart) const;

    // The darts of the shell that holds `dart`: its 3-cell, or where a solid
    // owns cut faces inside its volume, the component of the solid's frontier
    // that holds the dart, joined across the cuts. A component traced before
    // is given again while none of the darts its trace read has changed its
    // images or owners since.
    [[nodiscard]] std::vector<Dart> sheet_component_darts(Dart dart) const;

    // The orientation of `target` relative to `seed` within the seed's
    // dim-cell: false when alike, true when opposite, none when the target is
    // not in that cell. Steps along involutions below dim flip it, those
    // above keep it. A dart outside the map is an internal failure.
    [[nodiscard]] std::optional<bool> cell_orientation_from_seed(Dart seed, Dart target, topology::Dim dim) const;
    // The same for every dart at once, indexed by dart: one walk of the cell
    // for callers that ask about many targets.
    [[nodiscard]] std::vector<std::optional<bool>> cell_orientations_from_seed(Dart seed, topology::Dim dim) const;
    // The point (mm) at `dart`: its vertex's point, else the start of the
    // curve of the edge through it; none without either, and none for a line
    // or helix edge, whose curve has no finite start.
    [[nodiscard]] std::optional<geometry::Point3> point_at_dart(Dart dart) const;
    // Drops the derived data read from the embedding, then removes the
    // embedding records of every dart of the 0-cell of `dart`. Logs no event.
    void disown_cell(Dart dart);

    // Which of two keys of one kind that name one cell holds it in the
    // indexes. Outside a transaction the existing key; inside one, the key
    // that the other was merged into so far, else the one that existed
    // before the transaction when only one did, else the one created first
    // (a key without a Created or Copied event counts as created last), the
    // existing key on a tie.
    template <class Key>
    [[nodiscard]] Key prefer_transaction_key(Key existing, Key candidate) const;

    // Starts a transaction: the snapshot becomes a copy of the model as it
    // stands, replacing any earlier transaction without restoring it.
    void start_transaction();
    [[nodiscard]] bool has_active_transaction() const { return transaction_ != nullptr; }
    // The active transaction, or null.
    [[nodiscard]] const TransactionState* active_transaction() const { return transaction_.get(); }
    // Appends `event` to the active transaction's log and drops the derived
    // data whose tie-breaks read the log. Without a transaction an internal
    // failure "model events require an active transaction".
    void log_event(topology::edit::EditEvent event);
    // Takes the active transaction out of the model (the commit's first step),
    // dropping the derived data that read its log.
    [[nodiscard]] std::unique_ptr<TransactionState> take_transaction();

    // Runs `step` with an edit handle over this model inside a transaction:
    // on the step's error the model is rolled back and the error returned; on
    // success the transaction is committed, and a failed commit returns its
    // error converted into the step's error type. An internal failure thrown
    // by the step or the commit restores the snapshot before it propagates. `step` takes a
    // `edit::ModelEdit&` and returns a `std::expected<T, E>` whose `E` can be
    // made from an `edit::ModelEditError`. Defined beside `edit::ModelEdit`
    // in "model/edit/model_edit.h".
    template <class Step>
    [[nodiscard]] auto run_transaction(Step&& step);
    // Validates, reconciles and counts the changes of the active transaction:
    // the map, the registration of face loops and solid shells, the event log
    // and lineage, the embedding and the cell occupancy, then payload data;
    // the revision becomes the snapshot's plus one. Any error, and any
    // internal failure of a stage, restores the snapshot whole. The
    // transaction is over either way. Without one an
    // internal failure "an active transaction must exist while committing".
    [[nodiscard]] std::expected<void, edit::ModelEditError> commit_active_transaction();
    // Replaces the model by the active transaction's snapshot and ends the
    // transaction; without one nothing happens.
    void rollback_transaction();
    // Logs `key`, copied from `source` of another model, as copied with its
    // datum (`data_copied`), or else as created fresh: the source is no key
    // of this model. Without a transaction an internal failure "model events
    // require an active transaction".
    void record_copied_or_derived_attribute(topology::edit::EditKey key, topology::edit::EditKey source,
                                            bool data_copied);
    // Copies the cells of another model's entity into this model's active
    // transaction: fresh darts in selection order linked as in the source,
    // the records whose cells the selection covers (vertices and edges when
    // any dart of their cell is selected, profiles, faces, sheets and solids
    // when their whole orbit is) under new keys with one event each, and the
    // embedding records of the copied darts and owners. Returns the copy of
    // the selection's seed. The source is only read and nothing already in
    // this model is touched. No transaction, or a seed outside the
    // selection, is an internal failure.
    Dart merge(const MergeSelection& selection);
    template <MergeTopology Entity>
    Dart merge(const Entity& entity) {
        return merge(MergeSelection(merge_topology(entity)));
    }
    // The key that `key` has been merged into so far in the active
    // transaction (the key itself without one, or when no merge removes it).
    // A chain that comes back to a key stops before it.
    [[nodiscard]] topology::edit::EditKey staged_survivor(topology::edit::EditKey key) const;
    // The staged survivor of a face, or the face itself when that is not a
    // face key.
    [[nodiscard]] topology::FaceKey staged_face_survivor(topology::FaceKey face) const;

    // Whether `key` is live in the store of its kind.
    template <class Key>
    [[nodiscard]] bool contains(Key key) const;

private:
    friend class DerivedCellIndexes;

    // The embedding index last built and the map changes since, kept to be
    // repaired by the next build.
    struct KeptEmbeddingIndex;

    void reset_derived();
    // Moves a built embedding index into the kept one, to be repaired.
    void keep_built_embedding_index();
    // Drops the kept embedding index, after a change that is not noted.
    void forget_kept_embedding_index();
    // Notes that the images of `dart` under `involutions` (bit i for
    // alpha_i) changed, for the repair of the kept index.
    void note_map_change(Dart dart, std::uint8_t involutions);
    // The embedding index of this state: the kept one repaired when it can
    // be, else one laid afresh, which names the error of a bad state.
    [[nodiscard]] std::expected<topology::embedding::EmbeddingIndex, topology::embedding::EmbeddingError>
    lay_embedding_index() const;
    // The table of the representatives of dim-cells for this state: the
    // kept one of an earlier state repaired over the darts changed since
    // when it can be, else one built afresh.
    [[nodiscard]] std::optional<topology::CellRepresentatives> lay_cell_representatives(topology::Dim dim) const;
    // Moves the built tables of representatives into the kept ones, to be
    // repaired after the map changes.
    void keep_built_representatives();
    // Counts one build of the derived cell indexes (their first kind).
    void count_derived_build() const { ++derived_builds_; }
    // Whether `prefer_transaction_key` keeps the candidate.
    [[nodiscard]] bool prefers_candidate(const topology::edit::EditKey& existing,
                                         const topology::edit::EditKey& candidate) const;

    topology::GMap topology_;
    VertexStore vertices_;
    EdgeStore edges_;
    ProfileStore profiles_;
    FaceStore faces_;
    SheetStore sheets_;
    SolidStore solids_;
    topology::embedding::Embedding embedding_;
    std::uint64_t revision_ = 0;
    std::unique_ptr<DerivedCellIndexes> derived_;
    std::unique_ptr<OnceCell<topology::embedding::EmbeddingIndex>> embedding_index_;
    std::unique_ptr<KeptEmbeddingIndex> kept_index_;
    std::unique_ptr<RealizationCache> cache_;
    std::unique_ptr<TransactionState> transaction_;
    mutable std::atomic<std::uint64_t> derived_builds_{0};
};

// The active transaction of a model: the copy of the model taken when it
// began, and the log of the identity decisions of its edits in call order.
struct TransactionState {
    Model snapshot;
    topology::edit::EventLog events;
};

template <class Cell>
std::optional<typename Cell::Key> Model::get_key(Dart dart) const {
    const auto& indexes = *derived_;
    const auto find_in = [dart](const auto& map) -> std::optional<typename Cell::Key> {
        const auto found = map.find(dart);
        if (found == map.end()) return std::nullopt;
        return found->second;
    };
    if constexpr (std::is_same_v<Cell, Cell0>) {
        return find_in(indexes.vertices(*this));
    } else if constexpr (std::is_same_v<Cell, Cell1>) {
        return find_in(indexes.edges(*this));
    } else {
        static_assert(std::is_same_v<Cell, Cell2>, "key lookups exist for Cell0, Cell1 and Cell2");
        return find_in(indexes.faces(*this));
    }
}

template <class Key>
bool Model::contains(Key key) const {
    if constexpr (std::is_same_v<Key, topology::VertexKey>) {
        return vertices_.contains(key);
    } else if constexpr (std::is_same_v<Key, topology::EdgeKey>) {
        return edges_.contains(key);
    } else if constexpr (std::is_same_v<Key, topology::ProfileKey>) {
        return profiles_.contains(key);
    } else if constexpr (std::is_same_v<Key, topology::FaceKey>) {
        return faces_.contains(key);
    } else if constexpr (std::is_same_v<Key, topology::SheetKey>) {
        return sheets_.contains(key);
    } else {
        static_assert(std::is_same_v<Key, topology::SolidKey>, "a cell key of one of the six kinds");
        return solids_.contains(key);
    }
}

template <class Key>
Key Model::prefer_transaction_key(Key existing, Key candidate) const {
    return prefers_candidate(existing, candidate) ? candidate : existing;
}

}  // namespace vorel::model
