#include "builders/faces/imprint_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "geometry/dim2/intersections/intersect_curves.h"
#include "geometry/param.h"
#include "geometry/point3.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim2::intersections::CurveIntersection2;
using geometry::dim2::intersections::CurveIntersections2;
using geometry::dim2::intersections::NormalizedRange;

// An axis-aligned box in the parameter plane.
struct Box2 {
    Point2 low;
    Point2 high;
};

// A box holding the pcurve: that of its NURBS form's control points, which
// bound the curve while every weight is positive; none when the form cannot
// be had or a weight is not positive.
std::optional<Box2> control_box(const TrimmedCurve2& pcurve) {
    const auto nurbs = pcurve.to_nurbs();
    if (!nurbs) return std::nullopt;
    const auto& points = nurbs->control_points();
    Box2 box{points.front().cartesian(), points.front().cartesian()};
    for (const auto& point : points) {
        if (!(point.weight() > 0.0)) return std::nullopt;
        const Point2 p = point.cartesian();
        box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y)};
        box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y)};
    }
    return box;
}

// Whether the boxes lie more than 1e-9 apart along u or along v: the pcurves
// inside cannot meet within the intersection's tolerance.
bool lie_apart(const std::optional<Box2>& a, const std::optional<Box2>& b) {
    if (!a || !b) return false;
    return a->low.x - b->high.x > imprint_tolerance || b->low.x - a->high.x > imprint_tolerance ||
           a->low.y - b->high.y > imprint_tolerance || b->low.y - a->high.y > imprint_tolerance;
}

std::expected<CurveIntersections2, FaceImprintSplitError> intersect(const TrimmedCurve2& a, const TrimmedCurve2& b) {
    auto hits = geometry::dim2::intersections::intersect_curves_with_options(a, b, imprint_intersection_options());
    if (!hits) return std::unexpected(FaceImprintSplitError::Intersection{hits.error()});
    return std::move(*hits);
}

// How far from an end that two imprints share a point hit of the two may
// lie and still be that end: where the pcurves are tangent at the shared end
// (two sections touching one edge at one point) the search places their
// touch up to about the square root of the rounding away from it, and a cut
// there would leave a piece of a few 1e-9 that no other imprint shares.
constexpr double shared_end_reach = 1e-7;

// Samples taken along each of two stretches to see whether they run within a
// join of each other.
constexpr int stretch_samples = 16;

// Whether every sample of `a` between fractions `a0` and `a1` lies within
// `join` of the polyline of `b` sampled between `b0` and `b1`.
bool runs_within(const TrimmedCurve2& a, double a0, double a1, const TrimmedCurve2& b, double b0, double b1,
                 double join) {
    std::array<Point2, stretch_samples + 1> polyline{};
    for (int k = 0; k <= stretch_samples; ++k) polyline[k] = b.point_at(b0 + (b1 - b0) * k / stretch_samples);
    for (int k = 0; k <= stretch_samples; ++k) {
        const Point2 p = a.point_at(a0 + (a1 - a0) * k / stretch_samples);
        double nearest = std::numeric_limits<double>::infinity();
        for (int j = 0; j < stretch_samples; ++j) {
            const geometry::Vector2 d = polyline[j + 1] - polyline[j];
            const double length_squared = d.x * d.x + d.y * d.y;
            const geometry::Vector2 r = p - polyline[j];
            const double f = length_squared > 0.0 ? std::clamp((r.x * d.x + r.y * d.y) / length_squared, 0.0, 1.0)
                                                  : 0.0;
            nearest = std::min(nearest, geometry::distance(p, polyline[j] + d * f));
        }
        if (!(nearest <= join)) return false;
    }
    return true;
}

