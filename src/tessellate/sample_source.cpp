#include "tessellate/sample_source.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <variant>

#include "geometry/dim3/line.h"
#include "geometry/dim3/surface_periodicity.h"
#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge_core.h"
#include "tessellate/detail/nearest_on_pcurve.h"

namespace vorel::tessellate {

namespace {

using geometry::Interval;
using geometry::Point2;
using geometry::Point3;
using model::views::UnwrappedFaceDomainCurve;
using model::views::UnwrappedFaceDomainLoop;

// A closed edge's piece whose start lies this close to a polyline point
// (in segments) starts there: the turned intervals hold the point's
// parameter up to roundings.
constexpr double on_point = 1e-6;
// A curve whose ends lie this close (relative to their size) closes; a
// piece's run this close (relative) to the polyline's is one turn of it.
constexpr double closing_gap = 1e-9;

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool same_bits(const Point3& a, const Point3& b) {
    return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z);
}

bool closes(const geometry::dim3::TrimmedCurve& curve) {
    if (curve.curve.is<geometry::dim3::Line>()) return false;
    const Point3 a = curve.curve.point_at(curve.interval.start.value);
    const Point3 b = curve.curve.point_at(curve.interval.end.value);
    const double scale = std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
    return geometry::distance(a, b) <= closing_gap * scale;
}

// The polyline of the piece's edge. A closed edge's piece may run over an
// interval turned to start where the chart of a ring is opened (a NURBS
// curve's then runs a little past its knots' end, where it need not meet
// its start); the polyline is made over the edge's own interval all the
// same, so that it does not depend on which face asks first.
const EdgePolyline& polyline_of_piece(const model::Model& model, topology::EdgeKey edge,
                                      const UnwrappedFaceDomainCurve& piece, SegmentCounts& counts) {
    if (const EdgePolyline* known = counts.find_polyline(edge)) return *known;
    if (piece.curve.curve.is<geometry::dim3::Line>()) return counts.polyline(model, edge, piece.curve, piece.dart);
    const model::views::EdgeCore core(model, edge, piece.dart);
    const geometry::dim3::TrimmedCurve own = core.trimmed_curve();
    if (!closes(own)) return counts.polyline(model, edge, piece.curve, piece.dart);
    return counts.polyline(model, edge, own, piece.dart);
}

// A piece's end this close to an image of its start (as a share of the
// period) is that image: a pcurve fitted to a closed section closes to its
// fit (3e-9 rad seen on a torus), far less than this; a loop that ends
// anywhere else lies farther off.
constexpr double image_gap = 1e-8;

// Whether the piece runs over the polyline's interval, one way or the other.
bool runs_over(const Interval& shared, const Interval& own, bool& reversed) {
    if (same_bits(own.start.value, shared.start.value) && same_bits(own.end.value, shared.end.value)) {
        reversed = false;
        return true;
    }
    if (same_bits(own.start.value, shared.end.value) && same_bits(own.end.value, shared.start.value)) {
        reversed = true;
        return true;
    }
    return false;
}

// Where a piece that runs once round a closed edge starts on the edge's
// polyline: the polyline index of its start, in [0, n) and fractional in
// general, and whether it runs the polyline's way.
struct PolylineStart {
    double index = 0.0;
    bool forward = true;
};

// None where the polyline does not close or the piece's interval is not
// one turn of the polyline's.
std::optional<PolylineStart> start_on(const EdgePolyline& polyline, const Interval& own) {
    const auto& points = polyline.points;
    if (points.size() < 3 || !same_bits(points.front(), points.back())) return std::nullopt;
    const double width = polyline.interval.end.value - polyline.interval.start.value;
    const double run = own.end.value - own.start.value;
    if (!(std::fabs(std::fabs(run) - std::fabs(width)) <= closing_gap * std::fabs(width))) return std::nullopt;
    const double n = static_cast<double>(points.size() - 1);
    double index = std::fmod((own.start.value - polyline.interval.start.value) / width * n, n);
    if (index < 0.0) index += n;
    if (!(index < n)) index = 0.0;
    return PolylineStart{index, (run > 0.0) == (width > 0.0)};
}

// The polyline point at which a piece that starts at `index` starts, when
// that lies within `on_point` of one.
std::optional<std::size_t> point_at_start(double index, std::size_t n) {
    const double point = std::round(index);
    if (!(std::fabs(index - point) <= on_point)) return std::nullopt;
    return static_cast<std::size_t>(point) % n;
}

// The normalised pcurve parameter in [0, hi] whose surface point lies
// nearest to `target`.
double pcurve_fraction_near(const geometry::dim3::Surface& surface, const UnwrappedFaceDomainCurve& piece,
                            const Point3& target, double hi) {
    return std::visit(
        [&](const auto& kind) {
            const detail::SearchSurface search(kind);
            return std::visit(
                [&](const auto& curve) {
                    const detail::PcurvePoints pcurve(curve, piece.pcurve.interval);
                    return detail::nearest_on_pcurve(search, pcurve, target, 0.0, hi);
                },
                piece.pcurve.curve.value);
        },
        surface.value);
}

// `interval` moved on by `fraction` of its width.
Interval moved_on(const Interval& interval, double fraction) {
    const double width = interval.end.value - interval.start.value;
    const double start = interval.start.value + fraction * width;
    return {{start}, {start + width}};
}

// Turns piece k of the loop to start at the next polyline point along it.
// Left as it is where its pcurve cannot be read past its end (a NURBS one)
// or a bridge next to it runs along a degenerate row (more than one point).
void turn_piece(const geometry::dim3::Surface& surface, UnwrappedFaceDomainLoop& loop, std::size_t k,
                const EdgePolyline& polyline, const PolylineStart& start) {
    const std::size_t m = loop.curves.size();
    UnwrappedFaceDomainCurve& piece = loop.curves[k];
    UnwrappedFaceDomainCurve& next = loop.curves[(k + 1) % m];
    if (piece.pcurve.curve.is<geometry::dim2::NurbsCurve2>() || piece.bridge.size() > 1 || next.bridge.size() > 1) {
        return;
    }
    const std::size_t n = polyline.points.size() - 1;
    const double count = static_cast<double>(n);
    const double point = start.forward ? std::ceil(start.index) : std::floor(start.index);
    // The piece's fraction at that point: less than one segment on.
    const double ahead = std::fabs(point - start.index) / count;
    const std::size_t index = static_cast<std::size_t>(point) % n;
    const double f = pcurve_fraction_near(surface, piece, polyline.points[index], std::min(1.0, ahead + 1.0 / count));
    if (!(f > 0.0 && f < 1.0)) return;
    const Point2 old_start = piece.chart_start();
    const Point2 old_end = piece.chart_end();
    const double width = polyline.interval.end.value - polyline.interval.start.value;
    const double begin = polyline.interval.start.value + static_cast<double>(index) / count * width;
    piece.pcurve.interval = moved_on(piece.pcurve.interval, f);
    piece.curve.interval = {{begin}, {begin + (start.forward ? width : -width)}};
    if (m == 1) {
        piece.bridge.clear();
        if (piece.chart_end() != piece.chart_start()) piece.bridge.push_back(piece.chart_end());
        return;
    }
    // A piece without a bridge started at the end of the one before it.
    if (piece.bridge.empty()) piece.bridge.push_back(old_start);
    if (next.bridge.empty() || next.bridge.front() == old_end) next.bridge = {piece.chart_end()};
}

// The image of `start` by whole periods that `end` lies within
// `image_gap` of, unless that is `start` itself or `end` already.
std::optional<Point2> start_image_near(Point2 start, Point2 end,
                                       const geometry::dim3::SurfacePeriodicity& periodicity) {
    const std::array<std::optional<double>, 2> periods{periodicity.period_u(), periodicity.period_v()};
    double largest = 0.0;
    for (const auto& period : periods) largest = std::max(largest, period.value_or(0.0));
    const double gap = image_gap * largest;
    std::array<double, 2> image{start.x, start.y};
    const std::array<double, 2> at{end.x, end.y};
    bool moved = false;
    for (std::size_t axis : {0u, 1u}) {
        if (periods[axis]) {
            const double turns = std::round((at[axis] - image[axis]) / *periods[axis]);
            image[axis] += turns * *periods[axis];
            moved = moved || turns != 0.0;
        }
        if (!(std::fabs(at[axis] - image[axis]) <= gap)) return std::nullopt;
    }
    const Point2 found{image[0], image[1]};
    if (!moved || found == end) return std::nullopt;
    return found;
}

// The image of another piece's start that the end of piece k lies within
// `image_gap` of: where the loop crosses the seam at a vertex, the bridge
// from piece k runs along one copy of the seam and comes back along the
// other to a piece that starts at the same vertex, and two fitted pcurves
// meet there only up to their fits. Both copies must run between images of
// the same points.
std::optional<Point2> image_of_a_start(const UnwrappedFaceDomainLoop& loop, std::size_t k, Point2 end,
                                       const geometry::dim3::SurfacePeriodicity& periodicity) {
    const std::size_t m = loop.curves.size();
    for (std::size_t i = 1; i < m; ++i) {
        if (const auto image = start_image_near(loop.curves[(k + i) % m].chart_start(), end, periodicity)) {
            return image;
        }
    }
    return std::nullopt;
}

// The bridge `bridge` that left a piece's end at `from` moved to leave at
// `to`: every point on the row or column through `from` (the run along the
// seam that the bridge starts with) moves with it, so that the run stays
// on one line of the chart.
void move_bridge_start(std::vector<Point2>& bridge, Point2 from, Point2 to) {
    for (Point2& point : bridge) {
        if (same_bits(point.x, from.x)) point.x = to.x;
        if (same_bits(point.y, from.y)) point.y = to.y;
    }
}

}  // namespace

