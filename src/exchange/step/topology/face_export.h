#pragma once

#include <expected>

#include "exchange/step/instance_builder.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/step_error.h"
#include "exchange/step/topology/export_memo.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/sheet.h"

namespace vorel::exchange::step::topology {

// Writes one face as an ADVANCED_FACE with its support, vertex points, edge
// curves (real edges once per export through the memo, seams once per
// face), oriented edges, loops and bounds, and returns its name. The sense
// is read from the normals at (0, 0): a zero or non-finite product fails
// with UnknownSense before anything is written. Instances written before a
// later failure stay in the builder.
[[nodiscard]] std::expected<part21::EntityId, StepError> write_face(InstanceBuilder& builder, const model::Model& model,
                                                                    const model::views::Face& face, ExportMemo& memo);

// Writes every face of the shell in `Sheet::faces` order, then the
// CLOSED_SHELL listing them; the first failing face ends the call with its
// error and no shell record.
[[nodiscard]] std::expected<part21::EntityId, StepError> write_shell(InstanceBuilder& builder,
                                                                     const model::Model& model,
                                                                     const model::views::Sheet& sheet,
                                                                     ExportMemo& memo);

}  // namespace vorel::exchange::step::topology
