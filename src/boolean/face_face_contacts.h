#pragma once

#include <expected>

#include "boolean/contacts.h"
#include "boolean/errors.h"
#include "boolean/options.h"
#include "model/model.h"
#include "topology/cell_key.h"

// The contact probe of a face of the first operand against a face of the
// second: two planar faces in closed form, any other pair through the
// general face-pair intersection.
namespace vorel::builders::boolean {

// What faces `first` and `second` have in common. Two planes are settled
// here: parallel planes within `linear_tolerance` give one CoincidentFaces
// when a probe point of one face lies strictly inside the other; crossing
// planes give a pair of straight imprints (first face's first) for every
// stretch of their line inside both faces, the ends of a stretch of planes
// at a slight angle, or of one crossing an edge through its end at a slight
// angle, moved to where the edge probes find the faces' boundaries cross
// there (with `contact_tolerance`, mm). Any other pair goes to
// `probe_general_face_pair`, whose result is returned. Errors:
// MissingTrimCurve, TrimIntersectionFailed, IntersectionFailed.
[[nodiscard]] std::expected<Probed, BooleanError> probe_face_face(const model::Model& model, PreparedGeometry& prepared,
                                                                  TrimCache& trims, topology::FaceKey first,
                                                                  topology::FaceKey second,
                                                                  const BooleanOptions& options,
                                                                  double contact_tolerance);

}  // namespace vorel::builders::boolean
