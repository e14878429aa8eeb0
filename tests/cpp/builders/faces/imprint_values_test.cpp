/*
 * Checks the helpers behind face splitting one at a time, without running a whole split. Where a
 * helper needs darts and vertices, the test makes them first in an edit session, calls the helper,
 * and reads the registered edges back from the model. Helpers that only combine lists are compared
 * with values written out by hand. The pcurve tests start from finished faces and depend on the
 * alpha links between darts, since a curve may be stored under a different dart than the one the
 * loop walk visits.
 */
#include "builders/faces/imprint_values.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/ring_fixtures.h"
#include "builders/faces/support.h"
#include "geometry/dim3/line.h"
#include "model/views/cell_lookup.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using fixtures::flat_imprint;
using fixtures::segment3;
using topology::Dart;
using topology::Dim;

TEST(SupportAlong, FollowsTheDirectionOfTheImprintPiece) {
    const auto piece = segment3({0, 0, 0}, {2, 0, 0});
    const auto& line = std::get<geometry::dim3::Line>(piece.curve.value);
    struct Row {
        std::string name;
        geometry::Interval interval;
        geometry::Vector3 direction;
    };
    // An empty interval has no direction of its own and must count as forward, so the line is not
    // flipped for it.
    const std::vector<Row> rows = {
        {"forward", {{1.0}, {3.0}}, {1, 0, 0}},
        {"backward", {{3.0}, {1.0}}, {-1, 0, 0}},
        {"empty", {{2.0}, {2.0}}, {1, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto curve = support_along({piece.curve, row.interval});
        const auto* result = std::get_if<geometry::dim3::Line>(&curve.value);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->axis.direction.x, row.direction.x);
        EXPECT_EQ(result->scale, line.scale);
        // The new edge, built forward, starts where the imprint starts.
        const double start = row.interval.start.value;
        // Flipping the line's direction negates its parameter: the backward row starts at 3 on the
        // imprint, which is -3 on the flipped line.
        const double new_start = row.direction.x > 0 ? start : -start;
        EXPECT_LE(distance(curve.point_at(new_start), piece.curve.point_at(start)), 1e-12);
    }
}

TEST(ChordSections, RegistersOneEdgePerStepWithTheRangeOfItsDirection) {
    EditSession session;
    const auto face = fixtures::polygon_face(session, fixtures::unit_square());
    // The imprint positions 3 and 1 differ from the list positions 0 and 1, so a section that
    // recorded its loop index instead would be caught.
    const std::vector<ChordStep> steps = {
        {3, false, flat_imprint({0, 0}, {1, 0})},
        {1, true, flat_imprint({1, 1}, {1, 0}).reversed()},
    };
    std::vector<std::array<Dart, 4>> cuts;
    for (const auto& step : steps) {
        const Dart d0 = session.edit().add_dart();
        const Dart d1 = session.edit().add_dart();
        // The link makes the two darts one edge, with d0 at the start of the step's curve and d1
        // at its end.
        ASSERT_TRUE(session.edit().link(Dim::Zero, d0, d1).has_value());
        const auto a = step.imprint.curve.curve.point_at(step.imprint.curve.interval.start.value);
        const auto b = step.imprint.curve.curve.point_at(step.imprint.curve.interval.end.value);
        static_cast<void>(session.edit().add_vertex_with_origin({d0, a, {}}, model::edit::EditOrigin::fresh()));
        static_cast<void>(session.edit().add_vertex_with_origin({d1, b, {}}, model::edit::EditOrigin::fresh()));
        // This loose edge has just two darts, so they fill all four places; the first one must
        // become the edge's dart.
        cuts.push_back({d0, d1, d0, d1});
    }
    const auto sections = chord_sections(session.edit(), face, steps, cuts);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].imprint, 3u);
    EXPECT_EQ(sections[0].range, (std::pair{0.0, 1.0}));
    EXPECT_EQ(sections[1].imprint, 1u);
    // The step marked true gets a falling range, while its edge still follows the already reversed
    // curve held in the step.
    EXPECT_EQ(sections[1].range, (std::pair{1.0, 0.0}));
    for (std::size_t k = 0; k < sections.size(); ++k) {
        SCOPED_TRACE(k);
        const auto* edge = session.model().edges().get(sections[k].edge);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->dart, cuts[k][0]);
        EXPECT_EQ(edge->curve, support_along(steps[k].imprint.curve));
        // The new edge descends from the face it cuts, unlike the vertices above, which are marked
        // fresh.
        EXPECT_EQ(session.origin_of(sections[k].edge),
                  model::edit::EditOrigin::from_many({topology::edit::EditKey(face)}));
    }
    // Two steps with one cut must throw, since each step needs its own darts.
    EXPECT_THROW(static_cast<void>(chord_sections(session.edit(), face, steps, std::span(cuts).first(1))),
                 std::exception);
    // The square gives 4 vertices, 4 edges, a face and a volume. Each loose edge adds 2 vertices
    // and 1 edge, and also counts as a face and a volume of its own: 4 + 2 * 2 = 8, 4 + 2 = 6, 1 +
    // 2 = 3.
    session.commit_and_expect_cells({8, 6, 3, 3});
}

