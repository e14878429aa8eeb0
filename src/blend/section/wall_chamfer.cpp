/*
 * Builds a chamfer between a ruled wall and the face on the edge's other side by moving the whole
 * edge curve, once along the wall's rulings and once across the other face. The two moved curves
 * are the rails, and a ruled surface of constant direction joins them. This holds only if the edge
 * stays at one ruling parameter and the rulings are square to it, so those checks come first and
 * refuse the edge otherwise. Directions into the faces are measured at the edge's midpoint and
 * settle the signs of both offsets.
 */
#include "blend/section/wall_chamfer.h"

#include <array>
#include <cmath>
#include <string_view>

#include "blend/network/network.h"
#include "blend/section/crease.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/rigid.h"
#include "model/model.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::blend::section::edge_section {

namespace {

using geometry::cross;
using geometry::dot;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::RuledSurface;
using geometry::dim3::Surface;

// Agreement of ruling parameters (mm on the wall's unit of v), sqrt(1e-9).
constexpr double same_height = 3.1622776601683795e-05;
// |r . u_wall| below this: the rulings are not square to the edge
// (1 - sqrt(1e-9)).
constexpr double square = 0.9999683772233983;

// The reference points into the model's own record, so it is good only while the model keeps that
// face.
const Surface& surface_of(const model::Model& model, topology::FaceKey face) {
    const auto* record = model.faces().get(face);
    VOREL_CHECK(record != nullptr, "face should be in the model");
    return record->surface;
}

// A point that cannot be projected trips the check instead of being reported as a BlendError.
Point2 projected(const Surface& surface, const Point3& p) {
    const auto uv = surface.param_at(p);
    VOREL_CHECK(uv.has_value(), uv.error().message());
    return *uv;
}

// Whether the edge runs at one ruling parameter of the wall: its points at
// the quarters project to the same v.
bool is_translate_of_base(const geometry::dim3::TrimmedCurve& piece, const Surface& wall) {
    const double t0 = piece.interval.start.value;
    const double t1 = piece.interval.end.value;
    // The start is the reference for the other four points, so each may differ from it by the
    // tolerance in either direction.
    const double first = projected(wall, piece.curve.point_at(t0)).y;
    for (const double x : {0.25, 0.5, 0.75, 1.0}) {
        const double v = projected(wall, piece.curve.point_at(t0 + (t1 - t0) * x)).y;
        if (!(std::abs(v - first) <= same_height)) return false;
    }
    return true;
}

// Per side the face's oriented normal at the edge's midpoint and the unit
// direction from the edge into the face.
struct MidpointSides {
    std::array<Vector3, 2> normals;
    std::array<Vector3, 2> inward;
};

MidpointSides midpoint_sides(const model::Model& model, const network::NetworkEdge& edge) {
    const auto& piece = edge.curve;
    const double t0 = piece.interval.start.value;
    const double t1 = piece.interval.end.value;
    const double tm = t0 + 0.5 * (t1 - t0);
    const Point3 middle = piece.curve.point_at(tm);
    // Scaling by t1 - t0 makes the tangent point from the interval's start to its end even if the
    // parameters decrease; its length drops out when `inward` is normalized.
    const Vector3 tangent = piece.curve.derivative_at(tm, 1) * (t1 - t0);
    MidpointSides sides;
    for (int side = 0; side < 2; ++side) {
        const auto& face = edge.faces[side];
        const Point2 uv = projected(surface_of(model, face.face), middle);
        sides.normals[side] = model.face_unchecked(face.face).normal_at(uv.x, uv.y);
        // Normal cross tangent points left of travel seen from the normal's side: (0,0,1) x
        // (1,0,0) = (0,1,0). The sign turns it round for a face whose dart runs against the edge.
        const double sigma = crease::runs_along(model, face.face, face.dart) ? 1.0 : -1.0;
        sides.inward[side] = (sigma * cross(sides.normals[side], tangent)).normalized();
    }
    return sides;
}

BlendError unsupported(topology::EdgeKey key, std::string_view reason) {
    return BlendError(BlendError::UnsupportedEdge{key, reason});
}

}  // namespace

std::expected<EdgeSection, BlendError> wall_chamfer(const model::Model& model, const network::NetworkEdge& edge,
                                                    int wall_side, double amount) {
    // wall_side must be 0 or 1, as it indexes the edge's two faces and this takes the other one.
    const int plane_side = 1 - wall_side;
    const Surface& wall = surface_of(model, edge.faces[wall_side].face);
    const auto* ruled = wall.get_if<RuledSurface>();
    if (ruled == nullptr) return std::unexpected(unsupported(edge.key, "its wall is not a ruled surface"));
    if (!is_translate_of_base(edge.curve, wall))
        return std::unexpected(unsupported(edge.key, "it is not a translate of its wall's base"));
    const MidpointSides sides = midpoint_sides(model, edge);
    const Vector3 ruling = ruled->direction.normalized();
    // The inward direction is square to the tangent at the midpoint, so a ruling parallel to it is
    // square to the edge there. The limit allows about 0.46 degrees, and either sign passes
    // because a ruling may point out of the wall.
    const double along_ruling = dot(ruling, sides.inward[wall_side]);
    // A NaN (a ruling or an inward direction without length) fails too.
    if (!(std::abs(along_ruling) >= square))
        return std::unexpected(unsupported(edge.key, "its wall's rulings are not square to it"));

    const auto& piece = edge.curve;
    const Vector3 chord = piece.curve.point_at(piece.interval.end.value) -
                          piece.curve.point_at(piece.interval.start.value);
    std::array<Vector3, 2> offsets;
    // A ruling that points away from the wall's interior is reversed, so the offset has length
    // `amount` and leads into the wall.
    offsets[wall_side] = (along_ruling < 0.0 ? -amount : amount) * ruling;
    // Square to both the chord and the face's normal at the midpoint, with length `amount`. The
    // cross product's sign depends on which way the edge runs, so the next line turns it into the
    // face.
    Vector3 across = amount * cross(chord, sides.normals[plane_side]).normalized();
    if (dot(across, sides.inward[plane_side]) < 0.0) across = -across;
    offsets[plane_side] = across;

    std::array<geometry::dim3::Curve, 2> rails{piece.curve.moved(geometry::Rigid::translation_by(offsets[0])),
                                               piece.curve.moved(geometry::Rigid::translation_by(offsets[1]))};
    // Adding the direction to the rail on the plane side gives the wall's rail: with offsets
    // (0,2,0) on the plane and (0,0,2) on the wall it is (0,-2,2). The rail is copied here, before
    // `rails` is moved from below.
    RuledSurface surface{.curve = rails[plane_side], .direction = offsets[wall_side] - offsets[plane_side]};
    // The edge is convex when going into face 0 runs against face 1's normal: inward (-1,0,0) and
    // normal (1,0,0) give -1.
    return EdgeSection{
        .rails = std::move(rails),
        .shape = SectionShape::WallChamfer{offsets},
        .surface = std::move(surface),
        .convex = dot(sides.inward[0], sides.normals[1]) < 0.0,
    };
}

}  // namespace vorel::builders::blend::section::edge_section
