#pragma once

#include <expected>
#include <vector>

#include "builders/revolve/revolve_error.h"
#include "geometry/axis.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// Revolving a profile into the faces of a sheet, one face per edge, all of
// fresh darts: the profile stays beside them as a wire of its own.
namespace vorel::builders::revolve {

// The faces a profile revolve made, in edge order. On a partial turn each
// face also names the dart of its copy of the source edge at the source's
// start (at angle 0) and of its turned copy at the turned start; a whole
// turn leaves both lists empty. `seed` is the first dart of the first face,
// or the profile's dart when it has no edge.
struct ProfileRevolution {
    std::vector<topology::Dart> start_darts;
    std::vector<topology::Dart> end_darts;
    std::vector<topology::FaceKey> faces;
    topology::Dart seed;
};

// Turns every edge of the profile walked from `dart` about `axis` by `angle`
// (rad) inside the edit's open transaction, each into a four-sided face on
// a partial turn or a band between the circles of its ends on a whole
// turn, and sews each face to the next along the circle of their shared
// vertex, the last to the first when `closed`. Registers no sheet. A dart
// on no registered profile is an internal failure. Errors: InvalidAngle;
// MissingVertexPoint while reading the edges; per edge in walk order
// EdgeOnAxis or EdgeTouchesAxis (on both turns every edge keeps its ends
// off the axis) and TopologyFailed; then those of the sewing
// (MissingEdgeCurve, MissingVertexPoint, SewFailed).
[[nodiscard]] std::expected<ProfileRevolution, RevolveError> add_revolved_profile_faces(model::edit::ModelEdit& edit,
                                                                                        topology::Dart dart,
                                                                                        const geometry::Axis& axis,
                                                                                        bool closed, double angle);

}  // namespace vorel::builders::revolve
