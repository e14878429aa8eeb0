#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace vorel::topology {

// A dart of the generalized map: an index into its involution arrays. Darts
// compare, order and hash by their number.
struct Dart {
    std::size_t value = 0;

    friend constexpr auto operator<=>(const Dart&, const Dart&) = default;

    // Debug form: "Dart(7)".
    [[nodiscard]] std::string debug() const { return "Dart(" + std::to_string(value) + ")"; }
};

}  // namespace vorel::topology

template <>
struct std::hash<vorel::topology::Dart> {
    std::size_t operator()(const vorel::topology::Dart& dart) const noexcept {
        return std::hash<std::size_t>{}(dart.value);
    }
};
