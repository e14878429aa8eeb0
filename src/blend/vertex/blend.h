#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "blend/errors.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}
namespace vorel::builders::blend::network {
struct RingSlot;
}

// What a vertex treatment decides at one vertex of a solid blend: the
// points where the blends of the edges there end, the new curves (joints)
// that close them, the surfaces that fill the gaps, and where the new
// geometry lands on unblended edges. Records refer to their own parts by
// list index and to the model by key and dart; assembly reads them.
namespace vorel::builders::blend::vertex::blend {

using errors::BlendError;

// The corner of an existing face that a joint drawn across it cuts off:
// the face and its dart at the vertex on the corner's edge.
struct FaceCorner {
    topology::FaceKey face;
    topology::Dart dart;

    friend bool operator==(const FaceCorner&, const FaceCorner&) = default;
};

// A new curve of a treatment, from points[from] to points[to].
struct LocalJoint {
    geometry::dim3::TrimmedCurve curve;
    std::size_t from = 0;
    std::size_t to = 0;
    // Present for a joint across an existing face.
    std::optional<FaceCorner> face;

    friend bool operator==(const LocalJoint&, const LocalJoint&) = default;
};

// One joint of a chain, walked from `to` to `from` when reversed.
struct PathStep {
    std::size_t joint = 0;
    bool reversed = false;

    friend bool operator==(const PathStep&, const PathStep&) = default;
};

using JointPath = std::vector<PathStep>;

// The chain of joints across the end of one edge's blend at this vertex.
struct BlendEnd {
    // From rails[0] to rails[1], in walking order.
    JointPath path;
    // The network edge (and section) index.
    std::size_t edge = 0;
    // The vertex is the end of the edge's curve rather than its start.
    bool at_end = false;
    // Indices into `points` where the rails of side 0 and side 1 end.
    std::array<std::size_t, 2> rails{};

    friend bool operator==(const BlendEnd&, const BlendEnd&) = default;
};

// A new face filling a region closed by a chain of joints.
struct Patch {
    geometry::dim3::Surface surface;
    // Starts and ends at the same point.
    JointPath path;

    friend bool operator==(const Patch&, const Patch&) = default;
};

// A point where the treatment meets an unblended edge, which the surgery
// splits there.
struct Landing {
    topology::EdgeKey edge;
    geometry::Point3 point;

    friend bool operator==(const Landing&, const Landing&) = default;
};

// Makes the curve of a joint from its start point to its end point, or
// refuses.
using JointMaker = std::function<std::expected<geometry::dim3::TrimmedCurve, BlendError>(const geometry::Point3& start,
                                                                                         const geometry::Point3& end)>;

// The result of one vertex treatment. Each list starts empty.
struct VertexBlend {
    std::vector<geometry::Point3> points;
    std::vector<LocalJoint> joints;
    std::vector<BlendEnd> ends;
    std::vector<Patch> patches;
    std::vector<Landing> landings;

    friend bool operator==(const VertexBlend&, const VertexBlend&) = default;

    // Appends a joint that crosses no existing face; returns its index.
    std::size_t joint(std::size_t from, std::size_t to, geometry::dim3::TrimmedCurve curve);
    // Appends the end of network edge `edge`, closed by the chain of
    // `candidates` from rails[0] to rails[1]. The chaining refusals of
    // `path`, with nothing appended.
    [[nodiscard]] std::expected<void, BlendError> end(std::size_t edge, bool at_end, std::array<std::size_t, 2> rails,
                                                      std::span<const std::size_t> candidates);
    // Appends a patch on `surface` bounded by the closed chain of
    // `candidates` through point `start`. The chaining refusals of `path`,
    // with nothing appended.
    [[nodiscard]] std::expected<void, BlendError> patch(geometry::dim3::Surface surface, std::size_t start,
                                                        std::span<const std::size_t> candidates);
    // Appends a joint across the face of `slot` between the points
    // rails[0] (on the slot's edge) and rails[1] (on its turned edge),
    // running the way the face's loop runs past the corner: from rails[0]
    // when the loop arrives along the slot's edge (the alpha_0 image of its
    // dart is on a loop of the face), else from rails[1] when it arrives
    // along the turned edge. The face dart is the slot's dart or its turned
    // dart accordingly. The maker's refusal is returned unchanged;
    // InconsistentSurgery "a face's corner is not on its loop" when neither
    // holds. Nothing is appended on a refusal.
    [[nodiscard]] std::expected<std::size_t, BlendError> insert(const model::Model& model,
                                                                const network::RingSlot& slot,
                                                                std::array<std::size_t, 2> rails,
                                                                const JointMaker& maker);
};

// The straight joint curve from `start` to `end` (distinct points): the
// line from start towards end scaled by their distance, on [0, 1].
[[nodiscard]] geometry::dim3::TrimmedCurve segment(const geometry::Point3& start, const geometry::Point3& end);

// The chain of the `candidates` among `joints` from point `start` to point
// `goal`, taking at each point the first remaining candidate that touches
// it. InconsistentSurgery "a treatment's joints do not chain" when none
// does, "... do not reach the rail they close" when the chain ends away
// from `goal`. No candidates: succeeds exactly when start equals goal.
[[nodiscard]] std::expected<JointPath, BlendError> path(std::span<const LocalJoint> joints, std::size_t start,
                                                        std::size_t goal, std::span<const std::size_t> candidates);

}  // namespace vorel::builders::blend::vertex::blend
