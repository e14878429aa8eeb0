#pragma once

#include <expected>
#include <unordered_map>
#include <vector>

#include "boolean/errors.h"
#include "boolean/graph.h"
#include "boolean/inputs.h"
#include "boolean/operations.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "topology/cell_key.h"

// From the contacts of an operand pair to its first intersection network:
// imprints that only retrace a boundary edge become curves on that edge,
// then every raw intersection and every imprint is recorded into one
// builder, and the spans that faces must be cut along are listed per face.
namespace vorel::builders::boolean {

// Moves every imprint of `recorder.imprints` whose pcurve lies, at the
// fractions 0, 1/4, 1/2, 3/4 and 1, on the pcurve of one boundary edge of its
// face (within `step_tolerance`, parameter units) to the raw list as an edge
// curve on the first such edge in the face's edge order; failing that, on
// the first edge whose curve holds the imprint's points there within
// `linear_tolerance` (mm). An imprint that retraces no edge whole is cut at
// the vertices of its face that it passes within `linear_tolerance` (a
// closed one along a conic wrapped round past its start); where one of the
// pieces retraces an edge so, every piece that does moves to the raw list
// and the others stay imprints. Faces are visited in the order of their key
// words; tangential imprints stay where they are. A face that is not live
// is an internal failure.
void reroute_boundary_imprints(const model::Model& model, ContactRecorder& recorder, double step_tolerance,
                               double linear_tolerance);

// The event use of `point` on `cell` of the side `side`: a vertex as it is,
// the edge curve's parameter (not moved into the edge's interval), the face
// surface's (u, v). A cell that is not live, or a point the face's surface
// cannot take back, is an internal failure.
[[nodiscard]] IntersectionEventUse event_use_for_cell(const model::Model& model, bool side, const BooleanCell& cell,
                                                      const geometry::Point3& point);

// Adds a coincident region of the two faces unless the builder holds one.
void add_region_once(IntersectionNetworkBuilder& builder, topology::FaceKey first_face, topology::FaceKey second_face);

using SpanImprints = std::unordered_map<topology::FaceKey, std::vector<SpanImprint>>;

// The un-noded network of a pair and the span imprints taken from it, each
// naming its span in this network and with an empty refinement.
struct FirstNetwork {
    IntersectionNetwork network;
    SpanImprints span_imprints;
};

// Records the raw intersections in list order, then the imprints and then
// the tangential imprints (faces in key-word order), with `linear_tolerance`
// (mm) as the builder's tolerance. Every face use of a span that is not
// tangential becomes a span imprint. Errors: InconsistentNetwork.
[[nodiscard]] std::expected<FirstNetwork, BooleanError> build_intersection_network(const model::Model& model,
                                                                                   const ContactRecorder& recorder,
                                                                                   double linear_tolerance);

}  // namespace vorel::builders::boolean
