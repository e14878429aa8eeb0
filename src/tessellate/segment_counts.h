#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>

#include "geometry/dim3/trimmed_curve.h"
#include "topology/cell_key.h"

namespace vorel::tessellate {

// Segment counts of edges, computed once per edge and call: a face's
// boundary and the edge's own polyline sample the same curve, and the count
// does not depend on the direction the edge is used in.
class SegmentCounts {
public:
    explicit SegmentCounts(std::size_t segments_per_turn) : segments_per_turn_(segments_per_turn) {}

    [[nodiscard]] std::size_t segments_per_turn() const { return segments_per_turn_; }

    // `segments_for` of the curve, remembered under `edge` when there is
    // one (a seam or bridge the face owns has none).
    [[nodiscard]] std::size_t of(std::optional<topology::EdgeKey> edge, const geometry::dim3::TrimmedCurve& curve);

private:
    std::size_t segments_per_turn_;
    std::unordered_map<topology::EdgeKey, std::size_t> counts_;
};

}  // namespace vorel::tessellate
