#pragma once

#include <string>

#include "geometry/point3.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"

// How values print inside the fixed sentences of the builder, healing and
// measuring errors.
namespace vorel::builders {

// "[1.0, 0.0, 1e-5]": each coordinate in the debug form of a float.
[[nodiscard]] std::string point_text(const geometry::Point3& point);
// The shortest decimal that reads back to the same value, positional:
// "1", "-2", "0.5", "inf", "NaN".
[[nodiscard]] std::string float_text(double value);
// "Dart(4)".
[[nodiscard]] inline std::string dart_text(topology::Dart dart) { return dart.debug(); }
// "Zero" to "Three".
[[nodiscard]] inline std::string dim_text(topology::Dim dim) { return topology::debug(dim); }
// "FaceKey(3v1)".
template <class Tag>
[[nodiscard]] std::string key_text(topology::CellKey<Tag> key) {
    return key.debug();
}

}  // namespace vorel::builders
