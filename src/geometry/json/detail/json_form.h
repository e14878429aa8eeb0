#pragma once

// Helpers shared by the JSON forms of the geometry values: the finiteness
// check of the writer, the leaf arrays written without a check, and the
// readers of fields and tagged values.

#include <cmath>
#include <cstddef>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/hpoint2.h"
#include "geometry/json/deserialize.h"
#include "geometry/json/geometry_write_error.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/vector2.h"
#include "geometry/vector3.h"
#include "support/json/json_reader.h"
#include "support/json/json_variant.h"
#include "support/json/json_writer.h"

namespace vorel::geometry::json::detail {

using support::JsonReader;
using support::JsonResult;
using support::JsonWriter;

// The error for the first value that is not finite, or nothing.
[[nodiscard]] inline WriteResult check_finite(std::string_view type_text, std::span<const double> values) {
    for (double value : values) {
        if (!std::isfinite(value)) {
            return std::unexpected(
                GeometryWriteError{GeometryWriteError::Kind::non_finite_number, type_text, value, {}});
        }
    }
    return {};
}

[[nodiscard]] inline WriteResult check_finite(std::string_view type_text, std::initializer_list<double> values) {
    return check_finite(type_text, std::span<const double>(values.begin(), values.size()));
}

[[nodiscard]] inline GeometryWriteError invalid_value(std::string_view type_text, std::string reason) {
    return {GeometryWriteError::Kind::invalid_value, type_text, 0.0, std::move(reason)};
}

// Leaf arrays, written without a check: the record that holds them checked
// its numbers first.
inline void write_leaf(JsonWriter& writer, const Point3& p) {
    writer.begin_array();
    writer.number(p.x);
    writer.number(p.y);
    writer.number(p.z);
    writer.end_array();
}

inline void write_leaf(JsonWriter& writer, const Vector3& v) { write_leaf(writer, Point3{v.x, v.y, v.z}); }

inline void write_leaf(JsonWriter& writer, const Point2& p) {
    writer.begin_array();
    writer.number(p.x);
    writer.number(p.y);
    writer.end_array();
}

inline void write_leaf(JsonWriter& writer, const Vector2& v) { write_leaf(writer, Point2{v.x, v.y}); }

inline void write_leaf(JsonWriter& writer, const dim3::nurbs::HPoint& p) {
    writer.begin_array();
    writer.number(p.x);
    writer.number(p.y);
    writer.number(p.z);
    writer.number(p.w);
    writer.end_array();
}

inline void write_leaf(JsonWriter& writer, const dim3::nurbs::HPoint2& p) {
    writer.begin_array();
    writer.number(p.x);
    writer.number(p.y);
    writer.number(p.w);
    writer.end_array();
}

// Reads a number field.
[[nodiscard]] inline JsonResult<void> read_number(JsonReader& reader, double& out) {
    const auto value = reader.read_f64();
    if (!value) return std::unexpected(value.error());
    out = *value;
    return {};
}

// Reads a field of geometry type T.
template <class T>
[[nodiscard]] JsonResult<void> read_field(JsonReader& reader, T& out) {
    auto value = deserialize<T>(reader);
    if (!value) return std::unexpected(value.error());
    out = std::move(*value);
    return {};
}

// Reads a field of a geometry type without a default value.
template <class T>
[[nodiscard]] JsonResult<void> read_field(JsonReader& reader, std::optional<T>& out) {
    auto value = deserialize<T>(reader);
    if (!value) return std::unexpected(value.error());
    out.emplace(std::move(*value));
    return {};
}

// Writes a tagged value {"Tag": record}, the tag chosen by the alternative
// held (tags in the variant's order); `write_record(record)` writes the
// record and returns its WriteResult.
template <class Variant, class WriteRecord>
[[nodiscard]] WriteResult write_tagged(JsonWriter& writer, std::span<const std::string_view> tags, const Variant& value,
                                       WriteRecord&& write_record) {
    return std::visit(
        [&](const auto& record) -> WriteResult {
            writer.begin_object();
            writer.key(tags[value.index()]);
            if (auto written = write_record(record); !written) return written;
            writer.end_object();
            return {};
        },
        value);
}

// Reads the alternative `Alternative` of a variant's owner.
template <class Alternative, class Owner>
[[nodiscard]] JsonResult<void> read_alternative(JsonReader& reader, std::optional<Owner>& out) {
    auto value = deserialize<Alternative>(reader);
    if (!value) return std::unexpected(value.error());
    out.emplace(std::move(*value));
    return {};
}

// Reads a tagged value into the owner of a variant (Curve, Surface,
// Curve2), its alternatives in the order of the tags.
template <class Owner>
[[nodiscard]] JsonResult<Owner> read_tagged(JsonReader& reader, const support::JsonVariants& variants) {
    using Variant = typename Owner::Variant;
    std::optional<Owner> result;
    auto read = support::read_variant(reader, variants, [&](std::size_t tag) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            JsonResult<void> alternative;
            ((tag == I ? (void)(alternative = read_alternative<std::variant_alternative_t<I, Variant>>(reader, result))
                       : void()),
             ...);
            return alternative;
        }(std::make_index_sequence<std::variant_size_v<Variant>>{});
    });
    if (!read) return std::unexpected(read.error());
    return std::move(*result);
}

}  // namespace vorel::geometry::json::detail
