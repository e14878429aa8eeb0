#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "geometry/nurbs/nurbs_error.h"
#include "support/variant_access.h"

namespace vorel::geometry::dim3::intersections {

// The failure of an intersection call. Every other difficulty of a search is
// a partial answer with reasons, not an error. It has no sentence of its own:
// callers that report it wrap it in their own error.
struct IntersectionError : support::VariantAccess<IntersectionError> {
    // An operand has no NURBS form, or its NURBS form cannot be split into
    // Bezier spans or patches.
    struct Nurbs {
        nurbs::NurbsError error;
        friend bool operator==(const Nurbs&, const Nurbs&) = default;
    };
    // The options failed `IntersectionOptions::is_valid`; nothing was computed.
    struct InvalidOptions {
        friend constexpr bool operator==(const InvalidOptions&, const InvalidOptions&) = default;
    };

    using Variant = std::variant<Nurbs, InvalidOptions>;

    Variant value;

    // Implicit from either alternative, so that
    // `return std::unexpected(IntersectionError::InvalidOptions{})` reads plainly.
    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, IntersectionError>)
    IntersectionError(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const IntersectionError&, const IntersectionError&) = default;

    // The alternative's tag: 0 for Nurbs, 1 for InvalidOptions.
    [[nodiscard]] std::size_t tag() const { return value.index(); }
    // One-line debug form: "InvalidOptions", "Nurbs(EmptyKnotVector)".
    [[nodiscard]] std::string debug() const;
};

}  // namespace vorel::geometry::dim3::intersections
