/*
 * Renders a NurbsError as text in three forms. The public members at the end all call parts_of,
 * which dispatches on the active alternative and returns its name, its fields and its finished
 * sentence. message() hands out the sentence, while the two debug forms ignore it and lay out the
 * name and fields themselves. Nothing is cached, so each call builds all the parts again.
 */
#include "geometry/nurbs/nurbs_error.h"

#include <vector>

#include "support/check.h"
#include "support/float_text.h"

namespace vorel::geometry::nurbs {

// The views point at string literals and so stay valid for the whole run. With no default case, a
// compiler can warn about an unhandled enumerator; a value outside the enum drops to the failure
// call, which must not return because no return statement follows it.
std::string_view message(SkinningIncompatibility reason) {
    switch (reason) {
        case SkinningIncompatibility::Degree: return "degrees differ";
        case SkinningIncompatibility::ControlPointCount: return "control point counts differ";
        case SkinningIncompatibility::KnotVector: return "knot vectors differ";
    }
    support::fail("unknown skinning incompatibility");
}

// Spelled like the enumerators, since the debug forms print this text unquoted as the value of a
// field.
std::string_view debug_name(SkinningIncompatibility reason) {
    switch (reason) {
        case SkinningIncompatibility::Degree: return "Degree";
        case SkinningIncompatibility::ControlPointCount: return "ControlPointCount";
        case SkinningIncompatibility::KnotVector: return "KnotVector";
    }
    support::fail("unknown skinning incompatibility");
}

namespace {

// One field of an alternative, in both text forms.
struct Field {
    // Not owned: the functions here pass string literals. A name built at run time would dangle
    // once its string is gone.
    std::string_view name;
    std::string display;
    std::string debug;
};

// A size reads the same in both forms, so one text fills both.
Field size_field(std::string_view name, std::size_t value) {
    auto text = std::to_string(value);
    return {name, text, text};
}

// The two forms differ for whole numbers: 2.0 displays as "2" in the sentence but as "2.0" in the
// debug forms.
Field float_field(std::string_view name, double value) {
    return {name, support::display_float(value), support::debug_float(value)};
}

// An alternative taken apart: its name, its fields in declared order and
// its sentence with the fields in their display form.
struct Parts {
    std::string_view name;
    // The debug forms print the fields in this order; it stays empty for an alternative without
    // data, which then prints as its bare name.
    std::vector<Field> fields;
    std::string message;
};

Parts parts_of(const NurbsError::DegreeZero&) { return {"DegreeZero", {}, "NURBS degree must be >= 1"}; }
Parts parts_of(const NurbsError::UnsortedKnots&) { return {"UnsortedKnots", {}, "knot vector must be non-decreasing"}; }
Parts parts_of(const NurbsError::EmptyKnotVector&) { return {"EmptyKnotVector", {}, "knot vector is empty"}; }
Parts parts_of(const NurbsError::EmptyControlPolygon&) {
    return {"EmptyControlPolygon", {}, "control polygon is empty"};
}
// With expected 7 and got 6 the sentence is "knot count mismatch: expected 7 (= n + p + 1), got
// 6". The bracketed formula is fixed text; nothing is computed from it here.
Parts parts_of(const NurbsError::KnotCountMismatch& e) {
    auto expected = size_field("expected", e.expected);
    auto got = size_field("got", e.got);
    auto message = "knot count mismatch: expected " + expected.display + " (= n + p + 1), got " + got.display;
    return {"KnotCountMismatch", {expected, got}, message};
}
Parts parts_of(const NurbsError::ParameterOutOfRange& e) {
    auto u = float_field("u", e.u);
    auto min = float_field("min", e.min);
    auto max = float_field("max", e.max);
    auto message = "parameter " + u.display + " is outside domain [" + min.display + ", " + max.display + "]";
    return {"ParameterOutOfRange", {u, min, max}, message};
}
Parts parts_of(const NurbsError::WeightCountMismatch& e) {
    auto expected = size_field("expected", e.expected);
    auto got = size_field("got", e.got);
    auto message = "weight count mismatch: expected " + expected.display + ", got " + got.display;
    return {"WeightCountMismatch", {expected, got}, message};
}
Parts parts_of(const NurbsError::ControlNetDimensionMismatch& e) {
    auto expected = size_field("expected", e.expected);
    auto got = size_field("got", e.got);
    auto message = "control net dimension mismatch: expected " + expected.display + " entries, got " + got.display;
    return {"ControlNetDimensionMismatch", {expected, got}, message};
}
Parts parts_of(const NurbsError::BezierControlPointCountMismatch& e) {
    auto expected = size_field("expected", e.expected);
    auto got = size_field("got", e.got);
    auto message = "Bezier control point count mismatch: expected " + expected.display + ", got " + got.display;
    return {"BezierControlPointCountMismatch", {expected, got}, message};
}
// The ends are printed as given, without ordering them. KnotInsertion::plan passes the domain
// ends, so an inverted domain shows a start above its end.
Parts parts_of(const NurbsError::DegenerateInterval& e) {
    auto start = float_field("start", e.start);
    auto end = float_field("end", e.end);
    auto message = "parameter interval is degenerate: [" + start.display + ", " + end.display + "]";
    return {"DegenerateInterval", {start, end}, message};
}
Parts parts_of(const NurbsError::InsufficientInterpolationPoints& e) {
    auto minimum = size_field("minimum", e.minimum);
    auto got = size_field("got", e.got);
    auto message = "interpolation requires at least " + minimum.display + " points, got " + got.display;
    return {"InsufficientInterpolationPoints", {minimum, got}, message};
}
Parts parts_of(const NurbsError::DegenerateInterpolationSamples&) {
    return {"DegenerateInterpolationSamples", {}, "interpolation samples have no measurable extent"};
}
Parts parts_of(const NurbsError::InterpolationParameterCountMismatch& e) {
    auto expected = size_field("expected", e.expected);
    auto got = size_field("got", e.got);
    auto message = "interpolation parameter count mismatch: expected " + expected.display + ", got " + got.display;
    return {"InterpolationParameterCountMismatch", {expected, got}, message};
}
Parts parts_of(const NurbsError::InvalidInterpolationParameters&) {
    return {"InvalidInterpolationParameters", {}, "interpolation parameters must be strictly increasing"};
}
Parts parts_of(const NurbsError::SingularInterpolationSystem&) {
    return {"SingularInterpolationSystem", {}, "interpolation system is singular"};
}
Parts parts_of(const NurbsError::DegreeReductionRefused& e) {
    auto from = size_field("from", e.from);
    auto to = size_field("to", e.to);
    auto message = "degree " + from.display + " cannot be lowered to " + to.display +
                   ": elevation is exact, reduction approximates";
    return {"DegreeReductionRefused", {from, to}, message};
}
Parts parts_of(const NurbsError::UnsupportedCurveRepresentation& e) {
    // Appended rather than concatenated: g++ 12 at -O3 warns falsely (-Wrestrict) on `"\"" + std::string(...)`.
    std::string quoted = "\"";
    // The text is copied between the quotes without escaping, so a quote or backslash inside it
    // would appear unchanged.
    quoted += e.curve;
    quoted += '"';
    Field curve{"curve", std::string(e.curve), quoted};
    auto message = "curve type " + curve.display + " has no exact NURBS representation";
    return {"UnsupportedCurveRepresentation", {curve}, message};
}
Parts parts_of(const NurbsError::InsufficientSkinningSections& e) {
    auto minimum = size_field("minimum", e.minimum);
    auto got = size_field("got", e.got);
    auto message = "skinning needs at least " + minimum.display + " sections, got " + got.display;
    return {"InsufficientSkinningSections", {minimum, got}, message};
}
Parts parts_of(const NurbsError::IncompatibleSkinningSection& e) {
    auto index = size_field("index", e.index);
    // The reason has two wordings. For section 2 with KnotVector the sentence ends in "knot
    // vectors differ", while the debug form has "reason: KnotVector".
    Field reason{"reason", std::string(message(e.reason)), std::string(debug_name(e.reason))};
    auto text = "section " + index.display + " is not compatible with section 0: " + reason.display;
    return {"IncompatibleSkinningSection", {index, reason}, text};
}
// The sum is left unevaluated in the sentence: degree 3 with 3 sections gives "v-degree 3 needs at
// least 3 + 1 sections, got 3".
Parts parts_of(const NurbsError::SkinningDegreeTooHigh& e) {
    auto degree = size_field("degree", e.degree);
    auto sections = size_field("sections", e.sections);
    auto message = "v-degree " + degree.display + " needs at least " + degree.display + " + 1 sections, got " +
                   sections.display;
    return {"SkinningDegreeTooHigh", {degree, sections}, message};
}

// Each alternative needs its own overload declared above this one. NurbsError converts implicitly
// from its alternatives, so a forgotten overload would still compile: the call in the lambda would
// wrap the alternative in a new NurbsError, pick this function again and recurse without end.
Parts parts_of(const NurbsError& error) {
    return std::visit([](const auto& alternative) { return parts_of(alternative); }, error.value);
}

}  // namespace

std::string NurbsError::message() const { return parts_of(*this).message; }

std::string NurbsError::debug() const {
    const Parts parts = parts_of(*this);
    std::string out(parts.name);
    if (parts.fields.empty()) return out;
    out += " {";
    for (std::size_t i = 0; i < parts.fields.size(); ++i) {
        // The first field follows the brace after a space, later ones after a comma, which gives
        // "{ from: 3, to: 2 }".
        out += i == 0 ? " " : ", ";
        out += parts.fields[i].name;
        out += ": ";
        out += parts.fields[i].debug;
    }
    out += " }";
    return out;
}

// Every field line ends in a comma, the last one too, and no newline follows the closing brace. An
// alternative without fields gives the same text as debug().
std::string NurbsError::debug_multiline() const {
    const Parts parts = parts_of(*this);
    std::string out(parts.name);
    if (parts.fields.empty()) return out;
    out += " {\n";
    for (const Field& field : parts.fields) {
        out += "    ";
        out += field.name;
        out += ": ";
        out += field.debug;
        out += ",\n";
    }
    out += "}";
    return out;
}

}  // namespace vorel::geometry::nurbs
