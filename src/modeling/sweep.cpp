/*
 * Reads the curves of an edge or a profile as a spine, and sweeps a face along such a spine. The
 * two readers leave their shape unchanged, while the sweep takes over the face's model, edits it
 * in a transaction and hands it on to the resulting solid.
 */
#include "modeling/sweep.h"

#include <utility>

#include "builders/sweep/swept_face.h"
#include "model/edit/model_edit.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/profile.h"
#include "support/check.h"

namespace vorel::modeling {

std::vector<geometry::dim3::TrimmedCurve> edge_spine(const model::views::Shape<model::views::EdgeTag>& edge) {
    const auto* attr = edge.model.edges().get(edge.key);
    // A key without an entry is a broken invariant, so it throws and never yields an empty spine.
    VOREL_CHECK(attr != nullptr, "edge should be in the model");
    return {model::views::EdgeCore(edge.model, edge.key, attr->dart).classify().core().trimmed_curve()};
}

std::vector<geometry::dim3::TrimmedCurve> profile_spine(const model::views::Shape<model::views::ProfileTag>& profile) {
    const auto* attr = profile.model.profiles().get(profile.key);
    VOREL_CHECK(attr != nullptr, "profile should be in the model");
    std::vector<geometry::dim3::TrimmedCurve> spine;
    for (const auto& edge : model::views::Profile(profile.model, attr->dart).edges()) {
        spine.push_back(edge.core().trimmed_curve());
    }
    return spine;
}

std::expected<SolidShape, builders::sweep::SweepError> swept_face_with(
    FaceShape face, std::span<const geometry::dim3::TrimmedCurve> spine, const builders::sweep::SweepOptions& options) {
    // Only the model is moved out; face.key is still read in the transaction below.
    model::Model model = std::move(face.model);
    auto swept = model.run_transaction([&](model::edit::ModelEdit& edit) {
        return builders::sweep::add_swept_face_edit(edit, face.key, spine, options);
    });
    // The local model ends with this return, so the caller receives only the error.
    if (!swept) return std::unexpected(std::move(swept.error()));
    return SolidShape(std::move(model), swept->solid);
}

}  // namespace vorel::modeling
