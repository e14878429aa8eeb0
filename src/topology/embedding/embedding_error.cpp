/*
 * Words an embedding failure as a sentence or as a dump of fields, chosen by kind. Owners are
 * printed only for the kinds whose factory sets them, and a value outside the enumerators falls
 * through to a generic text.
 */
#include "topology/embedding/embedding_error.h"

namespace vorel::topology::embedding {
namespace {

std::string cell_name(Dim dimension, Dart dart) {
    return "the " + std::to_string(index_of(dimension)) + "-cell of " + dart.debug();
}

}  // namespace

std::string EmbeddingError::display() const {
    switch (kind) {
        case Kind::DanglingRecord:
            return "an embedding record names " + dart.debug() + ", which is not a dart of the map";
        case Kind::OwnerNotAboveCell:
            return owner.debug() + " cannot own " + cell_name(dimension, dart) +
                   ": an owner must lie above the cells it owns";
        case Kind::ConflictingOwnership:
            // The claimant is in owner and the earlier holder in held, although conflict() takes
            // the holder first.
            return owner.debug() + " claims " + cell_name(dimension, dart) + ", which " + held.debug() +
                   " already holds";
    }
    return "invalid embedding";
}

std::string EmbeddingError::debug() const {
    // Every kind starts with the dimension, so the brace opens here and each case has to close it.
    const std::string head = "{ dimension: " + topology::debug(dimension);
    switch (kind) {
        case Kind::DanglingRecord: return "DanglingRecord " + head + ", representative: " + dart.debug() + " }";
        case Kind::OwnerNotAboveCell:
            return "OwnerNotAboveCell " + head + ", representative: " + dart.debug() + ", owner: " + owner.debug() +
                   " }";
        case Kind::ConflictingOwnership:
            // Labelled dart, not representative, because the disputed dart may be another dart of
            // the recorded cell.
            return "ConflictingOwnership " + head + ", dart: " + dart.debug() + ", held: " + held.debug() +
                   ", claimed: " + owner.debug() + " }";
    }
    return "Unknown";
}

}  // namespace vorel::topology::embedding
