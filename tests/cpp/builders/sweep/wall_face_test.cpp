/*
 * Builds quad and triangle walls in a fresh edit session and checks the darts, cells, parameter
 * curves and origins that come back. Each test first makes a free source edge, then reads the dart
 * count, and from then on names the wall's darts by their offset from that count. Side k of a wall
 * owns darts 2k and 2k + 1, and the even one starts at corner k and carries the side's pcurve. The
 * quad and triangle tests end by committing the session, which compares the cell counts with the
 * source edge included.
 */
#include "builders/sweep/wall_face.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "builders/sweep/wall_fixtures.h"
#include "geometry/dim2/line2.h"
#include "model/views/face.h"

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

// The pcurve of the face at `dart` runs from `a` to `b`.
void expect_side(const model::Model& model, topology::FaceKey face, Dart dart, Point2 a, Point2 b) {
    const auto* attr = model.faces().get(face);
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next check.
    ASSERT_NE(attr, nullptr);
    const auto found = attr->pcurves.find(dart);
    ASSERT_NE(found, attr->pcurves.end());
    const auto start = found->second.point_at(0.0);
    const auto end = found->second.point_at(1.0);
    EXPECT_NEAR(start.x, a.x, 1e-15);
    EXPECT_NEAR(start.y, a.y, 1e-15);
    EXPECT_NEAR(end.x, b.x, 1e-15);
    EXPECT_NEAR(end.y, b.y, 1e-15);
}

TEST(WallFace, QuadWallIsOneFreeFaceWithItsOwnCells) {
    EditSession session;
    const auto source = source_edge(session);
    // Read after the source edge exists and before the wall is built, so that offset 0 is the
    // wall's first dart.
    const std::size_t before = session.map().dart_count();
    const std::array<Point3, 4> corners{Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{2, 0, 3}, Point3{0, 0, 3}};
    const WallFace wall = flat_quad(session, source, corners);
    const auto d = [&](std::size_t i) { return Dart{before + i}; };
    // The four side darts run with the parameters, not around the loop: d(0) goes from corner 0 to
    // 1 and d(5) from corner 3 to 2, while d(7) goes from corner 0 to 3 and d(2) from corner 1 to
    // 2.
    EXPECT_EQ(wall, (WallFace{true, d(7), true, d(2), wall.face, d(0), d(5)}));
    const auto& model = session.model();
    const auto& map = session.map();
    for (std::size_t i = 0; i < 8; i += 2) {
        EXPECT_EQ(map.alpha(Dim::Zero, d(i)), d(i + 1));
        // The modulo closes the loop: for i = 6, d(7) is joined to d(0) at corner 0.
        EXPECT_EQ(map.alpha(Dim::One, d(i + 1)), d((i + 2) % 8));
        EXPECT_EQ(*model.point_at_dart(d(i)), corners[i / 2]);
        EXPECT_TRUE(model.get_key<model::Cell1>(map.cell_representative(d(i), Dim::One)).has_value());
    }
    EXPECT_EQ(model.vertices().size(), 6u);  // four, and the source edge's two
    EXPECT_EQ(model.edges().size(), 5u);
    EXPECT_EQ(model.profiles().size(), 1u);
    EXPECT_EQ(model.faces().size(), 1u);
    EXPECT_TRUE(model.profile_key(d(0)).has_value());
    const std::array<Point2, 4> params{Point2{0, 0}, Point2{1, 0}, Point2{1, 1}, Point2{0, 1}};
    for (std::size_t i = 0; i < 4; ++i) expect_side(model, wall.face, d(2 * i), params[i], params[(i + 1) % 4]);
    const auto origin = topology::edit::EditOrigin::from(source);
    EXPECT_EQ(session.origin_of(wall.face), origin);
    EXPECT_EQ(session.origin_of(*model.profile_key(d(0))), origin);
    // The free source edge counts as one cell in dimensions two and three as well, so {4, 4, 1, 1}
    // for the wall and {2, 1, 1, 1} for the edge give these totals, although only one face is
    // stored.
    session.commit_and_expect_cells({6, 5, 2, 2});
}

