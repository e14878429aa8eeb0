/*
 * Writes plain geometry values to a JsonWriter and reads them back from a JsonReader. Values that
 * hold their own numbers pass those numbers to a finite check before any output, while a plane
 * leaves that check to the frame it contains. On the way back, support helpers parse an array,
 * record or tag, and the first error is returned in place of a value. The name tables in the
 * unnamed namespace join the two directions: writers take keys and tags from them by index, and
 * readers get the matching index back.
 */
#include "geometry/json/primitive_json.h"

#include <cstddef>
#include <string_view>

#include "geometry/json/detail/json_form.h"
#include "support/json/json_array.h"
#include "support/json/json_record.h"
#include "support/json/json_variant.h"

namespace vorel::geometry::json {

namespace {

using support::JsonReader;
using support::JsonRecord;
using support::JsonResult;
using support::JsonVariants;
using support::JsonWriter;

// Names for the values that have no JsonRecord to supply one; they go to check_finite with the
// numbers. A 3D point and a 3D vector both become three-number arrays, so only this text tells
// them apart.
constexpr std::string_view point3_text = "a 3D point";
constexpr std::string_view vector3_text = "a 3D vector";
constexpr std::string_view point2_text = "a 2D point";
constexpr std::string_view vector2_text = "a 2D vector";
constexpr std::string_view param_text = "a parameter";

// The position of a name is its meaning: serialize writes interval_fields[1] beside interval.end,
// and deserialize treats field 1 as the end. Reordering or inserting a name in any of these field
// tables means changing both functions, and the element count spelled out in the record's text as
// well.
constexpr std::string_view interval_fields[] = {"start", "end"};
constexpr JsonRecord interval_record{"struct Interval", "struct Interval with 2 elements", interval_fields};
constexpr std::string_view axis_fields[] = {"origin", "direction"};
constexpr JsonRecord axis_record{"struct Axis", "struct Axis with 2 elements", axis_fields};
constexpr std::string_view frame_fields[] = {"origin", "x_dir", "y_dir", "z_dir"};
constexpr JsonRecord frame_record{"struct Frame", "struct Frame with 4 elements", frame_fields};
constexpr std::string_view plane_fields[] = {"frame"};
constexpr JsonRecord plane_record{"struct Plane", "struct Plane with 1 element", plane_fields};

// Tag order must follow the enumerator values, because writing indexes the table with the enum
// cast to an integer. For "V" to be written for Axis2::V, that enumerator must have the value 1.
constexpr std::string_view axis2_tags[] = {"U", "V"};
constexpr JsonVariants axis2_variants{"enum Axis2", axis2_tags};
constexpr std::string_view domain_side_tags[] = {"Low", "High"};
constexpr JsonVariants domain_side_variants{"enum DomainSide", domain_side_tags};

}  // namespace

WriteResult serialize(JsonWriter& writer, const Point3& point) {
    // The check has to come first because write_leaf reports no result here. With y = NaN the
    // function returns before the writer is touched.
    if (auto finite = detail::check_finite(point3_text, {point.x, point.y, point.z}); !finite) return finite;
    detail::write_leaf(writer, point);
    return {};
}

WriteResult serialize(JsonWriter& writer, const Vector3& vector) {
    if (auto finite = detail::check_finite(vector3_text, {vector.x, vector.y, vector.z}); !finite) return finite;
    detail::write_leaf(writer, vector);
    return {};
}

WriteResult serialize(JsonWriter& writer, const Point2& point) {
    if (auto finite = detail::check_finite(point2_text, {point.x, point.y}); !finite) return finite;
    detail::write_leaf(writer, point);
    return {};
}

WriteResult serialize(JsonWriter& writer, const Vector2& vector) {
    if (auto finite = detail::check_finite(vector2_text, {vector.x, vector.y}); !finite) return finite;
    detail::write_leaf(writer, vector);
    return {};
}

WriteResult serialize(JsonWriter& writer, const NativeParam& param) {
    if (auto finite = detail::check_finite(param_text, {param.value}); !finite) return finite;
    writer.number(param.value);
    return {};
}

WriteResult serialize(JsonWriter& writer, const Interval& interval) {
    // Both ends are tested before the object is opened, so a finite start with an infinite end
    // adds nothing to the writer.
    if (auto finite = detail::check_finite(interval_record.type_text, {interval.start.value, interval.end.value});
        !finite) {
        return finite;
    }
    writer.begin_object();
    writer.key(interval_fields[0]);
    writer.number(interval.start.value);
    writer.key(interval_fields[1]);
    writer.number(interval.end.value);
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const Axis& axis) {
    const Point3& o = axis.origin;
    const Vector3& d = axis.direction;
    // All six coordinates go through one check, so a bad direction is found before the origin is
    // written. Calling the Point3 and Vector3 overloads in turn would find it only after the
    // origin was out.
    if (auto finite = detail::check_finite(axis_record.type_text, {o.x, o.y, o.z, d.x, d.y, d.z}); !finite) {
        return finite;
    }
    writer.begin_object();
    writer.key(axis_fields[0]);
    detail::write_leaf(writer, o);
    writer.key(axis_fields[1]);
    detail::write_leaf(writer, d);
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const dim3::Frame& frame) {
    const Point3& o = frame.origin;
    const Vector3& x = frame.x_dir;
    const Vector3& y = frame.y_dir;
    const Vector3& z = frame.z_dir;
    if (auto finite = detail::check_finite(frame_record.type_text,
                                           {o.x, o.y, o.z, x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z});
        !finite) {
        return finite;
    }
    writer.begin_object();
    writer.key(frame_fields[0]);
    detail::write_leaf(writer, o);
    writer.key(frame_fields[1]);
    detail::write_leaf(writer, x);
    writer.key(frame_fields[2]);
    detail::write_leaf(writer, y);
    writer.key(frame_fields[3]);
    detail::write_leaf(writer, z);
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const dim3::Plane& plane) {
    writer.begin_object();
    writer.key(plane_fields[0]);
    // The frame's numbers are checked inside this call, when the brace and the key are already
    // written. A refusal therefore leaves the object open, and end_object is skipped.
    if (auto written = serialize(writer, plane.frame); !written) return written;
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, dim2::Axis2 axis) {
    // The cast value is used directly as an index into a two-entry table, so the argument must be
    // one of the two named enumerators.
    writer.string(axis2_tags[static_cast<std::size_t>(axis)]);
    return {};
}

WriteResult serialize(JsonWriter& writer, dim2::DomainSide side) {
    writer.string(domain_side_tags[static_cast<std::size_t>(side)]);
    return {};
}

template <>
JsonResult<Point3> deserialize<Point3>(JsonReader& reader) {
    const auto c = support::read_f64_array<3>(reader);
    // The error is wrapped again because the array result and the Point3 result are different
    // expected types. On success, [1, 2, 3] gives x = 1, y = 2, z = 3.
    if (!c) return std::unexpected(c.error());
    return Point3{(*c)[0], (*c)[1], (*c)[2]};
}

template <>
JsonResult<Vector3> deserialize<Vector3>(JsonReader& reader) {
    const auto c = support::read_f64_array<3>(reader);
    if (!c) return std::unexpected(c.error());
    return Vector3{(*c)[0], (*c)[1], (*c)[2]};
}

template <>
JsonResult<Point2> deserialize<Point2>(JsonReader& reader) {
    const auto c = support::read_f64_array<2>(reader);
    if (!c) return std::unexpected(c.error());
    return Point2{(*c)[0], (*c)[1]};
}

template <>
JsonResult<Vector2> deserialize<Vector2>(JsonReader& reader) {
    const auto c = support::read_f64_array<2>(reader);
    if (!c) return std::unexpected(c.error());
    return Vector2{(*c)[0], (*c)[1]};
}

template <>
JsonResult<NativeParam> deserialize<NativeParam>(JsonReader& reader) {
    const auto value = reader.read_f64();
    if (!value) return std::unexpected(value.error());
    return NativeParam{*value};
}

template <>
JsonResult<Interval> deserialize<Interval>(JsonReader& reader) {
    Interval interval{};
    // The callback receives the field's index in interval_fields and fills the local in place. The
    // local is returned only if the whole record was read without error.
    auto read = support::read_record(reader, interval_record, [&](std::size_t field) {
        // Both operands are lvalues of one type, so the conditional itself is an lvalue and
        // read_number stores straight into the chosen end.
        return detail::read_number(reader, field == 0 ? interval.start.value : interval.end.value);
    });
    if (!read) return std::unexpected(read.error());
    return interval;
}

template <>
JsonResult<Axis> deserialize<Axis>(JsonReader& reader) {
    Axis axis;
    auto read = support::read_record(reader, axis_record, [&](std::size_t field) {
        // Origin and direction have different types, so the choice is made between two calls and
        // not between two targets as for Interval.
        return field == 0 ? detail::read_field(reader, axis.origin) : detail::read_field(reader, axis.direction);
    });
    if (!read) return std::unexpected(read.error());
    return axis;
}

template <>
JsonResult<dim3::Frame> deserialize<dim3::Frame>(JsonReader& reader) {
    dim3::Frame frame;
    auto read = support::read_record(reader, frame_record, [&](std::size_t field) {
        switch (field) {
            case 0: return detail::read_field(reader, frame.origin);
            case 1: return detail::read_field(reader, frame.x_dir);
            case 2: return detail::read_field(reader, frame.y_dir);
            // Index 3, z_dir, arrives here, which lets every path of the lambda return a value. A
            // fifth field would also land here unless it got its own case.
            default: return detail::read_field(reader, frame.z_dir);
        }
    });
    if (!read) return std::unexpected(read.error());
    return frame;
}

template <>
JsonResult<dim3::Plane> deserialize<dim3::Plane>(JsonReader& reader) {
    dim3::Plane plane;
    // With one field in the table the index carries no information and is ignored; a second field
    // would need a branch on it.
    auto read = support::read_record(reader, plane_record,
                                     [&](std::size_t) { return detail::read_field(reader, plane.frame); });
    if (!read) return std::unexpected(read.error());
    return plane;
}

template <>
JsonResult<dim2::Axis2> deserialize<dim2::Axis2>(JsonReader& reader) {
    const auto index = support::read_unit_variant(reader, axis2_variants);
    if (!index) return std::unexpected(index.error());
    // The index refers to axis2_tags, so 0 is "U" and the only other entry is "V". A third tag
    // would be read as V until this mapping is extended.
    return *index == 0 ? dim2::Axis2::U : dim2::Axis2::V;
}

template <>
JsonResult<dim2::DomainSide> deserialize<dim2::DomainSide>(JsonReader& reader) {
    const auto index = support::read_unit_variant(reader, domain_side_variants);
    if (!index) return std::unexpected(index.error());
    // Follows the order of domain_side_tags: 0 gives Low, 1 gives High, the reverse of the cast
    // used when writing.
    return *index == 0 ? dim2::DomainSide::Low : dim2::DomainSide::High;
}

}  // namespace vorel::geometry::json
