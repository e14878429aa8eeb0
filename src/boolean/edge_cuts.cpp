#include "boolean/edge_cuts.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "boolean/turns.h"
#include "builders/edges/edge_split.h"
#include "builders/faces/face_edge_split_error.h"
#include "builders/faces/split.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;
using topology::EdgeKey;

bool is_conic(const geometry::dim3::Curve& curve) {
    return curve.is<geometry::dim3::Circle>() || curve.is<geometry::dim3::Ellipse>();
}

// The edges of the event's uses on `side` when it also lies on `face` there.
std::vector<EdgeKey> edges_beside(const IntersectionEvent& event, topology::FaceKey face, bool side) {
    const bool on_face = std::ranges::any_of(event.uses, [&](const IntersectionEventUse& use) {
        const auto* key = use.cell.get_if<topology::FaceKey>();
        return key != nullptr && *key == face && use.side == side;
    });
    std::vector<EdgeKey> edges;
    if (!on_face) return edges;
    for (const auto& use : event.uses) {
        const auto* key = use.cell.get_if<EdgeKey>();
        if (key != nullptr && use.side == side) edges.push_back(*key);
    }
    return edges;
}

// The (event, edge) pairs at which a span that is not a tangential imprint
// ends while running along the edge, or while running on a face that the
// event lies on together with the edge: a section that ends where an edge
// of its face touches the other solid ends on that edge, though its own end
// may lie off it by up to the tolerance (a wall that the edge dips into by
// less than that), so the edge is cut there rather than left whole beside
// the section's end.
std::set<std::pair<std::size_t, EdgeKey>> span_ends_on_edges(const IntersectionNetwork& network) {
    std::set<std::pair<std::size_t, EdgeKey>> ends;
    for (const auto& span : network.spans) {
        if (span.source == SpanSource::TangentialImprint) continue;
        for (const auto& use : span.uses) {
            if (const auto* on_edge = use.get_if<IntersectionSpanUse::Edge>()) {
                ends.emplace(span.start, on_edge->edge);
                ends.emplace(span.end, on_edge->edge);
            } else if (const auto* on_face = use.get_if<IntersectionSpanUse::Face>()) {
                for (const std::size_t e : {span.start, span.end}) {
                    for (const EdgeKey edge : edges_beside(network.events[e], on_face->face, on_face->side)) {
                        ends.emplace(e, edge);
                    }
                }
            }
        }
    }
    return ends;
}

// The view of a live edge; one the model no longer holds is none.
std::optional<model::views::EdgeCore> edge_view(const model::Model& model, EdgeKey edge) {
    const auto* attr = model.edges().get(edge);
    if (attr == nullptr) return std::nullopt;
    return model::views::EdgeCore(model, edge, attr->dart);
}

const geometry::dim3::Curve& edge_curve(const model::Model& model, EdgeKey edge) {
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    return attr->curve;
}

std::vector<Point3> vertex_points(const model::views::EdgeCore& view) {
    std::vector<Point3> points;
    for (const auto& vertex : view.vertices()) {
        const auto* attr = view.model().vertices().get(vertex.key());
        VOREL_CHECK(attr != nullptr, "vertex key should be in map");
        points.push_back(attr->point);
    }
    return points;
}

bool is_within(const Point3& a, const Point3& b, double tolerance) {
    return geometry::distance_squared(a, b) <= tolerance * tolerance;
}

bool is_near_any(const Point3& point, std::span<const Point3> points, double tolerance) {
    return std::ranges::any_of(points, [&](const Point3& p) { return is_within(point, p, tolerance); });
}

