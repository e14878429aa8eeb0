#pragma once

// JSON form of the face supports: the records Cylinder and Sphere {"frame",
// "radius"}, Cone {"frame", "reference_radius", "half_angle"}, Torus
// {"frame", "major_radius", "minor_radius"}, RuledSurface {"curve",
// "direction"} and SurfaceOfRevolution {"curve", "axis"}, whose "curve" is a
// tagged Curve, and the tagged Surface with the tags "Plane", "Cylinder",
// "Sphere", "Cone", "Torus", "Ruled", "Revolution" and "Nurbs" (a
// NurbsSurface). A tag outside these fails listing them in that order. The
// Plane record is in primitive_json.h.

#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/ruled_surface.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/dim3/torus.h"
#include "geometry/json/deserialize.h"
#include "geometry/json/geometry_write_error.h"
#include "support/json/json_reader.h"
#include "support/json/json_writer.h"

namespace vorel::geometry::json {

[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Cylinder& cylinder);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Sphere& sphere);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Cone& cone);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Torus& torus);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::RuledSurface& surface);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::SurfaceOfRevolution& surface);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Surface& surface);

template <>
[[nodiscard]] support::JsonResult<dim3::Cylinder> deserialize<dim3::Cylinder>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Sphere> deserialize<dim3::Sphere>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Cone> deserialize<dim3::Cone>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Torus> deserialize<dim3::Torus>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::RuledSurface> deserialize<dim3::RuledSurface>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::SurfaceOfRevolution> deserialize<dim3::SurfaceOfRevolution>(
    support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Surface> deserialize<dim3::Surface>(support::JsonReader& reader);

}  // namespace vorel::geometry::json
