/*
 * Turns indices into cell dimensions and dimensions into text, failing for values outside 0 to 3.
 */
#include "topology/dim.h"

#include "support/check.h"

namespace vorel::topology {

Dim dim_from_index(std::size_t index) {
    if (index > 3) support::fail("Dim::from_index: invalid index " + std::to_string(index));
    return static_cast<Dim>(index);
}

std::string debug(Dim dim) {
    switch (dim) {
        case Dim::Zero: return "Zero";
        case Dim::One: return "One";
        case Dim::Two: return "Two";
        case Dim::Three: return "Three";
    }
    // Reached only by a value cast into `Dim` that matches no enumerator.
    support::fail("Dim::from_index: invalid index " + std::to_string(static_cast<unsigned>(dim)));
}

}  // namespace vorel::topology
