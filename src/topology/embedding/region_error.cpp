/*
 * Turns a failed region recovery into text, a sentence for display and a field listing for debug,
 * each chosen by a switch over the kind.
 */
#include "topology/embedding/region_error.h"

namespace vorel::topology::embedding {

std::string RegionError::display() const {
    switch (kind) {
        case Kind::NotOwned:
            return owner.debug() + " does not own the cell at " + dart.debug() + ", so no region starts there";
        case Kind::NoConsistentSense:
            return owner.debug() + " reaches " + dart.debug() + " both ways round, so it has no consistent sense";
    }
    // Reached only by a kind value outside the enumerators, since both cases above return.
    return "invalid region";
}

std::string RegionError::debug() const {
    const std::string fields = " { owner: " + owner.debug() + ", dart: " + dart.debug() + " }";
    switch (kind) {
        case Kind::NotOwned: return "NotOwned" + fields;
        case Kind::NoConsistentSense: return "NoConsistentSense" + fields;
    }
    return "Unknown";
}

}  // namespace vorel::topology::embedding
