#pragma once

#include <cstddef>
#include <expected>
#include <span>

#include "blend/errors.h"
#include "blend/network/network.h"
#include "blend/section/edge_section.h"
#include "geometry/dim3/plane.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "topology/cell_key.h"

namespace vorel::model {
class Model;
}

// What a vertex treatment reads of the vertex it treats: the model, the
// blend network with its edge sections, and geometric questions about the
// edges and faces around the vertex. The half of the treatment records
// (blend.h) that looks at the model.
namespace vorel::builders::blend::vertex::blend {

using errors::BlendError;
using section::edge_section::EdgeSection;

// An unblended straight edge seen from the vertex.
struct StraightEdge {
    // Unit, pointing away from the vertex.
    geometry::Vector3 direction;
    // mm.
    double length = 0.0;

    friend bool operator==(const StraightEdge&, const StraightEdge&) = default;
};

// A borrowed, read-only view of one network vertex for its treatment.
// "edge" below is a network edge index, which is also its section's; an
// index beyond the network's edges or the sections is an internal failure,
// and so is a key the model does not hold. Every refusal names the vertex.
struct VertexContext {
    const model::Model& model;
    const network::BlendNetwork& network;
    // One per network edge, at the same index.
    std::span<const EdgeSection> sections;
    const network::NetworkVertex& vertex;
    // The vertex's position in the network's vertices.
    std::size_t vertex_index = 0;

    // The network edge and the section of index `edge`.
    [[nodiscard]] const network::NetworkEdge& network_edge(std::size_t edge) const;
    [[nodiscard]] const EdgeSection& section(std::size_t edge) const;

    // The unit tangent of the edge's curve at the vertex, pointing away from
    // it (NaN where the curve's derivative vanishes).
    [[nodiscard]] geometry::Vector3 tangent_leaving(std::size_t edge) const;
    // The unit chord of the edge's curve, pointing away from the vertex.
    [[nodiscard]] geometry::Vector3 leaving(std::size_t edge) const;
    // Whether the vertex is the end of the edge's curve; false for an edge
    // without ends.
    [[nodiscard]] bool end_of(std::size_t edge) const;
    // The side (0 or 1) of the edge whose face is `face`.
    // InconsistentSurgery "a blend's face is missing from the ring around
    // its end" when it is neither.
    [[nodiscard]] std::expected<int, BlendError> side_on(std::size_t edge, topology::FaceKey face) const;
    // The direction and length of an unblended edge around the vertex.
    // UnsupportedVertex "an edge around it is not straight".
    [[nodiscard]] std::expected<StraightEdge, BlendError> straight(topology::EdgeKey edge) const;
    // The support of a face around the vertex. UnsupportedVertex "a face
    // around it is not planar".
    [[nodiscard]] std::expected<geometry::dim3::Plane, BlendError> plane(topology::FaceKey face) const;
    // Where the rail of `side` of section `edge` meets the straight edge
    // `beside` at the vertex. The refusals of `straight`, UnsupportedVertex
    // "a rail does not meet the edge beside it", and VertexMisfit "a rail
    // runs off the edge beside it" for a point within sqrt(1e-9) mm of
    // either end of that edge.
    [[nodiscard]] std::expected<geometry::Point3, BlendError> land(std::size_t edge, int side,
                                                                   topology::EdgeKey beside) const;
    // Whether `point` lies on the edge `beside` strictly inside it: the
    // refusals of `land` but for straightness.
    [[nodiscard]] std::expected<void, BlendError> on_edge(topology::EdgeKey beside,
                                                          const geometry::Point3& point) const;
};

}  // namespace vorel::builders::blend::vertex::blend
