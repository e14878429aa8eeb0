/*
 * Checks how an edge is captured before a turn, when it is refused, and how two swept sides are
 * sewn and their records merged. The capture tests read models from the modeling functions. The
 * sewing tests use two faces in an open edit session, where the merge events can be read from the
 * active transaction; those reads must come before the commit. After the commit the cell counts
 * confirm that the merged records are gone.
 */
#include "builders/revolve/source_edge.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/face_fixtures.h"
#include "builders/revolve/revolve_fixtures.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "model/views/edge_core.h"
#include "modeling/edges.h"
#include "modeling/profiles.h"
#include "topology/edit/edit_event.h"

namespace vorel::builders::revolve {
namespace {

using builders::fixtures::EditSession;
using faces::fixtures::polygon_face;
using fixtures::z_axis;
using geometry::Point3;
using topology::Dart;
using topology::Dim;
using topology::edit::EditKey;
using topology::edit::MergedEvent;
namespace dim3 = geometry::dim3;

// Keeps the order in which the merges were recorded, because the tests compare whole lists. A
// transaction must be active on the model.
std::vector<MergedEvent> merges(const model::Model& model) {
    std::vector<MergedEvent> found;
    for (const auto& event : model.active_transaction()->events) {
        if (const auto* merged = event.get_if<MergedEvent>()) found.push_back(*merged);
    }
    return found;
}

// Classifies the edge from the dart stored in its own record, so the captured start and end follow
// that dart's direction.
RevolvedSourceEdge captured(const model::Model& model, topology::EdgeKey edge) {
    const auto* attr = model.edges().get(edge);
    auto source = RevolvedSourceEdge::from_edge(model, model::views::EdgeCore(model, edge, attr->dart).classify());
    EXPECT_TRUE(source.has_value());
    return *source;
}

TEST(RevolvedSourceEdge, CapturesBothEndsOrOneForAClosedEdge) {
    const auto line = modeling::line_with({1, 0, 0}, {2, 0, 3});
    ASSERT_TRUE(line.has_value());
    const auto bounded = captured(line->model, line->key);
    EXPECT_EQ(bounded.start, (Point3{1, 0, 0}));
    EXPECT_EQ(bounded.end, (Point3{2, 0, 3}));
    ASSERT_TRUE(bounded.start_vertex.has_value() && bounded.end_vertex.has_value());
    EXPECT_NE(*bounded.start_vertex, *bounded.end_vertex);
    // A straight edge runs over the parameters 0 to 1 whatever its length, here sqrt(10).
    EXPECT_EQ(bounded.parameters(), (std::pair{0.0, 1.0}));

    const auto circle = modeling::circle_edge_with(dim3::Frame::xyz(), 2.0);
    ASSERT_TRUE(circle.has_value());
    const auto closed = captured(circle->model, circle->key);
    EXPECT_EQ(closed.start, (Point3{2, 0, 0}));
    EXPECT_EQ(closed.end, closed.start);
    // A closed circle has no vertex records, so both are empty. The points are still filled in,
    // both with the curve's start at (2, 0, 0).
    EXPECT_FALSE(closed.start_vertex.has_value());
    EXPECT_FALSE(closed.end_vertex.has_value());
    // A closed conic runs a whole turn from its start.
    EXPECT_DOUBLE_EQ(closed.parameters().second - closed.parameters().first, 2.0 * std::numbers::pi);
}

TEST(ValidateRevolvableRadii, RefusesEdgesMeetingTheAxisAtTheirEnds) {
    const struct {
        const char* name;
        geometry::Axis axis;
        Point3 start;
        Point3 end;
        // Empty when the edge is accepted, otherwise the code of the expected error.
        std::optional<std::uint8_t> refusal;
    } rows[] = {
        {"off the axis", z_axis(), {1, 0, 0}, {2, 0, 1}, std::nullopt},
        {"start within 5e-10", z_axis(), {5e-10, 0, 0}, {1, 0, 0}, RevolveError::EdgeTouchesAxis::code},
        {"end on the axis", z_axis(), {1, 0, 0}, {0, 0, 4}, RevolveError::EdgeTouchesAxis::code},
        {"both within 1e-9", z_axis(), {5e-10, 0, 0}, {0, 9e-10, 1}, RevolveError::EdgeOnAxis::code},
        {"just off", z_axis(), {2e-9, 0, 0}, {1, 0, 0}, std::nullopt},
        // A direction of squared length below 1e-18 measures from its origin.
        {"degenerate axis", {{0, 0, 0}, {0, 0, 1e-10}}, {0, 0, 5}, {1, 0, 0}, std::nullopt},
        {"degenerate axis at its origin",
         {{0, 0, 0}, {0, 0, 1e-10}},
         {0, 0, 0},
         {1, 0, 0},
         RevolveError::EdgeTouchesAxis::code},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The curve, key and dart are the same in each row, so the outcome depends on the axis and
        // the two end points alone. One end within 1e-9 of the axis means that the edge touches
        // it, and both ends mean that it lies on it.
        const RevolvedSourceEdge source{dim3::Line{{row.start, {1, 0, 0}}, 1.0},
                                        {3, 1},
                                        Dart{0},
                                        std::nullopt,
                                        row.start,
                                        std::nullopt,
                                        row.end};
        const auto checked = validate_revolvable_radii(row.axis, source);
        ASSERT_EQ(checked.has_value(), !row.refusal.has_value());
        if (row.refusal) {
            EXPECT_EQ(checked.error().code(), *row.refusal);
            // The key 3, 1 given to the source must appear in the message, so a refusal names the
            // edge it is about.
            EXPECT_NE(checked.error().display().find("EdgeKey(3v1)"), std::string::npos);
        }
    }
}

TEST(ValidateConsumableSourceEdge, RefusesAnEdgeOfAWire) {
    const std::vector<Point3> points{{1, 0, 0}, {2, 0, 0}, {2, 0, 1}};
    auto polyline = modeling::polyline_with(points);
    ASSERT_TRUE(polyline.has_value());
    EditSession session(std::move(polyline->model));
    const auto& model = session.model();
    // The first edge shares the corner (2, 0, 0) with the second one of the wire. Consuming it
    // would take away a vertex that the other edge still needs, so it has to be refused.
    const auto first = *model.get_key<model::Cell1>(
        model.topology().cell_representative(model.profiles().get(polyline->key)->dart, Dim::One));
    const auto checked = validate_consumable_source_edge(session.edit(), captured(model, first));
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), RevolveError(RevolveError::EdgeNotIsolated{first}));

