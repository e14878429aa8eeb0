/*
 * Writes and reads spatial curves as JSON on top of the placed-record helpers. Each analytic curve
 * is one placement followed by numbers: write_placed checks the numbers, opens the object and
 * serialises the placement, and read_placed fills a local value through pointers to its members.
 * The tagged curve wraps one such record, or a NURBS curve, under a tag chosen by the variant's
 * index.
 */
#include "geometry/json/curve_json.h"

#include <cstddef>
#include <string_view>
#include <variant>

#include "geometry/json/detail/json_form.h"
#include "geometry/json/detail/placed_record.h"
#include "geometry/json/nurbs_json.h"
#include "geometry/json/primitive_json.h"
#include "support/json/json_record.h"
#include "support/json/json_variant.h"

namespace vorel::geometry::json {

namespace {

using dim3::Circle;
using dim3::Curve;
using dim3::Ellipse;
using dim3::Helix;
using dim3::Line;
using support::JsonReader;
using support::JsonRecord;
using support::JsonResult;
using support::JsonVariants;
using support::JsonWriter;

// write_placed and read_placed match by position: name 0 belongs to the placement and name n to
// number n - 1 of the list passed in. The element count in the second text has to follow the
// array's length.
constexpr std::string_view line_fields[] = {"axis", "scale"};
constexpr JsonRecord line_record{"struct Line", "struct Line with 2 elements", line_fields};
constexpr std::string_view circle_fields[] = {"plane", "radius"};
constexpr JsonRecord circle_record{"struct Circle", "struct Circle with 2 elements", circle_fields};
constexpr std::string_view ellipse_fields[] = {"frame", "major_radius", "minor_radius"};
constexpr JsonRecord ellipse_record{"struct Ellipse", "struct Ellipse with 3 elements", ellipse_fields};
constexpr std::string_view helix_fields[] = {"frame", "radius", "pitch"};
constexpr JsonRecord helix_record{"struct Helix", "struct Helix with 3 elements", helix_fields};

// In the order of Curve's alternatives.
constexpr std::string_view curve_tags[] = {"Line", "Circle", "Ellipse", "Helix", "Nurbs"};
constexpr JsonVariants curve_variants{"enum Curve", curve_tags};
// Catches an alternative added to Curve without a tag, or the reverse; the order has to be kept by
// hand.
static_assert(std::size(curve_tags) == std::variant_size_v<Curve::Variant>);

}  // namespace

WriteResult serialize(JsonWriter& writer, const Line& line) {
    return detail::write_placed(writer, line_record, line.axis, {line.scale});
}

WriteResult serialize(JsonWriter& writer, const Circle& circle) {
    return detail::write_placed(writer, circle_record, circle.plane, {circle.radius});
}

WriteResult serialize(JsonWriter& writer, const Ellipse& ellipse) {
    return detail::write_placed(writer, ellipse_record, ellipse.frame, {ellipse.major_radius, ellipse.minor_radius});
}

WriteResult serialize(JsonWriter& writer, const Helix& helix) {
    // The list order puts the radius under name 1 and the pitch under name 2; exchanging the two
    // would still compile.
    return detail::write_placed(writer, helix_record, helix.frame, {helix.radius, helix.pitch});
}

WriteResult serialize(JsonWriter& writer, const Curve& curve) {
    // Each record checks itself only after its tag is out, so a refusal leaves an open object in
    // the writer.
    return detail::write_tagged(writer, curve_tags, curve.value,
                                [&](const auto& record) { return serialize(writer, record); });
}

template <>
JsonResult<Line> deserialize<Line>(JsonReader& reader) {
    Line line;
    auto read = detail::read_placed(reader, line_record, line.axis, {&line.scale});
    if (!read) return std::unexpected(read.error());
    return line;
}

template <>
JsonResult<Circle> deserialize<Circle>(JsonReader& reader) {
    Circle circle;
    auto read = detail::read_placed(reader, circle_record, circle.plane, {&circle.radius});
    if (!read) return std::unexpected(read.error());
    return circle;
}

template <>
JsonResult<Ellipse> deserialize<Ellipse>(JsonReader& reader) {
    Ellipse ellipse;
    auto read = detail::read_placed(reader, ellipse_record, ellipse.frame,
                                    {&ellipse.major_radius, &ellipse.minor_radius});
    if (!read) return std::unexpected(read.error());
    return ellipse;
}

template <>
JsonResult<Helix> deserialize<Helix>(JsonReader& reader) {
    Helix helix;
    // The pointers follow the order of the numbers in the writer, or a written helix would come
    // back with radius and pitch exchanged.
    auto read = detail::read_placed(reader, helix_record, helix.frame, {&helix.radius, &helix.pitch});
    if (!read) return std::unexpected(read.error());
    return helix;
}

template <>
JsonResult<Curve> deserialize<Curve>(JsonReader& reader) {
    return detail::read_tagged<Curve>(reader, curve_variants);
}

}  // namespace vorel::geometry::json
