/*
 * Turns plane curves into JSON and back, with one table of field names per record shared by both
 * directions. The line and conic writers check their numbers before the first brace, then take
 * their keys from the table; the readers get a field's index from read_record and fill the
 * matching member of a local value. Tagged curves go through write_tagged and read_tagged, which
 * pair tag and record by position, and a trimmed curve nests one beside its interval.
 */
#include "geometry/json/curve2_json.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "geometry/json/detail/json_form.h"
#include "geometry/json/nurbs_json.h"
#include "geometry/json/primitive_json.h"
#include "support/float_text.h"
#include "support/json/json_record.h"
#include "support/json/json_variant.h"

namespace vorel::geometry::json {

namespace {

using dim2::Circle2;
using dim2::Curve2;
using dim2::Ellipse2;
using dim2::Line2;
using dim2::TrimmedCurve2;
using support::JsonReader;
using support::JsonRecord;
using support::JsonResult;
using support::JsonVariants;
using support::JsonWriter;

// Position in a field array is the contract: writers take keys by index and the reading lambdas
// branch on the same index, so a reordered name would send a number to the wrong member. The
// element count in a record's second text is written by hand and has to follow the array's length.
constexpr std::string_view line_fields[] = {"origin", "direction", "scale"};
constexpr JsonRecord line_record{"struct Line2", "struct Line2 with 3 elements", line_fields};
constexpr std::string_view circle_fields[] = {"center", "x_dir", "y_dir", "radius"};
constexpr JsonRecord circle_record{"struct Circle2", "struct Circle2 with 4 elements", circle_fields};
constexpr std::string_view ellipse_fields[] = {"center", "x_dir", "y_dir", "major_radius", "minor_radius"};
constexpr JsonRecord ellipse_record{"struct Ellipse2", "struct Ellipse2 with 5 elements", ellipse_fields};
constexpr std::string_view trimmed_fields[] = {"curve", "interval"};
constexpr JsonRecord trimmed_record{"struct TrimmedCurve2", "struct TrimmedCurve2 with 2 elements", trimmed_fields};

// How far a Line2 direction's length may stray from 1 before it is taken
// for a direction of another length: rounding of a unit vector stays far
// below it.
constexpr double unit_length_slack = 1e-12;

// In the order of Curve2's alternatives.
constexpr std::string_view curve2_tags[] = {"Line", "Circle", "Ellipse", "Nurbs"};
constexpr JsonVariants curve2_variants{"enum Curve2", curve2_tags};
// The variant's index selects the tag when writing, and the tag's index selects the alternative
// when reading. Only the counts are tied together here; two swapped tags would still compile.
static_assert(std::size(curve2_tags) == std::variant_size_v<Curve2::Variant>);

// The center and axes that both conics start with.
template <class Conic>
void write_conic_frame(JsonWriter& writer, std::span<const std::string_view> fields, const Conic& conic) {
    writer.key(fields[0]);
    detail::write_leaf(writer, conic.center);
    writer.key(fields[1]);
    detail::write_leaf(writer, conic.x_dir);
    writer.key(fields[2]);
    detail::write_leaf(writer, conic.y_dir);
}

// Counterpart of write_conic_frame for a single field. Index 2 falls to the default, so callers
// pass only 0 to 2 and read the radii themselves.
template <class Conic>
JsonResult<void> read_conic_frame_field(JsonReader& reader, std::size_t field, Conic& conic) {
    switch (field) {
        case 0: return detail::read_field(reader, conic.center);
        case 1: return detail::read_field(reader, conic.x_dir);
        default: return detail::read_field(reader, conic.y_dir);
    }
}

}  // namespace

WriteResult serialize(JsonWriter& writer, const Line2& line) {
    const Point2& o = line.origin;
    const Vector2& d = line.direction;
    // All five numbers are checked ahead of begin_object, because write_leaf does not check them;
    // a refused line therefore adds nothing to the writer. The first non-finite number in this
    // list is the one reported.
    if (auto finite = detail::check_finite(line_record.type_text, {o.x, o.y, d.x, d.y, line.scale}); !finite) {
        return finite;
    }
    writer.begin_object();
    writer.key(line_fields[0]);
    detail::write_leaf(writer, o);
    writer.key(line_fields[1]);
    detail::write_leaf(writer, d);
    writer.key(line_fields[2]);
    writer.number(line.scale);
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const Circle2& circle) {
    const Point2& c = circle.center;
    if (auto finite = detail::check_finite(circle_record.type_text, {c.x, c.y, circle.x_dir.x, circle.x_dir.y,
                                                                     circle.y_dir.x, circle.y_dir.y, circle.radius});
        !finite) {
        return finite;
    }
    writer.begin_object();
    write_conic_frame(writer, circle_fields, circle);
    writer.key(circle_fields[3]);
    writer.number(circle.radius);
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const Ellipse2& ellipse) {
    const Point2& c = ellipse.center;
    if (auto finite = detail::check_finite(ellipse_record.type_text,
                                           {c.x, c.y, ellipse.x_dir.x, ellipse.x_dir.y, ellipse.y_dir.x,
                                            ellipse.y_dir.y, ellipse.major_radius, ellipse.minor_radius});
        !finite) {
        return finite;
    }
    writer.begin_object();
    write_conic_frame(writer, ellipse_fields, ellipse);
    writer.key(ellipse_fields[3]);
    writer.number(ellipse.major_radius);
    writer.key(ellipse_fields[4]);
    writer.number(ellipse.minor_radius);
    writer.end_object();
    return {};
}

// The tag is written before the record is checked, so after a refusal the writer already holds an
// open object. The lambda resolves to the serialize overload of the alternative held.
WriteResult serialize(JsonWriter& writer, const Curve2& curve) {
    return detail::write_tagged(writer, curve2_tags, curve.value,
                                [&](const auto& record) { return serialize(writer, record); });
}

WriteResult serialize(JsonWriter& writer, const TrimmedCurve2& pcurve) {
    writer.begin_object();
    writer.key(trimmed_fields[0]);
    // Curve and interval each check themselves when their turn comes, so a refused interval
    // follows a curve already written; callers have to drop the text on an error.
    if (auto written = serialize(writer, pcurve.curve); !written) return written;
    writer.key(trimmed_fields[1]);
    if (auto written = serialize(writer, pcurve.interval); !written) return written;
    writer.end_object();
    return {};
}

template <>
JsonResult<Line2> deserialize<Line2>(JsonReader& reader) {
    Line2 line;
    auto read = support::read_record(reader, line_record, [&](std::size_t field) {
        switch (field) {
            case 0: return detail::read_field(reader, line.origin);
            case 1: return detail::read_field(reader, line.direction);
            default: return detail::read_number(reader, line.scale);
        }
    });
    if (!read) return std::unexpected(read.error());
    // The evaluators take the direction to be of unit length; one that is
    // not is carried into the scale, which leaves every point of the line
    // where the text puts it.
    const double length = std::hypot(line.direction.x, line.direction.y);
    // Zero would divide by zero below, and an infinite length would turn the direction into zeros
    // or NaN.
    if (!(length > 0.0) || !std::isfinite(length)) {
        return std::unexpected(reader.error("invalid value: a Line2 direction of length " +
                                            support::display_float(length) + " points nowhere"));
    }
    // Direction [0, 2] with scale 3 has length 2 and becomes [0, 1] with scale 6: their product
    // stays [0, 6]. Within the slack both are left as read, so a direction that is already unit is
    // not rounded again by the division.
    if (std::abs(length - 1.0) > unit_length_slack) {
        line.direction = Vector2{line.direction.x / length, line.direction.y / length};
        line.scale *= length;
    }
    return line;
}

template <>
JsonResult<Circle2> deserialize<Circle2>(JsonReader& reader) {
    Circle2 circle;
    auto read = support::read_record(reader, circle_record, [&](std::size_t field) {
        // The index splits the record: below 3 the frame shared with the ellipse, then the radius.
        if (field < 3) return read_conic_frame_field(reader, field, circle);
        return detail::read_number(reader, circle.radius);
    });
    if (!read) return std::unexpected(read.error());
    return circle;
}

template <>
JsonResult<Ellipse2> deserialize<Ellipse2>(JsonReader& reader) {
    Ellipse2 ellipse;
    auto read = support::read_record(reader, ellipse_record, [&](std::size_t field) {
        if (field < 3) return read_conic_frame_field(reader, field, ellipse);
        return detail::read_number(reader, field == 3 ? ellipse.major_radius : ellipse.minor_radius);
    });
    if (!read) return std::unexpected(read.error());
    return ellipse;
}

template <>
JsonResult<Curve2> deserialize<Curve2>(JsonReader& reader) {
    // A tag's position is turned into a type: Ellipse is at position 2, so alternative 2 of the
    // variant is deserialised and put into a Curve2.
    return detail::read_tagged<Curve2>(reader, curve2_variants);
}

template <>
JsonResult<TrimmedCurve2> deserialize<TrimmedCurve2>(JsonReader& reader) {
    // The optional selects the read_field overload that emplaces, so no placeholder curve is
    // needed. The dereference at the end relies on read_record succeeding only after the curve
    // field was read.
    std::optional<Curve2> curve;
    Interval interval{};
    auto read = support::read_record(reader, trimmed_record, [&](std::size_t field) {
        return field == 0 ? detail::read_field(reader, curve) : detail::read_field(reader, interval);
    });
    if (!read) return std::unexpected(read.error());
    return TrimmedCurve2{std::move(*curve), interval};
}

}  // namespace vorel::geometry::json
