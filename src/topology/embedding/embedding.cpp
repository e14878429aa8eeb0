/*
 * Edits, lists and copies the records that tie a dart of a cell to its owner. The edits act
 * directly on the four ordered maps, while the filtering, copying and survival steps run over the
 * flat list from records() and so follow its order. Only surviving_records walks cells through the
 * map; elsewhere darts are compared by value, so two darts of one cell count as separate records.
 */
#include "topology/embedding/embedding.h"

#include <optional>

#include "topology/gmap.h"

namespace vorel::topology::embedding {
namespace {

template <class Key>
std::optional<EntityOwner> mapped(const std::unordered_map<Key, Key>& keys, const Key& key) {
    const auto found = keys.find(key);
    if (found == keys.end()) return std::nullopt;
    return EntityOwner{found->second};
}

// The key's type selects the map, so an owner keeps its kind. A key without an entry gives
// nullopt, which makes extend_remapped skip the record.
std::optional<EntityOwner> remapped_owner(const EntityOwner& owner, const OwnerKeyMaps& maps) {
    struct Visitor {
        const OwnerKeyMaps& maps;
        std::optional<EntityOwner> operator()(const VertexKey& k) const { return mapped(maps.vertices, k); }
        std::optional<EntityOwner> operator()(const EdgeKey& k) const { return mapped(maps.edges, k); }
        std::optional<EntityOwner> operator()(const FaceKey& k) const { return mapped(maps.faces, k); }
        std::optional<EntityOwner> operator()(const SolidKey& k) const { return mapped(maps.solids, k); }
    };
    return std::visit(Visitor{maps}, owner.key);
}

}  // namespace

std::vector<EmbeddedCell> Embedding::records() const {
    std::vector<EmbeddedCell> all;
    for (std::size_t dim = 0; dim < cells.size(); ++dim) {
        for (const auto& [dart, owner] : cells[dim]) all.push_back({dim_from_index(dim), dart, owner});
    }
    return all;
}

std::vector<EmbeddedCell> Embedding::records_of(const EntityOwner& owner) const {
    std::vector<EmbeddedCell> owned;
    for (const auto& record : records()) {
        if (record.owner == owner) owned.push_back(record);
    }
    return owned;
}

void Embedding::disown(const EntityOwner& owner) {
    for (auto& map : cells) {
        std::erase_if(map, [&owner](const auto& entry) { return entry.second == owner; });
    }
}

// Only the owners change, so the dart order of the maps holds. Records that new_owner already had
// stay, and the two sets can no longer be told apart.
void Embedding::retarget(const EntityOwner& old_owner, const EntityOwner& new_owner) {
    for (auto& map : cells) {
        for (auto& [dart, owner] : map) {
            if (owner == old_owner) owner = new_owner;
        }
    }
}

void Embedding::extend_remapped(const Embedding& other, const std::unordered_map<Dart, Dart>& dart_remap,
                                const OwnerKeyMaps& key_maps) {
    for (const auto& record : other.records()) {
        const auto dart = dart_remap.find(record.dart);
        if (dart == dart_remap.end()) continue;
        const auto owner = remapped_owner(record.owner, key_maps);
        if (!owner) continue;
        // When two source darts of one dimension map to the same dart, the later record wins: with
        // 2 and 5 both mapped to 9, the owner from 5 stays.
        cells[index_of(record.dimension)].insert_or_assign(dart->second, *owner);
    }
}

std::vector<EmbeddedCell> Embedding::surviving_records(const GMap& map, const std::unordered_set<Dart>& removed) const {
    std::vector<EmbeddedCell> surviving;
    OrbitMarks marks;
    for (const auto& record : records()) {
        // The walk starts at the recorded dart, so a record whose dart survives keeps it. If the
        // cell lists 4, 7, 2 and both 4 and 7 are removed, the record moves to 2.
        for (Dart dart : map.cell(record.dart, record.dimension, marks)) {
            if (removed.contains(dart)) continue;
            surviving.push_back({record.dimension, dart, record.owner});
            break;
        }
    }
    return surviving;
}

}  // namespace vorel::topology::embedding
