#include "builders/faces/closed_loops.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>

#include "builders/faces/chord_path.h"
#include "builders/faces/chord_split.h"
#include "builders/faces/hanging_cuts.h"
#include "builders/faces/imprint_values.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/open_imprints.h"
#include "builders/faces/support.h"
#include "builders/scaffold.h"
#include "model/views/boundary_orientation.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "support/check.h"
#include "topology/edit/edit_event.h"
#include "topology/embedding/entity_owner.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::faces {
namespace {

using topology::Dart;
using topology::Dim;
using topology::edit::EditKey;
using topology::edit::EditOrigin;

EditOrigin from_face(topology::FaceKey face) { return EditOrigin::from_many({EditKey(face)}); }

// The box of `polygon` grown by twice the imprint tolerance: `polygon_holds`
// finds no point outside it, since such a point lies farther than the
// tolerance from every side and beyond the polygon's extent, where no side
// is crossed an odd number of times.
struct HoldingBox {
    geometry::Point2 low;
    geometry::Point2 high;

    // Of an empty polygon, the whole plane.
    static HoldingBox of(const std::vector<geometry::Point2>& polygon) {
        constexpr double huge = std::numeric_limits<double>::infinity();
        if (polygon.empty()) return {{-huge, -huge}, {huge, huge}};
        HoldingBox box{polygon.front(), polygon.front()};
        for (const auto& p : polygon) {
            box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y)};
            box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y)};
        }
        const double room = 2.0 * imprint_tolerance;
        box.low = {box.low.x - room, box.low.y - room};
        box.high = {box.high.x + room, box.high.y + room};
        return box;
    }
};

// Whether the loop at `seed` (pcurves in `pcurves`) lies in `polygon`, in
// any periodic image of `surface` (see `region_holds_loop`): a hole's
// pcurves may lie in another image than an imprint's, and a closed imprint
// crosses no hole.
std::expected<bool, FaceImprintSplitError> loop_lies_in(const model::Model& model, topology::FaceKey face,
                                                        const geometry::dim3::Surface& surface, Dart seed,
                                                        const topology::PcurveMap& pcurves,
                                                        const std::vector<geometry::Point2>& polygon) {
    const auto samples = sampled_loop_uvs(model, face, seed, pcurves);
    if (!samples) return std::unexpected(samples.error());
    return region_holds_loop(surface, *samples, polygon);
}

// Whether the first sample of the loop at `seed` that `loop_lies_in` takes
// has an image in `box`, the box of `polygon`: when not, the loop does not
// lie in the polygon, and its other samples need not be taken. A missing
// pcurve anywhere on the loop leaves the answer to `loop_lies_in`, which
// reports it.
bool loop_may_lie_in(const model::Model& model, const geometry::dim3::Surface& surface, Dart seed,
                     const topology::PcurveMap& pcurves, const std::vector<geometry::Point2>& polygon,
                     const HoldingBox& box) {
    if (polygon.empty()) return true;
    const auto walk = walked_loop(model, seed);
    if (walk.empty() || !std::ranges::all_of(walk, [&](Dart dart) { return pcurves.contains(dart); })) return true;
    const auto found = pcurves.find(walk.front());
    return !periodic_shifts_into(surface, found->second.point_at(0.0), box.low, box.high).empty();
}

// The inner loops of `attr` (the face before the split) that the cap's loop
// encloses: they leave with the cap, which is otherwise a disc. A face with
// many holes has most of them far from the cap, passed over by the first
// sample of each.
std::expected<std::vector<Dart>, FaceImprintSplitError> holes_inside_cap(const model::Model& model,
                                                                         topology::FaceKey face,
                                                                         const topology::FaceAttr& attr,
                                                                         const SectionLoop& cap) {
    std::vector<Dart> held;
    const auto inner = attr.inner_vec();
    if (inner.empty()) return held;
    const topology::PcurveMap cap_pcurves(cap.pcurves.begin(), cap.pcurves.end());
    const auto polygon = sampled_loop_uvs(model, face, cap.seed, cap_pcurves);
    if (!polygon) return std::unexpected(polygon.error());
    const auto box = HoldingBox::of(*polygon);
    for (const Dart seed : inner) {
        if (!loop_may_lie_in(model, attr.surface, seed, attr.pcurves, *polygon, box)) continue;
        const auto inside = loop_lies_in(model, face, attr.surface, seed, attr.pcurves, *polygon);
        if (!inside) return std::unexpected(inside.error());
        if (*inside) held.push_back(seed);
    }
    return held;
}

}  // namespace

