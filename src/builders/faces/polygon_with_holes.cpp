/*
 * Builds a planar face from an outer polygon and its holes. Each polygon is flattened onto the
 * plane, wound as needed and turned into a registered profile with pcurves; the seeds and the
 * merged pcurves then make one face, whose origin is those profiles. The cuts come last, since
 * they need the face's key. Point counts are checked before anything is added, while a later
 * refusal returns without undoing here what earlier steps put into the edit.
 */
#include "builders/faces/polygon_with_holes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "builders/faces/polygon.h"
#include "builders/profiles/planar_pcurves.h"
#include "builders/scaffold.h"
#include "geometry/dim3/plane.h"
#include "model/views/profile.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point3;
using geometry::dim3::Frame;
using model::edit::ModelEdit;
using topology::Dart;

// The point moved along the plane's normal onto it; a point on the plane
// keeps its coordinates exactly.
Point3 projected(const Frame& frame, const Point3& p) {
    // Gives the distance from the plane only while `z_dir` has unit length: a point 3 above the
    // plane moves down by 3.
    const double height = geometry::dot(p - frame.origin, frame.z_dir);
    return p - height * frame.z_dir;
}

std::vector<Point3> projected(const Frame& frame, std::span<const Point3> points) {
    std::vector<Point3> result;
    result.reserve(points.size());
    for (const Point3& p : points) result.push_back(projected(frame, p));
    return result;
}

// +1 or -1 by the sign bit of the loop's signed area, NaN for a NaN area.
double winding_sign(const Frame& frame, std::span<const Point3> points) {
    const double area = signed_loop_area(frame, points);
    // NaN compares unequal to everything, itself included, so a hole whose own area or whose outer
    // polygon's area is NaN keeps its given order. A zero area still gets a sign, that of the
    // zero.
    if (std::isnan(area)) return std::numeric_limits<double>::quiet_NaN();
    return std::signbit(area) ? -1.0 : 1.0;
}

// Turns short input into an error the caller can handle; `add_polygon_edit` would treat fewer than
// three corners as an internal failure. The outer polygon is reported before any hole.
std::optional<FaceCreationError> too_small(std::span<const Point3> outer, std::span<const std::vector<Point3>> holes) {
    if (outer.size() < 3) return FaceCreationError::InvalidPolygon{outer.size()};
    for (const auto& hole : holes) {
        if (hole.size() < 3) return FaceCreationError::InvalidPolygon{hole.size()};
    }
    return std::nullopt;
}

struct Loop {
    Dart seed;
    topology::PcurveMap pcurves;
};

// The polygon's profile with its seed and its pcurves on the frame's plane.
std::expected<Loop, FaceCreationError> polygon_loop(ModelEdit& edit, const Frame& frame, std::span<const Point3> points,
                                                    const char* missing_profile) {
    // Sides are tested on the projected points, so two corners that differ only along the normal
    // coincide here and are refused.
    const auto profile = add_polygon_edit(edit, points);
    if (!profile) return std::unexpected(FaceCreationError::ProfileCreationFailed{profile.error()});
    const auto* attr = edit.model().profiles().get(*profile);
    VOREL_CHECK(attr != nullptr, "profile key should be in map");
    const Dart seed = attr->dart;
    VOREL_CHECK(edit.model().profile_key(seed).has_value(), missing_profile);
    auto pcurves = profiles::profile_pcurves(model::views::Profile(edit.model(), seed), frame);
    if (!pcurves) return std::unexpected(FaceCreationError::ProfileCreationFailed{pcurves.error()});
    return Loop{seed, std::move(*pcurves)};
}

}  // namespace

std::expected<topology::FaceKey, FaceCreationError> add_polygon_with_holes_edit(
    ModelEdit& edit, const Frame& frame, std::span<const Point3> outer, std::span<const std::vector<Point3>> holes) {
    if (auto refused = too_small(outer, holes)) return std::unexpected(std::move(*refused));
    const auto outer_points = projected(frame, outer);
    auto outer_loop = polygon_loop(edit, frame, outer_points, "outer loop must have a registered profile");
    if (!outer_loop) return std::unexpected(outer_loop.error());
    const double outer_sign = winding_sign(frame, outer_points);
    topology::PcurveMap pcurves = std::move(outer_loop->pcurves);
    std::vector<Dart> hole_seeds;
    for (const auto& hole : holes) {
        auto points = projected(frame, hole);
        // Equal signs mean the same winding: with a counter-clockwise outer polygon (+1), a
        // counter-clockwise hole is reversed and a clockwise one (-1) stays as given.
        if (winding_sign(frame, points) == outer_sign) std::ranges::reverse(points);
        auto loop = polygon_loop(edit, frame, points, "inner loop must have a registered profile");
        if (!loop) return std::unexpected(loop.error());
        // Each loop is built from its own fresh darts, so entries keyed by them do not collide
        // between loops.
        pcurves.merge(loop->pcurves);
        hole_seeds.push_back(loop->seed);
    }
    std::vector<topology::edit::EditKey> sources;
    const auto add_source = [&](Dart seed) {
        if (const auto key = edit.model().profile_key(seed)) sources.emplace_back(*key);
    };
    // The outer profile is listed first, then the holes in their given order.
    add_source(outer_loop->seed);
    std::ranges::for_each(hole_seeds, add_source);
    auto attr = topology::FaceAttr::with_pcurves(geometry::dim3::Plane{frame}, outer_loop->seed, hole_seeds,
                                                 std::move(pcurves));
    const auto face = edit.add_face_with_origin(std::move(attr),
                                                model::edit::EditOrigin::from_many(std::move(sources)));
    // Each cut starts from the outer loop, so the holes hang on it directly and not on one
    // another.
    for (const Dart seed : hole_seeds) {
        if (auto cut = scaffold::cut_between_loops(edit, face, outer_loop->seed, seed); !cut) {
            return std::unexpected(FaceCreationError(std::move(cut.error())));
        }
    }
    return face;
}

}  // namespace vorel::builders::faces
