#pragma once

#include <expected>
#include <span>
#include <vector>

#include "boolean/domain.h"
#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "boolean/lineage.h"
#include "boolean/options.h"
#include "boolean/select.h"
#include "boolean/solid_domain.h"
#include "boolean/tolerance.h"
#include "model/model.h"
#include "topology/cell_key.h"

// The classification of the fragments of a solid Boolean against every
// other operand.
namespace vorel::builders::boolean::classify {

// The mesh settings of the probe candidates: coarse, since only interior
// points are wanted.
inline constexpr std::size_t probe_grid_u = 16;
inline constexpr std::size_t probe_grid_v = 8;
inline constexpr std::size_t probe_segments_per_turn = 16;

// A point of `face` strictly inside its trim and farther than the larger
// of `clearance` and the trim's own tolerances from its boundary: the
// centroids of a coarse mesh, largest triangle first, then four grids of
// 25 x 25 points, each refining around the previous grid's best, then
// steps across the middles of its boundary pieces (`boundary_candidate`,
// for thin faces between lines and circles); else, for a strip wider than
// `clearance` but not twice as wide, its middle, farther than half of it
// from the exact boundary (`strip_middle_candidate`). Errors:
// MissingTrimCurve; NoInteriorProbe when no point is clear enough.
[[nodiscard]] std::expected<FragmentProbe, BooleanError> probe(const model::Model& model, topology::FaceKey face,
                                                               double trim_tolerance, double clearance);

// The records of `fragments` (in that order) against the operands whose
// lineages are `lineages` (in operand order), each fragment visited against
// the operands other than its own until the operation's outcome for it is
// fixed. A fragment held by a caster but too thin for an interior probe
// is probed where it lies farther than the clearance from an operand, or,
// with its edges on that operand, takes the verdict of a face of it that
// it lies on; else it takes the records of a neighbour across an edge that
// lies off every operand it is classified against (a neighbour without a
// probe passes on the records it took); the run fails with NoInteriorProbe
// where no such neighbour exists. Any other error ends the run.
[[nodiscard]] std::expected<std::vector<ClassRecords>, BooleanError> run(
    std::span<const BoundaryFragment> fragments, std::span<const BooleanLineage> lineages, const model::Model& model,
    const BooleanOptions& options, const BooleanTolerances& tolerances, BooleanOperation operation);

}  // namespace vorel::builders::boolean::classify
