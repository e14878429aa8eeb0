#include "model/cell_occupancy.h"

#include <gtest/gtest.h>

#include "geometry/dim2/line2.h"
#include "model/model.h"
#include "model/model_fixtures.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::model_of;
using topology::FaceAttr;
using topology::LoopDefinition;
using topology::SolidAttr;
using topology::embedding::EntityOwner;

// Two separate triangles: darts 0-5 and 6-11, one cell of each dimension
// apiece.
Model two_triangles() { return model_of(topology::fixtures::triangle(topology::fixtures::triangle())); }

FaceAttr face_with(Dart outer, const std::vector<Dart>& inner) {
    return FaceAttr::with_pcurves(fixtures::xy_plane(), outer, inner, {});
}

TEST(CellOccupancy, ModelWithoutFacesAndSolidsPasses) {
    Model model = two_triangles();
    (void)model.edit_vertices().insert({Dart{40}, {}, {}});
    EXPECT_TRUE(validate_cell_occupancy(model).has_value());
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

TEST(CellOccupancy, FaceWithSeedsInOneCellPasses) {
    Model model = two_triangles();
    (void)model.edit_faces().insert(face_with(Dart{0}, {Dart{3}, Dart{50}}));
    (void)model.edit_faces().insert(FaceAttr::closed(fixtures::xy_plane(), Dart{7}));
    (void)model.edit_solids().insert(SolidAttr{{}, Dart{8}, std::vector<Dart>{Dart{11}}});
    EXPECT_TRUE(validate_cell_occupancy(model).has_value());
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

TEST(CellOccupancy, InnerLoopInAnotherCellSpansSeveralCells) {
    Model model = two_triangles();
    const auto face = model.edit_faces().insert(face_with(Dart{2}, {Dart{1}, Dart{6}, Dart{7}}));
    const auto result = validate_cell_occupancy(model);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().debug(), "SpansSeveralCells { entity: Face(" + face.debug() +
                                          "), first: Dart(2), second: Dart(6) }");
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

TEST(CellOccupancy, FirstSeedInsideTheMapIsTheReference) {
    Model model = two_triangles();
    // The wrapping loop comes first but lies beyond the map; the outer loop
    // (dart 6) is then the reference and the pcurve dart 1 differs.
    FaceAttr attr = FaceAttr::with_loops(fixtures::xy_plane(),
                                         {LoopDefinition::inner(Dart{99}), LoopDefinition::outer(Dart{6})}, {});
    attr.pcurves.emplace(Dart{1}, geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{}, {0.0, 1.0}});
    const auto face = model.edit_faces().insert(attr);
    const auto result = validate_cell_occupancy(model);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), (CellOccupancyError{CellOccupancyError::Kind::SpansSeveralCells,
                                                  EntityOwner::face(face), Dart{6}, Dart{1}}));
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

TEST(CellOccupancy, FaceBeyondTheMapOccupiesNoCell) {
    Model model = two_triangles();
    const auto face = model.edit_faces().insert(face_with(Dart{12}, {Dart{30}}));
    const auto result = validate_cell_occupancy(model);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().debug(), "OccupiesNoCell { entity: Face(" + face.debug() + ") }");
}

TEST(CellOccupancy, FacesComeBeforeSolids) {
    Model model = two_triangles();
    const auto solid = model.edit_solids().insert(SolidAttr{{}, Dart{0}, std::vector<Dart>{Dart{6}}});
    EXPECT_EQ(validate_cell_occupancy(model).error(),
              (CellOccupancyError{CellOccupancyError::Kind::SpansSeveralCells, EntityOwner::solid(solid), Dart{0},
                                  Dart{6}}));
    const auto face = model.edit_faces().insert(face_with(Dart{40}, {}));
    EXPECT_EQ(validate_cell_occupancy(model).error(),
              (CellOccupancyError{CellOccupancyError::Kind::OccupiesNoCell, EntityOwner::face(face), {}, {}}));
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

}  // namespace
}  // namespace vorel::model
