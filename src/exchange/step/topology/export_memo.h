#pragma once

#include <expected>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>

#include "exchange/step/instance_builder.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/topology_error.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::exchange::step::topology {

// Where the point of an edge end comes from: a registered vertex, or an
// edge without a vertex at that end, which stands at a point of its own.
struct Corner : support::VariantAccess<Corner> {
    struct Vertex {
        vorel::topology::VertexKey key;
        friend bool operator==(const Vertex&, const Vertex&) = default;
    };
    struct Edge {
        vorel::topology::EdgeKey key;
        friend bool operator==(const Edge&, const Edge&) = default;
    };

    using Variant = std::variant<Vertex, Edge>;
    Variant value;

    friend bool operator==(const Corner&, const Corner&) = default;
};

// What the export of one solid has written so far, shared by all its shells
// and faces so that no vertex point or edge is written twice. Entries are
// only ever added.
struct ExportMemo {
    std::unordered_map<vorel::topology::VertexKey, part21::EntityId> vertex_points;
    // The one VERTEX_POINT at both ends of a vertexless edge.
    std::unordered_map<vorel::topology::EdgeKey, part21::EntityId> edge_points;
    std::unordered_map<vorel::topology::EdgeKey, part21::EntityId> edge_curves;
};

// The key of the registered edge on the 1-cell of `dart`. Errors:
// UnregisteredEdgeDart when there is none.
[[nodiscard]] std::expected<vorel::topology::EdgeKey, TopologyError> registered_edge(const model::Model& model,
                                                                                     vorel::topology::Dart dart);

// (start, end) of the edge use of `dart`, in the direction the dart fixes.
// Errors: UnregisteredEdgeDart when the dart's 1-cell carries no edge.
[[nodiscard]] std::expected<std::pair<Corner, Corner>, TopologyError> edge_corners(const model::Model& model,
                                                                                   vorel::topology::Dart dart);

// The point (mm) of the corner: its vertex's, or that of a vertexless
// edge at its seed. None for a vertex key that names no vertex or an edge
// that offers no point.
[[nodiscard]] std::optional<geometry::Point3> corner_point(const model::Model& model, const Corner& corner);

// The VERTEX_POINT of the corner, written on first use and remembered in
// the memo. Errors: VertexWithoutPoint for a vertex key that names no
// vertex, EdgeWithoutCurve for an edge that offers no point at its seed.
[[nodiscard]] std::expected<part21::EntityId, TopologyError> write_corner(InstanceBuilder& builder,
                                                                          const model::Model& model,
                                                                          const Corner& corner, ExportMemo& memo);

// A new VERTEX_POINT('', #point) over the shared CARTESIAN_POINT of `point`.
part21::EntityId write_vertex_point(InstanceBuilder& builder, const geometry::Point3& point);

}  // namespace vorel::exchange::step::topology