SectionLoop add_section_loop(model::edit::ModelEdit& edit, topology::FaceKey face,
                             const geometry::dim3::Surface& surface, std::span<const FaceImprint> loop,
                             bool with_vertices, std::span<const std::size_t> repeated_starts) {
    VOREL_CHECK(!loop.empty(), "a section loop needs at least one imprint");
    const std::size_t n = loop.size();
    std::vector<Dart> darts;
    darts.reserve(2 * n);
    for (std::size_t k = 0; k < 2 * n; ++k) darts.push_back(edit.add_dart());
    for (std::size_t k = 0; k < n; ++k) {
        VOREL_CHECK(edit.link(Dim::Zero, darts[2 * k], darts[2 * k + 1]).has_value(),
                    "fresh section edge darts must be alpha0-free");
    }
    for (std::size_t k = 1; k <= n; ++k) {
        VOREL_CHECK(edit.link(Dim::One, darts[2 * k - 1], darts[(2 * k) % (2 * n)]).has_value(),
                    "fresh section loop darts must be alpha1-free");
    }
    SectionLoop section;
    section.seed = darts[0];
    for (std::size_t k = 0; k < n; ++k) {
        const auto start = loop[k].pcurve.point_at(0.0);
        if (n > 1 && with_vertices && std::ranges::find(repeated_starts, k) == repeated_starts.end()) {
            static_cast<void>(
                edit.add_vertex_with_origin({darts[2 * k], surface.point_at(start.x, start.y), {}}, from_face(face)));
        }
        section.edges.push_back({loop[k].clone(), darts[2 * k], start, loop[k].pcurve.point_at(1.0)});
        section.pcurves.insert_or_assign(darts[2 * k], loop[k].pcurve);
    }
    return section;
}

std::expected<std::vector<topology::EdgeKey>, FaceImprintSplitError> sew_section_loops(
    model::edit::ModelEdit& edit, topology::FaceKey face, std::span<const SectionLoopEdge> first,
    const SectionLoop& second) {
    const auto pairs = section_loop_partners(edit.model(), face, first, second.edges);
    if (!pairs) return std::unexpected(pairs.error());
    std::vector<topology::EdgeKey> edges;
    edges.reserve(first.size());
    for (std::size_t k = 0; k < pairs->size(); ++k) {
        const auto [dart, partner] = (*pairs)[k];
        if (auto sewn = edit.sew(Dim::Two, dart, partner); !sewn) {
            return std::unexpected(FaceImprintSplitError::SewFailed{ModelEditFailure(sewn.error()), face});
        }
        const auto edge = edit.add_edge_with_origin({dart, support_along(first[k].imprint.curve), {}}, from_face(face));
        if (first.size() == 1) edit.own_cell(Dim::Zero, dart, topology::embedding::EntityOwner::edge(edge));
        edges.push_back(edge);
    }
    return edges;
}

