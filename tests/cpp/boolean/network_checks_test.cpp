/*
 * Exercises check_solid_network and check_pair_plan on a small hand-built network: two opposite
 * spans between two points on one face of a unit block, which together close a loop. Each case
 * starts from an undamaged network, changes it and asserts which error comes back, or that none
 * does. Rows that hold several defects at once pin down the order in which the defects are looked
 * for. The last test wraps the same network in a pair plan, to show that an open loop is refused
 * for solid operands and accepted for faces, while incomplete coverage is refused even for faces.
 */
#include "boolean/network_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "boolean/operand.h"
#include "boolean_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using builders::faces::fixtures::segment2;
using builders::faces::fixtures::segment3;
using geometry::Point2;
using geometry::Point3;
using topology::FaceKey;

// The tolerance handed to every check here. The pcurve shifts lie on both sides of it: 1e-5 must
// pass and 1e-3 must fail.
constexpr double simplification = 3.1622776601683795e-05;

// A unit block and two interior points of one of its faces, with their
// (u, v) on the face's surface.
struct FaceScene {
    // The face keys below mean something only in this block's model, so the scene keeps the block
    // together with them.
    modeling::SolidShape block;
    FaceKey face;
    FaceKey other;
    Point3 p0;
    Point3 p1;
    Point2 uv0;
    Point2 uv1;

    // Takes the first two faces that the solid lists. The tests need two distinct faces and do not
    // depend on which ones they are.
    FaceScene() : block(*modeling::block_at_with(fixtures::frame_at({0, 0, 0}), 1.0, 1.0, 1.0)) {
        const auto cells = operand_cells(block.model, BooleanOperand::of(block.key));
        face = cells->faces[0];
        other = cells->faces[1];
        const auto corners = operand_cells(block.model, BooleanOperand::of(face))->vertices;
        const Point3 a = block.model.vertices().get(corners[0])->point;
        const Point3 c = block.model.vertices().get(corners[2])->point;
        // With the two corners at (0, 0) and (1, 1) of the face, these are the points (0.25, 0.25)
        // and (0.75, 0.75).
        p0 = a + 0.25 * (c - a);
        p1 = a + 0.75 * (c - a);
        const auto& surface = block.model.faces().get(face)->surface;
        uv0 = *surface.param_at(p0);
        uv1 = *surface.param_at(p1);
    }

    // A span from event `start` to event `end` (p0 to p1, or back), with a
    // face use on each side.
    [[nodiscard]] IntersectionSpan span(std::size_t start, std::size_t end, SpanSource source) const {
        // The direction follows from start alone, so start and end must be 0 and 1 in one order or
        // the other. Curve and pcurve are turned together, which keeps them in agreement at each
        // parameter.
        const bool forward = start == 0;
        const auto curve = forward ? segment3(p0, p1) : segment3(p1, p0);
        const auto pcurve = forward ? segment2(uv0, uv1) : segment2(uv1, uv0);
        // Both uses name the same face and differ only in side. That is enough for the span to
        // count as realized on both operands.
        return {{IntersectionSpanUse::Face{false, face, pcurve}, IntersectionSpanUse::Face{true, face, pcurve}},
                curve,
                start,
                end,
                source};
    }

    // Two imprint spans p0 -> p1 -> p0: a closed loop through two events.
    [[nodiscard]] IntersectionNetwork loop() const {
        IntersectionNetwork network;
        // The events carry no uses. The solid check accepts this loop from its span ends, points
        // and flags alone.
        network.events = {{{}, p0, false}, {{}, p1, false}};
        network.spans = {span(0, 1, SpanSource::Imprint), span(1, 0, SpanSource::Imprint)};
        return network;
    }
};

// span() puts the second side last, so removing the last use leaves the first side only.
void drop_second_side(IntersectionSpan& span) { span.uses.pop_back(); }

// Moves the pcurve of the first use by dv along v and leaves the 3D curve where it is, so the two
// disagree by that shift. The first use must be a face use, or std::get throws.
void shift_pcurve(IntersectionSpan& span, double dv) {
    auto& use = span.uses.front().value;
    auto& pcurve = std::get<IntersectionSpanUse::Face>(use).pcurve;
    pcurve = *pcurve.translated(0.0, dv);
}

// The variants of the network defects, by their codes.
constexpr std::uint8_t one_sided = 2;
constexpr std::uint8_t pcurve_off = 3;
constexpr std::uint8_t open_loop = 4;
constexpr std::uint8_t unbounded = 5;

