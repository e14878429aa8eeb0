#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "support/variant_access.h"
#include "topology/cell_key.h"

// How a Boolean names what it works on: the caller's inputs, the top-level
// cells of its operands, single cells in messages, the spans of an
// intersection network and the reasons a network is inconsistent.
namespace vorel::builders::boolean {

// What a Boolean computes; the numeric values are part of the contract.
enum class BooleanOperation : std::uint8_t {
    // The union of all operands.
    Fuse = 0,
    // The common part of all operands.
    Intersect = 1,
    // The target minus the union of the tools.
    Cut = 2,
};

// Which of the caller's inputs something belongs to.
struct BooleanInput : support::VariantAccess<BooleanInput> {
    struct Target {
        friend bool operator==(const Target&, const Target&) = default;
    };
    // The position in the caller's tool list, duplicates counted.
    struct Tool {
        std::size_t position = 0;
        friend bool operator==(const Tool&, const Tool&) = default;
    };

    using Variant = std::variant<Target, Tool>;
    Variant value;

    [[nodiscard]] static BooleanInput target() { return {{}, Target{}}; }
    [[nodiscard]] static BooleanInput tool(std::size_t position) { return {{}, Tool{position}}; }

    friend bool operator==(const BooleanInput&, const BooleanInput&) = default;

    // "the target" or "tools[3]".
    [[nodiscard]] std::string text() const;
};

// The top-level cell of an operand, printed "Solid(SolidKey(1v1))".
struct BooleanOperand : support::VariantAccess<BooleanOperand> {
    using Variant = std::variant<topology::VertexKey, topology::EdgeKey, topology::ProfileKey, topology::FaceKey,
                                 topology::SheetKey, topology::SolidKey>;
    Variant value;

    [[nodiscard]] static BooleanOperand of(Variant key) { return {{}, std::move(key)}; }

    friend bool operator==(const BooleanOperand&, const BooleanOperand&) = default;

    [[nodiscard]] std::string debug() const;
};

// A cell named in a classification or geometry message, printed
// "Face(FaceKey(7v3))".
struct BooleanCell : support::VariantAccess<BooleanCell> {
    using Variant = std::variant<topology::VertexKey, topology::EdgeKey, topology::FaceKey>;
    Variant value;

    [[nodiscard]] static BooleanCell of(Variant key) { return {{}, std::move(key)}; }

    friend bool operator==(const BooleanCell&, const BooleanCell&) = default;

    [[nodiscard]] std::string debug() const;
};

// The index of a span in the span list of an intersection network.
struct IntersectionSpanId {
    std::size_t index = 0;

    friend constexpr auto operator<=>(const IntersectionSpanId&, const IntersectionSpanId&) = default;

    // "IntersectionSpanId(4)".
    [[nodiscard]] std::string debug() const;
};

// Why an intersection network is inconsistent: the kind of defect and the
// index of the offending event, span or region.
struct NetworkDefect {
    enum class Kind : std::uint8_t {
        // `index` is an event.
        EventWithoutUses = 0,
        // `index` is a span.
        SpanEventOutOfRange = 1,
        SpanWithoutUses = 2,
        SpanEndsOffEvents = 3,
        // `index` is a coincident region.
        OpenRegion = 4,
    };

    Kind kind = Kind::EventWithoutUses;
    std::size_t index = 0;

    friend constexpr bool operator==(const NetworkDefect&, const NetworkDefect&) = default;

    // "SpanEndsOffEvents(3)".
    [[nodiscard]] std::string debug() const;
};

}  // namespace vorel::builders::boolean
