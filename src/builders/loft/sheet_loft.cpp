/*
 * Builds one sheet from a run of profiles. The plan is read first, while the model is unchanged; a
 * single transaction then adds the column faces, sews them together and registers the sheet. An
 * error from any step inside is returned through that transaction.
 */
#include "builders/loft/sheet_loft.h"

#include "builders/loft/loft_columns.h"
#include "builders/loft/loft_plan.h"
#include "model/edit/model_edit.h"
#include "model/views/profile.h"

namespace vorel::builders::loft {

std::expected<topology::SheetKey, LoftError> add_loft(model::Model& model, std::vector<OpenSection> sections,
                                                      std::optional<std::size_t> v_degree) {
    auto plan = LoftPlan<OpenSection>::read(model, std::move(sections), v_degree);
    if (!plan) return std::unexpected(plan.error());
    // The caller gives profiles of one closedness: the first one's is the run's.
    const auto* first = model.profiles().get(plan->sections.front().profile);
    // `sections` was moved into the read, so the first key is taken from the plan.
    const bool closed = first != nullptr && model::views::Profile(model, first->dart).is_closed();
    return model.run_transaction([&](model::edit::ModelEdit& edit) -> std::expected<topology::SheetKey, LoftError> {
        auto columns = add_column_faces(edit, *plan, ClosedColumn::Band);
        if (!columns) return std::unexpected(columns.error());
        if (auto sewn = sew_columns(edit, *columns, closed); !sewn) return std::unexpected(sewn.error());
        // The sheet is given by the seed of the first face alone, which is why the columns are
        // sewn before it is added. Its origin names every section, not just the first.
        return edit.add_sheet_with_origin(columns->faces.front().seed,
                                          model::edit::EditOrigin::from_many(plan->lineage));
    });
}

}  // namespace vorel::builders::loft
