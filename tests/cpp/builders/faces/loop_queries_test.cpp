/*
 * Checks the queries that walk a face's boundary loops and the tests that decide which region or
 * split side holds a loop. The early tests build a small committed face, walk a loop from a seed
 * dart and compare the results with the pcurves stored under the walked darts, including the error
 * when a pcurve, face or loop is missing. The later ones work on loops as polygons in the
 * surface's parameters: first one point against one polygon, then a sampled loop against a region
 * in its periodic images, then whole holes shared out between the two sides of a split. The
 * partition tests keep the profiles and one pcurve map in a common fixture, so every loop must be
 * added before it is used as a side or a hole.
 */
#include "builders/faces/loop_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "builders/faces/circle.h"
#include "builders/faces/face_fixtures.h"
#include "builders/faces/polygon.h"
#include "builders/faces/support.h"
#include "builders/profiles/planar_pcurves.h"
#include "builders/scaffold.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/torus.h"
#include "model/views/cell_lookup.h"
#include "model/views/profile.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using geometry::dim2::Axis2;
using topology::Dart;

// Holds the model by value beside the key, because the key means something only in that model and
// the session that built it ends with the helper function.
struct Committed {
    model::Model model;
    topology::FaceKey face;
};

// The commit comes before the model is moved out, so the tests query a finished model. The first
// two counts are the square's four corners and four sides.
Committed square() {
    EditSession session;
    const auto face = fixtures::polygon_face(session, fixtures::unit_square());
    session.commit_and_expect_cells({4, 4, 1, 1});
    return {std::move(session.model()), face};
}

// A face bounded by a single closed edge, the opposite case to the square: its loop has one edge
// use and its corner has no vertex.
Committed disc() {
    EditSession session;
    const auto face = add_circle_edit(session.edit(), geometry::dim3::Frame::xyz(), 1.0);
    EXPECT_TRUE(face.has_value());
    session.commit_and_expect_cells({1, 1, 1, 1});
    return {std::move(session.model()), *face};
}

// Each edge use gives the parameters k/64 for k = 0 to 63. The end at 1 is left out because the
// next use starts there, so a loop has no doubled corners: 256 samples for the square, 64 for the
// disc.
TEST(SampledLoopUvs, TakesSixtyFourSamplesPerEdgeUseWithoutTheEnds) {
    for (const auto& fixture : {square(), disc()}) {
        const auto* attr = fixture.model.faces().get(fixture.face);
        const Dart seed = attr->seed();
        const auto walked = loop_edge_darts(fixture.model, seed);
        const auto samples = sampled_loop_uvs(fixture.model, fixture.face, seed, attr->pcurves);
        ASSERT_TRUE(samples.has_value());
        ASSERT_EQ(samples->size(), 64 * walked.size());
        // Samples come in blocks of 64 in walking order, so use e starts at index 64 * e; the
        // square's third side starts at 128. The first and last sample of a block pin both the
        // offset and the spacing.
        for (std::size_t e = 0; e < walked.size(); ++e) {
            const auto& pcurve = attr->pcurves.at(walked[e]);
            EXPECT_EQ((*samples)[64 * e], pcurve.point_at(0.0));
            EXPECT_EQ((*samples)[64 * e + 63], pcurve.point_at(63.0 / 64.0));
        }
        // With an empty map the walk fails at its first use, so the error names the seed itself.
        const auto missing = sampled_loop_uvs(fixture.model, fixture.face, seed, {});
        ASSERT_FALSE(missing.has_value());
        EXPECT_EQ(missing.error(), FaceImprintSplitError(FaceImprintSplitError::MissingPcurve{fixture.face, seed}));
    }
}

