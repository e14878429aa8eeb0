#pragma once

#include <expected>
#include <span>
#include <vector>

#include "builders/sweep/spine_plan.h"
#include "builders/sweep/sweep_error.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/views/shape.h"
#include "modeling/faces.h"
#include "modeling/solids.h"

// Sweeping a face along the curves of an edge or a profile, on the face's
// own model.
namespace vorel::modeling {

// The spine of an edge alone in its model: its curve over its parameter
// interval, read from its registered seed, so in the edge's own direction.
[[nodiscard]] std::vector<geometry::dim3::TrimmedCurve> edge_spine(
    const model::views::Shape<model::views::EdgeTag>& edge);

// The spine of a profile alone in its model: one segment per edge, in
// profile order.
[[nodiscard]] std::vector<geometry::dim3::TrimmedCurve> profile_spine(
    const model::views::Shape<model::views::ProfileTag>& profile);

// The face swept along `spine` in one transaction on the face's model,
// which the returned solid keeps; a refusal rolls it back. A failed commit
// is TopologyFailed.
[[nodiscard]] std::expected<SolidShape, builders::sweep::SweepError> swept_face_with(
    FaceShape face, std::span<const geometry::dim3::TrimmedCurve> spine, const builders::sweep::SweepOptions& options);

}  // namespace vorel::modeling
