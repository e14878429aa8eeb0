#include "boolean/rerouting.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "boolean/turns.h"
#include "geometry/angle.h"
#include "geometry/dim2/curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;
using geometry::dim3::TrimmedCurve;
using topology::EdgeKey;
using topology::FaceKey;

// Whether `face` belongs to the second operand: it is not in the first
// operand's face list.
bool face_side(const ContactRecorder& recorder, FaceKey face) {
    const auto& first = recorder.cells[0].faces;
    return std::ranges::find(first, face) == first.end();
}

// The keys of an imprint map in the order of their words.
template <class Map>
std::vector<FaceKey> sorted_faces(const Map& map) {
    std::vector<FaceKey> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) keys.push_back(entry.first);
    std::ranges::sort(keys, {}, &FaceKey::word);
    return keys;
}

const geometry::dim3::Curve& edge_curve(const model::Model& model, EdgeKey edge) {
    VOREL_CHECK(model.contains(edge), "edge should be in the model");
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    return attr->curve;
}

// An imprint sampled at the fractions 0, 1/4, 1/2, 3/4 and 1: its (u, v)
// on the face and its points.
struct ImprintSamples {
    std::array<geometry::Point2, 5> uv;
    std::array<Point3, 5> points;
};

ImprintSamples samples_of(const faces::FaceImprint& imprint) {
    ImprintSamples samples;
    const double t0 = imprint.curve.interval.start.value;
    const double t1 = imprint.curve.interval.end.value;
    for (std::size_t i = 0; i < 5; ++i) {
        const double f = 0.25 * static_cast<double>(i);
        samples.uv[i] = imprint.pcurve.point_at(f);
        samples.points[i] = imprint.curve.curve.point_at(t0 + f * (t1 - t0));
    }
    return samples;
}

// The first boundary edge of `face` whose pcurve holds every (u, v) sample
// within `step_tolerance`, else the first whose curve holds every point
// within `linear_tolerance`: an imprint that runs within the linear
// tolerance of an edge is that edge, however the face's parameters stretch
// the gap (a plane crossing a face 1e-9 mm from its boundary edge).
std::optional<EdgeKey> retraced_edge(const model::views::Face& face, const ImprintSamples& samples,
                                     double step_tolerance, double linear_tolerance) {
    const auto edges = face.edges();
    for (const auto& edge : edges) {
        const auto pcurve = face.pcurve(edge.core().dart());
        if (!pcurve) continue;
        const bool holds = std::ranges::all_of(samples.uv,
                                               [&](const auto& p) { return pcurve->contains(p, step_tolerance); });
        if (holds) return edge.core().key();
    }
    for (const auto& edge : edges) {
        const auto curve = edge.core().trimmed_curve();
        const bool holds = std::ranges::all_of(samples.points,
                                               [&](const auto& p) { return curve.contains(p, linear_tolerance); });
        if (holds) return edge.core().key();
    }
    return std::nullopt;
}

bool is_conic(const geometry::dim3::Curve& curve) {
    return curve.is<geometry::dim3::Circle>() || curve.is<geometry::dim3::Ellipse>();
}

bool is_conic(const geometry::dim2::Curve2& curve) {
    return curve.is<geometry::dim2::Circle2>() || curve.is<geometry::dim2::Ellipse2>();
}

// The fractions of `imprint`, increasing, at which it passes a vertex of
// `face` within `linear_tolerance` (mm) and more than that from both of its
// ends, and 0 where a closed one closes at a vertex. A section that runs
// along the boundary within the tolerance is not cut at the vertices by the
// trim of the face: a ball's circle 1e-9 mm inside a rim of two arcs passes
// the arcs' common vertices within the face.
std::vector<double> vertex_fractions(const model::Model& model, const model::views::Face& face,
                                     const faces::FaceImprint& imprint, double linear_tolerance) {
    const auto& curve = imprint.curve;
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    const Point3 start = curve.curve.point_at(t0);
    const Point3 end = curve.curve.point_at(t1);
    const bool closed = geometry::distance(start, end) <= linear_tolerance;
    std::vector<double> fractions;
    for (const auto& vertex : face.vertices()) {
        const Point3& p = model.vertices().get(vertex.key())->point;
        if (geometry::distance(p, start) <= linear_tolerance || geometry::distance(p, end) <= linear_tolerance) {
            // A closed imprint is cut where it closes when it closes at a
            // vertex.
            if (closed) fractions.push_back(0.0);
            continue;
        }
        if (!curve.contains(p, linear_tolerance)) continue;
        double t = curve.curve.parameter_at(p);
        if (is_conic(curve.curve)) t = geometry::angle_near(t, t0 + 0.5 * (t1 - t0));
        const double fraction = (t - t0) / (t1 - t0);
        if (fraction > 0.0 && fraction < 1.0) fractions.push_back(fraction);
    }
    // A vertex met twice round the loops gives the same fraction twice.
    std::ranges::sort(fractions);
    const auto [first, last] = std::ranges::unique(fractions);
    fractions.erase(first, last);
    return fractions;
}

