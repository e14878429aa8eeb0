/*
 * Works out the factor that scales a unit's numbers to millimetres for lengths and radians for
 * plane angles, and converts a few records to and from structs. A unit with an SI_UNIT record is
 * settled by its name and prefix. Any other unit is followed through its conversion factor to a
 * base unit, recursively, and the factors are multiplied on the way back. A depth count passed
 * along the recursion bounds it, so units that refer to each other in a circle end in an error.
 */
#include "exchange/step/schema/units.h"

#include <array>
#include <cmath>
#include <utility>

#include "exchange/step/schema/locate.h"
#include "support/float_text.h"

namespace vorel::exchange::step::schema {

using part21::EntityId;
using part21::ParsedInstance;
using part21::Record;
using part21::StepExchange;
using part21::Value;

namespace {

// The array size must be kept equal to the number of entries: a larger size would leave trailing
// entries with an empty name and a factor of 0.
constexpr std::array<std::pair<std::string_view, double>, 16> si_prefixes = {{
    {"EXA", 1e18},
    {"PETA", 1e15},
    {"TERA", 1e12},
    {"GIGA", 1e9},
    {"MEGA", 1e6},
    {"KILO", 1e3},
    {"HECTO", 100},
    {"DECA", 10},
    {"DECI", 0.1},
    {"CENTI", 0.01},
    {"MILLI", 0.001},
    {"MICRO", 1e-6},
    {"NANO", 1e-9},
    {"PICO", 1e-12},
    {"FEMTO", 1e-15},
    {"ATTO", 1e-18},
}};

SchemaError invalid(const ParsedInstance& unit, std::string detail) {
    return SchemaError{SchemaError::Invalid{Origin::of(unit), std::move(detail)}};
}

// Declared ahead because the functions are mutually recursive: a conversion asks for the scale of
// its base unit, which may be a conversion again.
SchemaResult<double> conversion_scale_at(const StepExchange& exchange, const ParsedInstance& unit, int depth);

// Steps shared by lengths and plane angles: the SI_UNIT record with the
// wanted name, or else a conversion-based unit.
SchemaResult<double> si_or_conversion_scale(const StepExchange& exchange, const ParsedInstance& unit,
                                            std::string_view si_name, double si_factor, const char* not_this_kind,
                                            int depth) {
    const Record* si = first_record(unit.instance.records, "SI_UNIT");
    // The depth is passed on unchanged, since no reference to another unit has been followed yet.
    if (si == nullptr) return conversion_scale_at(exchange, unit, depth);
    auto read = SiUnit::read(Attributes(*si, Origin::of(unit)));
    if (!read) return std::unexpected(read.error());
    if (!part21::equal_ascii_folded(read->name, si_name)) {
        return std::unexpected(invalid(unit, read->name + not_this_kind));
    }
    // The factor is empty only when a prefix is present, so the message below can dereference the
    // prefix.
    const std::optional<double> factor = prefix_factor(read->prefix);
    // An unknown prefix would read every coordinate at a silently wrong scale.
    if (!factor) return std::unexpected(invalid(unit, *read->prefix + " is not an SI prefix"));
    // For a length, MILLI METRE gives 0.001 * 1000 = 1 and a plain METRE gives 1000.
    return *factor * si_factor;
}

SchemaResult<double> length_scale_at(const StepExchange& exchange, const ParsedInstance& unit, int depth) {
    return si_or_conversion_scale(exchange, unit, "METRE", 1000.0, " is not a length", depth);
}

SchemaResult<double> angle_scale_at(const StepExchange& exchange, const ParsedInstance& unit, int depth) {
    return si_or_conversion_scale(exchange, unit, "RADIAN", 1.0, " is not a plane angle", depth);
}

// The record of a conversion factor: MEASURE_WITH_UNIT, or else one of its
// subtypes written as a simple instance.
const Record* measure_with_unit(const ParsedInstance& factor) {
    // The general keyword is tried first, so a subtype's record is used only when the instance has
    // no MEASURE_WITH_UNIT record.
    for (const char* keyword : {"MEASURE_WITH_UNIT", "LENGTH_MEASURE_WITH_UNIT", "PLANE_ANGLE_MEASURE_WITH_UNIT"}) {
        if (const Record* record = first_record(factor.instance.records, keyword)) return record;
    }
    return nullptr;
}

SchemaResult<double> conversion_scale_at(const StepExchange& exchange, const ParsedInstance& unit, int depth) {
    // The count starts at 1, so a conversion at exactly the maximum depth is still read. The
    // message spells out the limit as text and must change along with the constant.
    if (depth > max_conversion_depth) {
        return std::unexpected(invalid(unit, "conversion-based units nest more than 8 deep"));
    }
    const Record* conversion = first_record(unit.instance.records, "CONVERSION_BASED_UNIT");
    if (conversion == nullptr) return std::unexpected(invalid(unit, "neither an SI nor a conversion-based unit"));
    Attributes attributes(*conversion, Origin::of(unit));
    // The name is not used, but reading it moves the cursor on to the factor's reference.
    if (auto name = attributes.text(); !name) return std::unexpected(name.error());
    auto factor_id = attributes.reference();
    if (!factor_id) return std::unexpected(factor_id.error());

    const ParsedInstance* factor = exchange.get(*factor_id);
    // An undefined factor and an instance without a measure record both end in the same error at
    // the unit.
    const Record* measure_record = factor == nullptr ? nullptr : measure_with_unit(*factor);
    if (measure_record == nullptr) return std::unexpected(invalid(unit, "conversion factor is not a measure"));
    // From here on, errors in the measure's attributes name the factor's instance, not the unit's.
    Attributes measure_attributes(*measure_record, Origin::of(*factor));
    auto measure = measure_attributes.measure();
    if (!measure) return std::unexpected(measure.error());
    auto base_id = measure_attributes.reference();
    if (!base_id) return std::unexpected(base_id.error());

    const ParsedInstance* base = exchange.get(*base_id);
    if (base == nullptr) return std::unexpected(invalid(unit, "conversion factor names " + base_id->display()));
    // The base instance itself decides the kind, because this function is not told which one is
    // wanted. A base without a PLANE_ANGLE_UNIT record is read as a length.
    auto base_scale = has_record(*base, "PLANE_ANGLE_UNIT") ? angle_scale_at(exchange, *base, depth + 1)
                                                            : length_scale_at(exchange, *base, depth + 1);
    if (!base_scale) return std::unexpected(base_scale.error());
    // An inch defined as 25.4 MILLI METRE gives 25.4 * 1 = 25.4, and a foot defined as 12 of those
    // inches gives 12 * 25.4 = 304.8.
    const double scale = measure->value * *base_scale;
    // A zero, negative or non-finite scale would collapse or mirror every
    // coordinate of the file.
    if (!(std::isfinite(scale) && scale > 0.0)) {
        return std::unexpected(invalid(unit, "a unit scale of " + support::display_float(scale)));
    }
    return scale;
}

}  // namespace

SchemaResult<double> length_scale(const StepExchange& exchange, const ParsedInstance& unit) {
    return length_scale_at(exchange, unit, 1);
}

SchemaResult<double> angle_scale(const StepExchange& exchange, const ParsedInstance& unit) {
    return angle_scale_at(exchange, unit, 1);
}

// Goes straight to the conversion record without looking for SI_UNIT, so a plain SI unit fails
// here.
SchemaResult<double> conversion_scale(const StepExchange& exchange, const ParsedInstance& unit) {
    return conversion_scale_at(exchange, unit, 1);
}

std::optional<double> prefix_factor(const std::optional<std::string>& prefix) {
    // No prefix is a valid factor of 1, while an unknown prefix gives nothing, so callers can tell
    // the two apart.
    if (!prefix || prefix->empty()) return 1.0;
    for (const auto& [name, factor] : si_prefixes) {
        if (part21::equal_ascii_folded(*prefix, name)) return factor;
    }
    return std::nullopt;
}

// Never reports an error: a missing record, a record without parameters or a first parameter that
// is not a list gives an empty result. Elements that are not references are skipped, so (#1,$,#2)
// gives #1 and #2, and positions need not match the list.
std::vector<EntityId> assigned(const std::vector<Record>& records, std::string_view keyword) {
    std::vector<EntityId> out;
    const Record* record = first_record(records, keyword);
    if (record == nullptr || record->params.empty()) return out;
    const Value::List* list = record->params[0].as_list();
    if (list == nullptr) return out;
    for (const Value& element : *list) {
        if (const EntityId* id = element.as_ref()) out.push_back(*id);
    }
    return out;
}

SchemaResult<SiUnit> SiUnit::read(const Attributes& attributes) {
    // A missing prefix attribute means no prefix, like `$` and `*`.
    std::optional<std::string> prefix;
    // Reads through a copy, so the caller's cursor does not move.
    if (attributes.cursor() < attributes.record().params.size()) {
        Attributes prefix_cursor = attributes;
        auto read = prefix_cursor.optional_enumeration();
        if (!read) return std::unexpected(read.error());
        prefix = std::move(*read);
    }
    // The name is the attribute after the prefix even when the prefix is
    // missing altogether.
    Attributes name_cursor(attributes.record(), attributes.origin(), attributes.cursor() + 1);
    auto name = name_cursor.enumeration();
    if (!name) return std::unexpected(name.error());
    return SiUnit{std::move(prefix), std::move(*name)};
}

// A missing prefix is written as $ rather than left out, which keeps the name at the second
// position, where the read looks for it.
Record SiUnit::record() const {
    return Record{"SI_UNIT", {prefix ? Value::enumeration(*prefix) : Value::null(), Value::enumeration(name)}};
}

namespace {

Value optional_ref(const std::optional<EntityId>& id) { return id ? Value::ref(*id) : Value::null(); }

}  // namespace

// Absent directions are written as $, so the record keeps its four parameters.
Record Axis2Placement3d::record() const {
    return Record{"AXIS2_PLACEMENT_3D",
                  {Value::text(""), Value::ref(location), optional_ref(axis), optional_ref(ref_direction)}};
}

// Start, end and geometry are all plain references, so only their order tells them apart.
Record EdgeCurve::record() const {
    return Record{"EDGE_CURVE",
                  {Value::text(""), Value::ref(edge_start), Value::ref(edge_end), Value::ref(edge_geometry),
                   Value::enumeration(same_sense ? "T" : "F")}};
}

}  // namespace vorel::exchange::step::schema
