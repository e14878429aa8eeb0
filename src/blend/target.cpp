/*
 * Turns a mixed selection of vertices, edges, profiles and faces into three sorted lists without
 * repeats: 2D corners, edges between two faces, and vertices to cut off. Each selected key goes to
 * the resolver for its type, which checks it against the model and adds to one shared accumulator,
 * or returns the error that ends the run. The edge set grows along tangent neighbours only after
 * the last selection, so growth starts from all chosen edges at once. An edge or 2D corner named
 * directly is refused when flat, while one reached by expansion or growth is skipped.
 */
#include "blend/target.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <type_traits>
#include <utility>

#include "geometry/dim3/trimmed_curve.h"
#include "model/model.h"
#include "model/profile_iterator.h"
#include "model/views/bounded_edge.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"
#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::builders::blend::target {

namespace {

using geometry::cross;
using geometry::dot;
using geometry::Vector3;
using model::Cell0;
using model::Cell1;
using model::Model;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
using topology::FaceKey;
using topology::ProfileKey;
using topology::VertexKey;

// The cosine above which two unit directions count as one (1 - sqrt(1e-9)).
constexpr double smooth_cosine = 0.9999683772233983;
// The cross-product length below which two unit tangents are parallel
// (sqrt(1e-9)).
constexpr double parallel_sine = 3.1622776601683795e-05;

std::optional<Vector3> unit(const Vector3& v) {
    const double length_squared = v.length_squared();
    // The negated comparison also catches a NaN length, which a plain test for zero would let
    // through. For example (0, 3, 4) has squared length 25 and becomes (0, 0.6, 0.8).
    if (!(length_squared > 0.0)) return std::nullopt;
    return v / std::sqrt(length_squared);
}

// The derivative per unit of normalised parameter of a trimmed curve at t.
Vector3 normalised_derivative(const geometry::dim3::TrimmedCurve& piece, double t) {
    // This is the chain rule: an interval from 2 to 5 scales the derivative by 3. Callers in this
    // namespace normalise the result, so what matters to them is the sign, which flips when the
    // interval ends below its start and keeps the vector pointing along the direction of travel.
    return (piece.interval.end.value - piece.interval.start.value) * piece.curve.derivative_at(t, 1);
}

// The key is looked up through the cell's representative dart, so any dart of the same vertex
// gives the same answer. A vertex without a registered key gives none.
std::optional<VertexKey> vertex_at(const Model& model, Dart dart) {
    return model.get_key<Cell0>(model.cell_representative(dart, Dim::Zero));
}

std::optional<EdgeKey> edge_at(const Model& model, Dart dart) {
    return model.get_key<Cell1>(model.cell_representative(dart, Dim::One));
}

// A missing key fails the check rather than becoming a BlendError, so a key taken from a selection
// must be tested first, as resolve_edge does.
model::views::Edge classified_edge(const Model& model, EdgeKey key) {
    const auto* record = model.edges().get(key);
    VOREL_CHECK(record != nullptr, "edge should be in the model");
    return model::views::EdgeCore(model, key, record->dart).classify();
}

model::views::Vertex vertex_view(const Model& model, VertexKey key) {
    const auto* record = model.vertices().get(key);
    VOREL_CHECK(record != nullptr, "vertex key should be in map");
    return {model, key, record->dart};
}

// The edge set, the corner map and the corner-cut set of one resolution.
struct Resolution {
    // Ordered containers remove repeats and give the ascending order that resolve_target copies
    // out. The corner map also lets a second loop notice that a vertex already holds a different
    // corner.
    CornerMap corners;
    std::set<EdgeKey> edges;
    std::set<VertexKey> corner_cuts;
};

// The edges of a profile or face that lies on a solid: edges of two faces
// are added unless flat, others refused.
std::expected<void, BlendError> add_solid_edges(const Model& model, const std::vector<model::views::Edge>& edges,
                                                Resolution& resolution) {
    for (const auto& edge : edges) {
        // One edge with the wrong face count refuses the whole expansion, even if its neighbours
        // qualify. A face with three shared edges and one free edge therefore ends in
        // EdgeWithoutSolid.
        const auto count = edge.core().faces().size();
        if (count < 2) return std::unexpected(BlendError(errors::BlendError::EdgeWithoutSolid{edge.core().key()}));
        if (count > 2) return std::unexpected(BlendError(errors::BlendError::EdgeFaceCount{edge.core().key(), count}));
        // Skipping is right here because the caller did not name this edge; resolve_edge refuses a
        // flat edge that was named.
        if (is_flat_edge(model, edge)) continue;
        resolution.edges.insert(edge.core().key());
    }
    return {};
}

// A single edge with exactly two faces is enough to choose the solid route; add_solid_edges then
// holds the remaining edges to the same count.
bool lies_on_solid(const std::vector<model::views::Edge>& edges) {
    for (const auto& edge : edges) {
        if (edge.core().faces().size() == 2) return true;
    }
    return false;
}

std::expected<void, BlendError> resolve_vertex(const Model& model, VertexKey key, BlendKind kind,
                                               Resolution& resolution) {
    if (!model.vertices().contains(key)) return std::unexpected(BlendError(BlendError::MissingVertex{key}));
    const auto vertex = vertex_view(model, key);
    // The solid case is decided first: one edge with two or more faces settles it, and the 2D
    // corner search below is never reached. A rounding blend is refused at such a vertex, while
    // other kinds record it as a cut.
    for (const auto& edge : vertex.edges()) {
        if (edge.core().faces().size() < 2) continue;
        if (kind == BlendKind::Round) return std::unexpected(BlendError(BlendError::SolidVertexFillet{key}));
        resolution.corner_cuts.insert(key);
        return {};
    }
    const auto faces = vertex.faces();
    std::optional<CornerRef> corner;
    // Without faces the vertex can only be a wire's corner. With one face its loops are searched,
    // and with several there is no single 2D corner to choose.
    if (faces.empty()) {
        auto wired = wire_corner(model, key);
        if (!wired) return std::unexpected(wired.error());
        corner = *wired;
    } else if (faces.size() == 1) {
        const auto face = model.face_unchecked(faces.front().key());
        for (const auto& loop : face.loops()) {
            for (const auto& candidate : loop_corners(model, face.key(), loop.darts())) {
                if (candidate.vertex != key) continue;
                // A second match means that the face's boundary passes this vertex twice, so the
                // key alone does not tell which corner is meant.
                if (corner) return std::unexpected(BlendError(BlendError::AmbiguousCorner{key}));
                corner = candidate;
            }
        }
        if (!corner) return std::unexpected(BlendError(BlendError::OpenProfileEnd{key}));
    } else {
        return std::unexpected(BlendError(BlendError::AmbiguousCorner{key}));
    }
    if (is_flat_corner(model, corner->incoming, corner->outgoing)) {
        return std::unexpected(BlendError(BlendError::FlatCorner{key}));
    }
    // Selecting the same vertex again just stores its corner anew, so repeats do no harm.
    resolution.corners.insert_or_assign(key, *corner);
    return {};
}

std::expected<void, BlendError> resolve_edge(const Model& model, EdgeKey key, Resolution& resolution) {
    if (!model.edges().contains(key)) return std::unexpected(BlendError(BlendError::MissingEdge{key}));
    const auto edge = classified_edge(model, key);
    const auto count = edge.core().faces().size();
    if (count < 2) return std::unexpected(BlendError(BlendError::EdgeWithoutSolid{key}));
    if (count > 2) return std::unexpected(BlendError(BlendError::EdgeFaceCount{key, count}));
    if (is_flat_edge(model, edge)) return std::unexpected(BlendError(BlendError::FlatEdge{key}));
    resolution.edges.insert(key);
    return {};
}

// The corners of a free wire: every vertex where the walk turns from one
// edge to the next, ascending by key; flat ones are skipped.
std::expected<void, BlendError> resolve_wire(const Model& model, Dart start, Resolution& resolution) {
    // The set reduces several darts at one vertex to a single key, so each corner is resolved
    // once.
    std::set<VertexKey> turns;
    for (const Dart dart : model::ProfileIterator(model, start).collect()) {
        // A dart that is free under alpha_1 is an open end of the wire. Leaving it out here keeps
        // wire_corner from refusing an open wire with OpenProfileEnd.
        if (model.topology().is_free(1, dart)) continue;
        if (const auto key = vertex_at(model, dart)) turns.insert(*key);
    }
    for (const VertexKey key : turns) {
        auto corner = wire_corner(model, key);
        if (!corner) return std::unexpected(corner.error());
        if (is_flat_corner(model, corner->incoming, corner->outgoing)) continue;
        resolution.corners.insert_or_assign(key, *corner);
    }
    return {};
}

std::expected<void, BlendError> resolve_profile(const Model& model, ProfileKey key, Resolution& resolution) {
    const auto* record = model.profiles().get(key);
    if (record == nullptr) return std::unexpected(BlendError(BlendError::MissingProfile{key}));
    const auto edges = model::views::Profile(model, record->dart).edges();
    std::optional<FaceKey> face;
    // The first edge that has a face supplies the candidate whose loops are searched below. If no
    // edge has one, the profile is a free wire.
    for (const auto& edge : edges) {
        const auto faces = edge.core().faces();
        if (!faces.empty()) {
            face = faces.front().key();
            break;
        }
    }
    // The solid test must come before the other two routes, since edges on a solid have faces too
    // and would otherwise be expanded as 2D corners.
    if (lies_on_solid(edges)) return add_solid_edges(model, edges, resolution);
    if (!face) return resolve_wire(model, record->dart, resolution);
    for (const auto& loop : model.face_unchecked(*face).loops()) {
        VOREL_CHECK(!loop.darts().empty(), "a walked boundary cycle has at least one dart");
        // A face can have several loops, such as an outer boundary and a hole, so the loop is
        // matched by profile key and only that one is expanded.
        if (model.profile_key(loop.darts().front()) != key) continue;
        return expand_loop_corners(model, *face, loop.darts(), resolution.corners);
    }
    return std::unexpected(BlendError(BlendError::MissingProfile{key}));
}

std::expected<void, BlendError> resolve_face(const Model& model, FaceKey key, Resolution& resolution) {
    if (!model.faces().contains(key)) return std::unexpected(BlendError(BlendError::MissingFace{key}));
    const auto face = model.face_unchecked(key);
    const auto edges = face.edges();
    if (lies_on_solid(edges)) return add_solid_edges(model, edges, resolution);
    for (const auto& loop : face.loops()) {
        // All loops write to the same map, so a vertex shared by two loops with different corners
        // is refused as ambiguous.
        if (auto expanded = expand_loop_corners(model, key, loop.darts(), resolution.corners); !expanded) {
            return expanded;
        }
    }
    return {};
}

// The one edge of two faces at `vertex` that continues `edge` smoothly
// through it, when there is exactly one.
std::optional<EdgeKey> smooth_continuation(const Model& model, EdgeKey edge, VertexKey vertex) {
    const auto direction = leaving(model, edge, vertex);
    if (!direction) return std::nullopt;
    std::optional<EdgeKey> found;
    std::size_t count = 0;
    for (const auto& other : vertex_view(model, vertex).edges()) {
        const EdgeKey key = other.core().key();
        if (key == edge || other.core().faces().size() != 2) continue;
        const auto other_direction = leaving(model, key, vertex);
        // Both directions point away from the vertex, so a smooth continuation has them opposed.
        // With (1, 0, 0) and (-1, 0, 0) the negated dot product is 1 and passes; at a right angle
        // it is 0 and fails.
        if (!other_direction || -dot(*direction, *other_direction) < smooth_cosine) continue;
        found = key;
        ++count;
    }
    // Where two or more edges continue equally well, none is preferred and growth stops at this
    // vertex.
    if (count != 1) return std::nullopt;
    return found;
}

// Extends the edge set along the edges that continue its edges tangentially.
void continue_tangentially(const Model& model, std::set<EdgeKey>& edges) {
    // The stack holds edges whose ends are still to be examined, and the set doubles as the
    // visited mark. An edge is pushed only when it is newly inserted, so the walk ends even on a
    // smooth closed ring.
    std::vector<EdgeKey> stack(edges.begin(), edges.end());
    while (!stack.empty()) {
        const EdgeKey edge = stack.back();
        stack.pop_back();
        const auto classified = classified_edge(model, edge);
        const auto* bounded = classified.bounded();
        // An edge without end vertices has nowhere to continue from.
        if (bounded == nullptr) continue;
        const auto [start, end] = bounded->vertices();
        for (const VertexKey vertex : {start.key(), end.key()}) {
            const auto next = smooth_continuation(model, edge, vertex);
            if (!next || edges.contains(*next)) continue;
            // A flat edge is neither added nor pushed, so the chain does not run on through it.
            if (is_flat_edge(model, classified_edge(model, *next))) continue;
            edges.insert(*next);
            stack.push_back(*next);
        }
    }
}

}  // namespace

