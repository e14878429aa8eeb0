#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/frame.h"
#include "healing/errors.h"
#include "healing/options.h"
#include "healing/predicates/surface.h"
#include "healing/report.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::healing::passes::edges {

using predicates::surface::SurfaceMatch;

// How one edge goes: which face survives, which goes with it, and how the
// surviving face's pcurves are mended.
struct EdgeRemovalPlan {
    // The kept face's plane frame when its support is a plane: its pcurves
    // are then rebuilt by projection.
    std::optional<geometry::dim3::Frame> plane;
    topology::EdgeKey edge;
    topology::FaceKey kept_face;
    // The dart the edge's record holds.
    topology::Dart dart;
    // None for a seam candidate, whose one face lies on both sides.
    std::optional<topology::FaceKey> removed_face;
    SurfaceMatch surface_match = SurfaceMatch::Identical;
    // The removal closes, caps or splits a loop around a periodic direction.
    bool is_seam = false;

    friend bool operator==(const EdgeRemovalPlan&, const EdgeRemovalPlan&) = default;
};

// Whether the edge of `dart` lies on a loop of `face` that is not an inner
// loop.
[[nodiscard]] bool fuses_outer_loop(const model::Model& model, topology::Dart dart, topology::FaceKey face);

// Whether `filler` exactly fills, along the edge of `dart`, an inner loop of
// `host`: the loop's edges are the filler's edges and each lies between
// these two faces only.
[[nodiscard]] bool fills_inner_loop(const model::Model& model, topology::Dart dart, topology::FaceKey host,
                                    topology::FaceKey filler);

// Whether and how the edge `edge` can go; never changes the model.
[[nodiscard]] std::expected<EdgeRemovalPlan, SkipReason> plan(const model::Model& model, topology::EdgeKey edge,
                                                              const HealingOptions& options);

// Removes the planned edge, mends the surviving face's pcurves and records
// the change. Errors: Removal, ModelEdit, PcurveRebuildFailed.
[[nodiscard]] std::expected<void, HealingError> apply(model::edit::ModelEdit& edit, const EdgeRemovalPlan& plan,
                                                      HealingReport& report);

// One seam pass (`seams`) or edge pass over the scope's edges: stale keys are
// passed over, skips recorded, and the plans of the pass's kind applied.
[[nodiscard]] std::expected<void, HealingError> run_pass(model::edit::ModelEdit& edit, const HealingOptions& options,
                                                         HealingReport& report, bool seams);

}  // namespace vorel::healing::passes::edges
