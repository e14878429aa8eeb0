/*
 * Turns the reason a slot list was rejected into text, as a sentence or as the variant's name.
 */
#include "support/slot_map.h"

namespace vorel::support {

std::string SlotListError::display() const {
    switch (kind) {
        case Kind::InconsistentOccupation: return "inconsistent occupation in Slot";
        case Kind::TooManySlots: return "too many slots";
        case Kind::FirstSlotNotEmpty: return "first slot not empty";
    }
    // Reached only if kind holds a value outside the enumerators, since each case above returns.
    return "invalid slot list";
}

std::string SlotListError::debug() const {
    switch (kind) {
        case Kind::InconsistentOccupation: return "InconsistentOccupation";
        case Kind::TooManySlots: return "TooManySlots";
        case Kind::FirstSlotNotEmpty: return "FirstSlotNotEmpty";
    }
    return "Unknown";
}

}  // namespace vorel::support