// The pieces of `imprint` between the fractions `cuts` (increasing, not
// empty). A closed imprint along a conic in space and in the face's
// parameters is cut into as many pieces as there are cuts, the last running
// on past the end to the first cut, so that its start divides nothing.
std::vector<faces::FaceImprint> pieces_between(const faces::FaceImprint& imprint, std::span<const double> cuts) {
    std::vector<double> ends(cuts.begin(), cuts.end());
    if (imprint.is_closed() && is_conic(imprint.curve.curve) && is_conic(imprint.pcurve.curve)) {
        ends.push_back(cuts.front() + 1.0);
    } else {
        if (ends.front() > 0.0) ends.insert(ends.begin(), 0.0);
        ends.push_back(1.0);
    }
    std::vector<faces::FaceImprint> pieces;
    pieces.reserve(ends.size() - 1);
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) pieces.push_back(imprint.trimmed(ends[k], ends[k + 1]));
    return pieces;
}

IntersectionEventUse edge_event(EdgeKey edge, double t, bool side) {
    return {EventLocation::edge(t), BooleanCell::of(edge), side};
}

// A curve along an edge: the edge's parameters at the curve's ends, for a
// circle or an ellipse followed through the curve's middle so that a curve
// over more than half a turn keeps its length.
void record_edge_curve(IntersectionNetworkBuilder& builder, const model::Model& model,
                       const RawIntersection::EdgeCurve& raw) {
    const auto& on_edge = edge_curve(model, raw.edge);
    const auto& curve = raw.curve;
    const double c0 = curve.interval.start.value;
    const double c1 = curve.interval.end.value;
    const double s0 = on_edge.parameter_at(curve.curve.point_at(c0));
    double s1 = 0.0;
    if (is_conic(on_edge)) {
        const double middle = on_edge.parameter_at(curve.curve.point_at(c0 + 0.5 * (c1 - c0)));
        const double sm = s0 + wrapped_angle(middle - s0);
        s1 = sm + wrapped_angle(on_edge.parameter_at(curve.curve.point_at(c1)) - sm);
    } else {
        s1 = on_edge.parameter_at(curve.curve.point_at(c1));
    }
    const std::array start{edge_event(raw.edge, s0, raw.side)};
    const std::array end{edge_event(raw.edge, s1, raw.side)};
    std::vector<IntersectionSpanUse> uses{IntersectionSpanUse::Edge{raw.side, raw.edge, {s0, s1}}};
    builder.record_span(curve, SpanSource::EdgeCurve, start, end, std::move(uses));
}

// The shared stretch of two edges runs along the first edge's own curve over
// its range: for lines the chord, for arcs the arc itself, so that events
// along it cut it and an edge curve over the same arc merges with it; a
// closed overlap is the whole closed curve.
void record_edge_overlap(IntersectionNetworkBuilder& builder, const model::Model& model,
                         const RawIntersection::EdgeOverlap& raw) {
    const auto [a0, a1] = raw.first_range;
    const auto [b0, b1] = raw.second_range;
    TrimmedCurve curve{edge_curve(model, raw.first), {{a0}, {a1}}};
    const std::array start{edge_event(raw.first, a0, false), edge_event(raw.second, b0, true)};
    const std::array end{edge_event(raw.first, a1, false), edge_event(raw.second, b1, true)};
    std::vector<IntersectionSpanUse> uses{IntersectionSpanUse::Edge{false, raw.first, raw.first_range},
                                          IntersectionSpanUse::Edge{true, raw.second, raw.second_range}};
    builder.record_span(std::move(curve), SpanSource::EdgeCurve, start, end, std::move(uses));
}

void record_raw(IntersectionNetworkBuilder& builder, const model::Model& model, const RawIntersection& raw) {
    if (const auto* point = raw.get_if<RawIntersection::Point>()) {
        const std::array uses{event_use_for_cell(model, false, point->first, point->point),
                              event_use_for_cell(model, true, point->second, point->point)};
        builder.record_event(point->point, point->tangential, uses);
    } else if (const auto* overlap = raw.get_if<RawIntersection::EdgeOverlap>()) {
        record_edge_overlap(builder, model, *overlap);
    } else if (const auto* faces = raw.get_if<RawIntersection::CoincidentFaces>()) {
        add_region_once(builder, faces->first, faces->second);
    } else {
        record_edge_curve(builder, model, *raw.get_if<RawIntersection::EdgeCurve>());
    }
}