    auto line = modeling::line_with({1, 0, 0}, {2, 0, 0});
    // Only the model is moved into the session. The key stays in `line` and still names the same
    // edge there.
    EditSession alone(std::move(line->model));
    EXPECT_TRUE(validate_consumable_source_edge(alone.edit(), captured(alone.model(), line->key)).has_value());
}

// Two unit squares standing side by side in the planes y = 0 and x = 1,
// each with its own records of the side they share from (1, 0, 0) to (1, 0,
// 1): dart 2 of the first and dart 15 of the second lie at (1, 0, 0).
struct SideBySide {
    EditSession session;
    Dart a{2};
    Dart b{15};
    SideBySide() {
        // The order of these two calls fixes the dart numbers. A square has four sides of two
        // darts, so the first takes 0 to 7 and the second 8 to 15. The shared side is the second
        // of the first square, which begins with dart 2, and the last of the second square, which
        // ends with dart 15.
        static_cast<void>(polygon_face(session, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}));
        static_cast<void>(polygon_face(session, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}));
    }
    // Reads the edge and its end vertices as seen from `dart`, so the start is the vertex at the
    // dart. Darts 2 and 15 both lie at (1, 0, 0), which makes the starts and ends of the two sides
    // correspond.
    [[nodiscard]] sheets::SideRecords side(Dart dart) {
        const auto& model = session.model();
        const auto ends = edge_end_vertices(model, dart);
        return {*sheets::edge_at(model, dart), ends->first, ends->second};
    }
};

