/*
 * Turns corners into a closed wire of straight edges and measures how a loop of points winds in a
 * frame. Building keeps a fixed order: the sides are tested, the darts are made and sewn into a
 * ring, and only then are vertices, edges and the profile attached, because vertex cells are
 * looked up in the sewn map. The area function touches no model, and reversing one face is handed
 * to the builder for several.
 */
#include "builders/faces/polygon.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "builders/edges/segment_line.h"
#include "builders/faces/face_winding.h"
#include "geometry/tolerance.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point3;
using model::edit::EditOrigin;
using topology::Dart;
using topology::Dim;

bool is_finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The first side that cannot be a straight edge, as the edge builders word it.
std::optional<EdgeCreationError> degenerate_side(std::span<const Point3> corners) {
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const Point3& start = corners[k];
        const Point3& end = corners[(k + 1) % corners.size()];
        // The finite test is needed on its own: a NaN or infinite coordinate makes the distance
        // NaN or infinite, which the `<=` comparison would let through.
        if (!is_finite(start) || !is_finite(end) ||
            geometry::distance_squared(start, end) <= geometry::tolerance::squared_length) {
            return EdgeCreationError::CoincidentPoints{start, end};
        }
    }
    return std::nullopt;
}

}  // namespace

std::expected<topology::ProfileKey, PolylineError> add_polygon_edit(model::edit::ModelEdit& edit,
                                                                    std::span<const Point3> corners) {
    const std::size_t n = corners.size();
    VOREL_CHECK(n >= 3, "add_polygon requires at least 3 corners, got " + std::to_string(n));
    if (auto refused = degenerate_side(corners)) return std::unexpected(PolylineError::EdgeCreationFailed{*refused});
    std::vector<Dart> darts;
    darts.reserve(2 * n);
    // Side k owns dart 2k at corner k and dart 2k + 1 at corner k + 1; the loops below rely on
    // this layout.
    for (std::size_t i = 0; i < 2 * n; ++i) darts.push_back(edit.add_dart());
    for (std::size_t k = 0; k < n; ++k) {
        VOREL_CHECK(edit.sew(Dim::Zero, darts[2 * k], darts[2 * k + 1]).has_value(),
                    "fresh polygon edge darts must be alpha0-free");
    }
    // Joins each side's end to the next side's start, the modulo closing the ring: four corners
    // give the pairs 1-2, 3-4, 5-6 and 7-0.
    for (std::size_t k = 0; k < n; ++k) {
        VOREL_CHECK(edit.sew(Dim::One, darts[2 * k + 1], darts[(2 * k + 2) % (2 * n)]).has_value(),
                    "fresh polygon boundary darts must be alpha1-free");
    }
    for (std::size_t k = 0; k < n; ++k) {
        const Dart corner = edit.model().topology().cell_representative(darts[2 * k], Dim::Zero);
        static_cast<void>(edit.add_vertex_with_origin({corner, corners[k], {}}, EditOrigin::fresh()));
    }
    for (std::size_t k = 0; k < n; ++k) {
        static_cast<void>(
            edit.add_edge_with_origin({darts[2 * k], edges::segment_line(corners[k], corners[(k + 1) % n]), {}},
                                      EditOrigin::fresh()));
    }
    return edit.add_profile_with_origin(darts[0], EditOrigin::fresh());
}

double signed_loop_area(const geometry::dim3::Frame& frame, std::span<const Point3> points) {
    const std::size_t n = points.size();
    if (n < 3) return 0.0;
    const auto uv = [&](std::size_t k) {
        const auto offset = points[k % n] - frame.origin;
        return std::pair{geometry::dot(offset, frame.x_dir), geometry::dot(offset, frame.y_dir)};
    };
    // Shoelace sum: the unit square run counter-clockwise from the origin gives 0 + 1 + 1 + 0 = 2,
    // so the area is 1.
    double twice = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const auto [u0, v0] = uv(k);
        const auto [u1, v1] = uv(k + 1);
        twice += u0 * v1 - u1 * v0;
    }
    return 0.5 * twice;
}

void reverse_face_winding_edit(model::edit::ModelEdit& edit, topology::FaceKey face) {
    reverse_faces_winding_edit(edit, std::span(&face, 1));
}

}  // namespace vorel::builders::faces
