#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim2/axis2.h"
#include "model/views/unwrapped_face_domain.h"

namespace vorel::model::views {

class Face;
class Loop;

// Where a ring face (one that runs all the way round a periodic direction)
// is opened: along `axis`, whose period is `period`, at chart coordinate
// `coordinate`.
struct RingCut {
    geometry::dim2::Axis2 axis = geometry::dim2::Axis2::U;
    double period = 0.0;
    double coordinate = 0.0;

    friend bool operator==(const RingCut&, const RingCut&) = default;

    // (lowest coordinate along `axis`, extent along it) of every placed loop
    // whose polyline has points, in loop order.
    [[nodiscard]] static std::vector<std::pair<double, double>> hole_spans(
        geometry::dim2::Axis2 axis, const std::vector<UnwrappedFaceDomainLoop>& loops);
};

// Decides whether `face` is a ring and where to cut it, so that the cut
// crosses no hole where it can; with a decision, moves every hole by whole
// periods into the window that starts at the cut.
[[nodiscard]] std::optional<RingCut> ring_cut(const Face& face, const std::vector<Loop>& loops,
                                              const ChartPeriods& periods, std::vector<UnwrappedFaceDomainLoop>& holes);

}  // namespace vorel::model::views
