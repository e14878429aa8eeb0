#include "modeling/faces.h"

#include <utility>

#include "builders/faces/annulus.h"
#include "modeling/fresh_shape.h"

namespace vorel::modeling {
namespace {

using builders::FaceCreationError;

FaceCreationError refused_commit(model::edit::ModelEditError error) { return FaceCreationError(std::move(error)); }

}  // namespace

std::expected<FaceShape, FaceCreationError> annulus_with(const geometry::dim3::Frame& frame, double outer,
                                                         double inner) {
    return detail::fresh_shape<model::views::FaceTag>(
        [&](model::edit::ModelEdit& edit) { return builders::faces::add_annulus_edit(edit, frame, outer, inner); },
        &refused_commit);
}

}  // namespace vorel::modeling
