/*
 * Checks where a face that wraps round a periodic chart direction is cut open, and how its holes
 * are moved to fit the window that starts at the cut. The tests build a cylinder face from two
 * wrapping loops, hand the loops and holes straight to `ring_cut`, and compare the chosen
 * coordinate. The holes are passed as a mutable list that the call shifts by whole periods, so the
 * tests read their spans only after the cut is made. With one edge per loop the cut may leave the
 * start of the circle, while the band with a two-edge loop is cut at one of its vertices.
 */
#include "model/views/ring_cut.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/cylinder.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/registered_shapes.h"
#include "model/views/view_fixtures.h"

namespace vorel::model::views {
namespace {

using fixtures::model_of;
using geometry::Point2;
using geometry::dim2::Axis2;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::Dim;

constexpr double turn = 2.0 * std::numbers::pi;

using fixtures::chart_segment;

// A rectangular hole over u in [lo, hi], v in [0.2, 0.8].
UnwrappedFaceDomainLoop rectangular_hole(double lo, double hi) {
    // The four sides differ only in their chart segments, sharing one 3D line and dart 0. What the
    // tests measure of a hole is its extent in the chart.
    UnwrappedFaceDomainLoop loop;
    const std::array<Point2, 4> corners{{{lo, 0.2}, {hi, 0.2}, {hi, 0.8}, {lo, 0.8}}};
    for (std::size_t i = 0; i < 4; ++i) {
        loop.curves.push_back({geometry::dim3::TrimmedCurve{fixtures::x_line(), {{0.0}, {1.0}}},
                               {},
                               chart_segment(corners[i], corners[(i + 1) % 4]),
                               Dart{0},
                               {0, 0}});
    }
    return loop;
}

// Two closed circle edges of a unit cylinder band (darts 0-1 at v = 0, 2-3
// at v = 1) and a face whose pcurves run each circle a full turn from
// u = 0.5; the loops are handed to the cut directly.
class RingCutBand : public ::testing::Test {
protected:
    // Darts 2 and 3 form a second circle that is not linked to the first. The map therefore counts
    // two cells in every dimension, although a single face attribute, seeded by one loop on each
    // circle, covers both.
    RingCutBand() {
        auto map = fixtures::single_edge(true);
        map.add_dart();
        map.add_dart();
        map.link(Dim::Zero, Dart{2}, Dart{3});
        map.link(Dim::One, Dart{2}, Dart{3});
        model = model_of(std::move(map));
        for (Dart dart : {Dart{0}, Dart{2}}) {
            (void)model.edit_edges().insert(topology::EdgeAttr{dart, fixtures::circle(1.0), {}});
        }
        topology::PcurveMap pcurves;
        pcurves.emplace(Dart{0}, chart_segment({0.5, 0}, {0.5 + turn, 0}));
        // The upper circle runs back from 0.5 + turn to 0.5, against the lower one, so that the
        // two loops go round the band in opposite senses.
        pcurves.emplace(Dart{2}, chart_segment({0.5 + turn, 1}, {0.5, 1}));
        const geometry::dim3::Cylinder cylinder{geometry::dim3::Frame::xyz(), 1.0};
        key = model.edit_faces().insert(
            topology::FaceAttr::with_loops(cylinder,
                                           {topology::LoopDefinition::wrapping(Dart{0}, Axis2::U),
                                            topology::LoopDefinition::wrapping(Dart{2}, Axis2::U)},
                                           std::move(pcurves)));
    }

    // The axis is a parameter so that a test can claim a wrap along V, which has no period in
    // `periods`.
    [[nodiscard]] std::vector<Loop> band_loops(Axis2 axis = Axis2::U) const {
        return {Loop(model, {Dart{0}}, {{}, LoopKind::Wrapping{axis}}),
                Loop(model, {Dart{2}}, {{}, LoopKind::Wrapping{axis}})};
    }

    static UnwrappedFaceDomainLoop hole(double lo, double hi) { return rectangular_hole(lo, hi); }

    Model model;
    topology::FaceKey key;
    ChartPeriods periods{turn, std::nullopt};
};

TEST_F(RingCutBand, BandWithoutHolesIsCutAtTheFirstCircleStart) {
    std::vector<UnwrappedFaceDomainLoop> holes;
    const auto cut = ring_cut(Face(model, key, false), band_loops(), periods, holes);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->axis, Axis2::U);
    EXPECT_EQ(cut->period, turn);
    // Exact equality holds because 0.5 is the start of the first loop's pcurve, taken over without
    // any search.
    EXPECT_EQ(cut->coordinate, 0.5);
    expect_valid_with_cells(model.topology(), {2, 2, 2, 2});
}

TEST_F(RingCutBand, CutMovesClearOfAHoleAndTheHoleIntoItsWindow) {
    // This hole covers the default cut at 0.5, so the cut has to move.
    std::vector<UnwrappedFaceDomainLoop> holes{hole(0.0, 1.0)};
    const auto cut = ring_cut(Face(model, key, false), band_loops(), periods, holes);
    ASSERT_TRUE(cut.has_value());
    // The candidate farthest from the hole lies opposite its middle, on the
    // grid of 720 steps from 0.5.
    const double step = turn / 720;
    // Worked through, (1 + turn) / 2 is about 3.642, which lies pi beyond 0.5, or 360 of the 720
    // steps. The check allows one step either way.
    const double best = 0.5 + std::round(((1.0 + turn) / 2.0 - 0.5) / step) * step;
    EXPECT_NEAR(cut->coordinate, best, step);
    const auto spans = RingCut::hole_spans(Axis2::U, holes);
    ASSERT_EQ(spans.size(), 1u);
    // A span is a start and a width. The hole was given at [0, 1], below the cut at about 3.642,
    // so it moves up one period to about [6.283, 7.283], inside a window that ends near 9.925.
    EXPECT_GE(spans[0].first, cut->coordinate);
    EXPECT_LT(spans[0].first + spans[0].second, cut->coordinate + turn);
    EXPECT_NEAR(spans[0].second, 1.0, 1e-12);
    expect_valid_with_cells(model.topology(), {2, 2, 2, 2});
}

TEST_F(RingCutBand, HoleOfAFullTurnLeavesTheFirstCut) {
    // A hole as wide as the period leaves no coordinate clear, so the cut falls back to the start
    // of the first circle and is still returned.
    std::vector<UnwrappedFaceDomainLoop> holes{hole(0.0, turn)};
    const auto cut = ring_cut(Face(model, key, false), band_loops(), periods, holes);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->coordinate, 0.5);
    expect_valid_with_cells(model.topology(), {2, 2, 2, 2});
}

