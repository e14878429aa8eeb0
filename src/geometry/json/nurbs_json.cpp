/*
 * Converts knot vectors, homogeneous points, control polygons and nets, and the NURBS curves and
 * surfaces made of them to JSON and back. Writing runs the rule checks first and emits text only
 * once they have passed, through helpers that check nothing themselves. Reading collects the
 * fields into vectors or optionals, builds the value and reports a broken rule at the reader's
 * position; curves and surfaces then also need enough control points for their degree. The fault
 * functions hold rules as plain tests, so that the writer can refuse what the reader would not
 * take back.
 */
#include "geometry/json/nurbs_json.h"

#include <cstddef>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/json/detail/json_form.h"
#include "geometry/nurbs/curve_operations.h"
#include "geometry/nurbs/nurbs_error.h"
#include "support/json/json_array.h"
#include "support/json/json_record.h"

namespace vorel::geometry::json {

namespace {

using dim2::NurbsCurve2;
using dim3::nurbs::ControlNet;
using dim3::nurbs::ControlPolygon;
using dim3::nurbs::ControlPolygon2;
using dim3::nurbs::Degree;
using dim3::nurbs::HPoint;
using dim3::nurbs::HPoint2;
using dim3::nurbs::KnotVector;
using dim3::nurbs::NurbsCurve;
using dim3::nurbs::NurbsSurface;
using geometry::nurbs::NurbsError;
using geometry::nurbs::required_knot_count;
using support::JsonReader;
using support::JsonRecord;
using support::JsonResult;
using support::JsonWriter;

// The first five name a value that is written on its own. Inside a curve or surface the same
// checks get the owner's name instead, so a bad knot is reported against the curve. The sequence
// text is for the readers of arrays.
constexpr std::string_view knot_vector_text = "a knot vector";
constexpr std::string_view hpoint_text = "a homogeneous point";
constexpr std::string_view hpoint2_text = "a 2D homogeneous point";
constexpr std::string_view polygon_text = "a control polygon";
constexpr std::string_view polygon2_text = "a 2D control polygon";
constexpr std::string_view sequence_text = "a sequence";

// Also serves the net nested in a surface, which the surface writer spells out itself.
constexpr std::string_view net_fields[] = {"points", "nu", "nv"};
constexpr JsonRecord net_record{"struct ControlNet", "struct ControlNet with 3 elements", net_fields};
constexpr std::string_view curve_fields[] = {"degree", "control_points", "knots"};
constexpr JsonRecord curve_record{"struct NurbsCurve", "struct NurbsCurve with 3 elements", curve_fields};
constexpr std::string_view surface_fields[] = {"degree_u", "degree_v", "control_points", "knots_u", "knots_v"};
constexpr JsonRecord surface_record{"struct NurbsSurface", "struct NurbsSurface with 5 elements", surface_fields};
constexpr std::string_view curve2_fields[] = {"degree", "control_points", "knots", "interpolation_parameters"};
constexpr JsonRecord curve2_record{"struct NurbsCurve2", "struct NurbsCurve2 with 4 elements", curve2_fields};

// ---- rules that both directions check

// Why knots do not make a knot vector: none, or a decreasing adjacent pair.
std::optional<NurbsError> knot_fault(std::span<const double> knots) {
    if (knots.empty()) return NurbsError::EmptyKnotVector{};
    // Equal neighbours pass, since repeated knots are legal: [0, 0, 1, 1] is accepted and [0, 2,
    // 1] fails at i = 2. A NaN compares false and is not seen here; the writer's finiteness check
    // finds it.
    for (std::size_t i = 1; i < knots.size(); ++i) {
        if (knots[i - 1] > knots[i]) return NurbsError::UnsortedKnots{};
    }
    return std::nullopt;
}

// Why `points` entries do not make a net of nu by nv.
std::optional<std::string> net_fault(std::size_t points, std::size_t nu, std::size_t nv) {
    // Zero has to be excluded first, as the next test divides by nv.
    if (nu == 0 || nv == 0) return NurbsError(NurbsError::EmptyControlPolygon{}).message();
    // Tests for overflow by division, because a wrapped product could happen to equal the number
    // of points. With a 64-bit size_t, 2^32 by 2^32 would wrap to 0, while the quotient is 2^32 -
    // 1 and nu exceeds it. The message shows the two factors, as their product cannot be held to
    // print.
    if (nu > std::numeric_limits<std::size_t>::max() / nv) {
        return "control net dimension mismatch: expected " + std::to_string(nu) + " * " + std::to_string(nv) +
               " entries, got " + std::to_string(points);
    }
    if (nu * nv != points) return NurbsError(NurbsError::ControlNetDimensionMismatch{nu * nv, points}).message();
    return std::nullopt;
}

// Knots must number points + degree + 1 exactly: 4 points of degree 3 need 8. A surface is tested
// once per direction, with the points counted along that direction.
std::optional<std::string> knot_count_fault(std::size_t points, Degree degree, std::size_t knots) {
    const std::size_t expected = required_knot_count(points, degree);
    if (knots == expected) return std::nullopt;
    return NurbsError(NurbsError::KnotCountMismatch{expected, knots}).message();
}

// Why `points` control points (along one direction, named by `direction`
// for a surface) are too few for the degree: a span needs p + 1 of them.
// The knot count alone does not tell, since p + 1 + N knots can hold no span
// whose points all exist when N <= p.
std::optional<std::string> short_polygon_fault(std::string_view direction, std::size_t points, Degree degree) {
    // This is the p + 1 rule without an addition. For direction u, degree 3 and 2 points the text
    // reads: u-degree 3 needs at least 3 + 1 control points along u, got 2. With an empty
    // direction both mentions of it vanish.
    if (points > degree) return std::nullopt;
    const std::string prefix = direction.empty() ? "degree " : std::string(direction) + "-degree ";
    const std::string along = direction.empty() ? "" : " along " + std::string(direction);
    return prefix + std::to_string(degree) + " needs at least " + std::to_string(degree) + " + 1 control points" +
           along + ", got " + std::to_string(points);
}

// The first direction of a surface whose net is too short for its degree.
std::optional<std::string> short_net_fault(const NurbsSurface& surface) {
    if (auto fault = short_polygon_fault("u", surface.control_points().nu(), surface.degree_u())) return fault;
    return short_polygon_fault("v", surface.control_points().nv(), surface.degree_v());
}

// ---- writing

WriteResult check_degree(std::string_view type_text, Degree degree) {
    // The limit itself is refused, as in read_degree; the two tests must stay alike or a written
    // degree could fail to be read.
    if (degree < degree_limit) return {};
    return std::unexpected(detail::invalid_value(type_text, "degree " + std::to_string(degree) + " is not below " +
                                                                std::to_string(degree_limit)));
}

WriteResult check_knots(std::string_view type_text, std::span<const double> knots) {
    // Order is judged before finiteness, so knots that break both rules are reported as unsorted.
    // The finiteness pass then stops infinities at the ends of a sorted vector, and NaN, which the
    // ordering test lets by.
    if (const auto fault = knot_fault(knots)) {
        return std::unexpected(detail::invalid_value(type_text, fault->message()));
    }
    return detail::check_finite(type_text, knots);
}

// Overloaded on the point type so that check_points can serve 3D and 2D polygons alike.
WriteResult check_point(std::string_view type_text, const HPoint& p) {
    return detail::check_finite(type_text, {p.x, p.y, p.z, p.w});
}

WriteResult check_point(std::string_view type_text, const HPoint2& p) {
    return detail::check_finite(type_text, {p.x, p.y, p.w});
}

template <class H>
WriteResult check_points(std::string_view type_text, std::span<const H> points) {
    // An empty set is a fault of its own; otherwise the first point with a non-finite number ends
    // the loop.
    if (points.empty()) {
        return std::unexpected(
            detail::invalid_value(type_text, NurbsError(NurbsError::EmptyControlPolygon{}).message()));
    }
    for (const H& point : points) {
        if (auto finite = check_point(type_text, point); !finite) return finite;
    }
    return {};
}

WriteResult check_knot_count(std::string_view type_text, std::size_t points, Degree degree, std::size_t knots) {
    if (const auto fault = knot_count_fault(points, degree, knots)) {
        return std::unexpected(detail::invalid_value(type_text, *fault));
    }
    return {};
}

// Lifts a fault text into a WriteResult; no fault means success.
WriteResult check_fault(std::string_view type_text, const std::optional<std::string>& fault) {
    if (fault) return std::unexpected(detail::invalid_value(type_text, *fault));
    return {};
}

// The rules of a curve of either dimension, all under the curve's name.
template <class Curve>
WriteResult check_curve(std::string_view type_text, const Curve& curve) {
    // The first broken rule is the one reported. The last test is not implied by the knot count:
    // degree 3 with 2 points and 6 knots matches 2 + 3 + 1 but has fewer than the 4 points a span
    // needs.
    if (auto checked = check_degree(type_text, curve.degree()); !checked) return checked;
    if (auto checked = check_knots(type_text, curve.knots().values()); !checked) return checked;
    if (auto checked = check_points(type_text, curve.control_points().points()); !checked) return checked;
    if (auto checked = check_knot_count(type_text, curve.control_points().size(), curve.degree(), curve.knots().size());
        !checked) {
        return checked;
    }
    return check_fault(type_text, short_polygon_fault({}, curve.control_points().size(), curve.degree()));
}

// Writes without a check, so callers validate first; an empty span gives an empty array.
void write_numbers(JsonWriter& writer, std::span<const double> values) {
    writer.begin_array();
    for (double value : values) writer.number(value);
    writer.end_array();
}

// Each point becomes a nested array, [x, y, z, w] or [x, y, w], by the write_leaf overload for H.
// The points must have passed check_points or check_point before.
template <class H>
void write_points(JsonWriter& writer, std::span<const H> points) {
    writer.begin_array();
    for (const H& point : points) detail::write_leaf(writer, point);
    writer.end_array();
}

// The three members that both curves start with.
template <class Curve>
void write_curve_members(JsonWriter& writer, std::span<const std::string_view> fields, const Curve& curve) {
    // Relies on both field tables beginning with degree, control points and knots in this order.
    // The object's braces, and a 2D curve's fourth member, are left to the caller.
    writer.key(fields[0]);
    writer.unsigned_integer(curve.degree());
    writer.key(fields[1]);
    write_points(writer, curve.control_points().points());
    writer.key(fields[2]);
    write_numbers(writer, curve.knots().values());
}

// ---- reading

JsonResult<void> read_degree(JsonReader& reader, Degree& out) {
    const auto value = reader.read_usize();
    if (!value) return std::unexpected(value.error());
    // Refused while the reader still stands just after the number, so the error's position points
    // at the degree and not at the end of the curve.
    if (*value >= degree_limit) {
        return std::unexpected(reader.error("invalid value: integer `" + std::to_string(*value) +
                                            "`, expected a degree below " + std::to_string(degree_limit)));
    }
    out = *value;
    return {};
}

// Takes the count as it stands; net_fault later compares it with the points actually read.
JsonResult<void> read_count(JsonReader& reader, std::size_t& out) {
    const auto value = reader.read_usize();
    if (!value) return std::unexpected(value.error());
    out = *value;
    return {};
}

JsonResult<void> read_numbers(JsonReader& reader, std::vector<double>& out) {
    // Appends to out, so callers hand in an empty vector. After a failure it may hold the numbers
    // read so far, and the callers discard it.
    return support::read_sequence(reader, sequence_text, [&]() -> JsonResult<void> {
        const auto value = reader.read_f64();
        if (!value) return std::unexpected(value.error());
        out.push_back(*value);
        return {};
    });
}

// Grows with the elements actually read, never with a count from the text.
template <class H>
JsonResult<void> read_points(JsonReader& reader, std::vector<H>& out) {
    return support::read_sequence(reader, sequence_text, [&]() -> JsonResult<void> {
        // H selects the specialisation and with it the numbers per point: four for HPoint, three
        // for HPoint2.
        auto point = deserialize<H>(reader);
        if (!point) return std::unexpected(point.error());
        out.push_back(*point);
        return {};
    });
}

// A value built by a checked constructor, its error placed where reading
// stopped.
template <class T>
JsonResult<T> built(const JsonReader& reader, std::expected<T, NurbsError> value) {
    // By this time the whole value has been consumed, so the position reported is its end, not the
    // member at fault.
    if (!value) return std::unexpected(reader.error(value.error().message()));
    return std::move(*value);
}

// A curve of either dimension as built, refused when its polygon is too
// short for its degree (it would have no span to evaluate).
template <class Curve>
JsonResult<Curve> built_curve(const JsonReader& reader, std::expected<Curve, NurbsError> value) {
    auto curve = built(reader, std::move(value));
    if (!curve) return curve;
    // The size is asked of the finished curve, since the points were moved away to build it. An
    // error from create has already been returned above.
    if (auto fault = short_polygon_fault({}, curve->control_points().size(), curve->degree())) {
        return std::unexpected(reader.error(*fault));
    }
    return curve;
}

}  // namespace

WriteResult serialize(JsonWriter& writer, const KnotVector& knots) {
    // Curves and surfaces do not come through here: they run check_knots and write_numbers
    // directly, to keep their own name in a refusal.
    if (auto checked = check_knots(knot_vector_text, knots.values()); !checked) return checked;
    write_numbers(writer, knots.values());
    return {};
}

WriteResult serialize(JsonWriter& writer, const HPoint& point) {
    if (auto finite = check_point(hpoint_text, point); !finite) return finite;
    detail::write_leaf(writer, point);
    return {};
}

WriteResult serialize(JsonWriter& writer, const HPoint2& point) {
    if (auto finite = check_point(hpoint2_text, point); !finite) return finite;
    detail::write_leaf(writer, point);
    return {};
}

WriteResult serialize(JsonWriter& writer, const ControlPolygon& polygon) {
    if (auto checked = check_points(polygon_text, polygon.points()); !checked) return checked;
    write_points(writer, polygon.points());
    return {};
}

WriteResult serialize(JsonWriter& writer, const ControlPolygon2& polygon) {
    if (auto checked = check_points(polygon2_text, polygon.points()); !checked) return checked;
    write_points(writer, polygon.points());
    return {};
}

WriteResult serialize(JsonWriter& writer, const ControlNet& net) {
    // Shape first, then the points' finiteness. The counts are stored beside the points because
    // the flat array alone does not tell 2 by 6 from 3 by 4.
    if (const auto fault = net_fault(net.points().size(), net.nu(), net.nv())) {
        return std::unexpected(detail::invalid_value(net_record.type_text, *fault));
    }
    if (auto checked = check_points(net_record.type_text, net.points()); !checked) return checked;
    writer.begin_object();
    writer.key(net_fields[0]);
    write_points(writer, net.points());
    writer.key(net_fields[1]);
    writer.unsigned_integer(net.nu());
    writer.key(net_fields[2]);
    writer.unsigned_integer(net.nv());
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const NurbsCurve& curve) {
    if (auto checked = check_curve(curve_record.type_text, curve); !checked) return checked;
    writer.begin_object();
    write_curve_members(writer, curve_fields, curve);
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const NurbsSurface& surface) {
    const std::string_view type_text = surface_record.type_text;
    const ControlNet& net = surface.control_points();
    for (const Degree degree : {surface.degree_u(), surface.degree_v()}) {
        if (auto checked = check_degree(type_text, degree); !checked) return checked;
    }
    // Pointers keep the loop from copying the two knot vectors.
    for (const KnotVector* knots : {&surface.knots_u(), &surface.knots_v()}) {
        if (auto checked = check_knots(type_text, knots->values()); !checked) return checked;
    }
    // The net must be a full grid before the counts per direction mean anything. A 4 by 3 net of
    // degrees 3 and 2 then needs 8 knots in u and 6 in v.
    if (const auto fault = net_fault(net.points().size(), net.nu(), net.nv())) {
        return std::unexpected(detail::invalid_value(type_text, *fault));
    }
    if (auto checked = check_points(type_text, net.points()); !checked) return checked;
    if (auto checked = check_knot_count(type_text, net.nu(), surface.degree_u(), surface.knots_u().size()); !checked) {
        return checked;
    }
    if (auto checked = check_knot_count(type_text, net.nv(), surface.degree_v(), surface.knots_v().size()); !checked) {
        return checked;
    }
    if (auto checked = check_fault(type_text, short_net_fault(surface)); !checked) return checked;
    writer.begin_object();
    writer.key(surface_fields[0]);
    writer.unsigned_integer(surface.degree_u());
    writer.key(surface_fields[1]);
    writer.unsigned_integer(surface.degree_v());
    writer.key(surface_fields[2]);
    // The net is written out here and not through its own serialize, which would repeat the checks
    // under the net's name. Its layout has to stay the one that the ControlNet reader expects.
    writer.begin_object();
    writer.key(net_fields[0]);
    write_points(writer, net.points());
    writer.key(net_fields[1]);
    writer.unsigned_integer(net.nu());
    writer.key(net_fields[2]);
    writer.unsigned_integer(net.nv());
    writer.end_object();
    writer.key(surface_fields[3]);
    write_numbers(writer, surface.knots_u().values());
    writer.key(surface_fields[4]);
    write_numbers(writer, surface.knots_v().values());
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const NurbsCurve2& curve) {
    const std::string_view type_text = curve2_record.type_text;
    if (auto checked = check_curve(type_text, curve); !checked) return checked;
    // Completes check_curve for the one member that 3D curves lack, still ahead of the first
    // brace.
    if (auto finite = detail::check_finite(type_text, curve.interpolation_parameters()); !finite) return finite;
    writer.begin_object();
    write_curve_members(writer, curve2_fields, curve);
    writer.key(curve2_fields[3]);
    write_numbers(writer, curve.interpolation_parameters());
    writer.end_object();
    return {};
}

template <>
JsonResult<KnotVector> deserialize<KnotVector>(JsonReader& reader) {
    std::vector<double> knots;
    if (auto read = read_numbers(reader, knots); !read) return std::unexpected(read.error());
    if (const auto fault = knot_fault(knots)) return std::unexpected(reader.error(fault->message()));
    // knot_fault has just shown the knots to be present and in order, so the constructor without
    // checks is enough. A further rule for knot vectors has to go into knot_fault as well.
    return KnotVector::unchecked(std::move(knots));
}

template <>
JsonResult<HPoint> deserialize<HPoint>(JsonReader& reader) {
    const auto c = support::read_f64_array<4>(reader);
    if (!c) return std::unexpected(c.error());
    return HPoint{(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
}

template <>
JsonResult<HPoint2> deserialize<HPoint2>(JsonReader& reader) {
    const auto c = support::read_f64_array<3>(reader);
    if (!c) return std::unexpected(c.error());
    return HPoint2{(*c)[0], (*c)[1], (*c)[2]};
}

template <>
JsonResult<ControlPolygon> deserialize<ControlPolygon>(JsonReader& reader) {
    std::vector<HPoint> points;
    if (auto read = read_points(reader, points); !read) return std::unexpected(read.error());
    return built(reader, ControlPolygon::from_homogeneous(std::move(points)));
}

template <>
JsonResult<ControlPolygon2> deserialize<ControlPolygon2>(JsonReader& reader) {
    std::vector<HPoint2> points;
    if (auto read = read_points(reader, points); !read) return std::unexpected(read.error());
    return built(reader, ControlPolygon2::from_homogeneous(std::move(points)));
}

template <>
JsonResult<ControlNet> deserialize<ControlNet>(JsonReader& reader) {
    std::vector<HPoint> points;
    std::size_t nu = 0;
    std::size_t nv = 0;
    auto read = support::read_record(reader, net_record, [&](std::size_t field) {
        switch (field) {
            case 0: return read_points(reader, points);
            case 1: return read_count(reader, nu);
            default: return read_count(reader, nv);
        }
    });
    if (!read) return std::unexpected(read.error());
    // Runs before the net is built, so that counts whose product overflows never reach
    // from_homogeneous. It must also precede the move, which may empty points.
    if (const auto fault = net_fault(points.size(), nu, nv)) return std::unexpected(reader.error(*fault));
    return built(reader, ControlNet::from_homogeneous(std::move(points), nu, nv));
}

template <>
JsonResult<NurbsCurve> deserialize<NurbsCurve>(JsonReader& reader) {
    Degree degree = 0;
    // The optionals stay empty until their fields are read; dereferencing them below relies on
    // read_record succeeding only when every field was read.
    std::optional<ControlPolygon> points;
    std::optional<KnotVector> knots;
    auto read = support::read_record(reader, curve_record, [&](std::size_t field) {
        switch (field) {
            case 0: return read_degree(reader, degree);
            case 1: return detail::read_field(reader, points);
            default: return detail::read_field(reader, knots);
        }
    });
    if (!read) return std::unexpected(read.error());
    return built_curve(reader, NurbsCurve::create(degree, std::move(*points), std::move(*knots)));
}

template <>
JsonResult<NurbsSurface> deserialize<NurbsSurface>(JsonReader& reader) {
    Degree degree_u = 0;
    Degree degree_v = 0;
    std::optional<ControlNet> net;
    std::optional<KnotVector> knots_u;
    std::optional<KnotVector> knots_v;
    auto read = support::read_record(reader, surface_record, [&](std::size_t field) {
        switch (field) {
            case 0: return read_degree(reader, degree_u);
            case 1: return read_degree(reader, degree_v);
            case 2: return detail::read_field(reader, net);
            case 3: return detail::read_field(reader, knots_u);
            default: return detail::read_field(reader, knots_v);
        }
    });
    if (!read) return std::unexpected(read.error());
    // An error from create comes first; short_net_fault then refuses a net with too few points in
    // either direction, for which matching knot counts are no proof.
    auto surface = built(reader, NurbsSurface::create(degree_u, degree_v, std::move(*net), std::move(*knots_u),
                                                      std::move(*knots_v)));
    if (!surface) return surface;
    if (auto fault = short_net_fault(*surface)) return std::unexpected(reader.error(*fault));
    return surface;
}

template <>
JsonResult<NurbsCurve2> deserialize<NurbsCurve2>(JsonReader& reader) {
    Degree degree = 0;
    std::optional<ControlPolygon2> points;
    std::optional<KnotVector> knots;
    // Needs no optional, as a vector has an empty state of its own; the numbers go to create as
    // read.
    std::vector<double> parameters;
    auto read = support::read_record(reader, curve2_record, [&](std::size_t field) {
        switch (field) {
            case 0: return read_degree(reader, degree);
            case 1: return detail::read_field(reader, points);
            case 2: return detail::read_field(reader, knots);
            default: return read_numbers(reader, parameters);
        }
    });
    if (!read) return std::unexpected(read.error());
    return built_curve(reader,
                       NurbsCurve2::create(degree, std::move(*points), std::move(*knots), std::move(parameters)));
}

}  // namespace vorel::geometry::json
