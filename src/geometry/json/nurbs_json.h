#pragma once

// JSON form of the NURBS values: a knot vector as an array of numbers, a
// homogeneous point as [w x, w y, w z, w] (or [w x, w y, w] in the parameter
// plane), a control polygon as an array of such points, and the records
// ControlNet {"points", "nu", "nv"}, NurbsCurve {"degree", "control_points",
// "knots"}, NurbsSurface {"degree_u", "degree_v", "control_points",
// "knots_u", "knots_v"} and NurbsCurve2 {"degree", "control_points", "knots",
// "interpolation_parameters"}. Degrees and net sizes are plain integers.
//
// Reading checks what the types promise before anything indexes with the
// values: knot vectors non-empty and non-decreasing, control polygons and
// nets non-empty, a net of exactly nu * nv points, knot counts of points +
// degree + 1, at least degree + 1 points along each direction (so that
// every curve and surface has a span to evaluate), degrees below
// `degree_limit`; every count in saturating or
// overflow-checked arithmetic. Writing refuses a value that breaks one of
// these rules, so that what is written can always be read back.

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/nurbs/control_net.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/hpoint2.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/json/deserialize.h"
#include "geometry/json/geometry_write_error.h"
#include "support/json/json_reader.h"
#include "support/json/json_writer.h"

namespace vorel::geometry::json {

// Every degree read or written is below this, so that no count computed
// from a degree wraps.
inline constexpr dim3::nurbs::Degree degree_limit = 64;

[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::nurbs::KnotVector& knots);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::nurbs::HPoint& point);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::nurbs::HPoint2& point);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::nurbs::ControlPolygon& polygon);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::nurbs::ControlPolygon2& polygon);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::nurbs::ControlNet& net);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::nurbs::NurbsCurve& curve);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim3::nurbs::NurbsSurface& surface);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const dim2::NurbsCurve2& curve);

template <>
[[nodiscard]] support::JsonResult<dim3::nurbs::KnotVector> deserialize<dim3::nurbs::KnotVector>(
    support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::nurbs::HPoint> deserialize<dim3::nurbs::HPoint>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::nurbs::HPoint2> deserialize<dim3::nurbs::HPoint2>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::nurbs::ControlPolygon> deserialize<dim3::nurbs::ControlPolygon>(
    support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::nurbs::ControlPolygon2> deserialize<dim3::nurbs::ControlPolygon2>(
    support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::nurbs::ControlNet> deserialize<dim3::nurbs::ControlNet>(
    support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::nurbs::NurbsCurve> deserialize<dim3::nurbs::NurbsCurve>(
    support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim3::nurbs::NurbsSurface> deserialize<dim3::nurbs::NurbsSurface>(
    support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<dim2::NurbsCurve2> deserialize<dim2::NurbsCurve2>(support::JsonReader& reader);

}  // namespace vorel::geometry::json
