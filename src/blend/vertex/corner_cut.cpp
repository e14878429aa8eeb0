#include "blend/vertex/corner_cut.h"

#include <array>
#include <string_view>

#include "blend/network/network.h"
#include "blend/vertex/context.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "support/check.h"

namespace vorel::builders::blend::vertex::corner_cut {

namespace {

using blend::VertexBlend;
using blend::VertexContext;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;

// Landings nearer than this to either end of their edge would leave a
// sliver edge, or none at all.
constexpr double length_tolerance = 3.1622776601683795e-05;
constexpr std::string_view runs_off_edge = "a rail runs off the edge beside it";

// The cut across a face is straight.
std::expected<TrimmedCurve, BlendError> straight_joint(const Point3& start, const Point3& end) {
    return blend::segment(start, end);
}

// The point `distance` along the edge of `slot` from the vertex, checked
// to land strictly inside the edge.
std::expected<Point3, BlendError> point_along(const VertexContext& context, const network::RingSlot& slot,
                                              double distance) {
    const auto plane = context.plane(slot.face);
    if (!plane) return std::unexpected(plane.error());
    const auto straight = context.straight(slot.edge_key);
    if (!straight) return std::unexpected(straight.error());
    const auto& [direction, length] = *straight;
    const Point3 point = context.vertex.point + distance * direction;
    const double along = dot(point - context.vertex.point, direction);
    // Written so that a NaN distance lands nowhere.
    if (!(along > length_tolerance && along < length - length_tolerance)) {
        return std::unexpected(BlendError::VertexMisfit{context.vertex.key, runs_off_edge});
    }
    return point;
}

}  // namespace

std::expected<VertexBlend, BlendError> cut_corner(const VertexContext& context, double distance) {
    const auto& ring = context.vertex.ring;
    VOREL_CHECK(ring.size() == 3, "a cut corner should have three faces");
    VertexBlend result;
    for (const auto& slot : ring) {
        const auto point = point_along(context, slot, distance);
        if (!point) return std::unexpected(point.error());
        result.points.push_back(*point);
        result.landings.push_back(blend::Landing{.edge = slot.edge_key, .point = *point});
    }
    std::array<std::size_t, 3> joints{};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto joint = result.insert(context.model, ring[k], {k, (k + 1) % 3}, straight_joint);
        if (!joint) return std::unexpected(joint.error());
        joints[k] = *joint;
    }
    // Three points on the sphere of radius `distance` about the vertex, one
    // on each of three edges that span space, are never collinear.
    const Point3& p0 = result.points[0];
    const Vector3 side = result.points[1] - p0;
    const auto frame = geometry::dim3::Frame::from_xz(p0, side, cross(side, result.points[2] - p0));
    const auto patched = result.patch(geometry::dim3::Plane{frame}, 0, joints);
    if (!patched) return std::unexpected(patched.error());
    return result;
}

}  // namespace vorel::builders::blend::vertex::corner_cut
