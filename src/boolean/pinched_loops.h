#pragma once

#include <span>

#include "boolean/assemble.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// Loops of one result face that pass one point at two vertices: where two
// kept faces each closed a loop through a point (the caps of a section that
// touches itself there), and a face between them keeps two loops touching at
// it, sewing leaves that point two vertices.
namespace vorel::builders::boolean::assemble {

// Joins the two loops of each face of `kept` that has two loops and a corner
// on each at vertices within `tolerance` (mm) of each other: the cut between
// the loops goes, the loops run into each other at that point, so that it is
// one vertex (the second merged into the first, recorded in `vertices`), and
// the face keeps one loop (outer where either was outer or both wrapped).
// Faces whose loops do not so meet, or whose cut is not the one between them,
// stay as they are. Errors: TransactionFailed when a link fails.
[[nodiscard]] std::expected<void, BooleanError> join_pinched_loops(model::edit::ModelEdit& edit,
                                                                   std::span<const topology::FaceKey> kept,
                                                                   double tolerance,
                                                                   MergeMap<topology::VertexKey>& vertices);

}  // namespace vorel::builders::boolean::assemble
