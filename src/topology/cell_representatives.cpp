#include "topology/cell_representatives.h"

#include <limits>
#include <string>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::topology {

std::optional<CellRepresentatives> CellRepresentatives::build(const GMap& map, Dim dim) {
    constexpr std::size_t unset = std::numeric_limits<std::size_t>::max();
    const std::size_t count = map.dart_count();
    const auto& alphas = map.alphas();
    const auto involutions = orbit_indices(dim);
    for (std::size_t involution : involutions) {
        if (alphas[involution].size() != count) return std::nullopt;
    }
    std::vector<Dart> representatives(count, Dart{unset});
    std::vector<std::size_t> stack;
    for (std::size_t seed = 0; seed < count; ++seed) {
        if (representatives[seed].value != unset) continue;
        // Darts are scanned upward and every smaller dart's cell is complete,
        // so the first dart of a cell met here is its smallest.
        representatives[seed] = Dart{seed};
        stack.push_back(seed);
        while (!stack.empty()) {
            const std::size_t dart = stack.back();
            stack.pop_back();
            for (std::size_t involution : involutions) {
                const std::size_t image = alphas[involution][dart].value;
                // Only an involution makes orbits symmetric, hence a partition
                // that one pass can label.
                if (image >= count || alphas[involution][image].value != dart) return std::nullopt;
                if (representatives[image].value == unset) {
                    representatives[image] = Dart{seed};
                    stack.push_back(image);
                }
            }
        }
    }
    return CellRepresentatives(std::move(representatives));
}

Dart CellRepresentatives::of(Dart dart) const {
    VOREL_CHECK(dart.value < representatives_.size(), "index out of range: representative of " + dart.debug() +
                                                          " in a table of " + std::to_string(representatives_.size()) +
                                                          " darts");
    return representatives_[dart.value];
}

}  // namespace vorel::topology