// The hit moved onto an end of `a` that lies within 1e-9 of an end of `b`,
// when it lies within `shared_end_reach` of it, or, for a `join` wider than
// 1e-9, within its square root where both pcurves run within `join` of
// each other from that end to the hit: the two then only touch at the end
// within the caller's tolerance (two sections of a wall that a block's edge
// dips into by less than it cross beside the point where they both end);
// else the hit unchanged, as is one within 1e-9 of both ends in parameter,
// which the thinning of the parameters already merges with them.
CurveIntersection2::Point at_shared_end(const CurveIntersection2::Point& hit, const TrimmedCurve2& a,
                                        const TrimmedCurve2& b, double join) {
    const double joined_reach = join > imprint_tolerance ? std::sqrt(join) : 0.0;
    for (const double end_a : {0.0, 1.0}) {
        const Point2 corner = a.point_at(end_a);
        const double reach = geometry::distance(hit.point, corner);
        if (reach > std::max(shared_end_reach, joined_reach)) continue;
        for (const double end_b : {0.0, 1.0}) {
            if (geometry::distance(b.point_at(end_b), corner) > imprint_tolerance) continue;
            if (reach > shared_end_reach && !(runs_within(a, end_a, hit.t_a, b, end_b, hit.t_b, join) &&
                                              runs_within(b, end_b, hit.t_b, a, end_a, hit.t_a, join))) {
                continue;
            }
            const bool merged = std::abs(hit.t_a - end_a) <= imprint_tolerance &&
                                std::abs(hit.t_b - end_b) <= imprint_tolerance;
            return merged ? hit : CurveIntersection2::Point{end_a, end_b, corner};
        }
    }
    return hit;
}

// The point of the imprint's curve in space at normalised position `s`.
geometry::Point3 point_in_space(const FaceImprint& imprint, double s) {
    const auto& c = imprint.curve;
    return c.curve.point_at(c.interval.at(geometry::NormalizedParam{s}).value);
}

// How near (mm) in space the ends of two imprints lie when they share them
// there, wherever their pcurves end (apart along a collapsed row).
constexpr double shared_end_gap = 1e-9;

// How far (mm) in space from an end that two imprints share a hit of the two
// may lie and still be that end: as far as a Boolean's probes keep from a
// face's boundary (100 linear tolerances), so that no face between the two
// there could have held a probe.
constexpr double shared_end_reach_in_space = 1e-7;

// The hit moved onto an end that the two imprints share in space when its
// points on both curves lie within `shared_end_reach_in_space` of that end and
// nearer it than their other ends. Next to a row that collapses to a point
// (a ball's pole) the chart spreads the few 1e-9 mm round the row over much
// of a turn: two sections that end at one point there (where a block's edge
// pierces the ball beside its pole) run within the search's tolerance of
// each other in the chart and meet a second time, a few 1e-9 along each and
// as far apart in space, where they do not cross at all. Cut there, each
// kept a piece 1e-10 mm long between that hit and their shared end, which
// became an edge once round its circle, and the two bounded a face with no
// room for a probe. A hit within 1e-9 of both ends in parameter is left to
// the thinning only where the two ends also meet in the chart: the thinning
// keeps the first value of a cluster, so a hit just short of an end of 1
// would end the last piece there, which beside a pole lies a few 1e-9 off
// the pole's row, on a node of its own far along it from the other's end.
CurveIntersection2::Point at_shared_end_in_space(const CurveIntersection2::Point& hit, const FaceImprint& a,
                                                 const FaceImprint& b) {
    const geometry::Point3 hit_a = point_in_space(a, hit.t_a);
    const geometry::Point3 hit_b = point_in_space(b, hit.t_b);
    for (const double end_a : {0.0, 1.0}) {
        if (!(std::abs(hit.t_a - end_a) < 0.5)) continue;
        const geometry::Point3 corner = point_in_space(a, end_a);
        if (geometry::distance(hit_a, corner) > shared_end_reach_in_space) continue;
        for (const double end_b : {0.0, 1.0}) {
            if (!(std::abs(hit.t_b - end_b) < 0.5)) continue;
            const geometry::Point3 other = point_in_space(b, end_b);
            if (geometry::distance(other, corner) > shared_end_gap) continue;
            if (geometry::distance(hit_b, other) > shared_end_reach_in_space) continue;
            const bool merged = std::abs(hit.t_a - end_a) <= imprint_tolerance &&
                                std::abs(hit.t_b - end_b) <= imprint_tolerance &&
                                geometry::distance(a.pcurve.point_at(end_a), b.pcurve.point_at(end_b)) <=
                                    imprint_tolerance;
            return merged ? hit : CurveIntersection2::Point{end_a, end_b, a.pcurve.point_at(end_a)};
        }
    }
    return hit;
}

