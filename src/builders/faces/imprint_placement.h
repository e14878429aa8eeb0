#pragma once

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "builders/faces/imprint_graph.h"
#include "builders/faces/imprint_records.h"

// Laying a face's open imprints into one periodic image of its parameter
// plane, so that imprints which meet end to end on the surface also meet in
// the plane, whatever image each pcurve was stored in.
namespace vorel::builders::faces {

// The imprints, in input order, each moved by whole periods (`period_u`,
// `period_v`, absent for a direction that does not wrap) so that it meets an
// imprint placed before it: each imprint not yet placed starts a walk
// unmoved, but for one with an end on a collapsed row of `rows` a period or
// more along it from the first end placed before on that row, which starts
// it within half a period of that end where some whole-period shift brings
// it there; and every imprint whose start or end lies within 1e-9 of an end
// of an imprint placed by that walk, after the nearest whole-period shift, is
// placed there and walked on from; so is an imprint with an end on the
// collapsed row of `rows` that such an end lies on, brought within 1e-5 of
// it along the row by the nearest whole-period shift. 3D curves are never
// moved. Error: Nurbs when a pcurve cannot be moved (a NURBS pcurve without
// control points).
[[nodiscard]] std::expected<std::vector<FaceImprint>, FaceImprintSplitError> imprints_on_one_periodic_image(
    std::span<const FaceImprint> imprints, std::optional<double> period_u, std::optional<double> period_v,
    const CollapsedRows& rows = {});

}  // namespace vorel::builders::faces
