/*
 * Closes two blends that run on through a vertex with one common cross-section. Both edges' rails
 * are cut by a single plane through the vertex, and the four crossings must pair up into one point
 * on the shared face and one on the third edge. From there on the first edge's section supplies
 * the curve: a chord for a chamfer, or an arc about a ball centre found from the face normal. The
 * ring is read and the result assembled by the pair helpers, so this code supplies just the two
 * points and the curve.
 */
#include "blend/vertex/smooth.h"

#include <cmath>
#include <type_traits>
#include <variant>

#include "blend/vertex/conic.h"
#include "blend/vertex/pair.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::blend::vertex::smooth {

namespace {

using geometry::cross;
using geometry::dot;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;
using section::edge_section::SectionShape;

// Just above 1e-10: the Newton convergence of the blend's solvers.
constexpr double convergence = 1.0000000000000002e-10;
// Compared with the rail's speed along the normal, so it scales with the length of both the
// derivative and the normal.
constexpr double rate_tolerance = 1e-9;
constexpr int max_steps = 32;
// Points on curves (sqrt(1e-9) mm).
constexpr double position_tolerance = 3.1622776601683795e-05;
// Compared with a squared length, so chords of 1e-9 or shorter are refused: 2e-9 squares to 4e-18
// and passes, while 5e-10 squares to 2.5e-19 and does not.
constexpr double squared_length_tolerance = 1e-18;

constexpr std::string_view rail_short = "a rail does not reach the section at its end";
constexpr std::string_view apart = "its two blends do not meet in one section";

// The radius of the ball whose arc crosses the section, or none for a
// chamfer, whose section is a chord.
std::optional<double> arc_radius(const SectionShape& shape) {
    return std::visit(
        [](const auto& kind) -> std::optional<double> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            // A planar round is told by its type, but Ring and Swept serve chamfers and rounds
            // alike, so their flag has to be read before `amount` can count as a radius.
            if constexpr (std::is_same_v<Kind, SectionShape::PlanarRound>) {
                return kind.radius;
            } else if constexpr (std::is_same_v<Kind, SectionShape::Ring> ||
                                 std::is_same_v<Kind, SectionShape::Swept>) {
                if (kind.chamfer) return std::nullopt;
                return kind.amount;
            } else {
                return std::nullopt;
            }
        },
        shape.value);
}

// The face's oriented normal at the foot of `point` on its support.
Vector3 face_normal_at(const model::Model& model, topology::FaceKey face, const Point3& point) {
    const auto* record = model.faces().get(face);
    VOREL_CHECK(record != nullptr, "face should be in the model");
    const auto uv = record->surface.param_at(point);
    VOREL_CHECK(uv.has_value(), "a surface should project every point");
    return model.face_unchecked(face).normal_at(uv->x, uv->y);
}

}  // namespace

std::optional<Point3> rail_in_plane(const geometry::dim3::Curve& rail, const Point3& point, const Vector3& normal) {
    // Newton's method finds a nearby root, so starting at the rail point closest to the vertex
    // favours the crossing at this end of the rail.
    double t = rail.parameter_at(rail.project(point));
    for (int step = 0; step < max_steps; ++step) {
        const Point3 on_rail = rail.point_at(t);
        const double offset = dot(on_rail - point, normal);
        // Tested before the rate, so a start already on the plane is accepted even where the rail
        // runs along it.
        if (std::abs(offset) <= convergence) return on_rail;
        const double rate = dot(rail.derivative_at(t, 1), normal);
        // Also stops on a NaN rate, which no step would mend.
        if (!(std::abs(rate) > rate_tolerance)) return std::nullopt;
        // An offset of 2 at a rate of 0.5 moves t back by 4. On a straight rail at constant speed
        // that one step reaches the plane, and the next pass returns. t is not clamped to any
        // range.
        t -= offset / rate;
    }
    return std::nullopt;
}

