#pragma once

#include <expected>
#include <optional>

#include "blend/errors.h"
#include "blend/kind.h"
#include "blend/section/crease.h"
#include "blend/section/edge_section.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

// The closed forms of a blend along a circular edge about an axis that both
// of its faces share: a torus for a round, a cone or a cylinder for a
// chamfer, found from the section at the edge's start and turned about the
// axis.
namespace vorel::builders::blend::section::edge_section {

// The centre and unit axis of a circular edge.
struct CircleAxis {
    geometry::Point3 center;
    geometry::Vector3 axis;
};

// The circle the piece runs round: a circle curve's own, or the circle
// through its points at 0, 1/3 and 2/3 of its length when its points at the
// eighths lie on that circle within sqrt(1e-9) mm. None for any other piece.
[[nodiscard]] std::optional<CircleAxis> circle_of(const geometry::dim3::TrimmedCurve& piece);

// Whether `surface` turns about the circle's axis: a plane square to it; a
// cylinder, cone or torus about it; a sphere centred on it. Never for a
// ruled, revolved or NURBS surface.
[[nodiscard]] bool shares_axis(const geometry::dim3::Surface& surface, const CircleAxis& circle);

// The ring section of `kind` and `amount` (mm) along `crease`, whose edge
// runs round `circle`. EdgeMisfit "no blend touches both of its faces" when
// no ball or setback fits at the start, "the round is wider than the circle
// it runs round" when the ball reaches the axis; UnsupportedEdge "its
// chamfer is a flat ring square to its axis".
[[nodiscard]] std::expected<EdgeSection, BlendError> ring_section(const crease::Crease& crease,
                                                                  const CircleAxis& circle, BlendKind kind,
                                                                  double amount, bool convex);

}  // namespace vorel::builders::blend::section::edge_section
