/*
 * Checks the pass that removes a vertex between two edges and fuses those edges into one. Fixtures
 * supply straight columns on planes and cylinders, a lone loop and pairs of circular arcs; the
 * options are narrowed to one vertex, the pass runs inside a transaction, and the report and
 * surviving geometry are compared with the expected result. The fused edge keeps the smaller of
 * the two keys, and its curve starts from that edge's far end, so the arc tests run with both key
 * orders.
 */
#include "healing/passes/vertices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "builders/removal/removal_fixtures.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/line.h"
#include "model/views/view_fixtures.h"
#include "topology/gmap_fixtures.h"

namespace vorel::healing::passes::vertices {
namespace {

namespace fixtures = builders::removal::fixtures;
using geometry::Point3;
using topology::Dart;
using topology::Dim;

constexpr double degree = std::numbers::pi / 180.0;

Point3 on_circle(double degrees) { return {std::cos(degrees * degree), std::sin(degrees * degree), 0.0}; }

// Limits a run to the given vertices: the edge list of the scope stays empty and the seam and edge
// removals are off. The tests can then expect exactly one removal or one skip.
HealingOptions only_vertices(std::vector<topology::VertexKey> keys, double tolerance = 1e-9) {
    HealingOptions options;
    options.scope = HealingScope::Cells{std::move(keys), {}};
    options.linear_tolerance = tolerance;
    options.remove_seams = false;
    options.remove_redundant_edges = false;
    return options;
}

// The forward run of the circle `curve` from `from` to `to`, in [0, 2 pi).
double sweep(const geometry::dim3::Curve& curve, const Point3& from, const Point3& to) {
    // fmod keeps the sign of its first argument, so a negative difference needs one turn added.
    // From 300 to 60 degrees the difference is -240, which becomes a forward run of 120.
    const double span = std::fmod(curve.parameter_at(to) - curve.parameter_at(from), 2.0 * std::numbers::pi);
    return span < 0.0 ? span + 2.0 * std::numbers::pi : span;
}

TEST(VertexPass, StraightColumnSplitInTwoFusesIntoOneLine) {
    auto shape = fixtures::side_by_side(2, false);
    auto& model = shape.model;
    // Dart 3 lies at the split of the column but need not be the dart its vertex is stored under,
    // so the lookup goes through the representative of the 0-cell.
    const auto middle = *model.get_key<model::Cell0>(model.topology().cell_representative(Dart{3}, Dim::Zero));
    const auto lower = *model.get_key<model::Cell1>(Dart{2});
    const auto upper = *model.get_key<model::Cell1>(Dart{4});
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    HealingReport report;
    ASSERT_TRUE(run_pass(edit, only_vertices({middle}), report).has_value());
    EXPECT_EQ(report.removed_vertices, (std::vector<topology::VertexKey>{middle}));
    // The pair lists the surviving edge first and the absorbed one second.
    EXPECT_EQ(report.merged_edges, (std::vector<std::pair<topology::EdgeKey, topology::EdgeKey>>{{lower, upper}}));
    const auto* fused = model.edges().get(lower);
    ASSERT_NE(fused, nullptr);
    const auto* line = fused->curve.get_if<geometry::dim3::Line>();
    ASSERT_NE(line, nullptr);
    // The fused line has to span both unit pieces: it starts at the foot of the column, and its
    // scale is their joint length, 1 + 1 = 2. Keeping the lower piece's line unchanged would leave
    // the scale at 1.
    EXPECT_EQ(line->axis.origin, (Point3{1, 0, 0}));
    EXPECT_NEAR(line->scale, 2.0, 1e-12);
    // Both faces carry the fused edge's pcurve from (1, 0) to (1, 2) one way
    // or the other.
    for (auto face : {shape.a, shape.b}) {
        const auto& pcurves = model.faces().get(face)->pcurves;
        // Only the length along y is compared, not its sign, because either face may run along the
        // column upwards or downwards.
        const auto found = std::ranges::find_if(pcurves, [&](const auto& entry) {
            const auto from = entry.second.point_at(0.0);
            const auto to = entry.second.point_at(1.0);
            return std::abs(from.x - 1.0) < 1e-12 && std::abs(to.x - 1.0) < 1e-12 &&
                   std::abs(std::abs(to.y - from.y) - 2.0) < 1e-12;
        });
        EXPECT_NE(found, pcurves.end());
    }
    // Fusing takes away one vertex and one edge: 7 vertices and 8 edges become 6 and 7, while both
    // faces stay.
    fixtures::expect_commits(model, {6, 7, 2, 1});
}

TEST(VertexPass, RulingOfACylinderFaceGetsALinePcurveInUV) {
    fixtures::SideSupports supports;
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 1.0};
    supports.a = supports.b = cylinder;
    // The layout's x is read as the angle and its y as the height, so the column at x = 1 becomes
    // a straight ruling at angle 1.
    supports.point = [cylinder](geometry::Point2 p) { return cylinder.point_at(p.x, p.y); };
    auto shape = fixtures::side_by_side(2, false, false, false, supports);
    auto& model = shape.model;
    const auto middle = *model.get_key<model::Cell0>(model.topology().cell_representative(Dart{3}, Dim::Zero));
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    HealingReport report;
    ASSERT_TRUE(run_pass(edit, only_vertices({middle}), report).has_value());
    ASSERT_EQ(report.removed_vertices.size(), 1u);
    // On each face the fused ruling runs along v at u = 1 between v = 0 and 2.
    for (auto face : {shape.a, shape.b}) {
        const auto& pcurves = model.faces().get(face)->pcurves;
        const auto found = std::ranges::find_if(pcurves, [&](const auto& entry) {
            const auto from = entry.second.point_at(0.0);
            const auto to = entry.second.point_at(1.0);
            // The entry's type depends on the lambda's auto parameter, so the template keyword is
            // needed for is<...> to parse. The type check matters as well as the end points: a
            // curve of another kind with the right ends would not pass.
            return entry.second.curve.template is<geometry::dim2::Line2>() && std::abs(from.x - 1.0) < 1e-9 &&
                   std::abs(to.x - 1.0) < 1e-9 && std::abs(std::abs(to.y - from.y) - 2.0) < 1e-9;
        });
        EXPECT_NE(found, pcurves.end());
    }
    fixtures::expect_commits(model, {6, 7, 2, 1});
}

TEST(VertexPass, SkipsVerticesThatCannotGo) {
    const auto column = fixtures::side_by_side(2, false);
    const auto middle = *column.model.get_key<model::Cell0>(
        column.model.topology().cell_representative(Dart{3}, Dim::Zero));
    const auto corner = *column.model.get_key<model::Cell0>(
        column.model.topology().cell_representative(Dart{1}, Dim::Zero));
    // A single closed edge meets itself at its only vertex, so there are no two distinct edges to
    // fuse there.
    const auto loop = fixtures::lone_loop(fixtures::xy_plane(), fixtures::chart_segment({0, 0}, {1, 0}));
    struct Case {
        const char* name;
        const model::Model* model;
        topology::VertexKey vertex;
        double tolerance;
        SkipReason reason;
    };
    // The middle vertex is 1 away from each end of the column, so a tolerance of 1.5 makes it
    // count as coinciding with them and the fusion is refused. NaN has to end in the same refusal,
    // since an ordered comparison with NaN is false and must not be read as a match.
    const Case cases[] = {
        {"vertex within the tolerance of a chord end", &column.model, middle, 1.5, SkipReason::CurvesNotJoinable},
        {"three edges", &column.model, corner, 1e-9, SkipReason::NotRemovable},
        {"both sides on one closed edge", &loop.model, loop.vertex, 1e-9, SkipReason::NotBetweenTwoCells},
        {"NaN tolerance", &column.model, middle, std::numeric_limits<double>::quiet_NaN(),
         SkipReason::CurvesNotJoinable},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share their fixtures and those are const, so each row runs on its own clone.
        model::Model model = row.model->clone();
        model.start_transaction();
        model::edit::ModelEdit edit(model);
        HealingReport report;
        ASSERT_TRUE(run_pass(edit, only_vertices({row.vertex}, row.tolerance), report).has_value());
        EXPECT_TRUE(report.removed_vertices.empty());
        ASSERT_EQ(report.skipped.size(), 1u);
        // The skip entry pairs the vertex with its reason, and the size check above makes it the
        // only one.
        EXPECT_EQ(report.skipped.front(), (std::pair{HealedCell::vertex(row.vertex), row.reason}));
    }
}

// Two arcs of the unit circle in a wire: from `a` to `b` and from `b` to `c`
// degrees, counter-clockwise; with `second_first` the second arc takes the
// smaller edge key.
struct ArcPair {
    model::Model model;
    topology::VertexKey middle;
    topology::EdgeKey first_arc;
    topology::EdgeKey second_arc;
};

ArcPair arc_pair(double a, double b, double c, bool second_first) {
    // A span of a whole turn, such as 0 to 360, has remainder 0 and closes the wire. The ends a
    // and c are then the same point, so dart 3 is linked to dart 0 and no third vertex is
    // inserted.
    const bool closes = std::abs(std::fmod(c - a, 360.0)) < 1e-12;
    auto map = model::views::fixtures::open_chain();
    if (closes) map.link(Dim::One, Dart{3}, Dart{0});
    ArcPair pair{model::fixtures::model_of(std::move(map)), {}, {}, {}};
    auto& model = pair.model;
    // Both edges carry the same full circle. Only their end vertices tell the arcs apart, each
    // running forwards from its start to its end.
    const geometry::dim3::Curve circle = model::views::fixtures::circle(1.0);
    (void)model.edit_vertices().insert({Dart{0}, on_circle(a), {}});
    pair.middle = model.edit_vertices().insert({Dart{1}, on_circle(b), {}});
    if (!closes) (void)model.edit_vertices().insert({Dart{3}, on_circle(c), {}});
    // Keys follow the order of insertion, so swapping the two insertions decides which edge
    // survives the fusion.
    if (second_first) {
        pair.second_arc = model.edit_edges().insert({Dart{2}, circle, {}});
        pair.first_arc = model.edit_edges().insert({Dart{0}, circle, {}});
    } else {
        pair.first_arc = model.edit_edges().insert({Dart{0}, circle, {}});
        pair.second_arc = model.edit_edges().insert({Dart{2}, circle, {}});
    }
    return pair;
}

TEST(VertexPass, ArcsFuseIntoTheCircleThroughTheirThreePoints) {
    struct Case {
        const char* name;
        double a, b, c;
        double sweep_degrees;
    };
    const Case cases[] = {
        {"quarters", 0, 90, 180, 180},
        {"200 then 100 degrees", 0, 200, 300, 300},
        {"100 then 200 degrees", 0, 100, 300, 300},
        // The removed vertex 1.7e-7 from an end: the circle through the
        // three vertices would have its radius off by about 1e-9.
        {"1e-5 then 90 degrees", 0, 1e-5, 90, 90},
        {"90 then 1e-5 degrees", 0, 90, 90 + 1e-5, 90 + 1e-5},
    };
    for (const auto& row : cases) {
        for (bool second_first : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (second_first ? ", second arc keyed first" : ""));
            auto pair = arc_pair(row.a, row.b, row.c, second_first);
            auto& model = pair.model;
            model.start_transaction();
            model::edit::ModelEdit edit(model);
            HealingReport report;
            ASSERT_TRUE(run_pass(edit, only_vertices({pair.middle}), report).has_value());
            ASSERT_EQ(report.removed_vertices.size(), 1u);
            const auto survivor = std::min(pair.first_arc, pair.second_arc);
            const auto& curve = model.edges().get(survivor)->curve;
            const auto* circle = curve.get_if<geometry::dim3::Circle>();
            ASSERT_NE(circle, nullptr);
            // The bound of 1e-14 is far tighter than the error of about 1e-9 that a refit through
            // the three vertices would bring in the near-degenerate rows.
            EXPECT_NEAR(circle->radius, 1.0, 1e-14);
            EXPECT_LT(geometry::distance(circle->plane.frame.origin, Point3{0, 0, 0}), 1e-14);
            // The curve runs from the first edge's far end through the
            // removed vertex to the second edge's far end.
            const Point3 q1 = on_circle(second_first ? row.c : row.a);
            const Point3 q2 = on_circle(second_first ? row.a : row.c);
            EXPECT_NEAR(sweep(curve, q1, q2), row.sweep_degrees * degree, 1e-9);
            // The removed vertex must lie on the run that was kept, not on the rest of the circle.
            // In the same row it comes after 100 of the 300 degrees.
            EXPECT_LT(sweep(curve, q1, on_circle(row.b)), sweep(curve, q1, q2));
            topology::fixtures::expect_valid_with_cells(model.topology(), {2, 1, 1, 1});
        }
    }
}