namespace {

// The pcurves of the cap's loop and of the holes `held` that go with it,
// the holes' taken from the face they leave.
std::expected<topology::PcurveMap, FaceImprintSplitError> cap_pcurves_with(const model::Model& model,
                                                                           topology::FaceKey face,
                                                                           const topology::FaceAttr& attr,
                                                                           const SectionLoop& cap,
                                                                           const std::vector<Dart>& held) {
    topology::PcurveMap pcurves(cap.pcurves.begin(), cap.pcurves.end());
    for (const Dart seed : held) {
        if (auto copied = extend_loop_pcurves(model, face, seed, attr.pcurves, pcurves); !copied) {
            return std::unexpected(copied.error());
        }
    }
    return pcurves;
}

// The holes of `attr` (all its loops) that `held` leaves with the face.
std::vector<Dart> holes_left(const topology::FaceAttr& attr, const std::vector<Dart>& held) {
    std::vector<Dart> left;
    for (const Dart seed : attr.inner_vec()) {
        if (std::ranges::find(held, seed) == held.end()) left.push_back(seed);
    }
    return left;
}

// Whether each hole of `left` hangs by one cut alone, and that cut on a loop
// that leaves with the cap: the cuts `hanging` (those from the leaving loops
// to `left`), one per hole, then move each hole to the face's new loop with
// nothing else hung on it.
bool each_hangs_alone_on_cap_side(const model::Model& model, topology::FaceKey face, const std::vector<Dart>& left,
                                  std::span<const HangingCut> hanging) {
    if (hanging.size() != left.size()) return false;
    return std::ranges::all_of(left, [&](Dart seed) {
        return cuts_to_held_holes(model, face, std::span(&seed, 1)).size() == 1;
    });
}

// The split of a face without bounding loop (on a closed surface, holes
// only) whose new cap encloses the face's first loop: the holes inside the
// cap go with it, joined to its loop by one cut at the first loop, and the
// face keeps the imprint's hole and the other holes, each hung on that hole
// by the cut it hung by. None when the face has a bounding loop or the cap
// leaves its first loop out: then the cap is a disc or takes the holes it
// holds as usual, the face's first loop staying. The usual split joins the
// imprint's hole to that first loop, so it would keep the first loop on the
// face's side of the imprint whichever side it lies on. Error:
// InnerLoopUnassigned when a hole that stays is not hung alone on a loop
// that leaves, so that the holes cannot be parted by moving cuts.
std::optional<std::expected<FaceImprintSplit, FaceImprintSplitError>> enclosing_cap_split(
    model::edit::ModelEdit& edit, topology::FaceKey face, const topology::FaceAttr& attr, const SectionLoop& hole,
    const SectionLoop& cap, const std::vector<topology::EdgeKey>& edges) {
    const auto* loops = attr.boundary.loop_list();
    if (loops == nullptr || loops->empty() ||
        !std::ranges::all_of(*loops, [](const topology::LoopDefinition& loop) { return loop.is_inner(); })) {
        return std::nullopt;
    }
    auto held = holes_inside_cap(edit.model(), face, attr, cap);
    if (!held) return std::unexpected(held.error());
    if (std::ranges::find(*held, attr.seed()) == held->end()) return std::nullopt;
    const auto left = holes_left(attr, *held);
    const auto staying = cuts_to_held_holes(edit.model(), face, left);
    if (!each_hangs_alone_on_cap_side(edit.model(), face, left, staying)) {
        return std::unexpected(FaceImprintSplitError::InnerLoopUnassigned{face});
    }
    auto cap_pcurves = cap_pcurves_with(edit.model(), face, attr, cap, *held);
    if (!cap_pcurves) return std::unexpected(cap_pcurves.error());
    if (auto rehung = rehang_on_loop(edit, staying, face, hole.seed); !rehung) {
        return std::unexpected(rehung.error());
    }
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged during a closed-loop split");
        for (const Dart seed : *held) {
            for (const Dart dart : walked_loop(edit.model(), seed)) record->pcurves.erase(dart);
        }
        std::vector<topology::LoopDefinition> kept{topology::LoopDefinition::inner(hole.seed)};
        for (const Dart seed : left) kept.push_back(topology::LoopDefinition::inner(seed));
        record->set_boundary(std::move(kept), hole.seed);
        for (const auto& [dart, pcurve] : hole.pcurves) record->pcurves.insert_or_assign(dart, pcurve);
    }
    auto cap_attr = topology::FaceAttr::with_pcurves(attr.surface, cap.seed, *held, std::move(*cap_pcurves));
    const auto new_face = edit.add_face_with_origin(std::move(cap_attr), EditOrigin::from(EditKey(face)));
    if (auto cut = scaffold::cut_between_loops(edit, new_face, cap.seed, attr.seed()); !cut) {
        return std::unexpected(FaceImprintSplitError(cut.error()));
    }
    hand_over_owned_cells(edit, face, hole.seed, new_face);
    FaceImprintSplit split{{}, face, new_face};
    for (std::size_t j = 0; j < edges.size(); ++j) split.sections.push_back({edges[j], j, {0.0, 1.0}});
    return split;
}

}  // namespace

