/*
 * Builds a network of intersection events (points) and spans (curve pieces) from separately found
 * pieces, so that points and curves met more than once end up as one entry carrying the uses of
 * every finding. A new span first records its end points as events, and the resulting event
 * indices then decide which held spans it may be merged with. Matching combines distance in space
 * with agreement of locations on shared cells, both under the builder's one tolerance. Once
 * recording is done, the builder is consumed by a final step that checks the links between spans
 * and events and hands over the network or the first defect. The free functions at the end
 * reverse, cut and evaluate span uses and answer questions about cells.
 */
#include "boolean/graph.h"

#include <algorithm>
#include <cmath>

#include "boolean/turns.h"
#include "geometry/dim3/curve.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;
using geometry::dim3::TrimmedCurve;

Point3 point_at_fraction(const TrimmedCurve& curve, double f) {
    return curve.curve.point_at(curve.interval.at(geometry::NormalizedParam{f}).value);
}

Point3 start_point(const TrimmedCurve& curve) { return curve.curve.point_at(curve.interval.start.value); }
Point3 end_point(const TrimmedCurve& curve) { return curve.curve.point_at(curve.interval.end.value); }

// Compares squared lengths, so no root is taken; a distance exactly equal to the tolerance still
// counts as within.
bool within(const Point3& a, const Point3& b, double tolerance) {
    return geometry::distance_squared(a, b) <= tolerance * tolerance;
}

const Point3& vertex_point(const model::Model& model, topology::VertexKey key) {
    const auto* attr = model.vertices().get(key);
    VOREL_CHECK(attr != nullptr, "vertex should be in the model");
    return attr->point;
}

// The parameter distance of two positions on one edge: around the circle
// for a periodic edge.
double edge_distance(const model::Model& model, const BooleanCell& cell, double a, double b) {
    if (cell_periodicity(model, cell)) return periodic_distance(a, b);
    return std::fabs(a - b);
}

// Whether a held location and a new one on the same cell agree.
bool locations_agree(const model::Model& model, const IntersectionEventUse& held, const IntersectionEventUse& added,
                     double tolerance) {
    // Two positions on one face agree whatever their uv, and so do two on one vertex; only edge
    // parameters are compared. The caller has to make sure first that both uses lie on the same
    // cell, because the cell is not looked at here.
    const auto& h = held.location;
    const auto& n = added.location;
    if (h.is<EventLocation::Face>()) return n.is<EventLocation::Face>();
    if (h.is<EventLocation::Vertex>()) return n.is<EventLocation::Vertex>();
    const auto* new_edge = n.get_if<EventLocation::Edge>();
    if (new_edge == nullptr) return false;
    return edge_distance(model, held.cell, h.get_if<EventLocation::Edge>()->t, new_edge->t) <= tolerance;
}

}  // namespace

bool IntersectionSpanUse::side() const {
    return std::visit([](const auto& use) { return use.side; }, value);
}

// The kinds are compared first, which is what makes the unchecked get_if on `other` below valid.
// Ranges and pcurves play no part: two stretches of one edge on the same side are on the same
// cell.
bool IntersectionSpanUse::is_on_cell_of(const IntersectionSpanUse& other) const {
    if (value.index() != other.value.index() || side() != other.side()) return false;
    if (const auto* edge = get_if<Edge>()) return edge->edge == other.get_if<Edge>()->edge;
    return get_if<Face>()->face == other.get_if<Face>()->face;
}

const IntersectionEvent& IntersectionNetwork::event(std::size_t index) const {
    VOREL_CHECK(index < events.size(), "event index should be in range");
    return events[index];
}

const IntersectionSpan& IntersectionNetwork::span(std::size_t index) const {
    VOREL_CHECK(index < spans.size(), "span index should be in range");
    return spans[index];
}

const CoincidentRegion& IntersectionNetwork::region(std::size_t index) const {
    VOREL_CHECK(index < regions.size(), "region index should be in range");
    return regions[index];
}

bool IntersectionNetworkBuilder::is_within(const Point3& a, const Point3& b) const { return within(a, b, tolerance_); }

