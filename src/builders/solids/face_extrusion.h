#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "builders/extrude_error.h"
#include "geometry/vector3.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// Extrusion of a face into a closed solid: the face is the bottom cap, a
// translated copy the top cap, and every edge of every cap loop sweeps one
// lateral face between them.
namespace vorel::builders::solids {

// One lateral face of an extrusion. A quadrilateral lateral names the side
// edges at its start corner (registered by the previous lateral of its
// loop) and at its end corner; a wrapping lateral names its source edge and
// the top cap's edge instead.
struct Lateral {
    topology::EdgeKey source;
    topology::FaceKey face;
    topology::EdgeKey start_side;
    topology::EdgeKey end_side;

    friend bool operator==(const Lateral&, const Lateral&) = default;
};

// What an extrusion made. `revision` is set only by `add_extruded_face`,
// after its commit.
struct FaceExtrusion {
    std::optional<std::uint64_t> revision;
    std::vector<Lateral> laterals;
    topology::SolidKey solid;
    topology::FaceKey bottom;
    topology::FaceKey top;
};

// Extrudes the live face `face` by `vector` (mm) inside the edit's open
// transaction into a new solid whose outer shell is the face, its
// translated copy and the laterals, the caps turned to face out of the
// solid. Errors, in this order: MissingFace; ZeroDirection (squared length
// at most 1e-18), NonFiniteDirection; MissingOuterLoop; DegenerateSweep
// with the face's seed when the vector lies in the face's tangent plane
// (|n.v| <= 1e-9 |v|); then SeamCornerUnavailable and those of the
// laterals. A failure leaves the edit half done for the caller's rollback.
[[nodiscard]] std::expected<FaceExtrusion, ExtrudeError> add_extruded_face_edit(model::edit::ModelEdit& edit,
                                                                                topology::FaceKey face,
                                                                                const geometry::Vector3& vector);

// The same in a transaction of its own on `model`, committed on success
// and rolled back on any failure (a refused commit is ModelEditFailed).
[[nodiscard]] std::expected<FaceExtrusion, ExtrudeError> add_extruded_face(model::Model& model, topology::FaceKey face,
                                                                           const geometry::Vector3& vector);

// The darts of the loop of `face` that holds `dart`, starting at it: the
// loop as walked, or reversed when the dart runs against it. A dart on no
// loop of the face is an internal failure.
[[nodiscard]] std::vector<topology::Dart> cap_loop_edges(const model::Model& model, topology::FaceKey face,
                                                         topology::Dart dart);

// Gives every closed edge of `face` without vertex whose curve is not a
// circle or an ellipse a vertex at the start of its range, the corner that
// its lateral's side edge needs. Errors: MissingFace, SeamCornerUnavailable.
[[nodiscard]] std::expected<void, ExtrudeError> mark_seam_corners(model::edit::ModelEdit& edit, topology::FaceKey face);

}  // namespace vorel::builders::solids
