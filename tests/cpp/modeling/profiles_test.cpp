#include "modeling/profiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/model_fixtures.h"
#include "model/views/edge.h"
#include "model/views/profile.h"
#include "modeling/edges.h"

namespace vorel::modeling {
namespace {

using builders::PolylineError;
using geometry::Point3;

TEST(PolylineWith, RefusesFewerThanTwoPointsAndLeavesNoModel) {
    for (const auto& points : {std::vector<Point3>{}, std::vector<Point3>{{1, 2, 3}}}) {
        SCOPED_TRACE(points.size());
        const auto profile = polyline_with(points);
        ASSERT_FALSE(profile.has_value());
        EXPECT_EQ(profile.error(), PolylineError(PolylineError::EmptyPolyline{}));
    }
}

TEST(PolylineWith, ClosesWhenTheLastPointReturnsToTheFirst) {
    const std::vector<Point3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1e-10}};
    const auto profile = polyline_with(square);
    ASSERT_TRUE(profile.has_value());
    const auto& model = profile->model;
    EXPECT_TRUE(model::views::Profile(model, model.profiles().get(profile->key)->dart).is_closed());
    EXPECT_EQ(model.edges().size(), 4u);
    EXPECT_FALSE(model.has_active_transaction());
    model::fixtures::expect_valid_with_cells(model.topology(), {4, 4, 1, 1});
}

TEST(IntoProfile, ChainsTheOneEdgeIntoANewProfile) {
    auto arc = arc_with(geometry::dim3::Frame::xyz(), 2.0, 0.0, 1.0);
    ASSERT_TRUE(arc.has_value());
    const auto edge = arc->key;
    const auto profiles_before = arc->model.profiles().size();
    const auto revision = arc->model.revision();
    const auto profile = into_profile(std::move(*arc));
    const auto& model = profile.model;
    EXPECT_EQ(model.profiles().size(), profiles_before + 1);
    EXPECT_EQ(model.revision(), revision + 1);
    const auto walked = model::views::Profile(model, model.profiles().get(profile.key)->dart).edges();
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].core().key(), edge);
    model::fixtures::expect_valid_with_cells(model.topology(), {2, 1, 1, 1});
}

}  // namespace
}  // namespace vorel::modeling
