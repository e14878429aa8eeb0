#include "topology/embedding/walk.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::topology::embedding {
namespace {

// Whether the i-cell held by `owner` is a cut that walks along alpha_i cross:
// a face's cut edges and vertices, or any cell a solid owns inside itself.
bool is_cut(const std::optional<EntityOwner>& owner, std::size_t involution) {
    if (!owner) return false;
    switch (owner->dimension()) {
        case Dim::Two: return involution < 2;
        case Dim::Three: return true;
        default: return false;
    }
}

// The shared loop of `turn` and `turn_where`: step along `involution`, and
// while the reached dart is on a cut cross it along the next involution.
// The darts passed are remembered only once a cut is crossed, the first few
// in place and searched in order, so that only a long chain of cuts
// allocates.
template <class OnCut>
std::optional<Dart> turn_over_cuts(const GMap& map, std::size_t involution, Dart dart, const OnCut& on_cut) {
    std::array<Dart, 16> few{};
    std::size_t few_count = 0;
    std::unordered_set<Dart> many;
    // Whether `passed` is passed for the first time; remembers it.
    const auto first_pass = [&](Dart passed) {
        const auto listed = few.begin() + static_cast<std::ptrdiff_t>(few_count);
        if (few_count < few.size()) {
            if (std::find(few.begin(), listed, passed) != listed) return false;
            few[few_count++] = passed;
            return true;
        }
        if (many.empty()) many.insert(few.begin(), few.end());
        return many.insert(passed).second;
    };
    Dart current = dart;
    while (true) {
        const Dart reached = map.alpha(involution, current);
        if (reached == current) return std::nullopt;
        if (!on_cut(reached)) return reached;
        const Dart across = map.alpha(involution + 1, reached);
        if (across == reached) return std::nullopt;
        if (few_count == 0) static_cast<void>(first_pass(dart));
        if (!first_pass(across)) return std::nullopt;
        current = across;
    }
}

}  // namespace

std::optional<Dart> turn(const GMap& map, const EmbeddingIndex& index, std::size_t involution, Dart dart) {
    VOREL_CHECK(involution <= 2, "index out of range: a turn along involution " + std::to_string(involution));
    const Dim dim = dim_from_index(involution);
    return turn_over_cuts(map, involution, dart,
                          [&](Dart reached) { return is_cut(index.owner(dim, reached), involution); });
}

std::optional<Dart> turn_where(const GMap& map, const Embedding& embedding, Dart dart) {
    const auto& edge_records = embedding.cells[1];
    return turn_over_cuts(map, 1, dart, [&](Dart reached) { return is_embedded_cell(map, edge_records, reached); });
}

std::optional<Dart> turn_where_by(const GMap& map, Dart dart, const std::function<bool(Dart)>& is_embedded) {
    return turn_over_cuts(map, 1, dart, is_embedded);
}

bool is_embedded_cell(const GMap& map, const std::map<Dart, EntityOwner>& records, Dart dart) {
    if (records.empty()) return false;
    for (Dart walked : map.cell(dart, Dim::One)) {
        const auto found = records.find(walked);
        if (found == records.end()) continue;
        const Dim owner_dim = found->second.dimension();
        if (owner_dim == Dim::Two || owner_dim == Dim::Three) return true;
    }
    return false;
}

}  // namespace vorel::topology::embedding
