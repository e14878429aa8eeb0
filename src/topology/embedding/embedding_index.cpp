#include "topology/embedding/embedding_index.h"

#include <algorithm>

#include "topology/gmap.h"
#include "topology/orbit_iterator.h"

namespace vorel::topology::embedding {
namespace {

// The slot of an owner's key in the store of its kind.
std::uint32_t slot_of(const EntityOwner& owner) {
    return std::visit([](const auto& key) { return key.index; }, owner.key);
}

// Whether `candidate` goes before the anchor already held on a dart: there
// is none, or its slot is lower.
bool comes_first(const EntityOwner& candidate, const std::optional<EntityOwner>& held) {
    return !held || slot_of(candidate) < slot_of(*held);
}

// Lists the dim-cell of `seed` in `cell` breadth first, in the order of
// `GMap::cell` (the involutions other than alpha_dim, ascending), with the
// list itself as the queue, over the thread's marks: a walk costs its
// cell's size rather than the map's.
void list_cell(const GMap& map, Dart seed, std::size_t dim, std::vector<Dart>& cell) {
    thread_local OrbitMarks marks;
    cell.clear();
    marks.begin_walk(map.dart_count());
    static_cast<void>(marks.mark(seed));
    cell.push_back(seed);
    for (std::size_t head = 0; head < cell.size(); ++head) {
        const Dart dart = cell[head];
        for (std::size_t involution = 0; involution < 4; ++involution) {
            if (involution == dim) continue;
            const Dart image = map.alpha(involution, dart);
            if (marks.mark(image)) cell.push_back(image);
        }
    }
}

}  // namespace

std::expected<EmbeddingIndex, EmbeddingError> EmbeddingIndex::build_with_anchors(
    const GMap& map, const Embedding& embedding, std::span<const EmbeddedCell> anchors) {
    EmbeddingIndex index;
    const std::size_t dart_count = map.dart_count();
    for (auto& owners : index.owners_) owners.resize(dart_count);
    for (auto& at : index.anchor_at_) at.resize(dart_count);
    // One list for all the walks, so each costs its cell's size only.
    std::vector<Dart> cell;
    const auto lay_down = [&](const EmbeddedCell& item, bool is_anchor) -> std::expected<void, EmbeddingError> {
        if (item.dart.value >= dart_count) return std::unexpected(EmbeddingError::dangling(item.dimension, item.dart));
        const auto owner_dim = index_of(item.owner.dimension());
        const auto cell_dim = index_of(item.dimension);
        const bool placed = is_anchor ? owner_dim == cell_dim : owner_dim > cell_dim;
        if (!placed) return std::unexpected(EmbeddingError::not_above(item.dimension, item.dart, item.owner));
        auto& owners = index.owners_[cell_dim];
        list_cell(map, item.dart, cell_dim, cell);
        for (Dart dart : cell) {
            auto& held = owners[dart.value];
            if (!held) {
                held = item.owner;
                continue;
            }
            if (*held == item.owner) continue;
            // Where two registered entities share a cell the first anchor
            // keeps it; the commit's reconciliation settles such sharing.
            if (is_anchor) continue;
            return std::unexpected(EmbeddingError::conflict(item.dimension, dart, *held, item.owner));
        }
        return {};
    };
    for (const auto& anchor : anchors) {
        if (auto laid = lay_down(anchor, true); !laid) return std::unexpected(laid.error());
        const auto dim = index_of(anchor.dimension);
        auto& laid_anchors = index.anchors_[dim];
        if (!laid_anchors.empty() && slot_of(laid_anchors.back().second) >= slot_of(anchor.owner)) {
            index.repairable_ = false;
        }
        laid_anchors.emplace_back(anchor.dart, anchor.owner);
        auto& at = index.anchor_at_[dim][anchor.dart.value];
        if (comes_first(anchor.owner, at)) at = anchor.owner;
    }
    for (const auto& record : embedding.records()) {
        if (auto laid = lay_down(record, false); !laid) return std::unexpected(laid.error());
    }
    index.records_ = embedding;
    return index;
}

bool EmbeddingIndex::repair(const GMap& map, const Embedding& embedding, std::span<const EmbeddedCell> anchors,
                            std::span<const DartChange> changes) {
    reowned_.clear();
    if (!repairable_) return false;
    const std::size_t dart_count = map.dart_count();
    const std::size_t laid_count = owners_[0].size();
    if (dart_count < laid_count) return false;
    for (auto& owners : owners_) owners.resize(dart_count);
    for (auto& at : anchor_at_) at.resize(dart_count);
    if (reowned_pass_.size() < dart_count) reowned_pass_.resize(dart_count, 0);
    if (++repair_pass_ == 0) {
        std::ranges::fill(reowned_pass_, 0U);
        repair_pass_ = 1;
    }

    // The darts whose cells may hold another owner now, per dimension. A
    // dim-cell changes only through a dart whose image under an involution
    // other than alpha_dim changed.
    std::array<std::vector<Dart>, 4> dirty;
    for (std::size_t dim = 0; dim < 4; ++dim) {
        const auto across = static_cast<std::uint8_t>(1U << dim);
        for (const auto& change : changes) {
            if (change.dart.value < dart_count && (change.involutions & ~across) != 0)
                dirty[dim].push_back(change.dart);
        }
        for (std::size_t d = laid_count; d < dart_count; ++d) dirty[dim].push_back(Dart{d});
    }

    std::array<AnchorList, 4> laid;
    std::array<std::size_t, 4> counts{};
    for (const auto& anchor : anchors) ++counts[index_of(anchor.dimension)];
    for (std::size_t dim = 0; dim < 4; ++dim) laid[dim].reserve(counts[dim]);
    for (const auto& anchor : anchors) {
        const auto dim = index_of(anchor.dimension);
        if (anchor.dart.value >= dart_count || index_of(anchor.owner.dimension()) != dim) return false;
        if (!laid[dim].empty() && slot_of(laid[dim].back().second) >= slot_of(anchor.owner)) return false;
        laid[dim].emplace_back(anchor.dart, anchor.owner);
    }
    for (std::size_t dim = 0; dim < 4; ++dim) {
        update_anchors(dim, std::move(laid[dim]), dirty[dim]);
        if (!update_records(dim, embedding.cells[dim], dart_count, dirty[dim])) return false;
    }

    if (relaid_.size() < dart_count) relaid_.resize(dart_count, 0);
    for (std::size_t dim = 0; dim < 4; ++dim) {
        if (dirty[dim].empty()) continue;
        // A new pass for each dimension; stamps of earlier passes read as
        // not laid, and a wrapped counter clears them once.
        if (++relay_pass_ == 0) {
            std::ranges::fill(relaid_, 0U);
            relay_pass_ = 1;
        }
        for (Dart seed : dirty[dim]) {
            if (!relay_cell(map, dim, seed)) return false;
        }
    }
    return true;
}

void EmbeddingIndex::update_anchors(std::size_t dim, AnchorList laid, std::vector<Dart>& dirty) {
    auto& kept = anchors_[dim];
    if (kept == laid) return;
    auto& at = anchor_at_[dim];
    // Darts that lost the anchor they held: the lowest slot among the anchors
    // left on them is found once all changes are in.
    std::vector<Dart> lost;
    const auto drop = [&](const std::pair<Dart, EntityOwner>& anchor) {
        dirty.push_back(anchor.first);
        if (at[anchor.first.value] != anchor.second) return;
        at[anchor.first.value].reset();
        lost.push_back(anchor.first);
    };
    const auto add = [&](const std::pair<Dart, EntityOwner>& anchor) {
        dirty.push_back(anchor.first);
        auto& held = at[anchor.first.value];
        if (comes_first(anchor.second, held)) held = anchor.second;
    };
    // Both lists ascend by slot, so one merge pairs the anchors of a slot.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < kept.size() || j < laid.size()) {
        if (j == laid.size() || (i < kept.size() && slot_of(kept[i].second) < slot_of(laid[j].second))) {
            drop(kept[i++]);
        } else if (i == kept.size() || slot_of(laid[j].second) < slot_of(kept[i].second)) {
            add(laid[j++]);
        } else {
            if (kept[i] != laid[j]) {
                drop(kept[i]);
                add(laid[j]);
            }
            ++i;
            ++j;
        }
    }
    if (!lost.empty()) {
        std::ranges::sort(lost);
        for (const auto& [dart, owner] : laid) {
            if (!std::ranges::binary_search(lost, dart)) continue;
            auto& held = at[dart.value];
            if (comes_first(owner, held)) held = owner;
        }
    }
    kept = std::move(laid);
}

