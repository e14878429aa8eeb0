#pragma once

#include <expected>
#include <span>

#include "builders/builder_errors.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::builders::profiles {

// The ends of one edge given to `add_profile_from_edges_edit`: the dart
// stored in its record, its alpha_0 partner and the vertex points at both.
struct ProfileEdgeEndpoints {
    topology::EdgeKey edge;
    topology::Dart start;
    topology::Dart end;
    geometry::Point3 start_point;
    geometry::Point3 end_point;
    friend bool operator==(const ProfileEdgeEndpoints&, const ProfileEdgeEndpoints&) = default;
};

// The ends of the live edge `edge`. Errors: MissingEdge, MissingVertexPoint.
[[nodiscard]] std::expected<ProfileEdgeEndpoints, PolylineError> profile_edge_endpoints(const model::Model& model,
                                                                                        topology::EdgeKey edge);

// A profile chained from free edges that meet end to end, in any order and
// orientation: the chain starts at a free end (or, closed, at the first
// edge's start) and each edge keeps its own orientation. The profile's
// origin lists the edges in chain order. Errors: EmptyPolyline, MissingEdge,
// MissingVertexPoint, NonManifoldEdgeConnection at the first end point where
// more than two ends meet, DisconnectedEdges, and those of
// `append_edge_edit` for every further edge.
[[nodiscard]] std::expected<topology::ProfileKey, PolylineError> add_profile_from_edges_edit(
    model::edit::ModelEdit& edit, std::span<const topology::EdgeKey> edges);

}  // namespace vorel::builders::profiles
