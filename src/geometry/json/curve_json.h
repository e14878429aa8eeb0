#pragma once

// JSON form of the 3D curves: the records Line {"axis", "scale"}, Circle
// {"plane", "radius"}, Ellipse {"frame", "major_radius", "minor_radius"} and
// Helix {"frame", "radius", "pitch"}, and the tagged Curve {"Line": ...},
// {"Circle": ...}, {"Ellipse": ...}, {"Helix": ...} or {"Nurbs": a
// NurbsCurve}. A tag outside these fails listing them in that order.

#include "geometry/dim3/circle.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/line.h"
#include "geometry/json/deserialize.h"
#include "geometry/json/geometry_write_error.h"
#include "support/json/json_reader.h"
#include "support/json/json_writer.h"

namespace vorel::geometry::json {

[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Line& line);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Circle& circle);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Ellipse& ellipse);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Helix& helix);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Curve& curve);

template <>
[[nodiscard]] support::JsonResult<dim3::Line> deserialize<dim3::Line>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Circle> deserialize<dim3::Circle>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Ellipse> deserialize<dim3::Ellipse>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Helix> deserialize<dim3::Helix>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Curve> deserialize<dim3::Curve>(support::JsonReader& reader);

}  // namespace vorel::geometry::json
