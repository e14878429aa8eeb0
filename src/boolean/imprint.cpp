#include "boolean/imprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "boolean/edge_cuts.h"
#include "boolean/imprint_sections.h"
#include "boolean/operand.h"
#include "boolean/turns.h"
#include "builders/faces/imprint_graph.h"
#include "builders/faces/imprint_joins.h"
#include "builders/faces/imprints.h"
#include "builders/faces/support.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;

// An edge along a span with its place there.
struct Crossing {
    double order_key = 0.0;
    EdgeKey edge;
};

// Per span of the noded network, the edges along it on each side.
using Crossings = std::map<IntersectionSpanId, std::array<std::vector<Crossing>, 2>>;

using FaceSplits = std::unordered_map<FaceKey, std::vector<FaceKey>>;

// The pair's tolerances: mm for distances, a slack on parameters and on
// normalised positions.
struct PlanTolerances {
    double length = 0.0;
    double parameter = 0.0;
};

// The keys of both cell lists, each once, in key order.
template <class Key>
std::set<Key> keys_of_both(const std::vector<Key>& first, const std::vector<Key>& second) {
    std::set<Key> keys(first.begin(), first.end());
    keys.insert(second.begin(), second.end());
    return keys;
}

// Every current edge of the pair, in key order, cut at the events on it;
// per edge its pieces, itself first.
std::expected<EdgeSplits, BooleanError> cut_edges_at_events(model::edit::ModelEdit& edit, const CellIntersections& plan,
                                                            const PlanTolerances& tolerances) {
    auto split_points = event_split_points(plan.network);
    // Every edge's points are ordered before the first cut: cutting an edge
    // leaves the curve and the end vertices of every other edge as they were,
    // and the model is read in one state.
    const auto edges = keys_of_both(plan.cells[0].edges, plan.cells[1].edges);
    std::vector<std::vector<Point3>> ordered;
    ordered.reserve(edges.size());
    for (const EdgeKey edge : edges) {
        const auto* attr = edit.model().edges().get(edge);
        if (attr == nullptr) return std::unexpected(BooleanError::UnregisteredOperand{BooleanOperand::of(edge)});
        std::vector<Point3> points;
        if (const auto found = split_points.find(edge); found != split_points.end()) {
            const auto interval = model::views::EdgeCore(edit.model(), edge, attr->dart).parameter_interval();
            points = ordered_split_points(attr->curve, interval, found->second, tolerances.length);
        }
        ordered.push_back(std::move(points));
    }
    EdgeSplits splits;
    std::size_t k = 0;
    for (const EdgeKey edge : edges) {
        const auto& points = ordered[k++];
        auto pieces = split_edge_at_points(edit, edge, points, tolerances.length, tolerances.parameter);
        if (!pieces) return std::unexpected(std::move(pieces.error()));
        splits.insert_or_assign(edge, std::move(*pieces));
    }
    return splits;
}

// `current` cut at position `x` along the imprint, its pcurves taken to
// pass the cut within `length` (mm); the part after the cut.
std::expected<EdgeKey, BooleanError> cut_section_at(model::edit::ModelEdit& edit, const faces::FaceImprint& imprint,
                                                    EdgeKey current, double x, double length) {
    const auto& c = imprint.curve;
    const Point3 q = c.curve.point_at(c.interval.at(geometry::NormalizedParam{x}).value);
    const auto* attr = edit.model().edges().get(current);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const model::views::EdgeCore view(edit.model(), current, attr->dart);
    const auto trimmed = view.trimmed_curve();
    const double a = trimmed.interval.start.value;
    const double b = trimmed.interval.end.value;
    double t = trimmed.curve.parameter_at(q);
    if (trimmed.curve.is<geometry::dim3::Circle>() || trimmed.curve.is<geometry::dim3::Ellipse>()) {
        t = nearest_turn_to(t, a + (b - a) * 0.5);
    }
    const double s = b == a ? 0.0 : (t - a) / (b - a);
    const auto faces = view.faces();
    VOREL_CHECK(!faces.empty(), "a marked edge has a corner");
    auto made = split_boundary_edge_at(edit, faces.front().key(), current, s, length);
    if (!made) return std::unexpected(std::move(made.error()));
    return made->value_or(current);
}

