#pragma once

// JSON form of the curves of a face's parameter plane: the records Line2
// {"origin", "direction", "scale"}, Circle2 {"center", "x_dir", "y_dir",
// "radius"} and Ellipse2 {"center", "x_dir", "y_dir", "major_radius",
// "minor_radius"}, the tagged Curve2 with the tags "Line", "Circle",
// "Ellipse" and "Nurbs" (a NurbsCurve2), and the pcurve TrimmedCurve2
// {"curve", "interval"}. An unbounded interval cannot be written: its
// infinite ends are refused. A Line2 read with a direction that is not of
// unit length has it normalised and its scale multiplied by the length (the
// same points); a direction of zero or infinite length is refused.

#include "geometry/dim2/circle2.h"
#include "geometry/dim2/curve2.h"
#include "geometry/dim2/ellipse2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/json/deserialize.h"
#include "geometry/json/geometry_write_error.h"
#include "support/json/json_reader.h"
#include "support/json/json_writer.h"

namespace vorel::geometry::json {

[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim2::Line2& line);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim2::Circle2& circle);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim2::Ellipse2& ellipse);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim2::Curve2& curve);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim2::TrimmedCurve2& pcurve);

template <>
[[nodiscard]] support::JsonResult<dim2::Line2> deserialize<dim2::Line2>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim2::Circle2> deserialize<dim2::Circle2>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim2::Ellipse2> deserialize<dim2::Ellipse2>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim2::Curve2> deserialize<dim2::Curve2>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim2::TrimmedCurve2> deserialize<dim2::TrimmedCurve2>(support::JsonReader& reader);

}  // namespace vorel::geometry::json