std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> finish_closed_imprint_splits(
    model::edit::ModelEdit& edit, topology::FaceKey face, const topology::FaceAttr& attr, const SectionLoop& hole,
    std::span<const SectionLoop> caps) {
    VOREL_CHECK(!caps.empty(), "a closed imprint split needs a cap");
    std::vector<std::vector<topology::EdgeKey>> edges;
    std::span<const SectionLoopEdge> rest = hole.edges;
    for (const auto& cap : caps) {
        VOREL_CHECK(cap.edges.size() <= rest.size(), "the caps of a hole must run along its edges");
        auto sewn = sew_section_loops(edit, face, rest.first(cap.edges.size()), cap);
        if (!sewn) return std::unexpected(sewn.error());
        edges.push_back(std::move(*sewn));
        rest = rest.subspan(cap.edges.size());
    }
    static_cast<void>(edit.add_profile_with_origin(hole.seed, from_face(face)));
    for (const auto& cap : caps) static_cast<void>(edit.add_profile_with_origin(cap.seed, from_face(face)));
    if (caps.size() == 1) {
        if (auto enclosed = enclosing_cap_split(edit, face, attr, hole, caps.front(), edges.front())) {
            if (!*enclosed) return std::unexpected(enclosed->error());
            return std::vector{std::move(**enclosed)};
        }
    }
    if (auto cut = scaffold::cut_between_loops(edit, face, attr.seed(), hole.seed); !cut) {
        return std::unexpected(FaceImprintSplitError(cut.error()));
    }
    // Only holes joined to the face by one cut each are moved, and none when
    // the imprint's hole was joined to one of them (the face's first loop);
    // the others stay where they were.
    std::vector<std::vector<Dart>> held;
    std::vector<std::vector<HangingCut>> hanging;
    for (const auto& cap : caps) {
        auto inside = holes_inside_cap(edit.model(), face, attr, cap);
        if (!inside) return std::unexpected(inside.error());
        auto cuts = cuts_to_held_holes(edit.model(), face, *inside);
        if (cuts.size() != inside->size() || std::ranges::find(*inside, attr.seed()) != inside->end()) {
            inside->clear();
        }
        held.push_back(std::move(*inside));
        hanging.push_back(std::move(cuts));
    }
    std::vector<topology::PcurveMap> cap_pcurves;
    for (std::size_t k = 0; k < caps.size(); ++k) {
        auto pcurves = cap_pcurves_with(edit.model(), face, attr, caps[k], held[k]);
        if (!pcurves) return std::unexpected(pcurves.error());
        cap_pcurves.push_back(std::move(*pcurves));
    }
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged during a closed-loop split");
        if (record->boundary.is_closed()) {
            record->set_boundary({topology::LoopDefinition::inner(hole.seed)}, hole.seed);
        } else {
            record->extend_inner({hole.seed});
        }
        for (const auto& [dart, pcurve] : hole.pcurves) record->pcurves.insert_or_assign(dart, pcurve);
        for (const auto& leaving : held) {
            if (leaving.empty()) continue;
            std::vector<topology::LoopDefinition> kept;
            for (const auto& loop : *record->boundary.loop_list()) {
                if (std::ranges::find(leaving, loop.seed()) == leaving.end()) kept.push_back(loop);
            }
            record->set_boundary(std::move(kept), record->seed());
            for (const Dart seed : leaving) {
                for (const Dart dart : walked_loop(edit.model(), seed)) record->pcurves.erase(dart);
            }
        }
    }
    std::vector<FaceImprintSplit> splits;
    for (std::size_t k = 0; k < caps.size(); ++k) {
        auto cap_attr = topology::FaceAttr::with_pcurves(attr.surface, caps[k].seed, held[k],
                                                         std::move(cap_pcurves[k]));
        const auto new_face = edit.add_face_with_origin(std::move(cap_attr), EditOrigin::from(EditKey(face)));
        if (!held[k].empty()) {
            if (auto rehung = rehang_on_loop(edit, hanging[k], new_face, caps[k].seed); !rehung) {
                return std::unexpected(rehung.error());
            }
        }
        FaceImprintSplit split{{}, face, new_face};
        for (std::size_t j = 0; j < edges[k].size(); ++j) split.sections.push_back({edges[k][j], j, {0.0, 1.0}});
        splits.push_back(std::move(split));
    }
    return splits;
}

