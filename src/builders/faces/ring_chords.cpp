#include "builders/faces/ring_chords.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "builders/faces/imprint_values.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/open_imprints.h"
#include "builders/faces/support.h"
#include "builders/scaffold.h"
#include "model/profile_iterator.h"
#include "model/views/cell_lookup.h"
#include "support/check.h"
#include "topology/edit/edit_event.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using scaffold::CutAttachment;
using topology::Dart;
using topology::Dim;
using topology::FaceKey;
using topology::VertexKey;

// A wrapping loop of the ring: its seed and the vertices at its corners.
struct RingLoop {
    Dart seed;
    std::vector<std::optional<VertexKey>> vertices;

    [[nodiscard]] bool holds(const std::optional<VertexKey>& vertex) const {
        return vertex && std::ranges::find(vertices, vertex) != vertices.end();
    }
};

// The seeds of the two loops of a face that a joint may join, the loop that
// stays first: the two wrapping loops about one axis of a ring, or the outer
// loop and the one hole of a face on a surface that does not wrap.
std::optional<std::pair<Dart, Dart>> joined_loop_seeds(const topology::FaceAttr& attr) {
    const auto wrapping = attr.wrapping();
    if (wrapping.size() == 2 && wrapping[0].second == wrapping[1].second) {
        return std::pair{wrapping[0].first, wrapping[1].first};
    }
    const auto periodicity = attr.surface.periodicity();
    if (periodicity.period_u() || periodicity.period_v()) return std::nullopt;
    const auto* loops = attr.boundary.loop_list();
    if (loops->front().is_outer() && loops->back().is_inner()) {
        return std::pair{loops->front().seed(), loops->back().seed()};
    }
    return std::nullopt;
}

std::expected<RingLoop, FaceImprintSplitError> ring_loop(const model::Model& model, FaceKey face, Dart seed) {
    const auto corners = loop_boundary_edges(model, face, seed);
    if (!corners) return std::unexpected(corners.error());
    RingLoop loop{seed, {}};
    for (const auto& corner : *corners) loop.vertices.push_back(corner.vertex);
    return loop;
}

// One imprint of a joint, run from the first loop to the second: its
// position and whether it was reversed.
struct JointLink {
    std::size_t index = 0;
    bool reversed = false;
    FaceImprint imprint;
};

// The imprints that join the two loops, run from the first loop to the
// second: one, or a chain through points of the face that carry no vertex.
struct Joint {
    std::vector<JointLink> links;
    VertexKey from;
    VertexKey to;
};

// Whether imprint `imprint` is one piece of the graph from end to end:
// crossed by no other imprint, so that one edge realises it.
bool is_whole_piece(const FaceImprintGraph& graph, std::size_t imprint) {
    std::size_t pieces = 0;
    bool whole = false;
    for (const auto& piece : graph.pieces) {
        if (piece.imprint != imprint) continue;
        ++pieces;
        whole = piece.t0 <= imprint_tolerance && piece.t1 >= 1.0 - imprint_tolerance;
    }
    return pieces == 1 && whole;
}

// The graph piece of a whole imprint.
const ImprintGraphPiece& whole_piece(const FaceImprintGraph& graph, std::size_t imprint) {
    const auto found = std::ranges::find(graph.pieces, imprint, &ImprintGraphPiece::imprint);
    VOREL_CHECK(found != graph.pieces.end(), "a whole imprint is a piece of the graph");
    return *found;
}