// Whether a stretch that the search in the chart found the two imprints
// sharing parts in space: at its start or its end the two lie farther apart
// than half the longer stretch's chord. Next to a row that collapses to a
// point (a ball's pole) the chart stretches the way round the row so far
// that two sections crossing there at a right angle leave their crossing
// almost along each other in the chart, within the search's stretch
// tolerance over a long way round; in space they part as fast as they go.
// The ends are where the search matched the two; a stretch of no length in
// space (along a collapsed row) stays.
bool parts_in_space(const CurveIntersection2::Overlap& overlap, const FaceImprint& a, const FaceImprint& b) {
    const std::array ends_a{point_in_space(a, overlap.range_a.start), point_in_space(a, overlap.range_a.end)};
    const std::array ends_b{point_in_space(b, overlap.range_b.start), point_in_space(b, overlap.range_b.end)};
    const double gap = std::max(geometry::distance(ends_a[0], ends_b[0]), geometry::distance(ends_a[1], ends_b[1]));
    const double chord = std::max(geometry::distance(ends_a[0], ends_a[1]), geometry::distance(ends_b[0], ends_b[1]));
    return gap > 0.5 * chord;
}

// Sorted by the total order of doubles, keeping a value only when it lies
// more than 1e-9 above the last value kept.
std::vector<double> thinned(std::vector<double> values) {
    std::ranges::stable_sort(values, [](double a, double b) { return std::strong_order(a, b) < 0; });
    std::vector<double> kept;
    for (const double value : values) {
        if (kept.empty() || std::abs(value - kept.back()) > imprint_tolerance) kept.push_back(value);
    }
    return kept;
}

// The nodes of a graph with a grid over them, so that finding the first
// node within 1e-9 of a point looks at the few nodes of its neighbouring
// cells instead of every node; the answer is that of a scan in node order.
class NodeIndex {
public:
    NodeIndex(std::vector<Point2>& nodes, const CollapsedRows& rows)
        : nodes_(&nodes), rows_(&rows), row_nodes_(rows.u.size() + rows.v.size()) {}

    // The node of the collapsed row that `point` lies on, else the first node
    // within 1e-9 of `point`, else a new node there.
    std::size_t node_at(Point2 point) {
        const auto row = rows_->row_of(point);
        if (row && row_nodes_[*row]) return *row_nodes_[*row];
        const std::size_t node = node_near(point);
        if (row) row_nodes_[*row] = node;
        return node;
    }

private:
    std::size_t node_near(Point2 point) {
        const auto cell = cell_of(point);
        std::optional<std::size_t> found;
        const auto consider = [&](std::size_t n) {
            if ((!found || n < *found) && geometry::distance((*nodes_)[n], point) <= imprint_tolerance) found = n;
        };
        for (const std::size_t n : outside_) consider(n);
        if (cell) {
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    const auto members = cells_.find({cell->first + dx, cell->second + dy});
                    if (members == cells_.end()) continue;
                    for (const std::size_t n : members->second) consider(n);
                }
            }
        }
        if (found) return *found;
        const std::size_t made = nodes_->size();
        nodes_->push_back(point);
        if (cell) {
            cells_[*cell].push_back(made);
        } else {
            outside_.push_back(made);
        }
        return made;
    }

    // Cells far wider than the tolerance: points within it lie in the same
    // or neighbouring cells.
    static constexpr double cell_size = 1e-6;
    // Beyond this many cells from the origin a coordinate is not celled.
    static constexpr double max_cells = 1e15;

    using Cell = std::pair<std::int64_t, std::int64_t>;
    struct CellHash {
        std::size_t operator()(const Cell& cell) const noexcept {
            return std::hash<std::int64_t>{}(cell.first) * 31 + std::hash<std::int64_t>{}(cell.second);
        }
    };

    static std::optional<Cell> cell_of(Point2 point) {
        const double x = std::floor(point.x / cell_size);
        const double y = std::floor(point.y / cell_size);
        if (!(std::abs(x) < max_cells && std::abs(y) < max_cells)) return std::nullopt;
        return Cell{static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)};
    }

    std::vector<Point2>* nodes_;
    const CollapsedRows* rows_;
    // Per collapsed row, its node once an end on it has been seen.
    std::vector<std::optional<std::size_t>> row_nodes_;
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells_;
    // Nodes too far out (or not finite) to be celled, looked at every time.
    std::vector<std::size_t> outside_;
};

bool range_holds(const NormalizedRange& range, double a, double b) {
    const double low = std::min(range.start, range.end) - imprint_tolerance;
    const double high = std::max(range.start, range.end) + imprint_tolerance;
    return low <= a && a <= high && low <= b && b <= high;
}

