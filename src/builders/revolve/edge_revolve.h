#pragma once

#include <expected>

#include "builders/revolve/revolve_error.h"
#include "geometry/axis.h"
#include "geometry/dim3/curve.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/edit/edit_event.h"

// Revolving one edge into the one face it sweeps, built on the edge's own
// darts.
namespace vorel::builders::revolve {

// The face an edge revolve made, with the first and last edges of its edge
// list (null keys for a face without boundary).
struct EdgeRevolution {
    topology::FaceKey face;
    topology::EdgeKey first_edge;
    topology::EdgeKey last_edge;

    friend bool operator==(const EdgeRevolution&, const EdgeRevolution&) = default;
};

// Turns the edge `edge` about `axis` by `angle` (rad) inside the edit's
// open transaction. A partial turn makes a four-sided face on the surface
// of revolution of the edge's curve: the edge, the circle of its end, its
// turned copy and the circle of its start. A whole turn consumes an
// isolated edge: a closed edge without vertex sweeps a face without
// boundary, an edge with both ends on the axis a face whose seam is the
// edge, and any other edge a face bounded by the circles of its ends off
// the axis. Errors, in this order: MissingEdge, MissingVertexPoint,
// InvalidAngle; then per case EdgeOnAxis, EdgeTouchesAxis,
// CornerOnFullTurn, EdgeNotIsolated, ClosedFaceCellFailed, SewFailed and
// TopologyFailed. A failure leaves the edit half done for the caller's
// rollback.
[[nodiscard]] std::expected<EdgeRevolution, RevolveError> add_revolved_edge_edit(model::edit::ModelEdit& edit,
                                                                                 topology::EdgeKey edge,
                                                                                 const geometry::Axis& axis,
                                                                                 double angle);

// A closed loop of one edge: two fresh darts linked along alpha_0 and
// alpha_1, with a vertex at `point`, an edge on `circle` and a profile, each
// of origin `origin`. Returns the first dart, or the error of a link.
[[nodiscard]] std::expected<topology::Dart, model::edit::ModelEditError> add_closed_revolve_boundary_loop(
    model::edit::ModelEdit& edit, const topology::edit::EditOrigin& origin, const geometry::Point3& point,
    geometry::dim3::Curve circle);

}  // namespace vorel::builders::revolve