std::expected<FaceImprintSplit, FaceImprintSplitError> finish_closed_imprint_split(model::edit::ModelEdit& edit,
                                                                                   topology::FaceKey face,
                                                                                   const topology::FaceAttr& attr,
                                                                                   const SectionLoop& hole,
                                                                                   const SectionLoop& cap) {
    auto splits = finish_closed_imprint_splits(edit, face, attr, hole, std::span(&cap, 1));
    if (!splits) return std::unexpected(splits.error());
    return std::move(splits->front());
}

bool orient_imprint_loop_against_boundary(std::span<const FaceImprint> loop, double boundary_sign) {
    const auto samples = imprint_loop_samples(loop);
    const double area = model::views::closed_polyline_signed_area(samples);
    if (!has_sense(area)) return false;
    return (area > 0.0) == (boundary_sign > 0.0);
}

std::optional<std::vector<LoopPiece>> ordered_closed_component(const FaceImprintGraph& graph,
                                                               const std::unordered_set<std::size_t>& component) {
    if (component.empty()) return std::nullopt;
    const std::size_t start = *std::ranges::min_element(component);
    std::vector<LoopPiece> walk;
    std::size_t node = start;
    std::optional<std::size_t> last;
    while (walk.size() < component.size()) {
        std::optional<std::size_t> next;
        for (std::size_t p = 0; p < graph.pieces.size(); ++p) {
            const auto& piece = graph.pieces[p];
            if ((piece.a == node || piece.b == node) && is_component_piece(last, p, graph, component)) {
                next = p;
                break;
            }
        }
        if (!next) return std::nullopt;
        const auto& piece = graph.pieces[*next];
        const bool reversed = piece.b == node;
        walk.push_back({*next, reversed});
        node = reversed ? piece.a : piece.b;
        last = next;
        if (node == start) return walk.size() == component.size() ? std::optional(walk) : std::nullopt;
    }
    return std::nullopt;
}

// The imprints along `walk`, each piece trimmed from its imprint and turned
// the way the walk runs.
std::vector<FaceImprint> walk_imprints(const FaceImprintGraph& graph, std::span<const FaceImprint> placed,
                                       std::span<const LoopPiece> walk) {
    std::vector<FaceImprint> imprints;
    for (const auto& [p, reversed] : walk) {
        const auto& piece = graph.pieces[p];
        const auto trimmed = placed[piece.imprint].trimmed(piece.t0, piece.t1);
        imprints.push_back(reversed ? trimmed.reversed() : trimmed);
    }
    return imprints;
}

// The largest area (in the face's parameters) that a loop of `group`
// encloses.
double enclosed_area(const FaceImprintGraph& graph, std::span<const FaceImprint> placed,
                     const std::vector<std::vector<LoopPiece>>& group) {
    double largest = 0.0;
    for (const auto& walk : group) {
        const auto samples = imprint_loop_samples(walk_imprints(graph, placed, walk));
        largest = std::max(largest, std::fabs(model::views::closed_polyline_signed_area(samples)));
    }
    return largest;
}

// The piece of `pieces` (faces on one surface that do not overlap) whose
// trim holds `uv` inside, or none.
std::expected<std::optional<topology::FaceKey>, FaceImprintSplitError> piece_holding(
    const model::Model& model, std::span<const topology::FaceKey> pieces, geometry::Point2 uv) {
    for (const auto piece : pieces) {
        const auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(piece), imprint_tolerance);
        if (!domain) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{domain.error()});
        const auto* attr = model.faces().get(piece);
        const auto& chart = domain->domain();
        const geometry::Point2 centre{(chart.min.x + chart.max.x) / 2.0, (chart.min.y + chart.max.y) / 2.0};
        const auto image = periodic_image_near(attr->surface, uv, centre);
        if (domain->classify(image).is<model::views::TrimClassification::Inside>()) return piece;
    }
    return std::nullopt;
}

