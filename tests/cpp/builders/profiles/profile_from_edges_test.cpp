/*
 * Checks how loose edges are joined into one profile: which edge the chain starts with, which
 * order it takes, which points its vertices keep and which error a bad set gives. Short tables
 * state the results by hand, and long jittered chains are compared with a slow reference that
 * scans the segments directly. Edges are created in segment order before the builder runs, so an
 * index into the segments is also an index into the keys. The origin of a built profile is checked
 * against those keys in chain order.
 */
#include "builders/profiles/profile_from_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <expected>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/profiles/polyline.h"
#include "builders/profiles/profile_points.h"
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

// The keys come back in segment order, one for each segment. Callers rely on this to turn chain
// indices into the edge keys expected as sources.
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
    // The two open chains have four free ends, which already rules out a single chain. In the two
    // closed loops each point is shared by exactly two ends, so no free end gives them away; only
    // the edges left over after going round one loop do.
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
        // Counted after the edges are made, so that events from building the input are not charged
        // to the refused call.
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
    // A live key comes first, so the error must name the dead one and not simply the first key
    // given.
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
    // An open chain starts at a free end, a closed one at the start of the first given edge. For
    // the closed square that is (1, 1, 0): edge 0 leads to (0, 1, 0), edge 2 to (0, 0, 0), edge 1
    // to (1, 0, 0), and edge 3 returns to the start, giving the order 0, 2, 1, 3.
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
        // Joined ends share a vertex, so n edges leave n + 1 vertices in an open chain and n in a
        // closed one.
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
    // The edge's own dart sits at its start, (0, 0, 0). Alpha 0 crosses to the other end, (2, 0,
    // 0), which is the dart the chain tries to sew to the next edge.
    const Dart first_end = session.map().alpha(topology::Dim::Zero, session.model().edges().get(first)->dart);
    const std::vector<EdgeKey> given{first, taken};
    const auto result = add_profile_from_edges_edit(session.edit(), given);
    ASSERT_FALSE(result.has_value());
    // The polyline's two edges use darts 0 to 3, and Dart{2} is the second edge's dart at (2, 0,
    // 0), already linked to the first edge. The error lists the darts in chain order, the earlier
    // edge's first.
    EXPECT_EQ(result.error(), PolylineError(PolylineError::SewFailed{topology::Dim::One, first_end, Dart{2}}));
}

// The chain of `segments` found by the plain scans of the profile builders'
// rules: indices in chain order and the start point.
struct ReferenceChain {
    std::vector<std::size_t> order;
    Point3 start;
};

// Counts segment ends, not segments, and includes the end being asked about. For a point taken
// from the list, 1 therefore means a free end, 2 a joint and more than 2 a branch.
std::size_t reference_count(const std::vector<Segment>& segments, const Point3& point) {
    std::size_t count = 0;
    for (const auto& [start, end] : segments)
        count += (coincide(start, point) ? 1 : 0) + (coincide(end, point) ? 1 : 0);
    return count;
}

