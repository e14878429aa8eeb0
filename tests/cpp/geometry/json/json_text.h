#pragma once

// Whole texts of one geometry value, for tests: the value written on its
// own, or read from a text that holds it and nothing else.

#include <expected>
#include <string>
#include <string_view>

#include "geometry/json/curve2_json.h"
#include "geometry/json/curve_json.h"
#include "geometry/json/deserialize.h"
#include "geometry/json/geometry_write_error.h"
#include "geometry/json/nurbs_json.h"
#include "geometry/json/primitive_json.h"
#include "geometry/json/surface_json.h"
#include "support/check.h"
#include "support/json/json_reader.h"
#include "support/json/json_writer.h"

namespace vorel::geometry::json::testing {

template <class T>
std::expected<std::string, GeometryWriteError> write_text(const T& value) {
    support::JsonWriter writer;
    if (auto written = serialize(writer, value); !written) return std::unexpected(written.error());
    auto text = std::move(writer).finish();
    // The geometry writer refuses every number that the JSON writer would.
    VOREL_CHECK(text.has_value(), "the JSON writer refused a value the geometry writer let through");
    return *std::move(text);
}

template <class T>
support::JsonResult<T> read_text(std::string_view text) {
    support::JsonReader reader(text);
    auto value = deserialize<T>(reader);
    if (!value) return value;
    if (auto end = reader.finish(); !end) return std::unexpected(end.error());
    return value;
}

// The error display of reading `text` as a T, or "" when it reads.
template <class T>
std::string read_error(std::string_view text) {
    const auto value = read_text<T>(text);
    return value ? std::string() : value.error().display();
}

}  // namespace vorel::geometry::json::testing
