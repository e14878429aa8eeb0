#include "tessellate/segment_counts.h"

#include "tessellate/curve.h"

namespace vorel::tessellate {

std::size_t SegmentCounts::of(std::optional<topology::EdgeKey> edge, const geometry::dim3::TrimmedCurve& curve) {
    if (!edge) return segments_for(curve, segments_per_turn_);
    const auto found = counts_.find(*edge);
    if (found != counts_.end()) return found->second;
    const std::size_t count = segments_for(curve, segments_per_turn_);
    counts_.emplace(*edge, count);
    return count;
}

}  // namespace vorel::tessellate
