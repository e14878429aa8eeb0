/*
 * Checks that validate_cell_occupancy accepts a face or solid when its darts that exist in the map
 * lie in one cell, and reports the first that does not. Most tests start from two_triangles, whose
 * 12 darts form two unconnected components, so a dart from 0 to 5 and one from 6 to 11 never share
 * a cell. Entities are inserted straight into the model, which lets a test give them seeds in
 * different cells or beyond the map.
 */
#include "model/cell_occupancy.h"

#include <gtest/gtest.h>

#include <array>

#include "geometry/dim2/line2.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "model/views/view_fixtures.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::model_of;
using topology::Dim;
using topology::GMap;
using topology::FaceAttr;
using topology::LoopDefinition;
using topology::SolidAttr;
using topology::embedding::EntityOwner;

// Two separate triangles: darts 0-5 and 6-11, one cell of each dimension
// apiece.
Model two_triangles() { return model_of(topology::fixtures::triangle(topology::fixtures::triangle())); }

// Builds a face with no parameter curves, so its loop seeds are the only darts the check can read
// from it.
FaceAttr face_with(Dart outer, const std::vector<Dart>& inner) {
    return FaceAttr::with_pcurves(fixtures::xy_plane(), outer, inner, {});
}

// The vertex refers to dart 40, far beyond the 12 in the map, and the check still has to pass:
// with no face or solid present there is nothing for it to report.
TEST(CellOccupancy, ModelWithoutFacesAndSolidsPasses) {
    Model model = two_triangles();
    (void)model.edit_vertices().insert({Dart{40}, {}, {}});
    EXPECT_TRUE(validate_cell_occupancy(model).has_value());
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

// Darts 0 and 3 lie in the first triangle, and dart 50 is outside the map and is passed over. The
// second face and the solid keep to the second triangle.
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
    // Dart 1 shares the cell of the outer seed 2 and passes. Dart 6 is the first in the other
    // triangle, so it is the one named, and dart 7 after it goes unmentioned.
    const auto face = model.edit_faces().insert(face_with(Dart{2}, {Dart{1}, Dart{6}, Dart{7}}));
    const auto result = validate_cell_occupancy(model);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().debug(),
              "SpansSeveralCells { entity: Face(" + face.debug() + "), first: Dart(2), second: Dart(6) }");
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

// A square face with a square hole, its outer seed 0 and its hole seed 8:
// one 2-cell while the bridge joins them, two once the bridge is taken out
// and both rings are closed on themselves.
TEST(CellOccupancy, HoleJoinedByACutShareTheFacesCell) {
    struct Row {
        const char* name;
        bool joined;
        std::array<std::size_t, 4> cells;
    };
    // The joined map has 4 + 4 corners and 4 + 4 sides plus the bridge. In the separated one the
    // four bridge darts stay in the map unlinked, and each counts as a cell in every dimension: 8
    // + 4 vertices, 8 + 4 edges, and 2 + 4 faces and volumes.
    const std::array<Row, 2> rows{
        {{"JoinedByTheBridge", true, {8, 9, 1, 1}}, {"SeparateRings", false, {12, 12, 6, 6}}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GMap map = views::fixtures::square_with_hole();
        if (!row.joined) {
            for (std::size_t dart = 16; dart < 20; ++dart) {
                for (const Dim dim : {Dim::Zero, Dim::One, Dim::Two}) {
                    // Unlinking frees both darts of a pair, so when the loop reaches the partner
                    // it may already be free and has to be skipped.
                    if (!map.is_free(dim, Dart{dart})) map.unlink(dim, Dart{dart});
                }
            }
            // Taking out the bridge leaves each ring open at the corner where it was attached.
            // These two links close them again.
            map.link(Dim::One, Dart{7}, Dart{0});
            map.link(Dim::One, Dart{15}, Dart{8});
        }
        Model model = model_of(map);
        const auto face = model.edit_faces().insert(face_with(Dart{0}, {Dart{8}}));
        const auto result = validate_cell_occupancy(model);
        if (row.joined) {
            EXPECT_TRUE(result.has_value()) << result.error().debug();
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), (CellOccupancyError{CellOccupancyError::Kind::SpansSeveralCells,
                                                          EntityOwner::face(face), Dart{0}, Dart{8}}));
        }
        expect_valid_with_cells(model.topology(), row.cells);
    }
}

TEST(CellOccupancy, FirstSeedInsideTheMapIsTheReference) {
    Model model = two_triangles();
    // The wrapping loop comes first but lies beyond the map; the outer loop
    // (dart 6) is then the reference and the pcurve dart 1 differs.
    FaceAttr attr = FaceAttr::with_loops(fixtures::xy_plane(),
                                         {LoopDefinition::inner(Dart{99}), LoopDefinition::outer(Dart{6})}, {});
    // The key of a parameter curve counts as a dart of the face just as a loop seed does. Loops
    // are read first, so dart 6 remains the reference although dart 1 has the lower number.
    attr.pcurves.emplace(Dart{1}, geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{}, {{0.0}, {1.0}}});
    const auto face = model.edit_faces().insert(attr);
    const auto result = validate_cell_occupancy(model);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), (CellOccupancyError{CellOccupancyError::Kind::SpansSeveralCells, EntityOwner::face(face),
                                                  Dart{6}, Dart{1}}));
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

TEST(CellOccupancy, FaceBeyondTheMapOccupiesNoCell) {
    Model model = two_triangles();
    // Dart 12 is the first index past the map's 0 to 11, which tests the boundary itself. With no
    // seed left inside the map there is no reference cell at all.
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
    // The solid is still wrong and was inserted earlier, yet the new face is now the one reported,
    // so the order goes by kind and not by insertion.
    const auto face = model.edit_faces().insert(face_with(Dart{40}, {}));
    EXPECT_EQ(validate_cell_occupancy(model).error(),
              (CellOccupancyError{CellOccupancyError::Kind::OccupiesNoCell, EntityOwner::face(face), {}, {}}));
    expect_valid_with_cells(model.topology(), {6, 6, 2, 2});
}

}  // namespace
}  // namespace vorel::model
