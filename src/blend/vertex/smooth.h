#pragma once

#include <array>
#include <expected>
#include <optional>
#include <span>

#include "blend/errors.h"
#include "blend/network/network.h"
#include "blend/section/edge_section.h"
#include "blend/vertex/blend.h"
#include "blend/vertex/context.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "topology/cell_key.h"

namespace vorel::model {
class Model;
}

// Where the blends of two edges that continue each other end: both are cut
// by the one plane square to the edges at the vertex, and the curve of that
// cut across the blend closes both.
namespace vorel::builders::blend::vertex::smooth {

using errors::BlendError;
using section::edge_section::EdgeSection;

// Where `rail` crosses the plane through `point` with normal `normal` (not
// necessarily unit): Newton steps from the rail point nearest `point`, at
// most 32, until the signed offset is within 1e-10 (times the normal's
// length). None where the rail runs along the plane (rate at most 1e-9) or
// does not settle.
[[nodiscard]] std::optional<geometry::Point3> rail_in_plane(const geometry::dim3::Curve& rail,
                                                            const geometry::Point3& point,
                                                            const geometry::Vector3& normal);

// Where the section's rails of side 0 and side 1 cross the plane through
// the vertex with normal `direction`. UnsupportedVertex "a rail does not
// reach the section at its end".
[[nodiscard]] std::expected<std::array<geometry::Point3, 2>, BlendError> section_points(
    const network::NetworkVertex& vertex, const EdgeSection& section, const geometry::Vector3& direction);

// The curve across the section's blend from `b` (the rail point on `face`)
// to `c`: the chord of a chamfer, else the arc of the rolling ball that
// touches `face` at b, turning from b to c. UnsupportedVertex "its two
// blends do not meet in one section" when c is off that ball's circle, and
// when b and c coincide or lie opposite each other on it (no plane of the
// arc).
[[nodiscard]] std::expected<geometry::dim3::TrimmedCurve, BlendError> section_curve(
    const model::Model& model, const network::NetworkVertex& vertex, const EdgeSection& section, topology::FaceKey face,
    const geometry::Point3& b, const geometry::Point3& c);

// The smooth treatment of a vertex whose ring (three slots) starts with two
// blended edges that continue each other: one joint from the rail end on
// their shared face to the landing on the third edge. Refusals name the
// vertex: mixed convexity, missing sides, rails missing the section plane,
// blends that do not meet in one section, and the landing's `on_edge`
// refusals.
[[nodiscard]] std::expected<blend::VertexBlend, BlendError> smooth(const blend::VertexContext& context,
                                                                   std::span<const network::RingSlot> ring);

}  // namespace vorel::builders::blend::vertex::smooth
