#pragma once

#include <expected>

#include "boolean/contacts.h"
#include "boolean/errors.h"
#include "boolean/options.h"
#include "model/model.h"
#include "topology/cell_key.h"

// The contacts of an edge of one operand with a face of the other.
namespace vorel::builders::boolean {

// Where the edge's curve meets the face's surface: each isolated crossing
// inside the face's trim (and inside the edge) as a point contact, tangential
// where the edge only touches the surface and moved to a vertex of the edge
// that lies on the surface within `contact_tolerance` (mm); each stretch of
// the edge lying in the surface as a deferred imprint with its pcurve on the
// face, still to be cut to the face's trim; and the reasons why the search
// stayed incomplete. Reads the tolerances of `options.intersection` and
// fills both caches. Errors: MissingTrimCurve, IntersectionFailed,
// ContactCurveFailed; any error drops what was found.
[[nodiscard]] std::expected<Probed, BooleanError> probe_edge_face(const model::Model& model, PreparedGeometry& prepared,
                                                                  TrimCache& trims, topology::EdgeKey edge,
                                                                  topology::FaceKey face, const BooleanOptions& options,
                                                                  double contact_tolerance);

}  // namespace vorel::builders::boolean
