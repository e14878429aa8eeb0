#pragma once

#include <expected>
#include <type_traits>
#include <utility>

#include "model/edit/model_edit.h"
#include "model/edit/model_edit_error.h"
#include "model/model.h"
#include "model/views/shape.h"

namespace vorel::modeling::detail {

// Runs `step` on the edit of a fresh model inside one transaction and
// returns the committed model with the key that `step` returns. A step that
// fails rolls back and its error comes back unchanged; a refused commit
// comes back as `commit_error` of the commit's error. Either way the model
// is dropped; an internal failure of the step restores it before it
// propagates.
template <model::views::ShapeTag Tag, class Step, class CommitError>
auto fresh_shape(Step&& step, CommitError&& commit_error)
    -> std::expected<model::views::Shape<Tag>,
                     typename std::invoke_result_t<Step&, model::edit::ModelEdit&>::error_type> {
    model::Model model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    auto key = [&] {
        try {
            return step(edit);
        } catch (...) {
            model.rollback_transaction();
            throw;
        }
    }();
    if (!key) {
        model.rollback_transaction();
        return std::unexpected(std::move(key.error()));
    }
    if (auto committed = model.commit_active_transaction(); !committed) {
        model.rollback_transaction();
        return std::unexpected(commit_error(std::move(committed.error())));
    }
    return model::views::Shape<Tag>(std::move(model), *key);
}

}  // namespace vorel::modeling::detail