TEST(SampledLoopUvs, PassesOverACutToAHole) {
    EditSession session;
    // The outer square runs counter-clockwise and the hole below clockwise, as its corners go up
    // the left side first.
    const auto face = fixtures::polygon_face(session, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const std::vector<geometry::Point3> corners = {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}};
    const auto hole = add_polygon_edit(session.edit(), corners);
    ASSERT_TRUE(hole.has_value());
    const Dart hole_seed = session.model().profiles().get(*hole)->dart;
    // The frame is the plane z = 0 with its own x and y, so the parameters of the hole equal its x
    // and y coordinates. The range check at the end relies on this.
    const auto pcurves = profiles::profile_pcurves(model::views::Profile(session.model(), hole_seed),
                                                   geometry::dim3::Frame::xyz());
    ASSERT_TRUE(pcurves.has_value());
    auto* record = session.model().edit_faces().get(face);
    // The hole's seed and its pcurves go onto the face before the cut, so that the cut joins two
    // loops of the same face.
    record->extend_inner({hole_seed});
    record->pcurves.insert(pcurves->begin(), pcurves->end());
    const Dart outer = record->seed();
    ASSERT_TRUE(scaffold::cut_between_loops(session.edit(), face, outer, hole_seed).has_value());
    // Eight corners, and nine edges: four sides for each square plus the cut. The face is still
    // one.
    session.commit_and_expect_cells({8, 9, 1, 1});
    const auto& model = session.model();
    const auto* attr = model.faces().get(face);
    for (const Dart seed : {outer, hole_seed}) {
        // After the cut the two loops are connected through the new edge. A walk that followed it
        // would go on round the other square, so exactly four uses from either seed shows that the
        // cut is passed over.
        const auto uses = walked_loop(model, seed);
        EXPECT_EQ(uses.size(), 4u);
        const auto samples = sampled_loop_uvs(model, face, seed, attr->pcurves);
        ASSERT_TRUE(samples.has_value());
        EXPECT_EQ(samples->size(), 4 * loop_samples_per_edge);
        // Only the loop's own uses: the outer square stays outside the hole.
        const bool is_outer = seed == outer;
        // The hole spans x from 1 to 2 and the outer square x from 0 to 4. One stray sample from
        // the outer side x = 0 would make the hole's check fail.
        EXPECT_EQ(std::ranges::all_of(*samples, [](geometry::Point2 p) { return p.x >= 1 && p.x <= 2; }), !is_outer);
    }
}

TEST(ExtendLoopPcurves, CopiesTheLoopsPcurvesIntoTheTarget) {
    const auto fixture = square();
    const auto* attr = fixture.model.faces().get(fixture.face);
    topology::PcurveMap target;
    ASSERT_TRUE(extend_loop_pcurves(fixture.model, fixture.face, attr->seed(), attr->pcurves, target).has_value());
    EXPECT_EQ(target, attr->pcurves);
    topology::PcurveMap partial = attr->pcurves;
    // The second dart in walking order is removed, not the first, so the copy has already done one
    // step when it fails.
    const Dart second = loop_edge_darts(fixture.model, attr->seed())[1];
    partial.erase(second);
    topology::PcurveMap out;
    const auto missing = extend_loop_pcurves(fixture.model, fixture.face, attr->seed(), partial, out);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), FaceImprintSplitError(FaceImprintSplitError::MissingPcurve{fixture.face, second}));
    // A failure does not roll the target back: the seed's pcurve, copied before the gap was met,
    // stays in it. A caller that needs all or nothing must copy into a map of its own first.
    EXPECT_EQ(out.size(), 1u);
}

