// The shell of a dart, joined across the cut faces a solid owns.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "model/model.h"
#include "support/check.h"
#include "topology/embedding/logical_region.h"
#include "topology/embedding/walk.h"

namespace vorel::model {
namespace {

using topology::Dim;

// The components of `frontier` joined by alpha_0, alpha_1 and turns across
// edges (alpha_2 over the solid's cut faces), in order of their first darts;
// none when a turn finds no dart across.
std::optional<std::vector<std::vector<Dart>>> frontier_components(const Model& model,
                                                                  const std::vector<Dart>& frontier) {
    const auto& map = model.topology();
    const auto& index = model.embedding_index();
    // The frontier's darts are distinct; each is told by its place in the
    // sorted list, which marks it visited.
    std::vector<Dart> sorted = frontier;
    std::ranges::sort(sorted);
    const auto place = [&sorted](Dart dart) -> std::optional<std::size_t> {
        const auto found = std::ranges::lower_bound(sorted, dart);
        if (found == sorted.end() || *found != dart) return std::nullopt;
        return static_cast<std::size_t>(found - sorted.begin());
    };
    std::vector<bool> visited(sorted.size(), false);
    std::vector<std::vector<Dart>> components;
    // First in, first out: `head` is the front of the queue.
    std::vector<std::pair<Dart, std::size_t>> queue;
    for (Dart start : frontier) {
        if (visited[*place(start)]) continue;
        std::vector<Dart> component;
        queue.assign({{start, *place(start)}});
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const auto [dart, at] = queue[head];
            if (visited[at]) continue;
            visited[at] = true;
            component.push_back(dart);
            const auto across = topology::embedding::turn(map, index, 2, dart);
            if (!across) return std::nullopt;
            for (Dart next : {map.alpha(0, dart), map.alpha(1, dart), *across}) {
                if (const auto next_at = place(next)) queue.emplace_back(next, *next_at);
            }
        }
        components.push_back(std::move(component));
    }
    return components;
}

}  // namespace

std::vector<Dart> Model::sheet_component_darts(Dart dart) const {
    const auto component = cache_->sheet_components.get_or_compute({0, dart, false, 0}, [this, dart] {
        return std::optional<std::vector<Dart>>(trace_sheet_component(dart));
    });
    VOREL_CHECK(component.has_value(), "traced shell components are always stored");
    return **component;
}

std::vector<Dart> Model::trace_sheet_component(Dart dart) const {
    const auto& index = embedding_index();
    // The dart's 3-cell in walk order, where no solid's region says more.
    const auto volume = [&] { return topology_.cell(dart, Dim::Three).collect(); };
    const auto owner = index.owner(Dim::Three, dart);
    if (!owner || owner->dimension() != Dim::Three) return volume();
    const auto region = topology::embedding::recover_region(topology_, index, *owner, dart);
    if (!region) return volume();
    const auto frontier = region->frontier(index);
    if (frontier.empty()) return volume();
    auto components = frontier_components(*this, frontier);
    if (!components) return volume();
    for (auto& component : *components) {
        if (std::ranges::find(component, dart) != component.end()) return std::move(component);
    }
    return volume();
}

}  // namespace vorel::model