// The point of `imprint` at its normalised position `x`.
Point3 imprint_point_at(const faces::FaceImprint& imprint, double x) {
    const auto& c = imprint.curve;
    return c.curve.point_at(c.interval.at(geometry::NormalizedParam{x}).value);
}

// `positions` less the inner ones that bound a part no span piece holds
// whose ends and middle lie within `length` (mm) of its start: the noding
// dropped that piece as vanished (a section that ends a few tolerances
// past another event, the two events merged), so the part joins its
// neighbour instead of becoming an edge shorter than the tolerance.
std::vector<double> without_vanished_parts(std::vector<double> positions, const SpanImprint& imprint, double length,
                                           double parameter_slack) {
    const auto vanished = [&](double x0, double x1) {
        if (attribute_section(x0, x1, imprint, parameter_slack)) return false;
        const Point3 start = imprint_point_at(imprint.face_imprint, x0);
        return geometry::distance(imprint_point_at(imprint.face_imprint, x1), start) <= length &&
               geometry::distance(imprint_point_at(imprint.face_imprint, 0.5 * (x0 + x1)), start) <= length;
    };
    for (std::size_t k = 0; positions.size() > 2 && k + 1 < positions.size();) {
        if (!vanished(positions[k], positions[k + 1])) {
            ++k;
            continue;
        }
        const std::size_t inner = k + 2 < positions.size() ? k + 1 : k;
        positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(inner));
        k = inner == 0 ? 0 : inner - 1;
    }
    return positions;
}

// Whether `edge` runs through `p` within `length` (mm).
bool edge_holds(const model::Model& model, EdgeKey edge, const Point3& p, double length) {
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    return model::views::EdgeCore(model, edge, attr->dart).trimmed_curve().contains(p, length);
}

// Whether `p` lies within `length` (mm) of a vertex of `edge`.
bool is_at_vertex_of(const model::Model& model, EdgeKey edge, const Point3& p, double length) {
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const auto vertices = model::views::EdgeCore(model, edge, attr->dart).vertices();
    return std::ranges::any_of(vertices, [&](const model::views::Vertex& vertex) {
        const auto* at = model.vertices().get(vertex.key());
        VOREL_CHECK(at != nullptr, "vertex key should be in map");
        return geometry::distance(at->point, p) <= length;
    });
}

// The edge of the section that runs through `p`, a point of the section
// away from the walk's cuts: `current` when it does, else a piece of it
// beside one of its vertices. A section that another imprint of the face
// ends on (a T where a section leaves the other operand's face across an
// edge that lies on this face) is cut there by the face's split, after its
// edge was recorded whole: the walk then meets that cut made already.
EdgeKey section_edge_through(const model::Model& model, EdgeKey current, const Point3& p, double length) {
    if (edge_holds(model, current, p, length)) return current;
    const auto* attr = model.edges().get(current);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    for (const auto& vertex : model::views::EdgeCore(model, current, attr->dart).vertices()) {
        for (const auto& edge : vertex.edges()) {
            const EdgeKey key = edge.core().key();
            if (key != current && edge_holds(model, key, p, length)) return key;
        }
    }
    return current;
}

// The walk's edge once the section has a vertex where the walk starts at
// position `x`. A closed imprint edge without a vertex would only receive
// one at its first cut and stay whole, leaving one edge on two spans; so
// would the edge across the start of a closed imprint that the face's split
// cut only where other imprints meet it (a ball's circle 1e-9 mm inside a
// rim, cut where the sections of the rim's wall end on it, or a rim whose
// start is the other operand's vertex), while the edges of the other side
// end there. That edge is cut at the start first, so that
// every cut of the walk separates a part; `current` where the section
// already has a vertex there or no edge beside `current` runs through it.
std::expected<EdgeKey, BooleanError> cut_at_walk_start(model::edit::ModelEdit& edit, const faces::FaceImprint& imprint,
                                                       EdgeKey current, double x, double length) {
    const Point3 start = imprint_point_at(imprint, x);
    const EdgeKey through = section_edge_through(edit.model(), current, start, length);
    if (!edge_holds(edit.model(), through, start, length) || is_at_vertex_of(edit.model(), through, start, length)) {
        return current;
    }
    return cut_section_at(edit, imprint, through, x, length);
}