// The travel is the sum of end minus start along one axis over the loop's uses. It comes to zero
// for a loop that closes in the chart, and a use without a pcurve adds nothing instead of raising
// an error.
TEST(LoopTravel, SumsTheStepsOfThePcurvesHeldUnderTheLoopsDarts) {
    const auto fixture = square();
    const auto* attr = fixture.model.faces().get(fixture.face);
    const Dart seed = attr->seed();
    EXPECT_NEAR(loop_travel(fixture.model, attr->pcurves, seed, Axis2::U), 0.0, 1e-12);
    const double none = loop_travel(fixture.model, {}, seed, Axis2::V);
    EXPECT_EQ(none, 0.0);
    // The empty sum is negative zero, which compares equal to 0.0, so only the sign bit tells them
    // apart. Negative zero is the start that changes no term: -0.0 + x is x even when x is -0.0,
    // while 0.0 + -0.0 gives 0.0.
    EXPECT_TRUE(std::signbit(none));
    // Only the seed's use: its own step.
    const auto& first = attr->pcurves.at(seed);
    const topology::PcurveMap only_seed = {{seed, first}};
    const auto step = first.point_at(1.0) - first.point_at(0.0);
    // Compared exactly, without a tolerance, as a sum with a single term must return that term
    // unrounded.
    EXPECT_EQ(loop_travel(fixture.model, only_seed, seed, Axis2::U), step.x);
    EXPECT_EQ(loop_travel(fixture.model, only_seed, seed, Axis2::V), step.y);
    // A pcurve under the alpha_0 partner is not the use's own.
    const topology::PcurveMap at_partner = {{fixture.model.topology().alpha(topology::Dim::Zero, seed), first}};
    EXPECT_TRUE(std::signbit(loop_travel(fixture.model, at_partner, seed, Axis2::U)));
}

TEST(LoopBoundaryEdges, ListsTheCornersOfTheLoopFromTheSeed) {
    // Not const, because the last check adds a loose dart to this model.
    auto fixture = square();
    const auto* attr = fixture.model.faces().get(fixture.face);
    const auto walked = loop_edge_darts(fixture.model, attr->seed());
    // Starting at the third dart as well shows that the list begins at the dart passed in, not at
    // the face's own seed.
    for (const std::size_t from : {0u, 2u}) {
        SCOPED_TRACE(from);
        const auto corners = loop_boundary_edges(fixture.model, fixture.face, walked[from]);
        ASSERT_TRUE(corners.has_value());
        ASSERT_EQ(corners->size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            // The index wraps round the loop: from 2, the corners k = 0 to 3 belong to the darts
            // 2, 3, 0 and 1.
            const Dart dart = walked[(from + k) % 4];
            const auto vertex = model::views::vertex_at(fixture.model, dart);
            EXPECT_EQ((*corners)[k].vertex, vertex);
            // The expected position is found independently, by projecting the vertex's point onto
            // the surface, so it may differ from the pcurve's value by rounding.
            const auto uv = *attr->surface.param_at(fixture.model.vertices().get(*vertex)->point);
            EXPECT_LE(distance((*corners)[k].uv, uv), 1e-12);
        }
    }
    const auto all = face_boundary_edges(fixture.model, fixture.face);
    ASSERT_TRUE(all.has_value());
    // For a face with a single loop, the face query equals the loop query from the face's seed,
    // order included.
    EXPECT_EQ(*all, *loop_boundary_edges(fixture.model, fixture.face, attr->seed()));

    // The model has one face, so an index three further on refers to none. Both queries must
    // report the key they were given.
    const topology::FaceKey dead{fixture.face.index + 3, 1};
    EXPECT_EQ(loop_boundary_edges(fixture.model, dead, attr->seed()).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingFace{dead}));
    EXPECT_EQ(face_boundary_edges(fixture.model, dead).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingFace{dead}));
    // This dart exists in the model but lies on no loop of the face, which is a different error
    // from a missing face.
    const Dart loose = model::edit::ModelEdit(fixture.model).add_dart();
    EXPECT_EQ(loop_boundary_edges(fixture.model, fixture.face, loose).error(),
              FaceImprintSplitError(FaceImprintSplitError::LoopNotOnFace{fixture.face, loose}));
}

// A closed circle has no vertex whose point could be projected, so the corner takes its position
// from the pcurve at parameter 0 and leaves the vertex empty. Callers must check the vertex before
// using it.
TEST(FaceBoundaryEdges, GivesAVertexlessCornerAtThePcurveStart) {
    const auto fixture = disc();
    const auto* attr = fixture.model.faces().get(fixture.face);
    const auto corners = face_boundary_edges(fixture.model, fixture.face);
    ASSERT_TRUE(corners.has_value());
    ASSERT_EQ(corners->size(), 1u);
    EXPECT_FALSE((*corners)[0].vertex.has_value());
    EXPECT_EQ((*corners)[0].uv, attr->pcurves.begin()->second.point_at(0.0));
}

