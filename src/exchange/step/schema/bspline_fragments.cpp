/*
 * Converts the attribute groups of B-spline curves and surfaces between record parameters and
 * plain structs. A read takes the caller's cursor by reference and consumes one group in attribute
 * order, leaving the cursor at whatever follows, so a spline group and then its knots can be read
 * through the same cursor. The first failure ends the read and is passed up unchanged. The params
 * methods give the values back in the order the reads expect. Form names and self-intersection are
 * tested on reading but not stored, so writing puts fixed values in their places.
 */
#include "exchange/step/schema/bspline_fragments.h"

#include <string>

namespace vorel::exchange::step::schema {

using part21::EntityId;
using part21::Record;
using part21::Value;

namespace {

SchemaError invalid(const Origin& origin, std::string detail) {
    return SchemaError{SchemaError::Invalid{origin, std::move(detail)}};
}

// The form enumerations must be enumerations; their names are not kept.
SchemaResult<void> form(Attributes& attributes) {
    // Reading the enumeration also moves the cursor past it, which keeps the attributes after it
    // in step.
    auto name = attributes.enumeration();
    if (!name) return std::unexpected(name.error());
    return {};
}

// A `List` of the values that `make` gives for each item.
template <class T, class Make>
Value list_of(const std::vector<T>& items, Make make) {
    // An empty vector gives an empty list, not a null value.
    Value::List out;
    out.reserve(items.size());
    for (const T& item : items) out.push_back(make(item));
    return Value::list(std::move(out));
}

Value integer_list(const std::vector<std::int64_t>& values) { return list_of(values, Value::integer); }
Value real_list(const std::vector<double>& values) { return list_of(values, Value::real); }
Value reference_list(const std::vector<EntityId>& ids) { return list_of(ids, Value::ref); }

// Rows of `element` values, each row a `List`; the first row or element
// that does not fit fails with `detail`.
template <class T, class Element>
SchemaResult<std::vector<std::vector<T>>> grid(const Value::List& rows, const Origin& origin, const char* detail,
                                               Element element) {
    // Each row keeps its own length: rows of 2 and 1 elements come back as vectors of 2 and 1. An
    // empty outer list gives an empty grid.
    std::vector<std::vector<T>> out;
    out.reserve(rows.size());
    for (const Value& row : rows) {
        const Value::List* elements = row.as_list();
        if (elements == nullptr) return std::unexpected(invalid(origin, detail));
        std::vector<T> items;
        items.reserve(elements->size());
        for (const Value& value : *elements) {
            // The element function returns a pointer, null when the value is of another kind. The
            // item is copied out below, so the result does not depend on the parsed record staying
            // alive.
            const T* item = element(value);
            if (item == nullptr) return std::unexpected(invalid(origin, detail));
            items.push_back(*item);
        }
        out.push_back(std::move(items));
    }
    return out;
}

// The name goes in without the dots that enclose it in the text.
Value flag(bool value) { return Value::enumeration(value ? "T" : "F"); }

Value unspecified() { return Value::enumeration("UNSPECIFIED"); }

}  // namespace

SchemaResult<std::int64_t> degree(Attributes& attributes) {
    auto value = attributes.integer();
    if (!value) return std::unexpected(value.error());
    // A value of the wrong kind has already failed as a BadAttribute. A negative integer has the
    // right kind but no meaning as a degree, so it is an Invalid error instead: -1 gives "a degree
    // of -1".
    if (*value < 0) return std::unexpected(attributes.invalid("a degree of " + std::to_string(*value)));
    return *value;
}

SchemaResult<CurveSpline> CurveSpline::read(Attributes& attributes) {
    CurveSpline out;
    // The schema:: prefix is needed because the member named degree hides the free function inside
    // this struct.
    auto read_degree = schema::degree(attributes);
    if (!read_degree) return std::unexpected(read_degree.error());
    out.degree = *read_degree;
    auto points = attributes.references();
    if (!points) return std::unexpected(points.error());
    out.control_points = std::move(*points);
    if (auto curve_form = form(attributes); !curve_form) return std::unexpected(curve_form.error());
    auto closed = attributes.logical();
    if (!closed) return std::unexpected(closed.error());
    // An unknown closure (.U.) comes back as nothing and is stored as false, so it is written
    // again as .F. and the difference is lost.
    out.closed = closed->value_or(false);
    // The value is dropped, but it must still be read: a group that follows, such as the knots,
    // starts at the next attribute.
    if (auto self_intersect = attributes.logical(); !self_intersect) return std::unexpected(self_intersect.error());
    return out;
}

std::vector<Value> CurveSpline::params() const {
    // The order must match the order of the reads above, since parameters are identified by
    // position alone.
    return {Value::integer(degree), reference_list(control_points), unspecified(), flag(closed), flag(false)};
}

SchemaResult<CurveKnots> CurveKnots::read(Attributes& attributes) {
    CurveKnots out;
    // The integer list comes first, then the reals. The lengths of the two lists are not compared
    // here.
    auto multiplicities = attributes.integers();
    if (!multiplicities) return std::unexpected(multiplicities.error());
    out.multiplicities = std::move(*multiplicities);
    auto knots = attributes.real_list();
    if (!knots) return std::unexpected(knots.error());
    out.knots = std::move(*knots);
    if (auto knot_spec = form(attributes); !knot_spec) return std::unexpected(knot_spec.error());
    return out;
}

std::vector<Value> CurveKnots::params() const {
    return {integer_list(multiplicities), real_list(knots), unspecified()};
}

SchemaResult<SurfaceSpline> SurfaceSpline::read(Attributes& attributes) {
    SurfaceSpline out;
    auto u_degree = degree(attributes);
    if (!u_degree) return std::unexpected(u_degree.error());
    out.u_degree = *u_degree;
    auto v_degree = degree(attributes);
    if (!v_degree) return std::unexpected(v_degree.error());
    out.v_degree = *v_degree;
    // The index is taken before next() moves the cursor. Taken afterwards, the error would name
    // the attribute following the control points.
    const std::size_t index = attributes.cursor();
    const Value* grid = attributes.next();
    // A missing attribute and one that is not a list give the same BadAttribute. Faults inside the
    // list are reported by reference_grid as Invalid, without an index.
    if (grid == nullptr || grid->as_list() == nullptr) return std::unexpected(attributes.bad(index, expectation::list));
    auto rows = reference_grid(*grid->as_list(), attributes.origin());
    if (!rows) return std::unexpected(rows.error());
    out.control_points = std::move(*rows);
    if (auto surface_form = form(attributes); !surface_form) return std::unexpected(surface_form.error());
    auto u_closed = attributes.logical();
    if (!u_closed) return std::unexpected(u_closed.error());
    out.u_closed = u_closed->value_or(false);
    auto v_closed = attributes.logical();
    if (!v_closed) return std::unexpected(v_closed.error());
    out.v_closed = v_closed->value_or(false);
    if (auto self_intersect = attributes.logical(); !self_intersect) return std::unexpected(self_intersect.error());
    return out;
}

std::vector<Value> SurfaceSpline::params() const {
    // Builds the same nesting that reference_grid reads, one inner list per row of control points,
    // so rows and columns keep their places in a round trip.
    Value::List rows;
    rows.reserve(control_points.size());
    for (const auto& row : control_points) rows.push_back(reference_list(row));
    return {Value::integer(u_degree),
            Value::integer(v_degree),
            Value::list(std::move(rows)),
            unspecified(),
            flag(u_closed),
            flag(v_closed),
            flag(false)};
}

SchemaResult<SurfaceKnots> SurfaceKnots::read(Attributes& attributes) {
    SurfaceKnots out;
    // Both multiplicity lists come before both knot lists, rather than all of u and then all of v.
    // Swapping u and v within a pair would pass every type test and silently exchange the
    // directions.
    auto u_multiplicities = attributes.integers();
    if (!u_multiplicities) return std::unexpected(u_multiplicities.error());
    out.u_multiplicities = std::move(*u_multiplicities);
    auto v_multiplicities = attributes.integers();
    if (!v_multiplicities) return std::unexpected(v_multiplicities.error());
    out.v_multiplicities = std::move(*v_multiplicities);
    auto u_knots = attributes.real_list();
    if (!u_knots) return std::unexpected(u_knots.error());
    out.u_knots = std::move(*u_knots);
    auto v_knots = attributes.real_list();
    if (!v_knots) return std::unexpected(v_knots.error());
    out.v_knots = std::move(*v_knots);
    if (auto knot_spec = form(attributes); !knot_spec) return std::unexpected(knot_spec.error());
    return out;
}

std::vector<Value> SurfaceKnots::params() const {
    return {integer_list(u_multiplicities), integer_list(v_multiplicities), real_list(u_knots), real_list(v_knots),
            unspecified()};
}

// Takes the elements of a list already fetched by the caller. ((1.,0.5),(1.,1.)) gives two rows of
// two weights, while (1.,0.5) fails because its first element is not a list.
SchemaResult<SurfaceWeights> real_grid(const Value::List& rows, const Origin& origin) {
    // Unlike curve weights, an integer weight is refused here.
    auto read = grid<double>(rows, origin, "a weight list of lists of reals",
                             [](const Value& value) { return value.as_real(); });
    if (!read) return std::unexpected(read.error());
    return SurfaceWeights{std::move(*read)};
}

// Only the kind of each element is tested. The ids are not looked up, so an undefined control
// point is not noticed here.
SchemaResult<std::vector<std::vector<EntityId>>> reference_grid(const Value::List& rows, const Origin& origin) {
    return grid<EntityId>(rows, origin, "a control-point list of lists of references",
                          [](const Value& value) { return value.as_ref(); });
}

Record representation_item() { return Record{"REPRESENTATION_ITEM", {Value::text("")}}; }

}  // namespace vorel::exchange::step::schema
