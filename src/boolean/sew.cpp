#include "boolean/sew.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <unordered_set>
#include <utility>

#include "builders/edges/edge_split.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/views/bounded_edge.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/vertex.h"
#include "support/check.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::boolean::assemble {

namespace {

using geometry::Point3;
using geometry::dim3::TrimmedCurve;
using topology::Dart;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

// The view of a live edge through the dart its record holds.
model::views::EdgeCore record_view(const model::Model& model, EdgeKey edge) {
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge should be in the model");
    return {model, edge, attr->dart};
}

double point_along(const TrimmedCurve& curve, double fraction) {
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    return t0 + fraction * (t1 - t0);
}

Point3 curve_point(const TrimmedCurve& curve, double fraction) {
    return curve.curve.point_at(point_along(curve, fraction));
}

// Whether two points meet within the tolerance, compared squared.
struct Meet {
    double squared;

    bool operator()(const Point3& a, const Point3& b) const { return distance_squared(a, b) <= squared; }
};

// Whether a candidate's ends fit those of the edge: any closed candidate
// for a closed edge, else the same two ends either way round.
bool ends_match(const TrimmedCurve& edge, const TrimmedCurve& candidate, Meet meet) {
    const Point3 s = curve_point(edge, 0.0);
    const Point3 e = curve_point(edge, 1.0);
    const Point3 a = curve_point(candidate, 0.0);
    const Point3 b = curve_point(candidate, 1.0);
    if (meet(s, e)) return meet(a, b);
    return (meet(a, s) && meet(b, e)) || (meet(a, e) && meet(b, s));
}

// The fraction of `curve`'s interval at its point nearest `point`, a conic
// angle first moved by whole turns next to the middle of the interval; 0
// for an empty interval.
double fraction_at(const TrimmedCurve& curve, const Point3& point) {
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    if (t1 == t0) return 0.0;
    double t = curve.curve.parameter_at(point);
    if (curve.curve.is<geometry::dim3::Circle>() || curve.curve.is<geometry::dim3::Ellipse>()) {
        constexpr double turn = 2.0 * std::numbers::pi;
        t += std::round((0.5 * (t0 + t1) - t) / turn) * turn;
    }
    return (t - t0) / (t1 - t0);
}

// The point where a closed edge has its ends at vertices: its one vertex,
// or its two when they lie within `tolerance` (mm) of each other (a loop
// that a section touches at its own start, closed by two vertices there
// until the pinch is joined). None for a vertexless edge or an open one.
std::optional<Point3> closing_point(const model::Model& model, const model::views::Edge& edge, double tolerance) {
    const auto point_of = [&](VertexKey key) {
        const auto* attr = model.vertices().get(key);
        VOREL_CHECK(attr != nullptr, "vertex should be in the model");
        return attr->point;
    };
    if (const auto* at_vertex = edge.get_if<model::views::Edge::ClosedAtVertex>()) {
        const auto vertex = model::views::vertex_at(model, at_vertex->core.dart());
        VOREL_CHECK(vertex.has_value(), "vertex key should be in map");
        return point_of(*vertex);
    }
    if (const auto* bounded = edge.bounded()) {
        const auto [start, end] = bounded->vertices();
        const Point3 at = point_of(start.key());
        if (Meet{tolerance * tolerance}(at, point_of(end.key()))) return at;
    }
    return std::nullopt;
}

// A closed edge with a vertex or two at one point (`closed`) and a
// vertexless one (`open`): the vertexless edge receives a vertex where the
// other has its own, so that sewing them joins no vertex to a vertexless
// edge's own point. Whether it was split.
std::expected<bool, BooleanError> split_at_vertex(model::edit::ModelEdit& edit, EdgeKey closed, EdgeKey open,
                                                  double tolerance) {
    const model::Model& model = edit.model();
    const auto open_view = record_view(model, open);
    if (!open_view.classify().is<model::views::Edge::Vertexless>()) return false;
    const auto point = closing_point(model, record_view(model, closed).classify(), tolerance);
    if (!point) return false;
    const double fraction = fraction_at(open_view.trimmed_curve(), *point);
    auto split = edges::split_face_boundary_edge(edit, open, false, fraction);
    if (!split)
        return std::unexpected(BooleanError::EdgeSplitFailed{Owned<edges::EdgeSplitError>::make(split.error())});
    return true;
}

// The vertex splits of a pair, the first edge's vertex first: whether
// either edge was split.
std::expected<bool, BooleanError> split_pair(model::edit::ModelEdit& edit, SectionEdge first, SectionEdge second,
                                             double tolerance) {
    const auto one = split_at_vertex(edit, first.edge, second.edge, tolerance);
    if (!one) return one;
    const auto two = split_at_vertex(edit, second.edge, first.edge, tolerance);
    if (!two) return two;
    return *one || *two;
}

// The end vertices of an edge use at `dart`, as the loop meets them.
std::pair<std::optional<VertexKey>, std::optional<VertexKey>> use_vertices(const model::views::Edge& use) {
    if (const auto* bounded = use.bounded()) {
        const auto [start, end] = bounded->vertices();
        return {start.key(), end.key()};
    }
    if (use.is<model::views::Edge::Vertexless>()) return {};
    const auto vertex = model::views::vertex_at(use.core().model(), use.core().dart());
    return {vertex, vertex};
}

// The vertices of one end, merged into the first side's when they differ.
void merge_end(model::edit::ModelEdit& edit, std::optional<VertexKey> first, std::optional<VertexKey> second,
               MergeMap<VertexKey>& vertices) {
    if (!first || !second) return;
    const VertexKey kept = resolve(*first, vertices);
    const VertexKey absorbed = resolve(*second, vertices);
    if (kept == absorbed) return;
    edit.merge_vertices_into(kept, absorbed);
    vertices[absorbed] = kept;
}

// Whether the second use runs against the first; none when their ends do
// not fit. A closed first edge is matched by where the second starts: at
// its own start, where the quarter points tell the direction, or at its
// quarter point, where the second's quarter point lies back at the first's
// start only when it runs the other way.
std::optional<bool> runs_opposite(const EdgeUse& first, const EdgeUse& second, Meet meet) {
    if (meet(first.start, first.end)) {
        if (meet(second.start, first.start)) return !meet(first.quarter, second.quarter);
        if (meet(second.start, first.quarter)) return meet(second.quarter, first.start);
        return std::nullopt;
    }
    if (meet(first.start, second.end) && meet(first.end, second.start)) return true;
    if (meet(first.start, second.start) && meet(first.end, second.end)) return false;
    return std::nullopt;
}

// The one dart of the loops of `face` that runs along `edge`, found without
// tracing the loops; none when there is no such dart or more than one (a
// seam). The loops of a face run through the darts of the 2-cell of its seed
// that have the seed's sense there (each step along alpha_0, alpha_1 or
// alpha_3 turns it) and lie on none of the face's own cuts, as long as the
// cuts, which the loops cross, lie in that 2-cell. A face with a cut outside
// it and a cell whose senses clash are left to the trace, which reports the
// clash.
std::optional<Dart> sole_use_dart(const model::Model& model, EdgeKey edge, FaceKey face) {
    const auto* record = model.faces().get(face);
    const auto* edge_record = model.edges().get(edge);
    if (record == nullptr || edge_record == nullptr) return std::nullopt;
    const auto& map = model.topology();
    const std::size_t count = map.dart_count();
    const Dart seed = record->seed();
    if (seed.value >= count || edge_record->dart.value >= count) return std::nullopt;
    // By dart number: 0 not met, 1 with the seed's sense, 2 against it; a
    // dart on a cut of the face's own is marked besides.
    constexpr std::uint8_t with_seed = 1;
    constexpr std::uint8_t against_seed = 2;
    constexpr std::uint8_t on_cut = 4;
    std::vector<std::uint8_t> sense(count, 0);
    std::vector<Dart> queue{seed};
    sense[seed.value] = with_seed;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const Dart dart = queue[head];
        const std::uint8_t turned = sense[dart.value] == with_seed ? against_seed : with_seed;
        for (const std::size_t involution : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
            const Dart image = map.alpha(involution, dart);
            if (image == dart) continue;
            if (sense[image.value] == 0) {
                sense[image.value] = turned;
                queue.push_back(image);
            } else if (sense[image.value] != turned) {
                return std::nullopt;
            }
        }
    }
    const auto owner = topology::embedding::EntityOwner::face(face);
    for (const auto& [at, owned_by] : model.embedding().cells[topology::index_of(topology::Dim::One)]) {
        if (owned_by != owner) continue;
        if (at.value >= count) return std::nullopt;
        for (const Dart dart : map.cell(at, topology::Dim::One)) {
            if (sense[dart.value] == 0) return std::nullopt;
            sense[dart.value] |= on_cut;
        }
    }
    std::optional<Dart> found;
    const auto on_edge = map.cell(edge_record->dart, topology::Dim::One).collect();
    for (const Dart dart : on_edge) {
        if (sense[dart.value] != with_seed) continue;
        if (found) return std::nullopt;
        found = dart;
    }
    if (!found) return std::nullopt;
    // The cell names `edge` unless another edge's record lies on it too, when
    // the model's index tells which of them it names.
    const bool shared = std::ranges::any_of(model.edges(), [&](const auto& entry) {
        const auto& [key, other] = entry;
        return key != edge && std::ranges::find(on_edge, other.dart) != on_edge.end();
    });
    if (shared && model::views::edge_at(model, *found) != edge) return std::nullopt;
    return found;
}

