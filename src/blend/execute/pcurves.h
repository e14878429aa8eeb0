#pragma once

#include <expected>
#include <utility>
#include <vector>

#include "blend/errors.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

// The pcurves that applying a blend writes: the planned ones, and those of
// surviving edges whose ends the blend moved.
namespace vorel::builders::blend::execute {

// Stores `pcurve` on `face` under `dart`, replacing any held there; nothing
// happens when the face is gone.
void write_pcurve(model::Model& model, topology::FaceKey face, topology::Dart dart,
                  geometry::dim2::TrimmedCurve2 pcurve);

// The (face, dart) pairs of the darts around `edge` (breadth-first over
// alpha_0, alpha_2 and alpha_3 from its stored dart) under which their face
// stores a pcurve, in walk order.
[[nodiscard]] std::vector<std::pair<topology::FaceKey, topology::Dart>> edge_face_darts(const model::Model& model,
                                                                                        topology::EdgeKey edge);

// The pcurve that `edge` now needs on `face` under `dart`, after its ends
// moved: on a plane the edge's new curve projected into the plane's frame;
// elsewhere the old 2D curve over the stretch between the images of the new
// ends. Errors: InconsistentSurgery when the dart's edge lost its key;
// PcurveUnwritable for a projection refused (a helix); UnsupportedEdge
// when the face stores no pcurve under the dart, or a new end lies more
// than sqrt(1e-9) mm off the old pcurve.
[[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, errors::BlendError> retrimmed_pcurve(
    const model::Model& model, topology::EdgeKey edge, topology::FaceKey face, topology::Dart dart);

}  // namespace vorel::builders::blend::execute
