#include "builders/sweep/sewing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "builders/faces/circle.h"
#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/sweep/wall_fixtures.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/rigid.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::sweep {
namespace {

using builders::fixtures::EditSession;
using fixtures::flat_quad;
using fixtures::source_edge;
using fixtures::straight;
using geometry::Point2;
using geometry::Point3;
using topology::Dart;
using topology::Dim;

std::size_t vertex_merges(EditSession& session) {
    std::size_t merges = 0;
    for (const auto& event : session.model().active_transaction()->events) {
        const auto* merged = event.get_if<topology::edit::MergedEvent>();
        if (merged != nullptr && std::holds_alternative<topology::VertexKey>(merged->removed.value)) ++merges;
    }
    return merges;
}

// Four walls around the point (1, 0, 1): A and B below, C above A, D above
// B. After the seams A-B, A-C and C-D the vertex at the centre is one cell,
// so the seam B-D merges only the pair at its far end.
TEST(SweepSewing, SewsEdgesAndMergesOnlyVerticesNotYetShared) {
    EditSession session;
    const auto source = source_edge(session);
    const WallFace a = flat_quad(session, source, {Point3{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    const WallFace b = flat_quad(session, source, {Point3{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}});
    const WallFace c = flat_quad(session, source, {Point3{0, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}});
    const WallFace d = flat_quad(session, source, {Point3{1, 0, 1}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}});
    auto& edit = session.edit();
    ASSERT_TRUE(sew_edges(edit, a.end_side, b.start_side).has_value());
    EXPECT_EQ(vertex_merges(session), 2u);
    ASSERT_TRUE(sew_edges(edit, a.top, c.bottom).has_value());
    EXPECT_EQ(vertex_merges(session), 4u);
    ASSERT_TRUE(sew_edges(edit, c.end_side, d.start_side).has_value());
    EXPECT_EQ(vertex_merges(session), 6u);
    ASSERT_TRUE(sew_edges(edit, b.top, d.bottom).has_value());
    EXPECT_EQ(vertex_merges(session), 7u);
    const auto& map = session.map();
    EXPECT_EQ(map.alpha(Dim::Two, b.top), d.bottom);
    EXPECT_EQ(map.alpha(Dim::Two, map.alpha(Dim::Zero, b.top)), map.alpha(Dim::Zero, d.bottom));
    // Nine corners of the 2 x 2 grid, twelve edges, the source's cells.
    session.commit_and_expect_cells({2 + 9, 1 + 12, 1 + 4, 1 + 1});
}

// Two tubes of two walls each, the section's two edges running from P to Q
// and back, the upper tube sewn onto the lower one edge by edge: once the
// first edge is sewn, both ends of the second are joined already, so its
// sew merges no vertex.
TEST(SweepSewing, WallsThatAlreadyShareTheirVerticesMergeNone) {
    EditSession session;
    const auto source = source_edge(session);
    const Point3 p{0, 0, 0};
    const Point3 q{1, 0, 0};
    const auto tube = [&](double z0, double z1) {
        const Point3 p0 = p + geometry::Vector3{0, 0, z0};
        const Point3 q0 = q + geometry::Vector3{0, 0, z0};
        const Point3 p1 = p + geometry::Vector3{0, 0, z1};
        const Point3 q1 = q + geometry::Vector3{0, 0, z1};
        const WallFace out = flat_quad(session, source, {p0, q0, q1, p1});
        const WallFace back = flat_quad(session, source, {q0, p0, p1, q1});
        EXPECT_TRUE(sew_edges(session.edit(), out.end_side, back.start_side).has_value());
        EXPECT_TRUE(sew_edges(session.edit(), back.end_side, out.start_side).has_value());
        return std::pair{out, back};
    };
    const auto [lower_out, lower_back] = tube(0, 1);
    const auto [upper_out, upper_back] = tube(1, 2);
    EXPECT_EQ(vertex_merges(session), 8u);
    ASSERT_TRUE(sew_edges(session.edit(), lower_out.top, upper_out.bottom).has_value());
    EXPECT_EQ(vertex_merges(session), 10u);
    ASSERT_TRUE(sew_edges(session.edit(), lower_back.top, upper_back.bottom).has_value());
    EXPECT_EQ(vertex_merges(session), 10u);
    // P and Q on three levels; two sections' edges per level, two sides.
    session.commit_and_expect_cells({2 + 6, 1 + 10, 1 + 4, 1 + 1});
}

TEST(SweepSewing, SewingTheSameDartsAgainFails) {
    EditSession session;
    const auto source = source_edge(session);
    const WallFace a = flat_quad(session, source, {Point3{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    const WallFace b = flat_quad(session, source, {Point3{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}});
    ASSERT_TRUE(sew_edges(session.edit(), a.end_side, b.start_side).has_value());
    const auto again = sew_edges(session.edit(), a.end_side, b.start_side);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), SweepError(SweepError::SewFailed{a.end_side, b.start_side, Dim::Two}));
    EXPECT_EQ(again.error().display(),
              "darts " + a.end_side.debug() + " and " + b.start_side.debug() + " are not sewable in dimension Two");
}

TEST(SweepSewing, DartWithoutEdgeIsRefusedBeforeAnyChange) {
    EditSession session;
    const auto source = source_edge(session);
    const WallFace a = flat_quad(session, source, {Point3{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    const Dart loose = session.edit().add_dart();
    const auto snapshot = session.map();
    for (const auto& [first, second] : {std::pair{loose, a.bottom}, std::pair{a.bottom, loose}}) {
        const auto sewn = sew_edges(session.edit(), first, second);
        ASSERT_FALSE(sewn.has_value());
        EXPECT_EQ(sewn.error(), SweepError(SweepError::DartWithoutEdge{loose}));
    }
    EXPECT_EQ(session.map(), snapshot);
}

// A wall round a disc: one quad swept up from the circle of radius 1,
// its two sides sewn to each other.
WallFace wall_round_disc(EditSession& session, topology::EdgeKey source) {
    namespace nurbs = geometry::dim3::nurbs;
    const geometry::dim3::Curve circle = geometry::dim3::Circle{{geometry::dim3::Frame::xyz()}, 1.0};
    auto bottom = circle.trimmed_native(0.0, 2 * std::numbers::pi);
    auto top = bottom->moved(geometry::Rigid::translation_by({0, 0, 2}));
    std::vector<nurbs::NurbsCurve> sections{*bottom->template get_if<nurbs::NurbsCurve>(),
                                            *top.template get_if<nurbs::NurbsCurve>()};
    auto surface = nurbs::NurbsSurface::skinned(sections, 1);
    EXPECT_TRUE(surface.has_value());
    const Point3 p{1, 0, 0};
    const Point3 q{1, 0, 2};
    auto wall = add_quad_wall(session.edit(), source, std::move(*surface),
                              {sections[0], straight(p, q), sections[1].reversed(), straight(q, p)}, {p, p, q, q},
                              {Point2{0, 0}, Point2{1, 0}, Point2{1, 1}, Point2{0, 1}});
    EXPECT_TRUE(wall.has_value());
    EXPECT_TRUE(sew_edges(session.edit(), wall->end_side, wall->start_side).has_value());
    return *wall;
}

// The owners recorded in the dimension-0 embedding on the vertex cell of
// `dart`.
std::vector<topology::embedding::EntityOwner> point_owners(const model::Model& model, Dart dart) {
    std::vector<topology::embedding::EntityOwner> owners;
    for (const Dart walked : model.topology().cell(dart, Dim::Zero)) {
        const auto found = model.embedding().cells[0].find(walked);
        if (found != model.embedding().cells[0].end()) owners.push_back(found->second);
    }
    return owners;
}

// The wall brings its vertex to the disc's point: the vertex holds it, and
// the record of the cap's edge, which the merge handed to the wall's edge,
// is gone.
TEST(SweepSewing, SewingAVertexlessCapEdgeToAWallLeavesThePointToTheWallVertex) {
    EditSession session;
    const auto source = source_edge(session);
    const auto disc = faces::add_circle_edit(session.edit(), geometry::dim3::Frame::xyz(), 1.0);
    ASSERT_TRUE(disc.has_value());
    const WallFace wall = wall_round_disc(session, source);
    const auto& model = session.model();
    const Dart cap_dart = model::views::Face(model, *disc, false).loops().front().darts().front();
    const std::vector<LoopWalls> walls{{wall}};
    ASSERT_TRUE(sew_cap(session.edit(), *disc, walls, 0, match_tolerance(2.0)).has_value());
    const auto& map = session.map();
    const Dart sewn = map.alpha(Dim::Two, wall.bottom);
    EXPECT_TRUE(sewn == cap_dart || sewn == map.alpha(Dim::Zero, cap_dart));
    EXPECT_TRUE(point_owners(model, wall.bottom).empty());
    EXPECT_TRUE(model.get(model::Cell0{}, map.cell_representative(wall.bottom, Dim::Zero)) != nullptr);
    session.commit_and_expect_cells({2 + 2, 1 + 3, 1 + 2, 1 + 1});
}

// Two discs sewn along their circles: neither side has a vertex, and the
// joined point is recorded once, as the surviving edge's.
TEST(SweepSewing, SewingTwoVertexlessEdgesRecordsThePointOnceForTheSurvivor) {
    EditSession session;
    const auto lower = faces::add_circle_edit(session.edit(), geometry::dim3::Frame::xyz(), 1.0);
    const auto upper = faces::add_circle_edit(session.edit(), geometry::dim3::Frame::xyz(), 1.0);
    ASSERT_TRUE(lower.has_value() && upper.has_value());
    const auto& model = session.model();
    const Dart first = model::views::Face(model, *lower, false).loops().front().darts().front();
    const Dart second = model::views::Face(model, *upper, false).loops().front().darts().front();
    const auto survivor = model.get_key<model::Cell1>(model.topology().cell_representative(first, Dim::One));
    ASSERT_TRUE(survivor.has_value());
    ASSERT_TRUE(sew_edges(session.edit(), first, second).has_value());
    EXPECT_EQ(point_owners(model, first), std::vector{topology::embedding::EntityOwner::edge(*survivor)});
    session.commit_and_expect_cells({1, 1, 2, 1});
}

// A disc's circle closes at one point, so its end points cannot tell its
// two darts apart: the one sewn runs the way the wall's closed edge runs,
// whichever way the cap faces.
TEST(SweepSewing, ClosedCapEdgeIsSewnAlongTheWallsDirection) {
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        EditSession session;
        const auto source = source_edge(session);
        const auto disc = faces::add_circle_edit(session.edit(), geometry::dim3::Frame::xyz(), 1.0);
        ASSERT_TRUE(disc.has_value());
        if (turned) faces::reverse_face_winding_edit(session.edit(), *disc);
        const WallFace wall = wall_round_disc(session, source);
        const std::vector<LoopWalls> walls{{wall}};
        ASSERT_TRUE(sew_cap(session.edit(), *disc, walls, 0, match_tolerance(2.0)).has_value());
        const auto& model = session.model();
        const auto& map = session.map();
        const auto along = [&](Dart d) {
            const auto key = model.get_key<model::Cell1>(map.cell_representative(d, Dim::One));
            const auto piece = model::views::EdgeCore(model, *key, d).trimmed_curve();
            return piece.curve.point_at(piece.interval.at({0.25}).value);
        };
        // Both quarter points lie on the same side of the x axis.
        EXPECT_GT(along(wall.bottom).y * along(map.alpha(Dim::Two, wall.bottom)).y, 0.0);
    }
}

TEST(SweepSewing, CapEdgeRunningTheOtherWayIsMatchedThroughAlphaZero) {
    EditSession session;
    const auto source = source_edge(session);
    // The cap runs (0,0,0) -> (0,1,0) -> (1,1,0) -> (1,0,0): its edge on
    // y = 0 runs from (1,0,0) back to the origin.
    const auto profile = faces::add_polygon_edit(session.edit(),
                                                 std::vector<Point3>{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    ASSERT_TRUE(profile.has_value());
    const auto cap = faces::add_face_edit(session.edit(), *profile);
    ASSERT_TRUE(cap.has_value());
    const WallFace wall = flat_quad(session, source, {Point3{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    const std::vector<LoopWalls> walls{{wall}};
    ASSERT_TRUE(sew_cap(session.edit(), *cap, walls, 0, match_tolerance(1.0)).has_value());
    const auto& model = session.model();
    const auto& map = session.map();
    const Dart sewn = map.alpha(Dim::Two, wall.bottom);
    ASSERT_NE(sewn, wall.bottom);
    EXPECT_EQ(*model.point_at_dart(sewn), *model.point_at_dart(wall.bottom));
    EXPECT_EQ(*model.point_at_dart(map.alpha(Dim::Zero, sewn)), (Point3{1, 0, 0}));
    session.commit_and_expect_cells({2 + 6, 1 + 7, 1 + 2, 1 + 1});
}

TEST(SweepSewing, CapMissingTheWallNamesTheWallDart) {
    struct Case {
        const char* name;
        double offset;
        bool matches;
    };
    const std::vector<Case> cases{{"within 1e-9", 5e-10, true}, {"beyond 1e-9", 2e-9, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto source = source_edge(session);
        const double z = row.offset;
        const auto profile = faces::add_polygon_edit(session.edit(),
                                                     std::vector<Point3>{{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}});
        ASSERT_TRUE(profile.has_value());
        const auto cap = faces::add_face_edit(session.edit(), *profile);
        ASSERT_TRUE(cap.has_value());
        const WallFace wall = flat_quad(session, source, {Point3{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
        const std::vector<LoopWalls> walls{{wall}};
        const auto sewn = sew_cap(session.edit(), *cap, walls, 0, match_tolerance(1.0));
        EXPECT_EQ(sewn.has_value(), row.matches);
        if (!row.matches) {
            EXPECT_EQ(sewn.error(), SweepError(SweepError::DartWithoutEdge{wall.bottom}));
        }
    }
}

TEST(SweepSewing, MatchToleranceGrowsWithTheSectionAboveItsFloor) {
    EXPECT_EQ(match_tolerance(0.0), 1e-18);
    EXPECT_DOUBLE_EQ(match_tolerance(1.0), 1e-18);
    EXPECT_DOUBLE_EQ(match_tolerance(2000.0), 4e-12);
}

}  // namespace
}  // namespace vorel::builders::sweep
