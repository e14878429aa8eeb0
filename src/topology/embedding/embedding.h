#pragma once

#include <array>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::topology {
class GMap;
}

namespace vorel::topology::embedding {

// One record of an embedding: a cell of `dimension`, named by one of its
// darts, and its owner.
struct EmbeddedCell {
    Dim dimension = Dim::Zero;
    Dart dart;
    EntityOwner owner;

    friend bool operator==(const EmbeddedCell&, const EmbeddedCell&) = default;
};

// How the keys of another model map to this model's keys when its records
// are copied in.
struct OwnerKeyMaps {
    std::unordered_map<VertexKey, VertexKey> vertices;
    std::unordered_map<EdgeKey, EdgeKey> edges;
    std::unordered_map<FaceKey, FaceKey> faces;
    std::unordered_map<SolidKey, SolidKey> solids;
};

// The cells that entities own besides their own: the cut edges and their
// vertices inside a face, the seam and poles of a face that covers a closed
// surface alone, the cut faces inside a solid. Per dimension, an ordered map
// from a dart of the cell (its representative when the edits record it) to
// the owner. Every use walks the whole cell, so any dart of it names it.
struct Embedding {
    std::array<std::map<Dart, EntityOwner>, 4> cells;

    friend bool operator==(const Embedding&, const Embedding&) = default;

    // All records, dimension 0 first, darts ascending within a dimension.
    [[nodiscard]] std::vector<EmbeddedCell> records() const;
    // The records of `owner`, in record order.
    [[nodiscard]] std::vector<EmbeddedCell> records_of(const EntityOwner& owner) const;
    // Removes every record of `owner`, in all dimensions.
    void disown(const EntityOwner& owner);
    // Gives every record of `old_owner` to `new_owner`, in all dimensions.
    void retarget(const EntityOwner& old_owner, const EntityOwner& new_owner);
    // Copies the records of `other` whose dart is in `dart_remap` and whose
    // owner's key is in the key map of its kind, at the mapped dart (as it
    // is, not its representative) with the mapped key, replacing a record
    // already there; the other records are skipped.
    void extend_remapped(const Embedding& other, const std::unordered_map<Dart, Dart>& dart_remap,
                         const OwnerKeyMaps& key_maps);
    // The records as they stand once the darts of `removed` are gone: each
    // moved to the first dart of its cell, breadth-first from the recorded
    // dart, that is not removed, and dropped when its whole cell is removed.
    // In record order; the darts must be darts of `map`.
    [[nodiscard]] std::vector<EmbeddedCell> surviving_records(const GMap& map,
                                                              const std::unordered_set<Dart>& removed) const;
};

}  // namespace vorel::topology::embedding
