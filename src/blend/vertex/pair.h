#pragma once

#include <cstddef>
#include <expected>
#include <span>

#include "blend/errors.h"
#include "blend/network/network.h"
#include "blend/vertex/blend.h"
#include "blend/vertex/context.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "topology/cell_key.h"

// The corner shared by the smooth and mitre treatments: three faces where
// two blended edges meet on one face and the third edge is not blended, and
// the one joint that closes both blends.
namespace vorel::builders::blend::vertex::pair {

using errors::BlendError;

// The corner read from a ring rotated so that its two blended slots come
// first.
struct BlendedPair {
    // Network edge indices of slots 0 and 1.
    std::size_t e0 = 0;
    std::size_t e1 = 0;
    // The unblended edge of slot 2.
    topology::EdgeKey e2;
    // F0 lies between e0 and e1, F1 beside e1 and e2, F2 beside e2 and e0.
    topology::FaceKey f0;
    topology::FaceKey f1;
    topology::FaceKey f2;
    // The sides of e0 on F0 and F2, of e1 on F0 and F1.
    int a0 = 0;
    int c0 = 0;
    int a1 = 0;
    int c1 = 0;
};

// The pair of the ring (three slots, the first two marked, else an internal
// failure). UnsupportedVertex "a convex and a concave blend meet here" when
// the two sections differ in convexity; InconsistentSurgery when a face is
// not on its edge's sides.
[[nodiscard]] std::expected<BlendedPair, BlendError> read_pair(const blend::VertexContext& context,
                                                               std::span<const network::RingSlot> ring);

// The treatment of both blend ends by one joint `curve` from S (point 0, on
// F0) to T (point 1, landing on e2): each end's rail on F0 at S, its other
// rail at T.
[[nodiscard]] std::expected<blend::VertexBlend, BlendError> closed_pair(const blend::VertexContext& context,
                                                                        const BlendedPair& pair,
                                                                        const geometry::Point3& s,
                                                                        const geometry::Point3& t,
                                                                        geometry::dim3::TrimmedCurve curve);

}  // namespace vorel::builders::blend::vertex::pair