// The normalised position on a piece with parameter interval `interval`
// that `point` falls at, when the piece takes the point.
std::optional<double> taken_position(const model::views::EdgeCore& piece, const Point3& point, double tolerance,
                                     double parameter_slack) {
    const auto interval = piece.parameter_interval();
    const auto& curve = edge_curve(piece.model(), piece.key());
    const auto t = parameter_within(curve, point, interval.min(), interval.max());
    if (!t || *t < interval.min() - parameter_slack || *t > interval.max() + parameter_slack) return std::nullopt;
    if (is_near_any(curve.point_at(*t), vertex_points(piece), tolerance)) return std::nullopt;
    return interval.fraction_of(geometry::NativeParam{*t}).value;
}

// The new piece of a split, when it made one.
std::optional<EdgeKey> new_piece(const edges::EdgeSplit& split) {
    const auto* separated = split.get_if<edges::EdgeSplit::Separated>();
    return separated != nullptr ? std::optional(separated->new_edge) : std::nullopt;
}

// Cuts `piece` at normalised position `s` with the builder that fits it:
// the face-boundary split when faces bound it, the plain split otherwise.
std::expected<std::optional<EdgeKey>, BooleanError> cut_piece(model::edit::ModelEdit& edit,
                                                              const model::views::EdgeCore& piece, double s,
                                                              double tolerance) {
    const auto faces = piece.faces();
    if (!faces.empty()) return split_boundary_edge_at(edit, faces.front().key(), piece.key(), s, tolerance);
    auto split = edges::split_edge_edit(edit, piece.key(), s);
    if (!split) {
        return std::unexpected(
            BooleanError::EdgeSplitFailed{Owned<edges::EdgeSplitError>::make(std::move(split.error()))});
    }
    return new_piece(*split);
}

// Whether the ends of `piece` lie one at `a` and the other at `b`.
bool joins(const model::Model& model, EdgeKey piece, const Point3& a, const Point3& b, double tolerance) {
    const auto view = edge_view(model, piece);
    VOREL_CHECK(view.has_value(), "edge should be in the model");
    const auto ends = vertex_points(*view);
    if (ends.empty()) return false;
    const Point3& first = ends.front();
    const Point3& last = ends.back();
    return (is_within(first, a, tolerance) && is_within(last, b, tolerance)) ||
           (is_within(first, b, tolerance) && is_within(last, a, tolerance));
}

// The middle point of a trimmed curve's interval.
Point3 middle_point(const geometry::dim3::TrimmedCurve& curve) {
    const double t0 = curve.interval.start.value;
    return curve.curve.point_at(t0 + 0.5 * (curve.interval.end.value - t0));
}

// The piece of an edge that runs along `span_curve`: the one whose ends are
// the span's. Two pieces can share both ends (the two arcs of a circle cut
// at two points); the span's middle then tells them apart, lying on the
// piece that runs along it and away from the other.
std::optional<EdgeKey> piece_along(const model::Model& model, std::span<const EdgeKey> pieces,
                                   const geometry::dim3::TrimmedCurve& span_curve, double tolerance) {
    const Point3 start = span_curve.curve.point_at(span_curve.interval.start.value);
    const Point3 end = span_curve.curve.point_at(span_curve.interval.end.value);
    std::vector<EdgeKey> joining;
    for (const EdgeKey piece : pieces) {
        if (joins(model, piece, start, end, tolerance)) joining.push_back(piece);
    }
    if (joining.size() < 2) return joining.empty() ? std::nullopt : std::optional{joining.front()};
    const Point3 middle = middle_point(span_curve);
    return *std::ranges::min_element(joining, {}, [&](EdgeKey piece) {
        const auto view = edge_view(model, piece);
        VOREL_CHECK(view.has_value(), "edge should be in the model");
        return distance_squared(middle_point(view->trimmed_curve()), middle);
    });
}

}  // namespace

std::unordered_map<EdgeKey, std::vector<Point3>> event_split_points(const IntersectionNetwork& network) {
    const auto span_ends = span_ends_on_edges(network);
    std::unordered_map<EdgeKey, std::vector<Point3>> points;
    for (std::size_t e = 0; e < network.events.size(); ++e) {
        const auto& event = network.events[e];
        for (const auto& use : event.uses) {
            const auto* edge = use.cell.get_if<EdgeKey>();
            if (edge == nullptr) continue;
            if (!event.tangential || span_ends.contains({e, *edge})) {
                points[*edge].push_back(event.point);
            }
        }
    }
    return points;
}

