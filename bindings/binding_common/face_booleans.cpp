/*
 * Runs a Boolean between a target face and tool faces that may belong to other models.
 * `combine_faces` validates the handles, works on a clone of the target's model, brings foreign
 * tools into it within a transaction, commits, and then combines by key. The outcome carries the
 * clone together with the result faces, and an error comes back wrapped by its stage: handle
 * validation, model edit or Boolean.
 */
#include "binding_common/face_booleans.h"

#include <utility>

#include "binding_common/boolean_tools.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "support/check.h"

namespace vorel::binding_common::modeling {

namespace {

using topology::FaceKey;

// The key in `working` of each tool: an earlier tool's for the same face, a
// tool of the target's model as it is, any other face copied in (inside the
// open transaction).
std::vector<FaceKey> tool_keys(model::Model& working, const SharedModel& target_model,
                               std::span<const SharedFace> tools) {
    return resolve_tool_keys(target_model, tools, [&](std::size_t j) {
        const SharedFace& tool = tools[j];
        // The view is built from the tool's key alone, so the handle's dart has no say in what is
        // copied.
        const topology::Dart copy = working.merge(model::views::Face(*tool.model, tool.key, false));
        // `merge` gives back a dart, while the Boolean needs a key of `working`; it is read at the
        // representative dart of the copied 2-cell.
        const topology::Dart seed = working.topology().cell_representative(copy, topology::Dim::Two);
        const auto key = working.get_key<model::Cell2>(seed);
        VOREL_CHECK(key.has_value(), "cell key should be in the model");
        return *key;
    });
}

}  // namespace

std::string BindingBooleanError::to_string() const {
    return std::visit([](const auto& wrapped) { return wrapped.error.display(); }, value);
}

// Lists the causes below the top error, outermost first. An ImprintFailed holding an ImprintFailed
// holding X gives two sentences, the last being X's; the top error's own sentence is left out. Any
// other error gives an empty list.
std::vector<std::string> BindingBooleanError::reasons() const {
    std::vector<std::string> sentences;
    const auto* boolean = get_if<Boolean>();
    if (boolean == nullptr) return sentences;
    using builders::boolean::BooleanError;
    for (const auto* pair = boolean->error.get_if<BooleanError::ImprintFailed>(); pair != nullptr;
         pair = pair->inner.get().get_if<BooleanError::ImprintFailed>()) {
        sentences.push_back(pair->inner.get().display());
    }
    return sentences;
}

std::expected<FaceBooleanOutcome, BindingBooleanError> combine_faces(
    const SharedFace& target, std::span<const SharedFace> tools, builders::boolean::BooleanOperation operation,
    const builders::boolean::face_boolean::Arrange& arrange) {
    if (auto view = target.view(); !view) {
        return std::unexpected(BindingBooleanError{{}, BindingBooleanError::Explore{std::move(view.error())}});
    }
    model::Model working = target.model->clone();
    if (auto valid = validate_face_tools(tools); !valid) {
        return std::unexpected(BindingBooleanError{{}, BindingBooleanError::Explore{std::move(valid.error())}});
    }

    // Committed even when nothing was copied, so that the Boolean's own
    // transaction starts from a settled model.
    working.start_transaction();
    // The lambda lets `keys` be const while an exception during copying still closes the open
    // transaction before it travels on.
    const auto keys = [&] {
        try {
            return tool_keys(working, target.model, tools);
        } catch (...) {
            working.rollback_transaction();
            throw;
        }
    }();
    if (auto committed = working.commit_active_transaction(); !committed) {
        working.rollback_transaction();
        return std::unexpected(BindingBooleanError{{}, BindingBooleanError::ModelEdit{std::move(committed.error())}});
    }

    // The target's key is used unchanged in the clone; only the tools needed resolving.
    auto result = builders::boolean::face_boolean::combine(working, target.key, keys, operation, arrange);
    if (!result)
        return std::unexpected(BindingBooleanError{{}, BindingBooleanError::Boolean{std::move(result.error())}});
    // Faces and model leave together, because the keys are to be looked up in this clone.
    return FaceBooleanOutcome{std::move(result->faces), std::move(working)};
}

}  // namespace vorel::binding_common::modeling
