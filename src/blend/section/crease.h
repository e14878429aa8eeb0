#pragma once

#include <array>
#include <optional>
#include <unordered_set>

#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}
namespace vorel::builders::blend::network {
struct NetworkEdge;
}

// The crease of one blended edge between its two faces: where a point
// projects onto either face, and the edge's point, tangent and the two
// directions from the edge into its faces at a fraction of its length.
namespace vorel::builders::blend::section::crease {

// A point on one side's surface with the face's oriented normal there.
struct Foot {
    geometry::Point2 uv;
    geometry::Point3 point;
    geometry::Vector3 normal;

    friend bool operator==(const Foot&, const Foot&) = default;
};

// The crease at one fraction of the edge.
struct CreaseFrame {
    // The edge point projected onto side 0 and side 1.
    std::array<Foot, 2> feet;
    // Per side, the unit direction in the face's tangent plane, square to
    // the edge, from the edge into the face.
    std::array<geometry::Vector3, 2> inward;
    geometry::Point3 point;
    geometry::Vector3 tangent;

    friend bool operator==(const CreaseFrame&, const CreaseFrame&) = default;
};

// One edge between its two faces. It borrows the curve and surfaces it
// points to, which must outlive it.
struct Crease {
    topology::EdgeKey edge;
    // Fraction x of the edge is the parameter t0 + (t1 - t0) x.
    const geometry::dim3::TrimmedCurve* curve = nullptr;
    std::array<const geometry::dim3::Surface*, 2> surfaces{nullptr, nullptr};
    // -1 where the face's normal opposes its surface's normal.
    std::array<double, 2> normal_signs{1.0, 1.0};
    // +1 where the side's dart runs along one of its face's loops.
    std::array<double, 2> side_signs{1.0, 1.0};

    // The crease of a network edge of `model`: its curve, its faces'
    // surfaces (both borrowed), the normal signs read at the projection of
    // the edge's midpoint and the side signs from the faces' loops.
    [[nodiscard]] static Crease along(const model::Model& model, const network::NetworkEdge& edge);

    // The foot of `point` on side `side`, projected near `hint` when given.
    // None only when the surface cannot project the point.
    [[nodiscard]] std::optional<Foot> foot(int side, const geometry::Point3& point,
                                           const std::optional<geometry::Point2>& hint) const;
    // The crease at fraction x; none where the edge's derivative vanishes.
    [[nodiscard]] std::optional<CreaseFrame> frame_at(double x) const;
};

// Every dart of every loop of `face` (a live key).
[[nodiscard]] std::unordered_set<topology::Dart> loop_darts(const model::Model& model, topology::FaceKey face);

// Whether `dart` lies on one of the loops of `face`, in the loop's
// direction: then the face's normal crossed with the edge's direction
// points into the face.
[[nodiscard]] bool runs_along(const model::Model& model, topology::FaceKey face, topology::Dart dart);

}  // namespace vorel::builders::blend::section::crease
