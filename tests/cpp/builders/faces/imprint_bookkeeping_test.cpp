/*
 * Checks the helpers that keep track of imprints by position, direction and dart while a face is
 * split. Where geometry is needed, it comes from straight pieces on z = 0 with u = x and v = y, so
 * the expected values can be read off the end points. The other cases use bare keys, darts and
 * indices. Failures come back in two ways: a position table that is too short throws, while an
 * imprint without an edge or a section edge without a counterpart is returned as an error value.
 * The cases share no state and can run in any order.
 */
#include "builders/faces/imprint_bookkeeping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "builders/faces/imprint_fixtures.h"
#include "model/model.h"

namespace vorel::builders::faces {
namespace {

using fixtures::flat_imprint;
using geometry::Point2;
using geometry::dim2::Axis2;
using topology::Dart;
using topology::FaceKey;

constexpr double pi = std::numbers::pi;

ChainLink link(Point2 a, Point2 b, std::size_t index) { return {flat_imprint(a, b), index, {0.0, 1.0}}; }

TEST(WrappingChain, TravelsTheSumOfItsStepsAlongItsAxis) {
    const WrappingChain forward{{link({0, 1}, {pi, 1}, 0), link({pi, 1}, {2 * pi, 1}, 1)}, Axis2::U};
    EXPECT_NEAR(forward.travel(), 2 * pi, 1e-12);
    // Running the chain the other way takes three changes together: the links in reverse order,
    // each imprint reversed, and each range swapped to {1, 0}. The two steps of pi then become two
    // of -pi.
    WrappingChain backward{{}, Axis2::U};
    for (auto it = forward.links.rbegin(); it != forward.links.rend(); ++it) {
        backward.links.push_back({it->imprint.reversed(), it->index, {1.0, 0.0}});
    }
    EXPECT_NEAR(backward.travel(), -2 * pi, 1e-12);
    // Along v the same chain stays put.
    EXPECT_NEAR((WrappingChain{forward.links, Axis2::V}.travel()), 0.0, 1e-12);
    // An empty chain sums to negative zero. That compares equal to 0.0, so only the sign bit can
    // tell the two apart.
    EXPECT_TRUE(std::signbit(WrappingChain{{}, Axis2::U}.travel()));
    const auto imprints = forward.imprints();
    ASSERT_EQ(imprints.size(), 2u);
    EXPECT_EQ(imprints[1], forward.links[1].imprint);
}

TEST(ImprintBookkeeping, ReversesALoopOfImprints) {
    const std::vector<FaceImprint> loop = {flat_imprint({0, 0}, {1, 0}), flat_imprint({1, 0}, {1, 1}),
                                           flat_imprint({1, 1}, {0, 0})};
    const auto reversed = reversed_imprint_loop(loop);
    ASSERT_EQ(reversed.size(), 3u);
    // Both the order and each piece's direction turn: result k is input 2 - k run backwards.
    // Changing only one of the two would leave gaps between the pieces.
    EXPECT_EQ(reversed[0], loop[2].reversed());
    EXPECT_EQ(reversed[1], loop[1].reversed());
    EXPECT_EQ(reversed[2], loop[0].reversed());
    EXPECT_TRUE(reversed_imprint_loop({}).empty());
    // The reversed loop still closes: each piece ends where the next starts.
    for (std::size_t k = 0; k < reversed.size(); ++k) {
        const auto end = reversed[k].pcurve.point_at(1.0);
        // The modulo joins the last piece to the first: for k = 2 the next index is 3 % 3 = 0, and
        // both points are (0, 0).
        const auto next = reversed[(k + 1) % reversed.size()].pcurve.point_at(0.0);
        EXPECT_LE(geometry::distance(end, next), 1e-12);
    }
}

TEST(ImprintBookkeeping, RemapsSectionPositionsThroughTheStageTable) {
    std::vector<FaceImprintSplit> splits =
        {{{{topology::EdgeKey{1, 1}, 1, {0.0, 1.0}}, {topology::EdgeKey{2, 1}, 0, {1.0, 0.0}}}, {}, {}},
         {{{topology::EdgeKey{3, 1}, 0, {0.0, 1.0}}}, {}, {}}};
    // Indexed by the old position, the table holds the new one: 0 becomes 4 and 1 becomes 7, so
    // sections naming 1, 0 and 0 end up naming 7, 4 and 4.
    const std::vector<std::size_t> table = {4, 7};
    remap_section_indices(splits, table);
    EXPECT_EQ(splits[0].sections[0].imprint, 7u);
    EXPECT_EQ(splits[0].sections[1].imprint, 4u);
    EXPECT_EQ(splits[1].sections[0].imprint, 4u);
    // Only the position is rewritten; a range that runs backwards keeps its direction.
    EXPECT_EQ(splits[0].sections[1].range, (std::pair{1.0, 0.0}));
    // The call above changed the splits in place, so they now name 7 and 4, which a table of one
    // entry does not cover.
    const std::vector<std::size_t> short_table = {4};
    EXPECT_THROW(remap_section_indices(splits, short_table), std::exception);
}

TEST(ImprintBookkeeping, ReportsTheSmallestUnrealizedImprint) {
    const FaceKey face{5, 1};
    const auto split_naming = [](const std::vector<std::size_t>& positions) {
        FaceImprintSplit split;
        // Every section gets the same edge and range, so the rows differ only in the positions
        // they name.
        for (const auto p : positions) split.sections.push_back({topology::EdgeKey{1, 1}, p, {0.0, 1.0}});
        return std::vector<FaceImprintSplit>{split};
    };
    // Listed out of order on purpose of the check: with both 2 and 3 unnamed, the answer must be
    // 2, the smallest over both lists, not the first one found.
    const std::vector<std::size_t> closed = {5, 2};
    const std::vector<std::size_t> open_table = {0, 3};
    // A record is an index into the open table, not a position itself: record 1 asks for position
    // 3, and record 9 lies past the table's two entries and asks for nothing.
    const std::vector<std::size_t> records = {1};
    struct Row {
        std::string name;
        std::vector<std::size_t> sections;
        std::vector<std::size_t> records;
        std::optional<std::size_t> missing;
    };
    const std::vector<Row> rows = {
        {"all realised", {2, 3, 5}, records, std::nullopt},
        {"closed 2 missing", {3, 5}, records, 2},
        {"2 and 3 missing", {5}, records, 2},
        {"open entry missing", {2, 5}, records, 3},
        {"record outside the table is ignored", {2, 5}, {9}, std::nullopt},
        {"open table 0 named", {2, 3, 5}, {0, 1}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto splits = split_naming(row.sections);
        const auto checked = check_imprints_realized(face, splits, row.records, closed, open_table);
        if (!row.missing) {
            EXPECT_TRUE(checked.has_value());
        } else {
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error(),
                      FaceImprintSplitError(FaceImprintSplitError::ImprintNotRealized{face, *row.missing}));
        }
    }
    // With no closed positions and no records nothing is required, so even an empty list of splits
    // passes.
    EXPECT_TRUE(check_imprints_realized(face, {}, {}, {}, {}).has_value());
}

TEST(ImprintBookkeeping, PairsSectionEdgesThatRunTheSamePieceTheOtherWay) {
    // Bare darts: only their alpha_0 partners are read.
    model::Model model;
    model::edit::ModelEdit edit(model);
    std::vector<Dart> darts;
    for (int k = 0; k < 6; ++k) darts.push_back(edit.add_dart());
    ASSERT_TRUE(edit.link(topology::Dim::Zero, darts[2], darts[3]).has_value());
    ASSERT_TRUE(edit.link(topology::Dim::Zero, darts[4], darts[5]).has_value());
    const auto edge = [](Point2 a, Point2 b, Dart dart) { return SectionLoopEdge{flat_imprint(a, b), dart, a, b}; };
    const FaceKey face{1, 1};
    const std::vector<SectionLoopEdge> first = {edge({0, 0}, {1, 0}, darts[0])};
    // The same direction first, then the other way: only the second matches.
    const std::vector<SectionLoopEdge> second = {edge({0, 0}, {1, 0}, darts[2]), edge({1, 0}, {0, 0}, darts[4])};
    const auto pairs = section_loop_partners(model, face, first, second);
    ASSERT_TRUE(pairs.has_value());
    ASSERT_EQ(pairs->size(), 1u);
    // The pair holds darts[5], the alpha_0 partner of the matching edge's own darts[4], because
    // that edge runs against the first one.
    EXPECT_EQ((*pairs)[0], (std::pair{darts[0], darts[5]}));

    const std::vector<SectionLoopEdge> unmatched = {edge({0, 0}, {1, 0}, darts[2])};
    const auto refused = section_loop_partners(model, face, first, unmatched);
    ASSERT_FALSE(refused.has_value());
    // The error names the dart of the first loop's edge that found no counterpart, not the dart of
    // the edge that was turned down.
    EXPECT_EQ(refused.error(), FaceImprintSplitError(FaceImprintSplitError::MissingPcurve{face, darts[0]}));
}

TEST(ImprintBookkeeping, SamplesALoopSixteenPointsPerImprintWithoutTheEnds) {
    const std::vector<FaceImprint> loop = {flat_imprint({0, 0}, {1, 0}), flat_imprint({1, 0}, {0, 1}),
                                           flat_imprint({0, 1}, {0, 0})};
    const auto samples = imprint_loop_samples(loop);
    // Three imprints of 16 samples each, at parameters 0, 1/16 up to 15/16. An imprint's end is
    // left out because it returns as the next one's start, as sample 16 shows, so no corner is
    // counted twice.
    ASSERT_EQ(samples.size(), 48u);
    EXPECT_EQ(samples[0], (Point2{0, 0}));
    EXPECT_EQ(samples[16], (Point2{1, 0}));
    EXPECT_NEAR(samples[15].x, 15.0 / 16.0, 1e-15);
    EXPECT_EQ(samples[32], (Point2{0, 1}));
}

TEST(ImprintBookkeeping, KeepsGraphPiecesInsideTheComponentButNotTheExcludedOne) {
    FaceImprintGraph graph{{{0, 0}, {1, 0}, {2, 0}}, {{0.0, 1.0, 0, 1, 0}, {0.0, 1.0, 1, 2, 1}}};
    // The component holds node indices: piece 0 joins nodes 0 and 1 and is inside, while piece 1
    // joins 1 and 2 and is out because one end alone is not enough.
    const std::unordered_set<std::size_t> component = {0, 1};
    EXPECT_TRUE(is_component_piece(std::nullopt, 0, graph, component));
    EXPECT_FALSE(is_component_piece(0, 0, graph, component));
    EXPECT_FALSE(is_component_piece(std::nullopt, 1, graph, component));
    EXPECT_FALSE(is_component_piece(std::nullopt, 0, graph, {}));
}

TEST(ImprintBookkeeping, BoundsARingByTwoWrappingLoopsInOrder) {
    const auto loops = ring_boundary(Axis2::V, Dart{4}, Dart{9});
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0], topology::LoopDefinition::wrapping(Dart{4}, Axis2::V));
    EXPECT_EQ(loops[1], topology::LoopDefinition::wrapping(Dart{9}, Axis2::V));
}

}  // namespace
}  // namespace vorel::builders::faces
