#include "tessellate/segment_counts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim2/axis2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/vector2.h"
#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "support/check.h"
#include "tessellate/curve.h"
#include "tessellate/detail/nearest_on_pcurve.h"
#include "tessellate/detail/turn_count.h"
#include "topology/gmap.h"

namespace vorel::tessellate {

namespace {

using geometry::Point3;

// A curve that passes a pole of a face's support this close (mm) passes
// through it: the face's mesher takes its loop's point there onto the
// pole's row, as it does for the points it samples this close.
constexpr double pole_pass_gap = 5e-8;
// Or this close to the pole's row in the chart (rad on a ball): three
// quarters of the reach within which the face's mesher lays a loop's points
// passing a pole along its row, so that the point moved there is surely
// laid so. (Farther off, a chord from one side of the pole to the other is
// drawn round the pole in the chart, over a part of the ball that the face
// does not hold.)
constexpr double pole_pass_chart_gap = 3e-5;

// Loops this long or longer have three corners of their own and never
// collapse for want of segments on one edge.
constexpr std::size_t enough_edges = 3;
// A polyline whose ends lie this close (relative to its length) closes;
// so do ends this many units of 2^-52 of the farthest coordinate apart,
// the rounding of one point evaluated twice far from the origin.
constexpr double closing_gap = 1e-9;
constexpr double closing_rounding = 64.0 * std::numeric_limits<double>::epsilon();
// A curved edge whose one chord passes its curve's middle farther off than
// this (mm) is drawn with two segments: a face beside it may join the
// chord's ends by a segment of its own (a wall passing under a short arc of
// a rim, whose two sides meet across the arc's chord), and the two faces'
// meshes would then share a mesh edge four times. Flatter arcs keep one
// chord: those a few roundings long beside a ball's pole, where a middle
// point within the linear tolerance of both ends folds the ball's mesh.
constexpr double chord_sag_for_two_segments = 1e-7;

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

// Whether the one chord of `curve` passes its middle farther off than
// `chord_sag_for_two_segments`.
bool is_bowed(const geometry::dim3::TrimmedCurve& curve) {
    const double a = curve.interval.start.value;
    const double b = curve.interval.end.value;
    const Point3 chord_middle = geometry::midpoint(curve.curve.point_at(a), curve.curve.point_at(b));
    return geometry::distance(curve.curve.point_at(a + 0.5 * (b - a)), chord_middle) > chord_sag_for_two_segments;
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

// Whether the polyline's ends are one point: closer than `closing_gap`
// of its length (at least 1 mm's worth), or than the rounding of points
// as far from the origin as its first. Its position sets no more than the
// rounding: far from the origin, an edge shorter than a millionth of its
// distance there has two ends all the same.
bool ends_meet(const std::vector<Point3>& points) {
    double length = 0.0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) length += geometry::distance(points[k], points[k + 1]);
    const Point3& first = points.front();
    const double far = std::max({std::fabs(first.x), std::fabs(first.y), std::fabs(first.z)});
    const double gap = std::max(closing_gap * std::max(1.0, length), closing_rounding * far);
    return geometry::distance(first, points.back()) <= gap;
}

// Moves the polyline's ends onto the edge's vertices, each vertex to the
// end nearer to it and to both on an edge that closes; a closed edge
// without vertices ends where it starts.
void pin_ends(std::vector<Point3>& points, const std::vector<Point3>& vertices) {
    Point3& first = points.front();
    Point3& last = points.back();
    const bool closes = ends_meet(points);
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

// A pole of a face's support and the distance (mm) within which a curve
// passes through it.
struct PassedPole {
    Point3 point;
    double gap = 0.0;
};

// The distance (mm) within which a curve passes the pole of `row` on
// `surface`: `pole_pass_gap`, or the chart gap times the surface's speed
// off the row (a ball's radius), if that is more.
double pole_gap_on(const geometry::dim3::Surface& surface, double row) {
    const geometry::dim3::SurfaceDomain domain = surface.domain();
    const double inward = row - domain.v.start.value < domain.v.end.value - row ? 1.0 : -1.0;
    constexpr double step = 1e-3;
    const double u = std::isfinite(domain.u.start.value) ? domain.u.start.value : 0.0;
    const double speed = geometry::distance(surface.point_at(u, row), surface.point_at(u, row + inward * step)) / step;
    return std::max(pole_pass_gap, pole_pass_chart_gap * speed);
}

// The poles of the supports of the faces around the edge of `dart` whose
// collapsed rows run along u (a ball's).
std::vector<PassedPole> poles_beside(const model::Model& model, topology::Dart dart) {
    static constexpr std::array<std::size_t, 3> edge_walk{0, 2, 3};
    std::vector<PassedPole> poles;
    auto walk = model.topology().orbit(dart, edge_walk);
    while (const auto at = walk.next()) {
        const auto face = model::views::face_at(model, *at);
        const topology::FaceAttr* attr = face ? model.faces().get(*face) : nullptr;
        if (attr == nullptr) continue;
        for (const double row : attr->surface.degenerate_rows(geometry::dim2::Axis2::V)) {
            const Point3 pole = attr->surface.point_at(0.0, row);
            if (std::ranges::find(poles, pole, &PassedPole::point) == poles.end()) {
                poles.push_back({pole, pole_gap_on(attr->surface, row)});
            }
        }
    }
    return poles;
}

// Moves inner points of the polyline onto the curve where the curve passes
// a pole of a face beside it (a ball's) within that pole's gap
// (`pole_gap_on`), between two points that lie farther off (seen from the
// pole more than a quarter turn apart): the nearer of the two. With no
// point there, the chord between them runs past the pole while the face's
// chart draws it round the pole's row, over the part of the ball on the
// pole's other side, and the face's mesh near the pole covers that part
// (crossing the mesh of the face beyond the curve) or folds over the
// chord; with one, the face's loop is laid through the pole (a loop from
// pole to pole, or one that passes a pole, its swing laid along the row)
// and the face meshes as the region beside it.
void meet_passed_poles(const model::Model& model, topology::Dart dart, const geometry::dim3::TrimmedCurve& curve,
                       std::vector<Point3>& points) {
    if (curve.curve.is<geometry::dim3::Line>() || points.size() < 3) return;
    const std::vector<PassedPole> poles = poles_beside(model, dart);
    if (poles.size() < 2) return;
    const std::size_t n = points.size() - 1;
    const double t0 = curve.interval.start.value;
    const double width = curve.interval.end.value - t0;
    const auto parameter = [&](std::size_t k) {
        return t0 + (static_cast<double>(k) / static_cast<double>(n)) * width;
    };
    // The point moved and where to, per pole passed.
    std::vector<std::pair<std::size_t, Point3>> moves;
    for (const auto& [pole, pass_gap] : poles) {
        for (std::size_t k = 0; k < n; ++k) {
            const Point3& a = points[k];
            const Point3& b = points[k + 1];
            const double to_a = geometry::distance(a, pole);
            const double to_b = geometry::distance(b, pole);
            if (to_a <= pass_gap || to_b <= pass_gap || !(geometry::dot(a - pole, b - pole) < 0.0)) continue;
            // Over one segment whose ends lie on either side of the pole the
            // distance falls to the closest approach and rises after it.
            const auto gap = [&](double t) { return geometry::distance_squared(curve.curve.point_at(t), pole); };
            const double t = detail::golden_search(gap, std::less_equal<>{}, parameter(k), parameter(k + 1));
            const Point3 nearest = curve.curve.point_at(t);
            if (!(geometry::distance(nearest, pole) <= pass_gap)) continue;
            const std::size_t moved = to_a <= to_b ? k : k + 1;
            if (moved > 0 && moved < n) moves.emplace_back(moved, nearest);
            break;
        }
    }
    if (moves.empty()) return;
    for (const auto& [index, point] : moves) points[index] = point;
}

// The tangent turn (rad) of a pcurve over its interval, summed over
// `detail::first_sample_count` even steps; a step whose derivative
// vanishes keeps the running tangent.
double chart_turn(const geometry::dim2::TrimmedCurve2& pcurve) {
    const double a = pcurve.interval.start.value;
    const double delta = pcurve.interval.end.value - a;
    const double count = static_cast<double>(detail::first_sample_count);
    double total = 0.0;
    std::optional<geometry::Vector2> running;
    for (std::size_t i = 0; i <= detail::first_sample_count; ++i) {
        const geometry::Vector2 d = pcurve.curve.derivative_at(a + (static_cast<double>(i) / count) * delta);
        const double length = std::hypot(d.x, d.y);
        if (!(length > 0.0)) continue;
        const geometry::Vector2 tangent{d.x / length, d.y / length};
        if (running) {
            total += std::atan2(std::fabs(geometry::cross(*running, tangent)), geometry::dot(*running, tangent));
        }
        running = tangent;
    }
    return total;
}

// The segments that a straight edge needs in the charts of the curved faces
// beside it: its pcurve on a support whose parameters do not follow length
// (a lofted wall's) bends, and one chord in the chart would run straight
// across the face between the edge's ends, away from the edge by as much
// as the pcurve bows. Counted from each such pcurve's turn as a curve's
// from its tangent's, so that the chart chords keep to the pcurve as a
// curved edge's chords keep to the curve.
std::size_t chart_segments(const model::Model& model, topology::Dart dart, std::size_t segments_per_turn) {
    static constexpr std::array<std::size_t, 3> edge_walk{0, 2, 3};
    std::size_t count = 1;
    auto walk = model.topology().orbit(dart, edge_walk);
    while (const auto at = walk.next()) {
        const auto face = model::views::face_at(model, *at);
        const topology::FaceAttr* attr = face ? model.faces().get(*face) : nullptr;
        if (attr == nullptr || attr->surface.is<geometry::dim3::Plane>()) continue;
        const auto pcurve = attr->pcurves.find(*at);
        if (pcurve == attr->pcurves.end() || pcurve->second.curve.is<geometry::dim2::Line2>()) continue;
        count = std::max(count, detail::count_for_turn(chart_turn(pcurve->second), segments_per_turn));
    }
    return count;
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
    // Only a short curved edge can leave its loop without area, or lie
    // along a segment that a face beside it draws between its ends.
    if (count < enough_edges && !curve.curve.is<geometry::dim3::Line>()) {
        count = std::max(count, fewest_segments(model, record_of(model, *edge).dart));
        if (count == 1 && is_bowed(curve)) count = 2;
    }
    if (curve.curve.is<geometry::dim3::Line>()) {
        count = std::max(count, chart_segments(model, record_of(model, *edge).dart, segments_per_turn_));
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
    meet_passed_poles(model, dart, curve, points);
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
