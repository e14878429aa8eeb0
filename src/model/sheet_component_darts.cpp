// The shell of a dart, joined across the cut faces a solid owns.
#include <algorithm>
#include <deque>
#include <unordered_set>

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
    const std::unordered_set<Dart> on_frontier(frontier.begin(), frontier.end());
    std::unordered_set<Dart> visited;
    std::vector<std::vector<Dart>> components;
    for (Dart start : frontier) {
        if (visited.contains(start)) continue;
        std::vector<Dart> component;
        std::deque<Dart> queue{start};
        while (!queue.empty()) {
            const Dart dart = queue.front();
            queue.pop_front();
            if (!visited.insert(dart).second) continue;
            component.push_back(dart);
            const auto across = topology::embedding::turn(map, index, 2, dart);
            if (!across) return std::nullopt;
            for (Dart next : {map.alpha(0, dart), map.alpha(1, dart), *across}) {
                if (on_frontier.contains(next)) queue.push_back(next);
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
