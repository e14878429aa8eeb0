#pragma once

#include <expected>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "builders/removal/removal_pairs.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/point3.h"
#include "healing/errors.h"
#include "healing/options.h"
#include "healing/report.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace vorel::healing::passes::vertices {

// Two edges about to become one across a removed vertex.
struct FusedEdge {
    // The first edge, the smaller key, which survives.
    topology::EdgeKey edge;
    // The fused curve, parametrised from `start` towards `end`.
    geometry::dim3::Curve curve;
    // The surviving darts of the first edge (at start) and the second (at end).
    topology::Dart first_dart;
    topology::Dart second_dart;
    // The far vertices of the first and second edge (mm).
    geometry::Point3 start;
    geometry::Point3 end;
};

// One face's new pcurve of a fused edge, under its key dart.
struct FacePcurve {
    topology::FaceKey face;
    topology::Dart dart;
    geometry::dim2::TrimmedCurve2 pcurve;
};

// The smallest dart of the edge's orbit under alpha_0, alpha_2 and alpha_3
// outside `vertex`; none for a stale key or when every dart is inside.
[[nodiscard]] std::optional<topology::Dart> surviving_dart(const model::Model& model, topology::EdgeKey edge,
                                                           const builders::removal::DartSet& vertex);

// The pcurve of the fused edge on every face around it that had one: a
// projection on planes, a line or circle fitted in unwrapped (u, v) and
// checked with `traces` elsewhere.
[[nodiscard]] std::expected<std::vector<FacePcurve>, SkipReason> fused_pcurves(double linear_tolerance,
                                                                               const model::Model& model,
                                                                               const builders::removal::DartSet& vertex,
                                                                               const FusedEdge& fused);

// The vertex pass: removes every vertex of the scope between two edges on
// one line or one circular arc and fuses the edges. Errors:
// UnregisteredScopeSolid, Removal, ModelEdit.
[[nodiscard]] std::expected<void, HealingError> run_pass(model::edit::ModelEdit& edit, const HealingOptions& options,
                                                         HealingReport& report);

// The vertex pass over `keys`, the scope's vertices as they stand in the
// model; stale keys are passed over. Errors: Removal, ModelEdit.
[[nodiscard]] std::expected<void, HealingError> run_pass(model::edit::ModelEdit& edit, const HealingOptions& options,
                                                         HealingReport& report,
                                                         std::span<const topology::VertexKey> keys);

}  // namespace vorel::healing::passes::vertices
