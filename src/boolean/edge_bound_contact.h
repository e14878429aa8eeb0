#pragma once

#include "model/model.h"
#include "topology/cell_key.h"

// Face pairs whose common points can only lie on edges of one of them: a
// plane through an end of one face holds that face on its one side, meeting
// it only along that end, and the other face on its other side. The edge
// probes of the pair then find every common point, while a march over the
// two surfaces may meet a tangential section it cannot resolve there (a
// tube continued by a tube of its own radius, both ends on the plane).
namespace vorel::builders::boolean {

// Whether a plane separates the faces so: one face a cylinder's, the plane
// across its axis at an end of its height range, or a ring torus's spanning
// at most half a turn about its axis, the plane through the axis at an end
// of that span; and the other face, a plane's, a cylinder's or a torus's,
// bounded over its own parameter box to lie no more than `tolerance` (mm)
// on the first one's side. The parameter boxes come from the control points of the
// loops' pcurves, so they hold the faces; a face bounded by a capping loop,
// without a box, or of another kind is never separated.
[[nodiscard]] bool can_meet_only_on_edges(const model::Model& model, topology::FaceKey first, topology::FaceKey second,
                                          double tolerance);

}  // namespace vorel::builders::boolean
