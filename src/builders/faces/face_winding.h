#pragma once

#include <optional>
#include <span>

#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/face_attr.h"

namespace vorel::builders::faces {

// A face's boundary and pcurves as turning it around leaves them.
struct ReversedWinding {
    topology::FaceBoundary boundary;
    topology::PcurveMap pcurves;
};

// What turning the live face `face` around writes (see
// `reverse_face_winding_edit`), read from `model` without changing it; none
// for a key that is not live.
[[nodiscard]] std::optional<ReversedWinding> reversed_winding(const model::Model& model, topology::FaceKey face);

// Turns every face of `faces` around, with the outcome of turning them one
// after another with `reverse_face_winding_edit`. Turning a face changes no
// other face's record, so distinct faces are all read before the first is
// written: the boundary walks read the model in one state and lay its
// derived data once, where turning them in turn lays it again for each face.
// A list that names a face twice is turned one face after another.
void reverse_faces_winding_edit(model::edit::ModelEdit& edit, std::span<const topology::FaceKey> faces);

}  // namespace vorel::builders::faces
