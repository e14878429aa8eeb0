#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "model/views/unwrapped_face_domain.h"
#include "tessellate/segment_counts.h"

namespace vorel::model {
class Model;
}

namespace vorel::tessellate {

// Where a piece's samples come from: the edge's shared polyline, read
// forwards or backwards, when the piece runs over the edge's own interval
// one way or the other, or over a closed edge's interval turned to start
// at polyline point `start`; else (a seam, or a closed edge that the chart
// starts between two polyline points) the piece's own curve.
struct SampleSource {
    const std::vector<geometry::Point3>* points = nullptr;
    bool reversed = false;
    std::size_t start = 0;

    [[nodiscard]] std::size_t segments() const { return points->size() - 1; }
    // The polyline point of sample k of the piece, k in [0, segments()].
    [[nodiscard]] const geometry::Point3& at(std::size_t k) const {
        const std::size_t n = segments();
        if (start == 0) return (*points)[reversed ? n - k : k];
        return (*points)[reversed ? (start + n - k) % n : (start + k) % n];
    }
};

// The source of the piece's samples; makes the polyline of its edge on
// first request (over the edge's own interval, however the piece runs).
[[nodiscard]] SampleSource source_of(const model::Model& model, const model::views::UnwrappedFaceDomainCurve& piece,
                                     SegmentCounts& counts);

// The loop with each piece of a closed edge that starts between two points
// of the edge's polyline (where a ring's chart is opened at the other
// loop's vertex, or the face meets the edge after its neighbour made the
// polyline from another start) turned to start at the next polyline point
// along it; the bridges to and from the piece follow its new ends, so the
// loop stays closed and only slants across the seam by less than a segment.
// The turned piece then takes every point of the polyline, and the faces on
// both sides of the edge share them. None when no piece needs turning.
[[nodiscard]] std::optional<model::views::UnwrappedFaceDomainLoop> turned_onto_polylines(
    const geometry::dim3::Surface& surface, const model::Model& model,
    const model::views::UnwrappedFaceDomainLoop& loop, SegmentCounts& counts);

// The loop with the bridge after each piece of a closed edge that wraps
// whole periods of the chart starting at the image of the piece's start,
// where the piece's own end lies off that image by less than 1e-8 of a
// period (a fitted pcurve that closes only up to its fit), and after each
// other piece whose end lies so close to an image of another piece's start
// (the loop crossing the seam at a vertex, where two fitted pcurves meet a
// period apart up to their fits), the run of the bridge along the row or
// column through the end moved with it; `ends` gets the chart point each
// piece ends at in the loop returned. Both copies of a seam that the loop
// crosses there then run between images of the same points, and their
// points, cut by the same slab lines, are one vertex each. None when no
// piece ends so.
[[nodiscard]] std::optional<model::views::UnwrappedFaceDomainLoop> closed_onto_start_images(
    const geometry::dim3::Surface& surface, const model::Model& model,
    const model::views::UnwrappedFaceDomainLoop& loop, SegmentCounts& counts, std::vector<geometry::Point2>& ends);

}  // namespace vorel::tessellate
