/*
 * Reads enumerations written as {"Tag": value} or, for variants without a value, as a bare tag
 * string, and words the error for an unknown tag. begin_variant() leaves the reader just before
 * the member's value, so that value must be read before end_variant() closes the object. Tags are
 * found by position, so the index returned follows the order of the caller's list.
 */
#include "support/json/json_variant.h"

namespace vorel::support {

namespace {

// Linear search by exact comparison; with a repeated tag the first position wins.
JsonResult<std::size_t> find_tag(const JsonReader& reader, std::string_view given, const JsonVariants& variants) {
    for (std::size_t index = 0; index < variants.tags.size(); ++index) {
        if (variants.tags[index] == given) return index;
    }
    return std::unexpected(reader.error(unknown_variant_text(given, variants.tags)));
}

}  // namespace

std::string unknown_variant_text(std::string_view given, std::span<const std::string_view> tags) {
    std::string text = "unknown variant ";
    const auto append_quoted = [&text](std::string_view name) {
        text += '`';
        text += name;
        text += '`';
    };
    append_quoted(given);
    switch (tags.size()) {
        case 0: text += ", there are no variants"; break;
        case 1:
            text += ", expected ";
            append_quoted(tags[0]);
            break;
        case 2:
            text += ", expected ";
            append_quoted(tags[0]);
            text += " or ";
            append_quoted(tags[1]);
            break;
        default:
            text += ", expected one of ";
            for (std::size_t i = 0; i < tags.size(); ++i) {
                if (i > 0) text += ", ";
                append_quoted(tags[i]);
            }
    }
    return text;
}

JsonResult<std::size_t> begin_variant(JsonReader& reader, const JsonVariants& variants) {
    if (auto opened = reader.begin_object(variants.type_text); !opened) return std::unexpected(opened.error());
    const auto name = reader.next_key();
    if (!name) return std::unexpected(name.error());
    // An object that closes at once, `{}`, has no tag and counts as length 0.
    if (!*name) return std::unexpected(reader.invalid_length(0, "map with a single key"));
    // The name is still a live view here, because find_tag makes only a const call on the reader.
    return find_tag(reader, **name, variants);
}

JsonResult<void> end_variant(JsonReader& reader) { return reader.end_object(); }

JsonResult<std::size_t> read_unit_variant(JsonReader& reader, const JsonVariants& variants) {
    const auto kind = reader.peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind == JsonKind::string) {
        const auto name = reader.read_string();
        if (!name) return std::unexpected(name.error());
        return find_tag(reader, *name, variants);
    }
    // Values other than strings and objects also come this way, and begin_object rejects them as
    // an invalid type.
    const auto index = begin_variant(reader, variants);
    if (!index) return index;
    // The member's colon is already consumed, so the null must stand next.
    if (auto null = reader.read_null(); !null) return std::unexpected(null.error());
    if (auto closed = end_variant(reader); !closed) return std::unexpected(closed.error());
    return index;
}

}  // namespace vorel::support
