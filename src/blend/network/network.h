#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "blend/errors.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

// The selected solid edges of a blend and the vertices they touch, read once
// from the model into plain values: each edge's curve and two faces, and
// around each vertex the ring of faces and edges with the blended ones
// marked. Later stages read only this record and the model by key.
namespace vorel::builders::blend::network {

using errors::BlendError;

// One side of a selected edge: the face and the edge's dart on it.
struct FaceSide {
    topology::FaceKey face;
    topology::Dart dart;

    friend bool operator==(const FaceSide&, const FaceSide&) = default;
};

// One selected edge.
struct NetworkEdge {
    // Indices into `BlendNetwork::vertices` of its start and end; none for
    // an edge without vertices (a full circle).
    std::optional<std::pair<std::size_t, std::size_t>> ends;
    // The piece of curve the edge covers, from its start.
    geometry::dim3::TrimmedCurve curve;
    topology::EdgeKey key;
    // Side 0: the face of the edge's stored dart; side 1: the face across
    // alpha_2 of that dart. The two faces differ.
    std::array<FaceSide, 2> faces;

    friend bool operator==(const NetworkEdge&, const NetworkEdge&) = default;
};

// One face corner at a network vertex.
struct RingSlot {
    // The index into `BlendNetwork::edges` when the slot's edge is blended:
    // the mark the vertex treatments read.
    std::optional<std::size_t> edge;
    topology::EdgeKey edge_key;
    topology::FaceKey face;
    // A dart at the vertex on `edge_key` and `face`.
    topology::Dart dart;
    // The dart on the face's other edge at the vertex (a turn along alpha_1).
    topology::Dart turned;

    friend bool operator==(const RingSlot&, const RingSlot&) = default;
};

// A vertex the network touches, with the corners of the faces around it in
// walking order: slot k's face lies between slot k's edge and slot k+1's,
// the last face between the last edge and the first.
struct NetworkVertex {
    std::vector<RingSlot> ring;
    topology::VertexKey key;
    geometry::Point3 point;
    // Registered as a corner to cut off rather than as an end of an edge.
    bool corner_cut = false;

    friend bool operator==(const NetworkVertex&, const NetworkVertex&) = default;

    // The ring rotated left by `start`, so that slot `start` comes first;
    // `start` equal to the ring's length gives it unrotated, a larger one is
    // an internal failure.
    [[nodiscard]] static std::vector<RingSlot> ring_from(std::span<const RingSlot> ring, std::size_t start);
};

struct BlendNetwork {
    // One per selected edge, in the order of the selection.
    std::vector<NetworkEdge> edges;
    // In order of first registration: each edge's start then end, then the
    // corner-cut vertices.
    std::vector<NetworkVertex> vertices;

    friend bool operator==(const BlendNetwork&, const BlendNetwork&) = default;
};

// The network of `edges` (ascending, no repeats) and `corner_cuts`
// (ascending, no repeats) of `model`, which is only read. Refuses, edge by
// edge and then vertex by vertex: MissingEdge, UnsupportedEdge (closed on a
// corner, faces not sewn directly, one face on both sides, no solid),
// EdgeWithoutSolid, MissingVertex, CornerCutConflict, UnsupportedVertex
// (faces not closing around it, an unregistered face or edge in its ring).
[[nodiscard]] std::expected<BlendNetwork, BlendError> capture(const model::Model& model,
                                                              std::span<const topology::EdgeKey> edges,
                                                              std::span<const topology::VertexKey> corner_cuts);

}  // namespace vorel::builders::blend::network
