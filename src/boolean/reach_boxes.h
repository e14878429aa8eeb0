#pragma once

#include <optional>
#include <vector>

#include "boolean/broad_phase.h"
#include "boolean/operand.h"
#include "model/model.h"

// Boxes that bound where the probes of vertices and edges can find a
// contact, so that the contact step can skip pairs whose probes are bound to
// come back empty without running them.
namespace vorel::builders::boolean {

class FaceBoxes;

// The distances (mm) the vertex and edge probes accept: the linear
// tolerance of their point tests and the contact tolerance within which an
// edge-edge hit moves onto a grazed vertex.
struct ProbeReach {
    double linear_tolerance = 0.0;
    double contact_tolerance = 0.0;
};

// Per cell of one operand, in the order of its lists, the box every contact
// of a probe involving the cell lies in; none where no box can be given
// (such a cell is never ruled out).
struct ReachBoxes {
    // The vertex's point grown by the linear tolerance.
    std::vector<std::optional<Bounds>> vertices;
    // The points a vertex-edge probe can accept: the edge's curve over its
    // interval widened by the linear tolerance in parameter, grown by it.
    std::vector<std::optional<Bounds>> edges_against_vertices;
    // The points an edge-edge probe can accept on the edge: its curve over
    // its interval grown by twice the linear tolerance and the contact
    // tolerance.
    std::vector<std::optional<Bounds>> edges_against_edges;
    // The face's box from the pair's face boxes.
    std::vector<std::optional<Bounds>> faces;
};

// The reach boxes of `cells`. Lines get the box of their widened segment,
// circles and ellipses that of their whole curve; other curves none. A
// stale key is an internal failure.
[[nodiscard]] ReachBoxes reach_boxes(const model::Model& model, const OperandCells& cells, const ProbeReach& reach,
                                     FaceBoxes& face_boxes);

// Whether a probe of two cells with these boxes may find a contact: when
// either has no box or the boxes meet.
[[nodiscard]] inline bool may_meet(const std::optional<Bounds>& a, const std::optional<Bounds>& b) {
    return !a || !b || a->overlaps(*b);
}

}  // namespace vorel::builders::boolean