std::expected<CornerRef, BlendError> wire_corner(const Model& model, VertexKey vertex) {
    const auto* record = model.vertices().get(vertex);
    VOREL_CHECK(record != nullptr, "vertex key should be in map");
    std::vector<Dart> darts;
    const auto involutions = topology::orbit_indices(Dim::Zero);
    auto orbit = model.topology().orbit(record->dart, involutions);
    while (const auto dart = orbit.next()) {
        darts.push_back(*dart);
        // Three darts already rule out a simple corner, so the rest of the orbit need not be
        // walked.
        if (darts.size() > 2) break;
    }
    if (darts.size() == 1) return std::unexpected(BlendError(BlendError::OpenProfileEnd{vertex}));
    if (darts.size() == 2 && model.topology().alpha(1, darts[0]) == darts[1]) {
        // Ordering the pair makes the result independent of which dart the vertex record holds:
        // darts 7 and 4 give incoming 4 and outgoing 7 either way. Equal corners thus compare
        // equal.
        const auto [low, high] = std::minmax(darts[0], darts[1]);
        return CornerRef{vertex, std::nullopt, low, high};
    }
    return std::unexpected(BlendError(BlendError::AmbiguousCorner{vertex}));
}

std::vector<CornerRef> loop_corners(const Model& model, FaceKey face, const std::vector<Dart>& loop) {
    std::vector<CornerRef> corners;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping: in a loop of three,
        // position 0 gets previous 2. An empty loop never reaches the modulo.
        const std::size_t previous = (i + n - 1) % n;
        const auto vertex = vertex_at(model, loop[i]);
        if (!vertex) continue;
        // Each loop dart sits at the start of its edge, so alpha_0 of the previous dart is that
        // edge's far end, which lies at this corner.
        corners.push_back({*vertex, face, model.topology().alpha(0, loop[previous]), loop[i]});
    }
    return corners;
}