TEST_F(RingCutBand, NoRingWithoutAPeriodicWrapOrWithAnEmptyWrap) {
    std::vector<UnwrappedFaceDomainLoop> holes;
    const Face face(model, key, false);
    EXPECT_EQ(ring_cut(face, band_loops(Axis2::V), periods, holes), std::nullopt);
    auto loops = band_loops();
    // One loop without darts is enough to refuse the cut, even beside two sound wrapping loops.
    loops.emplace_back(model, std::vector<Dart>{}, LoopKind{{}, LoopKind::Wrapping{Axis2::U}});
    EXPECT_EQ(ring_cut(face, loops, periods, holes), std::nullopt);
    expect_valid_with_cells(model.topology(), {2, 2, 2, 2});
}

// A band whose bottom loop has two edges (darts 0-1 from u = 1 to 1 + pi,
// darts 2-3 on to 1 + 2pi, at v = 0) and whose top is one circle (darts
// 4-5 at v = 1).
TEST(RingCut, SeveralEdgesCutAtTheFirstVertexThatNoHoleBlocks) {
    topology::GMap map;
    for (int i = 0; i < 6; ++i) map.add_dart();
    // Darts 0 to 3 close into one ring of two edges with corners {1, 2} and {3, 0}. Darts 4 and 5
    // are a circle of their own, which brings the vertex count to three.
    map.link(Dim::Zero, Dart{0}, Dart{1});
    map.link(Dim::Zero, Dart{2}, Dart{3});
    map.link(Dim::One, Dart{1}, Dart{2});
    map.link(Dim::One, Dart{3}, Dart{0});
    map.link(Dim::Zero, Dart{4}, Dart{5});
    map.link(Dim::One, Dart{4}, Dart{5});
    Model model = model_of(std::move(map));
    for (Dart dart : {Dart{0}, Dart{2}, Dart{4}}) {
        (void)model.edit_edges().insert(topology::EdgeAttr{dart, fixtures::circle(1.0), {}});
    }
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, chart_segment({1, 0}, {1 + turn / 2, 0}));
    pcurves.emplace(Dart{2}, chart_segment({1 + turn / 2, 0}, {1 + turn, 0}));
    pcurves.emplace(Dart{4}, chart_segment({1 + turn, 1}, {1, 1}));
    const geometry::dim3::Cylinder cylinder{geometry::dim3::Frame::xyz(), 1.0};
    const auto key = model.edit_faces().insert(
        topology::FaceAttr::with_loops(cylinder,
                                       {topology::LoopDefinition::wrapping(Dart{0}, Axis2::U),
                                        topology::LoopDefinition::wrapping(Dart{4}, Axis2::U)},
                                       std::move(pcurves)));
    const Face face(model, key, false);
    const std::vector<Loop> loops{Loop(model, {Dart{0}, Dart{2}}, {{}, LoopKind::Wrapping{Axis2::U}}),
                                  Loop(model, {Dart{4}}, {{}, LoopKind::Wrapping{Axis2::U}})};
    const ChartPeriods periods{turn, std::nullopt};

    std::vector<UnwrappedFaceDomainLoop> no_holes;
    EXPECT_EQ(ring_cut(face, loops, periods, no_holes), (RingCut{Axis2::U, turn, 1.0}));

    // A hole across u = 1 between the loops blocks the first vertex.
    std::vector<UnwrappedFaceDomainLoop> holes{rectangular_hole(0.5, 1.5)};
    // The hole spans [0.5, 1.5] and so covers the vertex at u = 1. The next vertex, at 1 + pi or
    // about 4.142, is clear of it and is taken exactly, with no grid step involved.
    EXPECT_EQ(ring_cut(face, loops, periods, holes), (RingCut{Axis2::U, turn, 1.0 + turn / 2}));
    const auto spans = RingCut::hole_spans(Axis2::U, holes);
    ASSERT_EQ(spans.size(), 1u);
    // The hole lay below the new cut, so it moved up one period, from 0.5 to about 6.783.
    EXPECT_NEAR(spans[0].first, 0.5 + turn, 1e-12);
    expect_valid_with_cells(model.topology(), {3, 3, 2, 2});
}

}  // namespace
}  // namespace vorel::model::views
