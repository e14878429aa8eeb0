#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "support/variant_access.h"

namespace vorel::binding_common {

// The error of handle validation and of the Python model queries. Each
// variant displays as one fixed sentence.
struct ExploreError : support::VariantAccess<ExploreError> {
    // A dimension or involution index above `maximum` (always 3).
    struct InvalidDimension {
        std::size_t dimension;
        std::size_t maximum;
        friend bool operator==(const InvalidDimension&, const InvalidDimension&) = default;
    };
    // A dart at or beyond the dart count.
    struct InvalidDart {
        std::size_t dart;
        std::size_t dart_count;
        friend bool operator==(const InvalidDart&, const InvalidDart&) = default;
    };
    // An incident-cell query whose container and target dimensions agree.
    struct RepeatedIncidentDimension {
        std::size_t dimension;
        friend bool operator==(const RepeatedIncidentDimension&, const RepeatedIncidentDimension&) = default;
    };
    // A handle whose cell its model does not hold: the kind of cell looked
    // for ("edge", "bounded edge", "face", ...) and the dart's decimal text
    // or the key's text.
    struct Missing {
        const char* kind;
        std::string target;
        friend bool operator==(const Missing& a, const Missing& b) {
            return std::string(a.kind) == b.kind && a.target == b.target;
        }
    };
    // The JSON reader's or writer's error text.
    struct Serialization {
        std::string cause;
        friend bool operator==(const Serialization&, const Serialization&) = default;
    };

    using Variant = std::variant<InvalidDimension, InvalidDart, RepeatedIncidentDimension, Missing, Serialization>;
    Variant value;

    template <class V>
        requires std::is_constructible_v<Variant, V&&>
    ExploreError(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit from each variant

    // "invalid dimension 4; expected a value from 0 through 3", "missing edge
    // for 12", "missing face for FaceKey(3v1)", ...
    [[nodiscard]] std::string display() const;

    friend bool operator==(const ExploreError&, const ExploreError&) = default;
};

// The largest dimension and involution index of the map.
inline constexpr std::size_t max_dimension = 3;

}  // namespace vorel::binding_common