// The chain of whole imprints from imprint `first_index` (reversed when
// `reversed`), which starts on a vertex of the first ring loop, on through nodes
// without vertex that join exactly two imprints, to a vertex of `second`;
// none when it stops anywhere else.
std::optional<Joint> chain_from(std::span<const FaceImprint> imprints, std::span<const ImprintEndVertices> ends,
                                const FaceImprintGraph& graph, std::size_t first_index, bool reversed,
                                const RingLoop& second) {
    const auto vertex_at_end = [&](std::size_t i, bool at_start) { return at_start ? ends[i].first : ends[i].second; };
    Joint joint{{}, *vertex_at_end(first_index, !reversed), {}};
    std::size_t index = first_index;
    bool backwards = reversed;
    while (joint.links.size() < imprints.size()) {
        const auto& imprint = imprints[index];
        joint.links.push_back({index, backwards, backwards ? imprint.reversed() : imprint.clone()});
        const auto end = vertex_at_end(index, backwards);
        if (end) {
            if (!second.holds(end)) return std::nullopt;
            joint.to = *end;
            return joint;
        }
        const auto& piece = whole_piece(graph, index);
        const std::size_t node = backwards ? piece.a : piece.b;
        std::optional<std::size_t> next;
        std::size_t meeting = 0;
        for (const auto& other : graph.pieces) {
            if (other.a != node && other.b != node) continue;
            meeting += (other.a == node ? 1 : 0) + (other.b == node ? 1 : 0);
            if (other.imprint != index) next = other.imprint;
        }
        if (meeting != 2 || !next || *next >= ends.size() || !is_whole_piece(graph, *next)) return std::nullopt;
        const auto& following = whole_piece(graph, *next);
        if (std::ranges::any_of(joint.links, [&](const JointLink& link) { return link.index == *next; })) {
            return std::nullopt;
        }
        index = *next;
        backwards = following.b == node;
    }
    return std::nullopt;
}

// The first imprint, by position, that joins the loops on its own; else the
// first chain of imprints that does, by the position of its first imprint.
std::optional<Joint> first_joint(std::span<const FaceImprint> imprints, std::span<const ImprintEndVertices> ends,
                                 const FaceImprintGraph& graph, const RingLoop& first, const RingLoop& second) {
    for (std::size_t i = 0; i < imprints.size() && i < ends.size(); ++i) {
        if (!is_whole_piece(graph, i)) continue;
        const auto& [start, end] = ends[i];
        if (first.holds(start) && second.holds(end)) return Joint{{{i, false, imprints[i].clone()}}, *start, *end};
        if (second.holds(start) && first.holds(end)) return Joint{{{i, true, imprints[i].reversed()}}, *end, *start};
    }
    for (std::size_t i = 0; i < imprints.size() && i < ends.size(); ++i) {
        if (!is_whole_piece(graph, i)) continue;
        const auto& [start, end] = ends[i];
        std::optional<Joint> joint;
        if (first.holds(start) && !end) joint = chain_from(imprints, ends, graph, i, false, second);
        if (!joint && first.holds(end) && !start) joint = chain_from(imprints, ends, graph, i, true, second);
        if (joint) return joint;
    }
    return std::nullopt;
}

void check_done(const std::expected<void, model::edit::ModelEditError>& done, const char* message) {
    VOREL_CHECK(done.has_value(), message);
}

