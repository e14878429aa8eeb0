#include "builders/profiles/profile_from_edges.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/profiles/polyline.h"
#include "model/views/edge.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"

namespace vorel::builders::profiles {
namespace {

using fixtures::EditSession;
using fixtures::walked_points;
using fixtures::free_edge;
using geometry::Point3;
using model::edit::EditOrigin;
using topology::Dart;
using topology::EdgeKey;
using topology::edit::EditKey;

using Segment = std::pair<Point3, Point3>;

std::vector<EdgeKey> add_edges(EditSession& session, const std::vector<Segment>& segments) {
    std::vector<EdgeKey> keys;
    for (const auto& [start, end] : segments) keys.push_back(free_edge(session.edit(), start, end));
    return keys;
}

TEST(AddProfileFromEdgesEdit, RefusesEdgesThatDoNotFormOneChain) {
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        PolylineError expected;
    };
    const std::vector<Case> cases{
        {"three edges at one point",
         {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 0}}},
         PolylineError::NonManifoldEdgeConnection{{0, 0, 0}}},
        {"two open chains", {{{0, 0, 0}, {1, 0, 0}}, {{5, 0, 0}, {6, 0, 0}}}, PolylineError::DisconnectedEdges{}},
        {"two closed loops",
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}, {{5, 0, 0}, {6, 0, 0}}, {{6, 0, 0}, {5, 0, 0}}},
         PolylineError::DisconnectedEdges{}},
        {"no edge", {}, PolylineError::EmptyPolyline{}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto keys = add_edges(session, row.segments);
        const auto events_before = session.event_count();
        const auto result = add_profile_from_edges_edit(session.edit(), keys);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.expected);
        EXPECT_EQ(session.event_count(), events_before);
    }
}

TEST(AddProfileFromEdgesEdit, RefusesADeadEdgeKey) {
    EditSession session;
    const auto keys = add_edges(session, {{{0, 0, 0}, {1, 0, 0}}});
    const std::vector<EdgeKey> given{keys[0], EdgeKey{9, 1}};
    EXPECT_EQ(add_profile_from_edges_edit(session.edit(), given).error(),
              PolylineError(PolylineError::MissingEdge{{9, 1}}));
}

TEST(AddProfileFromEdgesEdit, ChainsEdgesGivenOutOfOrderInWalkOrder) {
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        // Indices of the given edges in chain order.
        std::vector<std::size_t> chain;
        std::vector<Point3> walk;
        bool closed;
    };
    const std::vector<Case> cases{
        {"one edge", {{{0, 0, 0}, {1, 0, 0}}}, {0}, {{0, 0, 0}, {1, 0, 0}}, false},
        {"open, mixed orientations",
         {{{2, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
         // The first free end in record order is the second edge's end.
         {1, 0, 2},
         {{3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}},
         false},
        {"open, starting against the first edge",
         {{{1, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
         {0, 1},
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
         false},
        {"closed square",
         {{{1, 1, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
         {0, 2, 1, 3},
         {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
         true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto keys = add_edges(session, row.segments);
        const auto profile = add_profile_from_edges_edit(session.edit(), keys);
        ASSERT_TRUE(profile.has_value()) << profile.error().display();
        std::vector<EditKey> sources;
        for (std::size_t i : row.chain) sources.emplace_back(keys[i]);
        EXPECT_EQ(session.origin_of(*profile), EditOrigin::from_many(sources));
        EXPECT_EQ(walked_points(session.model(), *profile), row.walk);
        const Dart seed = session.model().profiles().get(*profile)->dart;
        EXPECT_EQ(model::views::Profile(session.model(), seed).is_closed(), row.closed);
        const std::size_t n = row.segments.size();
        session.commit_and_expect_cells({row.closed ? n : n + 1, n, 1, 1});
        EXPECT_EQ(session.model().vertices().size(), row.closed ? n : n + 1);
    }
}

TEST(AddProfileFromEdgesEdit, AFailedSewIsReportedAsSewFailed) {
    EditSession session;
    // The edge from (2, 0, 0) already continues a polyline there, so its dart
    // at that end is not free to join the chain.
    const std::vector<Point3> points{{3, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    ASSERT_TRUE(add_polyline_edit(session.edit(), points).has_value());
    const auto taken = model::views::Profile(session.model(), Dart{0}).edges()[1].core().key();
    const auto first = free_edge(session.edit(), {0, 0, 0}, {2, 0, 0});
    const Dart first_end = session.map().alpha(topology::Dim::Zero, session.model().edges().get(first)->dart);
    const std::vector<EdgeKey> given{first, taken};
    const auto result = add_profile_from_edges_edit(session.edit(), given);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), PolylineError(PolylineError::SewFailed{topology::Dim::One, first_end, Dart{2}}));
}

}  // namespace
}  // namespace vorel::builders::profiles
