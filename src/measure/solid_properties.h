#pragma once

#include <expected>

#include "measure/measure_error.h"
#include "measure/measured_properties.h"
#include "model/views/solid.h"

namespace vorel::model {
class Model;
}

namespace vorel::measure {

// Volume (mm^3), centroid and inertia of `solid` for unit density, by the
// divergence theorem over every shell: the volume moments of each face
// integrated through its parameter domain at the measuring tolerance (see
// `integrate::domains_moments` for faces too small or thin to reach it on
// their own), each face with the sense its loops carry. The outer shell
// must enclose a positive volume and every void a negative one. Stops at
// the first failure: OpenShell for a shell with a free side (a best-effort
// import can leave one), the face domains (shell by shell),
// DegenerateMeasure for no sample point or a degenerate box, then per shell
// FaceToleranceNotReached, NonFiniteResult and WrongShellOrientation naming
// the shell's position (0 for the outer one), then the errors of the
// assembly.
[[nodiscard]] std::expected<MeasuredProperties, MeasureError> solid_volume_properties(const model::Model& model,
                                                                                      const model::views::Solid& solid);

}  // namespace vorel::measure
