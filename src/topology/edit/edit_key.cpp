/*
 * Writes the text forms of a key of any kind: the variant's index picks the kind's word, and a
 * visit lets the stored key write itself.
 */
#include "topology/edit/edit_key.h"

#include <array>

namespace vorel::topology::edit {
namespace {

// Both tables must keep the order of the alternatives in `EditKey::Variant`, whose index selects
// the entry.
constexpr std::array<std::string_view, 6> variant_names{"Vertex", "Edge", "Profile", "Face", "Sheet", "Solid"};
constexpr std::array<std::string_view, 6> entity_words{"vertex", "edge", "profile", "face", "sheet", "solid"};

std::string key_debug(const EditKey& key) {
    return std::visit([](const auto& k) { return k.debug(); }, key.value);
}

}  // namespace

std::string_view EditKey::entity() const { return entity_words[value.index()]; }

std::string EditKey::debug() const { return std::string(variant_names[value.index()]) + "(" + key_debug(*this) + ")"; }

std::string EditKey::debug_pretty() const {
    return std::string(variant_names[value.index()]) + "(\n    " + key_debug(*this) + ",\n)";
}

std::string debug_list(std::span<const EditKey> keys) {
    std::string text = "[";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // No separator before the first key, so an empty list gives "[]".
        if (i > 0) text += ", ";
        text += keys[i].debug();
    }
    return text + "]";
}

}  // namespace vorel::topology::edit
