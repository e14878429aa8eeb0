#pragma once

#include <cstddef>

#include "geometry/dim3/surface.h"
#include "geometry/dim3/surface_domain.h"
#include "tessellate/face_mesh.h"
#include "tessellate/plane_loop.h"

namespace vorel::tessellate {

// A parameter length per direction; +inf means no limit.
struct UvSteps {
    double u = 0.0;
    double v = 0.0;

    friend bool operator==(const UvSteps&, const UvSteps&) = default;
};

// The grid counts of a face domain; 0 counts as 1.
struct GridCounts {
    std::size_t u = 1;
    std::size_t v = 1;
};

// The longest parameter step a straight chord may span on the support: the
// mean length of the distinct knot spans of a NURBS surface (+inf with no
// span), an eighth of the period in a direction that wraps, +inf in one
// that does not.
[[nodiscard]] UvSteps support_steps(const geometry::dim3::Surface& surface);

// The slab width per direction: the support step times 8 over the count,
// except the support step itself along a NURBS direction of degree 1.
[[nodiscard]] UvSteps grid_steps(const geometry::dim3::Surface& surface, GridCounts counts);

// The chordal tolerance for meshing the region of `polygon`: the largest
// distance between a chord over one grid step (at most the polygon's extent
// over the count) and the surface at the chord's middle, probed at the
// centroid and at every point, at least 1e-9.
[[nodiscard]] double grid_sag(const geometry::dim3::Surface& surface, const PlaneLoop& polygon, GridCounts counts);

// The regular grid over the whole of `domain`: the last column or row
// closes onto the first over a full period, and a row that collapses to a
// point (a pole, an apex) holds one vertex and fans onto it. Turned over
// unless `keep_orientation`.
[[nodiscard]] FaceMesh surface_grid_over_bounds(const geometry::dim3::Surface& surface,
                                                const geometry::dim3::SurfaceDomain& domain, bool keep_orientation,
                                                GridCounts counts);

}  // namespace vorel::tessellate
