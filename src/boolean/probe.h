#pragma once

#include <expected>

#include "boolean/contacts.h"
#include "boolean/errors.h"
#include "boolean/options.h"
#include "boolean/pair.h"
#include "model/model.h"

// The one entry of contact probing: what the two cells of a candidate pair
// have in common.
namespace vorel::builders::boolean::contacts {

// The contacts of `pair`, dispatched on its kind: the vertex probes for
// every kind that holds a vertex, then the edge-edge, edge-face (either
// order) and face-face probes. `options` are the pair's, whose intersection
// tolerances are the pair's budgets; `contact_tolerance` (mm) bounds how far
// an edge probe moves a contact point to a grazed vertex. Reads the model
// only; fills both caches. Errors: those of the probes (MissingTrimCurve,
// IntersectionFailed, ContactCurveFailed, TrimIntersectionFailed); an error
// drops what the probe had found. A stale key is an internal failure.
[[nodiscard]] std::expected<Probed, BooleanError> probe(const model::Model& model, PreparedGeometry& prepared,
                                                        TrimCache& trims, const PairKind& pair,
                                                        const BooleanOptions& options, double contact_tolerance);

}  // namespace vorel::builders::boolean::contacts