// An event reaches around its own point and around each vertex among its uses. A vertex may lie
// slightly off the recorded point, so a curve end that hits the vertex is accepted even when it is
// just over the tolerance from that point.
bool IntersectionNetworkBuilder::is_at_event(std::size_t event, const Point3& point) const {
    VOREL_CHECK(event < events.size(), "event index should be in range");
    const auto& held = events[event];
    if (is_within(held.point, point)) return true;
    return std::ranges::any_of(held.uses, [&](const IntersectionEventUse& use) {
        const auto* vertex = use.cell.get_if<topology::VertexKey>();
        return vertex != nullptr && is_within(vertex_point(*model_, *vertex), point);
    });
}

// Besides nearness, a vertex use shared with the event is enough to join it, however far apart the
// two computed points are. The incoming uses should therefore already carry their met vertices, as
// record_event arranges.
bool IntersectionNetworkBuilder::joins(std::size_t event, const Point3& point,
                                       std::span<const IntersectionEventUse> uses) const {
    if (is_at_event(event, point)) return true;
    const auto& held = events[event];
    return std::ranges::any_of(uses, [&](const IntersectionEventUse& use) {
        return use.cell.is<topology::VertexKey>() &&
               std::ranges::any_of(held.uses, [&](const IntersectionEventUse& h) { return h.is_on_cell_of(use); });
    });
}

// Adds a vertex use where two different edges of one side both come within the tolerance of the
// same vertex. One edge passing near its end is not enough, and the edge uses themselves are kept.
// For example, uses on edges A and B whose feet both lie at their common corner gain that corner
// as a third use.
std::vector<IntersectionEventUse> IntersectionNetworkBuilder::with_met_vertices(
    std::vector<IntersectionEventUse> uses) const {
    // A vertex of one side, reached within the tolerance along one edge.
    struct Reach {
        bool side = false;
        topology::VertexKey vertex;
        topology::EdgeKey edge;
    };
    // Collected in a pass of its own, because the loop that follows appends to `uses` and must not
    // do so while iterating over it.
    std::vector<Reach> reaches;
    for (const auto& use : uses) {
        const auto* at = use.location.get_if<EventLocation::Edge>();
        if (at == nullptr) continue;
        const auto edge = *use.cell.get_if<topology::EdgeKey>();
        const auto* attr = model_->edges().get(edge);
        VOREL_CHECK(attr != nullptr, "edge should be in the model");
        const Point3 foot = attr->curve.point_at(at->t);
        for (const auto& vertex : model::views::EdgeCore(*model_, edge, attr->dart).vertices()) {
            if (is_within(vertex_point(*model_, vertex.key()), foot)) reaches.push_back({use.side, vertex.key(), edge});
        }
    }
    for (const auto& reach : reaches) {
        // Demanding another edge keeps a closed edge, whose two ends may be the same vertex, from
        // confirming itself. Both edges of a pair pass this test, and add_distinct drops the
        // second copy.
        const bool twice = std::ranges::any_of(reaches, [&](const Reach& other) {
            return other.side == reach.side && other.vertex == reach.vertex && other.edge != reach.edge;
        });
        if (twice) add_distinct(uses, {EventLocation::vertex(), BooleanCell::of(reach.vertex), reach.side});
    }
    return uses;
}

bool IntersectionNetworkBuilder::share_edge_stretch(std::span<const IntersectionSpanUse> held,
                                                    std::span<const IntersectionSpanUse> added, bool reversed) const {
    // One start (around a periodic edge) and one signed extent: the two arcs
    // of a circle between the same two points differ in extent.
    const auto covers = [&](const IntersectionSpanUse::Edge& h, const IntersectionSpanUse::Edge& a) {
        if (h.edge != a.edge || h.side != a.side) return false;
        // Turns the added range to the held direction before comparing. With held 2 to 5 and added
        // 5 to 2 reversed, a0 is 2 and a1 is 5, so both the start and the extent of 3 match.
        const auto [a0, a1] = reversed ? std::pair{a.range.second, a.range.first} : a.range;
        return edge_distance(*model_, BooleanCell::of(a.edge), h.range.first, a0) <= tolerance_ &&
               std::fabs((h.range.second - h.range.first) - (a1 - a0)) <= tolerance_;
    };
    for (const auto& a : added) {
        const auto* on_edge = a.get_if<IntersectionSpanUse::Edge>();
        if (on_edge == nullptr) continue;
        for (const auto& h : held) {
            const auto* held_edge = h.get_if<IntersectionSpanUse::Edge>();
            if (held_edge != nullptr && covers(*held_edge, *on_edge)) return true;
        }
    }
    return false;
}