// The loops of a component that touch at one node, its hub (the one node of
// degree above 2, an even degree): each the walk from the hub along one of
// its pieces, through nodes of degree 2, back to it. None where the
// component is no such set of loops, or where a loop's piece lies inside
// another loop (the loops cross at the hub, or one holds another): only
// loops that meet from outside can make one hole with a cap each.
std::optional<std::vector<std::vector<LoopPiece>>> loops_touching_at_a_hub(
    const FaceImprintGraph& graph, std::span<const FaceImprint> placed,
    const std::unordered_set<std::size_t>& component, const std::vector<std::vector<std::size_t>>& ends_of,
    const std::vector<std::size_t>& degree) {
    std::optional<std::size_t> hub;
    for (const std::size_t node : component) {
        if (degree[node] == 2) continue;
        if (hub || degree[node] % 2 != 0) return std::nullopt;
        hub = node;
    }
    if (!hub) return std::nullopt;
    std::vector<std::vector<LoopPiece>> loops;
    std::vector<bool> used(graph.pieces.size(), false);
    for (const std::size_t first : ends_of[*hub]) {
        if (used[first]) continue;
        std::vector<LoopPiece> walk;
        std::size_t node = *hub;
        std::size_t p = first;
        while (true) {
            const auto& piece = graph.pieces[p];
            const bool reversed = piece.b == node;
            if (used[p] || piece.a == piece.b) return std::nullopt;
            used[p] = true;
            walk.push_back({p, reversed});
            node = reversed ? piece.a : piece.b;
            if (node == *hub) break;
            const auto& at = ends_of[node];
            if (at.size() != 2) return std::nullopt;
            p = at[0] == p ? at[1] : at[0];
        }
        loops.push_back(std::move(walk));
    }
    for (const auto& loop : loops) {
        const auto polygon = imprint_loop_samples(walk_imprints(graph, placed, loop));
        for (const auto& other : loops) {
            if (&other == &loop) continue;
            for (const auto& [p, reversed] : other) {
                const auto& piece = graph.pieces[p];
                const auto middle = placed[piece.imprint].pcurve.point_at(piece.t0 + (piece.t1 - piece.t0) / 2.0);
                if (polygon_holds(middle, polygon)) return std::nullopt;
            }
        }
    }
    return loops;
}

// The direction (an angle in (-pi, pi]) in which piece `p` leaves `node`,
// one of its ends: towards its point a small fraction along from there.
double leaving_angle(const FaceImprintGraph& graph, std::span<const FaceImprint> placed, std::size_t p,
                     std::size_t node) {
    constexpr double step = 1e-3;
    const auto& piece = graph.pieces[p];
    const double from = piece.a == node ? piece.t0 : piece.t1;
    const double to = piece.a == node ? piece.t1 : piece.t0;
    const auto& pcurve = placed[piece.imprint].pcurve;
    const auto d = pcurve.point_at(from + (to - from) * step) - pcurve.point_at(from);
    return std::atan2(d.y, d.x);
}