TEST(PolygonHolds, CountsTheBoundaryAsInside) {
    const std::vector<geometry::Point2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Row {
        const char* name;
        geometry::Point2 point;
        bool inside;
    };
    // The last row sits at the height of the top side, so a horizontal line through the point runs
    // along that side and through two corners. A crossing count that took a corner once too often
    // would call the point inside. The two rows before it bracket the tolerance of 1e-9 with 5e-10
    // and 2e-9.
    const Row rows[] = {
        {"inside", {0.5, 0.5}, true},
        {"outside", {1.5, 0.5}, false},
        {"on a side", {1.0, 0.3}, true},
        {"within 1e-9 of a side", {1.0 + 5e-10, 0.3}, true},
        {"beyond 1e-9", {1.0 + 2e-9, 0.3}, false},
        {"level with a corner", {-0.5, 1.0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(polygon_holds(row.point, square), row.inside);
    }
    // A polygon without points holds nothing, not even the origin.
    EXPECT_FALSE(polygon_holds({0, 0}, {}));
    // A polygon with a repeated point still tests its other sides.
    const std::vector<geometry::Point2> repeated = {{0, 0}, {0, 0}, {1, 0}, {0, 1}};
    // The doubled origin makes a side of length zero, which has no direction to test against. The
    // point is inside the remaining triangle, since 0.2 + 0.2 is less than 1.
    EXPECT_TRUE(polygon_holds({0.2, 0.2}, repeated));
}

// A region of a torus sampled coarsely, u in [1, 2] and v in [-2, 2] across
// the seam v = 0, against small loops (circles of radius 0.15 in the
// chart) laid in other images or passing a side closer than the
// polygon's chords run: the torus's images of a loop in the region are
// held, a loop outside it in every image is not.
TEST(RegionHoldsLoop, FindsTheLoopInAnyImageByItsClearestSample) {
    // A torus is periodic in both parameters, so an image may be shifted in u, in v or in both.
    const geometry::dim3::Surface torus = geometry::dim3::Torus{geometry::dim3::Frame::xyz(), 10.0, 5.6};
    const double turn = 2.0 * std::numbers::pi;
    const std::vector<geometry::Point2> region = {{1, -2}, {2, -2}, {2, 2}, {1, 2}};
    // Sixteen samples a step of pi/8 apart, without repeating the first. The start angle only
    // chooses which sample comes first, so that a decision made on the first sample alone shows up
    // as a failure.
    const auto circle = [](geometry::Point2 centre, double start) {
        std::vector<geometry::Point2> samples;
        for (int k = 0; k < 16; ++k) {
            const double a = start + k * std::numbers::pi / 8.0;
            samples.push_back({centre.x + 0.15 * std::cos(a), centre.y + 0.15 * std::sin(a)});
        }
        return samples;
    };
    struct Row {
        const char* name;
        geometry::Point2 centre;
        // The angle of the first sample round the centre (rad).
        double start;
        bool held;
    };
    // The circle at v = -1.9 starts at v = -2.05, 0.05 outside the region, but its opposite sample
    // at v = -1.75 is 0.25 inside, so it is held. The one at u = 2.1 starts at u = 1.95, 0.05
    // inside, but reaches u = 2.25, 0.25 outside, so it is not. The sample farthest from the sides
    // decides.
    const Row rows[] = {
        {"in the region's image", {1.5, -1.0}, 0.0, true},
        {"a period up in v", {1.5, -1.0 + turn}, 0.0, true},
        {"a period down in u and up in v", {1.5 - turn, 1.0 + turn}, 0.0, true},
        {"two periods up in v", {1.5, -1.0 + 2.0 * turn}, 0.0, true},
        {"across a side, starting beyond it", {1.5, -1.9}, -std::numbers::pi / 2.0, true},
        {"across a side a period up, starting beyond it", {1.5, -1.9 + turn}, -std::numbers::pi / 2.0, true},
        {"outside in every image", {3.0, 3.0}, 0.0, false},
        {"outside, a period up", {1.5, 3.0 + turn}, 0.0, false},
        {"beside a side, starting on its near side", {2.1, 0.0}, std::numbers::pi, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(region_holds_loop(torus, circle(row.centre, row.start), region), row.held);
    }
    // A loop without samples is held by nothing, and a region without points holds nothing.
    EXPECT_FALSE(region_holds_loop(torus, {}, region));
    EXPECT_FALSE(region_holds_loop(torus, circle({1.5, 0.0}, 0.0), {}));
}

// Closed polygon profiles on the plane z = 0, each with its pcurves, built
// into one committed model: no face, only the loops a split would divide.
class HolePartition : public ::testing::Test {
protected:
    // Returns the dart that serves as the loop's seed. The pcurves of every profile collect in one
    // map, so sides and holes added at different times can be looked up together.
    Dart add(const std::vector<geometry::Point3>& corners) {
        const auto profile = add_polygon_edit(session_.edit(), corners);
        EXPECT_TRUE(profile.has_value());
        const Dart dart = session_.model().profiles().get(*profile)->dart;
        const auto pcurves = profiles::profile_pcurves(model::views::Profile(session_.model(), dart),
                                                       geometry::dim3::Frame::xyz());
        EXPECT_TRUE(pcurves.has_value());
        pcurves_.insert(pcurves->begin(), pcurves->end());
        return dart;
    }
    static std::vector<geometry::Point3> box(double x0, double y0, double x1, double y1) {
        return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    }
    // The side's loop must already have been added, so that its pcurves are in the map. The kind
    // says whether the loop bounds a region (outer) or runs round a period (wrapping).
    SplitSide side(Dart seed, model::views::LoopKind kind) const { return {pcurves_, seed, kind}; }

    EditSession session_;
    topology::PcurveMap pcurves_;
    // Key for the tests that build no face. They expect it back unchanged in the errors.
    const topology::FaceKey face_{1, 1};
};

TEST_F(HolePartition, SendsEachHoleToTheSideThatHoldsIt) {
    using Kind = model::views::LoopKind;
    const Dart left = add(box(0, 0, 4, 4));
    const Dart right = add(box(4, 0, 8, 4));
    const Dart in_left = add(box(1, 1, 2, 2));
    const Dart in_right = add(box(5, 1, 6, 2));
    const Dart across = add(box(3, 1, 5, 2));
    const Dart outside = add(box(9, 1, 10, 2));
    const auto& model = session_.model();
    const auto a = side(left, Kind{{}, Kind::Outer{}});
    const auto b = side(right, Kind{{}, Kind::Outer{}});
    // The holes are listed right one first, against the order of the sides, so a result that
    // merely followed the input order would fail.
    const std::vector<Dart> holes = {in_right, in_left};
    const auto parts = partition_inner_loops(model, face_, holes, pcurves_, a, b);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->first, (std::vector<Dart>{in_left}));
    EXPECT_EQ(parts->second, (std::vector<Dart>{in_right}));
    // One hole straddles the common side x = 4 and the other lies beyond both squares. When both
    // sides are bounded, neither is given to the nearer side: the partition fails.
    for (const Dart hole : {across, outside}) {
        const std::vector<Dart> one = {hole};
        EXPECT_EQ(partition_inner_loops(model, face_, one, pcurves_, a, b).error(),
                  FaceImprintSplitError(FaceImprintSplitError::InnerLoopUnassigned{face_}));
    }
    // With only A bounded, whatever A does not hold goes to B.
    const auto wrapping = side(right, Kind{{}, Kind::Wrapping{Axis2::U}});
    const std::vector<Dart> three = {in_left, across, outside};
    const auto one_bounded = partition_inner_loops(model, face_, three, pcurves_, a, wrapping);
    ASSERT_TRUE(one_bounded.has_value());
    EXPECT_EQ(one_bounded->first, (std::vector<Dart>{in_left}));
    // The second list keeps the order in which the holes were passed in.
    EXPECT_EQ(one_bounded->second, (std::vector<Dart>{across, outside}));
    // No holes, nothing sampled: a side without pcurves is no error then.
    const auto empty = partition_inner_loops(model, face_, {}, {}, SplitSide{{}, left, Kind{{}, Kind::Outer{}}}, b);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->first.empty() && empty->second.empty());
    const std::vector<Dart> hole = {in_left};
    // The same side without pcurves as above, but now there is a hole to place, so the side must
    // be sampled and the error names its seed.
    EXPECT_EQ(partition_inner_loops(model, face_, hole, pcurves_, SplitSide{{}, left, Kind{{}, Kind::Outer{}}}, b)
                  .error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingPcurve{face_, left}));
    // Six squares of four corners and four sides each.
    session_.commit_and_expect_cells({24, 24, 6, 6});
}