// Counts the ends at each point first, then walks from the first free end, or from the first
// segment's start if there is none. Each end is compared with all others, so the cost grows with
// the square of the number of segments, in exchange for rules that can be read off directly.
std::expected<ReferenceChain, PolylineError> reference_chain(const std::vector<Segment>& segments) {
    std::optional<Point3> first_free;
    std::size_t free_ends = 0;
    for (const auto& [start, end] : segments) {
        for (const Point3& point : {start, end}) {
            const std::size_t count = reference_count(segments, point);
            // Returning inside the scan makes record order, start before end, decide which branch
            // point is reported, and with which of its slightly different coordinates.
            if (count > 2) return std::unexpected(PolylineError::NonManifoldEdgeConnection{point});
            if (count == 1 && free_ends++ == 0) first_free = point;
        }
    }
    // Two free ends do not prove a single chain: an open chain beside a closed loop also has two.
    // That case, like several closed loops, passes here and is caught when the walk gets stuck.
    if (first_free && free_ends != 2) return std::unexpected(PolylineError::DisconnectedEdges{});
    // The list must not be empty: the argument of value_or is evaluated even when a free end was
    // found, so front() is called in each case.
    ReferenceChain chain{{}, first_free.value_or(segments.front().first)};
    std::vector<std::size_t> remaining(segments.size());
    for (std::size_t i = 0; i < remaining.size(); ++i) remaining[i] = i;
    Point3 current = chain.start;
    while (!remaining.empty()) {
        const auto found = std::ranges::find_if(remaining, [&](std::size_t i) {
            return coincide(segments[i].first, current) || coincide(segments[i].second, current);
        });
        if (found == remaining.end()) return std::unexpected(PolylineError::DisconnectedEdges{});
        // The index has to be read before the last entry overwrites its slot. That reorders the
        // remaining entries, but after the first step at most one of them touches the current
        // point, so the choice does not depend on their order. On the first step of a closed chain
        // two segments touch the start, and the untouched order picks segment 0.
        const std::size_t taken = *found;
        *found = remaining.back();
        remaining.pop_back();
        // Leaves the segment by the end opposite to the one it was entered by, so segments may be
        // given in either direction.
        current = coincide(segments[taken].first, current) ? segments[taken].second : segments[taken].first;
        chain.order.push_back(taken);
    }
    return chain;
}

// The vertex points met along `chain`, the start's merged vertex not
// repeated when the chain closes.
std::vector<Point3> reference_walk(const std::vector<Segment>& segments, const ReferenceChain& chain, bool closed) {
    std::vector<Point3> points{chain.start};
    for (const std::size_t i : chain.order) {
        const auto& [start, end] = segments[i];
        // Adds the far end exactly as this segment stores it. At each joint the walk thus keeps
        // the copy held by the earlier segment of the chain, not the one held by the next.
        points.push_back(coincide(start, points.back()) ? end : start);
    }
    // The last point added lies on the start again, within the coincidence distance; the start's
    // own copy is the one that stays.
    if (closed) points.pop_back();
    return points;
}

// `count` segments joining consecutive points of a circle (closed) or of an
// arc of it, with every point moved by less than the coincidence distance,
// the moves alternating across the grid lines of four times that distance.
std::vector<Segment> jittered_ring(std::size_t count, bool closed, std::mt19937& random) {
    // Two moved copies of a point stay within 9.9e-10 of each other.
    std::uniform_real_distribution<double> jitter(-3.5e-10, 3.5e-10);
    std::vector<Point3> points;
    // A closed ring reuses its first corner for the last segment, while an open arc needs one
    // corner more than it has segments.
    const std::size_t corners = closed ? count : count + 1;
    for (std::size_t i = 0; i < corners; ++i) {
        // The full range is 1.9 pi and not 2 pi, so the ends of an open arc, at angles 0 and 1.9
        // pi, stay well apart and cannot close by accident.
        const double angle = 1.9 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count);
        // Snapped to multiples of 4e-9, so that the jitter straddles grid lines.
        points.push_back({std::round(std::cos(angle) / 4e-9) * 4e-9, std::round(std::sin(angle) / 4e-9) * 4e-9,
                          static_cast<double>(i % 3) * 4e-9});
    }
    // Draws new offsets on each call, so the two segments meeting at a corner hold different
    // copies of it. Only x and y move.
    const auto moved = [&](const Point3& p) { return Point3{p.x + jitter(random), p.y + jitter(random), p.z}; };
    std::vector<Segment> segments;
    // The modulo wraps only for a closed ring; with count + 1 corners, i + 1 stays in range by
    // itself.
    for (std::size_t i = 0; i < count; ++i) segments.emplace_back(moved(points[i]), moved(points[(i + 1) % corners]));
    return segments;
}

// The segments in a seeded random order, about half of them reversed.
std::vector<Segment> shuffled(std::vector<Segment> segments, std::mt19937& random) {
    std::ranges::shuffle(segments, random);
    for (auto& segment : segments) {
        if (random() % 2 == 0) std::swap(segment.first, segment.second);
    }
    return segments;
}

