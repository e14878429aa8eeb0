/*
 * Reads solids out of STEP text in three stages: parse the text into an exchange, derive scales
 * and tolerance from it, then walk its instances once per kind of solid. The units have to be
 * known before any geometry is read, because the ReadContext handed to each solid carries them.
 * Both walks add to the same StepImport, so solids and concessions gather in the order of the
 * reading. Errors of the lower layers are passed up as StepError.
 */
#include "exchange/step/step_reader.h"

#include <cmath>
#include <utility>
#include <vector>

#include "exchange/step/convert/read_context.h"
#include "exchange/step/part21/parser.h"
#include "exchange/step/schema/locate.h"
#include "exchange/step/schema/units.h"
#include "exchange/step/topology/read_solid.h"

namespace vorel::exchange::step {
namespace {

using part21::EntityId;
using part21::ParsedInstance;

// Takes the first instance whose context record starts with the integer 3. A file may also hold
// two-dimensional contexts, such as those of parameter-space curves: with a context of dimension 2
// ahead of one of dimension 3, the second is returned. An empty record or a first value that is
// not an integer is passed over, and null means that none fits.
const ParsedInstance* three_dimensional_context(const part21::StepExchange& exchange) {
    for (const ParsedInstance& instance : exchange.instances()) {
        const auto* record = schema::first_record(instance.instance.records, "GEOMETRIC_REPRESENTATION_CONTEXT");
        if (record == nullptr || record->params.empty()) continue;
        const auto* dimension = record->params.front().as_integer();
        if (dimension != nullptr && *dimension == 3) return &instance;
    }
    return nullptr;
}

}  // namespace

std::expected<ReadUnits, StepError> read_units(const part21::StepExchange& exchange) {
    ReadUnits units;
    const ParsedInstance* context = three_dimensional_context(exchange);
    if (context == nullptr) return units;
    for (const EntityId reference : schema::assigned(context->instance.records, "GLOBAL_UNIT_ASSIGNED_CONTEXT")) {
        const ParsedInstance* unit = exchange.get(reference);
        if (unit == nullptr) continue;
        // A unit that is neither a length nor a plane angle, such as the solid-angle unit, matches
        // no branch and is ignored.
        if (schema::has_record(*unit, "LENGTH_UNIT")) {
            auto scale = schema::length_scale(exchange, *unit);
            if (!scale) return std::unexpected(std::move(scale.error()));
            units.length_scale = *scale;
        } else if (schema::has_record(*unit, "PLANE_ANGLE_UNIT")) {
            auto scale = schema::angle_scale(exchange, *unit);
            if (!scale) return std::unexpected(std::move(scale.error()));
            units.angle_scale = *scale;
        }
    }
    // This has to come after the loop, since the tolerance is scaled by the length unit found
    // there, wherever it stood in the list.
    const auto uncertainties = schema::assigned(context->instance.records, "GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT");
    if (uncertainties.empty()) return units;
    const ParsedInstance* uncertainty = exchange.get(uncertainties.front());
    // An absent or dangling uncertainty, or one of another type, leaves the default tolerance; a
    // record of the right type with malformed attributes fails below.
    if (uncertainty == nullptr || !schema::has_record(*uncertainty, "UNCERTAINTY_MEASURE_WITH_UNIT")) return units;
    auto located = schema::locate_in(*uncertainty, "UNCERTAINTY_MEASURE_WITH_UNIT");
    if (!located) return std::unexpected(std::move(located.error()));
    auto attributes = located->attributes();
    // Each read moves the cursor on by one attribute, so the calls must keep the record's order:
    // measure, unit, name, description. The last three are read to check their form.
    auto measure = attributes.measure();
    if (!measure) return std::unexpected(std::move(measure.error()));
    if (auto unit = attributes.reference(); !unit) return std::unexpected(std::move(unit.error()));
    if (auto name = attributes.text(); !name) return std::unexpected(std::move(name.error()));
    if (auto description = attributes.text(); !description) return std::unexpected(std::move(description.error()));
    // A tolerance that is not a positive finite length would pass every
    // pcurve candidate or none: keep the default then.
    const double tolerance = measure->value * units.length_scale;
    if (std::isfinite(tolerance) && tolerance > 0.0) units.tolerance = tolerance;
    return units;
}

namespace {

// The name and outer shell of a solid record, then its voids when asked.
struct SolidRecord {
    EntityId outer;
    std::vector<EntityId> voids;
};

// Reads the attributes in order: the name first, then the outer shell, then the list of voids if
// with_voids is set. Without it, voids stays empty.
std::expected<SolidRecord, StepError> solid_record(const ParsedInstance& instance, std::string_view keyword,
                                                   bool with_voids) {
    auto located = schema::locate_in(instance, keyword);
    if (!located) return std::unexpected(std::move(located.error()));
    auto attributes = located->named_attributes();
    if (!attributes) return std::unexpected(std::move(attributes.error()));
    const auto* outer = attributes->next();
    // A record that ends too early and a value that is not a reference give the same error. The 1
    // is the attribute's index, counted from 0 for the name.
    if (outer == nullptr || outer->as_ref() == nullptr) return std::unexpected(attributes->bad(1, "a reference"));
    SolidRecord record{*outer->as_ref(), {}};
    if (with_voids) {
        auto voids = attributes->references();
        if (!voids) return std::unexpected(std::move(voids.error()));
        record.voids = std::move(*voids);
    }
    return record;
}

}  // namespace

std::expected<StepImport, StepError> step_from_string(std::string_view text, bool strict) {
    auto exchange = part21::parse_exchange(text);
    if (!exchange) return std::unexpected(std::move(exchange.error()));
    auto units = read_units(*exchange);
    if (!units) return std::unexpected(std::move(units.error()));
    const convert::ReadContext context{*exchange, units->length_scale, units->angle_scale, units->tolerance};

    StepImport import;
    // One walk over all instances for one keyword. It returns the error that ends the read, or
    // nothing when the walk reached the end of the file.
    const auto pass = [&](std::string_view keyword, bool with_voids) -> std::optional<StepError> {
        for (const ParsedInstance& instance : exchange->instances()) {
            if (!schema::has_record(instance, keyword)) continue;
            auto record = solid_record(instance, keyword, with_voids);
            if (!record) return std::move(record.error());
            auto result = topology::read_solid(context, instance.id, instance.line, record->outer, record->voids,
                                               strict, import.report);
            // collect takes over the result, and an error that it hands back stops the walk;
            // otherwise the next instance follows.
            if (auto failed = topology::collect(std::move(result), instance.id, instance.line, strict, import))
                return failed;
        }
        return std::nullopt;
    };
    // Two walks give the promised order of solids: if #10 is a BREP_WITH_VOIDS and #20 a
    // MANIFOLD_SOLID_BREP, #20 is still read first. An error in the first walk keeps the second
    // from starting.
    if (auto failed = pass("MANIFOLD_SOLID_BREP", false)) return std::unexpected(std::move(*failed));
    if (auto failed = pass("BREP_WITH_VOIDS", true)) return std::unexpected(std::move(*failed));
    return import;
}

}  // namespace vorel::exchange::step