// Holes whose corner passes the side x = 4 that the two sides share (a cut
// passing a hole's vertex within the rounding, a block's face 1e-9 mm into
// a hole's top line): within 2e-9 the hole goes to the side that holds the
// rest of it; farther, or across, it lies in neither.
TEST_F(HolePartition, SendsAHoleThatPassesTheCutWithinTheRoundingToTheSideOfItsRest) {
    using Kind = model::views::LoopKind;
    // The two squares share the side x = 4, so an overshoot past it leaves one side and enters the
    // other.
    const Dart left = add(box(0, 0, 4, 4));
    const Dart right = add(box(4, 0, 8, 4));
    const auto a = side(left, Kind{{}, Kind::Outer{}});
    const auto b = side(right, Kind{{}, Kind::Outer{}});
    struct Row {
        const char* name;
        std::vector<geometry::Point3> corners;
        // The side that takes the hole (0 for a, 1 for b), none when neither.
        std::optional<int> taker;
    };
    // The overshoot of 1.5e-9 is more than the 1e-9 that polygon_holds accepts, so these rows need
    // the partition's own wider allowance, while 1e-8 is past that too. Samples include the start
    // of each edge, so a corner that sticks out is itself among the points tested.
    const Row rows[] = {
        {"a corner 1.5e-9 past from the left", {{2, 1, 0}, {4 + 1.5e-9, 1.5, 0}, {2, 2, 0}}, 0},
        {"a corner 1.5e-9 past from the right", {{6, 1, 0}, {6, 2, 0}, {4 - 1.5e-9, 1.5, 0}}, 1},
        {"a side 1.5e-9 past from the left", box(2, 1, 4 + 1.5e-9, 2), 0},
        {"a corner 1e-8 past from the left", {{2, 1, 0}, {4 + 1e-8, 1.5, 0}, {2, 2, 0}}, std::nullopt},
        {"a corner 1e-8 past from the right", {{6, 1, 0}, {6, 2, 0}, {4 - 1e-8, 1.5, 0}}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row leaves its hole in the model. Only the hole passed in is partitioned, so
        // earlier rows don't affect later ones.
        const std::vector<Dart> hole = {add(row.corners)};
        const auto parts = partition_inner_loops(session_.model(), face_, hole, pcurves_, a, b);
        if (!row.taker) {
            EXPECT_EQ(parts.error(), FaceImprintSplitError(FaceImprintSplitError::InnerLoopUnassigned{face_}));
            continue;
        }
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->first, *row.taker == 0 ? hole : std::vector<Dart>{});
        EXPECT_EQ(parts->second, *row.taker == 1 ? hole : std::vector<Dart>{});
    }
    // Two squares and five holes make seven profiles. Four of the holes are triangles and one is a
    // box, so the corners number 8 + 12 + 4 = 24.
    session_.commit_and_expect_cells({24, 24, 7, 7});
}