TEST(AddProfileFromEdgesEdit, ChainsShuffledLongChainsAsThePlainScansDo) {
    struct Case {
        const char* name;
        std::size_t count;
        bool closed;
        // Extra segments that break the chain, added before shuffling.
        std::vector<Segment> extra;
        // Whether a third edge leaves the middle corner of the chain.
        bool branch = false;
    };
    // The second extra row does not break anything: its segment starts at (1, 0, 0), the corner at
    // angle 0, and so lengthens the open chain to 81 edges. The branch rows put three ends at one
    // corner. The stray edge supplies the only two free ends, so the walk uses it up and then
    // finds the ring left over. The second chain raises the free ends to four.
    const std::vector<Case> cases{
        {"open", 80, false, {}},
        {"closed", 80, true, {}},
        {"open extended at its first corner", 80, false, {{{1, 0, 0}, {2, 2, 2}}}},
        {"open with a branch", 80, false, {}, true},
        {"closed with a branch", 80, true, {}, true},
        {"closed with a stray edge", 80, true, {{{5, 5, 5}, {6, 5, 5}}}},
        {"open with a second chain", 80, false, {{{5, 5, 5}, {6, 5, 5}}, {{6, 5, 5}, {7, 5, 5}}}},
    };
    for (const auto& row : cases) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(row.name) + ", seed " + std::to_string(seed));
            // The standard does not fix the exact output of the distribution or the shuffle, so a
            // seed may give other segments with another library. The test holds regardless,
            // because the expectation is computed from the same segments.
            std::mt19937 random(seed);
            auto segments = jittered_ring(row.count, row.closed, random);
            segments.insert(segments.end(), row.extra.begin(), row.extra.end());
            // Must come before the shuffle, while index count / 2 = 40 still refers to the middle
            // corner of the ring.
            if (row.branch) segments.emplace_back(segments[row.count / 2].first, Point3{2, 2, 2});
            segments = shuffled(std::move(segments), random);
            const auto expected = reference_chain(segments);
            EditSession session;
            const auto keys = add_edges(session, segments);
            const auto profile = add_profile_from_edges_edit(session.edit(), keys);
            if (!expected) {
                ASSERT_FALSE(profile.has_value());
                // For a branch this compares the reported point too, so the builder must scan the
                // ends in the same order as the reference.
                EXPECT_EQ(profile.error(), expected.error());
                continue;
            }
            ASSERT_TRUE(profile.has_value()) << profile.error().display();
            std::vector<EditKey> sources;
            for (std::size_t i : expected->order) sources.emplace_back(keys[i]);
            EXPECT_EQ(session.origin_of(*profile), EditOrigin::from_many(sources));
            // As the copies of a corner differ, this also checks which one the merged vertex
            // keeps: that of the edge reached first in the chain.
            EXPECT_EQ(walked_points(session.model(), *profile), reference_walk(segments, *expected, row.closed));
            const std::size_t n = segments.size();
            session.commit_and_expect_cells({row.closed ? n : n + 1, n, 1, 1});
        }
    }
}

TEST(AddProfileFromEdgesEdit, NamesTheFirstEndInRecordOrderWhereThreeMeet) {
    // Two branch points; the one met first in record order is named, and the
    // ends within the coincidence distance of it count as the same point.
    const std::vector<Segment> segments{
        {{0, 0, 0}, {1, 0, 0}},     {{3, 0, 0}, {2, 0, 0}},     {{1, 0, 0}, {2, 0, 0}},
        {{2, 5e-10, 0}, {2, 1, 0}}, {{1, 1, 0}, {1, 3e-10, 0}},
    };
    EditSession session;
    const auto keys = add_edges(session, segments);
    const auto result = add_profile_from_edges_edit(session.edit(), keys);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), PolylineError(PolylineError::NonManifoldEdgeConnection{{1, 0, 0}}));
    // Runs the reference on the same input, which ties its reporting order to a result written out
    // by hand.
    EXPECT_EQ(reference_chain(segments).error(), result.error());
}

}  // namespace
}  // namespace vorel::builders::profiles