// The loop of pieces round the outside of a component whose nodes all join
// two pieces or more (a loop with chords across its inside, as where a face
// already cut in two lies on a larger one): the walk from the node of least
// u that turns as far right as it can at every node, so that it keeps the
// outside on its right and runs counterclockwise. Its pieces bound the
// island; the others lie inside it, and cut the cap afterwards. None where
// the walk is no simple loop (it passes a node twice), runs clockwise, two
// pieces leave a node in one direction, or a piece off it lies outside it.
std::optional<std::vector<LoopPiece>> loop_round_the_outside(const FaceImprintGraph& graph,
                                                             std::span<const FaceImprint> placed,
                                                             const std::unordered_set<std::size_t>& component,
                                                             const std::vector<std::vector<std::size_t>>& ends_of,
                                                             const std::vector<std::size_t>& degree) {
    constexpr double pi = std::numbers::pi;
    // Turns closer than this (rad) tell no direction apart.
    constexpr double turn_slack = 1e-9;
    if (component.size() < 2) return std::nullopt;
    for (const std::size_t node : component) {
        if (degree[node] < 2) return std::nullopt;
        for (const std::size_t p : ends_of[node]) {
            if (graph.pieces[p].a == graph.pieces[p].b) return std::nullopt;
        }
    }
    const std::size_t start = *std::ranges::min_element(component, [&](std::size_t i, std::size_t j) {
        const auto& a = graph.nodes[i];
        const auto& b = graph.nodes[j];
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    std::vector<LoopPiece> walk;
    std::vector<bool> passed(graph.nodes.size(), false);
    std::size_t node = start;
    // Nothing lies beyond the start node towards -u.
    double back = pi;
    std::optional<std::size_t> last;
    while (walk.size() < graph.pieces.size()) {
        std::optional<std::size_t> next;
        double best = 0.0;
        bool tied = false;
        for (const std::size_t p : ends_of[node]) {
            if (last && p == *last) continue;
            double turn = leaving_angle(graph, placed, p, node) - back;
            while (turn <= 0.0) turn += 2.0 * pi;
            while (turn > 2.0 * pi) turn -= 2.0 * pi;
            if (next && std::fabs(turn - best) <= turn_slack) tied = true;
            if (!next || turn < best - turn_slack) {
                next = p;
                best = turn;
                tied = false;
            }
        }
        if (!next || tied || best <= turn_slack || best >= 2.0 * pi - turn_slack) return std::nullopt;
        const auto& piece = graph.pieces[*next];
        const bool reversed = piece.b == node;
        walk.push_back({*next, reversed});
        passed[node] = true;
        node = reversed ? piece.a : piece.b;
        back = leaving_angle(graph, placed, *next, node);
        last = next;
        if (node == start) break;
        if (passed[node]) return std::nullopt;
    }
    if (node != start || walk.size() < 2) return std::nullopt;
    const auto polygon = imprint_loop_samples(walk_imprints(graph, placed, walk));
    if (!(model::views::closed_polyline_signed_area(polygon) > 0.0)) return std::nullopt;
    for (std::size_t p = 0; p < graph.pieces.size(); ++p) {
        const auto& piece = graph.pieces[p];
        if (!component.contains(piece.a) || std::ranges::find(walk, p, &LoopPiece::piece) != walk.end()) continue;
        const auto middle = placed[piece.imprint].pcurve.point_at(piece.t0 + (piece.t1 - piece.t0) / 2.0);
        if (!polygon_holds(middle, polygon)) return std::nullopt;
    }
    return walk;
}

std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> add_closed_imprint_loops(
    model::edit::ModelEdit& edit, topology::FaceKey face, const FaceImprintGraph& graph,
    std::span<const FaceImprint> placed, std::span<const topology::FaceKey> cut_before) {
    const auto found = boundary_corners(edit.model(), face);
    if (!found) return std::unexpected(found.error());
    const auto& [surface, corners] = *found;
    // Read at the first loop that needs it, before any loop is cut.
    std::optional<double> sign;

    std::vector<std::vector<std::size_t>> ends_of(graph.nodes.size());
    for (std::size_t p = 0; p < graph.pieces.size(); ++p) {
        const auto& piece = graph.pieces[p];
        VOREL_CHECK(piece.a < graph.nodes.size() && piece.b < graph.nodes.size(), "imprint graph node out of range");
        VOREL_CHECK(piece.imprint < placed.size(), "imprint graph piece names no placed imprint");
        ends_of[piece.a].push_back(p);
        if (piece.b != piece.a) ends_of[piece.b].push_back(p);
    }
    // The number of piece ends at each node, a piece from a node to itself
    // counting twice.
    std::vector<std::size_t> degree(graph.nodes.size(), 0);
    for (const auto& piece : graph.pieces) {
        ++degree[piece.a];
        ++degree[piece.b];
    }

    // The loops of each component: one, those touching at its hub, or the
    // one round the outside of a loop with chords inside (see
    // `cut_parts_by_the_rest` in imprints.cpp, which cuts the chords).
    std::vector<std::vector<std::vector<LoopPiece>>> groups;
    std::vector<bool> visited(graph.nodes.size(), false);
    for (std::size_t start = 0; start < graph.nodes.size(); ++start) {
        if (visited[start]) continue;
        visited[start] = true;
        std::unordered_set<std::size_t> component{start};
        std::vector<std::size_t> stack{start};
        while (!stack.empty()) {
            const std::size_t node = stack.back();
            stack.pop_back();
            for (const std::size_t p : ends_of[node]) {
                const auto& piece = graph.pieces[p];
                const std::size_t other = piece.a == node ? piece.b : piece.a;
                if (visited[other]) continue;
                visited[other] = true;
                component.insert(other);
                stack.push_back(other);
            }
        }
        const bool closed = component.size() >= 2 && !graph.pieces.empty() &&
                            std::ranges::all_of(component, [&](std::size_t node) { return degree[node] == 2; });
        if (!closed) {
            if (auto touching = loops_touching_at_a_hub(graph, placed, component, ends_of, degree)) {
                groups.push_back(std::move(*touching));
            } else if (auto outside = loop_round_the_outside(graph, placed, component, ends_of, degree)) {
                groups.push_back({std::move(*outside)});
            }
            continue;
        }
        if (auto walk = ordered_closed_component(graph, component)) groups.push_back({std::move(*walk)});
    }
    // Loops are cut largest first, each out of the piece that holds it: a
    // loop inside another, or inside an island cut before, is cut out of
    // that cap, of which it makes a hole, rather than out of the face.
    std::vector<double> areas;
    for (const auto& group : groups) areas.push_back(enclosed_area(graph, placed, group));
    std::vector<std::size_t> order(groups.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::ranges::stable_sort(order, std::greater{}, [&](std::size_t k) { return areas[k]; });

    std::vector<FaceImprintSplit> splits;
    // The caps cut so far; a loop that none of them holds lies in the face.
    std::vector<topology::FaceKey> caps_cut(cut_before.begin(), cut_before.end());
    for (const std::size_t index : order) {
        const auto& group = groups[index];
        const auto held_in = piece_holding(edit.model(), caps_cut,
                                           walk_imprints(graph, placed, group.front()).front().pcurve.point_at(0.5));
        if (!held_in) return std::unexpected(held_in.error());
        const topology::FaceKey holder = held_in->value_or(face);
        // Loops touching at a hub make one hole that passes the hub once
        // per loop, with one vertex there, and a cap per loop.
        std::vector<FaceImprint> hole_loop;
        std::vector<std::size_t> repeated_starts;
        std::vector<std::vector<FaceImprint>> cap_loops;
        std::vector<std::vector<std::pair<std::size_t, std::pair<double, double>>>> records;
        for (const auto& walk : group) {
            auto loop = walk_imprints(graph, placed, walk);
            std::vector<std::pair<std::size_t, std::pair<double, double>>> walk_records;
            for (const auto& [p, reversed] : walk) {
                const auto& piece = graph.pieces[p];
                walk_records.emplace_back(piece.imprint,
                                          reversed ? std::pair{piece.t1, piece.t0} : std::pair{piece.t0, piece.t1});
            }
            const bool on_corner = std::ranges::any_of(loop, [&](const FaceImprint& imprint) {
                return snap_boundary_corner_on(surface, corners, imprint.pcurve.point_at(0.0)).has_value();
            });
            if (loop.size() < 2 || on_corner) continue;
            if (!sign) sign = boundary_orientation_sign(edit.model(), face);
            if (orient_imprint_loop_against_boundary(loop, *sign)) {
                loop = reversed_imprint_loop(loop);
                std::ranges::reverse(walk_records);
                for (auto& record : walk_records) std::swap(record.second.first, record.second.second);
            }
            if (!hole_loop.empty()) repeated_starts.push_back(hole_loop.size());
            for (const auto& imprint : loop) hole_loop.push_back(imprint.clone());
            cap_loops.push_back(reversed_imprint_loop(loop));
            records.push_back(std::move(walk_records));
        }
        if (cap_loops.empty()) continue;
        const auto* attr = edit.model().faces().get(holder);
        if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{holder});
        auto copy = *attr;
        const auto hole = add_section_loop(edit, holder, copy.surface, hole_loop, true, repeated_starts);
        std::vector<SectionLoop> caps;
        for (const auto& cap_loop : cap_loops)
            caps.push_back(add_section_loop(edit, holder, copy.surface, cap_loop, false));
        auto made = finish_closed_imprint_splits(edit, holder, copy, hole, caps);
        if (!made) return std::unexpected(made.error());
        for (std::size_t k = 0; k < made->size(); ++k) {
            auto& split = (*made)[k];
            caps_cut.push_back(split.new_face);
            for (std::size_t j = 0; j < split.sections.size() && j < records[k].size(); ++j) {
                split.sections[j].imprint = records[k][j].first;
                split.sections[j].range = records[k][j].second;
            }
            splits.push_back(std::move(split));
        }
    }
    return splits;
}

}  // namespace vorel::builders::faces
