/*
 * Turns a planned blend into surgery records in three passes: vertices, then edges, then corner
 * patches. The vertex pass must come first, because it records where each treatment's points and
 * joints landed in the surgery, and the later passes translate local positions through those
 * records. An edge with ends takes its rails' limits from the corners at both ends and closes its
 * face with joint paths. An edge without ends needs no vertex record and becomes a band. Cuts,
 * joints and bounds refer to each other by index, so the shared surgery may only grow while this
 * runs.
 */
#include "blend/solid/assemble.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "blend/network/network.h"
#include "blend/pcurve.h"
#include "blend/solid/closed_rail.h"
#include "builders/profiles/planar_pcurves.h"
#include "geometry/dim2/line2.h"
#include "model/model.h"
#include "support/check.h"

namespace vorel::builders::blend::solid {

namespace {

using geometry::Point3;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::TrimmedCurve;
using network::NetworkEdge;
using section::edge_section::EdgeSection;
using section::edge_section::SectionShape;
using surgery::Bound;
using surgery::BoundTarget;
using surgery::CutSide;
using topology::edit::EditKey;
using vertex::blend::BlendEnd;
using vertex::blend::JointPath;
using vertex::blend::VertexBlend;

// A rail shorter than this (mm, sqrt(1e-9)) leaves no blend face between
// its ends.
constexpr double shortest_rail = 3.1622776601683795e-05;
// Two rail corners closer than this (squared, mm^2) are one point: the
// rail between them runs a whole turn.
constexpr double same_corner_squared = 1e-18;
// A parameter span at or below this gives a rail pcurve of no length.
constexpr double parameter_slack = 1e-9;
// The period by which a circle's or ellipse's parameter is unwrapped in bounded_rail.
constexpr double full_turn = 2.0 * std::numbers::pi;

// Reported for each way runs_along can fail, so a rail that is merely too short gets this text
// too.
constexpr std::string_view ends_overlap = "the blends at its two ends overlap";

// Where the records of one vertex blend went in the surgery.
struct VertexRecords {
    // Position i holds the index in surgery.corners of the treatment's point i; joints maps to
    // surgery.joints in the same way. With 4 corners already in the surgery, local point 0 maps to
    // 4.
    std::vector<std::size_t> corners;
    std::vector<std::size_t> joints;
};

// The end of one edge's blend closed at one vertex.
struct EndSlot {
    // Indexes both the span of treatments and the vector of VertexRecords, which run in step. The
    // end pointer borrows from that span, so the table must not outlive it.
    std::size_t blend = 0;
    const BlendEnd* end = nullptr;
};

using EndTable = std::vector<std::array<std::optional<EndSlot>, 2>>;

// Returns a reference into the model's own map. A key the model lacks is a broken precondition and
// trips the check instead of giving a BlendError.
const topology::FaceAttr& face_attr(const model::Model& model, topology::FaceKey key) {
    const auto* face = model.faces().get(key);
    VOREL_CHECK(face != nullptr, "face key should be in map");
    return *face;
}

// Translates a position local to one treatment into an index into the whole surgery, checking the
// range first.
std::size_t entry(const std::vector<std::size_t>& map, std::size_t position) {
    VOREL_CHECK(position < map.size(), "a treatment names a point or joint it does not hold");
    return map[position];
}

// Corners go in before joints, since a joint's two ends are translated through records.corners.
// Both lists keep the treatment's order, which is what lets a local position serve as a lookup
// into the records.
std::expected<VertexRecords, BlendError> add_vertex(const model::Model& model, topology::VertexKey key,
                                                    const VertexBlend& blend, surgery::Surgery& surgery) {
    const EditKey origin{key};
    VertexRecords records;
    for (const Point3& point : blend.points) {
        records.corners.push_back(surgery.corners.size());
        surgery.corners.push_back({{origin}, point});
    }
    for (const auto& local : blend.joints) {
        // Stays empty for a joint that lies on no existing face; such a joint needs no pcurve
        // here. The pcurve is computed before the joint is appended, so a failure adds no
        // half-filled joint.
        std::optional<surgery::Insertion> insertion;
        if (local.face) {
            auto pcurve = pcurve::pcurve_on(face_attr(model, local.face->face).surface, local.curve);
            if (!pcurve) return std::unexpected(pcurve.error());
            insertion = surgery::Insertion{std::move(*pcurve), local.face->face, local.face->dart};
        }
        records.joints.push_back(surgery.joints.size());
        surgery.joints.push_back(
            surgery::Joint{local.curve,
                           {origin},
                           std::move(insertion),
                           {entry(records.corners, local.from), entry(records.corners, local.to)}});
    }
    surgery.consumed_vertices.push_back(key);
    return records;
}

// One row per network edge, slot 0 for its start and slot 1 for its end. A slot that stays empty
// means no treatment closed that end, which add_bounded_edge refuses. If two treatments name the
// same end, the later one stands.
EndTable end_table(std::size_t edges, std::span<const VertexBlend> blends) {
    EndTable table(edges);
    for (std::size_t b = 0; b < blends.size(); ++b) {
        for (const BlendEnd& end : blends[b].ends) {
            VOREL_CHECK(end.edge < edges, "a treatment ends an edge the network does not hold");
            table[end.edge][end.at_end ? 1 : 0] = EndSlot{b, &end};
        }
    }
    return table;
}

// The bound along `pcurve`, walked end first when `reversed`.
Bound bound_along(BoundTarget target, TrimmedCurve2 pcurve, bool reversed) {
    // Only the interval is turned round, so its start may exceed its end; the underlying curve
    // keeps its direction. The flag stored in the bound records that this was done.
    if (reversed) std::swap(pcurve.interval.start, pcurve.interval.end);
    return Bound{target, std::move(pcurve), reversed};
}

// The bounds along a chain of joints of one vertex blend, walked backwards
// with every step turned round when `backwards`.
std::expected<void, BlendError> add_path_bounds(const geometry::dim3::Surface& surface, const JointPath& path,
                                                const VertexRecords& records, const surgery::Surgery& surgery,
                                                bool backwards, pcurve::SphereArcPcurves& written,
                                                std::vector<Bound>& bounds) {
    // Going backwards both reverses the order and flips every step. A path of joint 3 forward then
    // joint 5 reversed becomes joint 5 forward then joint 3 reversed. On a failure the bounds
    // gathered so far stay in `bounds`.
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto& step = backwards ? path[path.size() - 1 - i] : path[i];
        const std::size_t joint = entry(records.joints, step.joint);
        auto pcurve = written.pcurve_on(surface, surgery.joints[joint].curve);
        if (!pcurve) return std::unexpected(pcurve.error());
        bounds.push_back(
            bound_along(BoundTarget{{}, BoundTarget::Joint{joint}}, std::move(*pcurve), step.reversed != backwards));
    }
    return {};
}

// Rail `side` of `section` between the corners `from` and `to`.
TrimmedCurve bounded_rail(const EdgeSection& section, std::size_t side, const NetworkEdge& edge, const Point3& from,
                          const Point3& to) {
    const geometry::dim3::Curve& rail = section.rails[side];
    // Both rails are translates of the edge, so they share its parameters and the edge's own
    // interval bounds them without any search for the corners.
    if (section.shape.is<SectionShape::WallChamfer>()) return {rail, edge.curve.interval};
    const double t0 = rail.parameter_at(from);
    double t1 = rail.parameter_at(to);
    // The parameters found on a conic may lie a turn apart, so the end is moved into the turn that
    // follows the start. From t0 = 6 to t1 = 0.5 the difference is -5.5, its floor in turns is -1,
    // and the span becomes about 0.783. Coinciding corners would give a span near zero or near a
    // turn depending on rounding, so they are set to a whole turn outright.
    if (rail.is<geometry::dim3::Circle>() || rail.is<geometry::dim3::Ellipse>()) {
        const bool whole_turn = geometry::distance_squared(from, to) <= same_corner_squared;
        t1 = t0 + (whole_turn ? full_turn : t1 - t0 - std::floor((t1 - t0) / full_turn) * full_turn);
    }
    return {rail, {{t0}, {t1}}};
}

// Whether a rail runs the edge's way over a length worth a face. A rail
// that closes on itself has no chord to compare.
bool runs_along(const TrimmedCurve& rail, const TrimmedCurve& edge, bool closes) {
    const double t0 = rail.interval.start.value;
    const double t1 = rail.interval.end.value;
    const double e0 = edge.interval.start.value;
    const double e1 = edge.interval.end.value;
    // The derivative is scaled by the signed span, so an interval that runs downwards turns the
    // direction round. That matters for rails other than conics, whose end parameter may fall
    // below the start when the corners have passed each other.
    const auto rail_way = (t1 - t0) * rail.curve.derivative_at(0.5 * (t0 + t1), 1);
    const auto edge_way = (e1 - e0) * edge.curve.derivative_at(0.5 * (e0 + e1), 1);
    // Written as a negated comparison so that a value that is not a number is refused as well. The
    // length test below does the same.
    if (!(geometry::dot(rail_way, edge_way) > 0.0)) return false;
    if (!(rail.length() > shortest_rail)) return false;
    if (closes) return true;
    // The middle tangents compare the directions at one point only; the chords compare the way
    // from end to end. For a closing rail the chord is about zero and would fail the test, hence
    // the return above.
    const auto rail_chord = rail.curve.point_at(t1) - rail.curve.point_at(t0);
    const auto edge_chord = edge.curve.point_at(e1) - edge.curve.point_at(e0);
    return geometry::dot(rail_chord, edge_chord) > 0.0;
}

// Builds the cut and the blend face of an edge with two ends. The vertex records must be complete,
// because the rails' corners and the paths across both ends are looked up in them.
std::expected<void, BlendError> add_bounded_edge(const model::Model& model, const NetworkEdge& edge,
                                                 const EdgeSection& section,
                                                 const std::array<std::optional<EndSlot>, 2>& slots,
                                                 std::span<const VertexRecords> records,
                                                 pcurve::SphereArcPcurves& written, surgery::Surgery& surgery) {
    if (!slots[0] || !slots[1]) {
        return std::unexpected(
            BlendError(BlendError::InconsistentSurgery{"a selected edge has an end no treatment closed"}));
    }
    const EndSlot& start = *slots[0];
    const EndSlot& end = *slots[1];
    // The index the new cut will have. The rail bounds refer to it, so no other cut may be
    // appended before this one.
    const std::size_t cut = surgery.cuts.size();
    std::vector<CutSide> sides;
    std::vector<TrimmedCurve> rails;
    for (std::size_t k = 0; k < 2; ++k) {
        // The end's rails[k] is the local number of the point where rail k meets this vertex.
        // Corner a lies at the edge's start and b at its end for both rails, so the two sides run
        // the same way.
        const std::size_t a = entry(records[start.blend].corners, start.end->rails[k]);
        const std::size_t b = entry(records[end.blend].corners, end.end->rails[k]);
        // References into surgery.corners, valid because nothing is appended to the corners in
        // this function.
        const Point3& from = surgery.corners[a].point;
        const Point3& to = surgery.corners[b].point;
        rails.push_back(bounded_rail(section, k, edge, from, to));
        // Tested before the pcurve is computed, so overlapping ends are reported as a misfit of
        // this edge and not as a pcurve error.
        if (!runs_along(rails[k], edge.curve, geometry::distance_squared(from, to) <= same_corner_squared)) {
            return std::unexpected(BlendError(BlendError::EdgeMisfit{edge.key, ends_overlap}));
        }
        const auto& face = edge.faces[k];
        auto pcurve = pcurve::pcurve_on(face_attr(model, face.face).surface, rails[k]);
        if (!pcurve) return std::unexpected(pcurve.error());
        sides.push_back(CutSide{surgery::CutEnds{{}, surgery::CutEnds::Open{a, b}}, rails[k], std::move(*pcurve),
                                face.face, face.dart});
    }
    surgery.cuts.push_back(surgery::Cut{{std::move(sides[0]), std::move(sides[1])}, edge.key});

    std::vector<Bound> bounds;
    // The four stretches must join head to tail: rail 0 to the end vertex, across to rail 1, back
    // along rail 1, and across to rail 0. Both end paths are therefore taken as leading from rail
    // 0 to rail 1, and only the one at the start is walked backwards.
    auto along = rail_bound(section, cut, 0, rails[0], false);
    if (!along) return std::unexpected(along.error());
    bounds.push_back(std::move(*along));
    if (auto across = add_path_bounds(section.surface, end.end->path, records[end.blend], surgery, false, written,
                                      bounds);
        !across) {
        return across;
    }
    auto back = rail_bound(section, cut, 1, rails[1], true);
    if (!back) return std::unexpected(back.error());
    bounds.push_back(std::move(*back));
    if (auto across = add_path_bounds(section.surface, start.end->path, records[start.blend], surgery, true, written,
                                      bounds);
        !across) {
        return across;
    }
    surgery.new_faces.push_back(
        surgery::NewFace{section.surface,
                         {EditKey{edge.key}},
                         surgery::NewFaceBoundary{{}, surgery::NewFaceBoundary::Loop{std::move(bounds)}}});
    return {};
}

// The point of the face's parameter plane where its pcurve along the old
// edge starts, when the face has one.
std::optional<geometry::Point2> reference_point(const model::Model& model, const topology::FaceAttr& face,
                                                topology::Dart dart) {
    if (auto found = face.pcurves.find(dart); found != face.pcurves.end()) return found->second.point_at(0.0);
    // The partner dart stands at the other end of the same edge, so a pcurve stored for it runs
    // the opposite way and reaches the wanted point at its end, 1.0 instead of 0.0.
    const topology::Dart partner = model.topology().alpha(0, dart);
    if (auto found = face.pcurves.find(partner); found != face.pcurves.end()) return found->second.point_at(1.0);
    return std::nullopt;
}

// A plane's parameters do not repeat, so projecting the rail into its frame is enough. Other
// surfaces may be periodic; there the rail is traced sample by sample, starting near the old
// edge's pcurve so that both lie in the same turn.
std::expected<TrimmedCurve2, BlendError> closed_side_pcurve(const model::Model& model, const network::FaceSide& side,
                                                            const TrimmedCurve& rail) {
    const topology::FaceAttr& face = face_attr(model, side.face);
    if (const auto* plane = face.surface.get_if<geometry::dim3::Plane>()) {
        auto projected = profiles::curve_pcurve(rail, plane->frame);
        if (!projected) return std::unexpected(BlendError(BlendError::PcurveUnwritable{projected.error()}));
        return std::move(*projected);
    }
    return closed_rail_pcurve(face.surface, rail, reference_point(model, face, side.dart));
}

// With no corners to stop at, each rail runs over its curve's whole domain and there are no joints
// to cross. The two rails are separate closed bounds of one band, the second walked backwards,
// instead of parts of one loop.
std::expected<void, BlendError> add_closed_edge(const model::Model& model, const NetworkEdge& edge,
                                                const EdgeSection& section, surgery::Surgery& surgery) {
    const std::size_t cut = surgery.cuts.size();
    std::vector<CutSide> sides;
    std::vector<Bound> bounds;
    for (std::size_t k = 0; k < 2; ++k) {
        const auto [r0, r1] = section.rails[k].domain();
        const TrimmedCurve rail{section.rails[k], {{r0}, {r1}}};
        // This pcurve lies on the existing face beside the edge, while the one inside side_bound
        // lies on the new blend surface. Both follow the same rail.
        auto pcurve = closed_side_pcurve(model, edge.faces[k], rail);
        if (!pcurve) return std::unexpected(pcurve.error());
        auto side_bound = rail_bound(section, cut, k, rail, k == 1);
        if (!side_bound) return std::unexpected(side_bound.error());
        sides.push_back(CutSide{surgery::CutEnds{{}, surgery::CutEnds::Closed{}}, rail, std::move(*pcurve),
                                edge.faces[k].face, edge.faces[k].dart});
        bounds.push_back(std::move(*side_bound));
    }
    surgery.cuts.push_back(surgery::Cut{{std::move(sides[0]), std::move(sides[1])}, edge.key});
    surgery.new_faces.push_back(
        surgery::NewFace{section.surface,
                         {EditKey{edge.key}},
                         surgery::NewFaceBoundary{{},
                                                  surgery::NewFaceBoundary::Band{
                                                      std::make_unique<std::pair<Bound, Bound>>(std::move(bounds[0]),
                                                                                                std::move(
                                                                                                    bounds[1]))}}});
    return {};
}

}  // namespace