// Walks one new imprint edge from s0 to s1, cutting it where its span
// pieces meet, and records each part on its span.
std::expected<void, BooleanError> walk_section(model::edit::ModelEdit& edit, const SpanImprint& imprint,
                                               const faces::FaceImprintSection& section,
                                               const PlanTolerances& tolerances, Crossings& crossings) {
    const auto positions = without_vanished_parts(section_positions(section.range.first, section.range.second,
                                                                    imprint.refinement, tolerances.parameter),
                                                  imprint, tolerances.length, tolerances.parameter);
    std::vector<std::pair<IntersectionSpanId, Crossing>> noted;
    EdgeKey current = section.edge;
    if (positions.size() > 2) {
        auto placed = cut_at_walk_start(edit, imprint.face_imprint, current, positions.front(), tolerances.length);
        if (!placed) return std::unexpected(std::move(placed.error()));
        current = *placed;
    }
    for (std::size_t k = 0; k + 1 < positions.size(); ++k) {
        const auto part = attribute_section(positions[k], positions[k + 1], imprint, tolerances.parameter);
        if (!part) return std::unexpected(part.error());
        const Point3 middle = imprint_point_at(imprint.face_imprint, 0.5 * (positions[k] + positions[k + 1]));
        current = section_edge_through(edit.model(), current, middle, tolerances.length);
        noted.emplace_back(part->span, Crossing{part->order_key, current});
        if (k + 2 < positions.size()) {
            // The face's split may have cut the edge there already: the
            // edge then ends there and the next part lies beyond it.
            const Point3 at = imprint_point_at(imprint.face_imprint, positions[k + 1]);
            const Point3 next_middle = imprint_point_at(imprint.face_imprint,
                                                        0.5 * (positions[k + 1] + positions[k + 2]));
            if (is_at_vertex_of(edit.model(), current, at, tolerances.length) &&
                !edge_holds(edit.model(), current, next_middle, tolerances.length)) {
                continue;
            }
            auto next = cut_section_at(edit, imprint.face_imprint, current, positions[k + 1], tolerances.length);
            if (!next) return std::unexpected(std::move(next.error()));
            current = *next;
        }
    }
    const std::size_t side = imprint.side ? 1 : 0;
    for (const auto& [span, crossing] : noted) crossings[span][side].push_back(crossing);
    return {};
}

// Whether the plan imprints anything on `face`.
bool has_imprints(const CellIntersections& plan, FaceKey face) {
    const auto found = plan.span_imprints.find(face);
    return found != plan.span_imprints.end() && !found->second.empty();
}

// The start and the end of an imprint.
std::array<Point3, 2> imprint_ends(const faces::FaceImprint& imprint) {
    const auto& c = imprint.curve;
    return {c.curve.point_at(c.interval.start.value), c.curve.point_at(c.interval.end.value)};
}

// Whether every piece of the imprint's span in the noded network runs along
// an edge of the other operand.
bool runs_along_other_edge(const IntersectionNetwork& network, const SpanImprint& imprint) {
    if (imprint.refinement.empty()) return false;
    return std::ranges::all_of(imprint.refinement, [&](const SpanRefinement& piece) {
        VOREL_CHECK(piece.span.index < network.spans.size(), "a refinement should name a noded span");
        return std::ranges::any_of(network.spans[piece.span.index].uses, [&](const IntersectionSpanUse& use) {
            const auto* edge = use.get_if<IntersectionSpanUse::Edge>();
            return edge != nullptr && edge->side != imprint.side;
        });
    });
}

// Whether `p` lies within `length` of a boundary edge of `face`.
bool is_on_boundary(const model::views::Face& face, const Point3& p, double length) {
    return std::ranges::any_of(face.edges(),
                               [&](const auto& edge) { return edge.core().trimmed_curve().contains(p, length); });
}

