#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vorel::exchange::step::part21 {

// The name of an instance: the number after `#`. Zero is a valid name.
struct EntityId {
    std::uint64_t value = 0;

    friend constexpr auto operator<=>(const EntityId&, const EntityId&) = default;

    // Display form: "#12".
    [[nodiscard]] std::string display() const { return "#" + std::to_string(value); }
    // Debug form: "EntityId(12)".
    [[nodiscard]] std::string debug() const { return "EntityId(" + std::to_string(value) + ")"; }
};

}  // namespace vorel::exchange::step::part21

template <>
struct std::hash<vorel::exchange::step::part21::EntityId> {
    std::size_t operator()(const vorel::exchange::step::part21::EntityId& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.value);
    }
};
