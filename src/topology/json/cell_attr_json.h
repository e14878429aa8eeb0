#pragma once

// JSON form of the cell attribute records inside the model's document:
// VertexAttr {"dart", "point", "data"}, EdgeAttr {"dart", "curve", "data"},
// ProfileAttr {"dart", "data"}, FaceAttr {"surface", "data", "boundary",
// "pcurves"}, SheetAttr {"root", "data"} and SolidAttr {"data",
// "outer_shell", "inner_shells"}; a face's boundary as {"Loops": [...]} or
// {"Closed": seed}, each loop as {"Outer": {"seed"}}, {"Inner": {"seed"}},
// {"Wrapping": {"seed", "axis"}} or {"Capping": {"seed", "axis", "side"}};
// the pcurves as an object keyed by the dart's decimal digits, in dart order.
//
// Darts are plain integers; "data" is always written as null and read as an
// unset datum (null is the only value it takes). "data" and a solid's
// "inner_shells" may be left out of an object. Darts are not checked against
// any map here: the document reader does that once the map is known.
//
// Writing refuses, with the geometry writer's error, a record whose geometry
// holds a number JSON cannot carry; the writer then holds a partial value.

#include "geometry/json/geometry_write_error.h"
#include "support/json/json_reader.h"
#include "support/json/json_writer.h"
#include "topology/cell_attrs.h"
#include "topology/face_attr.h"
#include "topology/face_boundary.h"

namespace vorel::topology::json {

using geometry::json::WriteResult;

[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const VertexAttr& vertex);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const EdgeAttr& edge);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const ProfileAttr& profile);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const FaceAttr& face);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const SheetAttr& sheet);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const SolidAttr& solid);
// Never refused.
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const FaceBoundary& boundary);
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const LoopDefinition& loop);
// Members in the map's own (unspecified) order.
[[nodiscard]] WriteResult serialize(support::JsonWriter& writer, const PcurveMap& pcurves);

// Reads one value of type T, consuming exactly that value; fails with the
// reader's error at the place where reading stopped.
template <class T>
[[nodiscard]] support::JsonResult<T> deserialize(support::JsonReader& reader);

template <>
[[nodiscard]] support::JsonResult<VertexAttr> deserialize<VertexAttr>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<EdgeAttr> deserialize<EdgeAttr>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<ProfileAttr> deserialize<ProfileAttr>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<FaceAttr> deserialize<FaceAttr>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<SheetAttr> deserialize<SheetAttr>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<SolidAttr> deserialize<SolidAttr>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<FaceBoundary> deserialize<FaceBoundary>(support::JsonReader& reader);
template <>
[[nodiscard]] support::JsonResult<LoopDefinition> deserialize<LoopDefinition>(support::JsonReader& reader);
// A later member with the same dart replaces the earlier one.
template <>
[[nodiscard]] support::JsonResult<PcurveMap> deserialize<PcurveMap>(support::JsonReader& reader);

// A dart: an unsigned integer of the machine word.
[[nodiscard]] support::JsonResult<Dart> read_dart(support::JsonReader& reader);

}  // namespace vorel::topology::json