// The imprints of `face` without the spurs of the other operand's edges:
// repeatedly, an open imprint along an edge of the other operand with an end
// that meets neither the face's boundary nor another imprint's end. There
// the other operand's surface does not cross the face: the edge only lies
// on it (both its faces on one side) or pierces it where the cuts across
// its faces meet, so the spur has the same side of the other operand on both
// of its sides and divides nothing. Spurs of face crossings are kept: a
// tiny section near a corner is one, and bounds a piece.
std::vector<SpanImprint> bounding_imprints(const model::Model& model, const IntersectionNetwork& network, FaceKey key,
                                           std::vector<SpanImprint> imprints, double length) {
    const model::views::Face face(model, key, false);
    for (bool dropped = true; dropped;) {
        std::vector<std::array<Point3, 2>> ends;
        ends.reserve(imprints.size());
        for (const auto& imprint : imprints) ends.push_back(imprint_ends(imprint.face_imprint));
        const auto meets_another = [&](std::size_t k, const Point3& p) {
            for (std::size_t j = 0; j < ends.size(); ++j) {
                if (j == k) continue;
                if (geometry::distance(ends[j][0], p) <= length || geometry::distance(ends[j][1], p) <= length) {
                    return true;
                }
            }
            return false;
        };
        const auto is_spur = [&](std::size_t k) {
            if (geometry::distance(ends[k][0], ends[k][1]) <= length) return false;
            if (!runs_along_other_edge(network, imprints[k])) return false;
            return std::ranges::any_of(ends[k], [&](const Point3& p) {
                return !meets_another(k, p) && !is_on_boundary(face, p, length);
            });
        };
        std::vector<SpanImprint> kept;
        kept.reserve(imprints.size());
        for (std::size_t k = 0; k < imprints.size(); ++k) {
            if (!is_spur(k)) kept.push_back(std::move(imprints[k]));
        }
        dropped = kept.size() < imprints.size();
        imprints = std::move(kept);
    }
    return imprints;
}

// Whether every noded piece of `imprint` is a piece of `other` as well.
bool runs_within(const SpanImprint& imprint, const SpanImprint& other) {
    return !imprint.refinement.empty() && std::ranges::all_of(imprint.refinement, [&](const SpanRefinement& piece) {
        return std::ranges::any_of(other.refinement,
                                   [&](const SpanRefinement& held) { return held.span == piece.span; });
    });
}

// The imprints of a face less each one whose noded pieces another of them
// runs along whole (of two that run along each other, the later one). The
// face would be cut twice along those pieces: a closed section laid on the
// boundary of the other operand's face over part of its turn comes back on
// this face as the curve of that boundary edge, as well as whole on its
// own, and the split cannot realise the two on one curve.
std::vector<SpanImprint> without_retraced_imprints(std::vector<SpanImprint> imprints) {
    std::vector<SpanImprint> kept;
    kept.reserve(imprints.size());
    for (std::size_t k = 0; k < imprints.size(); ++k) {
        bool retraced = false;
        for (std::size_t j = 0; j < imprints.size() && !retraced; ++j) {
            if (j == k || !runs_within(imprints[k], imprints[j])) continue;
            retraced = j < k || !runs_within(imprints[j], imprints[k]);
        }
        if (!retraced) kept.push_back(std::move(imprints[k]));
    }
    return kept;
}

// The event at the start of a noded piece of an imprint (its end, when
// `at_end`), along the imprint.
std::size_t piece_event(const IntersectionNetwork& network, const SpanRefinement& piece, bool at_end) {
    VOREL_CHECK(piece.span.index < network.spans.size(), "a refinement should name a noded span");
    const auto& span = network.spans[piece.span.index];
    return at_end != piece.reversed ? span.end : span.start;
}

// The event at the start of the imprint (its end, when `at_end`): that of
// its first (last) noded piece; none without pieces.
std::optional<std::size_t> imprint_end_event(const IntersectionNetwork& network, const SpanImprint& imprint,
                                             bool at_end) {
    if (imprint.refinement.empty()) return std::nullopt;
    return piece_event(network, at_end ? imprint.refinement.back() : imprint.refinement.front(), at_end);
}

