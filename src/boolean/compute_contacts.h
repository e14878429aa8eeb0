#pragma once

#include <expected>

#include "boolean/errors.h"
#include "boolean/operations.h"
#include "boolean/options.h"
#include "model/model.h"

// The contact step of the intersection stage of one operand pair.
namespace vorel::builders::boolean {

// Probes every candidate pair of the recorder's two cell lists in probing
// order and records what each finds; then clips every deferred item, in the
// order found, against the trims of its pair's faces with the points of all
// point contacts recorded so far as snap points, and records the pieces.
// Merges the probes' incomplete reasons, unaccepted branches and coincident
// face pairs into the recorder's diagnostics, with the broad-phase counters.
// The prepared geometry and trim caches live for this call only. `options`
// are the pair's; `contact_tolerance` (mm) goes to every probe and clip.
// Errors: the first of a probe or a clip, which ends the call.
[[nodiscard]] std::expected<void, BooleanError> compute_contacts(const model::Model& model, ContactRecorder& recorder,
                                                                 const BooleanOptions& options,
                                                                 double contact_tolerance);

}  // namespace vorel::builders::boolean
