/*
 * Stores a generalized map as four arrays, one per involution, where entry d of array i is the
 * image of dart d under alpha_i and a free dart is its own image. The local edits link, unlink and
 * add_dart change existing entries through set_alpha. The cell queries flood along the three
 * involutions orbit_indices gives for a dimension, marking darts so that each is taken once per
 * walk. remove_isolated_darts compacts the arrays and returns the old-to-new numbering, without
 * which dart numbers held elsewhere no longer fit the map.
 */
#include "topology/gmap.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/check.h"

namespace vorel::topology {
namespace {

std::string out_of_range(std::size_t dim, Dart dart, std::size_t length) {
    return "index out of range: alpha_" + std::to_string(dim) + " of " + dart.debug() + " in an array of " +
           std::to_string(length) + " darts";
}

}  // namespace

// None means the dart was removed; a number outside the old map fails instead.
std::optional<Dart> DartRenumbering::operator()(Dart old) const {
    VOREL_CHECK(old.value < new_darts.size(), "index out of range: renumbering of " + old.debug());
    return new_darts[old.value];
}

// An i-cell is what the involutions other than alpha_i reach, so a face, of dimension 2, floods
// along 0, 1 and 3. The ascending order also fixes the order in which walks list darts.
std::array<std::size_t, 3> orbit_indices(Dim dim) {
    switch (dim) {
        case Dim::Zero: return {1, 2, 3};
        case Dim::One: return {0, 2, 3};
        case Dim::Two: return {0, 1, 3};
        case Dim::Three: return {0, 1, 2};
    }
    return orbit_indices(dim_from_index(index_of(dim)));
}

void GMap::fail_alpha(std::size_t dim, Dart dart) const {
    // The involution is tested first, because the message below indexes alphas_ with it.
    if (dim > 3) support::fail("index out of range: involution " + std::to_string(dim));
    support::fail(out_of_range(dim, dart, alphas_[dim].size()));
}

bool GMap::is_isolated(Dart dart) const {
    for (std::size_t dim = 0; dim < 4; ++dim) {
        if (!is_free(dim, dart)) return false;
    }
    return true;
}

// Each dart should be free in `dim` or already linked to the other: a former partner is not
// updated and would still point at its old dart. With `a` equal to `b` the dart becomes free.
void GMap::link(std::size_t dim, Dart a, Dart b) {
    // Both darts are read first, so that a failure leaves no half link.
    (void)alpha(dim, a);
    (void)alpha(dim, b);
    set_alpha(dim, a, b);
    set_alpha(dim, b, a);
}

void GMap::unlink(std::size_t dim, Dart dart) {
    // The image has to be read before the writes, as this dart's entry is what names it. For a
    // free dart both writes store what is already there.
    const Dart image = alpha(dim, dart);
    set_alpha(dim, image, image);
    set_alpha(dim, dart, dart);
}

void GMap::set_alpha(std::size_t dim, Dart dart, Dart image) {
    VOREL_CHECK(dim <= 3, "index out of range: involution " + std::to_string(dim));
    auto& array = alphas_[dim];
    VOREL_CHECK(dart.value < array.size(), out_of_range(dim, dart, array.size()));
    array[dart.value] = image;
}

Dart GMap::add_dart() {
    if (!free_slots_.empty()) {
        const Dart dart = free_slots_.front();
        VOREL_CHECK(dart.value < dart_count(), "index out of range: free slot " + dart.debug() + " in a map of " +
                                                   std::to_string(dart_count()) + " darts");
        free_slots_.pop_front();
        // The slot's old entries are overwritten, so a reused dart comes back free in all four
        // dimensions.
        for (std::size_t dim = 0; dim < 4; ++dim) set_alpha(dim, dart, dart);
        return dart;
    }
    const Dart dart{dart_count()};
    for (auto& array : alphas_) array.push_back(dart);
    return dart;
}

OrbitIterator GMap::cell(Dart dart, Dim dim) const {
    const auto involutions = orbit_indices(dim);
    return orbit(dart, involutions);
}

OrbitIterator GMap::cell(Dart dart, Dim dim, OrbitMarks& marks) const {
    const auto involutions = orbit_indices(dim);
    return orbit(dart, involutions, marks);
}

namespace {

// The minimum does not depend on where in the cell the walk starts, so every dart of a cell yields
// the same representative.
Dart smallest_of(OrbitIterator walk) {
    std::optional<Dart> smallest;
    for (Dart walked : walk) {
        if (!smallest || walked < *smallest) smallest = walked;
    }
    VOREL_CHECK(smallest.has_value(), "Orbit cannot be empty");
    return *smallest;
}

}  // namespace

Dart GMap::cell_representative(Dart dart, Dim dim) const { return smallest_of(cell(dart, dim)); }

Dart GMap::cell_representative(Dart dart, Dim dim, OrbitMarks& marks) const {
    return smallest_of(cell(dart, dim, marks));
}

void GMap::mark_orbit(Dart dart, std::span<const std::size_t> involutions, std::vector<std::uint8_t>& mask) const {
    VOREL_CHECK(dart.value < mask.size(), "index out of range: orbit seed " + dart.debug() + " outside a mask of " +
                                              std::to_string(mask.size()) + " darts");
    // Darts are marked when queued, not when taken, so that none enters the queue twice. The mask
    // is never cleared here, which lets one mask collect several orbits.
    mask[dart.value] = 1;
    std::deque<Dart> queue{dart};
    while (!queue.empty()) {
        const Dart walked = queue.front();
        queue.pop_front();
        for (std::size_t involution : involutions) {
            const Dart image = alpha(involution, walked);
            VOREL_CHECK(image.value < mask.size(), "index out of range: image " + image.debug() + " of " +
                                                       walked.debug() + " outside the orbit mask");
            if (mask[image.value] == 0) {
                mask[image.value] = 1;
                queue.push_back(image);
            }
        }
    }
}

std::vector<Dart> GMap::cells(Dim dim) const {
    const auto involutions = orbit_indices(dim);
    std::vector<std::uint8_t> mask(dart_count(), 0);
    std::vector<Dart> representatives;
    for (std::size_t d = 0; d < dart_count(); ++d) {
        if (mask[d] != 0) continue;
        // Darts are scanned upward, so the first unmarked dart of a cell is
        // its smallest.
        mark_orbit(Dart{d}, involutions, mask);
        representatives.push_back(Dart{d});
    }
    return representatives;
}

std::vector<Dart> GMap::incident_cells(Dart dart, Dim container_dim, Dim target_dim) const {
    VOREL_CHECK(container_dim != target_dim, "incident_cells requires container_dim != target_dim");
    VOREL_CHECK(dart.value < dart_count(), "index out of range: orbit seed " + dart.debug() + " in a map of " +
                                               std::to_string(dart_count()) + " darts");
    // Both walks are breadth-first over the thread's marks, one generation
    // each per call, so that a call costs the cells it walks rather than the
    // map; they call nothing that could start another such call meanwhile.
    // The container walk takes its darts in the order of `cell`'s walk.
    thread_local OrbitMarks walked_marks;
    thread_local OrbitMarks met;
    thread_local std::vector<Dart> container;
    thread_local std::vector<Dart> target;
    const auto container_involutions = orbit_indices(container_dim);
    const auto target_involutions = orbit_indices(target_dim);
    // The container walk and the target cells need separate marks, because the same dart is
    // visited in both roles.
    walked_marks.begin_walk(dart_count());
    met.begin_walk(dart_count());
    std::vector<Dart> found;
    container.assign(1, dart);
    static_cast<void>(walked_marks.mark(dart));
    for (std::size_t next = 0; next < container.size(); ++next) {
        const Dart walked = container[next];
        for (const std::size_t involution : container_involutions) {
            const Dart image = alpha(involution, walked);
            if (walked_marks.mark(image)) container.push_back(image);
        }
        // A dart already met belongs to a target cell reported earlier. The test comes after its
        // images were queued, since a skipped dart must still extend the container walk.
        if (!met.mark(walked)) continue;
        // The target cell is named by its first dart reached, which lies in the container but need
        // not be the cell's smallest.
        found.push_back(walked);
        // The whole target cell is marked: it may leave the container and
        // come back into it (a face along its seam edge).
        target.assign(1, walked);
        for (std::size_t at = 0; at < target.size(); ++at) {
            for (const std::size_t involution : target_involutions) {
                const Dart image = alpha(involution, target[at]);
                if (met.mark(image)) target.push_back(image);
            }
        }
    }
    return found;
}

std::vector<Dart> GMap::adjacent_cells(Dart dart, Dim dim) const {
    const auto involutions = orbit_indices(dim);
    std::vector<std::uint8_t> reached(dart_count(), 0);
    std::vector<Dart> found;
    OrbitMarks marks;
    for (Dart walked : cell(dart, dim)) {
        // A dart free in `dim` is its own image, so the starting cell itself is then listed, once,
        // among the results.
        const Dart across = alpha(dim, walked);
        VOREL_CHECK(across.value < reached.size(),
                    "index out of range: image " + across.debug() + " of " + walked.debug() + " outside the cell mask");
        if (reached[across.value] != 0) continue;
        mark_orbit(across, involutions, reached);
        // These scratch marks are not shared with the outer walk, which is still under way when
        // this one starts.
        found.push_back(cell_representative(across, dim, marks));
    }
    return found;
}

DartRenumbering GMap::remove_isolated_darts(std::span<const Dart> removed) {
    const std::size_t n = dart_count();
    std::vector<std::uint8_t> is_removed(n, 0);
    for (Dart dart : removed) {
        VOREL_CHECK(dart.value < n && is_isolated(dart),
                    "bulk dart removal requires every removed dart to be isolated");
        is_removed[dart.value] = 1;
    }
    DartRenumbering renumbering{std::vector<std::optional<Dart>>(n)};
    std::size_t next = 0;
    for (std::size_t d = 0; d < n; ++d) {
        // Kept darts close ranks in their old order: removing 1 from 0, 1, 2, 3 gives 0, none, 1,
        // 2.
        if (is_removed[d] == 0) renumbering.new_darts[d] = Dart{next++};
    }
    // The new arrays are built aside, so alphas_ stays as it was until every retained image has
    // been checked.
    std::array<std::vector<Dart>, 4> rebuilt;
    for (std::size_t dim = 0; dim < 4; ++dim) {
        // `alpha` and the renumbering's lookup, with their checks, inline.
        const auto& array = alphas_[dim];
        rebuilt[dim].reserve(next);
        for (std::size_t d = 0; d < n; ++d) {
            if (is_removed[d] != 0) continue;
            VOREL_CHECK(d < array.size(), out_of_range(dim, Dart{d}, array.size()));
            const Dart old = array[d];
            VOREL_CHECK(old.value < n, "index out of range: renumbering of " + old.debug());
            const auto& image = renumbering.new_darts[old.value];
            VOREL_CHECK(image.has_value(), "retained topology must not reference a removed dart");
            rebuilt[dim].push_back(*image);
        }
    }
    alphas_ = std::move(rebuilt);
    // The queued slots are numbers from before the compaction and no longer name the same darts.
    free_slots_.clear();
    return renumbering;
}

}  // namespace vorel::topology