// Stricter than locations_agree: two uses on one face are the same only if their uv also lie
// within the tolerance. An event can thus hold several uses of one face at different uv, while
// differing positions on one edge are kept apart.
bool IntersectionNetworkBuilder::are_equivalent(const IntersectionEventUse& a, const IntersectionEventUse& b) const {
    if (!a.is_on_cell_of(b)) return false;
    const auto& la = a.location;
    const auto& lb = b.location;
    if (la.is<EventLocation::Vertex>() && lb.is<EventLocation::Vertex>()) return true;
    if (const auto* ea = la.get_if<EventLocation::Edge>()) {
        const auto* eb = lb.get_if<EventLocation::Edge>();
        return eb != nullptr && edge_distance(*model_, a.cell, ea->t, eb->t) <= tolerance_;
    }
    if (const auto* fa = la.get_if<EventLocation::Face>()) {
        const auto* fb = lb.get_if<EventLocation::Face>();
        if (fb == nullptr) return false;
        const double du = fa->u - fb->u;
        const double dv = fa->v - fb->v;
        return du * du + dv * dv <= tolerance_ * tolerance_;
    }
    return false;
}

void IntersectionNetworkBuilder::add_distinct(std::vector<IntersectionEventUse>& uses,
                                              const IntersectionEventUse& use) const {
    for (const auto& held : uses) {
        if (are_equivalent(held, use)) return;
    }
    uses.push_back(use);
}

// Returns the index of the first event that accepts the point, or of a new one. The held point is
// never moved by a merge, and `tangential` once set stays set, so the order of recording decides
// which point represents the event.
std::size_t IntersectionNetworkBuilder::record_event(const Point3& point, bool tangential,
                                                     std::span<const IntersectionEventUse> uses) {
    auto incoming = with_met_vertices({uses.begin(), uses.end()});
    for (std::size_t index = 0; index < events.size(); ++index) {
        auto& event = events[index];
        // Nearness alone does not merge: if both sides name the same edge at parameters further
        // apart than the tolerance, the search goes on and may end in a separate event close to
        // this one.
        if (!joins(index, point, incoming) || !uses_are_compatible(*model_, event.uses, incoming, tolerance_)) continue;
        for (const auto& use : incoming) add_distinct(event.uses, use);
        // Run again after the merge, since one edge reaching a vertex may come from the held uses
        // and the other from the incoming ones, and neither set shows the vertex by itself.
        event.uses = with_met_vertices(std::move(event.uses));
        if (tangential) event.tangential = true;
        return index;
    }
    events.push_back({std::move(incoming), point, tangential});
    return events.size() - 1;
}