void record_imprints(IntersectionNetworkBuilder& builder, const ContactRecorder& recorder,
                     const std::unordered_map<FaceKey, std::vector<faces::FaceImprint>>& map, SpanSource source) {
    for (const FaceKey face : sorted_faces(map)) {
        const bool side = face_side(recorder, face);
        for (const auto& imprint : map.at(face)) {
            const auto uv0 = imprint.pcurve.point_at(0.0);
            const auto uv1 = imprint.pcurve.point_at(1.0);
            const std::array start{
                IntersectionEventUse{EventLocation::face(uv0.x, uv0.y), BooleanCell::of(face), side}};
            const std::array end{IntersectionEventUse{EventLocation::face(uv1.x, uv1.y), BooleanCell::of(face), side}};
            std::vector<IntersectionSpanUse> uses{IntersectionSpanUse::Face{side, face, imprint.pcurve}};
            builder.record_span(imprint.curve, source, start, end, std::move(uses));
        }
    }
}

SpanImprints span_imprints_of(const IntersectionNetwork& network) {
    SpanImprints imprints;
    for (std::size_t index = 0; index < network.spans.size(); ++index) {
        const auto& span = network.spans[index];
        if (span.source == SpanSource::TangentialImprint) continue;
        for (const auto& use : span.uses) {
            const auto* face = use.get_if<IntersectionSpanUse::Face>();
            if (face == nullptr) continue;
            imprints[face->face].push_back(
                SpanImprint{faces::FaceImprint{span.curve, face->pcurve}, {}, IntersectionSpanId{index}, face->side});
        }
    }
    return imprints;
}

}  // namespace

void reroute_boundary_imprints(const model::Model& model, ContactRecorder& recorder, double step_tolerance,
                               double linear_tolerance) {
    for (const FaceKey key : sorted_faces(recorder.imprints)) {
        const bool side = face_side(recorder, key);
        VOREL_CHECK(model.contains(key), "face should be in the model");
        const model::views::Face face(model, key, false);
        auto held = recorder.imprints.extract(key);
        std::vector<faces::FaceImprint> kept;
        for (auto& imprint : held.mapped()) {
            if (const auto edge = retraced_edge(face, samples_of(imprint), step_tolerance, linear_tolerance)) {
                recorder.raw.emplace_back(RawIntersection::EdgeCurve{std::move(imprint.curve), *edge, side});
                continue;
            }
            const auto cuts = vertex_fractions(model, face, imprint, linear_tolerance);
            if (cuts.empty()) {
                kept.push_back(std::move(imprint));
                continue;
            }
            auto pieces = pieces_between(imprint, cuts);
            std::vector<std::optional<EdgeKey>> edges;
            edges.reserve(pieces.size());
            for (const auto& piece : pieces) {
                edges.push_back(retraced_edge(face, samples_of(piece), step_tolerance, linear_tolerance));
            }
            if (std::ranges::none_of(edges, [](const auto& edge) { return edge.has_value(); })) {
                kept.push_back(std::move(imprint));
                continue;
            }
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                if (edges[k]) {
                    recorder.raw.emplace_back(RawIntersection::EdgeCurve{std::move(pieces[k].curve), *edges[k], side});
                } else {
                    kept.push_back(std::move(pieces[k]));
                }
            }
        }
        if (!kept.empty()) recorder.imprints.emplace(key, std::move(kept));
    }
}

IntersectionEventUse event_use_for_cell(const model::Model& model, bool side, const BooleanCell& cell,
                                        const Point3& point) {
    if (cell.is<topology::VertexKey>()) return {EventLocation::vertex(), cell, side};
    if (const auto* edge = cell.get_if<EdgeKey>()) {
        return {EventLocation::edge(edge_curve(model, *edge).parameter_at(point)), cell, side};
    }
    const auto* attr = model.faces().get(*cell.get_if<FaceKey>());
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    const auto uv = attr->surface.param_at(point);
    VOREL_CHECK(uv.has_value(), "recorded face contact must project onto its face");
    return {EventLocation::face(uv->x, uv->y), cell, side};
}

void add_region_once(IntersectionNetworkBuilder& builder, FaceKey first_face, FaceKey second_face) {
    const bool held = std::ranges::any_of(builder.regions, [&](const CoincidentRegion& region) {
        return region.first_face == first_face && region.second_face == second_face;
    });
    if (!held) builder.add_region(first_face, second_face);
}

std::expected<FirstNetwork, BooleanError> build_intersection_network(const model::Model& model,
                                                                     const ContactRecorder& recorder,
                                                                     double linear_tolerance) {
    IntersectionNetworkBuilder builder(model, linear_tolerance);
    for (const auto& raw : recorder.raw) record_raw(builder, model, raw);
    record_imprints(builder, recorder, recorder.imprints, SpanSource::Imprint);
    record_imprints(builder, recorder, recorder.tangential_imprints, SpanSource::TangentialImprint);
    auto network = std::move(builder).finish();
    if (!network) return std::unexpected(BooleanError::InconsistentNetwork{network.error()});
    auto imprints = span_imprints_of(*network);
    return FirstNetwork{std::move(*network), std::move(imprints)};
}

}  // namespace vorel::builders::boolean