// The second side spans only 5e-10 in parameters while its edge in space is 3 long. Its pcurve
// must still be stored, at the side's start (1, 0), with a fixed unit direction instead of one
// normalised from the tiny chord.
TEST(WallFace, DegenerateParameterSideIsStoredWithUnitDirectionAndNoScale) {
    EditSession session;
    const auto source = source_edge(session);
    const std::size_t before = session.map().dart_count();
    const std::array<Point3, 4> corners{Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{2, 0, 3}, Point3{0, 0, 3}};
    const auto plane = geometry::dim3::Plane{geometry::dim3::Frame::xyz()};
    const auto wall = add_quad_wall(session.edit(), source, plane,
                                    {straight(corners[0], corners[1]), straight(corners[1], corners[2]),
                                     straight(corners[2], corners[3]), straight(corners[3], corners[0])},
                                    corners, {Point2{0, 0}, Point2{1, 0}, Point2{1, 5e-10}, Point2{0, 1}});
    ASSERT_TRUE(wall.has_value());
    const auto* attr = session.model().faces().get(wall->face);
    const auto& side = attr->pcurves.at(Dart{before + 2});
    const auto* line = side.curve.get_if<geometry::dim2::Line2>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->direction, (geometry::Vector2{1, 0}));
    EXPECT_EQ(line->scale, 0.0);
    EXPECT_EQ(line->origin, (Point2{1, 0}));
    // The short side keeps its own entry; it is not dropped from the map.
    EXPECT_EQ(attr->pcurves.size(), 4u);
}

TEST(WallFace, TriangleWallReportsTheSidesItHas) {
    struct Case {
        const char* name;
        bool apex_at_start;
        bool has_start_side;
        bool has_end_side;
        std::size_t top;
    };
    // With the apex at the start, the side from corner 2 to corner 0 serves as the top, read
    // backwards from d(5). With the apex at the end, the side from corner 1 to corner 2 does, read
    // backwards from d(3).
    const std::vector<Case> cases{{"apex at start", true, false, true, 5}, {"apex at end", false, true, false, 3}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const auto source = source_edge(session);
        const std::size_t before = session.map().dart_count();
        const std::array<Point3, 3> corners{Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{0, 0, 2}};
        // Corner 0 has two parameter points: the last side ends at (0, 1) and the first begins at
        // (0, 0), so sides are passed as pairs and need not join up. Both rows use the same pairs,
        // which must be stored unchanged whatever the apex flag says.
        const std::array<std::pair<Point2, Point2>, 3> params{
            {{Point2{0, 0}, Point2{1, 0}}, {Point2{1, 0}, Point2{1, 1}}, {Point2{1, 1}, Point2{0, 1}}}};
        const auto wall = add_triangle_wall(session.edit(), source, geometry::dim3::Plane{geometry::dim3::Frame::xyz()},
                                            {straight(corners[0], corners[1]), straight(corners[1], corners[2]),
                                             straight(corners[2], corners[0])},
                                            corners, params, row.apex_at_start);
        ASSERT_TRUE(wall.has_value());
        EXPECT_EQ(wall->has_start_side, row.has_start_side);
        EXPECT_EQ(wall->has_end_side, row.has_end_side);
        // Both side darts are filled in even when the matching flag is false. With the apex at the
        // start this dart equals the top, so the flags must be read before a side is used.
        EXPECT_EQ(wall->start_side, Dart{before + 5});
        EXPECT_EQ(wall->end_side, Dart{before + 2});
        EXPECT_EQ(wall->bottom, Dart{before});
        EXPECT_EQ(wall->top, Dart{before + row.top});
        EXPECT_EQ(session.map().alpha(Dim::One, Dart{before + 5}), Dart{before});
        for (std::size_t i = 0; i < 3; ++i) {
            expect_side(session.model(), wall->face, Dart{before + 2 * i}, params[i].first, params[i].second);
        }
        session.commit_and_expect_cells({5, 4, 2, 2});
    }
}

}  // namespace
}  // namespace vorel::builders::sweep
