#pragma once

#include <expected>
#include <span>

#include "blend/corner/plan.h"
#include "blend/errors.h"
#include "blend/surgery/surgery.h"

namespace vorel::model {
class Model;
}

// The corner path of a blend: the plans of the 2D corners checked against
// each other and turned into surgery records.
namespace vorel::builders::blend::corner {

// EdgeMisfit "the blends at its two ends overlap" for the first edge, in
// ascending key order, on which the trim of the corner at its start end
// does not lie before the trim of the corner at its other end (by 1e-9).
[[nodiscard]] std::expected<void, errors::BlendError> check_trim_overlap(std::span<const CornerPlan> plans);

// Appends each plan to `surgery`: two corners at the cut points, the joint
// that carries the plan's curve inserted at the corner (with its pcurve on
// the face's plane for a face's corner), and the corner's vertex consumed.
// The old edges keep their keys and curves; applying the surgery re-trims
// them. Errors: those of writing the pcurve.
[[nodiscard]] std::expected<void, errors::BlendError> add_corner_records(const model::Model& model,
                                                                         std::span<const CornerPlan> plans,
                                                                         surgery::Surgery& surgery);

}  // namespace vorel::builders::blend::corner
