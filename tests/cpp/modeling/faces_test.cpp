/*
 * Builds single faces from dimensions, corner lists or an existing profile, each in a model that
 * holds that face alone. Results arrive as std::expected: successes are checked by their cell
 * counts, failures by their error kind, value or display text. The tables build their faces while
 * they are being initialised, so the loops below them only inspect finished results. In the
 * expected counts, a face with holes has one edge more per hole than it has vertices, because a
 * bridge edge ties each hole to the rest of the boundary.
 */
#include "modeling/faces.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "model/model_fixtures.h"
#include "modeling/profiles.h"

namespace vorel::modeling {
namespace {

using builders::FaceCreationError;
using geometry::dim3::Frame;

TEST(AnnulusWith, CommitsTheRingAloneInAFreshModel) {
    const auto ring = annulus_with(Frame::from_xy({0, 0, 5}, {0, 1, 0}, {-1, 0, 0}), 2.0, 1.0);
    ASSERT_TRUE(ring.has_value()) << ring.error().display();
    EXPECT_FALSE(ring->model.has_active_transaction());
    EXPECT_TRUE(ring->model.contains(ring->key));
    EXPECT_EQ(ring->model.faces().size(), 1u);
    // Each circle gives one vertex and one edge, and the third edge is the bridge between them,
    // which keeps the ring a single 2-cell.
    model::fixtures::expect_valid_with_cells(ring->model.topology(), {2, 3, 1, 1});
}

// The inner radius of 1.5 exceeds the outer one of 1.0. The error must carry both numbers as
// passed and in the same order, so exact equality is enough.
TEST(AnnulusWith, ReturnsTheBuildersErrorUnchanged) {
    const auto ring = annulus_with(Frame::xyz(), 1.0, 1.5);
    ASSERT_FALSE(ring.has_value());
    EXPECT_EQ(ring.error(), FaceCreationError(FaceCreationError::InvalidAnnulusRadii{1.0, 1.5}));
}

}  // namespace
}  // namespace vorel::modeling

