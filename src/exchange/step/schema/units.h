#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/part21/step_exchange.h"
#include "exchange/step/schema/attributes.h"

namespace vorel::exchange::step::schema {

// Conversion-based units may define each other through at most this many
// levels; a deeper chain, or one that refers back to itself, fails.
inline constexpr int max_conversion_depth = 8;

// Millimetres in one length unit of the file (1000 for metres).
[[nodiscard]] SchemaResult<double> length_scale(const part21::StepExchange& exchange,
                                                const part21::ParsedInstance& unit);
// Radians in one plane-angle unit of the file.
[[nodiscard]] SchemaResult<double> angle_scale(const part21::StepExchange& exchange,
                                               const part21::ParsedInstance& unit);
// The scale of a conversion-based unit: its factor's value times the scale
// of the unit the factor is measured in. Fails unless finite and above 0.
[[nodiscard]] SchemaResult<double> conversion_scale(const part21::StepExchange& exchange,
                                                    const part21::ParsedInstance& unit);

// The factor of an SI prefix in any case; 1 for no prefix or an empty one,
// nothing for a name outside the sixteen prefixes.
[[nodiscard]] std::optional<double> prefix_factor(const std::optional<std::string>& prefix);

// The references in attribute 0 of the first record with that keyword
// (such as GLOBAL_UNIT_ASSIGNED_CONTEXT), other elements skipped; empty when
// there is no such record or list. Never fails.
[[nodiscard]] std::vector<part21::EntityId> assigned(const std::vector<part21::Record>& records,
                                                     std::string_view keyword);

// The prefix and name of an SI_UNIT record, as written.
struct SiUnit {
    std::optional<std::string> prefix;
    std::string name;

    // Reads prefix and name from the cursor on, without moving it.
    [[nodiscard]] static SchemaResult<SiUnit> read(const Attributes& attributes);
    // SI_UNIT(.MILLI.,.METRE.), or SI_UNIT($,.RADIAN.) without a prefix.
    [[nodiscard]] part21::Record record() const;

    friend bool operator==(const SiUnit&, const SiUnit&) = default;
};

// An axis placement as export writes it.
struct Axis2Placement3d {
    part21::EntityId location;
    std::optional<part21::EntityId> axis;
    std::optional<part21::EntityId> ref_direction;

    // AXIS2_PLACEMENT_3D('',#l,#a,#r), `$` for a missing direction.
    [[nodiscard]] part21::Record record() const;
};

// An edge as export writes it.
struct EdgeCurve {
    part21::EntityId edge_start;
    part21::EntityId edge_end;
    part21::EntityId edge_geometry;
    bool same_sense = true;

    // EDGE_CURVE('',#s,#e,#g,.T.).
    [[nodiscard]] part21::Record record() const;
};

}  // namespace vorel::exchange::step::schema