bool EmbeddingIndex::update_records(std::size_t dim, const std::map<Dart, EntityOwner>& records, std::size_t dart_count,
                                    std::vector<Dart>& dirty) {
    auto& kept = records_.cells[dim];
    if (kept == records) return true;
    const auto accepted = [&](const std::pair<const Dart, EntityOwner>& record) {
        return record.first.value < dart_count && index_of(record.second.dimension()) > dim;
    };
    auto old_record = kept.begin();
    auto new_record = records.begin();
    while (old_record != kept.end() || new_record != records.end()) {
        if (new_record == records.end() || (old_record != kept.end() && old_record->first < new_record->first)) {
            dirty.push_back(old_record->first);
            ++old_record;
        } else if (old_record == kept.end() || new_record->first < old_record->first) {
            if (!accepted(*new_record)) return false;
            dirty.push_back(new_record->first);
            ++new_record;
        } else {
            if (old_record->second != new_record->second) {
                if (!accepted(*new_record)) return false;
                dirty.push_back(new_record->first);
            }
            ++old_record;
            ++new_record;
        }
    }
    kept = records;
    return true;
}

bool EmbeddingIndex::relay_cell(const GMap& map, std::size_t dim, Dart seed) {
    if (relaid_[seed.value] == relay_pass_) return true;
    thread_local std::vector<Dart> cell;
    thread_local std::vector<std::pair<Dart, EntityOwner>> recorded;
    list_cell(map, seed, dim, cell);
    recorded.clear();
    std::optional<EntityOwner> anchor;
    const auto& records = records_.cells[dim];
    for (Dart dart : cell) {
        relaid_[dart.value] = relay_pass_;
        const auto& at = anchor_at_[dim][dart.value];
        if (at && comes_first(*at, anchor)) anchor = at;
        if (records.empty()) continue;
        if (const auto found = records.find(dart); found != records.end()) recorded.emplace_back(*found);
    }
    // The build lays the first anchor, then the records in dart order: the
    // first of them claims a cell no anchor holds, and every other must name
    // the same owner.
    std::optional<EntityOwner> owner = anchor;
    std::ranges::sort(recorded, {}, &std::pair<Dart, EntityOwner>::first);
    for (const auto& [dart, claimant] : recorded) {
        if (!owner) owner = claimant;
        if (*owner != claimant) return false;
    }
    auto& owners = owners_[dim];
    for (Dart dart : cell) {
        auto& held = owners[dart.value];
        if (held == owner) continue;
        held = owner;
        if (reowned_pass_[dart.value] == repair_pass_) continue;
        reowned_pass_[dart.value] = repair_pass_;
        reowned_.push_back(dart);
    }
    return true;
}

