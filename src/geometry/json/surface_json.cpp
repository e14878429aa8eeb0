/*
 * Writes surfaces as JSON and reads them back, with one pair of functions for each surface kind
 * here and a tagged pair for the Surface variant. Kinds made of a frame and one or two numbers go
 * through the placed-record helpers, while the two kinds that sweep a curve share a pair of local
 * templates. The field-name arrays serve both directions, so their order has to agree with the
 * order of the values in each writer and reader. Errors travel as result values up to the caller.
 */
#include "geometry/json/surface_json.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "geometry/json/curve_json.h"
#include "geometry/json/detail/json_form.h"
#include "geometry/json/detail/placed_record.h"
#include "geometry/json/nurbs_json.h"
#include "geometry/json/primitive_json.h"
#include "support/json/json_record.h"
#include "support/json/json_variant.h"

namespace vorel::geometry::json {

namespace {

using dim3::Cone;
using dim3::Curve;
using dim3::Cylinder;
using dim3::RuledSurface;
using dim3::Sphere;
using dim3::Surface;
using dim3::SurfaceOfRevolution;
using dim3::Torus;
using support::JsonReader;
using support::JsonRecord;
using support::JsonResult;
using support::JsonVariants;
using support::JsonWriter;

// A name is tied to its value by position alone: "frame" first, then the numbers in the order of
// the braced lists passed further down.
constexpr std::string_view cylinder_fields[] = {"frame", "radius"};
// The element count in the second text is written by hand, so a field added to the array needs
// this text changed too.
constexpr JsonRecord cylinder_record{"struct Cylinder", "struct Cylinder with 2 elements", cylinder_fields};
constexpr std::string_view sphere_fields[] = {"frame", "radius"};
constexpr JsonRecord sphere_record{"struct Sphere", "struct Sphere with 2 elements", sphere_fields};
constexpr std::string_view cone_fields[] = {"frame", "reference_radius", "half_angle"};
constexpr JsonRecord cone_record{"struct Cone", "struct Cone with 3 elements", cone_fields};
constexpr std::string_view torus_fields[] = {"frame", "major_radius", "minor_radius"};
constexpr JsonRecord torus_record{"struct Torus", "struct Torus with 3 elements", torus_fields};
constexpr std::string_view ruled_fields[] = {"curve", "direction"};
constexpr JsonRecord ruled_record{"struct RuledSurface", "struct RuledSurface with 2 elements", ruled_fields};
constexpr std::string_view revolution_fields[] = {"curve", "axis"};
constexpr JsonRecord revolution_record{"struct SurfaceOfRevolution", "struct SurfaceOfRevolution with 2 elements",
                                       revolution_fields};

// In the order of Surface's alternatives.
constexpr std::string_view surface_tags[] = {"Plane", "Cylinder", "Sphere",     "Cone",
                                             "Torus", "Ruled",    "Revolution", "Nurbs"};
constexpr JsonVariants surface_variants{"enum Surface", surface_tags};
// This compares counts only. A ninth alternative without a tag stops the build, but two swapped
// tags would still compile and misname both kinds.
static_assert(std::size(surface_tags) == std::variant_size_v<Surface::Variant>);

// A record of a profile curve and one more value (a direction or an axis).
template <class Second>
WriteResult write_swept(JsonWriter& writer, std::span<const std::string_view> fields, const Curve& curve,
                        const Second& second) {
    writer.begin_object();
    writer.key(fields[0]);
    // An early return leaves the object without its end_object, so after a failure the output must
    // be treated as incomplete.
    if (auto written = serialize(writer, curve); !written) return written;
    writer.key(fields[1]);
    if (auto written = serialize(writer, second); !written) return written;
    writer.end_object();
    return {};
}

// Second has to be named by the caller because no argument reveals it. Both fields are read into
// locals, and Swept is built only once the whole record has been read.
template <class Swept, class Second>
JsonResult<Swept> read_swept(JsonReader& reader, const JsonRecord& record) {
    // Optional, so that no placeholder curve has to be made up before the input supplies one.
    std::optional<Curve> curve;
    Second second{};
    auto read = support::read_record(reader, record, [&](std::size_t field) {
        // Index 0 is the curve and any other index is the second value, so the record passed in
        // must list exactly two fields, "curve" first.
        return field == 0 ? detail::read_field(reader, curve) : detail::read_field(reader, second);
    });
    if (!read) return std::unexpected(read.error());
    // The dereference relies on read_record having failed if the curve was never read.
    return Swept{std::move(*curve), second};
}

}  // namespace

WriteResult serialize(JsonWriter& writer, const Cylinder& cylinder) {
    return detail::write_placed(writer, cylinder_record, cylinder.frame, {cylinder.radius});
}

WriteResult serialize(JsonWriter& writer, const Sphere& sphere) {
    return detail::write_placed(writer, sphere_record, sphere.frame, {sphere.radius});
}

WriteResult serialize(JsonWriter& writer, const Cone& cone) {
    return detail::write_placed(writer, cone_record, cone.frame, {cone.reference_radius, cone.half_angle});
}

WriteResult serialize(JsonWriter& writer, const Torus& torus) {
    return detail::write_placed(writer, torus_record, torus.frame, {torus.major_radius, torus.minor_radius});
}

WriteResult serialize(JsonWriter& writer, const RuledSurface& surface) {
    return write_swept(writer, ruled_fields, surface.curve, surface.direction);
}

WriteResult serialize(JsonWriter& writer, const SurfaceOfRevolution& surface) {
    return write_swept(writer, revolution_fields, surface.curve, surface.axis);
}

WriteResult serialize(JsonWriter& writer, const Surface& surface) {
    // The generic lambda picks the serialize overload from the alternative's own type, so a new
    // alternative needs an overload of its own.
    return detail::write_tagged(writer, surface_tags, surface.value,
                                [&](const auto& record) { return serialize(writer, record); });
}

template <>
JsonResult<Cylinder> deserialize<Cylinder>(JsonReader& reader) {
    Cylinder cylinder;
    // The helper fills the local through the frame reference and the radius pointer. On failure
    // the local is dropped, so a half-filled cylinder does not reach the caller.
    auto read = detail::read_placed(reader, cylinder_record, cylinder.frame, {&cylinder.radius});
    if (!read) return std::unexpected(read.error());
    return cylinder;
}

template <>
JsonResult<Sphere> deserialize<Sphere>(JsonReader& reader) {
    Sphere sphere;
    auto read = detail::read_placed(reader, sphere_record, sphere.frame, {&sphere.radius});
    if (!read) return std::unexpected(read.error());
    return sphere;
}

template <>
JsonResult<Cone> deserialize<Cone>(JsonReader& reader) {
    Cone cone;
    // Both targets have the same type, so the compiler cannot catch a swap: their order must
    // follow cone_fields and the matching writer.
    auto read = detail::read_placed(reader, cone_record, cone.frame, {&cone.reference_radius, &cone.half_angle});
    if (!read) return std::unexpected(read.error());
    return cone;
}

template <>
JsonResult<Torus> deserialize<Torus>(JsonReader& reader) {
    Torus torus;
    auto read = detail::read_placed(reader, torus_record, torus.frame, {&torus.major_radius, &torus.minor_radius});
    if (!read) return std::unexpected(read.error());
    return torus;
}

template <>
JsonResult<RuledSurface> deserialize<RuledSurface>(JsonReader& reader) {
    return read_swept<RuledSurface, Vector3>(reader, ruled_record);
}

template <>
JsonResult<SurfaceOfRevolution> deserialize<SurfaceOfRevolution>(JsonReader& reader) {
    return read_swept<SurfaceOfRevolution, Axis>(reader, revolution_record);
}

template <>
JsonResult<Surface> deserialize<Surface>(JsonReader& reader) {
    // A tag has to stand for the alternative at its own position, as "Cone" does at index 3.
    return detail::read_tagged<Surface>(reader, surface_variants);
}

}  // namespace vorel::geometry::json