TEST(ChainSections, PairsEdgesWithLinksUpToTheShorterList) {
    // Three edges meet two links, so the last edge gets no section.
    const std::vector<topology::EdgeKey> edges = {{4, 1}, {6, 1}, {8, 1}};
    const std::vector<ChainLink> links = {{flat_imprint({0, 0}, {1, 0}), 5, {0.0, 1.0}},
                                          {flat_imprint({1, 0}, {2, 0}), 2, {1.0, 0.0}}};
    const auto sections = chain_sections(edges, links);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0], (FaceImprintSection{{4, 1}, 5, {0.0, 1.0}}));
    EXPECT_EQ(sections[1], (FaceImprintSection{{6, 1}, 2, {1.0, 0.0}}));
}

TEST(LoopDefinitions, AppendsInnerLoopsAndCollectsSeedsInOrder) {
    std::vector<topology::LoopDefinition> loops = {topology::LoopDefinition::outer(Dart{2})};
    // The seeds are deliberately not ascending, so sorting them would fail the test.
    const std::vector<Dart> holes = {Dart{9}, Dart{5}};
    append_inner_loops(loops, holes);
    ASSERT_EQ(loops.size(), 3u);
    EXPECT_EQ(loops[1], topology::LoopDefinition::inner(Dart{9}));
    EXPECT_EQ(loops[2], topology::LoopDefinition::inner(Dart{5}));
    EXPECT_EQ(loop_seeds(loops), (std::vector<Dart>{Dart{2}, Dart{9}, Dart{5}}));
}

TEST(WrappingLoopPcurves, TakesEachPcurveFromTheDartOrItsAlpha0OrAlpha2Partner) {
    auto squares = fixtures::sewn_squares();
    auto& model = squares.model;
    const Dart seed = model.faces().get(squares.left)->outer_unchecked();
    const auto walked = loop_edge_darts(model, seed);
    ASSERT_EQ(walked.size(), 4u);
    const auto before = wrapping_loop_pcurves(model, squares.left, model.faces().get(squares.left)->pcurves, seed);
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(before->size(), 4u);

    // Store the shared side's pcurve under the alpha_2 partner of the dart
    // the walk enters that side by, and one other under its alpha_0 partner.
    const auto& map = model.topology();
    // The walk holds one dart per side, which may be either end of the shared side, so take the
    // end it visits.
    const Dart shared = std::ranges::find(walked, squares.left_dart) != walked.end()
                            ? squares.left_dart
                            : map.alpha(Dim::Zero, squares.left_dart);
    const Dart other = walked[0] == shared ? walked[1] : walked[0];
    auto& pcurves = model.edit_faces().get(squares.left)->pcurves;
    // Moves a map node to a new key without copying its pcurve. The old key must be present,
    // because an empty node has no key to set.
    const auto rekey = [&pcurves](Dart from, Dart to) {
        auto node = pcurves.extract(from);
        node.key() = to;
        pcurves.insert(std::move(node));
    };
    ASSERT_TRUE(pcurves.contains(shared) || pcurves.contains(map.alpha(Dim::Zero, shared)));
    // The curve may be stored under either end of the side, so find its current key before moving
    // it.
    const Dart shared_held = pcurves.contains(shared) ? shared : map.alpha(Dim::Zero, shared);
    const Dart other_held = pcurves.contains(other) ? other : map.alpha(Dim::Zero, other);
    rekey(shared_held, map.alpha(Dim::Two, shared));
    rekey(other_held, map.alpha(Dim::Zero, other));
    // On an unsewn side alpha_2 maps a dart to itself, and the move above would have tested
    // nothing.
    ASSERT_NE(map.alpha(Dim::Two, shared), shared);

    const auto collected = wrapping_loop_pcurves(model, squares.left, model.faces().get(squares.left)->pcurves, seed);
    ASSERT_TRUE(collected.has_value());
    ASSERT_EQ(collected->size(), 4u);
    // Equality covers the keys too, so the result must not depend on which partner a curve was
    // stored under.
    EXPECT_EQ(*collected, *before);

    // Without any of the three the first such walk dart is reported.
    pcurves.erase(map.alpha(Dim::Two, shared));
    const auto missing = wrapping_loop_pcurves(model, squares.left, model.faces().get(squares.left)->pcurves, seed);
    ASSERT_FALSE(missing.has_value());
    // The error names the dart the walk visits, not the partner key that was just erased.
    EXPECT_EQ(missing.error(), FaceImprintSplitError(FaceImprintSplitError::MissingPcurve{squares.left, shared}));
}

TEST(WrappingLoopPcurves, CollectsOneLoopOfABandAndNotTheLoopBeyondItsSeam) {
    const auto band = fixtures::cylinder_wall();
    const auto& model = band.model;
    const auto& pcurves = model.faces().get(band.wall)->pcurves;
    // Each rim is a single edge, so a second entry would mean the walk had crossed the seam to the
    // other rim.
    for (const auto& loop : {band.bottom, band.top}) {
        const auto collected = wrapping_loop_pcurves(model, band.wall, pcurves, loop.seed());
        ASSERT_TRUE(collected.has_value());
        ASSERT_EQ(collected->size(), 1u);
        const auto& [dart, pcurve] = *collected->begin();
        EXPECT_EQ(dart, loop.seed());
        // The one edge goes once around, so u changes by a full period; the absolute value accepts
        // either direction.
        EXPECT_NEAR(std::abs(pcurve.point_at(1.0).x - pcurve.point_at(0.0).x), 2.0 * std::numbers::pi, 1e-12);
    }
}

}  // namespace
}  // namespace vorel::builders::faces
