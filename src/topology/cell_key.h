#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorel::topology {

// A generational key of one kind of cell record: the slot index in the
// kind's store and the slot's version when the record was placed. `Tag`
// names the kind, so that a key of one kind never reaches a record of
// another. Keys order by index, then version.
template <class Tag>
struct CellKey {
    // The index of the null key, never given to a record.
    static constexpr std::uint32_t null_index = 0xFFFFFFFFu;

    std::uint32_t index = 0;
    std::uint32_t version = 0;

    friend constexpr auto operator<=>(const CellKey&, const CellKey&) = default;

    [[nodiscard]] static constexpr CellKey null() { return {null_index, 0}; }
    [[nodiscard]] constexpr bool is_null() const { return index == null_index; }

    // (version << 32) | index: the form in which handles hash keys and some
    // operations sort them (version first).
    [[nodiscard]] constexpr std::uint64_t word() const { return (static_cast<std::uint64_t>(version) << 32) | index; }

    // Debug form: "FaceKey(3v1)", or "FaceKey(null)" for the null index
    // whatever the version.
    [[nodiscard]] std::string debug() const { return std::string(Tag::name) + "(" + inner_text() + ")"; }
    // Pretty debug form: the inner text on a line of its own, indented by four
    // spaces and followed by a comma.
    [[nodiscard]] std::string debug_pretty() const {
        return std::string(Tag::name) + "(\n    " + inner_text() + ",\n)";
    }

private:
    [[nodiscard]] std::string inner_text() const {
        if (is_null()) return "null";
        return std::to_string(index) + "v" + std::to_string(version);
    }
};

struct VertexKeyTag {
    static constexpr std::string_view name = "VertexKey";
};
struct EdgeKeyTag {
    static constexpr std::string_view name = "EdgeKey";
};
struct ProfileKeyTag {
    static constexpr std::string_view name = "ProfileKey";
};
struct FaceKeyTag {
    static constexpr std::string_view name = "FaceKey";
};
struct SheetKeyTag {
    static constexpr std::string_view name = "SheetKey";
};
struct SolidKeyTag {
    static constexpr std::string_view name = "SolidKey";
};

using VertexKey = CellKey<VertexKeyTag>;
using EdgeKey = CellKey<EdgeKeyTag>;
using ProfileKey = CellKey<ProfileKeyTag>;
using FaceKey = CellKey<FaceKeyTag>;
using SheetKey = CellKey<SheetKeyTag>;
using SolidKey = CellKey<SolidKeyTag>;

}  // namespace vorel::topology

template <class Tag>
struct std::hash<vorel::topology::CellKey<Tag>> {
    std::size_t operator()(const vorel::topology::CellKey<Tag>& key) const noexcept {
        return std::hash<std::uint64_t>{}(key.word());
    }
};
