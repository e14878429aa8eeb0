#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "exchange/step/convert/read_context.h"
#include "exchange/step/import_report.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/step_error.h"
#include "exchange/step/topology/plan_records.h"

namespace vorel::exchange::step::topology {

// An ADVANCED_FACE as shell planning read it.
struct FaceInput {
    std::vector<part21::EntityId> bounds;
    part21::EntityId geometry;
    bool same_sense = true;
    part21::EntityId face;
    std::uint32_t line = 0;
};

// The plan of one face, built from the exchange alone: its support, a loop
// of edge uses with pcurves per EDGE_LOOP bound (each loop laid through one
// chart), the outer loop (none when no bound is the outer one, the support
// closes and every loop winds against same_sense: holes of a sphere or a
// torus; none either for a band, whose two or more loops each go once
// around the support in one periodic direction, which the plan names; none
// for a lone loop through or beside a pole that goes once around the
// support, which caps the end of the chart the plan names), or a
// boundaryless face on a closed support when no bound gives a loop. A
// guessed outer loop, a winding against same_sense and an approximated
// pcurve are appended to `report`; any failure ends the face.
[[nodiscard]] std::expected<PlannedFace, StepError> plan_face(const convert::ReadContext& context,
                                                              const FaceInput& face, ImportReport& report);

}  // namespace vorel::exchange::step::topology
