#pragma once

#include <expected>

#include "exchange/step/convert/read_context.h"
#include "exchange/step/instance_builder.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/schema/origin.h"
#include "exchange/step/step_error.h"
#include "geometry/dim3/curve.h"

namespace vorel::exchange::step::convert {

// The kernel curve of the curve instance `id`, referred to from `referrer`:
// LINE (with its VECTOR), CIRCLE, ELLIPSE, B_SPLINE_CURVE_WITH_KNOTS, the
// rational B-spline complex instance, and the curve_3d of a SURFACE_CURVE,
// SEAM_CURVE or INTERSECTION_CURVE (one level). Lengths come out in mm; a
// B-spline comes out clamped. Any other entity fails with
// `UnsupportedCurveEntity`; nothing is cached.
[[nodiscard]] std::expected<geometry::dim3::Curve, StepError> read_curve(const ReadContext& context,
                                                                         const schema::Origin& referrer,
                                                                         part21::EntityId id);

// Adds the instances of `curve` and returns the id of its top instance:
// LINE, CIRCLE and ELLIPSE with everything below them shared, a B-spline as
// a new B_SPLINE_CURVE_WITH_KNOTS (or the seven-record complex instance
// when its weights differ) over shared points. A line without extent and a
// helix fail before anything is added.
[[nodiscard]] std::expected<part21::EntityId, GeometryError> write_curve(InstanceBuilder& builder,
                                                                         const geometry::dim3::Curve& curve);

}  // namespace vorel::exchange::step::convert