TEST(VertexPass, ClosingArcsFuseIntoAFullCircleRunningAsTheFirstEdge) {
    // The arcs cover 250 and 110 degrees and share both end vertices, so the fused edge closes on
    // the one vertex left. Its start and end coincide, so a sweep would be 0 in either direction,
    // and the test looks at the tangent instead.
    for (bool second_first : {false, true}) {
        SCOPED_TRACE(second_first ? "110 degree arc keyed first" : "250 degree arc keyed first");
        auto pair = arc_pair(0, 250, 360, second_first);
        auto& model = pair.model;
        model.start_transaction();
        model::edit::ModelEdit edit(model);
        HealingReport report;
        ASSERT_TRUE(run_pass(edit, only_vertices({pair.middle}), report).has_value());
        ASSERT_EQ(report.removed_vertices.size(), 1u);
        const auto survivor = std::min(pair.first_arc, pair.second_arc);
        const auto& curve = model.edges().get(survivor)->curve;
        const auto* circle = curve.get_if<geometry::dim3::Circle>();
        ASSERT_NE(circle, nullptr);
        // The circle leaves the shared far vertex (at 0 degrees) the way the
        // first edge did: counter-clockwise along the 250 degree arc,
        // clockwise back along the 110 degree one.
        const Point3 q = on_circle(0);
        const auto tangent = curve.derivative_at(curve.parameter_at(q), 1);
        // At (1, 0) a counter-clockwise circle has a tangent with positive y and a clockwise one
        // with negative y, so this sign alone gives the direction.
        EXPECT_EQ(tangent.y > 0.0, !second_first);
        topology::fixtures::expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
    }
}

}  // namespace
}  // namespace vorel::healing::passes::vertices
