/*
 * Checks the builders that make profiles, the chains of edges that lofts and faces start from.
 * Profiles are built from points, from a frame and sizes, from loose edges, or by extending an
 * existing chain. The tests look at whether the chain is closed, how many edges it has and whether
 * its topology is valid. Failures come back as error values, and several tests pin down which
 * error is reported and what it carries.
 */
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

// Zero points and one point are both refused with the same error, since neither yields an edge.
TEST(PolylineWith, RefusesFewerThanTwoPointsAndLeavesNoModel) {
    for (const auto& points : {std::vector<Point3>{}, std::vector<Point3>{{1, 2, 3}}}) {
        SCOPED_TRACE(points.size());
        const auto profile = polyline_with(points);
        ASSERT_FALSE(profile.has_value());
        EXPECT_EQ(profile.error(), PolylineError(PolylineError::EmptyPolyline{}));
    }
}

// The last point lies 1e-10 above the first, which counts as the same place. It closes the chain
// instead of adding a vertex, so five points give 4 edges and 4 vertices.
TEST(PolylineWith, ClosesWhenTheLastPointReturnsToTheFirst) {
    const std::vector<Point3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1e-10}};
    const auto profile = polyline_with(square);
    ASSERT_TRUE(profile.has_value());
    const auto& model = profile->model;
    EXPECT_TRUE(model::views::Profile(model, model.profiles().get(profile->key)->dart).is_closed());
    EXPECT_EQ(model.edges().size(), 4u);
    // The builder must have finished its own transaction, or the caller would receive a model
    // still in the middle of a change.
    EXPECT_FALSE(model.has_active_transaction());
    model::fixtures::expect_valid_with_cells(model.topology(), {4, 4, 1, 1});
}

TEST(IntoProfile, ChainsTheOneEdgeIntoANewProfile) {
    auto arc = arc_with(geometry::dim3::Frame::xyz(), 2.0, 0.0, 1.0);
    ASSERT_TRUE(arc.has_value());
    // The key, the profile count and the revision are read first because the arc is moved into the
    // call below.
    const auto edge = arc->key;
    const auto profiles_before = arc->model.profiles().size();
    const auto revision = arc->model.revision();
    // The result is a plain shape, with no error case to check.
    const auto profile = into_profile(std::move(*arc));
    const auto& model = profile.model;
    EXPECT_EQ(model.profiles().size(), profiles_before + 1);
    // Going up by exactly one shows that the profile is added as a single change to the same
    // model, and the edge keeps its key.
    EXPECT_EQ(model.revision(), revision + 1);
    const auto walked = model::views::Profile(model, model.profiles().get(profile.key)->dart).edges();
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].core().key(), edge);
    model::fixtures::expect_valid_with_cells(model.topology(), {2, 1, 1, 1});
}

// A profile view is entered through a dart, so the shape's key is first resolved to the dart
// stored with that profile.
model::views::Profile profile_view(const model::views::Shape<model::views::ProfileTag>& shape) {
    return model::views::Profile(shape.model, shape.model.profiles().get(shape.key)->dart);
}

TEST(RectangleWith, StartsAtTheFrameOriginAndRefusesBadSizesXFirst) {
    const auto rectangle = rectangle_profile_with(geometry::dim3::Frame::xyz(), 2.0, 1.0);
    ASSERT_TRUE(rectangle.has_value()) << rectangle.error().display();
    EXPECT_TRUE(profile_view(*rectangle).is_closed());
    EXPECT_EQ(rectangle->model.edges().size(), 4u);
    model::fixtures::expect_valid_with_cells(rectangle->model.topology(), {4, 4, 1, 1});

    // Both sizes are bad here, -1 and 0, so the message also shows that x is checked before y.
    const auto refused = rectangle_profile_with(geometry::dim3::Frame::xyz(), -1.0, 0.0);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(), "rectangle x size must be greater than 0, got -1");
}

