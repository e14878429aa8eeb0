#pragma once

#include "support/json/json_error.h"
#include "support/json/json_reader.h"

namespace vorel::geometry::json {

// Reads the JSON form of one geometry value of type T from the reader,
// consuming exactly that value: a record in its object or its array form, a
// tagged value, a two-valued enumeration or a leaf array. Fails with the
// reader's error, which carries the line and column where reading stopped;
// nothing partly read is kept. Each value's header declares its
// specialisation (primitive_json.h, nurbs_json.h, curve_json.h,
// surface_json.h, curve2_json.h).
template <class T>
[[nodiscard]] support::JsonResult<T> deserialize(support::JsonReader& reader);

}  // namespace vorel::geometry::json