std::expected<void, BlendError> expand_loop_corners(const Model& model, FaceKey face, const std::vector<Dart>& loop,
                                                    CornerMap& corners) {
    for (const auto& corner : loop_corners(model, face, loop)) {
        if (is_flat_corner(model, corner.incoming, corner.outgoing)) continue;
        // Meeting an identical corner again is accepted, as when a face and one of its profiles
        // are both selected. On a conflict, corners added earlier stay in the map, so the caller
        // has to drop it.
        const auto [held, inserted] = corners.try_emplace(corner.vertex, corner);
        if (!inserted && held->second != corner) {
            return std::unexpected(BlendError(BlendError::AmbiguousCorner{corner.vertex}));
        }
    }
    return {};
}

bool is_flat_corner(const Model& model, Dart incoming, Dart outgoing) {
    // The incoming dart lies at the corner, so stepping to the far end gives the curve as it runs
    // towards the corner. Its end tangent and the outgoing curve's start tangent then both follow
    // the walk.
    const Dart arriving_dart = model.topology().alpha(0, incoming);
    const auto arriving = edge_at(model, arriving_dart);
    const auto leaving_edge = edge_at(model, outgoing);
    if (!arriving || !leaving_edge) return false;
    const auto in_piece = model::views::EdgeCore(model, *arriving, arriving_dart).trimmed_curve();
    const auto out_piece = model::views::EdgeCore(model, *leaving_edge, outgoing).trimmed_curve();
    const auto in_tangent = unit(normalised_derivative(in_piece, in_piece.interval.end.value));
    const auto out_tangent = unit(normalised_derivative(out_piece, out_piece.interval.start.value));
    if (!in_tangent || !out_tangent) return false;
    // The cross product alone would also accept a reversal: (1, 0, 0) against (-1, 0, 0) gives
    // length 0 but dot product -1, and is kept as a corner.
    return cross(*in_tangent, *out_tangent).length() <= parallel_sine && dot(*in_tangent, *out_tangent) > 0.0;
}

