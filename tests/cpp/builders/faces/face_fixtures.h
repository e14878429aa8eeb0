#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/builder_fixtures.h"

namespace vorel::builders::faces::fixtures {

using builders::fixtures::EditSession;
using geometry::Point3;

// The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0), counter-clockwise
// about +z.
inline std::vector<Point3> unit_square() { return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}; }

// The face on a polygon through `corners`, built in `session`.
inline topology::FaceKey polygon_face(EditSession& session, const std::vector<Point3>& corners) {
    const auto profile = add_polygon_edit(session.edit(), corners);
    EXPECT_TRUE(profile.has_value());
    const auto face = add_face_edit(session.edit(), *profile);
    EXPECT_TRUE(face.has_value()) << face.error().display();
    return *face;
}

}  // namespace vorel::builders::faces::fixtures
