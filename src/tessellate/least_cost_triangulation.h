#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "tessellate/plane_loop.h"
#include "tessellate/triangulation.h"

namespace vorel::tessellate {

// The cost of joining positions i < j of a loop by a diagonal.
using DiagonalCost = std::function<double(std::size_t, std::size_t)>;

// The triangulation of a simple counter-clockwise loop of n >= 3 points
// whose dearest diagonal costs least (ties: least total), each triangle
// counter-clockwise with area above 1e-18. The loop's own sides cost
// nothing. Dynamic programming over the loop's chains reads each diagonal's
// cost once and takes O(n^3) steps: meant for small loops (a fan's rim),
// where ear clipping may pick long diagonals. None when no triangulation
// by proper diagonals exists (or n < 3).
[[nodiscard]] std::optional<std::vector<TriangleIndices>> least_cost_triangulation(const PlaneLoop& loop,
                                                                                   const DiagonalCost& cost);

}  // namespace vorel::tessellate