bool is_flat_edge(const Model& model, const model::views::Edge& edge) {
    const auto faces = edge.core().faces();
    if (faces.size() != 2) return false;
    // The two faces as one side of the surface sees them: the face of the
    // view's dart, and the other face through alpha_0 of the dart's alpha_2
    // neighbour (two steps keep the orientation class). Views met across
    // alpha_2 alone face the other way, and a smooth edge would read as a
    // crease.
    const Dart dart = edge.core().dart();
    const auto first_view = model::views::Face::from_dart(model, dart);
    const auto second_view = model::views::Face::from_dart(model,
                                                           model.topology().alpha(0, model.topology().alpha(2, dart)));
    VOREL_CHECK(first_view && second_view, "face should be in the model");
    // An edge with the same face on both sides, such as a seam, is reported as not flat without
    // comparing normals.
    if (first_view->key() == second_view->key()) return false;
    const auto* first = model.faces().get(first_view->key());
    const auto* second = model.faces().get(second_view->key());
    VOREL_CHECK(first != nullptr && second != nullptr, "face should be in the model");
    const auto piece = edge.core().trimmed_curve();
    const double t0 = piece.interval.start.value;
    const double span = piece.interval.end.value - piece.interval.start.value;
    // The samples avoid the edge's ends. For an interval from 2 to 6 they fall at 3, 4 and 5, and
    // one failing sample is enough to make the edge a crease.
    for (const double fraction : {0.25, 0.5, 0.75}) {
        const auto point = piece.curve.point_at(t0 + fraction * span);
        const auto on_first = first->surface.param_at(point);
        const auto on_second = second->surface.param_at(point);
        // A point that cannot be placed on either surface leaves flatness unproven, so the edge
        // counts as not flat.
        if (!on_first || !on_second) return false;
        const auto n1 = first_view->normal_at(on_first->x, on_first->y);
        const auto n2 = second_view->normal_at(on_second->x, on_second->y);
        // The negated form also treats a NaN from the normals as not flat.
        if (!(dot(n1, n2) >= smooth_cosine)) return false;
    }
    return true;
}