std::expected<Bound, BlendError> bound(const geometry::dim3::Surface& surface, BoundTarget target,
                                       const TrimmedCurve& curve, bool reversed) {
    auto pcurve = pcurve::pcurve_on(surface, curve);
    if (!pcurve) return std::unexpected(pcurve.error());
    return bound_along(target, std::move(*pcurve), reversed);
}

std::expected<Bound, BlendError> rail_bound(const EdgeSection& section, std::size_t cut, std::size_t side,
                                            const TrimmedCurve& rail, bool reversed) {
    std::optional<TrimmedCurve2> pcurve;
    const double t0 = rail.interval.start.value;
    const double t1 = rail.interval.end.value;
    std::optional<double> level;
    // The fixed second parameter of this rail on the section's surface: the ring's own start or
    // end for a ring, 0 or 1 for a swept section. Other shapes leave it empty and have their
    // pcurve computed from the curve in space.
    if (const auto* ring = section.shape.get_if<SectionShape::Ring>()) level = side == 0 ? ring->start : ring->end;
    if (section.shape.is<SectionShape::Swept>()) level = static_cast<double>(side);
    if (level) {
        // The line has a unit direction and a separate length, and is traversed over [0, 1]. For
        // t0 = 2, t1 = 5 and level 1 it starts at (2, 1) with length 3, so its middle is (3.5, 1);
        // with t1 below t0 the direction becomes (-1, 0). A span within the slack gets a fixed
        // direction and length zero, which avoids dividing by almost nothing.
        const double width = std::abs(t1 - t0);
        const bool long_enough = width > parameter_slack;
        pcurve = TrimmedCurve2{geometry::dim2::Line2{{t0, *level},
                                                     long_enough ? geometry::Vector2{(t1 - t0) / width, 0.0}
                                                                 : geometry::Vector2{1.0, 0.0},
                                                     long_enough ? width : 0.0},
                               {{0.0}, {1.0}}};
    } else {
        auto written = pcurve::pcurve_on(section.surface, rail);
        if (!written) return std::unexpected(written.error());
        pcurve = std::move(*written);
    }
    if (reversed) std::swap(pcurve->interval.start, pcurve->interval.end);
    return Bound{BoundTarget{{}, BoundTarget::Side{cut, side}}, std::move(*pcurve), reversed};
}