// Whether the event is a tangential one on an edge (an edge touching the
// other solid's face) that lies on `face` of `side`.
bool is_edge_touch_on(const IntersectionEvent& event, FaceKey face, bool side) {
    if (!event.tangential) return false;
    const auto on_edge = [](const IntersectionEventUse& use) { return use.cell.is<EdgeKey>(); };
    const auto on_face = [&](const IntersectionEventUse& use) {
        const auto* key = use.cell.get_if<FaceKey>();
        return key != nullptr && *key == face && use.side == side;
    };
    return std::ranges::any_of(event.uses, on_edge) && std::ranges::any_of(event.uses, on_face);
}

// Whether the event lies on an edge of the operand on `side`.
bool has_edge_of_side(const IntersectionEvent& event, bool side) {
    return std::ranges::any_of(event.uses, [&](const IntersectionEventUse& use) {
        return use.cell.is<EdgeKey>() && use.side == side;
    });
}

// The piece of `imprint` between the normalised positions `a` and `b`, its
// refinement entries within them mapped onto the piece.
SpanImprint imprint_piece(const SpanImprint& imprint, double a, double b) {
    SpanImprint piece{imprint.face_imprint.trimmed(a, b), {}, imprint.span, imprint.side};
    for (const auto& entry : imprint.refinement) {
        if (entry.start < a || entry.end > b) continue;
        piece.refinement.push_back(
            {entry.span, (entry.start - a) / (b - a), (entry.end - a) / (b - a), entry.reversed});
    }
    return piece;
}

// Whether the imprint's point at normalised position `x` lies outside the
// face's trim by more than twice the imprint tolerance: nearer, the section
// passes the edge within its rounding, and the face's split places it.
bool leaves_face_at(const model::views::FaceTrimDomain& domain, const SpanImprint& imprint, double x) {
    const auto side = domain.classify(imprint.face_imprint.pcurve.point_at(x));
    const auto* outside = side.get_if<model::views::TrimClassification::Outside>();
    return outside != nullptr && outside->distance > 2.0 * faces::imprint_tolerance;
}

// The imprints of `face` each cut where it passes the touch of an edge of
// its own operand with the other's face, between two of its noded pieces,
// outside the face. There the edge dips into the other solid's face by less
// than the tolerance: the section runs within the tolerance of the touch,
// where the edge is cut, but crosses the edge twice either side of it, a
// few 1e-4 mm apart. Cut there, each part ends at the touch and is moved
// onto it (see `end_at_edge_touches`), so that the section meets the edge
// at its one vertex there. Closed imprints stay whole, and so does a
// section that passes the touch inside the face or on its boundary.
std::vector<SpanImprint> cut_at_edge_touches(const model::Model& model, const IntersectionNetwork& network,
                                             FaceKey face, std::vector<SpanImprint> imprints) {
    std::optional<model::views::FaceTrimDomain> domain;
    const auto leaves_face = [&](const SpanImprint& imprint, double x) {
        if (!domain) {
            auto made = model::views::FaceTrimDomain::create(model.face_unchecked(face), faces::imprint_tolerance);
            if (!made) return false;
            domain = std::move(*made);
        }
        return leaves_face_at(*domain, imprint, x);
    };
    std::vector<SpanImprint> cut;
    cut.reserve(imprints.size());
    for (auto& imprint : imprints) {
        if (imprint.face_imprint.is_closed()) {
            cut.push_back(std::move(imprint));
            continue;
        }
        double from = 0.0;
        const auto& pieces = imprint.refinement;
        for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
            const double at = pieces[k].end;
            if (at != pieces[k + 1].start || !(at > from) || !(at < 1.0)) continue;
            const auto& event = network.events[piece_event(network, pieces[k], true)];
            if (!is_edge_touch_on(event, face, imprint.side) || !has_edge_of_side(event, imprint.side)) continue;
            if (!leaves_face(imprint, at)) continue;
            cut.push_back(imprint_piece(imprint, from, at));
            from = at;
        }
        cut.push_back(from == 0.0 ? std::move(imprint) : imprint_piece(imprint, from, 1.0));
    }
    return cut;
}