// The second to fifth rows drop the defects one by one from the front. Each expected code
// therefore shows that its test comes before the tests for the defects still present.
TEST(CheckSolidNetwork, FindsTheFirstDefectInOrder) {
    const FaceScene scene;
    const auto region = [&](IntersectionNetwork& n) { n.regions.push_back({{}, scene.face, scene.other, false}); };
    // Without the second span each event has one span end left, where the closed loop gives it
    // two.
    const auto open = [](IntersectionNetwork& n) { n.spans.pop_back(); };
    struct Row {
        const char* name;
        std::function<void(IntersectionNetwork&)> change;
        std::optional<std::uint8_t> code;
    };
    const std::vector<Row> rows = {
        {"a closed loop", [](IntersectionNetwork&) {}, std::nullopt},
        {"every defect",
         [&](IntersectionNetwork& n) {
             drop_second_side(n.spans[0]);
             shift_pcurve(n.spans[0], 1e-3);
             open(n);
             region(n);
         },
         one_sided},
        {"pcurve off, open loop, unbounded region",
         [&](IntersectionNetwork& n) {
             shift_pcurve(n.spans[0], 1e-3);
             open(n);
             region(n);
         },
         pcurve_off},
        {"open loop, unbounded region",
         [&](IntersectionNetwork& n) {
             open(n);
             region(n);
         },
         open_loop},
        {"unbounded region", region, unbounded},
        {"a pcurve off by less than the budget", [](IntersectionNetwork& n) { shift_pcurve(n.spans[1], 1e-5); },
         std::nullopt},
        {"a tangential imprint does not close a loop",
         [&](IntersectionNetwork& n) { n.spans[1].source = SpanSource::TangentialImprint; }, open_loop},
        {"tangential events may end one span",
         [&](IntersectionNetwork& n) {
             open(n);
             n.events[0].tangential = true;
             n.events[1].tangential = true;
         },
         std::nullopt},
        {"events of an edge-curve span may end one span",
         [&](IntersectionNetwork& n) { n.spans[1].source = SpanSource::EdgeCurve; }, std::nullopt},
        {"a closed span counts twice at its event",
         [&](IntersectionNetwork& n) {
             // The remaining span now starts and ends at event 0, which gives that event two ends.
             // Its curve still runs from p0 to p1, so the loop test goes by event indices. Event 1
             // is last and no longer referred to, so removing it shifts no index.
             open(n);
             n.spans[0].end = 0;
             n.events.pop_back();
         },
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto network = scene.loop();
        row.change(network);
        const auto checked = check_solid_network(scene.block.model, network, simplification);
        if (!row.code) {
            // The streamed text is evaluated only when the expectation fails, which is exactly
            // when there is an error to read.
            EXPECT_TRUE(checked.has_value()) << checked.error().display();
        } else {
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error().code(), *row.code) << checked.error().display();
        }
    }
}

TEST(CheckSolidNetwork, NamesTheOffendingSpanEventAndFaces) {
    const FaceScene scene;
    auto network = scene.loop();
    // The defect is put in span 1, so that the index in the message cannot be right merely by
    // being zero.
    drop_second_side(network.spans[1]);
    auto checked = check_solid_network(scene.block.model, network, simplification);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().display(), "intersection span 1 is realized on one operand only");

    network = scene.loop();
    shift_pcurve(network.spans[1], 1e-3);
    checked = check_solid_network(scene.block.model, network, simplification);
    ASSERT_FALSE(checked.has_value());
    const auto* off = checked.error().get_if<BooleanError::PcurveDisagreement>();
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->span, 1u);
    EXPECT_NEAR(off->distance, 1e-3, 1e-12);

    network = scene.loop();
    // Moving the end of span 1 to the new event 2 leaves event 0 with one end as well, so event 0
    // is marked tangential to excuse it. Event 1 keeps two ends, and event 2 is the one left to
    // report.
    network.events[0].tangential = true;
    network.events.push_back({{}, Point3{7, 7, 7}, false});
    network.spans[1].end = 2;
    checked = check_solid_network(scene.block.model, network, simplification);
    ASSERT_FALSE(checked.has_value());
    const auto* loop = checked.error().get_if<BooleanError::OpenIntersectionLoop>();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->event, 2u);
    EXPECT_EQ(loop->point, (Point3{7, 7, 7}));

    network = scene.loop();
    network.regions.push_back({{}, scene.face, scene.other, false});
    checked = check_solid_network(scene.block.model, network, simplification);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().display(),
              "coincident faces " + scene.face.debug() + " and " + scene.other.debug() + " have no bounded overlap");
}

// Takes the network by value, so a caller can build several plans from one network. Both operands
// are the same, as the tests vary only their kind.
CellIntersections plan_of(IntersectionNetwork network, BooleanOperand first) {
    CellIntersections plan;
    plan.network = std::move(network);
    plan.operands = {first, first};
    return plan;
}

TEST(CheckPairPlan, TestsCoverageFirstAndNetworksOfSolidsOnly) {
    const FaceScene scene;
    auto open = scene.loop();
    open.spans.pop_back();
    const auto solid = BooleanOperand::of(scene.block.key);
    const auto face = BooleanOperand::of(scene.face);

    const auto face_pair = check_pair_plan(scene.block.model, plan_of(open, face), simplification);
    EXPECT_TRUE(face_pair.has_value()) << face_pair.error().display();

    const auto solid_pair = check_pair_plan(scene.block.model, plan_of(open, solid), simplification);
    ASSERT_FALSE(solid_pair.has_value());
    EXPECT_TRUE(solid_pair.error().is<BooleanError::OpenIntersectionLoop>());

    for (const bool with_face_pair : {true, false}) {
        // Face operands are used because their open loop is accepted, as shown above. The error
        // can then come only from the diagnostics, and either kind of entry is enough to cause it.
        auto incomplete = plan_of(open, face);
        if (with_face_pair) {
            incomplete.diagnostics.coincident_face_pairs.emplace_back(scene.face, scene.other);
        } else {
            incomplete.diagnostics.unaccepted_branches = 1;
        }
        const auto covered = check_pair_plan(scene.block.model, incomplete, simplification);
        ASSERT_FALSE(covered.has_value());
        EXPECT_EQ(covered.error().display(), "surface intersection coverage is incomplete");
        const auto& held = covered.error().get_if<BooleanError::IncompleteCoverage>()->diagnostics.get();
        EXPECT_EQ(held, incomplete.diagnostics);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
