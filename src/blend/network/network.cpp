/*
 * Reads the selected edges and the vertices they end at from the model and builds the network that
 * a blend works on. capture adds the edges in order, each registering its end vertices, and then
 * the corner cuts. A Capture holds the growing network and the maps from model keys to positions
 * in it. Each registered vertex gets a ring, the face corners met on one closed walk around it,
 * with the selected edges marked. The model is only read, and the first refusal ends the capture.
 */
#include "blend/network/network.h"

#include <array>
#include <map>
#include <string_view>
#include <unordered_set>

#include "model/model.h"
#include "model/views/bounded_edge.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/vertex.h"
#include "support/check.h"
#include "topology/embedding/walk.h"
#include "topology/gmap.h"

namespace vorel::builders::blend::network {

namespace {

using model::Cell1;
using model::Cell2;
using model::Model;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

constexpr std::string_view closes_on_corner = "it closes on a corner, where its blend would meet itself";
constexpr std::string_view not_sewn_directly = "its two faces are not sewn directly to each other";
constexpr std::string_view one_face_both_sides = "one face runs along both of its sides";
constexpr std::string_view bounds_no_solid = "its faces bound no solid";
constexpr std::string_view faces_do_not_close = "its faces do not close around it";
constexpr std::string_view unregistered_neighbour = "a face or edge around it is not registered";

BlendError unsupported_edge(EdgeKey edge, std::string_view reason) {
    return BlendError(BlendError::UnsupportedEdge{edge, reason});
}

BlendError unsupported_vertex(VertexKey vertex, std::string_view reason) {
    return BlendError(BlendError::UnsupportedVertex{vertex, reason});
}

// The key is looked up through the representative dart of the whole 2-cell, so any dart of the
// face gives the same answer. Empty when no face is registered there.
std::optional<FaceKey> face_at(const Model& model, Dart dart) {
    return model.get_key<Cell2>(model.cell_representative(dart, Dim::Two));
}

std::optional<EdgeKey> edge_at(const Model& model, Dart dart) {
    return model.get_key<Cell1>(model.cell_representative(dart, Dim::One));
}

// A turn about the vertex or across the edge that passes over the cuts and
// seams that faces and solids own.
std::optional<Dart> turn(const Model& model, std::size_t involution, Dart dart) {
    return topology::embedding::turn(model.topology(), model.embedding_index(), involution, dart);
}

// Whether the 1-cell of `dart` is a registered edge that no face or solid
// holds as a cut of its own: where a vertex's ring may start.
bool is_ring_start(const Model& model, Dart dart) {
    if (!edge_at(model, dart)) return false;
    const auto owner = model.embedding_index().owner(Dim::One, dart);
    // An owner of dimension zero or one does not rule the dart out; only one of higher dimension
    // does.
    return !owner || owner->dimension() == Dim::Zero || owner->dimension() == Dim::One;
}

// The edge's start and end vertices, none for an edge without vertices, or
// the refusal of an edge that closes at one vertex.
using Ends = std::optional<std::pair<VertexKey, VertexKey>>;

// The result has three cases: a pair for an edge with two ends, an empty value for one without
// vertices, and an error. Callers must test for the error first and then for the pair.
std::expected<Ends, BlendError> edge_ends(const Model& model, EdgeKey key, Dart dart) {
    const auto edge = model::views::EdgeCore(model, key, dart).classify();
    if (const auto* bounded = edge.bounded()) {
        const auto [start, end] = bounded->vertices();
        return Ends{std::pair{start.key(), end.key()}};
    }
    if (edge.get_if<model::views::Edge::ClosedAtVertex>() != nullptr) {
        return std::unexpected(unsupported_edge(key, closes_on_corner));
    }
    return Ends{};
}

// The state of one capture: the network so far and where each selected edge
// and registered vertex sits in it.
class Capture {
public:
    Capture(const Model& model, std::span<const EdgeKey> edges) : model_(model) {
        // emplace keeps the first position of a key that is listed twice.
        for (std::size_t i = 0; i < edges.size(); ++i) selected_.emplace(edges[i], i);
    }