// `target` kept where `end` lies along the collapsed row (a ball's pole) that
// `target` lies on: every point of the row is the one point it collapses
// to, so a touch at a pole says nothing of where along the row a section
// ends, and moving the end along the row would bend the section (a meridian
// line through the pole would become a slanted line across the chart).
geometry::Point2 along_row_from(const faces::CollapsedRows& rows, geometry::Point2 target, geometry::Point2 end) {
    for (const double row : rows.v) {
        if (std::abs(target.y - row) <= faces::imprint_tolerance) return {end.x, row};
    }
    for (const double row : rows.u) {
        if (std::abs(target.x - row) <= faces::imprint_tolerance) return {row, end.y};
    }
    return target;
}

// The vertex of a piece of `edge` (pieces in `splits`) nearest `point`,
// within `length` (mm) of it; none where no vertex is that near.
std::optional<topology::VertexKey> edge_vertex_near(const model::Model& model, const EdgeSplits& splits, EdgeKey edge,
                                                    const Point3& point, double length) {
    const auto found = splits.find(edge);
    if (found == splits.end()) return std::nullopt;
    std::optional<topology::VertexKey> nearest;
    double nearest_distance = length;
    for (const EdgeKey piece : found->second) {
        const auto* attr = model.edges().get(piece);
        VOREL_CHECK(attr != nullptr, "edge key should be in map");
        for (const auto& vertex : model::views::EdgeCore(model, piece, attr->dart).vertices()) {
            const auto* at = model.vertices().get(vertex.key());
            VOREL_CHECK(at != nullptr, "vertex key should be in map");
            const double d = geometry::distance(at->point, point);
            if (d <= nearest_distance) {
                nearest = vertex.key();
                nearest_distance = d;
            }
        }
    }
    return nearest;
}

// Moves the vertex where an edge of the operand on `side` was cut at its
// touch `event` with the other solid's face (see `event_split_points`),
// within `length` (mm) of the touch, onto `point`; nothing where no such
// edge was cut there.
void move_touch_vertex_onto(model::edit::ModelEdit& edit, const EdgeSplits& splits, const IntersectionEvent& event,
                            bool side, const Point3& point, double length) {
    for (const auto& use : event.uses) {
        const auto* edge = use.cell.get_if<EdgeKey>();
        if (edge == nullptr || use.side != side) continue;
        const auto vertex = edge_vertex_near(edit.model(), splits, *edge, event.point, length);
        if (!vertex) continue;
        auto* attr = edit.model().edit_vertices().get(*vertex);
        VOREL_CHECK(attr != nullptr, "vertex key should be in map");
        attr->point = point;
        return;
    }
}

// The imprints `curves` of `face` (those of `imprints`) with every end at an
// edge's touch moved onto the touch. Each section that ends there stops at
// its own point nearest to it, and where the edge dips into the other
// solid's face by less than the tolerance those points lie up to a few
// tolerances apart and off the edge: moved onto the touch, the sections meet
// at one point, where the edge is cut (see `event_split_points`). Where the
// edge is one of the face's own operand's, the vertex of its cut moves onto
// the face's point at the touch, where the sections end: the edge is cut at
// its own point nearest the touch, which lies off the sections' ends by up
// to half its dip into the other face and off the face by its fit (5e-9
// and 4e-9 mm where a hole's exit dips 1e-8 below a plane). Left apart,
// the exit's vertex and the ends of the circle that the plane cuts from the
// wall would be two points a few 1e-9 mm apart, the exit crossing the
// circle between them in the wall's chart, where no mesh of the wall could
// join them. Moving the circle's ends onto the exit's vertex instead would
// tilt the circle's pcurves all along by the dip.
std::expected<void, BooleanError> end_at_edge_touches(model::edit::ModelEdit& edit, const IntersectionNetwork& network,
                                                      const EdgeSplits& splits, FaceKey face,
                                                      std::span<const SpanImprint> imprints, double length,
                                                      std::vector<faces::FaceImprint>& curves) {
    const model::Model& model = edit.model();
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "an imprinted face should be in the model");
    const auto rows = faces::CollapsedRows::of(attr->surface);
    for (std::size_t k = 0; k < imprints.size(); ++k) {
        for (const bool at_end : {false, true}) {
            const auto event = imprint_end_event(network, imprints[k], at_end);
            if (!event) continue;
            if (!is_edge_touch_on(network.events[*event], face, imprints[k].side)) continue;
            const auto& pcurve = curves[k].pcurve;
            const geometry::Point2 end = pcurve.point_at(at_end ? 1.0 : 0.0);
            // An end on a collapsed row within the tolerance of the touch is
            // at the touch already, wherever along the row it lies.
            if (rows.row_of(end) &&
                geometry::distance(attr->surface.point_at(end.x, end.y), network.events[*event].point) <= length) {
                continue;
            }
            const auto touch = attr->surface.param_near(network.events[*event].point, end, length);
            if (!touch) continue;
            const geometry::Point2 target = along_row_from(rows, faces::periodic_image_near(attr->surface, *touch, end),
                                                           end);
            move_touch_vertex_onto(edit, splits, network.events[*event], imprints[k].side,
                                   attr->surface.point_at(target.x, target.y), length);
            if (!(geometry::distance(target, end) > faces::imprint_tolerance)) continue;
            auto moved = faces::pcurve_with_end_at(pcurve, at_end, target);
            if (!moved) {
                return std::unexpected(BooleanError::FaceImprintFailed{
                    Owned<faces::FaceImprintSplitError>::make(std::move(moved.error()))});
            }
            curves[k].pcurve = std::move(*moved);
        }
    }
    return {};
}

