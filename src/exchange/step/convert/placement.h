#pragma once

#include "exchange/step/instance_builder.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/part21/step_exchange.h"
#include "exchange/step/schema/attributes.h"
#include "exchange/step/schema/origin.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::exchange::step::convert {

using geometry::Point3;
using geometry::Vector3;

// The CARTESIAN_POINT `id`, referred to from `referrer`, with every
// coordinate multiplied by `length_scale` (mm per file unit).
[[nodiscard]] schema::SchemaResult<Point3> read_point(const part21::StepExchange& exchange,
                                                      const schema::Origin& referrer, part21::EntityId id,
                                                      double length_scale);

// The DIRECTION `id` as a unit vector; no unit applies. All-zero ratios
// fail with "a direction with no length has no orientation".
[[nodiscard]] schema::SchemaResult<Vector3> read_direction(const part21::StepExchange& exchange,
                                                           const schema::Origin& referrer, part21::EntityId id);

// The AXIS2_PLACEMENT_3D `id` as a right-handed frame whose origin is in mm.
// An absent axis is (0, 0, 1); an absent ref_direction is (1, 0, 0), or
// (0, 1, 0) for an axis along x, projected onto the plane normal to the
// axis. A given ref_direction is made perpendicular to the axis; one
// parallel to it fails with a `Frame` error.
[[nodiscard]] schema::SchemaResult<geometry::dim3::Frame> read_placement(const part21::StepExchange& exchange,
                                                                         const schema::Origin& referrer,
                                                                         part21::EntityId id, double length_scale);

// A shared CARTESIAN_POINT('', (x, y, z)) in mm, unscaled.
part21::EntityId write_point(InstanceBuilder& builder, const Point3& point);
// A shared DIRECTION('', (x, y, z)), not normalised.
part21::EntityId write_direction(InstanceBuilder& builder, const Vector3& direction);
// The shared AXIS2_PLACEMENT_3D of a frame over its shared parts, written in
// this order: the origin, z_dir as the axis, x_dir as the reference.
part21::EntityId write_placement(InstanceBuilder& builder, const geometry::dim3::Frame& frame);

}  // namespace vorel::exchange::step::convert
