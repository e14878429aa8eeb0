#pragma once

#include <expected>
#include <type_traits>
#include <utility>

#include "model/edit/model_edit.h"
#include "model/edit/model_edit_error.h"
#include "model/model.h"
#include "model/views/shape.h"

namespace vorel::modeling::detail {

// Runs `step` on the edit of `model` inside one transaction and gives back
// what `step` returns. A step that fails rolls back and its error comes back
// unchanged; a refused commit rolls back and comes back as `commit_error` of
// the commit's error. An internal failure of the step restores the model
// before it propagates.
template <class Step, class CommitError>
auto in_transaction(model::Model& model, Step&& step, CommitError&& commit_error)
    -> std::invoke_result_t<Step&, model::edit::ModelEdit&> {
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    auto result = [&] {
        try {
            return step(edit);
        } catch (...) {
            model.rollback_transaction();
            throw;
        }
    }();
    if (!result) {
        model.rollback_transaction();
        return result;
    }
    if (auto committed = model.commit_active_transaction(); !committed) {
        model.rollback_transaction();
        return std::unexpected(commit_error(std::move(committed.error())));
    }
    return result;
}

// Runs `step` on the edit of a fresh model inside one transaction (see
// `in_transaction`) and returns the committed model with the key that
// `step` returns. On failure the model is dropped.
template <model::views::ShapeTag Tag, class Step, class CommitError>
auto fresh_shape(Step&& step, CommitError&& commit_error)
    -> std::expected<model::views::Shape<Tag>,
                     typename std::invoke_result_t<Step&, model::edit::ModelEdit&>::error_type> {
    model::Model model;
    auto key = in_transaction(model, std::forward<Step>(step), std::forward<CommitError>(commit_error));
    if (!key) return std::unexpected(std::move(key.error()));
    return model::views::Shape<Tag>(std::move(model), *key);
}

}  // namespace vorel::modeling::detail