// How many tolerances from an edge's touch the end of a section that does
// not end there makes the touch unclear.
constexpr double touch_clearance = 100.0;

// Whether some imprint of `face` ends at an edge's touch and every end of
// them that does not lies farther than `touch_clearance` tolerances from it.
// The sections that end there only touch each other there, within the
// tolerance, though they may cross beside it; a section that ends near the
// touch but apart from it (one that passes the edge farther off than the
// tolerance) bounds a sliver there that their crossings keep.
bool ends_at_clear_touches(const IntersectionNetwork& network, FaceKey face, std::span<const SpanImprint> imprints,
                           double length) {
    std::vector<Point3> touches;
    std::vector<Point3> others;
    for (const auto& imprint : imprints) {
        for (const bool at_end : {false, true}) {
            const auto event = imprint_end_event(network, imprint, at_end);
            if (!event) continue;
            const auto& at = network.events[*event];
            (is_edge_touch_on(at, face, imprint.side) ? touches : others).push_back(at.point);
        }
    }
    return !touches.empty() && std::ranges::all_of(touches, [&](const Point3& touch) {
        return std::ranges::none_of(others, [&](const Point3& other) {
            return geometry::distance(touch, other) <= touch_clearance * length;
        });
    });
}

// Imprints `face` with its span imprints and records what the imprinting
// left: the faces in the face splits, the new edges in the crossings.
std::expected<void, BooleanError> imprint_face(model::edit::ModelEdit& edit, const CellIntersections& plan,
                                               const EdgeSplits& splits, FaceKey face, const PlanTolerances& tolerances,
                                               FaceSplits& face_splits, Crossings& crossings) {
    std::vector<SpanImprint> imprints;
    if (const auto found = plan.span_imprints.find(face); found != plan.span_imprints.end()) {
        imprints = without_retraced_imprints(
            bounding_imprints(edit.model(), plan.network, face, found->second, tolerances.length));
        imprints = cut_at_edge_touches(edit.model(), plan.network, face, std::move(imprints));
    }
    std::vector<faces::FaceImprint> curves;
    curves.reserve(imprints.size());
    for (const auto& imprint : imprints) curves.push_back(imprint.face_imprint.clone());
    if (auto noded = end_at_edge_touches(edit, plan.network, splits, face, imprints, tolerances.length, curves);
        !noded) {
        return noded;
    }

    const bool join_crossings = ends_at_clear_touches(plan.network, face, imprints, tolerances.length);
    auto records = faces::split_face_by_imprints_edit(edit, face, curves, tolerances.length, join_crossings);
    if (!records) {
        return std::unexpected(
            BooleanError::FaceImprintFailed{Owned<faces::FaceImprintSplitError>::make(std::move(records.error()))});
    }
    std::vector<FaceKey> pieces = {face};
    for (const auto& record : *records) {
        pieces.push_back(record.face);
        pieces.push_back(record.new_face);
        for (const auto& section : record.sections) {
            VOREL_CHECK(section.imprint < imprints.size(), "imprint index should be in the list");
            if (auto walked = walk_section(edit, imprints[section.imprint], section, tolerances, crossings); !walked) {
                return walked;
            }
        }
    }
    std::ranges::sort(pieces, {}, [](FaceKey key) { return key.word(); });
    const auto [first, last] = std::ranges::unique(pieces);
    pieces.erase(first, last);
    face_splits.insert_or_assign(face, std::move(pieces));
    return {};
}