// Divides the cut edge from `up` (at the joint's start, alpha_0 `top` at its
// end, `down` = alpha_2(top) coming back) into one edge per link: darts a,
// b, c, d per link as a chord's (a and b along the link, d and c back),
// the cut's up and alpha_2(up) as the first link's a and d, its top and down
// as the last link's b and c, and a vertex where each link after the first
// starts. The darts at which each link's edge goes, in link order.
std::vector<Dart> divide_cut(model::edit::ModelEdit& edit, FaceKey face, const geometry::dim3::Surface& surface,
                             std::span<const JointLink> links, Dart up, Dart top) {
    const auto& map = edit.model().topology();
    const Dart bottom = map.alpha(Dim::Two, up);
    const Dart down = map.alpha(Dim::Two, top);
    check_done(edit.unlink(Dim::Zero, up), "a cut edge has two ends");
    check_done(edit.unlink(Dim::Zero, down), "a cut edge has two ends");
    std::vector<std::array<Dart, 4>> darts;
    for (std::size_t k = 0; k < links.size(); ++k) {
        const bool first = k == 0;
        const bool last = k + 1 == links.size();
        const Dart a = first ? up : edit.add_dart();
        const Dart d = first ? bottom : edit.add_dart();
        const Dart b = last ? top : edit.add_dart();
        const Dart c = last ? down : edit.add_dart();
        check_done(edit.link(Dim::Zero, a, b), "fresh joint edge");
        check_done(edit.link(Dim::Zero, c, d), "fresh joint edge");
        if (!first) check_done(edit.link(Dim::Two, a, d), "fresh joint sides");
        if (!last) check_done(edit.link(Dim::Two, b, c), "fresh joint sides");
        if (!first) {
            check_done(edit.link(Dim::One, darts.back()[1], a), "joint vertex");
            check_done(edit.link(Dim::One, d, darts.back()[2]), "joint vertex");
            const auto uv = links[k].imprint.pcurve.point_at(0.0);
            static_cast<void>(
                edit.add_vertex_with_origin({a, surface.point_at(uv.x, uv.y), {}},
                                            topology::edit::EditOrigin::from(topology::edit::EditKey(face))));
        }
        darts.push_back({a, b, c, d});
    }
    std::vector<Dart> seeds;
    seeds.reserve(darts.size());
    for (const auto& link : darts) seeds.push_back(link[0]);
    return seeds;
}

// Hangs the cut that leaves the loop at `seed` at the loop's corner on
// `vertex`, after the edge use that ends there.
std::expected<void, FaceImprintSplitError> hang_cut_at(model::edit::ModelEdit& edit, FaceKey face, Dart seed,
                                                       VertexKey vertex) {
    const auto& model = edit.model();
    const auto loop = face_loop_at(model, face, seed);
    if (!loop) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, seed});
    const auto cut = CutAttachment::on_loop(model, loop->darts());
    if (!cut) return std::unexpected(FaceImprintSplitError::NoCutAttachment{face, seed});
    const auto& map = model.topology();
    const auto incoming = std::ranges::find_if(loop->darts(), [&](Dart use) {
        return model::views::vertex_at(model, map.alpha(Dim::Zero, use)) == vertex;
    });
    VOREL_CHECK(incoming != loop->darts().end(), "a ring loop corner must carry the joint's vertex");
    // Already there: moving it would detach the corner twice.
    if (CutAttachment::across(*incoming, model) == cut->first) return {};
    if (auto moved = cut->move_after(edit, *incoming); !moved) {
        return std::unexpected(FaceImprintSplitError(std::move(moved.error())));
    }
    return {};
}

// The whole-period shift of `uv` that brings it nearest `target`.
Point2 period_shift(const geometry::dim3::Surface& surface, Point2 uv, Point2 target) {
    const Point2 image = periodic_image_near(surface, uv, target);
    return {image.x - uv.x, image.y - uv.y};
}

// The pcurve stored for the edge use at `dart`: under the dart, else under
// its alpha_0 or alpha_2 image.
const geometry::dim2::TrimmedCurve2* stored_pcurve(const model::Model& model, const topology::PcurveMap& pcurves,
                                                   Dart dart) {
    const auto& map = model.topology();
    for (const Dart key : {dart, map.alpha(Dim::Zero, dart), map.alpha(Dim::Two, dart)}) {
        const auto found = pcurves.find(key);
        if (found != pcurves.end()) return &found->second;
    }
    return nullptr;
}

