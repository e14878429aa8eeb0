/*
 * Turns a boundary-walk failure into text, either as a readable sentence or as a dump of fields.
 * Both forms switch on the kind and print only the fields that the kind's factory fills, since the
 * others hold defaults. Neither switch has a default label, so the final return is reached just
 * for a value outside the enumerators.
 */
#include "topology/embedding/boundary_error.h"

namespace vorel::topology::embedding {
namespace {

std::string optional_owner(const std::optional<EntityOwner>& owner) {
    return owner ? "Some(" + owner->debug() + ")" : "None";
}

}  // namespace

std::string BoundaryError::display() const {
    switch (kind) {
        case Kind::RegionDimension:
            return "this boundary walk needs a " + topology::debug(needed) + "-dimensional region, not a " +
                   topology::debug(found) + " one";
        case Kind::UnpairedCut:
            return owner.debug() + " owns the cut at " + dart.debug() + ", but nothing is paired across it";
        case Kind::CutSeparatesRegion:
            return owner.debug() + " owns the cut at " + dart.debug() + ", which separates it from " +
                   optional_owner(other);
        case Kind::CutTurnsForever: return "turning across cuts at " + dart.debug() + " never leaves " + owner.debug();
        case Kind::CycleNotClosed:
            return "the boundary cycle of " + owner.debug() + " from " + dart.debug() + " does not close";
    }
    return "invalid boundary";
}

std::string BoundaryError::debug() const {
    // Built before the switch, so debug() also runs on the default owner and dart of a
    // RegionDimension error, which does not print them.
    const std::string owner_dart = "owner: " + owner.debug() + ", dart: " + dart.debug();
    switch (kind) {
        case Kind::RegionDimension:
            return "RegionDimension { needed: " + topology::debug(needed) + ", found: " + topology::debug(found) + " }";
        case Kind::UnpairedCut: return "UnpairedCut { " + owner_dart + " }";
        case Kind::CutSeparatesRegion:
            return "CutSeparatesRegion { " + owner_dart + ", other: " + optional_owner(other) + " }";
        // Here dart comes before owner, as in the arguments of cut_turns_forever, so the shared
        // prefix does not fit.
        case Kind::CutTurnsForever:
            return "CutTurnsForever { dart: " + dart.debug() + ", owner: " + owner.debug() + " }";
        case Kind::CycleNotClosed: return "CycleNotClosed { " + owner_dart + " }";
    }
    return "Unknown";
}

}  // namespace vorel::topology::embedding