void EmbeddingIndex::renumber(const DartRenumbering& renumbering) {
    const auto renumbered = [&](Dart dart) -> std::optional<Dart> {
        if (dart.value >= renumbering.new_darts.size()) return std::nullopt;
        return renumbering.new_darts[dart.value];
    };
    // New numbers keep the order of the old ones, so each column closes up
    // in place.
    const auto compact = [&](OwnerColumn& column) {
        std::size_t kept = 0;
        for (std::size_t d = 0; d < column.size(); ++d) {
            if (renumbered(Dart{d})) column[kept++] = column[d];
        }
        column.resize(kept);
    };
    reowned_.clear();
    for (auto& owners : owners_) compact(owners);
    for (auto& at : anchor_at_) compact(at);
    for (auto& anchors : anchors_) {
        AnchorList moved;
        moved.reserve(anchors.size());
        for (const auto& [dart, owner] : anchors) {
            if (const auto to = renumbered(dart)) moved.emplace_back(*to, owner);
        }
        anchors = std::move(moved);
    }
    for (auto& records : records_.cells) {
        std::map<Dart, EntityOwner> moved;
        for (const auto& [dart, owner] : records) {
            if (const auto to = renumbered(dart)) moved.emplace_hint(moved.end(), *to, owner);
        }
        records = std::move(moved);
    }
}

std::size_t EmbeddingIndex::owned_count(Dim dim) const {
    const auto& owners = owners_[index_of(dim)];
    return static_cast<std::size_t>(std::ranges::count_if(owners, [](const auto& owner) { return owner.has_value(); }));
}

bool EmbeddingIndex::empty() const {
    return std::ranges::all_of(owners_, [](const OwnerColumn& owners) {
        return std::ranges::none_of(owners, [](const auto& owner) { return owner.has_value(); });
    });
}

}  // namespace vorel::topology::embedding
