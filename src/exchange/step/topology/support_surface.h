#pragma once

#include <expected>

#include "exchange/step/instance_builder.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/step_error.h"
#include "geometry/dim3/surface.h"

namespace vorel::exchange::step::topology {

// Adds the records of a face's support and returns the name of its surface
// instance: PLANE, CYLINDRICAL_SURFACE, SPHERICAL_SURFACE, CONICAL_SURFACE
// (half angle normalised into (0, pi/2), the frame flipped for a negative
// one), TOROIDAL_SURFACE and SURFACE_OF_REVOLUTION are shared with their
// placements; a NURBS surface is always a new instance over shared points.
// Errors: a ruled support (UnsupportedSurfaceKind "Ruled"), a cone angle
// that CONICAL_SURFACE cannot take (InvalidConeAngle with the stored angle),
// a revolution profile that `write_curve` refuses. Instances written before
// a failure stay in the builder.
[[nodiscard]] std::expected<part21::EntityId, StepError> write_support(InstanceBuilder& builder,
                                                                       const geometry::dim3::Surface& surface);

}  // namespace vorel::exchange::step::topology
