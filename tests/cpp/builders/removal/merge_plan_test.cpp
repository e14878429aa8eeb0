#include "builders/removal/merge_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "builders/removal/preflight.h"
#include "builders/removal/removal_fixtures.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "model/views/registered_shapes.h"

namespace vorel::builders::removal {
namespace {

using fixtures::chart_segment;
using fixtures::full_turn;
using geometry::dim3::Frame;

const geometry::dim3::Surface sphere = geometry::dim3::Sphere{Frame::xyz(), 1.0};
const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 1.0};
const geometry::dim3::Surface torus = geometry::dim3::Torus{Frame::xyz(), 3.0, 1.0};
// Apex at v = -sqrt(2), below the loops at v = 0.
const geometry::dim3::Surface cone = geometry::dim3::Cone{Frame::xyz(), 1.0, std::numbers::pi / 4.0};

std::expected<MergePlan, CellRemovalError> plan_of(const model::Model& model, Dart dart) {
    const fixtures::ModelState before(model);
    auto preflight = Preflight::resolve(model, dart, Dim::One);
    EXPECT_TRUE(fixtures::ModelState(model) == before);
    if (!preflight) return std::unexpected(preflight.error());
    return preflight->plan;
}

TEST(MergePlan, OneLoopSplittingInTwoMustWrapTwiceAlikeAroundOneAxis) {
    const geometry::dim3::Surface plane = fixtures::xy_plane();
    struct Case {
        const char* name;
        geometry::dim3::Surface surface;
        geometry::dim2::TrimmedCurve2 top;
        bool splits;
    };
    const Case cases[] = {
        {"both around u", cylinder, chart_segment({full_turn, 1}, {0, 1}), true},
        {"top only half way", cylinder, chart_segment({full_turn, 1}, {std::numbers::pi, 1}), false},
        // Pcurves fitted to a file's edges run a hair past or short of a
        // turn; a thousandth of a turn short is no turn.
        {"top a hair past a turn", cylinder, chart_segment({full_turn + 4e-9, 1}, {0, 1}), true},
        {"top a hair short of a turn", cylinder, chart_segment({full_turn - 4e-9, 1}, {0, 1}), true},
        {"top a thousandth short of a turn", cylinder, chart_segment({0.999 * full_turn, 1}, {0, 1}), false},
        {"top around v", torus, chart_segment({0, 0}, {0, full_turn}), false},
        {"on a plane", plane, chart_segment({full_turn, 1}, {0, 1}), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto band = fixtures::one_loop_band(row.surface, chart_segment({0, 0}, {full_turn, 0}), row.top);
        const auto plan = plan_of(band.model, Dart{4});
        if (!row.splits) {
            ASSERT_FALSE(plan.has_value());
            EXPECT_EQ(plan.error(), CellRemovalError(CellRemovalError::LoopWouldSplit{Dart{4}, 2}));
            continue;
        }
        ASSERT_TRUE(plan.has_value());
        // The bottom ring holds the smaller darts and comes first.
        EXPECT_EQ(*plan,
                  MergePlan(MergePlan::SplitWrapping{{}, band.face, band.profile, {Dart{0}, Dart{2}}, Axis2::U}));
    }
}

TEST(MergePlan, LoneWrappingLoopCapsOnlyAPoleAhead) {
    struct Case {
        const char* name;
        geometry::dim3::Surface surface;
        geometry::dim2::TrimmedCurve2 circle;
        std::optional<bool> capped_side;  // none: refused
    };
    const Case cases[] = {
        {"sphere, forwards", sphere, chart_segment({0, 0}, {full_turn, 0}), true},
        {"sphere, backwards", sphere, chart_segment({full_turn, 0}, {0, 0}), false},
        {"cone, towards the apex", cone, chart_segment({full_turn, 0}, {0, 0}), false},
        {"cone, away from the apex", cone, chart_segment({0, 0}, {full_turn, 0}), std::nullopt},
        {"cylinder", cylinder, chart_segment({0, 0}, {full_turn, 0}), std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto shape = fixtures::circle_with_spur(row.surface, row.circle);
        const auto plan = plan_of(shape.model, Dart{2});
        if (!row.capped_side) {
            ASSERT_FALSE(plan.has_value());
            EXPECT_EQ(plan.error(), CellRemovalError(CellRemovalError::LoneWrappingLoop{Dart{2}}));
            continue;
        }
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(*plan,
                  MergePlan(MergePlan::CapLoop{{}, shape.face, shape.profile, Dart{0}, Axis2::U, *row.capped_side}));
    }
}

// The same circle with a spur held as a loop that wraps around u (a rim of
// a band with a seam run out from it and back): removing the spur leaves it
// wrapping, with an apex beyond it or none, where a loop that did not wrap
// before caps the apex or is refused.
TEST(MergePlan, AWrappingLoopLosingASpurStillWraps) {
    const struct {
        const char* name;
        geometry::dim3::Surface surface;
        geometry::dim2::TrimmedCurve2 circle;
    } rows[] = {
        {"cone, towards the apex", cone, chart_segment({full_turn, 0}, {0, 0})},
        {"cylinder", cylinder, chart_segment({0, 0}, {full_turn, 0})},
        {"torus", torus, chart_segment({0, 0}, {full_turn, 0})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto shape = fixtures::circle_with_spur(row.surface, row.circle);
        shape.model.edit_faces().get(shape.face)->boundary = topology::FaceBoundary::loops(
            {topology::LoopDefinition::wrapping(Dart{0}, Axis2::U)});
        const auto plan = plan_of(shape.model, Dart{2});
        ASSERT_TRUE(plan.has_value()) << plan.error().display();
        EXPECT_EQ(*plan, MergePlan(MergePlan::KeepWrapping{{}, shape.face, shape.profile, Dart{0}, Axis2::U}));
    }
}

// A hemisphere bounded by its equator and a seam from the equator to a pole
// used twice (the circle with a spur, the spur's uses on the two sides of
// the chart). Removing the seam caps the pole of the region the face
// covers, whichever way its equator runs: a face that runs against its
// surface (clockwise in the chart) has its region on the loop's right.
TEST(MergePlan, CapsThePoleOfTheRegionTheFaceCovers) {
    const double pole = std::numbers::pi / 2.0;
    struct Case {
        const char* name;
        double toward;  // the pole the seam runs to: -pole or +pole
        bool forwards;  // the equator runs +u
        bool capped_side;
    };
    const Case cases[] = {
        {"lower half, +u, clockwise", -pole, true, false},
        {"lower half, -u, counter-clockwise", -pole, false, false},
        {"upper half, +u, counter-clockwise", pole, true, true},
        {"upper half, -u, clockwise", pole, false, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const double from = row.forwards ? 0.0 : full_turn;
        const double to = row.forwards ? full_turn : 0.0;
        auto shape = fixtures::circle_with_spur(sphere, chart_segment({from, 0}, {to, 0}));
        auto& face = *shape.model.edit_faces().get(shape.face);
        // The seam leaves the equator where it ends and comes back to where
        // it starts, one period away in the chart.
        face.pcurves.emplace(Dart{2}, chart_segment({to, 0}, {to, row.toward}));
        face.pcurves.emplace(Dart{4}, chart_segment({from, row.toward}, {from, 0}));
        const auto plan = plan_of(shape.model, Dart{2});
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(*plan,
                  MergePlan(MergePlan::CapLoop{{}, shape.face, shape.profile, Dart{0}, Axis2::U, row.capped_side}));
    }
}

TEST(MergePlan, TwoPeriodsDoNotWrap) {
    const auto shape = fixtures::circle_with_spur(sphere, chart_segment({0, 0}, {2.0 * full_turn, 0}));
    const auto plan = plan_of(shape.model, Dart{2});
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(*plan, MergePlan(MergePlan::MergeLoops{{Dart{0}}, {}, shape.face, shape.profile, std::nullopt, Dart{0}}));
}

TEST(MergePlan, FaceLosingEveryLoopClosesOnlyOnAClosedSurface) {
    struct Case {
        const char* name;
        geometry::dim3::Surface surface;
        bool closes;
    };
    const Case cases[] = {
        {"sphere", sphere, true},
        {"torus", torus, true},
        {"cylinder", cylinder, false},
        {"plane", fixtures::xy_plane(), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto loop = fixtures::lone_loop(row.surface, chart_segment({0, 0}, {full_turn, 0}));
        const auto plan = plan_of(loop.model, Dart{0});
        if (!row.closes) {
            ASSERT_FALSE(plan.has_value());
            EXPECT_EQ(plan.error(), CellRemovalError(CellRemovalError::WouldUnboundFace{Dart{0}}));
            continue;
        }
        ASSERT_TRUE(plan.has_value());
        const auto* attr = loop.model.faces().get(loop.face);
        EXPECT_EQ(*plan, MergePlan(MergePlan::CloseFace{{loop.profile},
                                                        {loop.face},
                                                        loop.face,
                                                        unbounded_anchor(loop.model, loop.face, *attr)}));
    }
}

TEST(MergePlan, LoopMadeOfTheEdgeAloneDropsOnlyWhenNotFirst) {
    for (bool edge_loop_first : {false, true}) {
        SCOPED_TRACE(edge_loop_first ? "edge loop first" : "edge loop inner");
        auto slit = fixtures::slit_square({true, false});
        const Dart edge = slit.up(1, 0);
        const auto own = slit.model.edit_profiles().insert({edge, {}});
        auto& face = *slit.model.edit_faces().get(slit.face);
        if (edge_loop_first) {
            face.boundary = topology::FaceBoundary::loops(
                {topology::LoopDefinition::outer(edge), topology::LoopDefinition::inner(Dart{0})});
        } else {
            face.extend_inner({edge});
        }
        const auto plan = plan_of(slit.model, edge);
        if (edge_loop_first) {
            ASSERT_FALSE(plan.has_value());
            EXPECT_EQ(plan.error(), CellRemovalError(CellRemovalError::LoopWouldSplit{edge, 0}));
        } else {
            ASSERT_TRUE(plan.has_value());
            EXPECT_EQ(*plan, MergePlan(MergePlan::DropInnerLoop{{own}, {slit.face}, {Dart{0}}, slit.face}));
        }
    }
}

// The rectangle's one loop runs along a bridge into the ring of its square
// hole, which bounds the filler: removing the bridge leaves the outer ring,
// which reaches farther along -u, as the outer loop and the hole's ring as
// a hole, each with the smallest dart of its part seeded alike.
TEST(MergePlan, BridgeToAHoleOnAPlaneSplitsTheLoopIntoOuterLoopAndHole) {
    const auto hole = fixtures::filled_hole(false, true);
    const auto plan = plan_of(hole.model, Dart{16});
    ASSERT_TRUE(plan.has_value()) << plan.error().display();
    const auto* split = plan->get_if<MergePlan::SplitLoop>();
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->face, hole.host);
    EXPECT_EQ(split->profile, hole.outer_profile);
    const auto [outer, inner] = split->seeds;
    EXPECT_LT(outer.value, 8U);
    EXPECT_GE(inner.value, 8U);
    EXPECT_LT(inner.value, 16U);
    EXPECT_EQ(split->loops,
              (std::vector{topology::LoopDefinition::outer(outer), topology::LoopDefinition::inner(inner)}));
}

TEST(TravelAlong, SumsPcurveRunsAlongTheAxis) {
    const auto band = fixtures::one_loop_band(cylinder, chart_segment({0, 0}, {full_turn, 0}),
                                              chart_segment({full_turn, 1}, {0.5, 2}));
    const auto& face = *band.model.faces().get(band.face);
    const std::vector<Dart> both{Dart{0}, Dart{2}};
    EXPECT_NEAR(travel_along(face, both, Axis2::U), 0.5, 1e-12);
    EXPECT_NEAR(travel_along(face, both, Axis2::V), 1.0, 1e-12);
    const double none = travel_along(face, std::vector<Dart>{Dart{1}, Dart{3}}, Axis2::U);
    EXPECT_EQ(none, 0.0);
    EXPECT_TRUE(std::signbit(none));
}

TEST(UnboundedAnchor, MovesAcrossAlpha0WhenTheFaceRunsAgainstItsSupport) {
    using model::views::fixtures::SquareFace;
    const std::array<geometry::Point3, 4> corners{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    const std::array<geometry::Point2, 4> clockwise{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
    const SquareFace along(fixtures::xy_plane(), corners,
                           model::views::fixtures::square_pcurves(model::views::fixtures::unit_corners));
    const SquareFace against(fixtures::xy_plane(), corners, model::views::fixtures::square_pcurves(clockwise));
    EXPECT_EQ(unbounded_anchor(along.model, along.key, *along.model.faces().get(along.key)), Dart{0});
    EXPECT_EQ(unbounded_anchor(against.model, against.key, *against.model.faces().get(against.key)), Dart{1});
}

}  // namespace
}  // namespace vorel::builders::removal