SampleSource source_of(const model::Model& model, const UnwrappedFaceDomainCurve& piece, SegmentCounts& counts) {
    const auto edge = model::views::edge_at(model, piece.dart);
    if (!edge) return {};
    const EdgePolyline& polyline = polyline_of_piece(model, *edge, piece, counts);
    bool reversed = false;
    if (runs_over(polyline.interval, piece.curve.interval, reversed)) return {&polyline.points, reversed};
    const auto start = start_on(polyline, piece.curve.interval);
    if (!start) return {};
    const auto point = point_at_start(start->index, polyline.points.size() - 1);
    if (!point) return {};
    return {&polyline.points, !start->forward, *point};
}

std::optional<UnwrappedFaceDomainLoop> turned_onto_polylines(const geometry::dim3::Surface& surface,
                                                             const model::Model& model,
                                                             const UnwrappedFaceDomainLoop& loop,
                                                             SegmentCounts& counts) {
    std::optional<UnwrappedFaceDomainLoop> turned;
    for (std::size_t k = 0; k < loop.curves.size(); ++k) {
        const UnwrappedFaceDomainCurve& piece = loop.curves[k];
        // Straight edges never close.
        if (piece.curve.curve.is<geometry::dim3::Line>()) continue;
        const auto edge = model::views::edge_at(model, piece.dart);
        if (!edge) continue;
        const EdgePolyline& polyline = polyline_of_piece(model, *edge, piece, counts);
        bool reversed = false;
        if (runs_over(polyline.interval, piece.curve.interval, reversed)) continue;
        const auto start = start_on(polyline, piece.curve.interval);
        if (!start || point_at_start(start->index, polyline.points.size() - 1)) continue;
        if (!turned) turned = loop;
        turn_piece(surface, *turned, k, polyline, *start);
    }
    return turned;
}