namespace vorel::modeling {
namespace {

using builders::FaceCreationError;
using geometry::Point3;
using geometry::dim3::Frame;

TEST(FaceConstructors, CommitEachFaceAloneInAFreshModel) {
    const std::vector<Point3> triangle{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    // The hole lies strictly inside the triangle, whose long side is x / 2 + y = 1: its corners
    // give 0.3, 0.5 and 0.5. Moving a corner onto that line would turn this row into a refusal.
    const std::vector<std::vector<Point3>> holes{{{0.2, 0.2, 0}, {0.6, 0.2, 0}, {0.2, 0.4, 0}}};
    struct Row {
        const char* name;
        std::expected<FaceShape, FaceCreationError> face;
        std::array<std::size_t, 4> cells;
    };
    // The triangle with a hole has 3 + 3 corners and 3 + 3 sides plus one bridge, hence 6 and 7.
    // The disc is one circle closed at one vertex.
    const Row rows[] = {
        {"rectangle", rectangle_with(Frame::xyz(), 2.0, 1.0), {4, 4, 1, 1}},
        {"polygon", polygon_with(triangle), {3, 3, 1, 1}},
        {"polygon with a hole", polygon_with_holes_with(Frame::xyz(), triangle, holes), {6, 7, 1, 1}},
        {"disc", circle_with(Frame::xyz(), 1.0), {1, 1, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.face.has_value()) << row.face.error().display();
        EXPECT_FALSE(row.face->model.has_active_transaction());
        EXPECT_TRUE(row.face->model.contains(row.face->key));
        model::fixtures::expect_valid_with_cells(row.face->model.topology(), row.cells);
    }
}

// The texts name the stage that failed. A zero width or two equal corners in a row give a side of
// no length and fail in the profile, while a zero radius fails earlier, at the boundary edge.
TEST(FaceConstructors, ReportTheBuildersErrors) {
    const std::vector<Point3> two{{0, 0, 0}, {1, 0, 0}};
    const std::vector<Point3> repeated{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Row {
        const char* name;
        std::expected<FaceShape, FaceCreationError> face;
        const char* text;
    };
    const Row rows[] = {
        {"flat rectangle", rectangle_with(Frame::xyz(), 0.0, 1.0), "failed to create face profile"},
        {"two points", polygon_with(two), "polygon needs at least 3 points, got 2"},
        {"repeated corner", polygon_with(repeated), "failed to create face profile"},
        {"zero radius", circle_with(Frame::xyz(), 0.0), "failed to create face boundary edge"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.face.has_value());
        EXPECT_EQ(row.face.error().display(), row.text);
    }
}

TEST(FaceConstructors, RefuseLoopsThatDoNotBoundTheRegionTheyDescribe) {
    using Loop = std::vector<Point3>;
    // A square from 0 to 4 and a hole from 1 to 2 within it, shared by the rows. On their own they
    // would make a valid face, so each refusal comes from the loop a row adds or puts in the
    // hole's place.
    const Loop outer{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const Loop hole{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
    struct Row {
        const char* name;
        std::expected<FaceShape, FaceCreationError> face;
        const char* text;
    };
    // Touching counts as crossing: corner (1, 0) of the second polygon lies on its first side, and
    // corner (4, 1) of the touching hole lies on the side x = 4. Holes are numbered from 0 in the
    // order given, and a clash between two equal holes is reported on the later one. A hole drawn
    // around the outer loop crosses nothing, yet counts as outside it because its corners are.
    const Row rows[] = {
        {"bow-tie polygon", polygon_with(Loop{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}),
         "the outer loop crosses or touches itself"},
        {"polygon touching itself at a corner",
         polygon_with(Loop{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0, 0}, {0, 2, 0}}),
         "the outer loop crosses or touches itself"},
        {"polygon folding back along a side", polygon_with(Loop{{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
         "the outer loop crosses or touches itself"},
        {"hole across the outer loop",
         polygon_with_holes_with(Frame::xyz(), outer,
                                 std::vector<Loop>{Loop{{3, 1, 0}, {5, 1, 0}, {5, 2, 0}, {3, 2, 0}}}),
         "hole 0 crosses or touches the outer loop"},
        {"hole touching the outer loop",
         polygon_with_holes_with(Frame::xyz(), outer, std::vector<Loop>{Loop{{4, 1, 0}, {3, 2, 0}, {3, 1, 0}}}),
         "hole 0 crosses or touches the outer loop"},
        {"same hole twice", polygon_with_holes_with(Frame::xyz(), outer, std::vector<Loop>{hole, hole}),
         "hole 1 crosses or touches hole 0"},
        {"hole outside",
         polygon_with_holes_with(Frame::xyz(), outer, std::vector<Loop>{Loop{{5, 5, 0}, {6, 5, 0}, {6, 6, 0}}}),
         "hole 0 lies outside the outer loop"},
        {"hole around the outer loop",
         polygon_with_holes_with(Frame::xyz(), outer,
                                 std::vector<Loop>{Loop{{-1, -1, 0}, {5, -1, 0}, {5, 5, 0}, {-1, 5, 0}}}),
         "hole 0 lies outside the outer loop"},
        {"hole inside another hole",
         polygon_with_holes_with(Frame::xyz(), outer,
                                 std::vector<Loop>{Loop{{0.5, 0.5, 0}, {3, 0.5, 0}, {3, 3, 0}, {0.5, 3, 0}}, hole}),
         "hole 1 lies inside hole 0"},
        {"self-crossing hole",
         polygon_with_holes_with(Frame::xyz(), outer,
                                 std::vector<Loop>{Loop{{1, 1, 0}, {2, 2, 0}, {2, 1, 0}, {1, 2, 0}}}),
         "hole 0 crosses or touches itself"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.face.has_value());
        // The kind is the same for every row, so the text below is what tells one broken rule from
        // another.
        EXPECT_TRUE(row.face.error().is<FaceCreationError::InvalidRegion>());
        EXPECT_EQ(row.face.error().display(), row.text);
    }
}

// The counterpart of the refusals: loops that come near to breaking a rule without doing so must
// still give a face.
TEST(FaceConstructors, KeepLoopsThatBoundARegion) {
    using Loop = std::vector<Point3>;
    const Loop outer{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    struct Row {
        const char* name;
        std::expected<FaceShape, FaceCreationError> face;
        std::array<std::size_t, 4> cells;
    };
    // The concave polygon is dented at (1, 1) but its sides stay apart. The two holes leave a gap
    // from x = 1.5 to x = 2, and with them the counts are 4 + 3 + 3 = 10 corners and 10 sides plus
    // 2 bridges. A gap of 1e-6 to the side x = 0 is small but does not count as touching.
    const Row rows[] = {
        {"concave polygon", polygon_with(Loop{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}}), {5, 5, 1, 1}},
        {"two holes side by side",
         polygon_with_holes_with(Frame::xyz(), outer,
                                 std::vector<Loop>{Loop{{1, 1, 0}, {1.5, 1, 0}, {1.5, 3, 0}},
                                                   Loop{{2, 1, 0}, {3, 1, 0}, {3, 3, 0}}}),
         {10, 12, 1, 1}},
        {"hole close to the outer loop",
         polygon_with_holes_with(Frame::xyz(), outer, std::vector<Loop>{Loop{{1e-6, 1, 0}, {1, 1, 0}, {1, 2, 0}}}),
         {7, 8, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.face.has_value()) << row.face.error().display();
        model::fixtures::expect_valid_with_cells(row.face->model.topology(), row.cells);
    }
}

}  // namespace
}  // namespace vorel::modeling

namespace vorel::modeling {
namespace {

TEST(FromProfileWith, FacesACopyOfAClosedProfileAndRefusesAnOpenOne) {
    using geometry::Point3;
    // The last point repeats the first, which closes the polyline, so four points give three
    // vertices and three edges.
    const std::vector<Point3> closed{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 0, 0}};
    const auto triangle = polyline_with(closed);
    ASSERT_TRUE(triangle.has_value());
    const auto face = from_profile_with(*triangle);
    ASSERT_TRUE(face.has_value()) << face.error().display();
    EXPECT_EQ(face->model.faces().size(), 1u);
    // The face goes into a copy, so the model that holds the profile must still have no face
    // afterwards.
    EXPECT_EQ(triangle->model.faces().size(), 0u);
    model::fixtures::expect_valid_with_cells(face->model.topology(), {3, 3, 1, 1});

    // The profile of a face copies without the face, so it can bound a new one.
    const auto rectangle = rectangle_with(Frame::xyz(), 2.0, 1.0);
    ASSERT_TRUE(rectangle.has_value());
    // The first profile is dereferenced just below, so an empty collection has to stop the test
    // here.
    ASSERT_EQ(rectangle->model.profiles().size(), 1u);
    // The key is read from the original model but used with its clone, so this relies on a clone
    // keeping the keys of what it copies.
    const model::views::Shape<model::views::ProfileTag> bounding{rectangle->model.clone(),
                                                                 (*rectangle->model.profiles().begin()).first};
    const auto refaced = from_profile_with(bounding);
    ASSERT_TRUE(refaced.has_value()) << refaced.error().display();
    // A count of 2 would mean that the rectangle's own face had been copied along with its
    // profile.
    EXPECT_EQ(refaced->model.faces().size(), 1u);
    model::fixtures::expect_valid_with_cells(refaced->model.topology(), {4, 4, 1, 1});

    // The same corners without the repeated first point: the path does not return to its start and
    // so encloses nothing.
    const std::vector<Point3> open{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    const auto path = polyline_with(open);
    ASSERT_TRUE(path.has_value());
    const auto refused = from_profile_with(*path);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is<builders::FaceCreationError::OpenProfile>());
}

}  // namespace
}  // namespace vorel::modeling