// The first entry of the loops of `face` that runs along `edge`.
std::optional<model::views::Edge> loop_use(const model::Model& model, EdgeKey edge, FaceKey face) {
    const auto sole = sole_use_dart(model, edge, face);
    if (sole) return model::views::EdgeCore(model, edge, *sole).classify();
    for (const auto& loop : model::views::Face(model, face, false).loops()) {
        for (const topology::Dart dart : loop.darts()) {
            const auto key = model::views::edge_at(model, dart);
            VOREL_CHECK(key.has_value(), "a face's boundary dart names the edge it runs along");
            if (*key == edge) return model::views::EdgeCore(model, edge, dart).classify();
        }
    }
    return std::nullopt;
}

// How the loop entry `use` runs along its edge.
EdgeUse edge_use(const model::views::Edge& use) {
    const auto curve = use.core().trimmed_curve();
    const auto [start_vertex, end_vertex] = use_vertices(use);
    return EdgeUse{use.core().dart(),       start_vertex, end_vertex, curve_point(curve, 0.0), curve_point(curve, 1.0),
                   curve_point(curve, 0.25)};
}

// Whether every use of the edge of `dart` meets the same face across it:
// an edge the face runs along on both sides, as a line imprinted from one
// rim of a closed wall to the other, which its face already joins.
bool joined_within_one_face(const model::Model& model, Dart dart) {
    const auto& map = model.topology();
    for (const Dart walked : map.cell(dart, topology::Dim::One)) {
        const Dart across = map.alpha(topology::Dim::Two, walked);
        if (across == walked || model.cell_representative(across, topology::Dim::Two) !=
                                    model.cell_representative(walked, topology::Dim::Two)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<FaceKey> edge_face_keys(const model::Model& model, Dart dart) {
    // The 2-cells around the edge in the order the edge's walk first meets
    // them, as `model::edge_faces` lists them, told apart by their
    // representatives: marking each 2-cell met instead would walk the whole
    // of a face with many loops once for every one of its edges.
    std::vector<Dart> cells;
    std::vector<FaceKey> keys;
    for (const Dart walked : model.topology().cell(dart, topology::Dim::One)) {
        const Dart representative = model.cell_representative(walked, topology::Dim::Two);
        if (std::ranges::find(cells, representative) != cells.end()) continue;
        cells.push_back(representative);
        const auto key = model.get_key<model::Cell2>(representative);
        if (key && std::ranges::find(keys, *key) == keys.end()) keys.push_back(*key);
    }
    return keys;
}

std::vector<SectionEdge> section_edges(std::span<const EdgeKey> edges, const std::unordered_set<EdgeKey>& paired,
                                       const model::Model& model, const std::unordered_set<FaceKey>& kept) {
    std::vector<SectionEdge> found;
    for (const EdgeKey edge : edges) {
        if (paired.contains(edge) || !model.contains(edge)) continue;
        std::optional<FaceKey> face;
        std::size_t count = 0;
        for (const FaceKey incident : edge_face_keys(model, record_view(model, edge).dart())) {
            if (!kept.contains(incident)) continue;
            face = incident;
            ++count;
        }
        if (count == 1 && !joined_within_one_face(model, record_view(model, edge).dart())) {
            found.push_back({edge, *face});
        }
    }
    return found;
}

namespace {

// The pairs of one section's two sides, each first-side edge with its
// partner; none when the sides differ in count or an edge finds no
// partner.
std::optional<std::vector<PairRecord>> pair_sides(const std::vector<SectionEdge>& firsts,
                                                  std::vector<SectionEdge> seconds, IntersectionSpanId span,
                                                  const model::Model& model, double tolerance) {
    if (firsts.size() != seconds.size()) return std::nullopt;
    std::vector<PairRecord> pairs;
    for (const SectionEdge& first : firsts) {
        const auto found = partner(tolerance, model, first.edge, seconds);
        if (!found) return std::nullopt;
        const SectionEdge second = seconds[*found];
        seconds[*found] = seconds.back();
        seconds.pop_back();
        pairs.push_back({first, second, span});
    }
    return pairs;
}

// A section edge left over from a section whose sides did not pair, with
// the span it came from and the place of that section's error.
struct LeftEdge {
    SectionEdge edge;
    IntersectionSpanId span;
    std::size_t error = 0;
    // The edges listed on the other side of its section.
    std::span<const EdgeKey> across;
};

// Whether one of `across` runs along `edge` and bounds no kept face: the
// seam's other side was dropped whole, so `edge` bounds the result.
bool has_dropped_twin(EdgeKey edge, std::span<const EdgeKey> across, const model::Model& model,
                      const std::unordered_set<FaceKey>& kept, double tolerance) {
    std::vector<SectionEdge> twins;
    for (const EdgeKey other : across) {
        if (other == edge || !model.contains(other)) continue;
        const auto faces = edge_face_keys(model, record_view(model, other).dart());
        if (std::ranges::none_of(faces, [&](FaceKey face) { return kept.contains(face); })) {
            twins.push_back({other, FaceKey{}});
        }
    }
    return partner(tolerance, model, edge, twins).has_value();
}

// Pairs the edges that the sections left over among themselves, each with
// the one that runs along it. An edge that the sections of several pairs
// list (three operands along one line) is left over once per section, but
// is one candidate, never its own partner. An edge without a partner stays
// free where `unpaired` keeps it and its section's other side dropped its
// twin, else names its span's counts in the error.
std::expected<void, BooleanError> pair_left_edges(std::vector<LeftEdge> left, const std::vector<BooleanError>& errors,
                                                  UnpairedEdges unpaired, const std::unordered_set<FaceKey>& kept,
                                                  std::unordered_set<EdgeKey>& paired, const model::Model& model,
                                                  double tolerance, std::vector<PairRecord>& pairs) {
    while (!left.empty()) {
        const LeftEdge first = left.front();
        left.erase(left.begin());
        if (paired.contains(first.edge.edge)) continue;
        std::vector<SectionEdge> candidates;
        candidates.reserve(left.size());
        std::unordered_set<EdgeKey> listed{first.edge.edge};
        for (const LeftEdge& entry : left) {
            if (!paired.contains(entry.edge.edge) && listed.insert(entry.edge.edge).second) {
                candidates.push_back(entry.edge);
            }
        }
        const auto found = partner(tolerance, model, first.edge.edge, candidates);
        if (!found || candidates[*found].face == first.edge.face) {
            const bool bounds_result = unpaired == UnpairedEdges::Kept &&
                                       has_dropped_twin(first.edge.edge, first.across, model, kept, tolerance);
            if (bounds_result) continue;
            return std::unexpected(errors.at(first.error));
        }
        const SectionEdge second = candidates[*found];
        paired.insert(first.edge.edge);
        paired.insert(second.edge);
        pairs.push_back({first.edge, second, first.span});
    }
    return {};
}

// Whether an edge of one side of `section` that its kept face runs along on
// both sides has, on the other side, an edge along it between two kept
// faces: the material meets itself along that line from two sides, as
// where a block with an edge on a ring's closed inner wall from rim to rim
// is cut out of the ring, and the result bounds no manifold solid.
bool touches_itself_along(const BooleanSection& section, const model::Model& model,
                          const std::unordered_set<FaceKey>& kept, double tolerance) {
    const auto is_kept = [&](FaceKey face) { return kept.contains(face); };
    for (const std::size_t side : {0U, 1U}) {
        std::vector<SectionEdge> between;
        for (const EdgeKey other : section.edges[1 - side]) {
            if (!model.contains(other)) continue;
            if (std::ranges::count_if(edge_face_keys(model, record_view(model, other).dart()), is_kept) == 2) {
                between.push_back({other, FaceKey{}});
            }
        }
        if (between.empty()) continue;
        for (const EdgeKey edge : section.edges[side]) {
            if (!model.contains(edge)) continue;
            const Dart dart = record_view(model, edge).dart();
            const auto faces = edge_face_keys(model, dart);
            if (faces.size() != 1 || !is_kept(faces.front()) || !joined_within_one_face(model, dart)) continue;
            if (partner(tolerance, model, edge, between)) return true;
        }
    }
    return false;
}

}  // namespace

// Where more than two operands meet along one curve (tools that share a
// plane with the target and with each other), the edge that one side of a
// span leaves can run along an edge that another pair's span listed: the
// pairs of one span need not balance, only all of them together. Sections
// that balance are paired as they come; the edges of the others are paired
// afterwards among themselves.
std::expected<std::vector<PairRecord>, BooleanError> section_pairs(std::span<const BooleanSection> sections,
                                                                   const model::Model& model,
                                                                   const std::unordered_set<FaceKey>& kept,
                                                                   double tolerance, UnpairedEdges unpaired) {
    std::unordered_set<EdgeKey> paired;
    std::vector<PairRecord> pairs;
    std::vector<LeftEdge> left;
    std::vector<BooleanError> errors;
    for (const BooleanSection& section : sections) {
        if (touches_itself_along(section, model, kept, tolerance)) {
            return std::unexpected(BooleanError::ValidationFailed{BooleanError::PinchedShell{}});
        }
        const auto firsts = section_edges(section.edges[0], paired, model, kept);
        const auto seconds = section_edges(section.edges[1], paired, model, kept);
        if (auto sides = pair_sides(firsts, seconds, section.span, model, tolerance)) {
            for (const PairRecord& pair : *sides) {
                paired.insert(pair.first.edge);
                paired.insert(pair.second.edge);
                pairs.push_back(pair);
            }
            continue;
        }
        const std::size_t counted = firsts.size() == seconds.size() ? firsts.size() : seconds.size();
        errors.push_back(BooleanError::UnbalancedSpanEdges{section.span, firsts.size(), counted});
        for (const SectionEdge& edge : firsts)
            left.push_back({edge, section.span, errors.size() - 1, section.edges[1]});
        for (const SectionEdge& edge : seconds)
            left.push_back({edge, section.span, errors.size() - 1, section.edges[0]});
    }
    if (auto joined = pair_left_edges(std::move(left), errors, unpaired, kept, paired, model, tolerance, pairs);
        !joined) {
        return std::unexpected(std::move(joined.error()));
    }
    return pairs;
}

std::optional<std::size_t> partner(double tolerance, const model::Model& model, EdgeKey edge,
                                   std::span<const SectionEdge> candidates) {
    const Meet meet{tolerance * tolerance};
    const auto curve = record_view(model, edge).trimmed_curve();
    std::vector<std::pair<std::size_t, TrimmedCurve>> matches;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto candidate = record_view(model, candidates[i].edge).trimmed_curve();
        if (ends_match(curve, candidate, meet)) matches.emplace_back(i, std::move(candidate));
    }
    if (matches.size() == 1) return matches.front().first;
    const Point3 middle = curve_point(curve, 0.5);
    std::optional<std::size_t> found;
    for (const auto& [index, candidate] : matches) {
        if (!candidate.contains(middle, tolerance)) continue;
        if (found) return std::nullopt;
        found = index;
    }
    return found;
}

std::optional<EdgeUse> loop_traversal(const model::Model& model, EdgeKey edge, FaceKey face) {
    const auto use = loop_use(model, edge, face);
    if (!use) return std::nullopt;
    return edge_use(*use);
}

namespace {

// Sews the pair whose uses were read as `one` and `two`.
std::expected<void, BooleanError> sew_uses(model::edit::ModelEdit& edit, IntersectionSpanId span, SectionEdge first,
                                           SectionEdge second, const std::optional<EdgeUse>& one,
                                           std::optional<EdgeUse> two, MergeMap<EdgeKey>& edges, double tolerance,
                                           MergeMap<VertexKey>& vertices) {
    const model::Model& model = edit.model();
    const auto mismatch = [&] { return std::unexpected(BooleanError::SewingMismatch{span}); };
    if (!one || !two) return mismatch();
    const auto opposite = runs_opposite(*one, *two, Meet{tolerance * tolerance});
    if (!opposite) return mismatch();
    if (*opposite) {
        two->dart = model.topology().alpha(topology::Dim::Zero, two->dart);
        std::swap(two->start_vertex, two->end_vertex);
    }
    const auto& map = model.topology();
    if (!map.is_free(topology::Dim::Two, one->dart) || !map.is_free(topology::Dim::Two, two->dart)) return mismatch();
    if (auto sewn = edit.sew(topology::Dim::Two, one->dart, two->dart); !sewn) {
        return std::unexpected(
            BooleanError::TransactionFailed{Owned<model::edit::ModelEditError>::make(std::move(sewn.error()))});
    }
    edit.merge_edges_into(first.edge, second.edge);
    edges[second.edge] = first.edge;
    merge_end(edit, one->start_vertex, two->start_vertex, vertices);
    merge_end(edit, one->end_vertex, two->end_vertex, vertices);
    return {};
}

}  // namespace

std::expected<void, BooleanError> sew_pair(model::edit::ModelEdit& edit, IntersectionSpanId span, SectionEdge first,
                                           SectionEdge second, MergeMap<EdgeKey>& edges, double tolerance,
                                           MergeMap<VertexKey>& vertices) {
    if (const auto split = split_pair(edit, first, second, tolerance); !split) return std::unexpected(split.error());
    const model::Model& model = edit.model();
    return sew_uses(edit, span, first, second, loop_traversal(model, first.edge, first.face),
                    loop_traversal(model, second.edge, second.face), edges, tolerance, vertices);
}

std::expected<void, BooleanError> sew_pairs(model::edit::ModelEdit& edit, std::span<const PairRecord> pairs,
                                            MergeMap<EdgeKey>& edges, double tolerance, MergeMap<VertexKey>& vertices) {
    const model::Model& model = edit.model();
    // Sewing a pair leaves the loops of every face as they were and changes
    // no other pair's edges; only a vertex split changes loops. So where each
    // loop runs along its edge is read for every pair before the first sew,
    // over one embedding index rather than one per pair, and serves every
    // pair up to the first that splits an edge; from there on each pair is
    // read afresh after its splits, as `sew_pair` reads it.
    const auto use_dart = [&](SectionEdge side) -> std::optional<Dart> {
        const auto use = loop_use(model, side.edge, side.face);
        if (!use) return std::nullopt;
        return use->core().dart();
    };
    std::vector<std::pair<std::optional<Dart>, std::optional<Dart>>> darts;
    darts.reserve(pairs.size());
    for (const PairRecord& pair : pairs) darts.emplace_back(use_dart(pair.first), use_dart(pair.second));
    // The rest of a use is read when its pair is sewn, since merging the
    // vertices of the pairs before it may move the ends of its curve.
    const auto use_at = [&](SectionEdge side, std::optional<Dart> dart) -> std::optional<EdgeUse> {
        if (!dart) return std::nullopt;
        return edge_use(model::views::EdgeCore(model, side.edge, *dart).classify());
    };
    bool split = false;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const PairRecord& pair = pairs[i];
        const auto split_now = split_pair(edit, pair.first, pair.second, tolerance);
        if (!split_now) return std::unexpected(split_now.error());
        split = split || *split_now;
        auto one = split ? loop_traversal(model, pair.first.edge, pair.first.face) : use_at(pair.first, darts[i].first);
        auto two = split ? loop_traversal(model, pair.second.edge, pair.second.face)
                         : use_at(pair.second, darts[i].second);
        if (auto sewn = sew_uses(edit, pair.span, pair.first, pair.second, one, std::move(two), edges, tolerance,
                                 vertices);
            !sewn) {
            return sewn;
        }
    }
    return {};
}

}  // namespace vorel::builders::boolean::assemble
