#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "support/json/json_reader.h"

namespace vorel::support {

// Reads an array of exactly `length` elements, calling `read_element(i)`
// (returning JsonResult<void>) for each: another kind of value fails as an
// invalid type and fewer elements as an invalid length, both against "an
// array of length {length}"; more fail with "trailing characters".
template <class ReadElement>
[[nodiscard]] JsonResult<void> read_array_of_length(JsonReader& reader, std::size_t length,
                                                    ReadElement&& read_element) {
    if (auto opened = reader.begin_array_of_length(length); !opened) return opened;
    for (std::size_t i = 0; i < length; ++i) {
        const auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) return std::unexpected(reader.invalid_length(i, "an array of length " + std::to_string(length)));
        if (auto read = read_element(i); !read) return read;
    }
    return reader.end_array();
}

// Reads an array of exactly N numbers, such as a point [x, y, z].
template <std::size_t N>
[[nodiscard]] JsonResult<std::array<double, N>> read_f64_array(JsonReader& reader) {
    std::array<double, N> values{};
    auto read = read_array_of_length(reader, N, [&](std::size_t i) -> JsonResult<void> {
        const auto value = reader.read_f64();
        if (!value) return std::unexpected(value.error());
        values[i] = *value;
        return {};
    });
    if (!read) return std::unexpected(read.error());
    return values;
}

// Reads an array of any length, calling `read_element()` (returning
// JsonResult<void>) once per element; another kind of value fails as an
// invalid type against `expected` ("a sequence").
template <class ReadElement>
[[nodiscard]] JsonResult<void> read_sequence(JsonReader& reader, std::string_view expected,
                                             ReadElement&& read_element) {
    if (auto opened = reader.begin_array(expected); !opened) return opened;
    for (;;) {
        const auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        if (auto read = read_element(); !read) return read;
    }
}

}  // namespace vorel::support