std::optional<UnwrappedFaceDomainLoop> closed_onto_start_images(const geometry::dim3::Surface& surface,
                                                                const model::Model& model,
                                                                const UnwrappedFaceDomainLoop& loop,
                                                                SegmentCounts& counts, std::vector<Point2>& ends) {
    const std::size_t m = loop.curves.size();
    ends.clear();
    for (const auto& piece : loop.curves) ends.push_back(piece.chart_end());
    const auto periodicity = surface.periodicity();
    if (!periodicity.period_u() && !periodicity.period_v()) return std::nullopt;
    std::optional<UnwrappedFaceDomainLoop> closed;
    for (std::size_t k = 0; k < m; ++k) {
        const UnwrappedFaceDomainCurve& piece = loop.curves[k];
        const UnwrappedFaceDomainCurve& next = loop.curves[(k + 1) % m];
        // The bridge to the next piece starts where this one ends; a piece
        // that the next one starts at directly keeps its end.
        if (next.bridge.empty() || next.bridge.front() != ends[k]) continue;
        const SampleSource source = source_of(model, piece, counts);
        const bool wraps = source.points != nullptr && source.segments() >= 2 &&
                           same_bits(source.at(0), source.at(source.segments()));
        const auto own = wraps ? start_image_near(piece.chart_start(), ends[k], periodicity) : std::nullopt;
        const auto image = own ? own : image_of_a_start(loop, k, ends[k], periodicity);
        if (!image) continue;
        if (!closed) closed = loop;
        auto& bridge = closed->curves[(k + 1) % m].bridge;
        if (own) {
            bridge.front() = *image;
        } else {
            move_bridge_start(bridge, ends[k], *image);
        }
        ends[k] = *image;
    }
    return closed;
}

}  // namespace vorel::tessellate