// Returns the index of the held or new span, or nothing for a curve too short to keep. On a merge
// the held curve and source stay and only uses on new cells are added.
std::optional<std::size_t> IntersectionNetworkBuilder::record_span(TrimmedCurve curve, SpanSource source,
                                                                   std::span<const IntersectionEventUse> start_uses,
                                                                   std::span<const IntersectionEventUse> end_uses,
                                                                   std::vector<IntersectionSpanUse> span_uses) {
    const bool tangential = source == SpanSource::TangentialImprint;
    const Point3 p0 = start_point(curve);
    const Point3 p1 = end_point(curve);
    std::size_t start = 0;
    std::size_t end = 0;
    if (is_within(p1, p0)) {
        // Ends that meet mean either a closed curve or a tiny one, and the midpoint tells them
        // apart: on a full circle it lies a diameter away. The tiny curve is dropped before any
        // event is recorded.
        if (is_within(point_at_fraction(curve, 0.5), p0)) return std::nullopt;
        // A closed curve gets a single event holding the uses of both ends, so a face use with
        // different uv at start and end appears there twice.
        std::vector<IntersectionEventUse> joined(start_uses.begin(), start_uses.end());
        for (const auto& use : end_uses) add_distinct(joined, use);
        start = record_event(p0, tangential, joined);
        end = start;
    } else {
        start = record_event(p0, tangential, start_uses);
        end = record_event(p1, tangential, end_uses);
    }
    for (std::size_t index = 0; index < spans.size(); ++index) {
        auto& held = spans[index];
        bool reversed = false;
        // Equal end events are not sufficient, as two arcs of a circle can join the same two
        // points; the inside must match too, or the same stretch of an edge must be used. For a
        // closed span both branches pass the event test, so the geometry alone decides the
        // direction.
        if (held.start == start && held.end == end &&
            (curves_coincide(held.curve, curve, false, tolerance_) ||
             share_edge_stretch(held.uses, span_uses, false))) {
            reversed = false;
        } else if (held.start == end && held.end == start &&
                   (curves_coincide(held.curve, curve, true, tolerance_) ||
                    share_edge_stretch(held.uses, span_uses, true))) {
            reversed = true;
        } else {
            continue;
        }
        for (auto& use : span_uses) {
            // Span uses run along the held curve, so those of an opposite curve are turned before
            // being stored.
            auto aligned = align_span_use(std::move(use), reversed);
            const bool known = std::ranges::any_of(held.uses, [&](const IntersectionSpanUse& h) {
                return h.is_on_cell_of(aligned);
            });
            if (!known) held.uses.push_back(std::move(aligned));
        }
        return index;
    }
    spans.push_back({std::move(span_uses), std::move(curve), start, end, source});
    return spans.size() - 1;
}

// Regions are appended as they come: a face pair given twice yields two entries, and finish does
// not check them.
void IntersectionNetworkBuilder::add_region(topology::FaceKey first_face, topology::FaceKey second_face) {
    regions.push_back({{}, first_face, second_face, false});
}

// Checks events before spans and reports the first defect with its index. The members are moved
// out only on success, and the builder should not be used afterwards.
std::expected<IntersectionNetwork, NetworkDefect> IntersectionNetworkBuilder::finish() && {
    using Kind = NetworkDefect::Kind;
    for (std::size_t index = 0; index < events.size(); ++index) {
        if (events[index].uses.empty()) return std::unexpected(NetworkDefect{Kind::EventWithoutUses, index});
    }
    for (std::size_t index = 0; index < spans.size(); ++index) {
        const auto& span = spans[index];
        // Has to precede the end-point test below, because is_at_event requires a valid index.
        if (span.start >= events.size() || span.end >= events.size()) {
            return std::unexpected(NetworkDefect{Kind::SpanEventOutOfRange, index});
        }
        if (span.uses.empty()) return std::unexpected(NetworkDefect{Kind::SpanWithoutUses, index});
        // Tests distance only, so an end that joined its event merely through a shared vertex use
        // must still lie near the event's point or one of its vertices.
        if (!is_at_event(span.start, start_point(span.curve)) || !is_at_event(span.end, end_point(span.curve))) {
            return std::unexpected(NetworkDefect{Kind::SpanEndsOffEvents, index});
        }
    }
    return IntersectionNetwork{std::move(events), std::move(spans), std::move(regions)};
}

// Compares three inner samples at equal fractions and leaves the ends to the caller. Reversed,
// 0.25 on `a` is held against 0.75 on `b`. Curves of one shape that run through it at different
// rates can therefore fail.
bool curves_coincide(const TrimmedCurve& a, const TrimmedCurve& b, bool reversed, double tolerance) {
    static constexpr double fractions[] = {0.25, 0.5, 0.75};
    for (std::size_t i = 0; i < 3; ++i) {
        const double g = reversed ? fractions[2 - i] : fractions[i];
        if (!within(point_at_fraction(a, fractions[i]), point_at_fraction(b, g), tolerance)) return false;
    }
    return true;
}

