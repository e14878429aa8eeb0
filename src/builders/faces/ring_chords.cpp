#include "builders/faces/ring_chords.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "builders/faces/hanging_cuts.h"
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

// A loop that a joint may join to another: its seed and the vertices at
// its corners.
struct JoinableLoop {
    Dart seed;
    std::vector<std::optional<VertexKey>> vertices;

    [[nodiscard]] bool holds(const std::optional<VertexKey>& vertex) const {
        return vertex && std::ranges::find(vertices, vertex) != vertices.end();
    }
};

// The loops of a face that joints may join: the two wrapping loops about
// one axis of a ring, then its holes (joined to a hole, a rim goes round it
// and stays a rim; two holes joined stay a hole, whose next imprint between
// them may run round the ring, a chord of the joined hole that parts the
// ring into two bands), or the outer loop and the holes of any other face,
// whose loops lie in one chart as a flat face's do (a ring's once its rims
// are joined), or the holes of a closed surface drilled through (two holes
// joined stay a hole, whose next imprint between them is a chord of it), or
// the loop of a cap round one pole and its holes (a ball drilled through
// past that pole: a hole joined to the cap's loop makes one loop round the
// pole, whose next imprint is a chord of it). None for any other face.
std::vector<Dart> joinable_loop_seeds(const topology::FaceAttr& attr) {
    const auto* loops = attr.boundary.loop_list();
    if (loops == nullptr || loops->size() < 2) return {};
    const auto wrapping = attr.wrapping();
    if (wrapping.size() == 2 && wrapping[0].second == wrapping[1].second) {
        std::vector<Dart> seeds = {wrapping[0].first, wrapping[1].first};
        for (const auto& loop : *loops) {
            if (loop.is_inner()) {
                seeds.push_back(loop.seed());
            } else if (loop.seed() != wrapping[0].first && loop.seed() != wrapping[1].first) {
                return {};
            }
        }
        return seeds;
    }
    const bool holes_only = std::ranges::all_of(*loops, &topology::LoopDefinition::is_inner);
    const bool capped = std::holds_alternative<topology::CappingLoop>(loops->front().value);
    if (!holes_only && !loops->front().is_outer() && !capped) return {};
    if (!std::ranges::all_of(loops->begin() + 1, loops->end(), &topology::LoopDefinition::is_inner)) return {};
    std::vector<Dart> seeds;
    for (const auto& loop : *loops) seeds.push_back(loop.seed());
    return seeds;
}

std::expected<JoinableLoop, FaceImprintSplitError> joinable_loop(const model::Model& model, FaceKey face, Dart seed) {
    const auto corners = loop_boundary_edges(model, face, seed);
    if (!corners) return std::unexpected(corners.error());
    JoinableLoop loop{seed, {}};
    for (const auto& corner : *corners) loop.vertices.push_back(corner.vertex);
    return loop;
}

// The position in `loops` of the loop with a corner on `vertex`; none when
// no loop has one.
std::optional<std::size_t> loop_with(std::span<const JoinableLoop> loops, const std::optional<VertexKey>& vertex) {
    const auto found = std::ranges::find_if(loops, [&](const JoinableLoop& loop) { return loop.holds(vertex); });
    if (found == loops.end()) return std::nullopt;
    return static_cast<std::size_t>(found - loops.begin());
}

// One imprint of a joint, run from the first loop to the second: its
// position and whether it was reversed.
struct JointLink {
    std::size_t index = 0;
    bool reversed = false;
    FaceImprint imprint;
};

