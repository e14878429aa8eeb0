#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geometry/dim3/trimmed_curve.h"
#include "geometry/interval.h"
#include "geometry/point3.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::tessellate {

// The polyline of an edge over a parameter interval of its curve (in the
// direction the edge was first used in).
struct EdgePolyline {
    std::vector<geometry::Point3> points;
    geometry::Interval interval;
};

// Segment counts and polylines of edges, computed once per edge and call: a
// face's boundary and the edge's own polyline sample the same curve, and
// neither depends on the direction the edge is used in.
class SegmentCounts {
public:
    explicit SegmentCounts(std::size_t segments_per_turn) : segments_per_turn_(segments_per_turn) {}

    [[nodiscard]] std::size_t segments_per_turn() const { return segments_per_turn_; }

    // `segments_for` of the curve, remembered under `edge` when there is
    // one (a seam or bridge the face owns has none).
    [[nodiscard]] std::size_t of(std::optional<topology::EdgeKey> edge, const geometry::dim3::TrimmedCurve& curve);

    // As above for an edge of `model`, raised so that no loop through the
    // edge collapses: a curved edge gets at least 2 segments in a loop of
    // two edges and 3 alone in its loop, in every face it bounds alike; and
    // 2 wherever its one chord would pass its middle more than 1e-7 mm off.
    // A straight edge gets as many segments as the turn of its most bent
    // pcurve on a curved face beside it asks for, counted as a curve's.
    [[nodiscard]] std::size_t of(const model::Model& model, std::optional<topology::EdgeKey> edge,
                                 const geometry::dim3::TrimmedCurve& curve);

    // The polyline of `edge`, made on first request over `curve` (the
    // edge as used at `dart`, in that use's direction) from the count above,
    // with its ends at the points of the edge's vertices (both ends at the
    // first point on a closed edge without vertices): the faces on either
    // side of an edge and around a vertex take these points bit for bit,
    // read forwards or backwards, so their meshes meet without cracks.
    // Where the curve passes a pole of a ball beside it closer than a few
    // millionths of the radius, between two points farther off, the nearer
    // of the two is moved onto the curve's closest approach, so that the
    // ball's loop runs through the pole.
    [[nodiscard]] const EdgePolyline& polyline(const model::Model& model, topology::EdgeKey edge,
                                               const geometry::dim3::TrimmedCurve& curve, topology::Dart dart);
    // The polyline of `edge` when one was made, else null.
    [[nodiscard]] const EdgePolyline* find_polyline(topology::EdgeKey edge) const;

    // Multiplies the count of `edge` by `factor` (at least 1). Call it
    // before the edge's first count or polyline.
    void refine(topology::EdgeKey edge, std::size_t factor);

private:
    // `count` times the factor of `edge`.
    [[nodiscard]] std::size_t refined(topology::EdgeKey edge, std::size_t count) const;

    std::size_t segments_per_turn_;
    std::unordered_map<topology::EdgeKey, std::size_t> factors_;
    std::unordered_map<topology::EdgeKey, std::size_t> counts_;
    std::unordered_map<topology::EdgeKey, EdgePolyline> polylines_;
};

}  // namespace vorel::tessellate