    std::expected<void, BlendError> add_edge(EdgeKey key);
    std::expected<std::size_t, BlendError> register_vertex(VertexKey key, bool corner_cut);

    // Moves the network out, so it can be called only on an object that is being given up.
    BlendNetwork take() && { return std::move(network_); }

private:
    std::expected<std::vector<RingSlot>, BlendError> walk_ring(VertexKey key, Dart seed) const;
    std::optional<Dart> ring_start(Dart seed) const;

    const Model& model_;
    BlendNetwork network_;
    // Filled before the first edge is added, because a ring can pass an edge whose own turn comes
    // later.
    std::map<EdgeKey, std::size_t> selected_;
    // Lets edges that share a vertex refer to one entry of the network, whose ring is then walked
    // only once.
    std::map<VertexKey, std::size_t> registered_;
};

std::expected<void, BlendError> Capture::add_edge(EdgeKey key) {
    const auto* record = model_.edges().get(key);
    if (record == nullptr) return std::unexpected(BlendError(BlendError::MissingEdge{key}));
    const Dart dart = record->dart;
    const auto ends = edge_ends(model_, key, dart);
    if (!ends) return std::unexpected(ends.error());

    const Dart across = model_.topology().alpha(2, dart);
    // turn() passes over cuts and seams while alpha_2 does not, so equal results mean that nothing
    // lies between the two faces. A dart that is its own alpha_2 image is free and has no second
    // face.
    if (across == dart || turn(model_, 2, dart) != across) {
        return std::unexpected(unsupported_edge(key, not_sewn_directly));
    }
    const auto face0 = face_at(model_, dart);
    const auto face1 = face_at(model_, across);
    if (!face0 || !face1) return std::unexpected(BlendError(BlendError::EdgeWithoutSolid{key}));
    if (*face0 == *face1) return std::unexpected(unsupported_edge(key, one_face_both_sides));
    if (!model_.solid_key(dart)) return std::unexpected(unsupported_edge(key, bounds_no_solid));

    std::optional<std::pair<std::size_t, std::size_t>> indices;
    // An edge without vertices registers nothing and keeps `indices` empty.
    if (*ends) {
        const auto start = register_vertex((*ends)->first, false);
        if (!start) return std::unexpected(start.error());
        const auto end = register_vertex((*ends)->second, false);
        if (!end) return std::unexpected(end.error());
        indices = std::pair{*start, *end};
    }

    const auto named = edge_at(model_, dart);
    // Rings recognise selected edges by the key found from a dart, so the stored dart has to lead
    // back to this same key.
    VOREL_CHECK(named.has_value() && *named == key, "a selected edge's stored dart names it");
    auto curve = model::views::EdgeCore(model_, key, dart).classify().core().trimmed_curve();
    // Each successful call appends exactly one edge, in the caller's order, which keeps its
    // position equal to the index that selected_ hands to ring slots.
    network_.edges.push_back(NetworkEdge{
        .ends = indices,
        .curve = std::move(curve),
        .key = key,
        .faces = {FaceSide{*face0, dart}, FaceSide{*face1, across}},
    });
    return {};
}

std::expected<std::size_t, BlendError> Capture::register_vertex(VertexKey key, bool corner_cut) {
    if (const auto found = registered_.find(key); found != registered_.end()) {
        // Only plain edge ends may share a vertex. A corner cut is refused where an edge end or
        // another corner cut is already registered.
        if (corner_cut || network_.vertices[found->second].corner_cut) {
            return std::unexpected(BlendError(BlendError::CornerCutConflict{key}));
        }
        return found->second;
    }
    const auto* record = model_.vertices().get(key);
    if (record == nullptr) return std::unexpected(BlendError(BlendError::MissingVertex{key}));
    auto ring = walk_ring(key, record->dart);
    if (!ring) return std::unexpected(ring.error());
    // Taken before the push, so it is the position the new vertex will get. A vertex whose ring
    // fails is never registered.
    const std::size_t index = network_.vertices.size();
    network_.vertices.push_back(
        NetworkVertex{.ring = std::move(*ring), .key = key, .point = record->point, .corner_cut = corner_cut});
    registered_.emplace(key, index);
    return index;
}

// The first dart of the vertex's darts, walked breadth-first over alpha_1,
// alpha_2 and alpha_3 from `seed`, that lies on a registered edge.
std::optional<Dart> Capture::ring_start(Dart seed) const {
    // alpha_0 is left out because it leads to the other end of the edge, and so to another vertex.
    static constexpr std::array<std::size_t, 3> around_vertex{1, 2, 3};
    auto orbit = model_.topology().orbit(seed, around_vertex);
    while (const auto dart = orbit.next()) {
        if (is_ring_start(model_, *dart)) return dart;
    }
    return std::nullopt;
}

// Walks the face corners around the vertex: along the face to its other
// edge at the vertex, across that edge to the next face, until the walk is
// back at its start. A walk that falls off a free dart or meets a dart
// twice does not close.
std::expected<std::vector<RingSlot>, BlendError> Capture::walk_ring(VertexKey key, Dart seed) const {
    const auto start = ring_start(seed);
    if (!start) return std::unexpected(unsupported_vertex(key, faces_do_not_close));
    std::vector<RingSlot> ring;
    std::unordered_set<Dart> visited;
    Dart dart = *start;
    while (true) {
        // Returning to the start is caught at the end of each step, so a repeated dart means a
        // loop that misses the start. Without this test the walk would never end.
        if (!visited.insert(dart).second) return std::unexpected(unsupported_vertex(key, faces_do_not_close));
        const auto turned = turn(model_, 1, dart);
        if (!turned) return std::unexpected(unsupported_vertex(key, faces_do_not_close));
        const auto face = face_at(model_, dart);
        const auto edge = edge_at(model_, dart);
        if (!face || !edge) return std::unexpected(unsupported_vertex(key, unregistered_neighbour));
        std::optional<std::size_t> blended;
        // Stays empty for an edge that is not selected; the slot is kept all the same, since the
        // ring covers every corner of the walk.
        if (const auto found = selected_.find(*edge); found != selected_.end()) blended = found->second;
        ring.push_back(RingSlot{.edge = blended, .edge_key = *edge, .face = *face, .dart = dart, .turned = *turned});
        // Where three faces meet, three such steps give three slots, and the third step's `next`
        // is the start.
        const auto next = turn(model_, 2, *turned);
        if (!next) return std::unexpected(unsupported_vertex(key, faces_do_not_close));
        // Compared before stepping on, so the start appears in the ring once.
        if (*next == *start) return ring;
        dart = *next;
    }
}

}  // namespace

// Starting at 2, the slots 0, 1, 2, 3 come out as 2, 3, 0, 1. A start equal to the ring's size is
// accepted and gives the ring unchanged, which also covers an empty ring with start 0.
std::vector<RingSlot> NetworkVertex::ring_from(std::span<const RingSlot> ring, std::size_t start) {
    VOREL_CHECK(start <= ring.size(), "a ring is walked from one of its slots");
    std::vector<RingSlot> rotated;
    rotated.reserve(ring.size());
    rotated.insert(rotated.end(), ring.begin() + static_cast<std::ptrdiff_t>(start), ring.end());
    rotated.insert(rotated.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(start));
    return rotated;
}

std::expected<BlendNetwork, BlendError> capture(const model::Model& model, std::span<const topology::EdgeKey> edges,
                                                std::span<const topology::VertexKey> corner_cuts) {
    Capture state(model, edges);
    for (const EdgeKey key : edges) {
        if (auto added = state.add_edge(key); !added) return std::unexpected(added.error());
    }
    for (const VertexKey key : corner_cuts) {
        if (auto registered = state.register_vertex(key, true); !registered) {
            return std::unexpected(registered.error());
        }
    }
    // Reached only when every edge and corner cut was accepted; on a refusal the partial network
    // is dropped with `state`.
    return std::move(state).take();
}

}  // namespace vorel::builders::blend::network
