/*
 * Checks how a free edge is joined to the end of an open profile. The edge may run either way:
 * append_orientation picks the end that meets the profile, and append_edge_edit links that end by
 * alpha_1 and closes the profile when the far end reaches its start. The work happens inside an
 * edit session that commits after the links are checked. Refused calls must leave the map and the
 * event count as they were.
 */
#include "builders/profiles/append_edge.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/profiles/polyline.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"

namespace vorel::builders::profiles {
namespace {

using fixtures::EditSession;
using fixtures::walked_points;
using fixtures::free_edge;
using geometry::Point3;
using topology::Dart;
using topology::Dim;

TEST(AppendEdgeEdit, AppendsAnEdgeInTheOrientationThatMeetsTheProfileEnd) {
    struct Case {
        const char* name;
        Point3 start;
        Point3 end;
        bool reversed;
    };
    // The same segment from (1, 0, 0) to (2, 0, 0) is given in both directions, so both rows must
    // walk the same points.
    const std::vector<Case> cases{
        {"start meets the end", {1, 0, 0}, {2, 0, 0}, false},
        {"end meets the end", {2, 0, 0}, {1, 0, 0}, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const std::vector<Point3> points{{0, 0, 0}, {1, 0, 0}};
        const auto profile = add_polyline_edit(session.edit(), points);
        ASSERT_TRUE(profile.has_value());
        const auto edge = free_edge(session.edit(), row.start, row.end);
        const Dart e0 = session.model().edges().get(edge)->dart;
        const auto appended = append_edge_edit(session.edit(), *profile, edge);
        ASSERT_TRUE(appended.has_value()) << appended.error().display();
        EXPECT_EQ(*appended, *profile);
        // Appending works at the far end, so the profile key and its starting dart do not change.
        EXPECT_EQ(session.model().profiles().get(*profile)->dart, Dart{0});
        // `near` is the edge's dart at the join. A reversed edge starts at its far end, so alpha_0
        // is needed to reach the join.
        const Dart near = row.reversed ? session.map().alpha(Dim::Zero, e0) : e0;
        // The single segment uses darts 0 and 1, and dart 1 sits at the profile's end.
        EXPECT_EQ(session.map().alpha(Dim::One, Dart{1}), near);
        EXPECT_EQ(walked_points(session.model(), *profile), (std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
        // The edge's vertex at the join is merged into the profile's.
        session.commit_and_expect_cells({3, 2, 1, 1});
        EXPECT_EQ(session.model().vertices().size(), 3u);
    }
}

TEST(AppendEdgeEdit, AnEdgeWhoseFarEndMeetsTheStartClosesTheProfile) {
    EditSession session;
    const std::vector<Point3> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const auto profile = add_polyline_edit(session.edit(), points);
    ASSERT_TRUE(profile.has_value());
    // This edge starts at the profile's start, so it is appended reversed: e1 meets the end at (1,
    // 1, 0) and e0 is left to meet the start.
    const auto edge = free_edge(session.edit(), {0, 0, 0}, {1, 1, 0});
    const Dart e0 = session.model().edges().get(edge)->dart;
    const Dart e1 = session.map().alpha(Dim::Zero, e0);
    ASSERT_TRUE(append_edge_edit(session.edit(), *profile, edge).has_value());
    // Two segments use darts 0 to 3. Dart 3 is the open end and dart 0 the start, and both gain a
    // partner.
    EXPECT_EQ(session.map().alpha(Dim::One, Dart{3}), e1);
    EXPECT_EQ(session.map().alpha(Dim::One, e0), Dart{0});
    EXPECT_TRUE(model::views::Profile(session.model(), Dart{0}).is_closed());
    session.commit_and_expect_cells({3, 3, 1, 1});
    // The profile's three vertices and the edge's two become three, as both ends of the edge are
    // merged.
    EXPECT_EQ(session.model().vertices().size(), 3u);
}

TEST(AppendEdgeEdit, RefusalsLeaveTheEditUntouched) {
    struct Case {
        const char* name;
        std::vector<Point3> profile;
        bool dead_profile;
        bool dead_edge;
        PolylineError expected;
    };
    const std::vector<Case> cases{
        // The closed profile is reported although the edge key is dead too.
        {"closed profile",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}},
         false,
         true,
         PolylineError::ClosedProfile{Dart{0}}},
        {"gap", {{0, 0, 0}, {1, 0, 0}}, false, false, PolylineError::NonContiguousEdge{{1, 0, 0}, {2, 0, 0}}},
        {"dead profile", {{0, 0, 0}, {1, 0, 0}}, true, false, PolylineError::MissingProfile{{7, 1}}},
        {"dead edge", {{0, 0, 0}, {1, 0, 0}}, false, true, PolylineError::MissingEdge{{7, 1}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        auto profile = add_polyline_edit(session.edit(), row.profile);
        ASSERT_TRUE(profile.has_value());
        // The free edge runs from (2, 0, 0) to (3, 0, 0), so neither end meets a profile ending at
        // (1, 0, 0). The gap error reports that end and the edge's start.
        auto edge = free_edge(session.edit(), {2, 0, 0}, {3, 0, 0});
        // The key is replaced after the profile is built, so the call gets a key that names
        // nothing in an otherwise good model.
        if (row.dead_profile) *profile = {7, 1};
        if (row.dead_edge) edge = {7, 1};
        // The map is copied before the call, since a change that is later undone could still raise
        // the event count; both are compared.
        const auto map_before = session.map();
        const auto events_before = session.event_count();
        const auto result = append_edge_edit(session.edit(), *profile, edge);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.expected);
        EXPECT_EQ(session.map(), map_before);
        EXPECT_EQ(session.event_count(), events_before);
    }
}

TEST(AppendOrientation, TriesTheEdgeStartFirst) {
    const Point3 p{1, 0, 0};
    // Both ends meet the point here, and the start wins. The result lists the joining dart, the
    // far dart and the far point.
    EXPECT_EQ(append_orientation(p, Dart{4}, p, Dart{5}, p), (AppendOrientation{Dart{4}, Dart{5}, p}));
    // A gap of 1e-10 still counts as meeting, while 1e-8 in the last check does not.
    EXPECT_EQ(append_orientation(p, Dart{4}, {2, 0, 0}, Dart{5}, {1, 0, 1e-10}),
              (AppendOrientation{Dart{5}, Dart{4}, {2, 0, 0}}));
    EXPECT_EQ(append_orientation(p, Dart{4}, {2, 0, 0}, Dart{5}, {1, 0, 1e-8}), std::nullopt);
}

}  // namespace
}  // namespace vorel::builders::profiles