// Each side's crossings sorted by order key, then by the edge key's 64-bit
// form, an edge repeated next to itself kept once.
std::map<IntersectionSpanId, std::array<std::vector<EdgeKey>, 2>> span_edges_of(Crossings crossings) {
    std::map<IntersectionSpanId, std::array<std::vector<EdgeKey>, 2>> span_edges;
    for (auto& [span, sides] : crossings) {
        auto& out = span_edges[span];
        for (std::size_t side = 0; side < 2; ++side) {
            auto& list = sides[side];
            std::ranges::sort(list, [](const Crossing& a, const Crossing& b) {
                const auto by_key = std::strong_order(a.order_key, b.order_key);
                return by_key != 0 ? by_key < 0 : a.edge.word() < b.edge.word();
            });
            for (const auto& crossing : list) {
                if (out[side].empty() || out[side].back() != crossing.edge) out[side].push_back(crossing.edge);
            }
        }
    }
    return span_edges;
}

}  // namespace

std::expected<void, BooleanError> revalidate_plan_operand(const model::Model& model, const BooleanOperand& operand) {
    const auto cells = operand_cells(model, operand);
    if (cells) return {};
    if (cells.error().is<BooleanError::UnregisteredOperand>()) {
        return std::unexpected(BooleanError::StaleSplitPlan{operand});
    }
    return std::unexpected(cells.error());
}

std::expected<SplitOutcome, BooleanError> apply_boolean_splits_edit(model::edit::ModelEdit& edit,
                                                                    CellIntersections plan) {
    for (const auto& operand : plan.operands) {
        if (auto valid = revalidate_plan_operand(edit.model(), operand); !valid) {
            return std::unexpected(std::move(valid.error()));
        }
    }
    return apply_fresh_boolean_splits_edit(edit, std::move(plan));
}

std::expected<SplitOutcome, BooleanError> apply_fresh_boolean_splits_edit(model::edit::ModelEdit& edit,
                                                                          CellIntersections plan) {
    const PlanTolerances tolerances{plan.options.intersection.linear_tolerance,
                                    plan.options.intersection.step_tolerance};

    auto edge_splits = cut_edges_at_events(edit, plan, tolerances);
    if (!edge_splits) return std::unexpected(std::move(edge_splits.error()));

    Crossings crossings;
    const auto along = edges_along_spans(edit.model(), plan.network, *edge_splits, tolerances.length);
    for (std::size_t k = 0; k < plan.network.spans.size(); ++k) {
        const auto found = along.find(k);
        if (found == along.end()) continue;
        for (std::size_t side = 0; side < 2; ++side) {
            for (const EdgeKey edge : found->second[side])
                crossings[IntersectionSpanId{k}][side].push_back({0.0, edge});
        }
    }

    // The faces without imprints come first: their imprinting only reads the
    // model, so they all read it in the one state the edge cuts left, before
    // the first face split makes the model rebuild what they read.
    FaceSplits face_splits;
    const auto faces = keys_of_both(plan.cells[0].faces, plan.cells[1].faces);
    for (const bool imprinted : {false, true}) {
        for (const FaceKey face : faces) {
            if (has_imprints(plan, face) != imprinted) continue;
            if (auto done = imprint_face(edit, plan, *edge_splits, face, tolerances, face_splits, crossings); !done) {
                return std::unexpected(std::move(done.error()));
            }
        }
    }

    SplitOutcome outcome{std::move(plan.diagnostics),
                         span_edges_of(std::move(crossings)),
                         {lineage_for(plan.cells[0], *edge_splits, face_splits),
                          lineage_for(plan.cells[1], *edge_splits, face_splits)}};
    return outcome;
}

}  // namespace vorel::builders::boolean
