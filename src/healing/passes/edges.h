#pragma once

#include <expected>
#include <optional>
#include <vector>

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

// The edges one pass visited and what it planned for each, kept while the
// pass changed nothing: the next pass over the same model then finds the
// same edges and plans without reading them again. Plans depend on the model
// only, so they hold until an edit.
struct PassPlans {
    std::vector<topology::EdgeKey> edges;
    // The scope's vertices, read in the same walk as `edges`.
    std::vector<topology::VertexKey> vertices;
    // Per edge of `edges`: none for a key no longer registered.
    std::vector<std::optional<std::expected<EdgeRemovalPlan, SkipReason>>> plans;
    // Whether `edges` and `plans` were read from the model as it stands.
    bool is_current = false;
};

// One seam pass (`seams`) or edge pass over the scope's edges: stale keys are
// passed over, skips recorded, and the plans of the pass's kind applied.
[[nodiscard]] std::expected<void, HealingError> run_pass(model::edit::ModelEdit& edit, const HealingOptions& options,
                                                         HealingReport& report, bool seams);

// The same pass reading its edges and plans from `memo` while it is current
// and the pass has applied nothing; it leaves in `memo` what it read, current
// when it applied nothing. `memo` must have been left by a pass over the
// model as it now stands, with the same options and listing, or be not
// current. With `SkipListing::Omitted` no skip is recorded, and an edge
// between two faces whose surfaces differ whichever is kept is skipped
// before its faces' loops are read: every plan between them is a skip.
[[nodiscard]] std::expected<void, HealingError> run_pass(model::edit::ModelEdit& edit, const HealingOptions& options,
                                                         HealingReport& report, bool seams, PassPlans& memo,
                                                         SkipListing listing = SkipListing::Listed);

}  // namespace vorel::healing::passes::edges