// Unlike a polyline, a polygon closes without repeating its first point: 3 points give 3 edges.
TEST(PolygonWith, ClosesThroughEveryPointAndNeedsThree) {
    const std::vector<Point3> triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const auto polygon = polygon_profile_with(triangle);
    ASSERT_TRUE(polygon.has_value()) << polygon.error().display();
    EXPECT_TRUE(profile_view(*polygon).is_closed());
    EXPECT_EQ(profile_view(*polygon).edges().size(), 3u);
    model::fixtures::expect_valid_with_cells(polygon->model.topology(), {3, 3, 1, 1});

    // Two points are enough for a polyline but not for a polygon, and the error carries the number
    // of points it was given.
    const std::vector<Point3> two(triangle.begin(), triangle.begin() + 2);
    const auto refused = polygon_profile_with(two);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), PolylineError(PolylineError::InvalidPolygon{2}));
}

TEST(ProfileFromEdgesWith, ChainsCopiesOfEdgesFromSeparateModels) {
    std::vector<model::views::Shape<model::views::EdgeTag>> edges;
    // The edges are listed out of order: the first runs from x = 1 to 2 and the second from 0 to
    // 1, so the second ends where the first starts. Only the first pair spells out its type, which
    // the list then uses for the other.
    for (const auto& [start, end] : {std::pair<Point3, Point3>{{1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}}) {
        auto line = line_with(start, end);
        ASSERT_TRUE(line.has_value());
        edges.push_back(std::move(*line));
    }
    const auto profile = profile_from_edges_with(edges);
    ASSERT_TRUE(profile.has_value()) << profile.error().display();
    EXPECT_FALSE(profile_view(*profile).is_closed());
    EXPECT_EQ(profile_view(*profile).edges().size(), 2u);
    // The source model still has no profile, so chaining worked on a copy of the edge.
    EXPECT_EQ(edges[0].model.profiles().size(), 0u);
    EXPECT_FALSE(profile->model.has_active_transaction());
    // Two edges of two vertices each would have 4; the 3 counted here show that the shared point
    // (1, 0, 0) was merged.
    model::fixtures::expect_valid_with_cells(profile->model.topology(), {3, 2, 1, 1});

    const auto none = profile_from_edges_with({});
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error(), PolylineError(PolylineError::EmptyPolyline{}));
}

// The corner ends at (1, 1, 0). The new edge may start there, end there and be walked backwards,
// or run from there to the chain's start at (0, 0, 0) and close it.
TEST(AppendedWith, ExtendsTheOpenEndEitherWayRoundAndClosesOnTheStart) {
    const std::vector<Point3> corner{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    struct Row {
        const char* name;
        Point3 start;
        Point3 end;
        bool closed;
    };
    const Row rows[] = {
        {"along", {1, 1, 0}, {0, 1, 0}, false},
        {"reversed", {0, 1, 0}, {1, 1, 0}, false},
        {"closing", {1, 1, 0}, {0, 0, 0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto profile = polyline_with(corner);
        auto edge = line_with(row.start, row.end);
        ASSERT_TRUE(profile.has_value() && edge.has_value());
        const auto longer = appended_with(std::move(*profile), *edge);
        ASSERT_TRUE(longer.has_value()) << longer.error().display();
        EXPECT_EQ(profile_view(*longer).is_closed(), row.closed);
        EXPECT_EQ(profile_view(*longer).edges().size(), 3u);
        // All rows end with 3 edges. An open chain of 3 has 4 vertices, while the closing edge
        // reuses the first one and leaves 3.
        model::fixtures::expect_valid_with_cells(longer->model.topology(), {row.closed ? 3u : 4u, 3, 1, 1});
    }
}

TEST(AppendedWith, RefusesAClosedProfileBeforeAnyChange) {
    auto square = rectangle_profile_with(geometry::dim3::Frame::xyz(), 1.0, 1.0);
    auto edge = line_with({0, 0, 0}, {0, -1, 0});
    ASSERT_TRUE(square.has_value() && edge.has_value());
    // The error names the dart of the refused profile, which has to be read before the shape is
    // moved into the call.
    const auto dart = square->model.profiles().get(square->key)->dart;
    const auto refused = appended_with(std::move(*square), *edge);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), PolylineError(PolylineError::ClosedProfile{dart}));
}

}  // namespace
}  // namespace vorel::modeling
