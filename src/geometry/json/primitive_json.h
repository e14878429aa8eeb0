#pragma once

// JSON form of the plain geometry values: points and vectors as arrays of
// their coordinates, a native parameter as a bare number, the records
// Interval {"start", "end"}, Axis {"origin", "direction"}, Frame {"origin",
// "x_dir", "y_dir", "z_dir"} and Plane {"frame"}, and the parameter-domain
// enumerations Axis2 ("U", "V") and DomainSide ("Low", "High") as bare
// strings.
//
// Writing is compact, members in that order. `serialize` appends one value
// to the writer, or refuses a value holding a number that is not finite
// before any of that record's text is written; after a refusal the writer
// holds a partial value and is to be dropped.

#include "geometry/axis.h"
#include "geometry/dim2/axis2.h"
#include "geometry/dim2/domain_side.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/interval.h"
#include "geometry/json/deserialize.h"
#include "geometry/json/geometry_write_error.h"
#include "geometry/param.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/vector2.h"
#include "geometry/vector3.h"
#include "support/json/json_reader.h"
#include "support/json/json_writer.h"

namespace vorel::geometry::json {

// [x, y, z] (mm).
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const Point3& point);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const Vector3& vector);
// [u, v], in a face's parameter plane.
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const Point2& point);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const Vector2& vector);
// The bare number.
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const NativeParam& param);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const Interval& interval);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const Axis& axis);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Frame& frame);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::Plane& plane);
// "U" or "V"; never refused.
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, dim2::Axis2 axis);
// "Low" or "High"; never refused.
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, dim2::DomainSide side);

// Points and vectors: arrays of exactly their count of numbers, integers
// such as 3 included. Frames and directions are taken as read, neither
// orthonormalised nor normalised. Axis2 and DomainSide: the bare string or
// {"U": null}; another name fails listing the two.
template <>
[[nodiscard]] support::JsonResult<Point3> deserialize<Point3>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<Vector3> deserialize<Vector3>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<Point2> deserialize<Point2>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<Vector2> deserialize<Vector2>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<NativeParam> deserialize<NativeParam>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<Interval> deserialize<Interval>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<Axis> deserialize<Axis>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Frame> deserialize<dim3::Frame>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::Plane> deserialize<dim3::Plane>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim2::Axis2> deserialize<dim2::Axis2>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim2::DomainSide> deserialize<dim2::DomainSide>(support::JsonReader& reader);

}  // namespace vorel::geometry::json
