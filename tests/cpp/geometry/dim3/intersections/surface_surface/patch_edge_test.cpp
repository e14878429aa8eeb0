/*
 * Checks how a pair of flags picks one edge of a Bezier patch, and that edge's side code, control
 * coefficients and surface parameters. The first flag is true where the edge runs along u with v
 * fixed, the second where the fixed parameter is at its upper end. The coefficient tests work on
 * small nets alone; the parameter test needs a real patch, cut from a surface.
 */
#include "geometry/dim3/intersections/surface_surface/patch_edge.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "geometry/dim3/nurbs/surface_fixtures.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

// Copies the range into a vector so that it compares with ==, order included.
template <class Range>
std::vector<double> collect(Range&& range) {
    std::vector<double> out;
    for (const double d : range) out.push_back(d);
    return out;
}

// Each value equals its index, so a collected value names the position it came from.
constexpr std::array<double, 6> counting{0, 1, 2, 3, 4, 5};

TEST(PatchEdge, EdgesComeInSeedOrderWithTheirSideCodes) {
    const auto edges = PatchEdge::all();
    EXPECT_EQ(edges[0], (PatchEdge{true, false}));
    EXPECT_EQ(edges[1], (PatchEdge{true, true}));
    EXPECT_EQ(edges[2], (PatchEdge{false, false}));
    EXPECT_EQ(edges[3], (PatchEdge{false, true}));
    EXPECT_EQ(edges[0].side(), BoundarySide::VMin);
    EXPECT_EQ(edges[1].side(), BoundarySide::VMax);
    EXPECT_EQ(edges[2].side(), BoundarySide::UMin);
    EXPECT_EQ(edges[3].side(), BoundarySide::UMax);
}

TEST(PatchEdge, CoefficientsAndComplementPartitionTheNet) {
    const CoefficientNet net{counting, 3, 2};
    struct Row {
        const char* name;
        PatchEdge edge;
        std::vector<double> on;
        std::vector<double> off;
    };
    // u varies fastest: the value at column i, row j is i + 3j, so u = u_max (i = 2) holds 2 and
    // 5.
    const Row rows[] = {
        {"u = u_min", {false, false}, {0, 3}, {1, 2, 4, 5}},
        {"u = u_max", {false, true}, {2, 5}, {0, 1, 3, 4}},
        {"v = v_min", {true, false}, {0, 1, 2}, {3, 4, 5}},
        {"v = v_max", {true, true}, {3, 4, 5}, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(collect(row.edge.coefficients(net)), row.on);
        EXPECT_EQ(collect(row.edge.complement(net)), row.off);
    }
}

// With one row, j = 0 is both first and last, so each v edge takes the whole net and its
// complement is empty.
TEST(PatchEdge, SingleRowNetLiesWhollyOnItsEdges) {
    constexpr std::array<double, 3> row{7, 8, 9};
    const CoefficientNet net{row, 3, 1};
    EXPECT_EQ(collect(PatchEdge{true, false}.coefficients(net)), (std::vector<double>{7, 8, 9}));
    EXPECT_TRUE(collect(PatchEdge{true, true}.complement(net)).empty());
}

TEST(PatchEdge, ParametersPlaceTheEdgeOnThePatchDomain) {
    // The second u patch of the bicubic: u in [0.5, 1], v in [0, 1].
    const auto patches = nurbs::fixtures::wavy_bicubic().bezier_spans().value();
    const nurbs::BezierSurface& patch = patches.at(1);
    EXPECT_EQ((PatchEdge{true, false}.varying(patch)), (std::pair{0.5, 1.0}));
    EXPECT_EQ((PatchEdge{false, true}.varying(patch)), (std::pair{0.0, 1.0}));
    // The argument is a surface parameter, not a fraction of the edge: as a fraction of [0.5, 1],
    // 0.7 would give u = 0.85.
    EXPECT_EQ((PatchEdge{true, false}.parameters(patch, 0.7)), (Point2{0.7, 0.0}));
    EXPECT_EQ((PatchEdge{true, true}.parameters(patch, 0.7)), (Point2{0.7, 1.0}));
    EXPECT_EQ((PatchEdge{false, false}.parameters(patch, 0.25)), (Point2{0.5, 0.25}));
    EXPECT_EQ((PatchEdge{false, true}.parameters(patch, 0.25)), (Point2{1.0, 0.25}));
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