std::expected<void, BlendError> assemble(const model::Model& model, const network::BlendNetwork& network,
                                         std::span<const EdgeSection> sections, std::span<const VertexBlend> blends,
                                         surgery::Surgery& surgery) {
    // Vertices without a treatment, or treatments without a vertex, are passed over. An edge that
    // needed one is then refused for its open end.
    const std::size_t vertices = std::min(network.vertices.size(), blends.size());
    std::vector<VertexRecords> records;
    for (std::size_t i = 0; i < vertices; ++i) {
        auto added = add_vertex(model, network.vertices[i].key, blends[i], surgery);
        if (!added) return std::unexpected(added.error());
        records.push_back(std::move(*added));
    }
    // Built from the same first `vertices` treatments as the records, so every treatment index in
    // the table has a record.
    const EndTable ends = end_table(network.edges.size(), blends.first(vertices));
    // The pcurves of the arcs of corner balls, shared by alike corners.
    pcurve::SphereArcPcurves written;
    const std::size_t edges = std::min(network.edges.size(), sections.size());
    for (std::size_t e = 0; e < edges; ++e) {
        const NetworkEdge& edge = network.edges[e];
        auto added = edge.ends ? add_bounded_edge(model, edge, sections[e], ends[e], records, written, surgery)
                               : add_closed_edge(model, edge, sections[e], surgery);
        if (!added) return added;
    }
    // Patches come last but depend only on the vertex pass. Each one's path is walked forwards as
    // the whole loop of its face, with the same joints that bound the blend faces meeting at that
    // corner.
    for (std::size_t i = 0; i < vertices; ++i) {
        for (const auto& patch : blends[i].patches) {
            std::vector<Bound> bounds;
            if (auto path = add_path_bounds(patch.surface, patch.path, records[i], surgery, false, written, bounds);
                !path) {
                return path;
            }
            surgery.new_faces.push_back(
                surgery::NewFace{patch.surface,
                                 {EditKey{network.vertices[i].key}},
                                 surgery::NewFaceBoundary{{}, surgery::NewFaceBoundary::Loop{std::move(bounds)}}});
        }
    }
    return {};
}

}  // namespace vorel::builders::blend::solid
