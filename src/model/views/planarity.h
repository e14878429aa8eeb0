#pragma once

// The points and curve checks by which a wire or a face's boundary is found
// to lie in one plane, read from the model through its views.

#include <expected>
#include <span>
#include <vector>

#include "geometry/dim3/frame.h"
#include "topology/planar/planarity_error.h"
#include "topology/planar/support_plane.h"

namespace vorel::model::views {

class EdgeCore;
class Profile;
class Vertex;

// Each vertex's stored point (mm) with the view's dart, in the given order.
// A view whose key names no live vertex is an internal failure.
[[nodiscard]] std::vector<topology::planar::PointOnDart> corner_points(std::span<const Vertex> vertices);

// The points that fix a profile's plane, in this order: the corner points
// of its vertices in walk order; then per edge in walk order the points of
// the edge's vertices, each at its vertex view's dart, followed by the
// samples of its curve over its parameter interval at the edge view's dart.
[[nodiscard]] std::vector<topology::planar::PointOnDart> profile_points(const Profile& profile);

// Nothing when every sample of the edge's curve over its parameter interval
// lies within the planarity tolerance of the frame's XY plane; else
// NonPlanarCurve at the view's dart with the distance of the first sample
// that does not (a non-finite sample never does).
// A key that names no live edge is an internal failure.
[[nodiscard]] std::expected<void, topology::planar::PlanarityError> check_edge_curve(
    const EdgeCore& edge, const geometry::dim3::Frame& frame);

}  // namespace vorel::model::views
