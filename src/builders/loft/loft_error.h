/*
 * Gathers the ways a loft can fail into one value: a variant of small structs, each with its own
 * number and, where it has any, the data that tells what went wrong. Code that fails returns one
 * of the structs, which the converting constructor wraps; edit errors go through the explicit
 * constructor instead. The structs are aggregates that the builders fill by position, so their
 * field order matters to each place that makes one.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "builders/builder_errors.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "model/views/profile_curve.h"
#include "support/variant_access.h"
#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::builders::loft {

// The one error of every loft. Each variant displays as one fixed sentence;
// the reasons it wraps (profile curve, NURBS and edit errors) stay in the
// value and are never printed. Codes are the positions 0 to 12.
struct LoftError : support::VariantAccess<LoftError> {
    struct FaceWithHoles {
        static constexpr std::uint8_t code = 0;
        std::size_t inner_loops = 0;
        friend bool operator==(const FaceWithHoles&, const FaceWithHoles&) = default;
    };
    struct FaceWithoutOuterLoop {
        static constexpr std::uint8_t code = 1;
        friend bool operator==(const FaceWithoutOuterLoop&, const FaceWithoutOuterLoop&) = default;
    };
    struct TooFewSections {
        static constexpr std::uint8_t code = 2;
        std::size_t count = 0;
        friend bool operator==(const TooFewSections&, const TooFewSections&) = default;
    };
    struct ClosureMismatch {
        static constexpr std::uint8_t code = 3;
        std::size_t profile = 0;
        friend bool operator==(const ClosureMismatch&, const ClosureMismatch&) = default;
    };
    struct UnregisteredSection {
        static constexpr std::uint8_t code = 4;
        std::size_t section = 0;
        friend bool operator==(const UnregisteredSection&, const UnregisteredSection&) = default;
    };
    struct SectionWithoutOuterLoop {
        static constexpr std::uint8_t code = 5;
        std::size_t section = 0;
        friend bool operator==(const SectionWithoutOuterLoop&, const SectionWithoutOuterLoop&) = default;
    };
    struct SectionNotOneTraversal {
        static constexpr std::uint8_t code = 6;
        // Compared by `==` along with the index, though `display` leaves it out.
        model::views::ProfileCurveError reason;
        std::size_t section = 0;
        friend bool operator==(const SectionNotOneTraversal&, const SectionNotOneTraversal&) = default;
    };
    struct SkinningFailed {
        static constexpr std::uint8_t code = 7;
        geometry::nurbs::NurbsError reason;
        // This and `sections` have the same type and are filled by position, so swapping them
        // would still compile.
        std::size_t column = 0;
        // The number of curves in the column when the skinning itself fails, or the surface's
        // control point count in v when an isocurve cannot be taken.
        std::size_t sections = 0;
        friend bool operator==(const SkinningFailed&, const SkinningFailed&) = default;
    };
    struct CapCutFailed {
        static constexpr std::uint8_t code = 8;
        // An index into the whole run, 0 or the last section, unlike `end` in CapEdgeMissing: the
        // far cap of five sections is 4 here and 1 there.
        std::size_t section = 0;
        geometry::Point3 point;
        friend bool operator==(const CapCutFailed&, const CapCutFailed&) = default;
    };
    struct CapEdgeMissing {
        static constexpr std::uint8_t code = 9;
        std::size_t column = 0;
        // 0 for the first section's cap, 1 for the last's.
        std::size_t end = 0;
        friend bool operator==(const CapEdgeMissing&, const CapEdgeMissing&) = default;
    };
    struct SewFailed {
        static constexpr std::uint8_t code = 10;
        topology::Dart first;
        topology::Dart second;
        topology::Dim dim = topology::Dim::Two;
        friend bool operator==(const SewFailed&, const SewFailed&) = default;
    };
    struct DartWithoutEdge {
        static constexpr std::uint8_t code = 11;
        topology::Dart dart;
        friend bool operator==(const DartWithoutEdge&, const DartWithoutEdge&) = default;
    };
    // A failed link, edit or commit; copies share the edit error.
    struct ModelEditFailed {
        static constexpr std::uint8_t code = 12;
        ModelEditFailure failure;
        friend bool operator==(const ModelEditFailed&, const ModelEditFailed&) = default;
    };

    using Variant = std::variant<FaceWithHoles, FaceWithoutOuterLoop, TooFewSections, ClosureMismatch,
                                 UnregisteredSection, SectionWithoutOuterLoop, SectionNotOneTraversal, SkinningFailed,
                                 CapCutFailed, CapEdgeMissing, SewFailed, DartWithoutEdge, ModelEditFailed>;
    // The order of the list above and the `code` constants are kept in step by hand. A new
    // alternative goes at the end with code 13; one put in the middle would shift the positions of
    // those after it.
    Variant value;

    // Left implicit so that `return std::unexpected(LoftError::TooFewSections{1})` converts by
    // itself in a function whose error type is LoftError. The second condition keeps LoftError out
    // of the template, so that copies and moves go to the ordinary constructors.
    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, LoftError>)
    LoftError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure becomes ModelEditFailed.
    explicit LoftError(ModelEditError error) : value(ModelEditFailed{ModelEditFailure(std::move(error))}) {}

    friend bool operator==(const LoftError&, const LoftError&) = default;

    // Read from the constant of the alternative held, not from the variant's index.
    [[nodiscard]] std::uint8_t code() const;
    // "column 3 of 4 sections could not be skinned".
    [[nodiscard]] std::string display() const;
};

}  // namespace vorel::builders::loft