// Sides on a cylinder (period 2 pi in u) that are wider than a period:
// parallelograms sheared by 1 in u over a height of 1, the band v in [0, 1]
// and the band above it, each of which covers every point of its band once.
// A hole near a slanted side lies in the side's box in two images, and the
// one the side holds can be the farther from the box's middle. Each hole is
// a square 0.1 across, laid in the chart as its centre says.
TEST_F(HolePartition, FindsTheImageThatASideWiderThanAPeriodHolds) {
    using Kind = model::views::LoopKind;
    const double turn = 2.0 * std::numbers::pi;
    // For v0 = 0 the left side runs from (0, 0) to (1, 1) and the right side a period further on.
    // At each height the band is exactly one period wide, while its bounding box is wider by 1.
    const auto sheared = [turn](double v0) {
        return std::vector<geometry::Point3>{{v0, v0, 0},
                                             {v0 + turn, v0, 0},
                                             {v0 + 1 + turn, v0 + 1, 0},
                                             {v0 + 1, v0 + 1, 0}};
    };
    const Dart low_band = add(sheared(0.0));
    const Dart high_band = add(sheared(1.0));
    const auto face = fixtures::polygon_face(session_, fixtures::unit_square());
    // The face is there for its surface: the cylinder gives the partition its period in u. The
    // loops themselves are drawn flat on z = 0, with x as u and y as v.
    session_.model().edit_faces().get(face)->surface = geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 1.0};
    enum class Side { Low, High, Across };
    struct Row {
        const char* name;
        geometry::Point2 centre;
        Side side;
    };
    // In the first row the hole at u = 0.35 is held, as the left side is at u = 0.15 at that
    // height. Its image at u = 6.63 is also in the box, which ends at 7.28, but lies past the
    // right side at 6.43. The box's middle is 3.64, so the wrong image is nearer (2.99 against
    // 3.29), and choosing by distance would fail.
    const Row rows[] = {
        {"low band, by its left side low down", {0.35, 0.15}, Side::Low},
        {"low band, by its right side high up", {turn + 0.6, 0.85}, Side::Low},
        {"the same, a period down", {0.6, 0.85}, Side::Low},
        {"low band, by its left side a period up", {turn + 0.35, 0.15}, Side::Low},
        {"low band, in the middle two periods down", {std::numbers::pi - 2.0 * turn, 0.5}, Side::Low},
        {"high band, by its left side low down", {1.35, 1.15}, Side::High},
        {"high band, by its right side high up, a period up", {2.0 * turn + 1.6, 1.85}, Side::High},
        {"across the line between the bands", {std::numbers::pi + 1.0, 1.0}, Side::Across},
        {"above both bands", {std::numbers::pi, 2.5}, Side::Across},
    };
    const auto low = side(low_band, Kind{{}, Kind::Outer{}});
    const auto high = side(high_band, Kind{{}, Kind::Outer{}});
    const auto wrapping = side(high_band, Kind{{}, Kind::Wrapping{Axis2::U}});
    const auto& model = session_.model();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [u, v] = row.centre;
        const std::vector<Dart> hole = {add(box(u - 0.05, v - 0.05, u + 0.05, v + 0.05))};
        const auto both_bounded = partition_inner_loops(model, face, hole, pcurves_, low, high);
        if (row.side == Side::Across) {
            ASSERT_FALSE(both_bounded.has_value());
            EXPECT_EQ(both_bounded.error(), FaceImprintSplitError(FaceImprintSplitError::InnerLoopUnassigned{face}));
        } else {
            ASSERT_TRUE(both_bounded.has_value());
            EXPECT_EQ(both_bounded->first, row.side == Side::Low ? hole : std::vector<Dart>{});
            EXPECT_EQ(both_bounded->second, row.side == Side::High ? hole : std::vector<Dart>{});
        }
        // With the high band's loop round the cylinder, what the low band
        // does not hold goes to it.
        const auto one_bounded = partition_inner_loops(model, face, hole, pcurves_, low, wrapping);
        ASSERT_TRUE(one_bounded.has_value());
        EXPECT_EQ(one_bounded->first, row.side == Side::Low ? hole : std::vector<Dart>{});
        // The holes that neither band holds also land here, even the one above both bands: a
        // wrapping side is not tested, it takes the remainder.
        EXPECT_EQ(one_bounded->second, row.side == Side::Low ? std::vector<Dart>{} : hole);
    }
    // Two bands, the square face and nine holes make twelve loops of four corners each.
    session_.commit_and_expect_cells({48, 48, 12, 12});
}

}  // namespace
}  // namespace vorel::builders::faces