TEST(SewRevolvedAlpha2Edges, MergesIntoTheSurvivingSide) {
    for (const bool a_survives : {true, false}) {
        SCOPED_TRACE(a_survives);
        SideBySide sides;
        // The records are taken before the sew, because afterwards the removed side's keys can no
        // longer be reached from its dart.
        const auto side_a = sides.side(sides.a);
        const auto side_b = sides.side(sides.b);
        ASSERT_NE(side_a.edge, side_b.edge);
        const Dart survivor = a_survives ? sides.a : sides.b;
        const Dart removed = a_survives ? sides.b : sides.a;
        ASSERT_TRUE(sew_revolved_alpha2_edges(sides.session.edit(), sides.a, sides.b, survivor, removed).has_value());
        const auto& kept = a_survives ? side_a : side_b;
        const auto& gone = a_survives ? side_b : side_a;
        // The surviving key comes first in a pair, and the edge is merged before its start and end
        // vertices.
        EXPECT_EQ(merges(sides.session.model()), (std::vector<MergedEvent>{{EditKey(kept.edge), EditKey(gone.edge)},
                                                                           {EditKey(kept.start), EditKey(gone.start)},
                                                                           {EditKey(kept.end), EditKey(gone.end)}}));
        // Two separate squares have 8 vertices, 8 edges and 2 faces. Joining one side removes two
        // vertices and one edge, which leaves 6, 7 and 2.
        sides.session.commit_and_expect_cells({6, 7, 2, 1});
        EXPECT_EQ(sides.side(sides.a), kept);
        // After the commit both darts must lead to the same surviving edge and vertices, whichever
        // side was kept.
        EXPECT_EQ(sides.side(sides.b), kept);
    }
}

TEST(SewRevolvedAlpha2Edges, RefusesASurvivorThatIsNeitherSide) {
    SideBySide sides;
    // Dart a is named as both survivor and removed, so side b has no role. The call must refuse
    // before it links or merges anything, which the last two checks confirm.
    const auto sewn = sew_revolved_alpha2_edges(sides.session.edit(), sides.a, sides.b, sides.a, sides.a);
    ASSERT_FALSE(sewn.has_value());
    EXPECT_EQ(sewn.error(), RevolveError(RevolveError::MissingEdgeCurve{sides.a}));
    EXPECT_EQ(sides.session.model().topology().alpha(Dim::Two, sides.a), sides.a);
    EXPECT_TRUE(merges(sides.session.model()).empty());
}

TEST(SewRevolvedAlpha2Edges, MergesNothingTheSidesAlreadyShare) {
    SideBySide sides;
    auto& edit = sides.session.edit();
    const auto side_a = sides.side(sides.a);
    const auto side_b = sides.side(sides.b);
    // Merges records without sewing any darts. Given the same side twice, the keys are already
    // equal and no event may be recorded.
    sheets::merge_side_records(edit, side_a, side_a);
    EXPECT_TRUE(merges(sides.session.model()).empty());
    // A removed side closed at one vertex gives it up once.
    sheets::merge_side_records(edit, side_a, {side_b.edge, side_b.start, side_b.start});
    EXPECT_EQ(merges(sides.session.model()),
              (std::vector<MergedEvent>{{EditKey(side_a.edge), EditKey(side_b.edge)},
                                        {EditKey(side_a.start), EditKey(side_b.start)}}));
}

TEST(SewRevolvedAlpha2Edges, RefusesASecondSewOfTheSameSides) {
    SideBySide sides;
    auto& edit = sides.session.edit();
    ASSERT_TRUE(sew_revolved_alpha2_edges(edit, sides.a, sides.b, sides.a, sides.b).has_value());
    // The first sew has already linked the two darts across dimension two, so the second must
    // fail. The final counts equal those of a single sew, which shows that the refused call added
    // and removed nothing.
    const auto again = sew_revolved_alpha2_edges(edit, sides.a, sides.b, sides.a, sides.b);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().display(), "Darts Dart(2) and Dart(15) are not sewable in dimension Two");
    sides.session.commit_and_expect_cells({6, 7, 2, 1});
}

}  // namespace
}  // namespace vorel::builders::revolve
