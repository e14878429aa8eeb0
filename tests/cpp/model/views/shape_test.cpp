/*
 * Checks that a shape, which holds a model together with the key of its face, hands out a view of
 * that face inside its own model. Each test builds a one-triangle shape through the helper and
 * ends by confirming that the cell counts are still those of the bare triangle.
 */
#include "model/views/shape.h"

#include <gtest/gtest.h>

#include "geometry/dim3/curve_fixtures.h"

#include "model/views/edge.h"
#include "model/views/view_fixtures.h"
#include "support/check.h"

namespace vorel::model::views {
namespace {

using fixtures::model_of;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::FaceAttr;

// A shape over one triangle whose face is seeded at `seed`.
Shape<FaceTag> triangle_shape(Dart seed) {
    Model model = model_of(topology::fixtures::triangle());
    const auto key = model.edit_faces().insert(FaceAttr::with_pcurves(fixtures::xy_plane(), seed, {}, {}));
    // The key is taken before the model is moved into the shape, and still finds the face there.
    return {std::move(model), key};
}

TEST(Shape, FaceViewIsTheShapesFaceNotReversed) {
    for (Dart seed : {Dart{0}, Dart{1}, Dart{4}}) {
        SCOPED_TRACE(seed.debug());
        const auto shape = triangle_shape(seed);
        const Face face = shape.face();
        EXPECT_EQ(face.key(), shape.key);
        EXPECT_FALSE(face.is_reversed());
        EXPECT_EQ(&face.model(), &shape.model);
        // Not reversed means running like the seed, wherever it lies.
        EXPECT_EQ(Face::from_dart(shape.model, seed), face);
        expect_valid_with_cells(shape.model.topology(), {3, 3, 1, 1});
    }
}

TEST(Shape, FaceOfARemovedKeyIsAnInternalFailure) {
    auto shape = triangle_shape(Dart{0});
    (void)shape.model.edit_faces().remove(shape.key);
    // Only the face record is gone. The darts remain, so the lookup by key fails while the cell
    // counts below still hold.
    EXPECT_EQ(geometry::dim3::fixtures::failure_text([&] { return shape.face(); }), "face key should be in map");
    expect_valid_with_cells(shape.model.topology(), {3, 3, 1, 1});
}

TEST(Shape, MovedShapeKeepsItsModelAndKey) {
    auto shape = triangle_shape(Dart{0});
    const auto key = shape.key;
    const Shape<FaceTag> moved = std::move(shape);
    EXPECT_EQ(moved.key, key);
    EXPECT_EQ(moved.face().key(), key);
    EXPECT_TRUE(moved.model.contains(key));
    expect_valid_with_cells(moved.model.topology(), {3, 3, 1, 1});
}

}  // namespace
}  // namespace vorel::model::views