std::expected<std::optional<EdgeKey>, BooleanError> split_boundary_edge_at(model::edit::ModelEdit& edit,
                                                                           topology::FaceKey face, EdgeKey edge,
                                                                           double s, double tolerance) {
    auto split = faces::split_face_edge_edit(edit, face, edge, s, tolerance);
    if (!split) {
        return std::unexpected(
            BooleanError::FaceBoundarySplitFailed{Owned<faces::FaceEdgeSplitError>::make(std::move(split.error()))});
    }
    return new_piece(*split);
}

std::optional<double> parameter_within(const geometry::dim3::Curve& curve, const Point3& point, double lo, double hi) {
    double t = curve.parameter_at(point);
    if (!std::isfinite(t) || !std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
    if (is_conic(curve)) t = angle_into(t, lo, hi);
    return t;
}

std::vector<Point3> ordered_split_points(const geometry::dim3::Curve& curve, const geometry::Interval& interval,
                                         const std::vector<Point3>& points, double tolerance) {
    std::vector<std::pair<double, Point3>> keyed;
    keyed.reserve(points.size());
    for (const auto& point : points) {
        const auto t = parameter_within(curve, point, interval.min(), interval.max());
        keyed.emplace_back(t.value_or(std::numeric_limits<double>::quiet_NaN()), point);
    }
    std::ranges::stable_sort(keyed,
                             [](const auto& a, const auto& b) { return std::strong_order(a.first, b.first) < 0; });
    std::vector<Point3> ordered;
    ordered.reserve(keyed.size());
    for (const auto& [t, point] : keyed) {
        if (!ordered.empty() && is_within(ordered.back(), point, tolerance)) continue;
        ordered.push_back(point);
    }
    return ordered;
}

std::expected<std::vector<EdgeKey>, BooleanError> split_edge_at_points(model::edit::ModelEdit& edit, EdgeKey edge,
                                                                       std::span<const Point3> points, double tolerance,
                                                                       double parameter_slack) {
    if (!edge_view(edit.model(), edge)) {
        return std::unexpected(BooleanError::UnregisteredOperand{BooleanOperand::of(edge)});
    }
    std::vector<EdgeKey> pieces = {edge};
    for (const auto& point : points) {
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const auto piece = edge_view(edit.model(), pieces[k]);
            VOREL_CHECK(piece.has_value(), "edge should be in the model");
            const auto s = taken_position(*piece, point, tolerance, parameter_slack);
            if (!s) continue;
            auto made = cut_piece(edit, *piece, *s, tolerance);
            if (!made) return std::unexpected(std::move(made.error()));
            if (*made) pieces.push_back(**made);
            break;
        }
    }
    return pieces;
}

std::unordered_map<std::size_t, std::array<std::vector<EdgeKey>, 2>> edges_along_spans(
    const model::Model& model, const IntersectionNetwork& network, const EdgeSplits& splits, double tolerance) {
    std::unordered_map<std::size_t, std::array<std::vector<EdgeKey>, 2>> along;
    for (std::size_t k = 0; k < network.spans.size(); ++k) {
        const auto& span = network.spans[k];
        for (const auto& use : span.uses) {
            const auto* on_edge = use.get_if<IntersectionSpanUse::Edge>();
            if (on_edge == nullptr) continue;
            const auto pieces = splits.find(on_edge->edge);
            if (pieces == splits.end()) continue;
            const auto found = piece_along(model, pieces->second, span.curve, tolerance);
            if (found) along[k][on_edge->side ? 1 : 0].push_back(*found);
        }
    }
    return along;
}

}  // namespace vorel::builders::boolean
