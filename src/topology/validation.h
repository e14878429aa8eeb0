#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "topology/dart.h"

namespace vorel::topology {

class GMap;

// The first structural violation that `validate_gmap` finds in a map.
struct GMapValidationError {
    enum class Kind : std::uint8_t {
        // alpha_dim(dart) = linked is not a dart of the map.
        AlphaOutOfBounds,
        // alpha_dim(linked) = back is not `dart`.
        AlphaNotInvolution,
        // alpha_left after alpha_right, applied twice to `dart`, gives `back`.
        AlphaCompositionNotInvolution,
    };

    Kind kind = Kind::AlphaOutOfBounds;
    // The involution of the two single-involution kinds.
    std::size_t dim = 0;
    // The involutions of the composition kind.
    std::size_t left = 0;
    std::size_t right = 0;
    Dart dart;
    Dart linked;
    Dart back;

    [[nodiscard]] static GMapValidationError out_of_bounds(std::size_t dim, Dart dart, Dart linked) {
        return {Kind::AlphaOutOfBounds, dim, 0, 0, dart, linked, Dart{}};
    }
    [[nodiscard]] static GMapValidationError not_involution(std::size_t dim, Dart dart, Dart linked, Dart back) {
        return {Kind::AlphaNotInvolution, dim, 0, 0, dart, linked, back};
    }
    [[nodiscard]] static GMapValidationError composition_not_involution(std::size_t left, std::size_t right, Dart dart,
                                                                        Dart back) {
        return {Kind::AlphaCompositionNotInvolution, 0, left, right, dart, Dart{}, back};
    }

    // One sentence without a closing full stop, naming the darts:
    // "alpha_1 is not an involution at Dart(4): it maps to Dart(9), which maps back to Dart(5)".
    [[nodiscard]] std::string display() const;
    // Debug form with the variant's fields in order:
    // "AlphaNotInvolution { dim: 1, dart: Dart(4), linked: Dart(9), back: Dart(5) }".
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const GMapValidationError&, const GMapValidationError&) = default;
};

// The structural check of a map, first failure wins: every image of every
// involution (0 to 3, darts ascending) is a dart of the map and maps back,
// then the compositions alpha_0 after alpha_2, alpha_0 after alpha_3 and
// alpha_1 after alpha_3 are involutions. The free-slot queue is not examined.
// An involution array shorter than alpha_0 is an internal failure.
[[nodiscard]] std::expected<void, GMapValidationError> validate_gmap(const GMap& map);

}  // namespace vorel::topology
