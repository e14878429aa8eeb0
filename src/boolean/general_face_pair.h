#pragma once

#include <expected>

#include "boolean/contacts.h"
#include "boolean/errors.h"
#include "boolean/options.h"
#include "model/model.h"
#include "topology/cell_key.h"

// What two faces have in common when at least one of them is not planar:
// their surfaces intersected in closed form or by marching, the answer
// turned into contacts, deferred branches, reasons and counters.
namespace vorel::builders::boolean {

// The general face-pair intersection of `first` (first operand) and
// `second`. Plane-sphere, plane-cylinder and sphere-sphere pairs use the
// closed forms, their line sections cut to where both pcurves lie in the
// faces' uv boxes widened by a hundredth on every side; every other pair,
// and a line section on a face without a uv box, is marched over the
// prepared surfaces, except a pair that `can_meet_only_on_edges`, which
// gives nothing. Points strictly inside both trims become point
// contacts; branches are deferred whole (with a count of those whose fit
// was not accepted); coincident regions are counted, but for faces on one
// surface that a plane at an end of one parts (`can_meet_only_on_edges`),
// which give nothing. The trim domains are
// built only when the answer holds something. Errors: IntersectionFailed
// (invalid intersection options, a failing closed form, seed search or
// fit); those of the two caches, unchanged.
[[nodiscard]] std::expected<Probed, BooleanError> probe_general_face_pair(const model::Model& model,
                                                                          PreparedGeometry& prepared, TrimCache& trims,
                                                                          topology::FaceKey first,
                                                                          topology::FaceKey second,
                                                                          const BooleanOptions& options);

}  // namespace vorel::builders::boolean