// The imprints that join two loops, run from the loop at `from_loop` to the
// one at `to_loop` (a later one): one, or a chain through points of the face
// that carry no vertex.
struct Joint {
    std::vector<JointLink> links;
    VertexKey from;
    VertexKey to;
    std::size_t from_loop = 0;
    std::size_t to_loop = 0;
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
// `reversed`), which starts on a vertex of the loop at `from_loop`, on
// through nodes without vertex that join exactly two imprints, to a vertex
// of a later loop; none when it stops anywhere else.
std::optional<Joint> chain_from(std::span<const FaceImprint> imprints, std::span<const ImprintEndVertices> ends,
                                const FaceImprintGraph& graph, std::size_t first_index, bool reversed,
                                std::span<const JoinableLoop> loops, std::size_t from_loop) {
    const auto vertex_at_end = [&](std::size_t i, bool at_start) { return at_start ? ends[i].first : ends[i].second; };
    Joint joint{{}, *vertex_at_end(first_index, !reversed), {}, from_loop, 0};
    std::size_t index = first_index;
    bool backwards = reversed;
    while (joint.links.size() < imprints.size()) {
        const auto& imprint = imprints[index];
        joint.links.push_back({index, backwards, backwards ? imprint.reversed() : imprint.clone()});
        const auto end = vertex_at_end(index, backwards);
        if (end) {
            const auto to_loop = loop_with(loops, end);
            if (!to_loop || *to_loop <= from_loop) return std::nullopt;
            joint.to = *end;
            joint.to_loop = *to_loop;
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

// The first imprint, by position, that joins two of the loops on its own,
// run from the earlier loop; else the first chain of imprints that does, by
// the position of its first imprint on the earlier loop.
std::optional<Joint> first_joint(std::span<const FaceImprint> imprints, std::span<const ImprintEndVertices> ends,
                                 const FaceImprintGraph& graph, std::span<const JoinableLoop> loops) {
    for (std::size_t i = 0; i < imprints.size() && i < ends.size(); ++i) {
        if (!is_whole_piece(graph, i)) continue;
        const auto& [start, end] = ends[i];
        const auto a = loop_with(loops, start);
        const auto b = loop_with(loops, end);
        if (!a || !b || *a == *b) continue;
        if (*a < *b) return Joint{{{i, false, imprints[i].clone()}}, *start, *end, *a, *b};
        return Joint{{{i, true, imprints[i].reversed()}}, *end, *start, *b, *a};
    }
    for (std::size_t i = 0; i < imprints.size() && i < ends.size(); ++i) {
        if (!is_whole_piece(graph, i)) continue;
        const auto& [start, end] = ends[i];
        std::optional<Joint> joint;
        const auto a = loop_with(loops, start);
        const auto b = loop_with(loops, end);
        if (a && !end) joint = chain_from(imprints, ends, graph, i, false, loops, *a);
        if (!joint && b && !start) joint = chain_from(imprints, ends, graph, i, true, loops, *b);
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

// Both ends of a cut: where it leaves one loop's corner and where it
// arrives at another's.
struct CutEnds {
    CutAttachment leaving;
    CutAttachment arriving;
};

// The cut through which the loop at `to` hangs on the cuts that join the
// face's loops (as a tree) to the loop at `from`: the last cut on the way
// from `from` to `to`. None when no way of cuts leads there, or a cut ends
// where no loop of `loops` goes on.
std::optional<CutEnds> cut_into(const model::Model& model, FaceKey face, std::span<const JoinableLoop> loops,
                                std::size_t from, std::size_t to) {
    const auto& map = model.topology();
    std::unordered_map<Dart, std::size_t> loop_of_use;
    std::vector<std::vector<Dart>> uses;
    for (std::size_t k = 0; k < loops.size(); ++k) {
        const auto loop = face_loop_at(model, face, loops[k].seed);
        if (!loop) return std::nullopt;
        for (const Dart use : loop->darts()) loop_of_use.emplace(use, k);
        uses.push_back(loop->darts());
    }
    // Breadth first from `from`: the cut by which each loop is first reached.
    std::vector<std::optional<Dart>> reached_by(loops.size());
    std::vector<bool> seen(loops.size(), false);
    seen[from] = true;
    std::vector<std::size_t> queue = {from};
    for (std::size_t q = 0; q < queue.size(); ++q) {
        for (const Dart use : uses[queue[q]]) {
            for (const Dart cut : cuts_at_corner(model, CutAttachment::across(use, model))) {
                const auto beyond = loop_of_use.find(use_past_cuts(model, CutAttachment::across(cut, model)));
                if (beyond == loop_of_use.end()) return std::nullopt;
                if (seen[beyond->second]) continue;
                seen[beyond->second] = true;
                reached_by[beyond->second] = cut;
                queue.push_back(beyond->second);
            }
        }
    }
    if (!reached_by[to]) return std::nullopt;
    const Dart leaving = *reached_by[to];
    const Dart far = map.alpha(Dim::Zero, leaving);
    return CutEnds{{leaving, map.alpha(Dim::Two, leaving)}, {map.alpha(Dim::Two, far), far}};
}

// `cut_into` for a face whose loops are all holes, through whatever no loop
// holds (see `cut_into_hole`).
std::optional<CutEnds> cut_into_among_holes(const model::Model& model, std::span<const JoinableLoop> loops,
                                            std::size_t from, std::size_t to) {
    const auto leaving = cut_into_hole(model, loops[from].seed, loops[to].seed);
    if (!leaving) return std::nullopt;
    const auto& map = model.topology();
    const Dart far = map.alpha(Dim::Zero, leaving->first);
    return CutEnds{*leaving, {map.alpha(Dim::Two, far), far}};
}

// The edge use of `loop` that ends on `vertex`.
Dart use_ending_at(const model::Model& model, const model::views::Loop& loop, VertexKey vertex) {
    const auto& map = model.topology();
    const auto incoming = std::ranges::find_if(loop.darts(), [&](Dart use) {
        return model::views::vertex_at(model, map.alpha(Dim::Zero, use)) == vertex;
    });
    VOREL_CHECK(incoming != loop.darts().end(), "a joined loop's corner must carry the joint's vertex");
    return *incoming;
}

// Hangs the end `end` of a cut at the corner on `vertex` of the loop at
// `seed`, after the edge use that ends there.
std::expected<void, FaceImprintSplitError> hang_cut_at(model::edit::ModelEdit& edit, FaceKey face, CutAttachment end,
                                                       Dart seed, VertexKey vertex) {
    const auto& model = edit.model();
    const auto loop = face_loop_at(model, face, seed);
    if (!loop) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, seed});
    const Dart incoming = use_ending_at(model, *loop, vertex);
    // Already there: moving it would detach the corner twice.
    if (CutAttachment::across(incoming, model) == end.first) return {};
    if (auto moved = end.move_after(edit, incoming); !moved) {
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

// The holes of a ring whose rims are joined into the loop laid out in
// `chart`: their definitions, and each hole's pcurves added to `chart`,
// laid end to end and moved by the whole periods that bring the hole's
// first point nearest the middle of the chart's box, where the joined
// loop lies. A hole kept in another image would lie outside the loop that
// bounds the face.
std::expected<std::vector<topology::LoopDefinition>, FaceImprintSplitError> ring_holes_in_chart(
    const model::Model& model, FaceKey face, const topology::FaceAttr& attr, const topology::PcurveMap& pcurves,
    topology::PcurveMap& chart) {
    std::vector<topology::LoopDefinition> holes;
    if (chart.empty()) return holes;
    Point2 low = chart.begin()->second.point_at(0.0);
    Point2 high = low;
    for (const auto& [dart, pcurve] : chart) {
        for (const double s : {0.0, 0.5, 1.0}) {
            const Point2 p = pcurve.point_at(s);
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
    }
    const Point2 middle{(low.x + high.x) / 2.0, (low.y + high.y) / 2.0};
    for (const Dart seed : attr.inner_vec()) {
        auto laid = chained_pcurves(model, face, pcurves, seed);
        if (!laid) return std::unexpected(laid.error());
        const auto first = laid->find(seed);
        if (first == laid->end()) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, seed});
        const Point2 shift = period_shift(attr.surface, first->second.point_at(0.0), middle);
        for (auto& [dart, pcurve] : *laid) {
            auto moved = pcurve.translated(shift.x, shift.y);
            if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
            chart.insert_or_assign(dart, std::move(*moved));
        }
        holes.push_back(topology::LoopDefinition::inner(seed));
    }
    return holes;
}

// Joins two of the face's loops along `joint`: the cut on the way between
// them is moved to the joint's ends and becomes its edges, with a vertex at
// each node. The later loop's definition and profile go; where the joint
// joins the two rims of a ring (`rims`) the loop left is an outer loop with
// its pcurves laid end to end in one periodic image, the holes laid in it.
// The sections of the joint's imprints.
std::expected<std::vector<FaceImprintSection>, FaceImprintSplitError> join_along(model::edit::ModelEdit& edit,
                                                                                 FaceKey face,
                                                                                 std::span<const JoinableLoop> loops,
                                                                                 const Joint& joint, bool rims) {
    const auto* attr = edit.model().faces().get(face);
    const auto* listed = attr == nullptr ? nullptr : attr->boundary.loop_list();
    const bool holes_only = listed != nullptr && std::ranges::all_of(*listed, &topology::LoopDefinition::is_inner);
    const auto ends = holes_only ? cut_into_among_holes(edit.model(), loops, joint.from_loop, joint.to_loop)
                                 : cut_into(edit.model(), face, loops, joint.from_loop, joint.to_loop);
    if (!ends) return std::unexpected(FaceImprintSplitError::NoCutAttachment{face, loops[joint.to_loop].seed});
    const Dart from_seed = loops[joint.from_loop].seed;
    if (auto hung = hang_cut_at(edit, face, ends->leaving, from_seed, joint.from); !hung) {
        return std::unexpected(hung.error());
    }
    if (auto hung = hang_cut_at(edit, face, ends->arriving, loops[joint.to_loop].seed, joint.to); !hung) {
        return std::unexpected(hung.error());
    }

    const auto& model = edit.model();
    const auto& map = model.topology();
    const auto loop = face_loop_at(model, face, from_seed);
    if (!loop) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, from_seed});
    // The cut now runs from the joint's start at `up` to its end at `top`.
    const Dart up = CutAttachment::across(use_ending_at(model, *loop, joint.from), model);
    const Dart top = map.alpha(Dim::Zero, up);
    VOREL_CHECK(model::views::vertex_at(model, top) == joint.to, "the moved cut must end at the joint's end");

    // The later loop's profile goes: the two loops become one wire.
    const Dart kept = loops[std::min(joint.from_loop, joint.to_loop)].seed;
    const Dart dropped = loops[std::max(joint.from_loop, joint.to_loop)].seed;
    const auto kept_profile = model.profile_key(kept);
    const auto joined_profile = model.profile_key(dropped);
    if (joined_profile && joined_profile != kept_profile) edit.remove_profile(*joined_profile);
    // The cut becomes the joint's edges: the face no longer owns its cell.
    std::vector<Dart> cut_darts;
    for (const Dart dart : map.cell(up, Dim::One)) cut_darts.push_back(dart);
    auto& cut_records = edit.model().edit_embedding().cells[topology::index_of(Dim::One)];
    for (const Dart dart : cut_darts) cut_records.erase(dart);
    const auto surface = edit.model().faces().get(face)->surface;
    const std::vector<Dart> seeds = joint.links.size() == 1 ? std::vector<Dart>{up}
                                                            : divide_cut(edit, face, surface, joint.links, up, top);
    auto pcurves = edit.model().faces().get(face)->pcurves;
    std::vector<FaceImprintSection> sections;
    for (std::size_t k = 0; k < seeds.size(); ++k) {
        const auto& link = joint.links[k];
        const auto edge = edit.add_edge_with_origin({seeds[k], support_along(link.imprint.curve), {}},
                                                    topology::edit::EditOrigin::from_many(
                                                        {topology::edit::EditKey(face)}));
        const Dart back = edit.model().topology().alpha(Dim::Two, edit.model().topology().alpha(Dim::Zero, seeds[k]));
        pcurves.insert_or_assign(seeds[k], link.imprint.pcurve);
        pcurves.insert_or_assign(back, link.imprint.pcurve.reversed());
        sections.push_back({edge, link.index, whole_imprint_range(link.reversed)});
    }
    auto* record = edit.model().edit_faces().get(face);
    VOREL_CHECK(record != nullptr, "source face must remain staged while its loops are joined");
    if (rims) {
        auto chained = chained_pcurves(edit.model(), face, pcurves, kept);
        if (!chained) return std::unexpected(chained.error());
        auto loops = ring_holes_in_chart(edit.model(), face, *record, pcurves, *chained);
        if (!loops) return std::unexpected(loops.error());
        loops->insert(loops->begin(), topology::LoopDefinition::outer(kept));
        record->set_boundary(std::move(*loops), record->seed());
        record->pcurves = std::move(*chained);
        return sections;
    }
    auto definitions = *record->boundary.loop_list();
    std::erase_if(definitions,
                  [&](const topology::LoopDefinition& definition) { return definition.seed() == dropped; });
    record->set_boundary(std::move(definitions), record->seed());
    record->pcurves = std::move(pcurves);
    return sections;
}

}  // namespace

std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> join_face_loops(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends, const FaceImprintGraph& graph) {
    std::vector<FaceImprintSection> sections;
    // Each joint makes one loop of two, so this ends after at most one
    // fewer joints than there are loops.
    while (true) {
        const auto* attr = edit.model().faces().get(face);
        if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
        const bool ring = attr->wrapping().size() == 2;
        const auto seeds = joinable_loop_seeds(*attr);
        std::vector<JoinableLoop> loops;
        for (const Dart seed : seeds) {
            auto loop = joinable_loop(edit.model(), face, seed);
            if (!loop) return std::unexpected(loop.error());
            loops.push_back(std::move(*loop));
        }
        if (loops.size() < 2) break;
        const auto joint = first_joint(imprints, ends, graph, loops);
        if (!joint) break;
        // Rims are the first two loops of a ring.
        const bool rims = ring && joint->to_loop < 2;
        auto joined = join_along(edit, face, loops, *joint, rims);
        if (!joined) return std::unexpected(joined.error());
        sections.insert(sections.end(), std::make_move_iterator(joined->begin()),
                        std::make_move_iterator(joined->end()));
    }
    if (sections.empty()) return std::nullopt;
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
