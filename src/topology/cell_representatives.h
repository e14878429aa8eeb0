#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::topology {

class GMap;

// The representative (smallest dart) of the dim-cell of every dart of a map,
// found in one pass over the map, so that a reader asking about many darts
// pays a lookup per dart instead of a walk of its cell. It describes the map
// as it was when built; the owner rebuilds it after any change.
class CellRepresentatives {
public:
    // The table of the dim-cells of `map`, or none when some image along the
    // cell's involutions lies outside the map or some involution is not its
    // own inverse there: orbits are then not a partition, and callers walk
    // cells one by one as before.
    [[nodiscard]] static std::optional<CellRepresentatives> build(const GMap& map, Dim dim);

    // Brings a table built from an earlier state of `map` up to date, so
    // that it reads as `build` would now. `seeds` must name every dart whose
    // involution images changed since the table was built or last repaired,
    // every dart that was the image of such a dart before the change, and
    // every dart added; the map may not have lost darts. Only the cells
    // through the seeds are labelled again: a cell without a changed dart is
    // a cell of the earlier map too. False when the map has fewer darts, or
    // the orbits through the seeds are not a partition (`build` then gives
    // none); the table is then unusable.
    [[nodiscard]] bool repair(const GMap& map, Dim dim, std::span<const Dart> seeds);

    // The number of darts of the map it was built from.
    [[nodiscard]] std::size_t size() const { return representatives_.size(); }
    // The representative of the cell of `dart`; a dart outside the table is
    // an internal failure.
    [[nodiscard]] Dart of(Dart dart) const;

private:
    explicit CellRepresentatives(std::vector<Dart> representatives) : representatives_(std::move(representatives)) {}

    std::vector<Dart> representatives_;
};

}  // namespace vorel::topology
