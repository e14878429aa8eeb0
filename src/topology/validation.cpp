/*
 * Checks that the four link tables of a map fit together, and words the first violation found. The
 * check makes two passes: the first tests each image of each dart for range and for mapping back,
 * the second follows chains of four links. The second pass has no range test of its own and relies
 * on the first having returned early on a bad image. An error fills only the fields of its kind,
 * and both text methods switch on the kind to print just those.
 */
#include "topology/validation.h"

#include <array>
#include <utility>

#include "topology/gmap.h"

namespace vorel::topology {

std::string GMapValidationError::display() const {
    switch (kind) {
        case Kind::AlphaOutOfBounds:
            return "alpha_" + std::to_string(dim) + " of " + dart.debug() + " links to " + linked.debug() +
                   ", which is not a dart of the map";
        case Kind::AlphaNotInvolution:
            return "alpha_" + std::to_string(dim) + " is not an involution at " + dart.debug() + ": it maps to " +
                   linked.debug() + ", which maps back to " + back.debug();
        case Kind::AlphaCompositionNotInvolution:
            return "alpha_" + std::to_string(left) + " after alpha_" + std::to_string(right) +
                   " is not an involution at " + dart.debug() + ": applied twice it gives " + back.debug();
    }
    // Reached only when `kind` holds none of the enumerators, as each case returns.
    return "invalid generalized map";
}

std::string GMapValidationError::debug() const {
    switch (kind) {
        case Kind::AlphaOutOfBounds:
            return "AlphaOutOfBounds { dim: " + std::to_string(dim) + ", dart: " + dart.debug() +
                   ", linked: " + linked.debug() + " }";
        case Kind::AlphaNotInvolution:
            return "AlphaNotInvolution { dim: " + std::to_string(dim) + ", dart: " + dart.debug() +
                   ", linked: " + linked.debug() + ", back: " + back.debug() + " }";
        case Kind::AlphaCompositionNotInvolution:
            return "AlphaCompositionNotInvolution { left: " + std::to_string(left) +
                   ", right: " + std::to_string(right) + ", dart: " + dart.debug() + ", back: " + back.debug() + " }";
    }
    return "Unknown";
}

std::expected<void, GMapValidationError> validate_gmap(const GMap& map) {
    const std::size_t n = map.dart_count();
    for (std::size_t dim = 0; dim < 4; ++dim) {
        for (std::size_t d = 0; d < n; ++d) {
            const Dart dart{d};
            const Dart linked = map.alpha(dim, dart);
            // Must come before the next lookup, which uses `linked` as a dart. Darts run from 0 to
            // n - 1, so in a map of 4 darts an image of 4 already fails.
            if (linked.value >= n) return std::unexpected(GMapValidationError::out_of_bounds(dim, dart, linked));
            // A dart linked to itself passes: its image is the dart, and so is the image of that.
            const Dart back = map.alpha(dim, linked);
            if (back != dart) return std::unexpected(GMapValidationError::not_involution(dim, dart, linked, back));
        }
    }
    // The pairs of involutions at least two dimensions apart must commute.
    constexpr std::array<std::pair<std::size_t, std::size_t>, 3> pairs{{{0, 2}, {0, 3}, {1, 3}}};
    for (const auto& [left, right] : pairs) {
        for (std::size_t d = 0; d < n; ++d) {
            const Dart dart{d};
            // The right involution is applied first. If alpha_2 swaps 0 with 2 and 1 with 3, and
            // alpha_0 swaps 0 with 1 and 2 with 3, dart 0 goes 2, 3, 1, 0 and passes. Were 1 and 3
            // fixed under alpha_2, it would go 2, 3, 3, 2 and be reported with back 2.
            const Dart back = map.alpha(left, map.alpha(right, map.alpha(left, map.alpha(right, dart))));
            if (back != dart) {
                return std::unexpected(GMapValidationError::composition_not_involution(left, right, dart, back));
            }
        }
    }
    return {};
}

}  // namespace vorel::topology
