#pragma once

#include <string>
#include <variant>

#include "topology/cell_key.h"
#include "topology/dim.h"

namespace vorel::topology::embedding {

// The logical entity that owns a cell: a vertex, edge, face or solid, whose
// dimensions are 0 to 3 in this order. Profiles and sheets never own cells.
struct EntityOwner {
    using Variant = std::variant<VertexKey, EdgeKey, FaceKey, SolidKey>;
    Variant key;

    friend bool operator==(const EntityOwner&, const EntityOwner&) = default;

    [[nodiscard]] static EntityOwner vertex(VertexKey key) { return {key}; }
    [[nodiscard]] static EntityOwner edge(EdgeKey key) { return {key}; }
    [[nodiscard]] static EntityOwner face(FaceKey key) { return {key}; }
    [[nodiscard]] static EntityOwner solid(SolidKey key) { return {key}; }

    // The owner's own dimension: Zero for a vertex up to Three for a solid.
    [[nodiscard]] Dim dimension() const { return dim_from_index(key.index()); }

    // Debug form: the kind with the key's debug text, "Edge(EdgeKey(3v1))".
    [[nodiscard]] std::string debug() const;
};

}  // namespace vorel::topology::embedding
