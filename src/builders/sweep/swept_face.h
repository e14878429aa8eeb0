#pragma once

#include <expected>
#include <span>
#include <vector>

#include "builders/sweep/spine_plan.h"
#include "builders/sweep/sweep_error.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// Sweeping a face along a spine into a solid capped by the face and its
// moved copy.
namespace vorel::builders::sweep {

struct SweptSolid {
    // Every wall, by group, then section loop, then section edge.
    std::vector<topology::FaceKey> walls;
    topology::SolidKey solid;
    // The section face itself.
    topology::FaceKey start_cap;
    // The section face's copy at the spine's end.
    topology::FaceKey end_cap;

    friend bool operator==(const SweptSolid&, const SweptSolid&) = default;
};

// Sweeps the live face `face` along `spine` (segments in order, each with
// its native interval) inside the edit's open transaction and closes it
// into a new solid. Errors, in this order: MissingFace,
// FaceWithoutOuterLoop, EmptySpine, ClosedSpine, DisjointSpine; those of
// reading the section; those of planning the spine; SectionNotNormal
// (parallel and Frenet frames) or SectionAlongSpine (axial frame); then
// those of building and sewing the walls. A failure leaves the edit half
// done for the caller's rollback.
[[nodiscard]] std::expected<SweptSolid, SweepError> add_swept_face_edit(
    model::edit::ModelEdit& edit, topology::FaceKey face, std::span<const geometry::dim3::TrimmedCurve> spine,
    const SweepOptions& options);

}  // namespace vorel::builders::sweep
