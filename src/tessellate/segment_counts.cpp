#include "tessellate/segment_counts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "geometry/dim3/line.h"
#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "support/check.h"
#include "tessellate/curve.h"
#include "topology/gmap.h"

namespace vorel::tessellate {

namespace {

using geometry::Point3;

// Loops this long or longer have three corners of their own and never
// collapse for want of segments on one edge.
constexpr std::size_t enough_edges = 3;

// The number of edges of the loop through `dart`, counted up to
// `enough_edges`: its orbit under alpha_0 and alpha_1 holds two darts per
// edge (one on an edge without a second end).
std::size_t loop_edges(const topology::GMap& map, topology::Dart dart) {
    static constexpr std::array<std::size_t, 2> loop_walk{0, 1};
    std::size_t darts = 0;
    auto walk = map.orbit(dart, loop_walk);
    while (darts < 2 * enough_edges && walk.next()) ++darts;
    return (darts + 1) / 2;
}

// The fewest segments that keep every loop through the edge of `dart` from
// collapsing to fewer than three points.
std::size_t fewest_segments(const model::Model& model, topology::Dart dart) {
    static constexpr std::array<std::size_t, 3> edge_walk{0, 2, 3};
    const topology::GMap& map = model.topology();
    std::size_t fewest = 1;
    auto walk = map.orbit(dart, edge_walk);
    while (const auto at = walk.next()) {
        const std::size_t edges = loop_edges(map, *at);
        if (edges < enough_edges) fewest = std::max(fewest, enough_edges + 1 - edges);
    }
    return fewest;
}

// The edge's record, which a live key has.
const topology::EdgeAttr& record_of(const model::Model& model, topology::EdgeKey edge) {
    const topology::EdgeAttr* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    return *attr;
}

// The points of the vertices at the ends of the edge of `dart`: one for
// an edge whose darts share a vertex or lack one.
std::vector<Point3> end_points(const model::Model& model, topology::Dart dart) {
    std::vector<Point3> points;
    const topology::Dart other = model.topology().alpha(topology::Dim::Zero, dart);
    const auto start = model::views::vertex_at(model, dart);
    const auto end = other == dart ? std::nullopt : model::views::vertex_at(model, other);
    const auto add = [&](const std::optional<topology::VertexKey>& key) {
        const topology::VertexAttr* attr = model.vertices().get(*key);
        VOREL_CHECK(attr != nullptr, "vertex key should be in map");
        points.push_back(attr->point);
    };
    if (start) add(start);
    if (end && end != start) add(end);
    return points;
}

// Moves the polyline's ends onto the edge's vertices, each vertex to the
// end nearer to it and to both on an edge that closes; a closed edge
// without vertices ends where it starts.
void pin_ends(std::vector<Point3>& points, const std::vector<Point3>& vertices) {
    Point3& first = points.front();
    Point3& last = points.back();
    const double scale = std::max({1.0, std::fabs(first.x), std::fabs(first.y), std::fabs(first.z)});
    const bool closes = geometry::distance(first, last) <= 1e-9 * scale;
    std::array<bool, 2> taken{false, false};
    for (const Point3& p : vertices) {
        const bool nearer_first = geometry::distance_squared(p, first) <= geometry::distance_squared(p, last);
        const bool at_first = closes || (nearer_first ? !taken[0] : taken[1]);
        const bool at_last = closes || !at_first;
        if (at_first && !taken[0]) {
            first = p;
            taken[0] = true;
        }
        if (at_last && !taken[1]) {
            last = p;
            taken[1] = true;
        }
    }
    if (closes && !taken[0]) last = first;
}

}  // namespace

std::size_t SegmentCounts::of(std::optional<topology::EdgeKey> edge, const geometry::dim3::TrimmedCurve& curve) {
    if (!edge) return segments_for(curve, segments_per_turn_);
    const auto found = counts_.find(*edge);
    if (found != counts_.end()) return found->second;
    const std::size_t count = refined(*edge, segments_for(curve, segments_per_turn_));
    counts_.emplace(*edge, count);
    return count;
}

std::size_t SegmentCounts::of(const model::Model& model, std::optional<topology::EdgeKey> edge,
                              const geometry::dim3::TrimmedCurve& curve) {
    if (!edge) return segments_for(curve, segments_per_turn_);
    const auto found = counts_.find(*edge);
    if (found != counts_.end()) return found->second;
    std::size_t count = segments_for(curve, segments_per_turn_);
    // Only a short curved edge can leave its loop without area.
    if (count < enough_edges && !curve.curve.is<geometry::dim3::Line>()) {
        count = std::max(count, fewest_segments(model, record_of(model, *edge).dart));
    }
    count = refined(*edge, count);
    counts_.emplace(*edge, count);
    return count;
}

const EdgePolyline& SegmentCounts::polyline(const model::Model& model, topology::EdgeKey edge,
                                            const geometry::dim3::TrimmedCurve& curve, topology::Dart dart) {
    const auto found = polylines_.find(edge);
    if (found != polylines_.end()) return found->second;
    std::vector<Point3> points = polyline_of(curve, of(model, edge, curve));
    pin_ends(points, end_points(model, dart));
    return polylines_.emplace(edge, EdgePolyline{std::move(points), curve.interval}).first->second;
}

const EdgePolyline* SegmentCounts::find_polyline(topology::EdgeKey edge) const {
    const auto found = polylines_.find(edge);
    return found == polylines_.end() ? nullptr : &found->second;
}

void SegmentCounts::refine(topology::EdgeKey edge, std::size_t factor) {
    VOREL_CHECK(!counts_.contains(edge), "an edge is refined before it is first counted");
    factors_[edge] = std::max<std::size_t>(factor, 1);
}

std::size_t SegmentCounts::refined(topology::EdgeKey edge, std::size_t count) const {
    const auto found = factors_.find(edge);
    return found == factors_.end() ? count : count * found->second;
}

}  // namespace vorel::tessellate
