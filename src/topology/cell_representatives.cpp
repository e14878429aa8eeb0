/*
 * Labels every dart of a map with the smallest dart of its cell, so that a later question is one
 * table lookup. Building floods each cell from its lowest dart across the whole map; repairing
 * floods just the cells through the given seeds and the added darts, and overwrites their labels
 * in the same table. Both stop as soon as an image leaves the map or does not lead back.
 */
#include "topology/cell_representatives.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::topology {

std::optional<CellRepresentatives> CellRepresentatives::build(const GMap& map, Dim dim) {
    // Marks a dart without a label; indices stay below the count, so no real dart has this value.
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
                // Labelled when pushed rather than when popped, so that a dart enters the stack
                // once.
                if (representatives[image].value == unset) {
                    representatives[image] = Dart{seed};
                    stack.push_back(image);
                }
            }
        }
    }
    return CellRepresentatives(std::move(representatives));
}

bool CellRepresentatives::repair(const GMap& map, Dim dim, std::span<const Dart> seeds) {
    constexpr std::size_t unset = std::numeric_limits<std::size_t>::max();
    const std::size_t count = map.dart_count();
    if (count < representatives_.size()) return false;
    const auto& alphas = map.alphas();
    const auto involutions = orbit_indices(dim);
    for (std::size_t involution : involutions) {
        if (alphas[involution].size() != count) return false;
    }
    const std::size_t laid = representatives_.size();
    // Darts from `laid` on have no label until the last loop below reaches them.
    representatives_.resize(count, Dart{unset});
    // Per-thread marks of the darts labelled by this repair: a mark counts
    // only when its stamp is the repair's.
    thread_local std::vector<std::uint32_t> stamps;
    // The stamps outlive the call, so raising the generation drops all earlier marks without
    // clearing them. When it wraps to 0, old stamps could match again and unused entries already
    // hold 0, hence the refill and the restart at 1.
    thread_local std::uint32_t generation = 0;
    thread_local std::vector<std::size_t> cell;
    if (stamps.size() < count) stamps.resize(count, 0);
    if (++generation == 0) {
        std::ranges::fill(stamps, 0U);
        generation = 1;
    }
    // The cells through the seeds, then through every dart added.
    const auto relabel = [&](std::size_t seed) {
        // A stamped seed lies in a cell this repair has already finished, so repeated seeds cost
        // nothing.
        if (stamps[seed] == generation) return true;
        stamps[seed] = generation;
        cell.assign(1, seed);
        std::size_t smallest = seed;
        // `cell` is both queue and result. A seed may be any dart of its cell, so the smallest is
        // known only after the whole walk, and labels are written last: seed 7 reaching 4 and 9
        // labels all three with 4.
        for (std::size_t head = 0; head < cell.size(); ++head) {
            const std::size_t dart = cell[head];
            for (std::size_t involution : involutions) {
                const std::size_t image = alphas[involution][dart].value;
                if (image >= count || alphas[involution][image].value != dart) return false;
                if (stamps[image] == generation) continue;
                stamps[image] = generation;
                cell.push_back(image);
                smallest = std::min(smallest, image);
            }
        }
        for (const std::size_t dart : cell) representatives_[dart] = Dart{smallest};
        return true;
    };
    for (const Dart seed : seeds) {
        if (seed.value < count && !relabel(seed.value)) return false;
    }
    // With 6 darts before and 8 now, darts 6 and 7 are labelled here even if no seed named them.
    for (std::size_t added = laid; added < count; ++added) {
        if (!relabel(added)) return false;
    }
    return true;
}

Dart CellRepresentatives::of(Dart dart) const {
    VOREL_CHECK(dart.value < representatives_.size(), "index out of range: representative of " + dart.debug() +
                                                          " in a table of " + std::to_string(representatives_.size()) +
                                                          " darts");
    return representatives_[dart.value];
}

}  // namespace vorel::topology