// The hits of the pair the other way round: each point's parameters and
// each overlap's ranges swapped.
CurveIntersections2 swapped(const CurveIntersections2& hits) {
    CurveIntersections2 out;
    out.incomplete = hits.incomplete;
    out.intersections.reserve(hits.intersections.size());
    for (const auto& hit : hits.intersections) {
        if (const auto* point = hit.get_if<CurveIntersection2::Point>()) {
            out.intersections.emplace_back(CurveIntersection2::Point{point->t_b, point->t_a, point->point});
        } else if (const auto* overlap = hit.get_if<CurveIntersection2::Overlap>()) {
            out.intersections.emplace_back(CurveIntersection2::Overlap{overlap->range_b, overlap->range_a});
        }
    }
    return out;
}

// Whether `piece` runs along the existing piece `old`: one overlap of the
// two imprints' pcurves holds both.
std::expected<bool, FaceImprintSplitError> duplicates(ImprintPairHits& pair_hits, const ImprintGraphPiece& piece,
                                                      const ImprintGraphPiece& old) {
    const auto hits = pair_hits.of(piece.imprint, old.imprint);
    if (!hits) return std::unexpected(hits.error());
    return std::ranges::any_of((*hits)->intersections, [&](const CurveIntersection2& hit) {
        const auto* overlap = hit.get_if<CurveIntersection2::Overlap>();
        return overlap != nullptr && range_holds(overlap->range_a, piece.t0, piece.t1) &&
               range_holds(overlap->range_b, old.t0, old.t1);
    });
}

// The pieces kept between each pair of nodes, smaller node first, in the
// order made: only they can duplicate a new piece between the pair.
using PiecesBetween = std::map<std::pair<std::size_t, std::size_t>, std::vector<std::size_t>>;

// Adds `piece` to the graph unless an earlier piece between its two nodes
// already covers it.
std::expected<void, FaceImprintSplitError> add_piece(FaceImprintGraph& graph, PiecesBetween& pieces_between,
                                                     ImprintPairHits& pair_hits, const ImprintGraphPiece& piece) {
    auto& between = pieces_between[std::minmax(piece.a, piece.b)];
    for (const std::size_t p : between) {
        const auto& old = graph.pieces[p];
        const auto covered = duplicates(pair_hits, piece, old);
        if (!covered) return std::unexpected(covered.error());
        if (*covered) return {};
    }
    between.push_back(graph.pieces.size());
    graph.pieces.push_back(piece);
    return {};
}

}  // namespace

std::expected<const CurveIntersections2*, FaceImprintSplitError> ImprintPairHits::of(std::size_t a, std::size_t b) {
    if (const auto found = hits_.find({a, b}); found != hits_.end()) return &found->second;
    if (const auto other = hits_.find({b, a}); other != hits_.end()) {
        return &hits_.emplace(std::pair{a, b}, swapped(other->second)).first->second;
    }
    auto hits = intersect(imprints_[a].pcurve, imprints_[b].pcurve);
    if (!hits) return std::unexpected(hits.error());
    return &hits_.emplace(std::pair{a, b}, std::move(*hits)).first->second;
}

geometry::dim2::intersections::CurveIntersectionOptions2 imprint_intersection_options() {
    geometry::dim2::intersections::CurveIntersectionOptions2 options;
    options.linear_tolerance = 1e-9;
    options.step_tolerance = 1e-10;
    options.box_margin = 1e-9;
    options.max_depth = 32;
    options.min_piece_size = 1e-8;
    options.max_newton_iterations = 48;
    return options;
}

std::expected<std::vector<std::vector<double>>, FaceImprintSplitError> imprint_split_parameters(
    std::span<const FaceImprint> imprints, double join) {
    ImprintPairHits hits(imprints);
    return imprint_split_parameters(imprints, hits, join);
}

