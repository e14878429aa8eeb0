#pragma once

#include <cstdint>
#include <expected>

#include "topology/cell_attrs.h"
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
        // The sheet of the shell dart `dart` has no face.
        EmptyShell,
        // Measuring the signed volume of the shell of `dart` failed; `face`
        // is the face the measuring error names, else the shell's first.
        ShellNotMeasurable,
        // `face` meets a neighbour with the same sense, or the shell's
        // volume has the wrong sign or is not finite (`face` then the
        // shell's first face).
        InconsistentOrientation,
        // The edge at `dart` is closed at its one vertex on a curve that
        // closes elsewhere, so that it runs no stretch of the curve.
        EdgeWithoutStretch,
    };

    Kind kind = Kind::UnregisteredSolid;
    topology::GMapValidationError map_error;
    topology::SolidKey solid;
    // The shell dart for the shell kinds.
    topology::Dart dart;
    topology::FaceKey face;

    friend bool operator==(const SolidValidationError&, const SolidValidationError&) = default;
};

// The record of `solid` when the map passes its structural check and the
// key names a live solid: InvalidMap, else UnregisteredSolid.
[[nodiscard]] std::expected<const topology::SolidAttr*, SolidValidationError> validated_solid_record(
    const Model& model, topology::SolidKey solid);

// The tests every shell dart of `solid` passes: inside the map
// (ShellDartOutOfRange), on a registered sheet (an internal failure "solid
// shell must have a registered sheet" otherwise) that is closed
// (ShellNotClosed).
[[nodiscard]] std::expected<void, SolidValidationError> validate_solid_shell(const Model& model,
                                                                             topology::SolidKey solid,
                                                                             topology::Dart dart);

// Whether `solid` is a registered solid over a valid map whose outer and
// inner shells are registered, closed sheets (no dart of a shell free along
// alpha_0, alpha_1 or alpha_2); the first failure wins: map, key, then each
// shell from the outer one on.
[[nodiscard]] std::expected<void, SolidValidationError> validate_solid_manifold(const Model& model,
                                                                                topology::SolidKey solid);

}  // namespace vorel::model