// An edge range is directed, so reversing 2 to 5 gives 5 to 2, and later interpolation along it
// runs backwards.
IntersectionSpanUse align_span_use(IntersectionSpanUse use, bool reversed) {
    if (!reversed) return use;
    if (auto* edge = std::get_if<IntersectionSpanUse::Edge>(&use.value)) {
        std::swap(edge->range.first, edge->range.second);
    } else {
        auto& face = std::get<IntersectionSpanUse::Face>(use.value);
        face.pcurve = face.pcurve.reversed();
    }
    return use;
}

// Gives one event use per span use, in the same order. On an edge, `s` is a fraction of the
// directed range: 0.25 on 2 to 6 gives 3, on 6 to 2 it gives 5.
std::vector<IntersectionEventUse> span_event_uses(std::span<const IntersectionSpanUse> uses, double s) {
    std::vector<IntersectionEventUse> events;
    events.reserve(uses.size());
    for (const auto& use : uses) {
        if (const auto* face = use.get_if<IntersectionSpanUse::Face>()) {
            const auto p = face->pcurve.point_at(s);
            events.push_back({EventLocation::face(p.x, p.y), BooleanCell::of(face->face), face->side});
        } else {
            const auto& edge = *use.get_if<IntersectionSpanUse::Edge>();
            const auto [t0, t1] = edge.range;
            events.push_back({EventLocation::edge(t0 + s * (t1 - t0)), BooleanCell::of(edge.edge), edge.side});
        }
    }
    return events;
}

// Cuts a copy of the use to the part between fractions `a` and `b` of its present extent; an edge
// range 2 to 6 with 0.25 and 0.75 becomes 3 to 5. For a face the pcurve keeps its shape and only
// its interval shrinks.
IntersectionSpanUse restricted_span_use(const IntersectionSpanUse& use, double a, double b) {
    if (const auto* face = use.get_if<IntersectionSpanUse::Face>()) {
        auto piece = *face;
        const double s0 = face->pcurve.interval.start.value;
        const double s1 = face->pcurve.interval.end.value;
        piece.pcurve.interval = {{s0 + a * (s1 - s0)}, {s0 + b * (s1 - s0)}};
        return piece;
    }
    auto piece = *use.get_if<IntersectionSpanUse::Edge>();
    const auto [t0, t1] = piece.range;
    piece.range = {t0 + a * (t1 - t0), t0 + b * (t1 - t0)};
    return piece;
}

// Only pairs on the same cell can conflict, so uses on unrelated cells, or an empty list on either
// side, are compatible.
bool uses_are_compatible(const model::Model& model, std::span<const IntersectionEventUse> held,
                         std::span<const IntersectionEventUse> added, double tolerance) {
    for (const auto& h : held) {
        for (const auto& n : added) {
            if (h.is_on_cell_of(n) && !locations_agree(model, h, n, tolerance)) return false;
        }
    }
    return true;
}

// Goes by the kind of curve and not by the edge's extent, so an edge covering just part of a
// circle counts as periodic too. Faces, vertices and edges absent from the model give false.
bool cell_periodicity(const model::Model& model, const BooleanCell& cell) {
    const auto* key = cell.get_if<topology::EdgeKey>();
    if (key == nullptr) return false;
    const auto* attr = model.edges().get(*key);
    if (attr == nullptr) return false;
    (void)model::views::EdgeCore(model, *key, attr->dart).classify();
    return attr->curve.is<geometry::dim3::Circle>() || attr->curve.is<geometry::dim3::Ellipse>();
}

// Being a set, the result holds an edge once even if the face runs along it twice, as at a seam.
std::unordered_set<topology::EdgeKey> face_edge_keys(const model::Model& model, topology::FaceKey face) {
    VOREL_CHECK(model.contains(face), "face should be in the model");
    std::unordered_set<topology::EdgeKey> keys;
    for (const auto& edge : model::views::Face(model, face, false).edges()) keys.insert(edge.core().key());
    return keys;
}

}  // namespace vorel::builders::boolean
