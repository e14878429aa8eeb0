#pragma once

#include <expected>
#include <string>

#include "exchange/step/topology/seamed_face.h"
#include "model/views/face.h"

namespace vorel::exchange::step::topology {

// Leads the cut of a face to the corner of each closed edge that its chart
// lays out from another point (a rim that wraps once around, started where
// the ring's cut meets it): a written edge runs from its own vertex, so the
// cut's stretch into the rim runs straight on to a copy of the rim's corner
// in the chart, and the stretch out of it back from there. Any other face
// is left as it is. Fails with a sentence saying why no such cut exists
// (the two stretches are no one cut, or both copies' stretches meet the
// boundary); changes nothing then.
[[nodiscard]] std::expected<void, std::string> lead_cut_to_rim_corners(const model::views::Face& face,
                                                                       SeamedFace& seamed);

}  // namespace vorel::exchange::step::topology
