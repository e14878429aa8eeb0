#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::topology::embedding {

// Why the boundary walk of a face's region cannot split it into cycles.
struct BoundaryError {
    enum class Kind : std::uint8_t {
        // The region is not two-dimensional (`needed` is always Two).
        RegionDimension,
        // The owner's cut at `dart` has nothing paired across it.
        UnpairedCut,
        // The owner's cut at `dart` leads into `other`'s 2-cell.
        CutSeparatesRegion,
        // Turning across cuts from `dart` comes back without leaving them.
        CutTurnsForever,
        // The cycle from `dart` runs longer than the region's boundary.
        CycleNotClosed,
    };

    Kind kind = Kind::RegionDimension;
    Dim needed = Dim::Two;
    Dim found = Dim::Two;
    EntityOwner owner;
    Dart dart;
    std::optional<EntityOwner> other;

    [[nodiscard]] static BoundaryError region_dimension(Dim found) {
        return {Kind::RegionDimension, Dim::Two, found, {}, {}, {}};
    }
    [[nodiscard]] static BoundaryError unpaired_cut(EntityOwner owner, Dart dart) {
        return {Kind::UnpairedCut, Dim::Two, Dim::Two, owner, dart, {}};
    }
    [[nodiscard]] static BoundaryError cut_separates_region(EntityOwner owner, Dart dart,
                                                            std::optional<EntityOwner> other) {
        return {Kind::CutSeparatesRegion, Dim::Two, Dim::Two, owner, dart, other};
    }
    [[nodiscard]] static BoundaryError cut_turns_forever(Dart dart, EntityOwner owner) {
        return {Kind::CutTurnsForever, Dim::Two, Dim::Two, owner, dart, {}};
    }
    [[nodiscard]] static BoundaryError cycle_not_closed(EntityOwner owner, Dart start) {
        return {Kind::CycleNotClosed, Dim::Two, Dim::Two, owner, start, {}};
    }

    // One sentence without a closing full stop, e.g. "Face(FaceKey(1v1)) owns
    // the cut at Dart(4), but nothing is paired across it".
    [[nodiscard]] std::string display() const;
    // Debug form with the variant's fields in order, e.g.
    // "CutSeparatesRegion { owner: Face(FaceKey(1v1)), dart: Dart(0), other: None }".
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const BoundaryError&, const BoundaryError&) = default;
};

}  // namespace vorel::topology::embedding
