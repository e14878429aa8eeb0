/*
 * Turns the ends of an edge use into VERTEX_POINT instances. A dart is first resolved to a
 * registered edge key, then to a pair of corners, each naming a vertex or, where the edge has
 * none, the edge itself. Writing a corner looks in the memo before it computes a point, so uses
 * that share a corner share one instance as long as the same memo is passed for all of them.
 */
#include "exchange/step/topology/export_memo.h"

#include <optional>

#include "exchange/step/convert/placement.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::exchange::step::topology {

namespace {

using part21::EntityId;
using part21::Record;
using part21::Value;
using vorel::topology::Dart;

}  // namespace

std::expected<vorel::topology::EdgeKey, TopologyError> registered_edge(const model::Model& model, Dart dart) {
    const std::optional<vorel::topology::EdgeKey> key = model::views::edge_at(model, dart);
    // A key alone is not enough: it must also be in the model's edge map, which the lookups in
    // `corner_point` rely on.
    if (!key || !model.edges().contains(*key)) {
        return std::unexpected(TopologyError{TopologyError::UnregisteredEdgeDart{dart}});
    }
    return *key;
}

std::expected<std::pair<Corner, Corner>, TopologyError> edge_corners(const model::Model& model, Dart dart) {
    const auto key = registered_edge(model, dart);
    if (!key) return std::unexpected(key.error());
    const model::views::Edge edge = model::views::EdgeCore(model, *key, dart).classify();
    if (const auto* bounded = edge.bounded()) {
        const auto [start, end] = bounded->vertices();
        return std::pair{Corner{{}, Corner::Vertex{start.key()}}, Corner{{}, Corner::Vertex{end.key()}}};
    }
    if (edge.is<model::views::Edge::ClosedAtVertex>()) {
        // The edge closes at one vertex, so both corners are equal and `write_corner` gives the
        // same id for start and end.
        const auto vertex = model::views::vertex_at(model, edge.core().dart());
        VOREL_CHECK(vertex.has_value(), "a marked edge has a corner");
        return std::pair{Corner{{}, Corner::Vertex{*vertex}}, Corner{{}, Corner::Vertex{*vertex}}};
    }
    return std::pair{Corner{{}, Corner::Edge{*key}}, Corner{{}, Corner::Edge{*key}}};
}

std::optional<geometry::Point3> corner_point(const model::Model& model, const Corner& corner) {
    if (const auto* vertex = corner.get_if<Corner::Vertex>()) {
        const auto* attr = model.vertices().get(vertex->key);
        if (attr == nullptr) return std::nullopt;
        return attr->point;
    }
    const auto* attr = model.edges().get(std::get<Corner::Edge>(corner.value).key);
    // An unknown edge key breaks a precondition here, while an unknown vertex key gives none.
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    // Taken at the edge's stored dart, not the dart of the use, so the point is the same from
    // whichever side the edge is reached.
    return model.point_at_dart(attr->dart);
}

std::expected<EntityId, TopologyError> write_corner(InstanceBuilder& builder, const model::Model& model,
                                                    const Corner& corner, ExportMemo& memo) {
    if (const auto* vertex = corner.get_if<Corner::Vertex>()) {
        // Keyed by vertex, not position: two vertices at the same place get two instances.
        if (const auto found = memo.vertex_points.find(vertex->key); found != memo.vertex_points.end()) {
            return found->second;
        }
        const auto point = corner_point(model, corner);
        if (!point) return std::unexpected(TopologyError{TopologyError::VertexWithoutPoint{vertex->key}});
        const EntityId id = write_vertex_point(builder, *point);
        memo.vertex_points.emplace(vertex->key, id);
        return id;
    }
    const auto& edge = std::get<Corner::Edge>(corner.value);
    if (const auto found = memo.edge_points.find(edge.key); found != memo.edge_points.end()) return found->second;
    const auto point = corner_point(model, corner);
    if (!point) return std::unexpected(TopologyError{TopologyError::EdgeWithoutCurve{edge.key}});
    const EntityId id = write_vertex_point(builder, *point);
    memo.edge_points.emplace(edge.key, id);
    return id;
}

// Adds an instance on each call; reuse is left to callers, such as the memo in `write_corner` or
// the corner list in `FaceCut::corner`.
EntityId write_vertex_point(InstanceBuilder& builder, const geometry::Point3& point) {
    const EntityId location = convert::write_point(builder, point);
    return builder.add(Record{"VERTEX_POINT", {Value::text(""), Value::ref(location)}});
}

}  // namespace vorel::exchange::step::topology
