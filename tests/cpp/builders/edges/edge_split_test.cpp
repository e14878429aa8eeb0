/*
 * Checks cutting an edge at a fraction of its parameter range. split_edge_edit takes free and
 * profile edges and refuses those on faces; split_face_boundary_edge cuts all face sides together.
 * Both return an EdgeSplit: Separated, where the old key keeps the first piece and a new key gets
 * the second, or Placed, where a closed edge without a vertex gains one and stays whole. The tests
 * build a model in an EditSession, split, inspect and mostly commit to validate the map. Literal
 * dart numbers follow creation order, so reordering the building calls changes them.
 */
#include "builders/edges/edge_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/profiles/polyline.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"

namespace vorel::builders::edges {
namespace {

using fixtures::EditSession;
using fixtures::free_edge;
using geometry::Point3;
using geometry::dim3::Frame;
using model::edit::EditOrigin;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
namespace dim3 = geometry::dim3;
using geometry::nurbs::NurbsError;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = std::numbers::pi;

// Needs a key the model holds, since the lookup result is dereferenced directly.
Point3 vertex_point(const model::Model& model, topology::VertexKey key) { return model.vertices().get(key)->point; }

// The points of the vertices at the two ends of `edge`, from its dart.
std::pair<Point3, Point3> ends(const model::Model& model, EdgeKey edge) {
    // The order follows the edge's stored dart, which lets the tests tell where a piece starts and
    // where it ends. Meant for open edges, which have a vertex at each end.
    const auto vertices = model::views::EdgeCore(model, edge, model.edges().get(edge)->dart).vertices();
    EXPECT_EQ(vertices.size(), 2u);
    return {vertex_point(model, vertices.front().key()), vertex_point(model, vertices.back().key())};
}

TEST(EdgeSplitError, CodesAndTexts) {
    using E = EdgeSplitError;
    struct Case {
        const char* name;
        EdgeSplitError error;
        int code;
        std::string text;
    };
    // TrimFailed forwards the code of the NURBS error inside it, 16 or 9 here, while the edge
    // split's own codes in this table start at 20. In the domain row the parameter prints in short
    // form, but the interval prints in debug form with 0.0.
    const std::vector<Case> cases{
        {"trim failed keeps the NURBS code",
         E::TrimFailed{{NurbsError::UnsupportedCurveRepresentation{"Helix"}, {3, 1}, 2.5}}, 16,
         "failed to trim edge EdgeKey(3v1) at split parameter 2.5"},
        {"trim failed, another NURBS error", E::TrimFailed{{NurbsError::DegenerateInterval{0, 0}, {3, 1}, 0.0}}, 9,
         "failed to trim edge EdgeKey(3v1) at split parameter 0"},
        {"missing", E::MissingEdge{{4, 2}}, 20, "edge EdgeKey(4v2) does not exist"},
        {"outside a profile", E::ConnectedOutsideProfile{{4, 2}}, 21,
         "edge EdgeKey(4v2) is connected outside a profile"},
        {"face", E::BelongsToFace{{4, 2}}, 22,
         "edge EdgeKey(4v2) belongs to a face; use a face-boundary split builder"},
        {"non-finite", E::NonFiniteParameter{inf}, 23, "split parameter must be finite, got inf"},
        {"outside", E::OutsideDomain{1.5, {{0.0}, {1.5}}}, 24,
         "split parameter 1.5 is outside edge domain Interval { start: 0.0, end: 1.5 }"},
        {"too close", E::TooCloseToBoundary{0.0}, 25, "split parameter 0 is too close to an edge boundary"},
        {"edit", EdgeSplitError(model::edit::ModelEditError(model::edit::MissingDart{Dart{5}})), 27,
         "edge split model edit failed"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.code(), row.code);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

TEST(SplitEdgeEdit, CutsAProfileEdgeAndKeepsTheChain) {
    EditSession session;
    const std::vector<Point3> points{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    const auto profile = profiles::add_polyline_edit(session.edit(), points);
    ASSERT_TRUE(profile.has_value());
    auto& model = session.model();
    // Dart 0 is the first dart made in this session and lies at the start of the edge from (0, 0,
    // 0) to (2, 0, 0), so fraction 0.5 cuts at x = 1.
    const EdgeKey edge = *model::views::edge_at(model, Dart{0});
    const auto split = split_edge_edit(session.edit(), edge, 0.5);
    ASSERT_TRUE(split.has_value()) << split.error().display();
    const auto* separated = split->get_if<EdgeSplit::Separated>();
    ASSERT_NE(separated, nullptr);
    EXPECT_EQ(separated->edge, edge);
    EXPECT_EQ(vertex_point(model, separated->vertex), (Point3{1, 0, 0}));
    // The two origins have different forms: the vertex records a list of sources that holds just
    // this edge, the new edge records the edge as its single source.
    EXPECT_EQ(session.origin_of(separated->vertex), EditOrigin::from_many({edge}));
    EXPECT_EQ(session.origin_of(separated->new_edge), EditOrigin::from(edge));
    EXPECT_EQ(ends(model, edge), (std::pair<Point3, Point3>{{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(ends(model, separated->new_edge), (std::pair<Point3, Point3>{{1, 0, 0}, {2, 0, 0}}));
    // The second piece ends where the next edge of the profile starts.
    std::vector<Point3> walked;
    for (const auto& vertex : model::views::Profile(model, Dart{0}).vertices()) {
        walked.push_back(vertex_point(model, vertex.key()));
    }
    EXPECT_EQ(walked, (std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}));
    // The polyline had 3 vertices and 2 edges; the cut adds one of each. The 2-cell and 3-cell
    // counts are 1 even though no face was made.
    session.commit_and_expect_cells({4, 3, 1, 1});
}

TEST(SplitEdgeEdit, ChecksRunInOrderAndChangeNothing) {
    struct Case {
        const char* name;
        bool dead_key;
        double fraction;
        // Compared by code and text below, not with ==, because an error holding NaN would not
        // equal itself.
        EdgeSplitError expected;
    };
    // The edge runs over the line parameters [1, 3].
    const std::vector<Case> cases{
        {"NaN before the dead key", true, nan, EdgeSplitError::NonFiniteParameter{nan}},
        {"infinite", false, -inf, EdgeSplitError::NonFiniteParameter{-inf}},
        {"dead key", true, 0.5, EdgeSplitError::MissingEdge{{9, 1}}},
        {"start", false, 0.0, EdgeSplitError::TooCloseToBoundary{0.0}},
        {"end", false, 1.0, EdgeSplitError::TooCloseToBoundary{1.0}},
        {"within 1e-9 of the start", false, 4e-10, EdgeSplitError::TooCloseToBoundary{4e-10}},
        {"beyond the end", false, 1.5, EdgeSplitError::OutsideDomain{1.5, {{1.0}, {3.0}}}},
        {"before the start", false, -0.25, EdgeSplitError::OutsideDomain{-0.25, {{1.0}, {3.0}}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EditSession session;
        // The line starts at (-1, 0, 0), one unit before the edge, so curve parameters differ from
        // distances along the edge, and a mix-up of the two would show in the reported domain.
        EdgeKey edge = free_edge(session.edit(), {0, 0, 0}, {2, 0, 0}, dim3::Line{{{-1, 0, 0}, {1, 0, 0}}, 1.0});
        // The model has a single edge, so this key finds nothing.
        if (row.dead_key) edge = {9, 1};
        // A copy, since auto drops the reference that map() returns; a reference would compare the
        // map with itself. The event count is also read after free_edge, whose own edits are
        // logged.
        const auto map_before = session.map();
        const auto events = session.event_count();
        const auto split = split_edge_edit(session.edit(), edge, row.fraction);
        ASSERT_FALSE(split.has_value());
        EXPECT_EQ(split.error().code(), row.expected.code());
        EXPECT_EQ(split.error().display(), row.expected.display());
        EXPECT_EQ(session.map(), map_before);
        EXPECT_EQ(session.event_count(), events);
    }
}

TEST(SplitEdgeEdit, AcceptsAParameterJustFartherThanTheToleranceFromAnEnd) {
    EditSession session;
    const EdgeKey edge = free_edge(session.edit(), {0, 0, 0}, {2, 0, 0}, dim3::Line{{{-1, 0, 0}, {1, 0, 0}}, 1.0});
    const auto split = split_edge_edit(session.edit(), edge, 1e-9);
    ASSERT_TRUE(split.has_value());
    // The edge spans 2 parameter units, so fraction 1e-9 lands 2e-9 from the start, just beyond
    // the tolerance that refused 8e-10 above.
    EXPECT_NEAR(vertex_point(session.model(), split->vertex()).x, 2e-9, 1e-15);
    session.commit_and_expect_cells({3, 2, 1, 1});
}

TEST(SplitEdgeEdit, PlacesAVertexOnACircleWithoutOne) {
    // Fractions 0 and 1 are refused on an open edge, but this circle has no end vertex to be too
    // close to, so both are accepted and mean the same point.
    for (double fraction : {0.25, 0.0, 1.0}) {
        SCOPED_TRACE(fraction);
        EditSession session;
        const auto circle = add_circle_edit(session.edit(), Frame::xyz(), 2.0);
        ASSERT_TRUE(circle.has_value());
        const auto split = split_edge_edit(session.edit(), *circle, fraction);
        ASSERT_TRUE(split.has_value());
        const auto* placed = split->get_if<EdgeSplit::Placed>();
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->edge, *circle);
        const auto& model = session.model();
        // The circle's range is one full turn, so fraction 0.25 becomes the parameter pi / 2.
        const Point3 expected = dim3::Circle{{Frame::xyz()}, 2.0}.point_at(2 * pi * fraction);
        EXPECT_EQ(vertex_point(model, placed->vertex), expected);
        // Still the circle's two darts and one edge: placing a vertex cuts nothing, it turns the
        // edge into one that is closed at that vertex.
        EXPECT_EQ(model.topology().dart_count(), 2u);
        EXPECT_EQ(model.edges().size(), 1u);
        EXPECT_TRUE(model.embedding().cells[0].empty());
        EXPECT_TRUE(
            model::views::EdgeCore(model, *circle, Dart{0}).classify().is<model::views::Edge::ClosedAtVertex>());
        session.commit_and_expect_cells({1, 1, 1, 1});
    }
}

TEST(SplitEdgeEdit, RefusesEdgesLinkedBeyondAProfile) {
    EditSession session;
    const auto first = free_edge(session.edit(), {0, 0, 0}, {1, 0, 0});
    static_cast<void>(free_edge(session.edit(), {0, 0, 0}, {1, 0, 0}));
    // The edges own darts 0, 1 and 2, 3 and run between the same points. Sewing them along alpha_2
    // links them sideways rather than end to end, which a profile does not do, so the split is
    // refused although no face is present.
    ASSERT_TRUE(session.edit().sew(Dim::Two, Dart{0}, Dart{2}).has_value());
    EXPECT_EQ(split_edge_edit(session.edit(), first, 0.5).error(),
              EdgeSplitError(EdgeSplitError::ConnectedOutsideProfile{first}));
}

TEST(SplitCurves, LinesAndConicsAreCopiedHelicesAndNurbsTrimmed) {
    EditSession session;
    const dim3::Helix helix{Frame::xyz(), 1.0, 1.0};
    // Runs over the helix parameters 0 to pi, so fraction 0.5 asks for a cut at pi / 2. Unlike the
    // range errors above, TrimFailed reports that curve parameter, not the fraction.
    const auto spiral = free_edge(session.edit(), helix.point_at(0), helix.point_at(pi), helix);
    const auto map_before = session.map();
    const auto refused = split_edge_edit(session.edit(), spiral, 0.5);
    ASSERT_FALSE(refused.has_value());
    const auto* trim = refused.error().get_if<EdgeSplitError::TrimFailed>();
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->failure.error, NurbsError(NurbsError::UnsupportedCurveRepresentation{"Helix"}));
    EXPECT_EQ(trim->failure.edge, spiral);
    EXPECT_NEAR(trim->failure.parameter, pi / 2, 1e-9);
    EXPECT_EQ(refused.error().code(), 16);
    // The trim fails before the map is touched, so a refused helix leaves no half-finished cut
    // behind.
    EXPECT_EQ(session.map(), map_before);

    const dim3::Curve spline = fixtures::cubic_spline();
    const auto nurbs = free_edge(session.edit(), spline.point_at(0), spline.point_at(1), spline);
    const dim3::Curve ellipse = dim3::Ellipse{Frame::xyz(), 2.0, 1.0};
    // Covers the ellipse parameters 0 to 2, which puts the cut for fraction 0.5 at parameter 1.0.
    const auto oval = free_edge(session.edit(), ellipse.point_at(0), ellipse.point_at(2), ellipse);
    const auto nurbs_split = split_edge_edit(session.edit(), nurbs, 0.25);
    const auto oval_split = split_edge_edit(session.edit(), oval, 0.5);
    ASSERT_TRUE(nurbs_split.has_value() && oval_split.has_value());
    const auto& model = session.model();
    const auto second = nurbs_split->get_if<EdgeSplit::Separated>()->new_edge;
    // The spline's domain is [0, 1], so the fraction is also the curve parameter and the pieces
    // cover [0, 0.25] and [0.25, 1].
    EXPECT_EQ(model.edges().get(nurbs)->curve, *spline.trimmed_native(0.0, 0.25));
    EXPECT_EQ(model.edges().get(second)->curve, *spline.trimmed_native(0.25, 1.0));
    // Both ellipse pieces keep the whole curve; their extent is given by the end vertices alone.
    EXPECT_EQ(model.edges().get(oval)->curve, ellipse);
    EXPECT_EQ(model.edges().get(oval_split->get_if<EdgeSplit::Separated>()->new_edge)->curve, ellipse);
    EXPECT_NEAR(distance(vertex_point(model, oval_split->vertex()), ellipse.point_at(1.0)), 0.0, 1e-12);
}

// Two unit squares sharing the edge from (0, 0, 0) to (1, 0, 0): the upper
// face on darts 0-7, the lower on darts 8-15, sewn along alpha_2 (0 with 9,
// 1 with 8); the shared edge and its corner vertices merged.
struct TwoFaces {
    // The key that survives the merge; the lower square's own key for this edge is merged into it.
    EdgeKey shared;
    topology::FaceKey upper;
    topology::FaceKey lower;
};

TwoFaces two_squares(EditSession& session) {
    auto& edit = session.edit();
    const std::vector<Point3> upper{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Starts at (1, 0, 0) and runs the shared edge backwards, so dart 8 lies at (1, 0, 0) and dart
    // 9 at (0, 0, 0). That is why dart 0 is sewn to dart 9 and not to dart 8.
    const std::vector<Point3> lower{{1, 0, 0}, {0, 0, 0}, {0, -1, 0}, {1, -1, 0}};
    const auto upper_profile = faces::add_polygon_edit(edit, upper);
    const auto lower_profile = faces::add_polygon_edit(edit, lower);
    const auto upper_face = faces::add_face_edit(edit, *upper_profile);
    const auto lower_face = faces::add_face_edit(edit, *lower_profile);
    const auto& model = session.model();
    // The keys are read while the squares are still apart, when each dart leads to its own
    // square's edge and vertices.
    const EdgeKey shared = *model::views::edge_at(model, Dart{0});
    const EdgeKey other = *model::views::edge_at(model, Dart{8});
    const auto v0 = *model::views::vertex_at(model, Dart{0});
    const auto v1 = *model::views::vertex_at(model, Dart{1});
    const auto w0 = *model::views::vertex_at(model, Dart{9});
    const auto w1 = *model::views::vertex_at(model, Dart{8});
    EXPECT_TRUE(edit.sew(Dim::Two, Dart{0}, Dart{9}).has_value());
    // The sew is followed by explicit merges that bring each pair of edge and vertex records down
    // to one. The pairs match by position: v0 and w0 are both at (0, 0, 0), v1 and w1 both at (1,
    // 0, 0).
    edit.merge_edges_into(shared, other);
    edit.merge_vertices_into(v0, w0);
    edit.merge_vertices_into(v1, w1);
    return {shared, *upper_face, *lower_face};
}

TEST(SplitFaceBoundaryEdge, CutsEveryFaceSideAtOnce) {
    EditSession session;
    const auto faces = two_squares(session);
    // An edge of one face belongs to it; the shared edge has more than two
    // darts, which the free split refuses first.
    const EdgeKey outer = *model::views::edge_at(session.model(), Dart{2});
    EXPECT_EQ(split_edge_edit(session.edit(), outer, 0.25).error(),
              EdgeSplitError(EdgeSplitError::BelongsToFace{outer}));
    EXPECT_EQ(split_edge_edit(session.edit(), faces.shared, 0.25).error(),
              EdgeSplitError(EdgeSplitError::ConnectedOutsideProfile{faces.shared}));
    const auto split = split_face_boundary_edge(session.edit(), faces.shared, false, 0.25);
    ASSERT_TRUE(split.has_value()) << split.error().display();
    const auto* separated = split->get_if<EdgeSplit::Separated>();
    ASSERT_NE(separated, nullptr);
    const auto& map = session.map();
    // The edge's darts in orbit order are 0, 1, 9, 8; their new darts 16-19.
    const std::vector<std::pair<std::size_t, std::size_t>> fresh{{0, 16}, {1, 17}, {9, 18}, {8, 19}};
    for (const auto& [old, added] : fresh) {
        SCOPED_TRACE(old);
        EXPECT_EQ(map.alpha(Dim::Zero, Dart{old}), Dart{added});
    }
    // At the cut, alpha_1 joins the two pieces within each face, 16 to 17 above and 18 to 19
    // below, while alpha_2 joins the two faces along each piece, 16 to 18 and 17 to 19.
    EXPECT_EQ(map.alpha(Dim::One, Dart{16}), Dart{17});
    EXPECT_EQ(map.alpha(Dim::One, Dart{19}), Dart{18});
    EXPECT_EQ(map.alpha(Dim::Two, Dart{16}), Dart{18});
    EXPECT_EQ(map.alpha(Dim::Two, Dart{17}), Dart{19});
    const auto& model = session.model();
    // The new edge is stored at its dart on the cut, so its ends read from (0.25, 0, 0) to (1, 0,
    // 0).
    EXPECT_EQ(model.vertices().get(separated->vertex)->dart, Dart{16});
    EXPECT_EQ(model.edges().get(separated->new_edge)->dart, Dart{17});
    EXPECT_EQ(vertex_point(model, separated->vertex), (Point3{0.25, 0, 0}));
    // The merged squares had 6 vertices and 7 edges; the cut adds one of each and leaves the two
    // faces and the single 3-cell.
    session.commit_and_expect_cells({7, 8, 2, 1});
    EXPECT_EQ(ends(model, faces.shared), (std::pair<Point3, Point3>{{0, 0, 0}, {0.25, 0, 0}}));
    EXPECT_EQ(ends(model, separated->new_edge), (std::pair<Point3, Point3>{{0.25, 0, 0}, {1, 0, 0}}));
}

TEST(SplitFaceBoundaryEdge, TheReversedFlagSwapsAndReversesThePieces) {
    const dim3::Curve spline = fixtures::cubic_spline();
    // Expected pieces for both rows: 0.5 is the same place whichever end it is counted from, so
    // one split of the curve serves both directions.
    const auto pieces = split_curve_at_parameter({}, spline, 0.0, 1.0, 0.5);
    ASSERT_TRUE(pieces.has_value());
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        EditSession session;
        const auto edge = free_edge(session.edit(), spline.point_at(0), spline.point_at(1), spline);
        const auto split = split_face_boundary_edge(session.edit(), edge, reversed, 0.5);
        ASSERT_TRUE(split.has_value());
        const auto& model = session.model();
        const auto& first = model.edges().get(edge)->curve;
        const auto& second = model.edges().get(split->get_if<EdgeSplit::Separated>()->new_edge)->curve;
        // When reversed, the edge runs against its curve, so the piece at its start is the curve's
        // second half turned around. The old key still names the first piece along the edge.
        EXPECT_EQ(first, reversed ? pieces->second.reversed() : pieces->first);
        EXPECT_EQ(second, reversed ? pieces->first.reversed() : pieces->second);
        session.commit_and_expect_cells({3, 2, 1, 1});
    }
}

TEST(SplitFaceBoundaryEdge, PlacesAVertexOnTheDiscBoundary) {
    EditSession session;
    const auto circle = add_circle_edit(session.edit(), Frame::xyz(), 1.0);
    ASSERT_TRUE(circle.has_value());
    // The face-boundary split treats a circle without a vertex like the free split does: fraction
    // 0 is accepted and places a vertex at (1, 0, 0), with no second edge.
    const auto split = split_face_boundary_edge(session.edit(), *circle, false, 0.0);
    ASSERT_TRUE(split.has_value());
    EXPECT_TRUE(split->is<EdgeSplit::Placed>());
    EXPECT_EQ(vertex_point(session.model(), split->vertex()), (Point3{1, 0, 0}));
    session.commit_and_expect_cells({1, 1, 1, 1});
}

}  // namespace
}  // namespace vorel::builders::edges
