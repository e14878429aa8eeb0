#include "builders/removal/removal_pairs.h"

#include <algorithm>
#include <unordered_map>

#include "topology/embedding/walk.h"

namespace vorel::builders::removal {

namespace {

// A removed dart's outside neighbour k = alpha_i(d) and its partner p.
struct PartnerEntry {
    Dart neighbour;
    Dart partner;
};

DartPair ordered(Dart a, Dart b) { return a < b ? DartPair{a, b} : DartPair{b, a}; }

// Whether the edge of `neighbour` would be left hanging from its vertex:
// after the removal it meets its own alpha_2 neighbour there, and it is a
// cut that a face or solid owns rather than an edge of its own.
bool dangles(const model::Model& model, const PartnerEntry& entry) {
    const auto& map = model.topology();
    return map.alpha(2, entry.neighbour) == entry.partner &&
           topology::embedding::is_embedded_cell(map, model.embedding().cells[1], entry.neighbour);
}

// Re-attaches dangling cuts at the far end of the removed edge: a dart whose
// side dangles at this end but not at the other trades the two pairs of its
// ends for the pairs that join the neighbours and the partners across.
void repair_dangling_cuts(const model::Model& model, std::span<const Dart> darts,
                          const std::unordered_map<Dart, PartnerEntry>& table, RemovalPairs& result) {
    const auto& map = model.topology();
    auto& pairs = result.pairs;
    for (Dart d : darts) {
        const auto here = table.find(d);
        const auto there = table.find(map.alpha(0, d));
        if (here == table.end() || there == table.end()) continue;
        if (!dangles(model, here->second) || dangles(model, there->second)) continue;
        const DartPair near = ordered(here->second.neighbour, here->second.partner);
        const DartPair far = ordered(there->second.neighbour, there->second.partner);
        const auto near_at = std::find(pairs.begin(), pairs.end(), near);
        const auto far_at = std::find(pairs.begin(), pairs.end(), far);
        if (near_at == pairs.end() || far_at == pairs.end()) continue;
        std::erase_if(pairs, [&](const DartPair& pair) { return pair == near || pair == far; });
        pairs.push_back(ordered(here->second.neighbour, there->second.neighbour));
        pairs.push_back(ordered(here->second.partner, there->second.partner));
        result.rejoined.push_back(d);
    }
}

}  // namespace

bool is_removable(const topology::GMap& map, Dart dart, Dim dim) {
    const std::size_t i = topology::index_of(dim);
    for (Dart c : map.cell(dart, dim)) {
        if (map.alpha(i + 1, map.alpha(i + 2, c)) != map.alpha(i + 2, map.alpha(i + 1, c))) return false;
    }
    return true;
}

std::optional<Dart> removal_partner(const topology::GMap& map, const DartSet& removed, Dim dim, Dart dart) {
    const std::size_t i = topology::index_of(dim);
    const auto step = [&](Dart x) { return map.alpha(i, map.alpha(i + 1, x)); };
    Dart x = step(dart);
    if (removed.empty()) return x;
    std::size_t inside = 0;
    while (removed.contains(x)) {
        if (++inside == removed.size() + 1) return std::nullopt;
        x = step(x);
    }
    return x;
}

std::optional<RemovalPairs> removal_pairs(const model::Model& model, std::span<const Dart> darts,
                                          const DartSet& removed, Dim dim) {
    const auto& map = model.topology();
    const std::size_t i = topology::index_of(dim);
    std::unordered_map<Dart, PartnerEntry> table;
    for (Dart d : darts) {
        const Dart k = map.alpha(i, d);
        if (removed.contains(k)) continue;
        const auto p = removal_partner(map, removed, dim, d);
        if (!p) return std::nullopt;
        table.insert_or_assign(d, PartnerEntry{k, *p});
    }
    RemovalPairs result;
    for (Dart d : darts) {
        const auto entry = table.find(d);
        if (entry == table.end()) continue;
        if (entry->second.neighbour < entry->second.partner) {
            result.pairs.emplace_back(entry->second.neighbour, entry->second.partner);
        }
    }
    if (dim == Dim::One && !darts.empty() && !table.empty()) repair_dangling_cuts(model, darts, table, result);
    return result;
}

}  // namespace vorel::builders::removal
