#pragma once

// What each handle class answers about its own cell: every query validates
// the handle first and fails with its validation error, then runs the view's
// walk and turns each element into a handle on the same shared model, in
// the walk's order, without validating the new handles.

#include <cstddef>
#include <vector>

#include "binding_common/explore.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::binding_common {

// Vertex.
[[nodiscard]] ExploreResult<geometry::Point3> point(const SharedVertex& vertex);
[[nodiscard]] ExploreResult<std::vector<SharedEdge>> edges(const SharedVertex& vertex);
[[nodiscard]] ExploreResult<std::vector<SharedFace>> faces(const SharedVertex& vertex);
// One entry per 3-cell met around the vertex that lies on a sheet; a sheet
// met through two 3-cells is listed twice.
[[nodiscard]] ExploreResult<std::vector<SharedSheet>> sheets(const SharedVertex& vertex);

// Edge. `start` is the vertex at the handle's dart, `end` the one at its
// alpha_0 image; both fail with Missing "bounded edge" unless the ends are
// two different vertices.
[[nodiscard]] ExploreResult<SharedVertex> start(const SharedEdge& edge);
[[nodiscard]] ExploreResult<SharedVertex> end(const SharedEdge& edge);
// The arc length of the trimmed curve.
[[nodiscard]] ExploreResult<double> length(const SharedEdge& edge);
// The stored curve, neither trimmed nor turned to the handle's sense.
[[nodiscard]] ExploreResult<geometry::dim3::Curve> curve(const SharedEdge& edge);
// The darts of the 1-cell breadth-first under alpha_0, alpha_2, alpha_3 from
// the handle's dart.
[[nodiscard]] ExploreResult<std::vector<Dart>> darts(const SharedEdge& edge);
[[nodiscard]] ExploreResult<std::vector<SharedVertex>> vertices(const SharedEdge& edge);
[[nodiscard]] ExploreResult<std::vector<SharedFace>> faces(const SharedEdge& edge);
[[nodiscard]] ExploreResult<std::vector<SharedSheet>> sheets(const SharedEdge& edge);
// The same edge seen from the alpha_0 image of the dart.
[[nodiscard]] ExploreResult<SharedEdge> reversed(const SharedEdge& edge);

// Face.
// The stored support surface, not turned to the face's sense.
[[nodiscard]] ExploreResult<geometry::dim3::Surface> surface(const SharedFace& face);
// The face's own normal at (u, v), in the handle's sense.
[[nodiscard]] ExploreResult<geometry::Vector3> normal_at(const SharedFace& face, double u, double v);
// Missing "outer loop" with the face's key when no loop is Outer.
[[nodiscard]] ExploreResult<SharedLoop> outer_loop(const SharedFace& face);
[[nodiscard]] ExploreResult<std::vector<SharedLoop>> inner_loops(const SharedFace& face);
[[nodiscard]] ExploreResult<std::vector<SharedLoop>> loops(const SharedFace& face);
[[nodiscard]] ExploreResult<std::vector<SharedEdge>> edges(const SharedFace& face);
[[nodiscard]] ExploreResult<std::vector<SharedVertex>> vertices(const SharedFace& face);
// The face in the other sense, at the seed or its alpha_0 image whatever
// dart this handle holds.
[[nodiscard]] ExploreResult<SharedFace> reversed(const SharedFace& face);

// Solid. The shells are walked from the solid record's roots, so the
// handle's dart only matters for validation.
[[nodiscard]] ExploreResult<SharedShell> outer_shell(const SharedSolid& solid);
[[nodiscard]] ExploreResult<std::vector<SharedShell>> inner_shells(const SharedSolid& solid);
// The outer shell, then the inner ones.
[[nodiscard]] ExploreResult<std::vector<SharedShell>> shells(const SharedSolid& solid);
[[nodiscard]] ExploreResult<std::vector<SharedVertex>> vertices(const SharedSolid& solid);
// The lengths of `faces`, `edges` and `vertices`, without making handles.
[[nodiscard]] ExploreResult<std::size_t> face_count(const SharedSolid& solid);
[[nodiscard]] ExploreResult<std::size_t> edge_count(const SharedSolid& solid);
[[nodiscard]] ExploreResult<std::size_t> vertex_count(const SharedSolid& solid);

// Sheet and shell: the walks of the sheet holding the handle's dart.
[[nodiscard]] ExploreResult<bool> is_closed(const SharedSheet& sheet);
[[nodiscard]] ExploreResult<std::vector<Dart>> darts(const SharedSheet& sheet);
[[nodiscard]] ExploreResult<std::vector<SharedFace>> faces(const SharedSheet& sheet);
[[nodiscard]] ExploreResult<std::vector<SharedEdge>> edges(const SharedSheet& sheet);
[[nodiscard]] ExploreResult<std::vector<SharedVertex>> vertices(const SharedSheet& sheet);
[[nodiscard]] ExploreResult<SharedSheet> reversed(const SharedSheet& sheet);
[[nodiscard]] ExploreResult<std::vector<SharedFace>> faces(const SharedShell& shell);
[[nodiscard]] ExploreResult<std::vector<SharedEdge>> edges(const SharedShell& shell);
[[nodiscard]] ExploreResult<std::vector<SharedVertex>> vertices(const SharedShell& shell);
[[nodiscard]] ExploreResult<SharedShell> reversed(const SharedShell& shell);

// Profile: the walk from the handle's dart.
[[nodiscard]] ExploreResult<bool> is_closed(const SharedProfile& profile);
// The first vertex of the walk, and for `end` the last one of an open walk;
// Missing "vertex" with the handle's dart when the walk meets no vertex.
[[nodiscard]] ExploreResult<SharedVertex> start(const SharedProfile& profile);
[[nodiscard]] ExploreResult<SharedVertex> end(const SharedProfile& profile);
[[nodiscard]] ExploreResult<std::vector<Dart>> darts(const SharedProfile& profile);
[[nodiscard]] ExploreResult<std::vector<SharedEdge>> edges(const SharedProfile& profile);
[[nodiscard]] ExploreResult<std::vector<SharedVertex>> vertices(const SharedProfile& profile);
// The profile walked the other way: from a dart at a free end of its chain
// (no turn at its vertex), the last dart of the walk from it, so that the
// reversed handle covers the same edges backwards and reversing again gives
// the dart back; from any other dart its alpha_0 image.
[[nodiscard]] ExploreResult<SharedProfile> reversed(const SharedProfile& profile);

// Loop: the cycle that starts at the handle's dart.
[[nodiscard]] ExploreResult<std::vector<Dart>> darts(const SharedLoop& loop);
[[nodiscard]] ExploreResult<std::vector<SharedEdge>> edges(const SharedLoop& loop);
[[nodiscard]] ExploreResult<std::vector<SharedVertex>> vertices(const SharedLoop& loop);
// The cycle in the other sense: each dart across alpha_0, in reverse order,
// keyed by the profile on its new first dart (or the null key).
[[nodiscard]] ExploreResult<SharedLoop> reversed(const SharedLoop& loop);

}  // namespace vorel::binding_common
