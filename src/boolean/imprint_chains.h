#pragma once

#include <expected>
#include <span>

#include "boolean/errors.h"
#include "boolean/operations.h"
#include "builders/faces/imprint_records.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "model/views/face.h"

// The shaping of the imprints that the contact step recorded on each face
// before the first network is built: duplicates dropped, and straight
// pieces that chain from boundary to boundary joined into one polyline.
namespace vorel::builders::boolean {

// The degree-1 imprint through `points` (mm) and the matching parameter
// points `uvs`, both over (0, 1) with the chord-length fractions of the 3D
// points as inner knots. Errors: DegenerateInterval when the chords add up
// to zero or to no finite length (all points equal, a point not finite), so
// that no knot is ever a NaN; KnotCountMismatch when the two lists differ
// in length.
[[nodiscard]] std::expected<faces::FaceImprint, geometry::nurbs::NurbsError> polyline_imprint(
    std::span<const geometry::Point3> points, std::span<const geometry::Point2> uvs);

// Whether (u, v) lies within `tolerance` (parameter units) on a boundary
// pcurve of `face`.
[[nodiscard]] bool point_on_face_boundary(const model::views::Face& face, double u, double v, double tolerance);

// Rewrites every list of `recorder.imprints`, face by face in key-word order:
// an imprint whose pcurve runs within `tolerance` (parameter units) of an
// earlier one kept, either way, is dropped, and so is one longer than a
// hundred `linear_tolerance` (mm) whose points on the face lie within that
// on the curves of the earlier ones kept; on a face of a plane, a cylinder or a
// cone whose imprints are all straight, every simple chain of them from boundary to boundary becomes one
// polyline imprint per stretch between the nodes where it meets the
// boundary (its ends and any node between them that lies on it). The tangential imprints are left alone. Errors:
// ContactCurveFailed when a chain cannot be made a curve; the face whose
// list was being rewritten is then left without an entry.
[[nodiscard]] std::expected<void, BooleanError> normalize_face_imprint_chains(const model::Model& model,
                                                                              ContactRecorder& recorder,
                                                                              double tolerance,
                                                                              double linear_tolerance);

}  // namespace vorel::builders::boolean
