#pragma once

#include <cstdint>
#include <expected>

#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/validation.h"

namespace vorel::model {

class Model;

// Why a registered solid is not a valid solid. Its callers report only that
// the solid failed, so it has no text.
struct SolidValidationError {
    enum class Kind : std::uint8_t {
        // The map fails its structural check (`map_error`).
        InvalidMap,
        // The key names no live solid.
        UnregisteredSolid,
        // A shell dart (outer or inner) is not a dart of the map.
        ShellDartOutOfRange,
        // The sheet of the shell dart `dart` is not closed.
        ShellNotClosed,
    };

    Kind kind = Kind::UnregisteredSolid;
    topology::GMapValidationError map_error;
    topology::SolidKey solid;
    topology::Dart dart;

    friend bool operator==(const SolidValidationError&, const SolidValidationError&) = default;
};

// Whether `solid` is a registered solid over a valid map whose outer and
// inner shells are registered, closed sheets (no dart of a shell free along
// alpha_0, alpha_1 or alpha_2); the first failure wins: map, key, then each
// shell from the outer one on. A shell dart without a registered sheet is an
// internal failure "solid shell must have a registered sheet".
[[nodiscard]] std::expected<void, SolidValidationError> validate_solid_manifold(const Model& model,
                                                                                topology::SolidKey solid);

}  // namespace vorel::model
