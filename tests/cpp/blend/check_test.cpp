/*
 * Tests the checks on a blend's result: boundaries that cross in parameter space, faces that
 * turned over, and solids whose shell has opened. The crossing check exists twice, and
 * boundaries_cross_by_pairs serves as the reference for boundaries_cross. Signed areas link two
 * other parts: record_windings takes them from a model that still holds the vertices to be
 * consumed, and check_faces holds a face against such an area. The faulty states are made by hand
 * on small models, so no blend has to run first.
 */
#include "blend/check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "blend/blend_fixtures.h"
#include "model/views/loop.h"
#include "topology/gmap.h"

namespace vorel::builders::blend::check {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)
using geometry::Point2;

// The flag decides whether a segment joins the last point to the first. The crossing loop below
// depends on it: its closing segment (2,2)-(0,0) is the one that meets (2,0)-(0,2), at (1,1).
Polyline closed(std::vector<Point2> points) { return {std::move(points), true}; }
Polyline open(std::vector<Point2> points) { return {std::move(points), false}; }

TEST(BoundariesCross, SegmentPairsInParameterSpace) {
    struct Case {
        const char* name;
        std::vector<Polyline> polylines;
        bool cross;
    };
    // The hole rows bracket the slack: in a loop 4 wide, a hole corner 0.00001 from the edge
    // counts as touching, while one at 0.001 does not. In the open wrapping row the third segment,
    // from (2,1) to (1,-1), meets the first at (1.5,0).
    const std::vector<Case> cases = {
        {"triangle", {closed({{0, 0}, {1, 0}, {0, 1}})}, false},
        {"disjoint loops", {closed({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), closed({{2, 2}, {3, 2}, {3, 3}, {2, 3}})}, false},
        {"hole touching the outer loop",
         {closed({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), closed({{2, 0.00001}, {3, 2}, {1, 2}})},
         true},
        {"hole clear of the outer loop",
         {closed({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), closed({{2, 0.001}, {3, 2}, {1, 2}})},
         false},
        {"crossing loop", {closed({{0, 0}, {2, 0}, {0, 2}, {2, 2}})}, true},
        {"overlapping collinear segments", {open({{0, 0}, {2, 0}}), open({{1, 0}, {3, 0}})}, true},
        {"collinear segments apart", {open({{0, 0}, {1, 0}}), open({{1.001, 0}, {2, 0}})}, false},
        {"open wrapping loop whose ends cross", {open({{0, 0}, {2, 0}, {2, 1}, {1, -1}})}, true},
        // A zero-length segment parts its neighbours, which then meet at
        // its point.
        {"zero-length segment", {closed({{0, 0}, {1, 0}, {1, 0}, {0, 1}})}, true},
        {"loop of two segments", {closed({{0, 0}, {1, 0}})}, false},
        {"loop of one point", {closed({{0, 0}})}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(boundaries_cross(row.polylines), row.cross);
        EXPECT_EQ(boundaries_cross_by_pairs(row.polylines), row.cross);
    }
}

TEST(BoundariesCross, ThePrefilterAnswersAsEveryPair) {
    std::mt19937_64 random(20261214);
    // Points on a coarse grid, with small offsets and large scales, so that
    // touches, collinear overlaps and near misses within the slack occur.
    std::uniform_int_distribution<int> grid(0, 6);
    std::uniform_int_distribution<int> nudge(-2, 2);
    std::uniform_int_distribution<int> count(2, 9);
    const double scales[] = {1e-3, 1.0, 1e3};
    for (int trial = 0; trial < 600; ++trial) {
        // One remainder picks both the scale and the number of polylines, so a single polyline is
        // tried only at 1e-3, two at 1.0 and three at 1e3. Trials divisible by five leave their
        // polylines open.
        const double scale = scales[trial % 3];
        std::vector<Polyline> polylines(1 + trial % 3);
        for (auto& polyline : polylines) {
            polyline.closed = trial % 5 != 0;
            const int n = count(random);
            for (int k = 0; k < n; ++k) {
                polyline.points.push_back(
                    {scale * (grid(random) + 2e-5 * nudge(random)), scale * (grid(random) + 2e-5 * nudge(random))});
            }
        }
        // With the seed fixed, the trial number is enough to find a failing layout again in the
        // same build.
        SCOPED_TRACE(trial);
        EXPECT_EQ(boundaries_cross(polylines), boundaries_cross_by_pairs(polylines));
    }
}

TEST(CheckFaces, WindingAndCrossings) {
    Model model = square_face();
    const FaceKey face = (*model.faces().begin()).first;
    const execute::SurgeryOutcome outcome{{}, {face}, {}};
    const std::string invalid = "the blend leaves face " + face.debug() + " with crossing or inverted boundaries";
    const std::string before = serialized(model);

    const auto area = model.face_unchecked(face).boundary_signed_area();
    ASSERT_TRUE(area.has_value());
    EXPECT_TRUE(check_faces(model, outcome, {{face, *area}}).has_value());
    // Equal size with the opposite sign means the face has turned over. Flips and crossings share
    // one message, so the text alone does not tell them apart.
    const auto flipped = check_faces(model, outcome, {{face, -*area}});
    ASSERT_FALSE(flipped.has_value());
    EXPECT_EQ(flipped.error().display(), invalid);
    EXPECT_EQ(serialized(model), before);

    // Pcurves moved so that the boundary runs corner 0, 2, 1, 3 (a bow tie):
    // tested for crossings without any recorded winding, as a new face is.
    const auto darts = model.face_unchecked(face).loops().at(0).darts();
    ASSERT_EQ(darts.size(), 4u);
    auto& pcurves = model.edit_faces().get(face)->pcurves;
    // The old starts are copied first because exchanging corners 1 and 2 needs both of them after
    // one pcurve has been replaced. Only the start of a moved pcurve matters here: line_from runs
    // one unit along +x and does not reach the next corner.
    std::vector<Point2> corners;
    for (const auto dart : darts) corners.push_back(pcurves.at(dart).point_at(0.0));
    const auto line_from = [](Point2 start) {
        return geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{start, {1, 0}, 1.0},
                                             {geometry::NativeParam{0.0}, geometry::NativeParam{1.0}}};
    };
    pcurves.at(darts[1]) = line_from(corners[2]);
    pcurves.at(darts[2]) = line_from(corners[1]);
    const auto crossed = check_faces(model, execute::SurgeryOutcome{{face}, {}, {}}, {});
    ASSERT_FALSE(crossed.has_value());
    EXPECT_EQ(crossed.error().display(), invalid);
}

TEST(RecordWindings, CutSidesThenFacesAroundConsumedVertices) {
    const Model model = box();
    surgery::Surgery surgery;
    // Only the consumed vertices are filled in, so the three windings are those of the box faces
    // that meet at the origin. The key 900 belongs to no vertex of the box and must add nothing.
    surgery.consumed_vertices = {vertex_at(model, {0, 0, 0}), topology::VertexKey{900, 1}};
    const auto windings = record_windings(model, surgery);
    EXPECT_EQ(windings.size(), 3u);
    for (const auto& [face, area] : windings) {
        const auto extent = model.face_unchecked(face).boundary_signed_area();
        ASSERT_TRUE(extent.has_value());
        EXPECT_EQ(area, *extent);
        // The smallest face of the 1 by 2 by 3 box has area 2, so 1.9 rules out an empty or
        // partial boundary.
        EXPECT_GT(std::abs(area), 1.9);
    }
}

TEST(CheckSolids, AClosedShellPassesAndAnOpenedOneFails) {
    Model model = box();
    const topology::SolidKey solid = (*model.solids().begin()).first;
    const std::vector<topology::SolidKey> solids{solid};
    EXPECT_TRUE(check_solids(model, solids).has_value());
    const EdgeKey edge = edge_between(model, {0, 0, 0}, {1, 0, 0});
    const topology::Dart dart = model.edges().get(edge)->dart;
    auto& map = model.edit_topology();
    // An edge has a dart at each end, and alpha(0) leads from one to the other. Both lose their
    // link to the neighbouring face, so the shell opens along the whole edge and the map stays
    // consistent.
    const topology::Dart partner = map.alpha(0, dart);
    map.unlink(topology::Dim::Two, dart);
    map.unlink(topology::Dim::Two, partner);
    const auto opened = check_solids(model, solids);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().display(), "the blended solid " + solid.debug() + " is not a valid closed shell");
}

}  // namespace
}  // namespace vorel::builders::blend::check
