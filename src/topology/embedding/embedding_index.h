#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/embedding/embedding.h"
#include "topology/embedding/embedding_error.h"
#include "topology/embedding/entity_owner.h"
#include "topology/orbit_iterator.h"

namespace vorel::topology {
class GMap;
struct DartRenumbering;
}  // namespace vorel::topology

namespace vorel::topology::embedding {

// A dart of a map whose images changed since an index was laid: bit i of
// `involutions` for a changed alpha_i. A dart added to the map has all four.
struct DartChange {
    static constexpr std::uint8_t all_involutions = 0b1111;

    Dart dart;
    std::uint8_t involutions = 0;

    friend bool operator==(const DartChange&, const DartChange&) = default;
};

// Derived from a map, its embedding and the anchors of its entities: per
// dimension, the owner of every dart of every anchored or owned cell, so that
// walks learn in constant time which entity holds the cell through a dart.
// It keeps what it was laid from, so that after edits `repair` can bring it
// up to date by walking only the cells the edits can have changed.
class EmbeddingIndex {
public:
    // Lays down the anchors (one per registered vertex, edge, face and solid,
    // at the owner's own dimension) in order, then the embedding's records
    // in record order, walking each one's whole cell. Anchors never fail on
    // each other: where two share a cell, the first keeps it. A record must
    // lie below its owner and may claim only darts that nobody else holds.
    // Errors: DanglingRecord for a dart outside the map, OwnerNotAboveCell,
    // ConflictingOwnership; the first one ends the build.
    [[nodiscard]] static std::expected<EmbeddingIndex, EmbeddingError> build_with_anchors(
        const GMap& map, const Embedding& embedding, std::span<const EmbeddedCell> anchors);

    // Brings an index laid from an earlier state of `map` up to date with
    // the map, `embedding` and `anchors` as they are now, so that it answers
    // exactly as `build_with_anchors` would. `changes` must name every dart
    // whose involution images changed since the index was laid or last
    // repaired (every dart added among them); the map may not have lost
    // darts since (see `renumber`). Only the cells through changed darts and
    // through anchors and records that differ from those laid are walked
    // again: a cell whose darts kept their images is a cell of the earlier
    // map too. False when the repair cannot answer for the build: anchors
    // of one dimension not in ascending owner slot (the order that makes
    // "first anchor" and "lowest slot" agree), or an anchor or record the
    // build would reject. The index is then unusable and must be laid
    // afresh, which also names the error.
    [[nodiscard]] bool repair(const GMap& map, const Embedding& embedding, std::span<const EmbeddedCell> anchors,
                              std::span<const DartChange> changes);

    // The darts whose owner in some dimension the last `repair` changed (a
    // dart added since the index was laid among them when it gained one),
    // each once. Empty before any repair.
    [[nodiscard]] std::span<const Dart> reowned() const { return reowned_; }

    // Follows a removal of isolated darts from the map the index was laid
    // from: every dart takes its new number, and the removed darts' cells
    // (each one dart alone) go with the anchors and records laid on them.
    void renumber(const DartRenumbering& renumbering);

    // The owner of the dim-cell through `dart`, or none.
    [[nodiscard]] std::optional<EntityOwner> owner(Dim dim, Dart dart) const {
        const auto& owners = owners_[index_of(dim)];
        return dart.value < owners.size() ? owners[dart.value] : std::nullopt;
    }
    // How many darts have an owner in dimension `dim`.
    [[nodiscard]] std::size_t owned_count(Dim dim) const;
    [[nodiscard]] bool empty() const;

private:
    using OwnerColumn = std::vector<std::optional<EntityOwner>>;
    using AnchorList = std::vector<std::pair<Dart, EntityOwner>>;

    // Lays the owner of the dim-cell through `seed` from the anchors and
    // records on its darts, unless an earlier call of this repair did;
    // false when the build would find two owners for it.
    bool relay_cell(const GMap& map, std::size_t dim, Dart seed);
    // Updates the laid anchors of one dimension to `laid`, pushing the darts
    // of every anchor that differs onto `dirty`.
    void update_anchors(std::size_t dim, AnchorList laid, std::vector<Dart>& dirty);
    // Updates the laid records of one dimension to `records`, pushing the
    // darts of every record that differs onto `dirty`; false when a new
    // record is one the build would reject.
    bool update_records(std::size_t dim, const std::map<Dart, EntityOwner>& records, std::size_t dart_count,
                        std::vector<Dart>& dirty);

    std::array<OwnerColumn, 4> owners_;
    // What the index was laid from: per dimension the anchors in their
    // order, the lowest-slot anchor on each dart, and the records.
    std::array<AnchorList, 4> anchors_;
    std::array<OwnerColumn, 4> anchor_at_;
    Embedding records_;
    // Whether the anchors of each dimension came in ascending owner slot.
    bool repairable_ = true;
    // Scratch of `repair`: the darts whose cell it laid, stamped per pass.
    std::vector<std::uint32_t> relaid_;
    std::uint32_t relay_pass_ = 0;
    // What the last repair changed (see `reowned`), and the last pass that
    // listed each dart there.
    std::vector<Dart> reowned_;
    std::vector<std::uint32_t> reowned_pass_;
    std::uint32_t repair_pass_ = 0;
};

}  // namespace vorel::topology::embedding
