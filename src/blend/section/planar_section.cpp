/*
 * Builds the blend of two planes along a straight edge without any iteration. planar_section first
 * reduces the edge to a start point, a unit direction and per side a normal and an inward
 * direction, then rejects flat edges and reads the convexity, and last hands over to chamfer or
 * round. Since nothing changes along such an edge, both work in the cross-section at its start and
 * extend the result along the direction. The caller must have established that the faces are
 * planes and the curve is straight.
 */
#include "blend/section/planar_section.h"

#include <array>
#include <cmath>
#include <string_view>

#include "blend/network/network.h"
#include "blend/section/crease.h"
#include "geometry/axis.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::blend::section::edge_section {

namespace {

using geometry::cross;
using geometry::dot;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using geometry::dim3::Line;

// |u_0 . n_1| at or below this: the faces continue each other (sqrt(1e-9)).
constexpr double flat = 3.1622776601683795e-05;
// The squared length under which a direction is taken as zero.
constexpr double squared_zero = 1e-18;
constexpr std::string_view fold_back = "its faces fold back onto each other";

// The straight edge's ends, its unit direction and per side the face's
// normal and the unit direction from the edge into the face.
struct PlanarCrease {
    Point3 start;
    Vector3 direction;
    std::array<Vector3, 2> normals;
    std::array<Vector3, 2> inward;
};

PlanarCrease planar_crease(const model::Model& model, const network::NetworkEdge& edge) {
    const auto& piece = edge.curve;
    const Point3 start = piece.curve.point_at(piece.interval.start.value);
    const Point3 end = piece.curve.point_at(piece.interval.end.value);
    // The ends must differ, or the edge has no direction.
    PlanarCrease result{.start = start, .direction = (end - start).normalized(), .normals = {}, .inward = {}};
    for (int side = 0; side < 2; ++side) {
        const auto& face = edge.faces[side];
        VOREL_CHECK(model.faces().get(face.face) != nullptr, "face should be in the model");
        // A plane's normal is the same everywhere, so any parameters serve.
        result.normals[side] = model.face_unchecked(face.face).normal_at(0.0, 0.0);
        const bool along = crease::runs_along(model, face.face, face.dart);
        // The face lies to the left of its own loop's direction, seen against the normal, so the
        // edge's direction is reversed when the loops do not hold the dart.
        const Vector3 sigma = along ? result.direction : -result.direction;
        result.inward[side] = cross(result.normals[side], sigma).normalized();
    }
    return result;
}

// The line through `point` along the unit `direction`, one mm per unit of
// parameter.
geometry::dim3::Curve rail_through(const Point3& point, const Vector3& direction) {
    return Line{.axis = {point, direction}, .scale = 1.0};
}

std::expected<EdgeSection, BlendError> chamfer(const PlanarCrease& crease, topology::EdgeKey key, bool convex,
                                               double amount) {
    const Point3 a = crease.start + amount * crease.inward[0];
    const Point3 b = crease.start + amount * crease.inward[1];
    // b - a is square to the unit direction, so this vector is as long as the two setback points
    // are apart; the test below therefore asks for more than 1e-9 mm.
    const Vector3 normal = cross(crease.direction, b - a);
    // A wedge so sharp that the two setback points nearly coincide leaves
    // the chamfer plane without a normal.
    if (!(normal.length_squared() > squared_zero))
        return std::unexpected(BlendError(BlendError::UnsupportedEdge{key, fold_back}));
    const auto frame = Frame::try_from_xz(a, crease.direction, normal);
    VOREL_CHECK(frame.has_value(), frame.error().message());
    return EdgeSection{
        .rails = {rail_through(a, crease.direction), rail_through(b, crease.direction)},
        .shape = SectionShape::PlanarChamfer{*frame},
        .surface = geometry::dim3::Plane{*frame},
        .convex = convex,
    };
}

std::expected<EdgeSection, BlendError> round(const PlanarCrease& crease, topology::EdgeKey key, bool convex,
                                             double amount) {
    const auto& [n0, n1] = crease.normals;
    const double opening = 1.0 + dot(n0, n1);
    // Guards the division by opening, which falls to zero as the normals become opposite; the
    // limit is reached about 0.008 rad short of that.
    if (opening <= flat) return std::unexpected(BlendError(BlendError::UnsupportedEdge{key, fold_back}));
    const double sign = convex ? 1.0 : -1.0;
    const double r = sign * amount;
    // The axis must lie r behind both planes, and (n0 + n1) . n0 equals opening, hence the
    // quotient. For normals +z and +x on a convex edge with amount 2, opening is 1, the axis
    // passes 2 below and 2 behind the edge, and the rails lie 2 from the edge on each face. A
    // concave edge makes r negative, which puts the axis in front of the faces.
    const Point3 axis_point = crease.start - (r / opening) * (n0 + n1);
    // In both cases x points from the axis away from the edge, opposite the arc that the blend
    // uses.
    const Frame frame = Frame::from_xz(axis_point, -sign * (n0 + n1), crease.direction);
    return EdgeSection{
        .rails = {rail_through(axis_point + r * n0, crease.direction),
                  rail_through(axis_point + r * n1, crease.direction)},
        .shape = SectionShape::PlanarRound{.origin = axis_point, .direction = crease.direction, .radius = amount},
        .surface = geometry::dim3::Cylinder{.frame = frame, .radius = amount},
        .convex = convex,
    };
}

}  // namespace

std::expected<EdgeSection, BlendError> planar_section(const model::Model& model, const network::NetworkEdge& edge,
                                                      BlendKind kind, double amount) {
    const PlanarCrease crease = planar_crease(model, edge);
    // Up to sign this is the sine of the angle between the normals. On a box edge with normals +z
    // and +x, the way into the top face is -x, so g = -1 and the edge is convex.
    const double g = dot(crease.inward[0], crease.normals[1]);
    if (!(std::abs(g) > flat)) return std::unexpected(BlendError(BlendError::FlatEdge{edge.key}));
    const bool convex = g < 0.0;
    return kind == BlendKind::Bevel ? chamfer(crease, edge.key, convex, amount)
                                    : round(crease, edge.key, convex, amount);
}

}  // namespace vorel::builders::blend::section::edge_section
