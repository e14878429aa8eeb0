#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "support/json/json_reader.h"

namespace vorel::support {

// An enumeration as JSON knows it: its tags in declared order, which is also
// the order in which an unknown-variant error lists them.
struct JsonVariants {
    // Expectation when a value of another kind stands for it, e.g.
    // "enum Curve".
    std::string_view type_text;
    std::span<const std::string_view> tags;
};

// "unknown variant `{given}`, expected {tags}", the tags listed as "`A`",
// "`A` or `B`", or "one of `A`, `B`, `C`".
[[nodiscard]] std::string unknown_variant_text(std::string_view given, std::span<const std::string_view> tags);

// Opens a tagged value, an object of exactly one member {"Tag": value}, and
// returns the index of its tag; the caller reads the value, then calls
// end_variant. Fails with the unknown-variant error for another name, with
// an invalid type for any other value (a bare tag string included, since
// the value is missing), and with an invalid length for an empty object.
[[nodiscard]] JsonResult<std::size_t> begin_variant(JsonReader& reader, const JsonVariants& variants);

// Closes a tagged value after its value; a second member fails.
[[nodiscard]] JsonResult<void> end_variant(JsonReader& reader);

// Reads a variant without a value, either the bare tag string "High" or the
// object {"High":null}, and returns its index. Another name fails with the
// unknown-variant error, a value other than null and a second member fail.
[[nodiscard]] JsonResult<std::size_t> read_unit_variant(JsonReader& reader, const JsonVariants& variants);

// Reads a tagged value, calling `read_value(index)` to read the value of the
// tag found; it returns JsonResult<void>.
template <class ReadValue>
[[nodiscard]] JsonResult<void> read_variant(JsonReader& reader, const JsonVariants& variants, ReadValue&& read_value) {
    const auto index = begin_variant(reader, variants);
    if (!index) return std::unexpected(index.error());
    if (auto read = read_value(*index); !read) return read;
    return end_variant(reader);
}

}  // namespace vorel::support