std::expected<std::vector<std::vector<double>>, FaceImprintSplitError> imprint_split_parameters(
    std::span<const FaceImprint> imprints, ImprintPairHits& pair_hits, double join) {
    std::vector<std::vector<double>> parameters(imprints.size(), std::vector<double>{0.0, 1.0});
    std::vector<std::optional<Box2>> boxes;
    boxes.reserve(imprints.size());
    for (const auto& imprint : imprints) boxes.push_back(control_box(imprint.pcurve));
    for (std::size_t i = 0; i < imprints.size(); ++i) {
        for (std::size_t j = i + 1; j < imprints.size(); ++j) {
            if (lie_apart(boxes[i], boxes[j])) continue;
            const auto hits = pair_hits.of(i, j);
            if (!hits) return std::unexpected(hits.error());
            for (const auto& hit : (*hits)->intersections) {
                if (const auto* found = hit.get_if<CurveIntersection2::Point>()) {
                    const auto in_chart = at_shared_end(*found, imprints[i].pcurve, imprints[j].pcurve, join);
                    const auto point = at_shared_end_in_space(in_chart, imprints[i], imprints[j]);
                    parameters[i].push_back(point.t_a);
                    parameters[j].push_back(point.t_b);
                } else if (const auto* overlap = hit.get_if<CurveIntersection2::Overlap>()) {
                    if (parts_in_space(*overlap, imprints[i], imprints[j])) continue;
                    parameters[i].push_back(overlap->range_a.start);
                    parameters[i].push_back(overlap->range_a.end);
                    parameters[j].push_back(overlap->range_b.start);
                    parameters[j].push_back(overlap->range_b.end);
                }
            }
        }
    }
    for (auto& list : parameters) list = thinned(std::move(list));
    return parameters;
}

CollapsedRows CollapsedRows::of(const geometry::dim3::Surface& surface) {
    return {surface.degenerate_rows(geometry::dim2::Axis2::U), surface.degenerate_rows(geometry::dim2::Axis2::V)};
}

std::optional<std::size_t> CollapsedRows::row_of(Point2 uv) const {
    for (std::size_t k = 0; k < u.size(); ++k) {
        if (std::abs(uv.x - u[k]) <= imprint_tolerance) return k;
    }
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (std::abs(uv.y - v[k]) <= imprint_tolerance) return u.size() + k;
    }
    return std::nullopt;
}

bool CollapsedRows::closes(const FaceImprint& imprint) const {
    if (imprint.is_closed()) return true;
    const auto row = row_of(imprint.pcurve.point_at(0.0));
    return row && row == row_of(imprint.pcurve.point_at(1.0));
}

std::expected<FaceImprintGraph, FaceImprintSplitError> build_imprint_graph(
    std::span<const FaceImprint> imprints, std::span<const std::vector<double>> parameters, const CollapsedRows& rows) {
    ImprintPairHits hits(imprints);
    return build_imprint_graph(imprints, parameters, rows, hits);
}

std::expected<FaceImprintGraph, FaceImprintSplitError> build_imprint_graph(
    std::span<const FaceImprint> imprints, std::span<const std::vector<double>> parameters, const CollapsedRows& rows,
    ImprintPairHits& pair_hits) {
    VOREL_CHECK(parameters.size() == imprints.size(), "every imprint must have its split parameters");
    FaceImprintGraph graph;
    PiecesBetween pieces_between;
    NodeIndex index(graph.nodes, rows);
    for (std::size_t i = 0; i < imprints.size(); ++i) {
        const auto& pcurve = imprints[i].pcurve;
        const auto& list = parameters[i];
        std::vector<ImprintGraphPiece> kept;
        // The start of a run of pieces that shrank onto one node, such as a
        // touch found right beside an end the imprint shares with the next
        // imprint of its chain: the run joins the piece beside it, so that the
        // pieces still reach the imprint's ends.
        std::optional<double> shrunk_from;
        for (std::size_t k = 0; k + 1 < list.size(); ++k) {
            const double t0 = shrunk_from.value_or(list[k]);
            const double t1 = list[k + 1];
            if (std::abs(t1 - t0) <= imprint_tolerance) continue;
            const std::size_t a = index.node_at(pcurve.point_at(t0));
            const std::size_t b = index.node_at(pcurve.point_at(t1));
            if (a == b) {
                const bool shrunk = geometry::distance(pcurve.point_at(0.5 * (t0 + t1)), graph.nodes[a]) <=
                                    imprint_tolerance;
                shrunk_from = shrunk ? std::optional(t0) : std::nullopt;
                continue;
            }
            shrunk_from.reset();
            kept.push_back({t0, t1, a, b, i});
        }
        if (shrunk_from && !kept.empty() && kept.back().t1 == *shrunk_from) kept.back().t1 = list.back();
        for (const auto& piece : kept) {
            const auto added = add_piece(graph, pieces_between, pair_hits, piece);
            if (!added) return std::unexpected(added.error());
        }
    }
    return graph;
}

}  // namespace vorel::builders::faces
