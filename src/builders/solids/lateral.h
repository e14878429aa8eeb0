#pragma once

#include <array>
#include <expected>
#include <optional>

#include "builders/extrude_error.h"
#include "geometry/dim2/axis2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/face_attr.h"

// The side walls of a face extrusion: one lateral face per edge of a cap
// loop, swept along the extrusion vector. Everything runs inside the
// caller's open transaction; gluing the laterals to each other and to the
// caps is the extrusion's work.
namespace vorel::builders::solids {

// The support of one lateral and its corners in the support's (u, v) plane:
// bottom start, bottom end, top end, top start.
struct LateralSupport {
    geometry::dim3::Surface surface;
    // The source edge's start and end, in the sense of the swept dart.
    geometry::Point3 start_point;
    geometry::Point3 end_point;
    std::array<geometry::Point2, 4> corners;
};

// The support that the edge at `dart` sweeps along `vector`: a plane for a
// line, with `cylinders` a cylinder for a circle swept along its axis, else
// a ruled surface over the edge's curve. An arc's corners span its own signed interval, so
// that an edge read against its curve keeps its arc. Errors, naming `dart`:
// MissingEdgeCurve (no classifiable edge), ZeroLengthEdge (a line whose
// chord has squared length at most 1e-18), DegenerateSweep (a line along
// the vector: squared cross product, or squared part of the vector across
// the chord, at most 1e-18).
[[nodiscard]] std::expected<LateralSupport, ExtrudeError> prepare_lateral_face(const model::Model& model,
                                                                               topology::Dart dart,
                                                                               const geometry::Vector3& vector,
                                                                               bool cylinders = true);

// The pcurve segment over [0, 1] from `from` to `to`; corners within 1e-9
// give direction (1, 0) and scale 0.
[[nodiscard]] geometry::dim2::TrimmedCurve2 corner_segment(const geometry::Point2& from, const geometry::Point2& to);

// The extrusion vector's checks, in this order: ZeroDirection (squared
// length at most 1e-18), NonFiniteDirection (a NaN or infinite component).
[[nodiscard]] std::expected<void, ExtrudeError> check_direction(const geometry::Vector3& vector);

// Eight fresh darts sewn into one quadrilateral: along alpha_0 the pairs
// (0, 1), (2, 3), (4, 5), (6, 7), along alpha_1 (1, 2), (3, 4), (5, 6),
// (7, 0). Error: SewFailed.
[[nodiscard]] std::expected<std::array<topology::Dart, 8>, ExtrudeError> add_quad_darts(model::edit::ModelEdit& edit);

// The pcurves of a quadrilateral on `corners`: side k from corner k to
// corner k + 1 on dart 2k, or with `reversed` read back on dart 2k + 1.
[[nodiscard]] topology::PcurveMap quad_pcurves(const std::array<topology::Dart, 8>& darts,
                                               const std::array<geometry::Point2, 4>& corners, bool reversed);

// One quadrilateral lateral: darts 0 to 7, bottom edge 0-1 (source start to
// end), end side 2-3, top edge 4-5 (back from end to start), start side 6-7.
struct ExtrudedFaceLateral {
    topology::FaceKey face;
    std::array<topology::Dart, 8> darts;
    geometry::Point3 end_point;
    geometry::Point3 end_point_top;

    [[nodiscard]] topology::Dart bottom() const { return darts[0]; }
    [[nodiscard]] topology::Dart top() const { return darts[5]; }
    [[nodiscard]] topology::Dart start_side() const { return darts[7]; }
    [[nodiscard]] topology::Dart end_side() const { return darts[2]; }
};

// Builds the quadrilateral lateral on `support` swept by the edge `source`
// along `vector`: its darts, its profile and its face with four segment
// pcurves, each with the source edge as origin; with `reversed` the face
// runs the other way (seed on dart 1, the pcurves on the odd darts). The
// edges and corners get no record here. Error: SewFailed.
[[nodiscard]] std::expected<ExtrudedFaceLateral, ExtrudeError> add_quad_lateral(model::edit::ModelEdit& edit,
                                                                                const LateralSupport& support,
                                                                                topology::EdgeKey source,
                                                                                const geometry::Vector3& vector,
                                                                                bool reversed);

// Registers the side edge at the lateral's end corner, a line from the
// bottom corner (parameter 0) to the top one (1), with `vertex`, the
// corner's vertex, as origin. Error: MissingSideVertex with dart 2 when the
// corner has no vertex.
[[nodiscard]] std::expected<topology::EdgeKey, ExtrudeError> add_side_edge(model::edit::ModelEdit& edit,
                                                                           const ExtrudedFaceLateral& lateral,
                                                                           std::optional<topology::VertexKey> vertex);

// The wrapping lateral of a cap loop of one closed edge at `bottom` whose
// copy is `top`: one face whose two wrapping loops run along the two caps,
// joined by a seam the face owns. None when the support does not wrap once
// in the loop's span; the caller then builds a quadrilateral lateral.
// Errors: those of `prepare_lateral_face`, ModelEditFailed for a refused
// link, SewFailed.
[[nodiscard]] std::expected<std::optional<topology::FaceKey>, ExtrudeError> add_wrapping_lateral(
    model::edit::ModelEdit& edit, const geometry::Vector3& vector, topology::Dart bottom, topology::Dart top);

}  // namespace vorel::builders::solids
