#pragma once

#include <expected>
#include <vector>

#include "builders/revolve/revolve_error.h"
#include "geometry/axis.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"

// Revolving a face into a solid: every cap loop turns as a closed profile
// into a ring of side faces, closed on a partial turn by the face and its
// turned copy.
namespace vorel::builders::revolve {

// What a face revolve made: the side faces loop by loop, the solid, and on
// a partial turn the two caps (the face itself and its turned copy). A
// whole turn consumes the face: no side faces are listed and both caps are
// null.
struct FaceRevolution {
    std::vector<topology::FaceKey> side_faces;
    topology::SolidKey solid;
    topology::FaceKey start_cap;
    topology::FaceKey end_cap;
};

// Turns the face `face` about `axis` by `angle` (rad) into a solid inside
// the edit's open transaction, its shell turned to face out. Errors, in
// this order: InvalidAngle, MissingFace, FaceWithoutOuterLoop,
// FaceAcrossAxis (the axis square to the face's plane, or across the
// face), then those of the loops' rings (EdgeOnAxis, EdgeTouchesAxis, MissingVertexPoint,
// TopologyFailed, SewFailed, MissingEdgeCurve) and of the gluing and
// consuming (MissingVertexPoint, TopologyFailed). A failure leaves the edit
// half done for the caller's rollback.
[[nodiscard]] std::expected<FaceRevolution, RevolveError> add_revolved_face_edit(model::edit::ModelEdit& edit,
                                                                                 topology::FaceKey face,
                                                                                 const geometry::Axis& axis,
                                                                                 double angle);

// The same in a transaction of its own on `model`, committed on success and
// rolled back on any failure (a refused commit is TopologyFailed).
[[nodiscard]] std::expected<FaceRevolution, RevolveError> add_revolved_face(model::Model& model, topology::FaceKey face,
                                                                            const geometry::Axis& axis, double angle);

}  // namespace vorel::builders::revolve