// The pcurves of the loop at `seed`, one per edge use, each moved by whole
// periods to start where the one before ends: a loop that comes back to its
// start without wrapping lies in one chart.
std::expected<topology::PcurveMap, FaceImprintSplitError> chained_pcurves(const model::Model& model, FaceKey face,
                                                                          const topology::PcurveMap& pcurves,
                                                                          Dart seed) {
    const auto& surface = model.faces().get(face)->surface;
    const auto walked = model::ProfileIterator(model, seed).collect();
    topology::PcurveMap chained;
    std::optional<Point2> previous_end;
    for (std::size_t k = 0; k < walked.size(); k += 2) {
        const Dart use = walked[k];
        const auto* pcurve = stored_pcurve(model, pcurves, use);
        if (pcurve == nullptr) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, use});
        auto placed = *pcurve;
        if (previous_end) {
            const Point2 shift = period_shift(surface, pcurve->point_at(0.0), *previous_end);
            auto moved = pcurve->translated(shift.x, shift.y);
            if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
            placed = std::move(*moved);
        }
        previous_end = placed.point_at(1.0);
        chained.insert_or_assign(use, std::move(placed));
    }
    return chained;
}

// Per imprint, the lowest position among the imprints joined to it end to
// end, directly or through others, at points within 1e-9 of each other
// that carry no boundary vertex (`ends`): the imprints of one chain across
// the face, which must move by the same periods to stay joined.
std::vector<std::size_t> chain_roots(std::span<const FaceImprint> imprints, std::span<const ImprintEndVertices> ends) {
    std::vector<std::size_t> roots(imprints.size());
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i] = i;
    const auto root_of = [&](std::size_t i) {
        while (roots[i] != i) i = roots[i] = roots[roots[i]];
        return i;
    };
    // The ends that carry no vertex, with their imprints.
    std::vector<std::pair<Point2, std::size_t>> inner;
    for (std::size_t i = 0; i < imprints.size(); ++i) {
        const bool known = i < ends.size();
        if (!known || !ends[i].first) inner.emplace_back(imprints[i].pcurve.point_at(0.0), i);
        if (!known || !ends[i].second) inner.emplace_back(imprints[i].pcurve.point_at(1.0), i);
    }
    for (std::size_t a = 0; a < inner.size(); ++a) {
        for (std::size_t b = a + 1; b < inner.size(); ++b) {
            if (geometry::distance(inner[a].first, inner[b].first) > imprint_tolerance) continue;
            const std::size_t ra = root_of(inner[a].second);
            const std::size_t rb = root_of(inner[b].second);
            roots[std::max(ra, rb)] = std::min(ra, rb);
        }
    }
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i] = root_of(i);
    return roots;
}

}  // namespace

