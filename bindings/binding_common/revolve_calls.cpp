/*
 * Revolves an edge, profile or face on an isolated copy of its shape and returns the new cell's
 * key together with the model that holds it. Edges and profiles pass through run_revolve, which
 * owns the working model and opens, commits or rolls back its transaction; a face goes straight to
 * its builder. Failures of the isolation and of the revolve both come back as BindingRevolveError.
 */
#include "binding_common/revolve_calls.h"

#include "binding_common/isolated.h"
#include "builders/revolve/edge_revolve.h"
#include "builders/revolve/face_revolve.h"
#include "builders/revolve/profile_revolve.h"
#include "model/views/profile.h"
#include "support/check.h"

namespace vorel::binding_common::modeling {
namespace {

using builders::revolve::RevolveError;

// Runs `step` on an edit of `model` in a transaction: committed when the
// step succeeds, rolled back when it or the commit fails (a refused commit
// is TopologyFailed).
template <class Key, class Step>
std::expected<RevolveOutcome<Key>, BindingRevolveError> run_revolve(model::Model model, Step&& step) {
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    // Called on the spot, so that `built` is initialised directly from the step while an exception
    // can still be caught around it. An exception is not turned into an error value: the
    // transaction is rolled back and the same exception travels on.
    auto built = [&] {
        try {
            return step(edit);
        } catch (...) {
            model.rollback_transaction();
            throw;
        }
    }();
    if (!built) {
        model.rollback_transaction();
        return std::unexpected(BindingRevolveError(std::move(built.error())));
    }
    // A successful step is not yet a result, since the commit can still refuse the edited model;
    // the key in `built` is handed out only after this passes.
    if (auto committed = model.commit_active_transaction(); !committed) {
        model.rollback_transaction();
        return std::unexpected(BindingRevolveError(RevolveError(std::move(committed.error()))));
    }
    // The key lives in `built`, apart from the model, so moving the model out first does not
    // disturb it.
    return RevolveOutcome<Key>{std::move(model), *built};
}

}  // namespace

std::string BindingRevolveError::display() const {
    return std::visit([](const auto& error) { return error.display(); }, value);
}

std::expected<RevolveOutcome<topology::FaceKey>, BindingRevolveError> revolve_edge(const SharedEdge& edge,
                                                                                   const geometry::Axis& axis,
                                                                                   double angle) {
    auto shape = isolated_shape(edge);
    if (!shape) return std::unexpected(BindingRevolveError(std::move(shape.error())));
    // The key of the cell in the isolated copy, which is the one to use from here on, not the
    // handle's. It is copied out before the model is moved away; the step may capture it by
    // reference because run_revolve calls the step before returning.
    const auto key = shape->key;
    return run_revolve<topology::FaceKey>(std::move(shape->model),
                                          [&](model::edit::ModelEdit& edit)
                                              -> std::expected<topology::FaceKey, RevolveError> {
                                              auto built = builders::revolve::add_revolved_edge_edit(edit, key, axis,
                                                                                                     angle);
                                              if (!built) return std::unexpected(std::move(built.error()));
                                              return built->face;
                                          });
}

// Needs a transaction already open on `edit` and neither commits nor rolls back itself: on an
// error the caller must undo whatever faces were added.
std::expected<topology::SheetKey, RevolveError> add_revolved_profile_sheet_edit(model::edit::ModelEdit& edit,
                                                                                topology::ProfileKey profile,
                                                                                topology::Dart dart,
                                                                                const geometry::Axis& axis,
                                                                                double angle) {
    const auto& model = edit.model();
    VOREL_CHECK(model.profile_key(dart).has_value(), "profile dart must belong to a registered profile");
    const model::views::Profile view(model, dart);
    // Tested before the builder runs, so a profile without a support plane is refused with nothing
    // added to the model.
    if (!view.support_plane()) return std::unexpected(RevolveError::NonPlanarProfile{});
    // The closed flag is read from the view while the arguments are evaluated, before the builder
    // starts to change the model beneath it.
    auto faces = builders::revolve::add_revolved_profile_faces(edit, dart, axis, view.is_closed(), angle);
    if (!faces) return std::unexpected(std::move(faces.error()));
    return edit.add_sheet_with_origin(faces->seed, model::edit::EditOrigin::from(profile));
}

std::expected<RevolveOutcome<topology::SheetKey>, BindingRevolveError> revolve_profile(const SharedProfile& profile,
                                                                                       const geometry::Axis& axis,
                                                                                       double angle) {
    auto shape = isolated_shape(profile);
    if (!shape) return std::unexpected(BindingRevolveError(std::move(shape.error())));
    const auto key = shape->key;
    const auto* attr = shape->model.profiles().get(key);
    // The key comes from the isolation that just succeeded, so a missing record is a broken
    // invariant and not an error to return.
    VOREL_CHECK(attr != nullptr, "profile should be in the model");
    // Copied out because `attr` points into shape->model, which the next statement moves from.
    const auto dart = attr->dart;
    return run_revolve<topology::SheetKey>(std::move(shape->model), [&](model::edit::ModelEdit& edit) {
        return add_revolved_profile_sheet_edit(edit, key, dart, axis, angle);
    });
}

std::expected<RevolveOutcome<topology::SolidKey>, BindingRevolveError> revolve_face(const SharedFace& face,
                                                                                    const geometry::Axis& axis,
                                                                                    double angle) {
    auto shape = isolated_shape(face);
    if (!shape) return std::unexpected(BindingRevolveError(std::move(shape.error())));
    // Edits the isolated model in place. On failure that model is dropped with `shape`, so no
    // partial result leaves this function.
    auto solid = builders::revolve::add_revolved_face(shape->model, shape->key, axis, angle);
    if (!solid) return std::unexpected(BindingRevolveError(std::move(solid.error())));
    return RevolveOutcome<topology::SolidKey>{std::move(shape->model), solid->solid};
}

}  // namespace vorel::binding_common::modeling
