/*
 * Blends a circular edge whose faces are both symmetric about the circle's axis. Because of that
 * symmetry one cross-section is enough: it is solved once, measured as height along the axis and
 * distance from it, and turned about the axis into a torus, cone or cylinder with circles as
 * rails. circle_of and shares_axis decide whether an edge qualifies and must both have succeeded
 * before ring_section is called. ring_section then orients the axis by the edge and passes it to
 * ring_round or ring_chamfer.
 */
#include "blend/section/ring_section.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "blend/section/contact.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "support/check.h"

namespace vorel::builders::blend::section::edge_section {

namespace {

using geometry::cross;
using geometry::dot;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;

// Points on the circle, axes parallel, heights equal (mm), sqrt(1e-9).
constexpr double agreement = 3.1622776601683795e-05;
constexpr double length_tolerance = 1e-9;
constexpr std::string_view no_blend = "no blend touches both of its faces";

Point3 point_at_fraction(const geometry::dim3::TrimmedCurve& piece, double x) {
    const double t0 = piece.interval.start.value;
    return piece.curve.point_at(t0 + (piece.interval.end.value - t0) * x);
}

// The circle through three points; none when they lie on one line.
std::optional<CircleAxis> circumcircle(const Point3& p0, const Point3& p1, const Point3& p2) {
    const Vector3 a = p1 - p0;
    const Vector3 b = p2 - p0;
    const Vector3 normal = cross(a, b);
    // The cross product's length is twice the triangle's area, so this rejects coinciding points
    // as well as points on one line.
    if (!(normal.length() > length_tolerance)) return std::nullopt;
    // The circumcentre relative to p0. For a = (2, 0, 0) and b = (0, 2, 0) the normal is (0, 0,
    // 4), the sum is (32, 32, 0), the divisor is 32 and the offset is (1, 1, 0).
    const Vector3 offset = (a.length_squared() * cross(b, normal) + b.length_squared() * cross(normal, a)) /
                           (2.0 * normal.length_squared());
    return CircleAxis{.center = p0 + offset, .axis = normal.normalized()};
}

double distance_from_axis(const Point3& p, const CircleAxis& circle) {
    return cross(p - circle.center, circle.axis).length();
}

// The cross product's length ignores the sign, so an axis pointing the opposite way counts as
// parallel too.
bool is_parallel_to_axis(const Vector3& z, const CircleAxis& circle) {
    return cross(circle.axis, z).length() <= agreement;
}

bool turns_about_axis(const Frame& frame, const CircleAxis& circle) {
    return is_parallel_to_axis(frame.z_dir, circle) && distance_from_axis(frame.origin, circle) <= agreement;
}

// Heights along the axis oriented by the edge and distances from it, and
// the directions of the blend surface's frame.
struct RingFrame {
    Point3 center;
    // The axis, oriented so that the edge turns right-handedly about it.
    Vector3 axis;
    // From the axis towards the edge's start, square to the axis.
    Vector3 radial;

