/*
 * Locates a blended edge relative to its two faces. Crease::along settles the signs once, from the
 * edge's midpoint and the faces' loops, and frame_at reuses them at each fraction. For a frame,
 * the curve gives the point and tangent, foot projects the point onto each side, and the oriented
 * normal crossed with the tangent gives the way into the face. A failed projection comes back as
 * an empty optional, while a face key that is not in the model trips a check.
 */
#include "blend/section/crease.h"

#include <cmath>

#include "blend/network/network.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::builders::blend::section::crease {

namespace {

using geometry::cross;
using geometry::dot;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;

constexpr double length_tolerance = 1e-9;

const topology::FaceAttr& face_record(const model::Model& model, topology::FaceKey face) {
    const auto* record = model.faces().get(face);
    VOREL_CHECK(record != nullptr, "face should be in the model");
    return *record;
}

// -1 when the face's oriented normal opposes its surface's normal at the
// projection of `point`.
double normal_sign(const model::Model& model, topology::FaceKey face, const Point3& point) {
    const auto& surface = face_record(model, face).surface;
    const auto uv = surface.param_at(point);
    // Without a projection there are no normals to compare, so the surface's own direction is
    // kept.
    if (!uv) return 1.0;
    const Vector3 oriented = model.face_unchecked(face).normal_at(uv->x, uv->y);
    return dot(oriented, surface.normal_at(uv->x, uv->y)) < 0.0 ? -1.0 : 1.0;
}

}  // namespace

Crease Crease::along(const model::Model& model, const network::NetworkEdge& edge) {
    const auto& piece = edge.curve;
    const double middle = piece.interval.start.value + 0.5 * (piece.interval.end.value - piece.interval.start.value);
    const Point3 midpoint = piece.curve.point_at(middle);
    Crease crease{.edge = edge.key, .curve = &piece};
    for (int side = 0; side < 2; ++side) {
        const auto& face = edge.faces[side];
        crease.surfaces[side] = &face_record(model, face.face).surface;
        crease.normal_signs[side] = normal_sign(model, face.face, midpoint);
        crease.side_signs[side] = runs_along(model, face.face, face.dart) ? 1.0 : -1.0;
    }
    return crease;
}

std::optional<Foot> Crease::foot(int side, const Point3& point, const std::optional<Point2>& hint) const {
    const auto& surface = *surfaces[side];
    const auto uv = hint ? surface.param_near(point, *hint, length_tolerance) : surface.param_at(point);
    if (!uv) return std::nullopt;
    return Foot{
        .uv = *uv,
        .point = surface.point_at(uv->x, uv->y),
        .normal = normal_signs[side] * surface.normal_at(uv->x, uv->y),
    };
}

std::optional<CreaseFrame> Crease::frame_at(double x) const {
    const double t0 = curve->interval.start.value;
    const double t1 = curve->interval.end.value;
    const double t = t0 + (t1 - t0) * x;
    const Point3 point = curve->curve.point_at(t);
    // By the chain rule this is the derivative by the fraction x: with t0 = 2 and t1 = 6, x = 0.25
    // gives t = 3 and a factor of 4.
    const Vector3 derivative = curve->curve.derivative_at(t, 1) * (t1 - t0);
    const double speed = derivative.length();
    // Dividing by a vanishing speed would give no usable tangent; the negated test also turns away
    // NaN.
    if (!(speed > length_tolerance)) return std::nullopt;
    const Vector3 tangent = derivative / speed;
    CreaseFrame frame{.feet = {}, .inward = {}, .point = point, .tangent = tangent};
    for (int side = 0; side < 2; ++side) {
        const auto found = foot(side, point, std::nullopt);
        if (!found) return std::nullopt;
        frame.feet[side] = *found;
        // With normal +z and tangent +x the cross product is +y, the side on which a face lies
        // when its loop holds the dart; otherwise side_signs turns it round.
        const Vector3 inward = side_signs[side] * cross(found->normal, tangent);
        const double length = inward.length();
        // An edge along which a face's normal runs has no direction into it.
        if (!(length > 0.0)) return std::nullopt;
        frame.inward[side] = inward / length;
    }
    return frame;
}

std::unordered_set<topology::Dart> loop_darts(const model::Model& model, topology::FaceKey face) {
    (void)face_record(model, face);
    std::unordered_set<topology::Dart> darts;
    for (const auto& loop : model.face_unchecked(face).loops()) darts.insert(loop.darts().begin(), loop.darts().end());
    return darts;
}

bool runs_along(const model::Model& model, topology::FaceKey face, topology::Dart dart) {
    return loop_darts(model, face).contains(dart);
}

}  // namespace vorel::builders::blend::section::crease
