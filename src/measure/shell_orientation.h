#pragma once

#include <expected>
#include <span>
#include <vector>

#include "model/solid_validation.h"
#include "model/views/face.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::measure {

// The orientation check of the shell that holds `shell` in `solid`: it has
// a face (EmptyShell); across every boundary edge of every face the
// neighbour runs the other way (InconsistentOrientation naming the face);
// its signed volume measures (ShellNotMeasurable) and is strictly positive
// for an outer shell, strictly negative for an inner one
// (InconsistentOrientation naming the shell's first face). A shell dart
// without a sheet is an internal failure "validated shell".
[[nodiscard]] std::expected<void, model::SolidValidationError> validate_shell_orientation(const model::Model& model,
                                                                                          topology::SolidKey solid,
                                                                                          topology::Dart shell,
                                                                                          bool inner);

// The half of `validate_shell_orientation` that measures nothing: the
// shell has a face (EmptyShell) and across every boundary edge of every
// face the neighbour runs the other way (InconsistentOrientation naming
// the face). A shell dart without a sheet is an internal failure
// "validated shell".
[[nodiscard]] std::expected<void, model::SolidValidationError> validate_shell_neighbours(const model::Model& model,
                                                                                         topology::SolidKey solid,
                                                                                         topology::Dart shell);

// `validate_solid_manifold` with every shell, the outer one first, also
// passing `validate_shell_orientation` before the next shell is looked at.
[[nodiscard]] std::expected<void, model::SolidValidationError> validate_solid_orientation(const model::Model& model,
                                                                                          topology::SolidKey solid);

// The orientation half of `validate_solid_orientation` for a solid that
// `validate_solid_manifold` has just accepted in the model as it stands:
// `validate_shell_orientation` of every shell, the outer one first. The
// manifold checks would pass again, so they are not repeated.
[[nodiscard]] std::expected<void, model::SolidValidationError> validate_manifold_solid_orientation(
    const model::Model& model, topology::SolidKey solid);

// A shell as a caller that has just built it measured it: the shell dart,
// the faces measured, in order, and their signed volume (mm^3). The faces
// must not have changed since.
struct MeasuredShell {
    topology::Dart dart;
    std::vector<model::views::Face> faces;
    double volume = 0.0;
};

// `validate_manifold_solid_orientation` that takes the volume of a shell
// from `measured` where the check reads the very faces measured there, in
// the same order and orientation, so that the sum would come out the same.
// The results are those of the plain check.
[[nodiscard]] std::expected<void, model::SolidValidationError> validate_manifold_solid_orientation(
    const model::Model& model, topology::SolidKey solid, std::span<const MeasuredShell> measured);

// `validate_manifold_solid_orientation` for a solid whose faces were just
// made, so that no measure of them is kept: the sign of each shell's
// volume is read from two low orders of the fixed rule where they agree
// well clear of zero, which costs a fraction of the full rule, and from the
// full rule elsewhere. Nothing is kept for later checks. The results are
// those of the plain check.
[[nodiscard]] std::expected<void, model::SolidValidationError> validate_new_manifold_solid_orientation(
    const model::Model& model, topology::SolidKey solid);

}  // namespace vorel::measure