std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> join_ring_loops(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends, const FaceImprintGraph& graph) {
    const auto* attr = edit.model().faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto* loops = attr->boundary.loop_list();
    if (loops == nullptr || loops->size() != 2) return std::nullopt;
    const auto joined = joined_loop_seeds(*attr);
    if (!joined) return std::nullopt;
    const auto first = ring_loop(edit.model(), face, joined->first);
    if (!first) return std::unexpected(first.error());
    const auto second = ring_loop(edit.model(), face, joined->second);
    if (!second) return std::unexpected(second.error());
    const auto joint = first_joint(imprints, ends, graph, *first, *second);
    if (!joint) return std::nullopt;

    if (auto hung = hang_cut_at(edit, face, first->seed, joint->from); !hung) return std::unexpected(hung.error());
    if (auto hung = hang_cut_at(edit, face, second->seed, joint->to); !hung) return std::unexpected(hung.error());

    const auto& model = edit.model();
    const auto& map = model.topology();
    const auto loop = face_loop_at(model, face, first->seed);
    if (!loop) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, first->seed});
    const auto incoming = std::ranges::find_if(loop->darts(), [&](Dart use) {
        return model::views::vertex_at(model, map.alpha(Dim::Zero, use)) == joint->from;
    });
    VOREL_CHECK(incoming != loop->darts().end(), "a ring loop corner must carry the joint's vertex");
    // The cut now runs from the joint's start at `up` to its end at `top`.
    const Dart up = CutAttachment::across(*incoming, model);
    const Dart top = map.alpha(Dim::Zero, up);
    VOREL_CHECK(model::views::vertex_at(model, top) == joint->to, "the moved cut must end at the joint's end");

    // The second loop's profile goes: the two loops become one wire.
    const auto kept_profile = model.profile_key(first->seed);
    const auto joined_profile = model.profile_key(second->seed);
    if (joined_profile && joined_profile != kept_profile) edit.remove_profile(*joined_profile);
    // The cut becomes the joint's edges: the face no longer owns its cell.
    std::vector<Dart> cut_darts;
    for (const Dart dart : map.cell(up, Dim::One)) cut_darts.push_back(dart);
    auto& cut_records = edit.model().edit_embedding().cells[topology::index_of(Dim::One)];
    for (const Dart dart : cut_darts) cut_records.erase(dart);
    const auto surface = edit.model().faces().get(face)->surface;
    const std::vector<Dart> seeds = joint->links.size() == 1 ? std::vector<Dart>{up}
                                                             : divide_cut(edit, face, surface, joint->links, up, top);
    auto pcurves = edit.model().faces().get(face)->pcurves;
    std::vector<FaceImprintSection> sections;
    for (std::size_t k = 0; k < seeds.size(); ++k) {
        const auto& link = joint->links[k];
        const auto edge = edit.add_edge_with_origin({seeds[k], support_along(link.imprint.curve), {}},
                                                    topology::edit::EditOrigin::from_many(
                                                        {topology::edit::EditKey(face)}));
        const Dart back = edit.model().topology().alpha(Dim::Two, edit.model().topology().alpha(Dim::Zero, seeds[k]));
        pcurves.insert_or_assign(seeds[k], link.imprint.pcurve);
        pcurves.insert_or_assign(back, link.imprint.pcurve.reversed());
        sections.push_back({edge, link.index, whole_imprint_range(link.reversed)});
    }
    auto chained = chained_pcurves(edit.model(), face, pcurves, first->seed);
    if (!chained) return std::unexpected(chained.error());
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged while its ring loops are joined");
        record->set_boundary({topology::LoopDefinition::outer(first->seed)}, record->seed());
        record->pcurves = std::move(*chained);
    }
    return FaceImprintSplit{std::move(sections), face, face};
}

std::expected<std::vector<FaceImprint>, FaceImprintSplitError> imprints_at_corners(
    const model::Model& model, FaceKey face, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends) {
    const auto found = boundary_corners(model, face);
    if (!found) return std::unexpected(found.error());
    const auto& [surface, corners] = *found;
    const auto roots = chain_roots(imprints, ends);
    // Per chain root, the shift found at the first of its imprints, by
    // position, with an end on a corner's vertex (the start tried first).
    std::vector<std::optional<Point2>> shifts(imprints.size());
    for (std::size_t i = 0; i < imprints.size() && i < ends.size(); ++i) {
        if (shifts[roots[i]]) continue;
        for (const bool from_end : {false, true}) {
            const auto& vertex = from_end ? ends[i].second : ends[i].first;
            if (!vertex) continue;
            const auto corner = std::ranges::find(corners, vertex, &BoundaryCorner::vertex);
            if (corner == corners.end()) continue;
            shifts[roots[i]] = period_shift(surface, imprints[i].pcurve.point_at(from_end ? 1.0 : 0.0), corner->uv);
            break;
        }
    }
    std::vector<FaceImprint> moved;
    moved.reserve(imprints.size());
    for (std::size_t i = 0; i < imprints.size(); ++i) {
        moved.push_back(imprints[i].clone());
        const auto& shift = shifts[roots[i]];
        if (!shift) continue;
        auto pcurve = imprints[i].pcurve.translated(shift->x, shift->y);
        if (!pcurve) return std::unexpected(FaceImprintSplitError::Nurbs{pcurve.error()});
        moved.back().pcurve = std::move(*pcurve);
    }
    return moved;
}

}  // namespace vorel::builders::faces
