#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/point2.h"
#include "tessellate/plane_loop.h"

namespace vorel::tessellate::strips {

// The most cut lines one edge may cross; a corrupted domain whose edge spans
// more would otherwise ask for that many cuts.
inline constexpr double max_crossed_lines = 1048576.0;

// The loop's points in their order when its orientation already is the one
// asked for (signed area > 0 for counter-clockwise), reversed otherwise; a
// loop without area counts as clockwise.
[[nodiscard]] PlaneLoop wound(const PlaneLoop& loop, bool counter_clockwise);

// A polygon with holes to cut: the outer loop counter-clockwise, then the
// holes clockwise. When `periodic`, a point is inside when an image of it
// whole `period`s away along `axis` is.
struct Face {
    bool periodic = false;
    double period = 0.0;
    std::vector<PlaneLoop> loops;
    std::size_t axis = 0;
    // The extent of every loop point along `axis`, NaN ignored (+inf and
    // -inf without points).
    double min = 0.0;
    double max = 0.0;

    // The loops' edges filed for `contains`, one entry per loop (none on a
    // face made without `create`: every edge is tested).
    std::vector<LoopRows> rows;

    // The outer loop and the holes, wound as above, with their extent.
    [[nodiscard]] static Face create(const PlaneLoop& outer, const std::vector<PlaneLoop>& holes, std::size_t axis,
                                     double period, bool periodic);

    // Whether `point` lies inside the polygon: outside every hole and inside
    // the outer loop, for the first image (shifts ascending) that settles it.
    // False when the images to try would number more than
    // `max_crossed_lines` (a period that is not positive included).
    [[nodiscard]] bool contains(geometry::Point2 point) const;
};

// A polyline that runs inside one slab between points on its bounding
// lines: a piece of a loop or of a cut line.
struct Edge {
    std::vector<geometry::Point2> points;
};

// The pieces gathered for one slab (all slabs in wrap mode).
struct Window {
    std::vector<Edge> edges;
    // Edges along a line between two pieces, each from its first point to
    // its second: after `edges` in the order of the joining.
    std::vector<std::array<geometry::Point2, 2>> closings;
    // Loops that lie wholly inside the slab.
    std::vector<PlaneLoop> rings;
};

// One piece of the cut: an outer loop, counter-clockwise, and its holes,
// clockwise.
struct Strip {
    PlaneLoop outer;
    std::vector<PlaneLoop> holes;
};

// Cuts a face along the lines on which coordinate `axis` equals
// k step + origin, into strips that each lie between two neighbouring
// lines. In wrap mode every piece is moved by -k step into slab 0.
struct Cutter {
    Face face;
    std::size_t axis = 0;
    double origin = 0.0;
    double step = 1.0;
    double tolerance = 1e-9;
    bool wrap = false;

    // The strips slab by slab in ascending order, within a slab in the order
    // of their outer loops; none when the pieces do not close into loops, a
    // hole lies in no strip, or one edge would cross more than
    // `max_crossed_lines` lines. A face without loops gives no strips.
    [[nodiscard]] std::optional<std::vector<Strip>> run() const;

    // The position of line k, always computed in this one form so that equal
    // k give bit-identical positions.
    [[nodiscard]] double line(std::int64_t k) const { return static_cast<double>(k) * step + origin; }
};

}  // namespace vorel::tessellate::strips
