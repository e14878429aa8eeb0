#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/check.h"

namespace vorel::topology {

// A cell dimension, which is also the index of the involution that a cell of
// that dimension is not closed under.
enum class Dim : std::uint8_t {
    Zero = 0,
    One = 1,
    Two = 2,
    Three = 3,
};

// The dimension of index 0 to 3; any other value is an internal failure
// "Dim::from_index: invalid index <value>".
[[nodiscard]] Dim dim_from_index(std::size_t index);

// The index 0 to 3 of a dimension; a value cast into `Dim` from outside that
// range is an internal failure, so that it never indexes past an array.
[[nodiscard]] inline std::size_t index_of(Dim dim) {
    const auto index = static_cast<std::size_t>(dim);
    if (index > 3) support::fail("Dim::from_index: invalid index " + std::to_string(index));
    return index;
}

// Debug form: "Zero", "One", "Two" or "Three".
[[nodiscard]] std::string debug(Dim dim);

}  // namespace vorel::topology
