/*
 * Converts curves between STEP instances and the kernel's curve type, in both directions. Reading
 * looks up the instance, steps through a surface curve to its 3D curve, then picks a reader by the
 * number of records and the keyword; both B-spline forms end in one routine that checks the spline
 * and builds it clamped. Writing picks a writer by the curve's kind and adds the lower instances
 * first, since the upper ones refer to their ids. Lengths are multiplied by the context's scale on
 * reading and written as they stand. The first error met ends the conversion.
 */
#include "exchange/step/convert/curves.h"

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "exchange/step/convert/nurbs.h"
#include "exchange/step/convert/placement.h"
#include "exchange/step/schema/bspline_fragments.h"
#include "exchange/step/schema/locate.h"
#include "exchange/step/schema/units.h"

namespace vorel::exchange::step::convert {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Curve;
using geometry::dim3::Ellipse;
using geometry::dim3::Line;
using geometry::dim3::Plane;
using geometry::dim3::nurbs::ControlPolygon;
using geometry::dim3::nurbs::KnotVector;
using geometry::dim3::nurbs::NurbsCurve;
using part21::EntityId;
using part21::ParsedInstance;
using part21::Record;
using part21::Value;
using schema::Attributes;
using schema::Located;
using schema::Origin;
using schema::SchemaError;

namespace {

using CurveResult = std::expected<Curve, StepError>;

// The three keywords of a curve that lies on surfaces.
bool is_surface_curve(const Record& record) {
    return record.is("SURFACE_CURVE") || record.is("SEAM_CURVE") || record.is("INTERSECTION_CURVE");
}

GeometryError unsupported(const ParsedInstance& instance) {
    return GeometryError{GeometryError::UnsupportedCurveEntity{Origin::of(instance), instance.instance.spelling()}};
}

// LINE(name, pnt, dir) with dir a VECTOR(name, orientation, magnitude).
CurveResult read_line(const ReadContext& context, const Located& line) {
    // Attributes are taken one after another in the order of the record, so these calls cannot be
    // swapped: the point comes before the vector.
    auto attributes = line.named_attributes();
    if (!attributes) return std::unexpected(attributes.error());
    auto pnt = attributes->reference();
    if (!pnt) return std::unexpected(pnt.error());
    auto dir = attributes->reference();
    if (!dir) return std::unexpected(dir.error());
    auto p0 = read_point(context.exchange, line.origin, *pnt, context.length_scale);
    if (!p0) return std::unexpected(p0.error());

    auto vector = schema::locate(context.exchange, line.origin, *dir, "VECTOR");
    if (!vector) return std::unexpected(vector.error());
    auto vector_attributes = vector->named_attributes();
    if (!vector_attributes) return std::unexpected(vector_attributes.error());
    auto orientation_id = vector_attributes->reference();
    if (!orientation_id) return std::unexpected(orientation_id.error());
    auto magnitude = vector_attributes->real();
    if (!magnitude) return std::unexpected(magnitude.error());
    // The direction is looked up with the vector as its referrer, not the line, since it is the
    // vector that names it.
    auto orientation = read_direction(context.exchange, vector->origin, *orientation_id);
    if (!orientation) return std::unexpected(orientation.error());

    // The magnitude is a length and takes the file's unit. With a scale of 10, a magnitude of -2
    // gives m = -20: the line returned below has the direction reversed and 20 as its length per
    // unit of parameter, so the point at parameter 1 stays where the file puts it.
    const double m = *magnitude * context.length_scale;
    if (m == 0.0 || !std::isfinite(m)) return std::unexpected(GeometryError{GeometryError::DegenerateLine{}});
    // A vector lost to rounding next to a far point has no extent either.
    if (*p0 + m * *orientation == *p0) return std::unexpected(GeometryError{GeometryError::DegenerateLine{}});
    // The direction is the one written, not the difference of the line's
    // points at 0 and 1: far from the origin that difference carries their
    // rounding, a turn that moves the line's points a few million mm along
    // it by thousandths of a mm off the vertices it runs through.
    return Line{{*p0, m > 0.0 ? *orientation : -*orientation}, std::abs(m)};
}

// CIRCLE(name, position, radius) and ELLIPSE(name, position, semi_axis_1,
// semi_axis_2): the numbers are checked before the placement is read.
CurveResult read_conic(const ReadContext& context, const Located& conic, bool ellipse) {
    auto attributes = conic.named_attributes();
    if (!attributes) return std::unexpected(attributes.error());
    auto position = attributes->reference();
    if (!position) return std::unexpected(position.error());
    auto first = attributes->real();
    if (!first) return std::unexpected(first.error());
    // Stays empty for a circle, which returns below before the value would be dereferenced.
    std::optional<double> second;
    if (ellipse) {
        auto read = attributes->real();
        if (!read) return std::unexpected(read.error());
        second = *read;
    }
    auto frame = read_placement(context.exchange, conic.origin, *position, context.length_scale);
    if (!frame) return std::unexpected(frame.error());
    if (!ellipse) return Circle{Plane{*frame}, *first * context.length_scale};
    return Ellipse{*frame, *first * context.length_scale, *second * context.length_scale};
}

// The surface curve's curve_3d, after the checks of its other attributes.
std::expected<const ParsedInstance*, StepError> curve_3d(const ReadContext& context, const ParsedInstance& instance) {
    const Origin origin = Origin::of(instance);
    // Reading the first record is valid because the caller has checked that the instance has
    // exactly one.
    Attributes attributes(instance.instance.records[0], origin);
    // The name only has to be present; its value is not looked at.
    if (!attributes.next()) return std::unexpected(attributes.bad(0, schema::expectation::name));
    auto curve = attributes.reference();
    if (!curve) return std::unexpected(curve.error());
    // The associated geometry and the master representation are read only so that a malformed
    // attribute is reported; their values are dropped and the 3D curve is used whatever they say.
    auto associated = attributes.references();
    if (!associated) return std::unexpected(associated.error());
    auto master = attributes.enumeration();
    if (!master) return std::unexpected(master.error());
    const ParsedInstance* found = context.exchange.get(*curve);
    if (found == nullptr) return std::unexpected(SchemaError{SchemaError::UndefinedReference{origin, *curve}});
    return found;
}

// Control points, weights, knots and degree into a clamped NURBS curve.
CurveResult assemble(const ReadContext& context, const Origin& origin, const schema::BSplineCurve& spline) {
    auto points = read_control_points(context.exchange, origin, spline.spline.control_points, context.length_scale);
    if (!points) return std::unexpected(points.error());
    // Taken now because the points are moved away further down, while the weights, the degree and
    // the knots are all checked against this count.
    const std::size_t n = points->size();
    std::vector<double> weights;
    if (spline.weights) {
        if (spline.weights->size() != n) {
            return std::unexpected(
                SchemaError{SchemaError::Invalid{origin, std::to_string(spline.weights->size()) + " weights for " +
                                                             std::to_string(n) + " control points"}});
        }
        weights = *spline.weights;
    } else {
        // A spline without weights gets a weight of 1 at each point, so both forms go through the
        // same construction.
        weights.assign(n, 1.0);
    }
    const auto& knots = spline.knots;
    // Only a failure matters here; the total itself is not kept.
    if (auto total = knot_total(knots.multiplicities, knots.knots, origin); !total) {
        return std::unexpected(total.error());
    }
    auto degree = usable_degree(spline.spline.degree, n, origin);
    if (!degree) return std::unexpected(degree.error());
    // The order is checked on the compact knot list, before the multiplicities are expanded into
    // single knots.
    if (auto order = check_knot_order(knots.multiplicities, knots.knots); !order) {
        return std::unexpected(refused(order.error()));
    }
    // A B-spline of n control points needs n + degree + 1 knots. Four points of degree 3 need 8:
    // knots 0 and 1 with multiplicities 4 and 4 expand to 0, 0, 0, 0, 1, 1, 1, 1.
    auto full = expand_knots(knots.multiplicities, knots.knots, origin, n + *degree + 1);
    if (!full) return std::unexpected(full.error());

    auto polygon = ControlPolygon::from_cartesian(std::move(*points), weights);
    if (!polygon) return std::unexpected(refused(polygon.error()));
    auto knot_vector = KnotVector::create(std::move(*full));
    if (!knot_vector) return std::unexpected(refused(knot_vector.error()));
    auto curve = NurbsCurve::create(*degree, std::move(*polygon), std::move(*knot_vector));
    if (!curve) return std::unexpected(refused(curve.error()));
    // A file may hold a spline whose end knots are not fully repeated. Clamping gives it full end
    // knots, so that the curve starts at its first control point and ends at its last.
    auto clamped = curve->clamped();
    if (!clamped) return std::unexpected(refused(clamped.error()));
    return Curve{std::move(*clamped)};
}

// The complex instance of a rational B-spline curve, its records in any
// order.
CurveResult read_rational(const ReadContext& context, const ParsedInstance& instance) {
    const auto& records = instance.instance.records;
    const Record* curve = schema::first_record(records, "B_SPLINE_CURVE");
    const Record* with_knots = schema::first_record(records, "B_SPLINE_CURVE_WITH_KNOTS");
    // Without both of these records the instance is not a B-spline this reader knows, so it is
    // reported as an unsupported entity; a missing weights record, further down, is reported as an
    // invalid instance instead.
    if (curve == nullptr || with_knots == nullptr) return std::unexpected(unsupported(instance));
    const Origin origin = Origin::of(instance);
    // The records of a complex instance do not carry the name themselves, so their attributes are
    // read from the first one on, without the name step of the simple form.
    Attributes spline_attributes(*curve, origin);
    Attributes knot_attributes(*with_knots, origin);
    auto groups = read_groups<schema::CurveSpline, schema::CurveKnots>(spline_attributes, knot_attributes);
    if (!groups) return std::unexpected(groups.error());
    // The weights are left out for now and filled in below once their record has been found and
    // read. Left empty, they would make the assembly treat the spline as one of equal weights.
    schema::BSplineCurve spline{std::move(groups->first), std::move(groups->second), std::nullopt};
    const Record* rational = schema::first_record(records, "RATIONAL_B_SPLINE_CURVE");
    if (rational == nullptr) {
        return std::unexpected(
            SchemaError{SchemaError::Invalid{origin, "a complex instance with no RATIONAL_B_SPLINE_CURVE record"}});
    }
    Attributes weight_attributes(*rational, origin);
    auto weights = weight_attributes.real_list();
    if (!weights) return std::unexpected(weights.error());
    spline.weights = std::move(*weights);
    return assemble(context, origin, spline);
}

CurveResult read_simple(const ReadContext& context, const ParsedInstance& instance) {
    const Record& record = instance.instance.records[0];
    const Located located{&instance, &record, Origin::of(instance)};
    if (record.is("LINE")) return read_line(context, located);
    if (record.is("CIRCLE")) return read_conic(context, located, false);
    if (record.is("ELLIPSE")) return read_conic(context, located, true);
    if (record.is("B_SPLINE_CURVE_WITH_KNOTS")) {
        auto attributes = located.named_attributes();
        if (!attributes) return std::unexpected(attributes.error());
        // One record holds both groups, the spline's attributes followed by the knots', so the
        // same reader is passed twice and the second group goes on where the first stopped. The
        // complex form passes two readers, one for each record.
        auto groups = read_groups<schema::CurveSpline, schema::CurveKnots>(*attributes, *attributes);
        if (!groups) return std::unexpected(groups.error());
        return assemble(context, located.origin, {std::move(groups->first), std::move(groups->second), std::nullopt});
    }
    return std::unexpected(unsupported(instance));
}

CurveResult read_instance(const ReadContext& context, const ParsedInstance& instance) {
    // More than one record is taken to be the rational B-spline; that reader rejects any other
    // complex instance.
    if (instance.instance.records.size() > 1) return read_rational(context, instance);
    return read_simple(context, instance);
}

std::expected<EntityId, GeometryError> write_line(InstanceBuilder& builder, const Line& line) {
    // The extent is measured between the points at parameters 0 and 1, and its length becomes the
    // vector's magnitude, which keeps the line's parameterization through a write and a read.
    const Point3 p0 = line.point_at(0.0);
    const Vector3 d = line.point_at(1.0) - p0;
    // Checked before the first instance is added, so that a refused line leaves no stray point or
    // direction in the builder.
    if (d.length_squared() == 0.0) return std::unexpected(GeometryError{GeometryError::DegenerateLine{}});
    const EntityId point = write_point(builder, p0);
    // The line's own direction is written rather than d divided by its length, so the rounding of
    // the two points in d reaches the magnitude alone.
    const EntityId direction = write_direction(builder, line.axis.direction);
    const EntityId vector = builder.add_shared(
        Record{"VECTOR", {Value::text(""), Value::ref(direction), Value::real(d.length())}});
    return builder.add_shared(Record{"LINE", {Value::text(""), Value::ref(point), Value::ref(vector)}});
}

EntityId write_nurbs(InstanceBuilder& builder, const NurbsCurve& curve) {
    const ControlPolygon& polygon = curve.control_points();
    schema::CurveSpline spline;
    spline.degree = static_cast<std::int64_t>(curve.degree());
    spline.control_points.reserve(polygon.size());
    std::vector<double> weights;
    weights.reserve(polygon.size());
    bool rational = false;
    for (const auto& point : polygon) {
        // The point is written with its weight divided out; the weight goes into a list of its
        // own.
        spline.control_points.push_back(write_point(builder, point.cartesian()));
        weights.push_back(point.weight());
        // Weights are compared with the first one, not with 1, because a common factor cancels out
        // of a rational curve. Weights 2, 2, 2 therefore count as equal and are dropped, while 1,
        // 0.7, 1 make the curve rational.
        if (std::abs(point.weight() - polygon.front().weight()) > 1e-9) rational = true;
    }
    // The closed flag compares the end control points, which are the curve's ends when it is
    // clamped. A polygon of fewer than two points is never marked closed.
    spline.closed = polygon.size() >= 2 &&
                    geometry::distance(polygon.front().cartesian(), polygon.back().cartesian()) <= 1e-9;
    // The reverse of the expansion done on reading: 0, 0, 0, 0, 1, 1, 1, 1 becomes the knots 0 and
    // 1 with multiplicities 4 and 4.
    const KnotList list = compress_knots(curve.knots().values());
    schema::CurveKnots knots;
    knots.multiplicities.assign(list.multiplicities.begin(), list.multiplicities.end());
    knots.knots = list.knots;

    if (!rational) {
        // The name comes first, then the spline's attributes, then the knots', which is the order
        // the simple reader takes them in.
        Record record{"B_SPLINE_CURVE_WITH_KNOTS", {Value::text("")}};
        for (Value& value : spline.params()) record.params.push_back(std::move(value));
        for (Value& value : knots.params()) record.params.push_back(std::move(value));
        return builder.add(std::move(record));
    }
    Value::List weight_values;
    weight_values.reserve(weights.size());
    for (const double w : weights) weight_values.push_back(Value::real(w));
    // The records stand in alphabetical order of their keywords, as STEP files require of a
    // complex instance, with the underscore sorting after the letters. A record added here must
    // keep to it, although the reader above accepts any order.
    return builder.add_complex({
        Record{"BOUNDED_CURVE", {}},
        Record{"B_SPLINE_CURVE", spline.params()},
        Record{"B_SPLINE_CURVE_WITH_KNOTS", knots.params()},
        Record{"CURVE", {}},
        Record{"GEOMETRIC_REPRESENTATION_ITEM", {}},
        Record{"RATIONAL_B_SPLINE_CURVE", {Value::list(std::move(weight_values))}},
        schema::representation_item(),
    });
}

}  // namespace

std::expected<Curve, StepError> read_curve(const ReadContext& context, const Origin& referrer, EntityId id) {
    const ParsedInstance* instance = context.exchange.get(id);
    if (instance == nullptr) return std::unexpected(SchemaError{SchemaError::UndefinedReference{referrer, id}});
    // The record count is tested first because a complex instance is never a surface curve here.
    // Only one level is unwrapped: if the inner curve is itself a surface curve, the simple reader
    // finds no branch for it and reports it as unsupported.
    if (instance->instance.records.size() == 1 && is_surface_curve(instance->instance.records[0])) {
        auto inner = curve_3d(context, *instance);
        if (!inner) return std::unexpected(inner.error());
        instance = *inner;
    }
    return read_instance(context, *instance);
}

std::expected<EntityId, GeometryError> write_curve(InstanceBuilder& builder, const Curve& curve) {
    if (const auto* line = std::get_if<Line>(&curve.value)) return write_line(builder, *line);
    if (const auto* circle = std::get_if<Circle>(&curve.value)) {
        // The placement is added before the circle, whose record needs its id.
        const EntityId placement = write_placement(builder, circle->plane.frame);
        return builder.add_shared(
            Record{"CIRCLE", {Value::text(""), Value::ref(placement), Value::real(circle->radius)}});
    }
    if (const auto* ellipse = std::get_if<Ellipse>(&curve.value)) {
        const EntityId placement = write_placement(builder, ellipse->frame);
        return builder.add_shared(Record{"ELLIPSE",
                                         {Value::text(""), Value::ref(placement), Value::real(ellipse->major_radius),
                                          Value::real(ellipse->minor_radius)}});
    }
    if (const auto* nurbs = std::get_if<NurbsCurve>(&curve.value)) return write_nurbs(builder, *nurbs);
    // Whatever matches none of the branches above is reported under this name, so a further curve
    // kind needs a branch of its own before this line.
    return std::unexpected(GeometryError{GeometryError::UnsupportedCurveKind{"Helix"}});
}

}  // namespace vorel::exchange::step::convert
