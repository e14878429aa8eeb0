#pragma once

#include <expected>

#include "exchange/step/convert/read_context.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/schema/origin.h"
#include "exchange/step/step_error.h"
#include "geometry/dim3/surface.h"

namespace vorel::exchange::step::convert {

// The kernel surface of the surface instance `id`, referred to from
// `referrer` (a face): PLANE, CYLINDRICAL_SURFACE, SPHERICAL_SURFACE,
// CONICAL_SURFACE, TOROIDAL_SURFACE, SURFACE_OF_REVOLUTION (about an
// AXIS1_PLACEMENT), B_SPLINE_SURFACE_WITH_KNOTS and the rational B-spline
// surface complex instance. Lengths come out in mm and angles in radians; a
// B-spline comes out clamped in both directions. Any other entity fails with
// `UnsupportedSurfaceEntity`.
[[nodiscard]] std::expected<geometry::dim3::Surface, StepError> read_surface(const ReadContext& context,
                                                                             const schema::Origin& referrer,
                                                                             part21::EntityId id);

}  // namespace vorel::exchange::step::convert
