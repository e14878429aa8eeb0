/*
 * Lofts between square sections held by shared handles, and checks the binding calls around the
 * modeling code. Helpers build each square in a model of its own and wrap it as a face or profile
 * handle. The calls copy these sections into a result model, so the tests serialize the inputs
 * before and after to show that they did not change. Error order, record counts and a volume are
 * checked as well.
 */
#include "binding_common/lofts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding_common/shared_model.h"
#include "geometry/dim3/frame.h"
#include "measure/solid_properties.h"
#include "model/model_json.h"
#include "model/views/solid.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "topology/edit/edit_key.h"

namespace vorel::binding_common::modeling {
namespace {

using geometry::Point3;

// Centres the square on the z axis and lists its corners counter-clockwise seen from above. For
// side 2 at z 0, h is 1 and the corners run from (-1, -1, 0) to (-1, 1, 0).
std::vector<Point3> square_points(double side, double z) {
    const double h = side / 2.0;
    return {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
}

SharedFace face_handle(const std::vector<Point3>& points) {
    auto shape = vorel::modeling::polygon_with(points);
    EXPECT_TRUE(shape.has_value());
    const auto model = SharedModel::make(std::move(shape->model));
    // The view has to be made on the shared model, after the shape's model was moved into it. The
    // key is a separate member of the shape and is still valid after that move.
    return SharedFace::from_view(model, model::views::Face(*model, shape->key, false));
}

SharedProfile profile_handle(const std::vector<Point3>& points) {
    auto shape = vorel::modeling::polygon_profile_with(points);
    EXPECT_TRUE(shape.has_value());
    // The dart is read before the move in the next line, since the profile record goes away with
    // the model.
    const auto dart = shape->model.profiles().get(shape->key)->dart;
    return SharedProfile{SharedModel::make(std::move(shape->model)), shape->key, dart};
}

TEST(BindingLofts, AnInvalidSectionIsReportedBeforeTheDegree) {
    const SharedFace good = face_handle(square_points(1, 0));
    SharedFace stale = face_handle(square_points(1, 1));
    stale.key.version += 7;
    const std::vector<SharedFace> faces{good, stale};
    // Both arguments are bad here, a stale second section and degree 0, so the error shows which
    // check comes first.
    const auto lofted = loft_faces(faces, 0);
    ASSERT_FALSE(lofted.has_value());
    EXPECT_TRUE(lofted.error().is<ExploreError>());
    // The stale handle's own view gives the expected text, so the loft has to pass that error on
    // unchanged.
    EXPECT_EQ(lofted.error().display(), stale.view().error().display());

    const std::vector<SharedFace> valid{good, face_handle(square_points(1, 1))};
    const auto zero = loft_faces(valid, 0);
    ASSERT_FALSE(zero.has_value());
    EXPECT_EQ(zero.error().display(), "NURBS degree must be >= 1");
}

TEST(BindingLofts, TheSheetDescendsFromTheCopiedProfilesAndInputsStayAsTheyWere) {
    const std::vector<SharedProfile> sections{profile_handle(square_points(2, 0)), profile_handle(square_points(1, 1))};
    std::vector<std::string> before;
    // Whole models are compared as JSON text, which catches changes that counts of cells or
    // records would miss.
    for (const auto& s : sections) before.push_back(*model::serialize_model(*s.model));
    const auto sheet = loft_profiles(sections, std::nullopt);
    ASSERT_TRUE(sheet.has_value()) << sheet.error().display();
    EXPECT_TRUE(sheet->model.sheets().contains(sheet->key));
    // The two copied wires and the four walls.
    EXPECT_EQ(sheet->model.profiles().size(), 2u + 4u);
    EXPECT_EQ(sheet->model.faces().size(), 4u);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(*model::serialize_model(*sections[i].model), before[i]);
    }
}

TEST(BindingLofts, TheSameFaceTwiceLoftsFromTwoCopies) {
    const SharedFace square = face_handle(square_points(1, 0));
    const std::string before = *model::serialize_model(*square.model);
    const std::vector<SharedFace> twice{square, square};
    // Two sections at the same height enclose no volume, so the test accepts success or an error
    // value and forbids just an exception. The cast discards the result on purpose.
    EXPECT_NO_THROW(static_cast<void>(loft_faces(twice, std::nullopt)));
    EXPECT_EQ(*model::serialize_model(*square.model), before);

    const std::vector<SharedFace> box{square, face_handle(square_points(1, 1))};
    const auto solid = loft_faces(box, std::nullopt);
    ASSERT_TRUE(solid.has_value()) << solid.error().display();
    const auto volume =
        measure::solid_volume_properties(solid->model,
                                         model::views::Solid(solid->model, solid->key,
                                                             solid->model.solids().get(solid->key)->outer_shell));
    ASSERT_TRUE(volume.has_value());
    // A unit square at z 0 joined to an equal one at z 1 gives a cube of side 1, hence volume 1.
    EXPECT_NEAR(volume->amount, 1.0, 1e-9);
}

}  // namespace
}  // namespace vorel::binding_common::modeling