std::optional<Vector3> leaving(const Model& model, EdgeKey edge, VertexKey vertex) {
    const auto classified = classified_edge(model, edge);
    const auto* bounded = classified.bounded();
    if (bounded == nullptr) return std::nullopt;
    const auto piece = bounded->core().trimmed_curve();
    const auto [start, end] = bounded->vertices();
    if (start.key() == vertex && end.key() != vertex) {
        return unit(normalised_derivative(piece, piece.interval.start.value));
    }
    if (end.key() == vertex && start.key() != vertex) {
        // The curve runs into its end vertex, so the tangent is negated to point away from it,
        // matching the start case.
        return unit(-normalised_derivative(piece, piece.interval.end.value));
    }
    return std::nullopt;
}

std::expected<ResolvedTarget, BlendError> resolve_target(const Model& model, const BlendTarget& target,
                                                         BlendKind kind) {
    Resolution resolution;
    for (const auto& selection : target) {
        const auto resolved = std::visit(
            [&](const auto& key) -> std::expected<void, BlendError> {
                using Key = std::remove_cvref_t<decltype(key)>;
                // The alternatives of the variant are covered one by one, and for each key type
                // only its own return statement is compiled.
                if constexpr (std::is_same_v<Key, VertexKey>) return resolve_vertex(model, key, kind, resolution);
                if constexpr (std::is_same_v<Key, EdgeKey>) return resolve_edge(model, key, resolution);
                if constexpr (std::is_same_v<Key, ProfileKey>) return resolve_profile(model, key, resolution);
                if constexpr (std::is_same_v<Key, FaceKey>) return resolve_face(model, key, resolution);
            },
            selection.key);
        if (!resolved) return std::unexpected(resolved.error());
    }
    // Growth runs after all selections, so selecting two edges of one smooth chain gives the same
    // set as selecting either of them when the chain links both ways.
    continue_tangentially(model, resolution.edges);
    ResolvedTarget out;
    for (const auto& [vertex, corner] : resolution.corners) out.corners.push_back(corner);
    out.edges.assign(resolution.edges.begin(), resolution.edges.end());
    out.corner_cuts.assign(resolution.corner_cuts.begin(), resolution.corner_cuts.end());
    // This is reached by an empty selection, and also by a profile or face whose corners or edges
    // were all skipped as flat.
    if (out.corners.empty() && out.edges.empty() && out.corner_cuts.empty()) {
        return std::unexpected(BlendError(BlendError::EmptyTarget{}));
    }
    return out;
}

}  // namespace vorel::builders::blend::target