std::expected<std::array<Point3, 2>, BlendError> section_points(const network::NetworkVertex& vertex,
                                                                const EdgeSection& section, const Vector3& direction) {
    std::array<Point3, 2> points;
    for (int side = 0; side < 2; ++side) {
        const auto crossing = rail_in_plane(section.rails[side], vertex.point, direction);
        if (!crossing) return std::unexpected(BlendError::UnsupportedVertex{vertex.key, rail_short});
        // Stored by side number, which lets callers index the result with the sides held in the
        // pair.
        points[side] = *crossing;
    }
    return points;
}

std::expected<TrimmedCurve, BlendError> section_curve(const model::Model& model, const network::NetworkVertex& vertex,
                                                      const EdgeSection& section, topology::FaceKey face,
                                                      const Point3& b, const Point3& c) {
    const BlendError refusal = BlendError::UnsupportedVertex{vertex.key, apart};
    const auto radius = arc_radius(section.shape);
    if (!radius) {
        // A chord between coinciding points has no direction.
        const double length = geometry::distance(b, c);
        // Written as a negated test so that a NaN length is refused as well.
        if (!(length * length > squared_length_tolerance)) return std::unexpected(refusal);
        return blend::segment(b, c);
    }
    // The centre lies one radius from b along the face normal, into the material for a convex
    // blend and out of it for a concave one. With normal (0, 0, 1), b at z = 10 and radius 2, it
    // is at z = 8 or z = 12.
    const double signed_radius = section.convex ? *radius : -*radius;
    const Point3 center = b - signed_radius * face_normal_at(model, face, b);
    // b is on the circle by construction, so only c needs testing; a NaN distance fails too.
    if (!(std::abs(geometry::distance(c, center) - *radius) <= position_tolerance)) return std::unexpected(refusal);
    // b, c and the centre in one line leave the arc without a plane.
    const auto frame = geometry::dim3::Frame::try_from_xz(center, b - center, cross(b - center, c - center));
    if (!frame) return std::unexpected(refusal);
    // The frame's z follows the cross product of the radii to b and c, so turning forward about it
    // from b reaches c in less than half a turn.
    return conic::forward_arc(geometry::dim3::Circle{geometry::dim3::Plane{*frame}, *radius}, b, c);
}

std::expected<blend::VertexBlend, BlendError> smooth(const blend::VertexContext& context,
                                                     std::span<const network::RingSlot> ring) {
    const auto pair = pair::read_pair(context, ring);
    if (!pair) return std::unexpected(pair.error());
    // One direction serves both sections. Each needs only a plane, and a plane is the same for a
    // normal and its opposite, so e1 leaving the other way changes nothing.
    const Vector3 along = context.tangent_leaving(pair->e0);
    const auto first = section_points(context.vertex, context.section(pair->e0), along);
    if (!first) return std::unexpected(first.error());
    const auto second = section_points(context.vertex, context.section(pair->e1), along);
    if (!second) return std::unexpected(second.error());
    const Point3 inner = (*first)[pair->a0];
    const Point3 outer = (*first)[pair->c0];
    // On the shared face F0 the rails of both edges must meet at one point. The outer rails lie on
    // different faces, F2 for e0 and F1 for e1, and must meet where e2 separates those faces.
    if (!(geometry::distance(inner, (*second)[pair->a1]) <= position_tolerance) ||
        !(geometry::distance(outer, (*second)[pair->c1]) <= position_tolerance)) {
        return std::unexpected(BlendError::UnsupportedVertex{context.vertex.key, apart});
    }
    // Asked for its refusal alone: the landing recorded later is `outer` itself, not the value
    // returned here.
    const auto landed = context.on_edge(pair->e2, outer);
    if (!landed) return std::unexpected(landed.error());
    // e1's section has played its part through its two points; the curve is built from e0's
    // section, starting on F0.
    auto curve = section_curve(context.model, context.vertex, context.section(pair->e0), pair->f0, inner, outer);
    if (!curve) return std::unexpected(std::move(curve).error());
    return pair::closed_pair(context, *pair, inner, outer, std::move(curve).value());
}

}  // namespace vorel::builders::blend::vertex::smooth
