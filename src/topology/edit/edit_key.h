#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "topology/cell_key.h"

namespace vorel::topology::edit {

// The key of a cell record of any of the six kinds, so that one list or map
// can hold keys of several kinds. Keys of different kinds are never equal;
// keys order by kind (vertex first), then by index and version.
struct EditKey {
    using Variant = std::variant<VertexKey, EdgeKey, ProfileKey, FaceKey, SheetKey, SolidKey>;
    Variant value;

    EditKey() = default;
    template <class Tag>
    EditKey(CellKey<Tag> key) : value(key) {}  // NOLINT(google-explicit-constructor): every cell key is an edit key

    friend constexpr auto operator<=>(const EditKey&, const EditKey&) = default;
    friend constexpr bool operator==(const EditKey&, const EditKey&) = default;

    // The key of kind `Key`, or null when this one is of another kind.
    template <class Key>
    [[nodiscard]] const Key* get_if() const {
        return std::get_if<Key>(&value);
    }
    // Whether both keys are of one kind.
    [[nodiscard]] bool same_kind(const EditKey& other) const { return value.index() == other.value.index(); }
    // The kind's word: "vertex", "edge", "profile", "face", "sheet" or "solid".
    [[nodiscard]] std::string_view entity() const;

    // Debug form: "Edge(EdgeKey(3v1))".
    [[nodiscard]] std::string debug() const;
    // Pretty debug form: the inner key on a line of its own, indented by four
    // spaces and followed by a comma, then ")" on the next line.
    [[nodiscard]] std::string debug_pretty() const;
};

// Debug form of a list of edit keys: "[Face(FaceKey(1v1)), Face(FaceKey(2v1))]".
[[nodiscard]] std::string debug_list(std::span<const EditKey> keys);

}  // namespace vorel::topology::edit

template <>
struct std::hash<vorel::topology::edit::EditKey> {
    // std::visit throws only for a valueless variant, and a key, whose kinds
    // are all trivially copyable, is never valueless.
    // NOLINTNEXTLINE(bugprone-exception-escape)
    std::size_t operator()(const vorel::topology::edit::EditKey& key) const noexcept {
        const std::uint64_t word = std::visit([](const auto& k) { return k.word(); }, key.value);
        return std::hash<std::uint64_t>{}(word) ^ (key.value.index() * 0x9E3779B97F4A7C15ull);
    }
};
