#pragma once

#include "geometry/rigid.h"
#include "model/model.h"

// Rigid motion of a whole model: the geometry moves, the topology stays.
namespace vorel::builders::transform {

// Rewrites, in place and without logging anything, every live vertex point,
// edge curve and face surface of `model` by `motion`. Darts, links, keys,
// loops, pcurves (a rigidly moved surface keeps its parameterization) and
// the embedding stay as they are. The model's derived data is dropped.
void move_geometry(model::Model& model, const geometry::Rigid& motion);

// `move_geometry` inside a transaction of its own, committed: the revision
// rises by one and no key changes. A commit that refuses is an internal
// failure "a rigid motion rewrites geometry over an unchanged topology",
// raised after the model is rolled back.
void rigid(model::Model& model, const geometry::Rigid& motion);

}  // namespace vorel::builders::transform
