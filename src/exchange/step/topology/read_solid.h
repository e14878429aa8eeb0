#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "exchange/step/convert/read_context.h"
#include "exchange/step/import_report.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/step_error.h"
#include "exchange/step/step_import.h"
#include "exchange/step/topology/sew_solid.h"
#include "model/edit/model_edit_error.h"
#include "model/model.h"
#include "model/views/shape.h"

namespace vorel::exchange::step::topology {

using SolidShape = model::views::Shape<model::views::SolidTag>;

// The faces of the CLOSED_SHELL `shell`, named by `referrer`, each planned
// in list order. Unresolved or mistyped shell and face instances end the
// shell; a face that cannot be planned ends it when `strict`, else it is
// left out with a `FaceNotConstructible` skip.
[[nodiscard]] std::expected<PlannedShell, StepError> plan_shell(const convert::ReadContext& context,
                                                                const schema::Origin& referrer, part21::EntityId shell,
                                                                bool strict, ImportReport& report);

// One solid of the exchange in a fresh model: its outer shell and voids
// planned (a void used against its orientation reversed), every edge checked
// for two uses per shell, the cells sewn and committed, closure vertices
// demoted; a void that then encloses a positive volume is reversed and the
// solid sewn again, and a solid whose shells do not close or whose faces do
// not all run the same way across their edges is refused (`SewingFailed`).
// Nothing when every shell plans empty; the error of the first failure
// otherwise. Open and overused edges are recorded in `report`.
[[nodiscard]] std::expected<std::optional<SolidShape>, StepError> read_solid(const convert::ReadContext& context,
                                                                             part21::EntityId solid, std::uint32_t line,
                                                                             part21::EntityId outer,
                                                                             const std::vector<part21::EntityId>& voids,
                                                                             bool strict, ImportReport& report);

// The cells of planned shells (the first the outer one, none empty, each
// checked for its edge uses) in a fresh model: sewn in one transaction and
// committed, then closure vertices demoted. Any failure discards the model
// and is a `SewingFailed` of `solid` with the failure's text.
[[nodiscard]] std::expected<SolidShape, TopologyError> build_solid(const schema::Origin& solid,
                                                                   const std::vector<PlannedShell>& shells);

// Files a solid's result into `import`: a solid is appended, nothing adds
// nothing, and an error is answered when `strict` or recorded as a
// `SolidNotConstructible` skip of the solid otherwise.
[[nodiscard]] std::optional<StepError> collect(std::expected<std::optional<SolidShape>, StepError> result,
                                               part21::EntityId solid, std::uint32_t line, bool strict,
                                               StepImport& import);

// Removes every vertex at which a single edge meets itself and lets that
// edge own the point, in one transaction; none is opened when there is no
// such vertex.
[[nodiscard]] std::expected<void, model::edit::ModelEditError> demote_closure_vertices(model::Model& model);

}  // namespace vorel::exchange::step::topology