    [[nodiscard]] double height(const Point3& p) const { return dot(p - center, axis); }
    [[nodiscard]] double radius(const Point3& p) const {
        const Vector3 offset = p - center;
        return (offset - height(p) * axis).length();
    }
    [[nodiscard]] Frame at_height(double h) const { return Frame::from_xz(center + h * axis, radial, axis); }
};

// The axis is rebuilt from the start point and the derivative, so the sign of circle.axis does not
// matter. The derivative is scaled by the signed parameter span to make it follow the edge.
RingFrame ring_frame(const geometry::dim3::TrimmedCurve& piece, const CircleAxis& circle) {
    const double t0 = piece.interval.start.value;
    const Point3 start = piece.curve.point_at(t0);
    const Vector3 derivative = piece.curve.derivative_at(t0, 1) * (piece.interval.end.value - t0);
    const Vector3 offset = start - circle.center;
    const Vector3 radial = (offset - dot(offset, circle.axis) * circle.axis).normalized();
    return {.center = circle.center, .axis = cross(radial, derivative).normalized(), .radial = radial};
}

// Both rails take their x direction from radial and their z from axis, so they line up with the
// edge's start and turn the same way as the edge.
geometry::dim3::Curve rail_circle(const RingFrame& ring, const Point3& p) {
    return geometry::dim3::Circle{.plane = {ring.at_height(ring.height(p))}, .radius = ring.radius(p)};
}

BlendError misfit(topology::EdgeKey key, std::string_view reason) {
    return BlendError(BlendError::EdgeMisfit{key, reason});
}

std::expected<EdgeSection, BlendError> ring_round(const crease::Crease& crease, const RingFrame& ring, double amount,
                                                  bool convex) {
    const auto ball = contact::ball_at(crease, convex, std::nullopt, 0.0, amount);
    if (!ball) return std::unexpected(misfit(crease.edge, no_blend));
    const Point3& c = ball->center;
    // The torus needs a major radius larger than its minor one; otherwise its tube would reach the
    // axis and cut through itself.
    if (!(ring.radius(c) > amount + agreement))
        return std::unexpected(misfit(crease.edge, "the round is wider than the circle it runs round"));
    std::array<double, 2> angles{};
    for (int side = 0; side < 2; ++side) {
        const Point3& p = ball->feet[side].point;
        // The angle around the tube's centre in the cross-section: 0 points away from the axis, a
        // quarter turn points up along it.
        angles[side] = std::atan2(ring.height(p) - ring.height(c), ring.radius(p) - ring.radius(c));
    }
    constexpr double turn = 2.0 * std::numbers::pi;
    // Takes the shorter way round between the two contacts. Angles 3.0 and -3.0 differ by -6.0,
    // which becomes 0.283 after adding a turn, so the range runs from 3.0 to 3.283 instead of back
    // through zero. The sweep may be negative, and then end is less than start.
    double sweep = std::fmod(angles[1] - angles[0], turn);
    if (sweep < 0.0) sweep += turn;
    if (sweep > std::numbers::pi) sweep -= turn;
    return EdgeSection{
        .rails = {rail_circle(ring, ball->feet[0].point), rail_circle(ring, ball->feet[1].point)},
        .shape = SectionShape::Ring{.start = angles[0], .end = angles[0] + sweep, .chamfer = false, .amount = amount},
        .surface = geometry::dim3::Torus{.frame = ring.at_height(ring.height(c)),
                                         .major_radius = ring.radius(c),
                                         .minor_radius = amount},
        .convex = convex,
    };
}

std::expected<EdgeSection, BlendError> ring_chamfer(const crease::Crease& crease, const RingFrame& ring, double amount,
                                                    bool convex) {
    const auto frame = crease.frame_at(0.0);
    if (!frame) return std::unexpected(misfit(crease.edge, no_blend));
    std::array<Point3, 2> feet;
    for (int side = 0; side < 2; ++side) {
        const auto foot = contact::setback(crease, *frame, side, std::nullopt, amount);
        if (!foot) return std::unexpected(misfit(crease.edge, no_blend));
        feet[side] = foot->point;
    }
    const double rise = ring.height(feet[1]) - ring.height(feet[0]);
    // Feet at equal height would span a flat ring, which neither a cone nor a cylinder can
    // represent; this also keeps rise from being zero in the division below.
    if (!(std::abs(rise) > agreement)) {
        return std::unexpected(
            BlendError(BlendError::UnsupportedEdge{crease.edge, "its chamfer is a flat ring square to its axis"}));
    }
    const double spread = ring.radius(feet[1]) - ring.radius(feet[0]);
    const Frame base = ring.at_height(ring.height(feet[0]));
    const double base_radius = ring.radius(feet[0]);
    auto surface = [&]() -> std::pair<geometry::dim3::Surface, double> {
        if (std::abs(spread) <= agreement)
            return {geometry::dim3::Cylinder{.frame = base, .radius = base_radius}, rise};
        // The sign of rise carries through to the range. A rise of -3 with a spread of 4 gives a
        // half angle of atan(-4/3), whose cosine is 0.6, and a slant length of -5.
        const double half_angle = std::atan(spread / rise);
        return {geometry::dim3::Cone{.frame = base, .reference_radius = base_radius, .half_angle = half_angle},
                rise / std::cos(half_angle)};
    }();
    return EdgeSection{
        .rails = {rail_circle(ring, feet[0]), rail_circle(ring, feet[1])},
        .shape = SectionShape::Ring{.start = 0.0, .end = surface.second, .chamfer = true, .amount = amount},
        .surface = std::move(surface.first),
        .convex = convex,
    };
}

}  // namespace

std::optional<CircleAxis> circle_of(const geometry::dim3::TrimmedCurve& piece) {
    if (const auto* circle = piece.curve.get_if<geometry::dim3::Circle>())
        return CircleAxis{.center = circle->plane.frame.origin, .axis = circle->plane.frame.z_dir};
    // The third sample is at two thirds and not at the end, because a closed edge ends where it
    // starts and would leave two distinct points.
    const auto found = circumcircle(point_at_fraction(piece, 0.0), point_at_fraction(piece, 1.0 / 3.0),
                                    point_at_fraction(piece, 2.0 / 3.0));
    if (!found) return std::nullopt;
    const double radius = (point_at_fraction(piece, 0.0) - found->center).length();
    // Three points fix a circle for nearly any curve, so nine samples must confirm it, each both
    // in the circle's plane and at its radius.
    for (int k = 0; k <= 8; ++k) {
        const Point3 p = point_at_fraction(piece, k / 8.0);
        const Vector3 offset = p - found->center;
        if (!(std::abs(dot(offset, found->axis)) <= agreement) || !(std::abs(offset.length() - radius) <= agreement))
            return std::nullopt;
    }
    return found;
}

bool shares_axis(const geometry::dim3::Surface& surface, const CircleAxis& circle) {
    using namespace geometry::dim3;
    // A plane square to the axis is symmetric about it wherever its origin lies, so the direction
    // alone decides.
    if (const auto* plane = surface.get_if<Plane>()) return is_parallel_to_axis(plane->frame.z_dir, circle);
    if (const auto* cylinder = surface.get_if<Cylinder>()) return turns_about_axis(cylinder->frame, circle);
    if (const auto* cone = surface.get_if<Cone>()) return turns_about_axis(cone->frame, circle);
    if (const auto* torus = surface.get_if<Torus>()) return turns_about_axis(torus->frame, circle);
    // Every line through a sphere's centre is an axis of it, so the frame's direction is
    // irrelevant.
    if (const auto* sphere = surface.get_if<Sphere>())
        return distance_from_axis(sphere->frame.origin, circle) <= agreement;
    // Other surface types are refused even if their shape is symmetric about the axis;
    // general_section then falls back to swept_section.
    return false;
}

std::expected<EdgeSection, BlendError> ring_section(const crease::Crease& crease, const CircleAxis& circle,
                                                    BlendKind kind, double amount, bool convex) {
    const RingFrame ring = ring_frame(*crease.curve, circle);
    return kind == BlendKind::Round ? ring_round(crease, ring, amount, convex)
                                    : ring_chamfer(crease, ring, amount, convex);
}

}  // namespace vorel::builders::blend::section::edge_section
