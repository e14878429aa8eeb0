#pragma once

#include <expected>
#include <map>
#include <span>

#include "blend/errors.h"
#include "blend/execute/execute.h"
#include "blend/surgery/surgery.h"
#include "geometry/point2.h"
#include "topology/cell_key.h"

namespace vorel::model {
class Model;
}

// The checks of a blended model inside the blend's transaction: faces whose
// boundaries turned over or cross, solids that no longer close.
namespace vorel::builders::blend::check {

// The signed boundary area of each face a surgery will change, before it.
using WindingRecord = std::map<topology::FaceKey, double>;

// The windings of the faces of the surgery's cut sides, then of the faces
// around each live consumed vertex, each face once; a face without an area
// gets no entry.
[[nodiscard]] WindingRecord record_windings(const model::Model& model, const surgery::Surgery& surgery);

// Every touched face, then every new face: InvalidFace when a recorded face
// lost its area or changed its sign, or when two boundary segments that do
// not follow each other cross or overlap in parameter space.
[[nodiscard]] std::expected<void, errors::BlendError> check_faces(const model::Model& model,
                                                                  const execute::SurgeryOutcome& outcome,
                                                                  const WindingRecord& windings);

// Every solid in order, as a manifold and then as an oriented closed shell:
// InvalidSolid with the first failure.
[[nodiscard]] std::expected<void, errors::BlendError> check_solids(const model::Model& model,
                                                                   std::span<const topology::SolidKey> solids);

// One boundary polyline of a face in parameter space.
struct Polyline {
    std::vector<geometry::Point2> points;
    bool closed = true;
};

// Whether two segments of `polylines` that do not follow each other in one
// polyline cross or overlap, within sqrt(1e-9) of slack. Pairs are
// prefiltered by boxes; the answer is that of testing every pair.
[[nodiscard]] bool boundaries_cross(std::span<const Polyline> polylines);
// The same by testing every pair, the reference of the prefilter.
[[nodiscard]] bool boundaries_cross_by_pairs(std::span<const Polyline> polylines);

}  // namespace vorel::builders::blend::check
