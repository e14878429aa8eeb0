#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "support/variant_access.h"

namespace vorel::geometry::nurbs {

// Why a skinning section does not match the first section.
enum class SkinningIncompatibility : std::uint8_t {
    Degree,             // "degrees differ"
    ControlPointCount,  // "control point counts differ"
    KnotVector,         // "knot vectors differ"
};

// The fixed sentence of the reason.
[[nodiscard]] std::string_view message(SkinningIncompatibility reason);
// The reason's name ("KnotVector").
[[nodiscard]] std::string_view debug_name(SkinningIncompatibility reason);

// The one error of NURBS construction, editing, interpolation, conversion and
// skinning. Each alternative renders as one fixed sentence without a closing
// full stop; the alternatives' order is their tag (0 to 19).
struct NurbsError : support::VariantAccess<NurbsError> {
    struct DegreeZero {
        friend constexpr bool operator==(const DegreeZero&, const DegreeZero&) = default;
    };
    struct UnsortedKnots {
        friend constexpr bool operator==(const UnsortedKnots&, const UnsortedKnots&) = default;
    };
    struct EmptyKnotVector {
        friend constexpr bool operator==(const EmptyKnotVector&, const EmptyKnotVector&) = default;
    };
    struct EmptyControlPolygon {
        friend constexpr bool operator==(const EmptyControlPolygon&, const EmptyControlPolygon&) = default;
    };
    struct KnotCountMismatch {
        std::size_t expected = 0;
        std::size_t got = 0;
        friend constexpr bool operator==(const KnotCountMismatch&, const KnotCountMismatch&) = default;
    };
    struct ParameterOutOfRange {
        double u = 0.0;
        double min = 0.0;
        double max = 0.0;
        friend constexpr bool operator==(const ParameterOutOfRange&, const ParameterOutOfRange&) = default;
    };
    struct WeightCountMismatch {
        std::size_t expected = 0;
        std::size_t got = 0;
        friend constexpr bool operator==(const WeightCountMismatch&, const WeightCountMismatch&) = default;
    };
    struct ControlNetDimensionMismatch {
        std::size_t expected = 0;
        std::size_t got = 0;
        friend constexpr bool operator==(const ControlNetDimensionMismatch&,
                                         const ControlNetDimensionMismatch&) = default;
    };
    struct BezierControlPointCountMismatch {
        std::size_t expected = 0;
        std::size_t got = 0;
        friend constexpr bool operator==(const BezierControlPointCountMismatch&,
                                         const BezierControlPointCountMismatch&) = default;
    };
    struct DegenerateInterval {
        double start = 0.0;
        double end = 0.0;
        friend constexpr bool operator==(const DegenerateInterval&, const DegenerateInterval&) = default;
    };
    struct InsufficientInterpolationPoints {
        std::size_t minimum = 0;
        std::size_t got = 0;
        friend constexpr bool operator==(const InsufficientInterpolationPoints&,
                                         const InsufficientInterpolationPoints&) = default;
    };
    struct DegenerateInterpolationSamples {
        friend constexpr bool operator==(const DegenerateInterpolationSamples&,
                                         const DegenerateInterpolationSamples&) = default;
    };
    struct InterpolationParameterCountMismatch {
        std::size_t expected = 0;
        std::size_t got = 0;
        friend constexpr bool operator==(const InterpolationParameterCountMismatch&,
                                         const InterpolationParameterCountMismatch&) = default;
    };
    struct InvalidInterpolationParameters {
        friend constexpr bool operator==(const InvalidInterpolationParameters&,
                                         const InvalidInterpolationParameters&) = default;
    };
    struct SingularInterpolationSystem {
        friend constexpr bool operator==(const SingularInterpolationSystem&,
                                         const SingularInterpolationSystem&) = default;
    };
    struct DegreeReductionRefused {
        std::size_t from = 0;
        std::size_t to = 0;
        friend constexpr bool operator==(const DegreeReductionRefused&, const DegreeReductionRefused&) = default;
    };
    struct UnsupportedCurveRepresentation {
        // A static text naming the kind of curve ("Helix").
        std::string_view curve;
        friend constexpr bool operator==(const UnsupportedCurveRepresentation&,
                                         const UnsupportedCurveRepresentation&) = default;
    };
    struct InsufficientSkinningSections {
        std::size_t minimum = 0;
        std::size_t got = 0;
        friend constexpr bool operator==(const InsufficientSkinningSections&,
                                         const InsufficientSkinningSections&) = default;
    };
    struct IncompatibleSkinningSection {
        std::size_t index = 0;
        SkinningIncompatibility reason = SkinningIncompatibility::Degree;
        friend constexpr bool operator==(const IncompatibleSkinningSection&,
                                         const IncompatibleSkinningSection&) = default;
    };
    struct SkinningDegreeTooHigh {
        std::size_t degree = 0;
        std::size_t sections = 0;
        friend constexpr bool operator==(const SkinningDegreeTooHigh&, const SkinningDegreeTooHigh&) = default;
    };

    using Variant = std::variant<DegreeZero, UnsortedKnots, EmptyKnotVector, EmptyControlPolygon, KnotCountMismatch,
                                 ParameterOutOfRange, WeightCountMismatch, ControlNetDimensionMismatch,
                                 BezierControlPointCountMismatch, DegenerateInterval, InsufficientInterpolationPoints,
                                 DegenerateInterpolationSamples, InterpolationParameterCountMismatch,
                                 InvalidInterpolationParameters, SingularInterpolationSystem, DegreeReductionRefused,
                                 UnsupportedCurveRepresentation, InsufficientSkinningSections,
                                 IncompatibleSkinningSection, SkinningDegreeTooHigh>;

    Variant value;

    // Implicit from any alternative, so that `return std::unexpected(NurbsError::EmptyKnotVector{})` reads plainly.
    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, NurbsError>)
    NurbsError(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const NurbsError&, const NurbsError&) = default;

    // The alternative's tag, 0 to 19 in declaration order.
    [[nodiscard]] std::size_t tag() const { return value.index(); }
    // The fixed sentence with the fields substituted: sizes in decimal, floats
    // in their shortest positional form ("2", "0.0000000001").
    [[nodiscard]] std::string message() const;
    // One-line debug form: "UnsortedKnots", "KnotCountMismatch { expected: 7, got: 6 }";
    // floats in their debug form ("2.0"), the curve text quoted, the reason by name.
    [[nodiscard]] std::string debug() const;
    // The debug form with each field indented on its own line.
    [[nodiscard]] std::string debug_multiline() const;
};

}  // namespace vorel::geometry::nurbs
