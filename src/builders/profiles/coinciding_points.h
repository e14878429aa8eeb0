#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "geometry/point3.h"

namespace vorel::builders::profiles {

// How the profile builders' point coincidence sees one point of a list.
struct PointCoincidence {
    // The points of the list, this one included, that coincide with it,
    // counted no further than the limit given.
    std::size_t count = 0;
    // The index of another coinciding point, if any: the only one whenever
    // `count` is at most 2.
    std::optional<std::size_t> other;
    friend bool operator==(const PointCoincidence&, const PointCoincidence&) = default;
};

// For every point of `points`, in order, its coincidences counted up to
// `limit` (at least 1). The points are bucketed on a grid whose cells are
// wider than the coincidence distance, so each point is compared only with
// those of the 27 cells around its own: linear in the number of points
// unless many points crowd into one cell.
[[nodiscard]] std::vector<PointCoincidence> point_coincidences(std::span<const geometry::Point3> points,
                                                               std::size_t limit);

}  // namespace vorel::builders::profiles
