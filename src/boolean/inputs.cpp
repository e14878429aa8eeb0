/*
 * Builds the message texts for inputs, cells, spans and network defects. Texts for variants and
 * defects take their leading name from a table indexed by the variant's alternative or the
 * enumerator's value, so each table must keep the order of its declaration in the header.
 */
#include "boolean/inputs.h"

#include <array>
#include <string_view>

namespace vorel::builders::boolean {

namespace {

// The variant name, then the key's debug form in parentheses.
template <class Variant>
std::string named_key_text(const Variant& value, const std::string_view* names) {
    // The bare pointer carries no length: an alternative added to a variant without a name in its
    // table would be read past the end.
    return std::visit([&](const auto& key) { return std::string(names[value.index()]) + "(" + key.debug() + ")"; },
                      value);
}

}  // namespace

std::string BooleanInput::text() const {
    if (const auto* tool = get_if<Tool>()) return "tools[" + std::to_string(tool->position) + "]";
    return "the target";
}

std::string BooleanOperand::debug() const {
    static constexpr std::array<std::string_view, 6> names = {"Vertex", "Edge", "Profile", "Face", "Sheet", "Solid"};
    return named_key_text(value, names.data());
}

std::string BooleanCell::debug() const {
    static constexpr std::array<std::string_view, 3> names = {"Vertex", "Edge", "Face"};
    return named_key_text(value, names.data());
}

std::string IntersectionSpanId::debug() const { return "IntersectionSpanId(" + std::to_string(index) + ")"; }

std::string NetworkDefect::debug() const {
    static constexpr std::array<std::string_view, 5> names = {"EventWithoutUses", "SpanEventOutOfRange",
                                                              "SpanWithoutUses", "SpanEndsOffEvents", "OpenRegion"};
    // Kind 3 with index 7 gives "SpanEndsOffEvents(7)".
    return std::string(names[static_cast<std::size_t>(kind)]) + "(" + std::to_string(index) + ")";
}

}  // namespace vorel::builders::boolean
