#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "boolean/contacts.h"
#include "boolean/errors.h"
#include "boolean/pair.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "model/views/edge_core.h"
#include "topology/cell_key.h"

// The contact probes of the pairs that hold a vertex, and the search for a
// vertex grazed near a computed contact point that the edge probes share.
// Distances in mm; `step_tolerance` in parameter units.
namespace vorel::builders::boolean {

// A point contact where the two vertices lie within `linear_tolerance`.
[[nodiscard]] std::vector<Contact> probe_vertex_vertex(const model::Model& model, topology::VertexKey first,
                                                       topology::VertexKey second, double linear_tolerance);

// A point contact where the vertex lies on the edge's curve within
// `linear_tolerance` and its parameter, moved by whole turns next to the
// middle of the edge's interval on a circle or ellipse, lies in that
// interval widened by the tolerance.
[[nodiscard]] std::vector<Contact> probe_vertex_edge(const model::Model& model, topology::VertexKey vertex,
                                                     topology::EdgeKey edge, double linear_tolerance);

// A point contact where the vertex lies on the face's surface and strictly
// inside its trim. The trim domain is built (and cached) only for a vertex
// on the surface. Errors: MissingTrimCurve.
[[nodiscard]] std::expected<std::vector<Contact>, BooleanError> probe_vertex_face(
    const model::Model& model, TrimCache& trims, topology::VertexKey vertex, topology::FaceKey face,
    double linear_tolerance, double step_tolerance);

// The first vertex of `edges` (in order, each edge's vertices in view
// order) farther than `linear_tolerance` from `point`, at most
// `contact_tolerance` from it, and accepted by `accepts`.
[[nodiscard]] std::optional<geometry::Point3> grazed_vertex(
    std::span<const model::views::EdgeCore> edges, const geometry::Point3& point, double linear_tolerance,
    double contact_tolerance, const std::function<bool(const geometry::Point3&)>& accepts);

}  // namespace vorel::builders::boolean
