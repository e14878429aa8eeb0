// The boundary walk of a face's logical region.
#include "support/check.h"
#include "topology/dart_set.h"
#include "topology/embedding/logical_region.h"
#include "topology/embedding/walk.h"
#include "topology/gmap.h"
#include "topology/orbit_iterator.h"

namespace vorel::topology::embedding {
namespace {

// The next boundary dart after `dart` in its cycle: alpha_0, then alpha_1,
// crossing each of the face's own cut edges met on the way along alpha_2.
std::expected<Dart, BoundaryError> next_boundary_dart(const GMap& map, const EmbeddingIndex& index,
                                                      const EntityOwner& owner, Dart dart) {
    DartSet cuts_met;
    Dart from = map.alpha(0, dart);
    while (true) {
        const Dart candidate = map.alpha(1, from);
        if (index.owner(Dim::One, candidate) != owner) return candidate;
        if (!cuts_met.insert(candidate)) {
            return std::unexpected(BoundaryError::cut_turns_forever(candidate, owner));
        }
        const auto across = turn(map, index, 2, candidate);
        if (!across) return std::unexpected(BoundaryError::unpaired_cut(owner, candidate));
        // Reported at the dart reached across the cut, which names the cell
        // that lies beyond it.
        const auto beyond = index.owner(Dim::Two, *across);
        if (beyond != owner) return std::unexpected(BoundaryError::cut_separates_region(owner, *across, beyond));
        from = *across;
    }
}

}  // namespace

std::expected<std::vector<std::vector<Dart>>, BoundaryError> LogicalRegion::boundary_cycles(const EmbeddingIndex& index,
                                                                                            const GMap& map) const {
    if (owner.dimension() != Dim::Two) return std::unexpected(BoundaryError::region_dimension(owner.dimension()));

    VOREL_CHECK(senses.size() == darts.size(), "a region's darts each have a sense");
    // The frontier darts of sense true, in region order.
    std::vector<Dart> candidates;
    for (std::size_t i = 0; i < darts.size(); ++i) {
        if (senses[i] && index.owner(Dim::One, darts[i]) != owner) candidates.push_back(darts[i]);
    }
    const std::size_t limit = candidates.size() + 1;

    // The darts walked so far, stamped per call so that a call costs its
    // walk rather than the map.
    thread_local OrbitMarks visited;
    visited.begin_walk(map.dart_count());
    std::vector<std::vector<Dart>> cycles;
    for (Dart start : candidates) {
        if (!visited.mark(start)) continue;
        std::vector<Dart> cycle;
        Dart current = start;
        while (true) {
            visited.mark(current);
            cycle.push_back(current);
            const auto next = next_boundary_dart(map, index, owner, current);
            if (!next) return std::unexpected(next.error());
            if (*next == start) break;
            if (cycle.size() == limit) return std::unexpected(BoundaryError::cycle_not_closed(owner, start));
            current = *next;
        }
        cycles.push_back(std::move(cycle));
    }
    return cycles;
}

}  // namespace vorel::topology::embedding
