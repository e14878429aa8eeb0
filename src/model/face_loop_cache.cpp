/*
 * Carries the kept boundary cycles of faces over to new dart numbers after isolated darts leave
 * the map. Each entry is rewritten in a copy, in every place that stores a dart: the cycles, the
 * seeds of the boundary and the recorded reads. An entry with a dart that has no new number is
 * erased. The cache's lock is held for the whole pass.
 */
#include "model/face_loop_cache.h"

#include <variant>

#include "topology/gmap.h"

namespace vorel::model {
namespace {

using topology::Dart;

// The cycles with every dart renumbered, or none when one of them was
// removed (or lies outside the map renumbered).
std::optional<views::FaceLoopCycles> renumbered(const views::FaceLoopCycles& cycles,
                                                const topology::DartRenumbering& renumbering) {
    // Turns false at the first dart without a new number; the pass still runs to its end, and the
    // half-rewritten copy is then thrown away.
    bool complete = true;
    const auto image = [&](Dart dart) {
        if (dart.value < renumbering.new_darts.size()) {
            if (const auto renumbered = renumbering.new_darts[dart.value]) return *renumbered;
        }
        complete = false;
        return dart;
    };
    views::FaceLoopCycles result = cycles;
    for (auto& cycle : result.darts) {
        for (Dart& dart : cycle) dart = image(dart);
    }
    std::visit(
        [&](auto& boundary) {
            using Boundary = std::remove_cvref_t<decltype(boundary)>;
            if constexpr (std::is_same_v<Boundary, topology::BoundaryLoops>) {
                for (auto& loop : boundary.loops) loop.set_seed(image(loop.seed()));
            } else {
                boundary.seed = image(boundary.seed);
            }
        },
        result.reads.boundary.value);
    for (auto& read : result.reads.darts) {
        read.dart = image(read.dart);
        for (Dart& dart : read.images) dart = image(dart);
    }
    if (!complete) return std::nullopt;
    return result;
}

}  // namespace

void FaceLoopCache::renumber(const topology::DartRenumbering& renumbering) {
    auto guard = lock();
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        auto cycles = renumbered(*entry->second.cycles, renumbering);
        if (!cycles) {
            entry = entries_.erase(entry);
            continue;
        }
        // A new object rather than a change in place: a reader that still holds the old pointer
        // keeps the cycles as it got them.
        entry->second.cycles = std::make_shared<const views::FaceLoopCycles>(std::move(*cycles));
        ++entry;
    }
}

}  // namespace vorel::model
