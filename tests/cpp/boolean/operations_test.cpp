/*
 * Runs compute_cell_intersections on two operands held in one model and checks what comes back: an
 * error for unusable options or for operands without cells, otherwise the resolved tolerances and
 * the network of events, spans and regions, with the imprints left on faces. The early tests pass
 * the cells of a single block, or part of them, for both operands; the later ones copy two solids
 * into one model, gather their cells there and check the network by counts and incidence. Those
 * checks do not depend on the order in which events and spans are listed.
 */
#include "boolean/operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "geometry/rigid.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using topology::SolidKey;
using topology::VertexKey;

// One unit block whose cells stand in for both operands. Members are initialised in declaration
// order and the later two read block, so block has to stay first. The dereferences count on the
// block being built and its cells being found.
struct PairFixture {
    modeling::SolidShape block = *modeling::block_at_with(geometry::dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    OperandCells cells = *operand_cells(block.model, BooleanOperand::of(block.key));
    // The second key is not taken from the block. The tests pass cells explicitly and expect the
    // operands only to be handed through.
    std::array<BooleanOperand, 2> operands = {BooleanOperand::of(block.key), BooleanOperand::of(SolidKey{7, 1})};
};

TEST(ComputeCellIntersections, ChecksTheOptionsBeforeReadingTheModel) {
    const PairFixture fixture;
    // Keys the model does not hold: reading them would be an internal failure.
    const OperandCells stale{{VertexKey{900, 1}}, {}, {}};
    struct Row {
        const char* name;
        // A lambda without captures converts to this pointer, so each row can alter one field of
        // otherwise default options.
        void (*spoil)(BooleanOptions&);
    };
    // Half of min_step is below min_step for any positive value, so the first row holds whatever
    // the defaults are.
    const std::vector<Row> rows = {
        {"max step below min step", [](BooleanOptions& o) { o.intersection.max_step = o.intersection.min_step / 2; }},
        {"zero max depth", [](BooleanOptions& o) { o.intersection.max_depth = 0; }},
        {"negative box margin", [](BooleanOptions& o) { o.intersection.box_margin = -1.0; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row; otherwise the field spoiled by one row would still be spoiled
        // in the next and could cause its failure.
        BooleanOptions options;
        row.spoil(options);
        const auto result = compute_cell_intersections(fixture.block.model, fixture.operands, {stale, stale}, options);
        // Leaves the test before error() is read from a result that holds a value.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), "Boolean intersection computation failed");
        EXPECT_TRUE(result.error().is<BooleanError::IntersectionFailed>());
    }
}

// The scale comes from the extent of the given cells. No cells at all give no scale, so the
// tolerance policy cannot be resolved and the call fails. A single vertex has zero extent but is
// accepted, with a scale of 1.0 in place of 0, which would make relative tolerances vanish.
TEST(ComputeCellIntersections, MeasuresThePairsScale) {
    const PairFixture fixture;
    const auto empty = compute_cell_intersections(fixture.block.model, fixture.operands, {}, BooleanOptions{});
    ASSERT_FALSE(empty.has_value());
    EXPECT_TRUE(empty.error().is<BooleanError::InvalidTolerancePolicy>());

    // Only the vertex list is filled; the other two lists stay empty.
    const OperandCells one_vertex{{fixture.cells.vertices.front()}, {}, {}};
    const auto coincident = compute_cell_intersections(fixture.block.model, fixture.operands, {one_vertex, one_vertex},
                                                       BooleanOptions{});
    ASSERT_TRUE(coincident.has_value());
    EXPECT_EQ(coincident->diagnostics.tolerances.scale, 1.0);
    // With a scale of 1.0 the default policy yields its relative tolerance unchanged, 1e-9. The
    // unit block in the next test has a larger scale and so a larger tolerance.
    EXPECT_EQ(coincident->options.intersection.linear_tolerance, 1e-9);
    // The same vertex is given for both operands, and still no event is expected.
    EXPECT_TRUE(coincident->network.events.empty());
    EXPECT_FALSE(coincident->diagnostics.is_incomplete());
}

// The intersection options in the result mix two sources: six tolerances come from the resolved
// budgets, the other fields from the caller. Both kinds of tolerance policy go through the same
// checks.
TEST(ComputeCellIntersections, HandsTheBudgetsToTheIntersectionOptions) {
    const PairFixture fixture;
    BooleanOptions relative;
    relative.intersection.max_depth = 17;
    relative.intersection.min_step = 1e-5;
    relative.intersection.recognize_analytic = false;
    relative.ray_count = 5;
    relative.heal_result = false;
    const BooleanTolerances given{2e-6, 3e-6, 4e-10, 5e-8, 0.0, 1e-4, 1e-5, 1e-5, 7.0};
    // Copied after the fields above are set, so the two option sets differ in their policy alone.
    BooleanOptions explicit_policy = relative;
    explicit_policy.tolerance_policy = BooleanTolerancePolicy::explicit_budgets(given);

    // Iterates over pointers so that the address tells which of the two policies is being tested.
    for (const auto* options : {&relative, &explicit_policy}) {
        SCOPED_TRACE(options == &relative ? "relative" : "explicit");
        const auto result = compute_cell_intersections(fixture.block.model, fixture.operands,
                                                       {fixture.cells, fixture.cells}, *options);
        ASSERT_TRUE(result.has_value());
        const auto& budgets = result->diagnostics.tolerances;
        if (options == &explicit_policy) {
            // Explicit budgets come back exactly as given, not rescaled to the block's size.
            EXPECT_EQ(budgets, given);
        } else {
            // The unit block's diagonal is the square root of 3, about 1.732, and 1e-9 times that
            // is the expected tolerance.
            EXPECT_EQ(budgets.linear_tolerance, 1.7320508075688772e-09);
        }
        const auto& got = result->options.intersection;
        EXPECT_EQ(got.linear_tolerance, budgets.linear_tolerance);
        EXPECT_EQ(got.fit_tolerance, budgets.fit_tolerance);
        EXPECT_EQ(got.simplification_tolerance, budgets.simplification_tolerance);
        EXPECT_EQ(got.step_tolerance, budgets.step_tolerance);
        EXPECT_EQ(got.angular_tolerance, budgets.angular_tolerance);
        EXPECT_EQ(got.box_margin, budgets.box_margin);
        // Everything else is the caller's.
        auto rest = got;
        // Puts the caller's values back into the six derived fields, so that one comparison of the
        // whole struct covers what remains, among it max_depth 17, min_step 1e-5 and
        // recognize_analytic false. A seventh derived field would need a line here as well.
        rest.linear_tolerance = options->intersection.linear_tolerance;
        rest.fit_tolerance = options->intersection.fit_tolerance;
        rest.simplification_tolerance = options->intersection.simplification_tolerance;
        rest.step_tolerance = options->intersection.step_tolerance;
        rest.angular_tolerance = options->intersection.angular_tolerance;
        rest.box_margin = options->intersection.box_margin;
        EXPECT_EQ(rest, options->intersection);
        // The policy is returned as the caller set it, not replaced by the budgets resolved from
        // it.
        EXPECT_EQ(result->options.tolerance_policy, options->tolerance_policy);
        EXPECT_EQ(result->options.ray_count, 5u);
        EXPECT_FALSE(result->options.heal_result);
        EXPECT_EQ(result->cells[1], fixture.cells);
        EXPECT_EQ(result->operands, fixture.operands);
    }
}

// Event uses hold their side as a field and span uses compute it by a call. These overloads give
// both one spelling, which lets a generic counter take either kind.
bool use_side(const IntersectionEventUse& use) { return use.side; }
bool use_side(const IntersectionSpanUse& use) { return use.side(); }

// Two solids copied into one model, as the arrangement hands them over.
struct TwoSolids {
    model::Model model;
    std::array<BooleanOperand, 2> operands;
    std::array<OperandCells, 2> cells;

    TwoSolids(const modeling::SolidShape& first, const modeling::SolidShape& second) {
        // The copies get keys of the shared model; the keys inside first and second belong to the
        // shapes' own models and must not be used with this one.
        const auto a = fixtures::copy_solid_into(model, first);
        const auto b = fixtures::copy_solid_into(model, second);
        operands = {BooleanOperand::of(a), BooleanOperand::of(b)};
        // Gathered from the shared model once both solids are in it, in the same order as the
        // operands, so index 0 is the first solid in both arrays.
        cells = {*operand_cells(model, operands[0]), *operand_cells(model, operands[1])};
    }
};

// The blocks fill [0, 2] and [1, 3] on each axis and share the cube [1, 2]. Their surfaces cross
// in one closed loop of six straight pieces, with corners where an edge of one block pierces a
// face of the other, for example at (2, 2, 1) and (2, 1, 1).
TEST(ComputeCellIntersections, NodesTheNetworkOfTwoOverlappingBlocks) {
    const TwoSolids pair(*modeling::block_at_with(fixtures::frame_at({0, 0, 0}), 2, 2, 2),
                         *modeling::block_at_with(fixtures::frame_at({1, 1, 1}), 2, 2, 2));
    const auto result = compute_cell_intersections(pair.model, pair.operands, pair.cells, BooleanOptions{});
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& network = result->network;
    ASSERT_EQ(network.events.size(), 6u);
    ASSERT_EQ(network.spans.size(), 6u);
    // Counts span ends by event index; at() throws if a span names an event outside the list.
    std::vector<int> ends(network.events.size(), 0);
    for (const auto& span : network.spans) {
        ++ends.at(span.start);
        ++ends.at(span.end);
        // A span lies within a face of each block here, so both sides must contribute a face use.
        for (const bool side : {false, true}) {
            SCOPED_TRACE(side);
            EXPECT_TRUE(std::ranges::any_of(span.uses, [&](const IntersectionSpanUse& use) {
                return use.is<IntersectionSpanUse::Face>() && use.side() == side;
            }));
        }
    }
    // Two span ends at each of the six events leave no loose end and no branching.
    EXPECT_EQ(ends, std::vector<int>(6, 2));
    EXPECT_TRUE(network.regions.empty());
    EXPECT_FALSE(result->diagnostics.is_incomplete());
    // Each face that the other block crosses holds one imprint, chained
    // across the face and cut in two by the noding: every noded span is a
    // piece of one imprint of each side.
    ASSERT_EQ(result->span_imprints.size(), 6u);
    std::vector<int> pieces(network.spans.size(), 0);
    for (const auto& [face, imprints] : result->span_imprints) {
        ASSERT_EQ(imprints.size(), 1u);
        const auto& refinement = imprints[0].refinement;
        // On the first block's face x = 2 the imprint runs (2, 1, 2), (2, 1, 1), (2, 2, 1), and
        // the middle event splits it. Its pieces together must reach from parameter 0 to 1.
        ASSERT_EQ(refinement.size(), 2u);
        EXPECT_EQ(refinement[0].start, 0.0);
        EXPECT_EQ(refinement[1].end, 1.0);
        for (const auto& piece : refinement) ++pieces.at(piece.span.index);
    }
    // Six faces with two pieces each make twelve, which is two for each of the six spans: one from
    // a face of either block.
    EXPECT_EQ(pieces, std::vector<int>(6, 2));
}

// block(2, 2, 2) about the origin and its copy turned about an axis through
// the centre by about a linear tolerance (3.5e-9 here): each corner of the
// copy lies within the tolerance of two edges at the block's corner, though
// up to 1.5 tolerances from the corner itself. Each corner is then one
// event holding one vertex of each block, each edge one span along an edge
// of each, every face pair's region closes on four spans, and no imprint is
// left: each section retraces an edge of its face.
TEST(ComputeCellIntersections, TakesACornerNearTwoEdgesOfACornerForIt) {
    struct Row {
        const char* name;
        geometry::Vector3 axis;
        double angle;
    };
    // In the first row the corner (1, 1, 1) moves 3e-9 along x and 3e-9 along y, each below the
    // tolerance of about 3.46e-9, but about 4.24e-9 in all, which is above it. A plain distance
    // test between the two corners would therefore miss the match.
    const std::vector<Row> rows = {
        {"3e-9 about z", {0, 0, 1}, 3e-9},
        {"3e-9 about x", {1, 0, 0}, 3e-9},
        {"-3e-9 about y", {0, 1, 0}, -3e-9},
        {"2e-9 about a slanted axis", {0.3, -0.5, 0.8}, 2e-9},
    };
    // A block of size 2 placed here is centred on the origin, the point the rotation turns about,
    // so its eight corners shift alike.
    const auto frame = fixtures::frame_at({-1, -1, -1});
    // Counts the uses of one kind on one side. Demanding exactly 1 catches a missing cell as well
    // as a cell entered twice.
    const auto count_on_side = [](const auto& uses, bool side, auto is_kind) {
        return std::ranges::count_if(uses, [&](const auto& use) { return is_kind(use) && use_side(use) == side; });
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The slanted axis has length about 0.99, so it is normalised before it is used as a
        // direction.
        const auto motion = geometry::Rigid::rotation_about({{0, 0, 0}, row.axis / row.axis.length()}, row.angle);
        const TwoSolids pair(*modeling::block_at_with(frame, 2, 2, 2),
                             *modeling::block_at_with(frame.moved(motion), 2, 2, 2));
        const auto result = compute_cell_intersections(pair.model, pair.operands, pair.cells, BooleanOptions{});
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const auto& network = result->network;
        // Eight events, twelve spans and six regions are the corners, edges and faces of one
        // block: the two blocks merge into a single set.
        EXPECT_EQ(network.events.size(), 8u);
        for (const auto& event : network.events) {
            for (const bool side : {false, true}) {
                EXPECT_EQ(count_on_side(event.uses, side,
                                        [](const IntersectionEventUse& use) {
                                            return use.location.is<EventLocation::Vertex>();
                                        }),
                          1);
            }
        }
        EXPECT_EQ(network.spans.size(), 12u);
        for (const auto& span : network.spans) {
            for (const bool side : {false, true}) {
                EXPECT_EQ(count_on_side(span.uses, side,
                                        [](const IntersectionSpanUse& use) {
                                            return use.is<IntersectionSpanUse::Edge>();
                                        }),
                          1);
            }
        }
        EXPECT_EQ(network.regions.size(), 6u);
        for (const auto& region : network.regions) EXPECT_EQ(region.boundary.size(), 4u);
        EXPECT_TRUE(result->span_imprints.empty());
    }
}

// Whether some span of the network runs from p to q or from q to p.
bool has_span_between(const IntersectionNetwork& network, const geometry::Point3& p, const geometry::Point3& q) {
    // Compares end points only, within 1e-9, and in both directions, so callers need not know
    // which way a span runs or what curve it follows.
    return std::ranges::any_of(network.spans, [&](const IntersectionSpan& span) {
        const auto& a = network.event(span.start).point;
        const auto& b = network.event(span.end).point;
        return (geometry::distance(a, p) <= 1e-9 && geometry::distance(b, q) <= 1e-9) ||
               (geometry::distance(a, q) <= 1e-9 && geometry::distance(b, p) <= 1e-9);
    });
}

TEST(ComputeCellIntersections, ImprintsBlockFacesAcrossACylindersCaps) {
    // The cylinder of radius 1 and height 2 stands on the origin; its caps
    // are discs bounded by one circle edge with one vertex, at (1, 0).
    struct Row {
        const char* name;
        geometry::dim3::Frame block_frame;
        std::array<double, 3> block_size;
        // Straight pieces of imprint across the caps.
        std::vector<std::pair<geometry::Point3, geometry::Point3>> segments;
    };
    // Half the chord that the plane x = 0.5 cuts from the unit circle: 1 - 0.25 = 0.75, whose root
    // is about 0.866.
    const double h = std::sqrt(0.75);
    // The segments follow from where the block's face planes cross the caps at z = 0 and z = 2. In
    // the fourth row the frame starts at (2, -1) and runs along (-1, 1), which is the line x + y =
    // 1 through (1, 0) and (0, 1); that block begins at z = 1, so it meets the top cap alone.
    const std::vector<Row> rows = {
        {"block corner on the axis above the top cap",
         fixtures::frame_at({0, 0, 1}),
         {2, 2, 2},
         {{{0, 0, 2}, {0, 1, 2}}, {{0, 0, 2}, {1, 0, 2}}}},
        {"block face through both caps' centres and the vertex",
         fixtures::frame_at({-2, 0, -1}),
         {4, 2, 4},
         {{{-1, 0, 2}, {1, 0, 2}}, {{-1, 0, 0}, {1, 0, 0}}}},
        {"block face through both caps' centres, as in a cut",
         fixtures::frame_at({0, -2, -1}),
         {4, 4, 4},
         {{{0, -1, 2}, {0, 1, 2}}, {{0, -1, 0}, {0, 1, 0}}, {{0, -1, 0}, {0, -1, 2}}, {{0, 1, 0}, {0, 1, 2}}}},
        {"block face along the chord from the vertex to (0, 1)",
         geometry::dim3::Frame::from_xy({2, -1, 1}, {-1, 1, 0}, {-1, -1, 0}),
         {4, 3, 2},
         {{{1, 0, 2}, {0, 1, 2}}}},
        {"block face off the caps' centres",
         fixtures::frame_at({0.5, -2, -1}),
         {4, 4, 4},
         {{{0.5, -h, 2}, {0.5, h, 2}}, {{0.5, -h, 0}, {0.5, h, 0}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TwoSolids pair(*modeling::cylinder_at_with(fixtures::frame_at({0, 0, 0}), 1.0, 2.0),
                             *modeling::block_at_with(row.block_frame, row.block_size[0], row.block_size[1],
                                                      row.block_size[2]));
        const auto result = compute_cell_intersections(pair.model, pair.operands, pair.cells, BooleanOptions{});
        ASSERT_TRUE(result.has_value()) << result.error().display();
        const auto& network = result->network;
        EXPECT_FALSE(result->diagnostics.is_incomplete());
        // The network is closed: every event ends an even number of spans.
        std::vector<int> ends(network.events.size(), 0);
        for (const auto& span : network.spans) {
            ++ends.at(span.start);
            ++ends.at(span.end);
        }
        // Even rather than exactly two, because more than one pair of spans may meet at an event.
        for (std::size_t e = 0; e < ends.size(); ++e) {
            EXPECT_EQ(ends[e] % 2, 0) << "event " << e;
        }
        // The rows list only part of the network, which also has curved spans, so the segments are
        // looked up and not counted.
        for (const auto& [p, q] : row.segments) {
            EXPECT_TRUE(has_span_between(network, p, q))
                << "(" << p.x << "," << p.y << "," << p.z << ")-(" << q.x << "," << q.y << "," << q.z << ")";
        }
    }
}

TEST(ComputeCellIntersections, CellsThatDoNotTouchGiveAnEmptyNetwork) {
    // The boxes overlap; the block's nearest corner lies 1.39 from the
    // sphere's centre.
    const TwoSolids pair(*modeling::sphere_at_with(fixtures::frame_at({0, 0, 0}), 1.0),
                         *modeling::block_at_with(fixtures::frame_at({0.8, 0.8, 0.8}), 1, 1, 1));
    const auto result = compute_cell_intersections(pair.model, pair.operands, pair.cells, BooleanOptions{});
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_TRUE(result->network.events.empty());
    EXPECT_TRUE(result->network.spans.empty());
    EXPECT_TRUE(result->network.regions.empty());
    EXPECT_TRUE(result->span_imprints.empty());
    const auto& diagnostics = result->diagnostics;
    EXPECT_FALSE(diagnostics.is_incomplete());
    // The sphere's box reaches 1 on each axis and the block starts at 0.8, so some pairs pass the
    // box test. Nonzero candidates show that the empty network comes from intersecting cells, not
    // from pruning alone.
    EXPECT_GT(diagnostics.face_pair_candidates, 0u);
    EXPECT_GT(diagnostics.edge_face_candidates, 0u);
    // Each face pair is counted once, either as a candidate or as pruned, so the two counts add up
    // to the product of the face counts.
    EXPECT_EQ(diagnostics.face_pair_candidates + diagnostics.face_pairs_pruned,
              pair.cells[0].faces.size() * pair.cells[1].faces.size());
}

}  // namespace
}  // namespace vorel::builders::boolean
