#pragma once

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "builders/sweep/sweep_error.h"
#include "builders/sweep/wall_face.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// Joining the walls of a sweep to each other and to its caps. The extrusion
// glues its laterals with `sheets::sew_adjacent_sweep_edges`; this differs in
// that it merges only vertex pairs registered on both sides and mends the
// owner of an edge that closes on itself without a vertex.
namespace vorel::builders::sweep {

// Walls of one group: per section loop, one optional wall per section edge.
using LoopWalls = std::vector<std::optional<WallFace>>;

// Joins the edge of `first` to the edge of `second`, two edges of different
// faces between the same two points, `first` and `second` at the same end:
// sews them along alpha_2, merges the second edge into the first and each
// pair of end vertices registered on both sides (the first survives). When
// one of the two vertex cells had no vertex but belonged to a vertex-less
// closed edge, the joined cell keeps one owner: the vertex that the other
// side brought, else the surviving edge.
// Errors: DartWithoutEdge (first tested first), SewFailed {first, second,
// Two}; nothing is changed before the sew succeeds.
[[nodiscard]] std::expected<void, SweepError> sew_edges(model::edit::ModelEdit& edit, topology::Dart first,
                                                        topology::Dart second);

// Sews every present wall of `walls` to the edge of `cap` that joins the
// same two points: at each wall's `bottom` for end 0, its `top` for end 1.
// Points match within `squared_tolerance` (mm^2); a cap edge running the
// other way is sewn through its alpha_0 dart, and of a cap edge that closes
// on itself, as the wall's edge then does, the dart running the wall's way. Errors: DartWithoutEdge with
// the wall dart when it has no end points or no cap edge matches, then
// those of `sew_edges`.
[[nodiscard]] std::expected<void, SweepError> sew_cap(model::edit::ModelEdit& edit, topology::FaceKey cap,
                                                      std::span<const LoopWalls> walls, int end,
                                                      double squared_tolerance);

// The squared distance within which a sweep matches points of a section of
// size `size` (mm): (1e-9 size)^2, at least 1e-18.
[[nodiscard]] double match_tolerance(double size);

}  // namespace vorel::builders::sweep
