/*
 * Checks how a Boolean cuts its operands against each other, pair by pair. The arrangement keeps
 * one lineage per operand, from each starting cell to the cells it became, and one section per
 * intersection span with the edges that each side has along it. The first tests feed hand-made
 * keys to the bookkeeping functions; the later ones run `arrange` in an open EditSession or drive
 * the whole Boolean with ArrangingStages recording the result. Operands are keys into one shared
 * model, so solids are copied together first, the model then moves into the session, and a commit
 * compares cell counts.
 */
#include "boolean/arrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include "modeling/faces.h"

#include "boolean/solid_boolean.h"
#include "boolean_fixtures.h"
#include "builders/builder_fixtures.h"
#include "builders/edges/operations.h"
#include "geometry/dim3/line.h"
#include "model/model_json.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using builders::fixtures::EditSession;
using fixtures::copy_solid_into;
using fixtures::frame_at;
using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using topology::VertexKey;

// Resolves a relative policy of 1e-9 against a model size of 1.0. A failure is recorded against
// the running test and default tolerances are returned, so callers need no check of their own.
BooleanTolerances unit_budgets() {
    const auto budgets = BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), 1.0);
    EXPECT_TRUE(budgets.has_value());
    return budgets.value_or(BooleanTolerances{});
}

// Options that the intersection stage refuses at once: a pair that reaches
// it fails, a pair left out by its boxes does not.
BooleanOptions refused_by_the_intersection_stage() {
    BooleanOptions options;
    options.intersection.max_depth = 0;
    return options;
}

// The replacement is a single pass: in the first row b becomes {b, c} and the b inside that list
// is not looked up again, or the refinement would not end.
TEST(Refine, ReplacesSplitKeysAndKeepsTheRest) {
    const EdgeKey a{1, 1};
    const EdgeKey b{2, 1};
    const EdgeKey c{3, 4};
    struct Row {
        const char* name;
        std::vector<EdgeKey> keys;
        std::unordered_map<EdgeKey, std::vector<EdgeKey>> splits;
        std::vector<EdgeKey> expected;
    };
    // In the last row a becomes {c, a} while c is also a key of its own, so the result {c, a, b,
    // c} names c twice: repeats are kept and the order follows the input keys.
    const std::vector<Row> rows = {
        {"a key the map does not hold stays", {a, b}, {{b, {b, c}}}, {a, b, c}},
        {"a key with an empty list disappears", {a, b}, {{a, {}}}, {b}},
        {"an empty map copies the keys", {b, a}, {}, {b, a}},
        {"a list replaces its key in place", {a, b, c}, {{a, {c, a}}}, {c, a, b, c}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(refine(std::span<const EdgeKey>(row.keys), row.splits), row.expected);
    }
}

// Refining composes two lineages: what a cell had become is replaced by what those pieces became
// next. Faces, edges and vertices are treated differently, and one entry of each shows how.
TEST(RefineLineage, SortsFaceListsByTheirWideKeysAndKeepsEdgeOrder) {
    const FaceKey f{3, 1};
    const FaceKey g{9, 1};
    const FaceKey h{2, 2};  // Lowest index, highest 64-bit form.
    const EdgeKey e{5, 1};
    const EdgeKey x{7, 2};
    const EdgeKey y{1, 1};
    const VertexKey v{4, 1};
    BooleanLineage lineage;
    lineage.faces = {{f, {f}}};
    lineage.edges = {{e, {e}}};
    lineage.vertices = {{v, {v}}};
    BooleanLineage splits;
    // The pieces are given out of order on purpose. Sorting compares the second number of the key
    // first, so {3, 1} and {9, 1} come before {2, 2} and the list ends as f, g, h.
    splits.faces = {{f, {g, h, f}}};
    // y has the lowest key of the three but stays last, since the order of edge pieces is kept as
    // the split gave it.
    splits.edges = {{e, {e, x, y}}};
    // An empty list would make v disappear if vertices were refined too; the check below expects v
    // to stay, so vertex entries are left as they were.
    splits.vertices = {{v, {}}};

    refine_lineage(lineage, splits);
    EXPECT_EQ(lineage.faces.at(f), (std::vector<FaceKey>{f, g, h}));
    EXPECT_EQ(lineage.edges.at(e), (std::vector<EdgeKey>{e, x, y}));
    EXPECT_EQ(lineage.vertices.at(v), (std::vector<VertexKey>{v}));
}

TEST(MergeDiagnostics, AppendsListsWithRepeatsAndAddsCounters) {
    const auto budgets = unit_budgets();
    auto into = BooleanDiagnostics::fresh(budgets);
    into.coincident_face_pairs = {{FaceKey{1, 1}, FaceKey{2, 1}}};
    into.face_pair_candidates = 3;
    into.unaccepted_branches = 1;
    // These tolerances are the defaults, unlike those of `into`, so that the last check can tell
    // that merging keeps the tolerances of the receiving side.
    auto from = BooleanDiagnostics::fresh(BooleanTolerances{});
    // The same pair as in `into`: the merged list has size 2, not 1, because the lists are
    // appended without removing repeats.
    from.coincident_face_pairs = {{FaceKey{1, 1}, FaceKey{2, 1}}};
    from.face_pair_candidates = 4;
    from.face_pairs_pruned = 5;
    from.edge_face_candidates = 6;
    from.edge_face_pairs_pruned = 7;
    from.unaccepted_branches = 2;

    merge_diagnostics(into, from);
    EXPECT_EQ(into.coincident_face_pairs.size(), 2u);
    EXPECT_EQ(into.face_pair_candidates, 7u);
    EXPECT_EQ(into.face_pairs_pruned, 5u);
    EXPECT_EQ(into.edge_face_candidates, 6u);
    EXPECT_EQ(into.edge_face_pairs_pruned, 7u);
    EXPECT_EQ(into.unaccepted_branches, 3u);
    EXPECT_EQ(into.tolerances, budgets);
}

// Three operands: pair (0, 1) leaves sections on spans 7, 2 and 5; pair
// (0, 2) then cuts a target edge of a section again, pair (1, 2) a tool's.
TEST(RecordPairOutcome, AppendsSectionsBySpanAndRefinesEarlierOnes) {
    const EdgeKey t1{1, 1};
    const EdgeKey t2{2, 1};
    const EdgeKey a1{11, 1};
    const EdgeKey t1_piece{21, 1};
    const EdgeKey a1_piece{22, 1};
    const auto target = BooleanInput::target();
    const auto tool0 = BooleanInput::tool(0);
    const auto tool1 = BooleanInput::tool(1);

    // One lineage per operand, all empty at first. Entries are then given just for the edges that
    // the checks follow; operand 2 needs none.
    Arrangement arrangement{std::vector<BooleanLineage>(3), {}, BooleanDiagnostics::fresh(unit_budgets())};
    arrangement.lineages[0].edges = {{t1, {t1}}, {t2, {t2}}};
    arrangement.lineages[1].edges = {{a1, {a1}}};

    SplitOutcome first;
    // Spans are entered as 7, 2, 5 and must come out as 2, 5, 7, so the order of the sections does
    // not depend on the order of the map.
    first.span_edges[IntersectionSpanId{7}] = {std::vector<EdgeKey>{t2}, std::vector<EdgeKey>{a1}};
    first.span_edges[IntersectionSpanId{2}] = {std::vector<EdgeKey>{t1}, std::vector<EdgeKey>{a1}};
    // A span may have edges on one side alone; the empty list for the tool is kept as an empty
    // side, and the section is still recorded.
    first.span_edges[IntersectionSpanId{5}] = {std::vector<EdgeKey>{t1, t2}, std::vector<EdgeKey>{}};
    first.diagnostics.face_pair_candidates = 2;
    // The first pair holds positions in `lineages`, the second the inputs to write into the
    // sections. The outcome has no lineage entries, so the edges already listed stay as they are.
    record_pair_outcome(arrangement, {0, 1}, {target, tool0}, std::move(first));
    ASSERT_EQ(arrangement.sections.size(), 3u);
    EXPECT_EQ(arrangement.sections[0].span, IntersectionSpanId{2});
    EXPECT_EQ(arrangement.sections[1].span, IntersectionSpanId{5});
    EXPECT_EQ(arrangement.sections[2].span, IntersectionSpanId{7});
    EXPECT_EQ(arrangement.sections[0].inputs, (std::array{target, tool0}));

    SplitOutcome second;
    // `lineages[0]` of an outcome belongs to the first operand of the pair, here operand 0. Both
    // earlier sections that name t1 must now name its two pieces.
    second.lineages[0].edges = {{t1, {t1, t1_piece}}, {t2, {t2}}};
    second.span_edges[IntersectionSpanId{0}] = {std::vector<EdgeKey>{t1_piece}, std::vector<EdgeKey>{}};
    second.diagnostics.face_pair_candidates = 1;
    record_pair_outcome(arrangement, {0, 2}, {target, tool1}, std::move(second));
    EXPECT_EQ(arrangement.sections[0].edges[0], (std::vector<EdgeKey>{t1, t1_piece}));
    // The pieces take the place of t1 ahead of t2, so a section keeps its edges in order along the
    // span: {t1, t2} becomes {t1, t1_piece, t2}.
    EXPECT_EQ(arrangement.sections[1].edges[0], (std::vector<EdgeKey>{t1, t1_piece, t2}));
    // This side belongs to tools[0], which took no part in the pair (0, 2), so it must not change.
    EXPECT_EQ(arrangement.sections[0].edges[1], (std::vector<EdgeKey>{a1}));
    EXPECT_EQ(arrangement.lineages[0].edges.at(t1), (std::vector<EdgeKey>{t1, t1_piece}));
    // The new section has span 0, lower than the earlier ones, and still comes last: spans are
    // sorted within a pair and the pairs follow each other.
    ASSERT_EQ(arrangement.sections.size(), 4u);
    EXPECT_EQ(arrangement.sections[3].inputs, (std::array{target, tool1}));

    SplitOutcome third;
    // Slot 0 now means operand 1, because the pair is (1, 2). The cut of a1 has to land in
    // `lineages[1]` and on the tool side of the first pair's sections, not on operand 0.
    third.lineages[0].edges = {{a1, {a1, a1_piece}}};
    record_pair_outcome(arrangement, {1, 2}, {tool0, tool1}, std::move(third));
    EXPECT_EQ(arrangement.sections[2].edges[1], (std::vector<EdgeKey>{a1, a1_piece}));
    EXPECT_EQ(arrangement.sections[2].edges[0], (std::vector<EdgeKey>{t2}));
    EXPECT_EQ(arrangement.lineages[1].edges.at(a1), (std::vector<EdgeKey>{a1, a1_piece}));
    // The candidates add up over the pairs: 2 from the first, 1 from the second and none from the
    // third.
    EXPECT_EQ(arrangement.diagnostics.face_pair_candidates, 3u);
}

// Unit blocks with their lower corners at `corners`, in one model.
struct Blocks {
    model::Model model;
    std::vector<SolidKey> solids;

    // The first block gives its whole model, so its key stays valid; each further block is copied
    // in and gets the key that the copy returns. Corners closer than 1 on every axis give
    // overlapping blocks.
    explicit Blocks(const std::vector<Point3>& corners) {
        for (const auto& corner : corners) {
            auto block = modeling::block_at_with(frame_at(corner), 1.0, 1.0, 1.0);
            EXPECT_TRUE(block.has_value());
            if (solids.empty()) {
                model = std::move(block->model);
                solids.push_back(block->key);
            } else {
                solids.push_back(copy_solid_into(model, *block));
            }
        }
    }

    // Solid 0 is the target and solid k is tools[k - 1]. The list is built from `solids` alone, so
    // it can still be made after `model` has been moved into a session.
    [[nodiscard]] std::vector<Operand<BooleanOperand>> operands() const {
        std::vector<Operand<BooleanOperand>> list;
        for (std::size_t k = 0; k < solids.size(); ++k) {
            list.push_back(
                {k == 0 ? BooleanInput::target() : BooleanInput::tool(k - 1), BooleanOperand::of(solids[k])});
        }
        return list;
    }
};

// The options make any pair that reaches the intersection stage fail, so success here proves that
// a single operand is never paired, not even with itself.
TEST(Arrange, OneOperandKeepsItsCellsAndRunsNoPair) {
    Blocks blocks({{0, 0, 0}});
    const auto budgets = unit_budgets();
    EditSession session(std::move(blocks.model));
    const auto arranged = arrange(session.edit(), blocks.operands(), refused_by_the_intersection_stage(), budgets);
    ASSERT_TRUE(arranged.has_value()) << arranged.error().display();
    ASSERT_EQ(arranged->lineages.size(), 1u);
    const auto cells = operand_cells(session.model(), BooleanOperand::of(blocks.solids[0]));
    ASSERT_TRUE(cells.has_value());
    // With no splits given, `lineage_for` maps each cell to itself, which is the lineage of an
    // operand that nothing has cut.
    EXPECT_EQ(arranged->lineages[0], lineage_for(*cells, {}, {}));
    EXPECT_TRUE(arranged->sections.empty());
    EXPECT_EQ(arranged->diagnostics, BooleanDiagnostics::fresh(budgets));
    session.commit_and_expect_cells({8, 12, 6, 1});
}

// The refusing options turn the box test into something visible: a pair that is left out gives a
// plain success, a pair that is kept gives an error.
TEST(Arrange, LeavesOutOnlyPairsWhoseBoxesAreApartOnAnAxis) {
    struct Row {
        const char* name;
        Point3 tool_corner;
        bool arranged;
    };
    // The target fills 0 to 1 on each axis. A tool at x = 1.5 leaves a gap of 0.5, and one at z =
    // -3 ends at -2; a gap on one axis is enough. At x = 1.0 the boxes touch, and touching must
    // count as meeting.
    const std::vector<Row> rows = {
        {"apart along x only", {1.5, 0.25, 0.25}, false},
        {"apart along z only", {0.0, 0.0, -3.0}, false},
        {"sharing a face", {1.0, 0.0, 0.0}, true},
        {"overlapping", {0.5, 0.5, 0.5}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Blocks blocks({{0, 0, 0}, row.tool_corner});
        const auto operands = blocks.operands();
        EditSession session(std::move(blocks.model));
        const auto arranged = arrange(session.edit(), operands, refused_by_the_intersection_stage(), unit_budgets());
        if (row.arranged) {
            // Failure is the wanted result here, as proof that the pair got past its boxes. The
            // outer error names the two operands and the inner one the stage that refused.
            ASSERT_FALSE(arranged.has_value());
            EXPECT_EQ(arranged.error().display(), "imprinting the target and tools[0] on each other failed");
            const auto& inner = arranged.error().get_if<BooleanError::ImprintFailed>()->inner.get();
            EXPECT_TRUE(inner.is<BooleanError::IntersectionFailed>());
        } else {
            ASSERT_TRUE(arranged.has_value()) << arranged.error().display();
            // Both operands get a full lineage even when their pair is left out, so later stages
            // can look up every cell without a special case.
            for (std::size_t k = 0; k < 2; ++k) {
                const auto cells = operand_cells(session.model(), operands[k].key);
                ASSERT_TRUE(cells.has_value());
                EXPECT_EQ(arranged->lineages[k], lineage_for(*cells, {}, {}));
            }
            EXPECT_TRUE(arranged->sections.empty());
        }
        // The counts are those of two whole blocks, 2 x 8 vertices, 2 x 12 edges and 2 x 6 faces,
        // in each row: the refused pairs failed before anything was cut.
        session.commit_and_expect_cells({16, 24, 12, 2});
    }
}

// The edge lies about 50 units away from the block, so a box around it would leave the pair out.
// The error shows that an operand without a box is paired regardless of distance.
TEST(Arrange, AnOperandWithoutABoxMeetsEveryOther) {
    Blocks blocks({{0, 0, 0}});
    EditSession session(std::move(blocks.model));
    const Point3 a{50, 50, 50};
    const Point3 b{51, 50, 50};
    // The edge is added in the transaction that is already open, so the arrangement has to find an
    // operand that has not been committed yet.
    const auto edge = edges::add_edge_edit(session.edit(), a, b,
                                           geometry::dim3::Line{geometry::Axis::from_points(a, b), 1.0});
    ASSERT_TRUE(edge.has_value());
    const std::vector<Operand<BooleanOperand>> operands = {{BooleanInput::target(),
                                                            BooleanOperand::of(blocks.solids[0])},
                                                           {BooleanInput::tool(0), BooleanOperand::of(*edge)}};
    const auto arranged = arrange(session.edit(), operands, refused_by_the_intersection_stage(), unit_budgets());
    ASSERT_FALSE(arranged.has_value());
    EXPECT_EQ(arranged.error().display(), "imprinting the target and tools[0] on each other failed");
    // The block's 8, 12, 6 and 1 plus what the loose edge adds: two vertices, one edge, and one to
    // each of the last two counts.
    session.commit_and_expect_cells({10, 13, 7, 2});
}

TEST(Arrange, ReportsAnOperandMissingAtTheStartUnwrapped) {
    Blocks blocks({{0, 0, 0}, {0.5, 0.5, 0.5}});
    auto operands = blocks.operands();
    // Keeps the index but raises the version, so the key names no live solid although its slot is
    // in use.
    operands[1].key = BooleanOperand::of(SolidKey{blocks.solids[1].index, blocks.solids[1].version + 2});
    EditSession session(std::move(blocks.model));
    const auto arranged = arrange(session.edit(), operands, BooleanOptions{}, unit_budgets());
    ASSERT_FALSE(arranged.has_value());
    // The error comes straight from the check of the operands, not wrapped in ImprintFailed,
    // because no pair is being imprinted yet. The two blocks overlap, so the unchanged counts
    // below also show that nothing was cut first.
    EXPECT_TRUE(arranged.error().is<BooleanError::UnregisteredOperand>());
    session.commit_and_expect_cells({16, 24, 12, 2});
}

// A face operand can become several faces, so its current cells are gathered over the pieces in
// its lineage. The lineage here is made up from two faces of an uncut block, which gives known
// counts without any cutting.
TEST(CurrentCells, ReadsAFaceOperandThroughItsLineage) {
    Blocks blocks({{0, 0, 0}});
    const auto& model = blocks.model;
    const auto cells = operand_cells(model, BooleanOperand::of(blocks.solids[0]));
    ASSERT_TRUE(cells.has_value());
    const FaceKey face = cells->faces[0];
    // A face that shares an edge with the first.
    FaceKey neighbour = FaceKey::null();
    const auto first_edges = operand_cells(model, BooleanOperand::of(face))->edges;
    for (const FaceKey other : cells->faces) {
        const auto edges = operand_cells(model, BooleanOperand::of(other))->edges;
        // Opposite faces of a block share no edge, and with one of those the counts below would be
        // 8 and 8, so the neighbour is searched for by a common edge.
        const bool shares = std::ranges::any_of(edges, [&](EdgeKey e) {
            return std::ranges::find(first_edges, e) != first_edges.end();
        });
        if (other != face && shares) {
            neighbour = other;
            break;
        }
    }
    ASSERT_FALSE(neighbour.is_null());

    const std::unordered_map<FaceKey, std::vector<FaceKey>> lineage = {{face, {face, neighbour}}};
    const auto current = current_cells(model, BooleanOperand::of(face), lineage);
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->faces, (std::vector<FaceKey>{face, neighbour}));
    // Two faces of four edges that share one give 4 + 4 - 1 = 7 edges and 4 + 4 - 2 = 6 vertices:
    // shared cells are listed once.
    EXPECT_EQ(current->edges.size(), 7u);
    EXPECT_EQ(current->vertices.size(), 6u);
    // The cells of the first piece come first and in their own order; what the second adds follows
    // after them.
    EXPECT_EQ(std::vector(current->edges.begin(), current->edges.begin() + 4), first_edges);

    // A solid is read afresh, whatever its lineage says.
    EXPECT_EQ(current_cells(model, BooleanOperand::of(blocks.solids[0]), lineage), *cells);

    // A lineage that names a face no longer in the model is reported like a missing operand,
    // rather than giving a shorter list of cells.
    const std::unordered_map<FaceKey, std::vector<FaceKey>> stale = {{face, {FaceKey{face.index, face.version + 2}}}};
    const auto missing = current_cells(model, BooleanOperand::of(face), stale);
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().is<BooleanError::UnregisteredOperand>());
}

// The real arrangement inside the solid Boolean; the later stages must not
// be reached, or record what the arrangement handed them.
struct ArrangingStages {
    // Stays empty if the Boolean fails before `assemble`, which is how a test tells a failed
    // arrangement from one that was handed on.
    std::optional<Arrangement> arranged;

    // The `assemble` callback keeps a pointer to this object, so the recorder must outlive the
    // returned stages and must not be moved meanwhile. The arranging stage is not replaced here.
    [[nodiscard]] SolidBooleanStages stages() {
        SolidBooleanStages stages;
        // Gives one empty record per fragment, so the driver finds as many records as it asked for
        // and goes on to `assemble`.
        stages.classify = [](std::span<const BoundaryFragment> fragments, auto&&...) {
            return std::expected<std::vector<ClassRecords>, BooleanError>(std::vector<ClassRecords>(fragments.size()));
        };
        stages.assemble = [this](model::edit::ModelEdit&, const BooleanContext&, std::span<const BoundaryFragment>,
                                 Arrangement arrangement,
                                 const SelectionPlan&) -> std::expected<SolidBoolean, BooleanError> {
            // The arrangement is kept before the stage fails on purpose. A Boolean run with this
            // recorder therefore never succeeds, and EmptyResult is the sign that it got this far.
            arranged = std::move(arrangement);
            return std::unexpected(BooleanError::EmptyResult{});
        };
        return stages;
    }
};

// The text form lets a test compare a whole model before and after a call, keys and geometry
// together, instead of cell counts alone.
std::string json_of(const model::Model& model) {
    auto text = model::serialize_model(model);
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

// The second cylinder is turned a quarter about its axis: its wall lies on
// the first one's, but its seam elsewhere, so it is no copy of the first.
TEST(ArrangeThroughTheDriver, FailsOnCoincidentCylinderWallsAndLeavesTheModelAlone) {
    auto cylinder = modeling::cylinder_at_with(frame_at({0, 0, 0}), 1.0, 2.0);
    ASSERT_TRUE(cylinder.has_value());
    // The x axis goes to (0, 1, 0) and the y axis to (-1, 0, 0); their cross product is still (0,
    // 0, 1), so axis, radius and height match the first cylinder.
    const auto turned = modeling::cylinder_at_with(geometry::dim3::Frame::from_xy({0, 0, 0}, geometry::Vector3{0, 1, 0},
                                                                                  geometry::Vector3{-1, 0, 0}),
                                                   1.0, 2.0);
    ASSERT_TRUE(turned.has_value());
    model::Model model = cylinder->model;
    const SolidKey copy = copy_solid_into(model, *turned);
    // Taken after the copy, so that it holds both cylinders and any later difference comes from
    // the Boolean.
    const std::string before = json_of(model);

    ArrangingStages recorder;
    const std::vector<SolidKey> tools = {copy};
    const auto fused = operations::boolean(model, cylinder->key, tools, BooleanOperation::Fuse, BooleanOptions{},
                                           recorder.stages());
    ASSERT_FALSE(fused.has_value());
    EXPECT_EQ(fused.error().display(), "imprinting the target and tools[0] on each other failed");
    const auto& inner = fused.error().get_if<BooleanError::ImprintFailed>()->inner.get();
    // Overlapping walls have no curve to cut along, so the pair ends as incomplete coverage, and
    // the diagnostics inside the error name the faces concerned.
    ASSERT_TRUE(inner.is<BooleanError::IncompleteCoverage>()) << inner.display();
    const auto& diagnostics = inner.get_if<BooleanError::IncompleteCoverage>()->diagnostics.get();
    ASSERT_EQ(diagnostics.coincident_face_pairs.size(), 1u);
    EXPECT_FALSE(recorder.arranged.has_value());
    EXPECT_EQ(json_of(model), before);
    // Still two uncut cylinders, each with 2 vertices, 3 edges and 3 faces.
    model::fixtures::expect_valid_with_cells(model.topology(), {4, 6, 6, 2});
}

// `operands` arranged in the open transaction of `session` with the budgets
// and options that the driver resolves for them.
std::expected<Arrangement, BooleanError> arrange_with_budgets(EditSession& session,
                                                              const std::vector<Operand<BooleanOperand>>& operands) {
    std::vector<OperandCells> cells;
    // Dereferenced without a check, so each operand must already be live in the session's model.
    for (const auto& operand : operands) cells.push_back(*operand_cells(session.model(), operand.key));
    // The tolerances come from the operands' own cells. They are passed on twice, inside the
    // intersection options and as the budgets of the arrangement, so that both work to the same
    // limits.
    const auto budgets = BooleanTolerances::from_operands(session.model(), cells, BooleanOptions{}.tolerance_policy);
    EXPECT_TRUE(budgets.has_value());
    return arrange(session.edit(), operands, with_intersection_budgets(BooleanOptions{}, *budgets), *budgets);
}

// A 2 mm block at the origin and a copy moved by (1, 1, 1): the copy's
// corner lies inside the block and the two meet along a closed chain of six
// segments.
struct OverlappingBlocks {
    model::Model model;
    SolidKey target;
    SolidKey tool;

    // The blocks fill 0 to 2 and 1 to 3 on each axis and overlap in the cube from 1 to 2. Six of
    // that cube's twelve edges lie on both surfaces and form the chain.
    OverlappingBlocks() {
        auto block = modeling::block_at_with(frame_at({0, 0, 0}), 2.0, 2.0, 2.0);
        EXPECT_TRUE(block.has_value());
        model = block->model;
        target = block->key;
        tool = copy_solid_into(model, *modeling::block_at_with(frame_at({1, 1, 1}), 2.0, 2.0, 2.0));
    }
};

// How many entries of `lineage` became exactly two cells.
template <class Key>
std::size_t cut_in_two(const std::unordered_map<Key, std::vector<Key>>& lineage) {
    return static_cast<std::size_t>(
        std::ranges::count_if(lineage, [](const auto& entry) { return entry.second.size() == 2; }));
}

// A failed ASSERT leaves this helper but not the calling test, which goes on with its own checks.
void expect_cut_corner(const Arrangement& arranged) {
    ASSERT_EQ(arranged.lineages.size(), 2u);
    for (const auto& lineage : arranged.lineages) {
        // Three faces of each block meet at the corner inside the other, and the chain crosses
        // these. For the target they are x = 2, y = 2 and z = 2, and the three edges between them
        // are cut halfway, such as (2, 2, 0 .. 2) at z = 1.
        EXPECT_EQ(cut_in_two(lineage.faces), 3u);
        EXPECT_EQ(cut_in_two(lineage.edges), 3u);
        // Together with the counts above, this rules out a cell cut into three or more pieces,
        // which `cut_in_two` alone would pass over.
        for (const auto& [face, pieces] : lineage.faces) EXPECT_LE(pieces.size(), 2u);
        for (const auto& [edge, pieces] : lineage.edges) EXPECT_LE(pieces.size(), 2u);
    }
    ASSERT_EQ(arranged.sections.size(), 6u);
    for (std::size_t k = 0; k < arranged.sections.size(); ++k) {
        const auto& section = arranged.sections[k];
        EXPECT_EQ(section.inputs, (std::array{BooleanInput::target(), BooleanInput::tool(0)}));
        EXPECT_EQ(section.edges[0].size(), 1u);
        EXPECT_EQ(section.edges[1].size(), 1u);
        // Strictly rising spans mean that the sections are sorted and that no span is recorded
        // twice.
        if (k > 0) {
            EXPECT_LT(arranged.sections[k - 1].span, section.span);
        }
    }
    EXPECT_FALSE(arranged.diagnostics.is_incomplete());
}

TEST(ArrangeThroughTheDriver, CutsTwoOverlappingBlocksAlongSixSections) {
    OverlappingBlocks blocks;
    ArrangingStages recorder;
    const std::vector<SolidKey> tools = {blocks.tool};
    const auto fused = operations::boolean(blocks.model, blocks.target, tools, BooleanOperation::Fuse, BooleanOptions{},
                                           recorder.stages());
    ASSERT_FALSE(fused.has_value());
    // EmptyResult comes from the recorder's `assemble`; any other error would mean that the
    // arrangement itself had failed, so its text is printed.
    EXPECT_TRUE(fused.error().is<BooleanError::EmptyResult>()) << fused.error().display();
    ASSERT_TRUE(recorder.arranged.has_value());
    expect_cut_corner(*recorder.arranged);
}

TEST(Arrange, CutsTwoOverlappingBlocksIntoAValidModel) {
    OverlappingBlocks blocks;
    const std::vector<Operand<BooleanOperand>> operands = {{BooleanInput::target(), BooleanOperand::of(blocks.target)},
                                                           {BooleanInput::tool(0), BooleanOperand::of(blocks.tool)}};
    EditSession session(std::move(blocks.model));
    const auto arranged = arrange_with_budgets(session, operands);
    ASSERT_TRUE(arranged.has_value()) << arranged.error().display();
    // Per block this makes 8 + 3 + 3 = 14 vertices, 12 + 3 + 6 = 21 edges and 6 + 3 = 9 faces,
    // half of what the commit below expects; 14 - 21 + 9 = 2 keeps each shell closed.
    expect_cut_corner(*arranged);
    // Per block: three edge cuts, three face-interior events, six imprint
    // edges, three face splits.
    session.commit_and_expect_cells({28, 42, 18, 2});
}

// A third block across the corner of the first two: its face z = 1.5 cuts
// the target's section edge (2, 1, 1 .. 2) of the first pair.
TEST(Arrange, RefinesEarlierSectionsWithTheCutsOfLaterPairs) {
    OverlappingBlocks blocks;
    // The third block fills x 1.5 to 4.5, y -1 to 2.5 and z 1.5 to 4.5. Its bottom face contains
    // the point (2, 1, 1.5), the middle of the section edge named above. It has to be copied in
    // before the model moves into the session.
    const SolidKey third = copy_solid_into(blocks.model, *modeling::block_at_with(frame_at({1.5, -1, 1.5}), 3, 3.5, 3));
    const std::vector<Operand<BooleanOperand>> operands = {{BooleanInput::target(), BooleanOperand::of(blocks.target)},
                                                           {BooleanInput::tool(0), BooleanOperand::of(blocks.tool)},
                                                           {BooleanInput::tool(1), BooleanOperand::of(third)}};
    EditSession session(std::move(blocks.model));
    const auto arranged = arrange_with_budgets(session, operands);
    ASSERT_TRUE(arranged.has_value()) << arranged.error().display();

    std::size_t first_pair = 0;
    std::size_t refined = 0;
    for (const auto& section : arranged->sections) {
        for (const auto& side : section.edges) {
            // An edge that a later pair replaced, but that a section still named, would show up
            // here as a key the model no longer holds.
            for (const EdgeKey edge : side) EXPECT_TRUE(session.model().contains(edge)) << edge.debug();
        }
        // Later cuts lengthen the edge lists of the first pair's sections but add no sections to
        // it, so the count stays at six.
        if (section.inputs != std::array{BooleanInput::target(), BooleanInput::tool(0)}) continue;
        ++first_pair;
        if (section.edges[0].size() == 2) ++refined;
    }
    EXPECT_EQ(first_pair, 6u);
    EXPECT_GE(refined, 1u);
    // Every edge of a lineage is live, each listed once across the lineage.
    for (const auto& lineage : arranged->lineages) {
        // A new set for each operand: within one lineage a piece may have only one origin, or an
        // edge would be counted twice when the pieces are gathered.
        std::set<EdgeKey> seen;
        for (const auto& [edge, pieces] : lineage.edges) {
            for (const EdgeKey piece : pieces) {
                EXPECT_TRUE(session.model().contains(piece));
                EXPECT_TRUE(seen.insert(piece).second) << piece.debug();
            }
        }
    }
    // V - E + F = 2 on each of the three shells.
    session.commit_and_expect_cells({66, 102, 42, 3});
}

// The driver hands the arrangement the cells it read before the
// transaction; arranging three overlapping blocks with them gives what the
// arrangement gives when it collects the cells itself.
TEST(ArrangeThroughTheDriver, HandedCellsArrangeAsCellsCollectedInTheTransaction) {
    const auto arranged_by = [](bool handed) {
        // Each run builds its blocks afresh in the same order, so both start with equal keys; the
        // comparisons below are of keys and would mean nothing otherwise.
        OverlappingBlocks blocks;
        const SolidKey third = copy_solid_into(blocks.model,
                                               *modeling::block_at_with(frame_at({1.5, -1, 1.5}), 3, 3.5, 3));
        ArrangingStages recorder;
        auto stages = recorder.stages();
        if (!handed) {
            // Ignores the cells the driver hands over and calls the form of `arrange` without
            // them, which has to read them from the open transaction.
            stages.arrange = [](model::edit::ModelEdit& edit, std::span<const Operand<BooleanOperand>> operands,
                                const std::vector<OperandCells>&, const BooleanOptions& options,
                                const BooleanTolerances& tolerances) {
                return arrange(edit, operands, options, tolerances);
            };
        }
        const std::vector<SolidKey> tools = {blocks.tool, third};
        const auto fused = operations::boolean(blocks.model, blocks.target, tools, BooleanOperation::Fuse,
                                               BooleanOptions{}, stages);
        EXPECT_FALSE(fused.has_value());
        return recorder.arranged;
    };
    const auto handed = arranged_by(true);
    const auto collected = arranged_by(false);
    ASSERT_TRUE(handed.has_value());
    ASSERT_TRUE(collected.has_value());
    ASSERT_EQ(handed->lineages.size(), 3u);
    // The first two blocks alone give six sections, so more than six shows that the third block
    // was really cut in and the comparison covers refined sections too.
    EXPECT_GT(handed->sections.size(), 6u);
    EXPECT_EQ(handed->lineages, collected->lineages);
    EXPECT_EQ(handed->sections, collected->sections);
    EXPECT_EQ(handed->diagnostics, collected->diagnostics);
}

// The number of cells an operand's cells became.
template <class Key>
std::size_t piece_count(const std::unordered_map<Key, std::vector<Key>>& lineage) {
    // An uncut cell counts as one piece and a cell with an empty list as none. Edges made by the
    // imprint itself have no origin and are not in the sum.
    std::size_t count = 0;
    for (const auto& [key, pieces] : lineage) count += pieces.size();
    return count;
}

// A 2 mm block against a sphere or a cylinder of radius 1 about the z
// axis, each pair arranged in its own transaction that must commit.
TEST(Arrange, CutsCurvedOperandsIntoValidModels) {
    struct Row {
        const char* name;
        bool cylinder;
        Point3 block_corner;
        std::size_t sections;
        // Faces, then edges, that the target's and the block's became.
        std::array<std::size_t, 2> target_cells;
        // Imprint edges are missing from these counts but present in `map_cells`, so the edges do
        // not add up there. The faces do: 2 + 7 = 9 in the first row, 2 + 9 = 11 in the second.
        std::array<std::size_t, 2> block_cells;
        std::array<std::size_t, 4> map_cells;
    };
    // In the first row the face x = 0.5 meets the sphere in a circle of radius about 0.87, inside
    // the 2 by 2 face, so no block edge is cut. In the last row that face is cut by two lines into
    // three strips and the two faces z = -1 and z = 1 into two each, 6 + 2 + 1 + 1 = 10.
    const std::vector<Row> rows = {
        // One circle: the sphere cut into two caps, an island on the block.
        {"a block face across a sphere", false, {0.5, -1, -1}, 1, {2, 0}, {7, 12}, {12, 17, 9, 2}},
        // Three arcs around the block's corner, three block edges cut.
        {"a block corner inside a sphere", false, {0.3, 0.3, 0.3}, 3, {2, 0}, {9, 15}, {16, 23, 11, 2}},
        // Two lines along the wall, two arcs each cut at the wall's seam.
        {"a block across a cylinder wall", true, {0.5, -1, -1}, 6, {4, 2}, {10, 16}, {22, 32, 14, 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<modeling::SolidShape> curved;
        if (row.cylinder) {
            curved = modeling::cylinder_at_with(frame_at({0, 0, -2}), 1.0, 4.0).value();
        } else {
            curved = modeling::sphere_at_with(frame_at({0, 0, 0}), 1.0).value();
        }
        // A copy of the curved solid's model, in which `curved->key` stays valid; the block copied
        // in gets a new key.
        model::Model model = curved->model;
        const SolidKey block = copy_solid_into(model, *modeling::block_at_with(frame_at(row.block_corner), 2, 2, 2));
        const std::vector<Operand<BooleanOperand>> operands = {{BooleanInput::target(),
                                                                BooleanOperand::of(curved->key)},
                                                               {BooleanInput::tool(0), BooleanOperand::of(block)}};
        EditSession session(std::move(model));
        const auto arranged = arrange_with_budgets(session, operands);
        ASSERT_TRUE(arranged.has_value()) << arranged.error().display();
        ASSERT_EQ(arranged->sections.size(), row.sections);
        for (const auto& section : arranged->sections) {
            // The arcs that cross the seam are already separate sections, so each section is a
            // single edge on either side.
            EXPECT_EQ(section.edges[0].size(), 1u);
            EXPECT_EQ(section.edges[1].size(), 1u);
        }
        const auto& target = arranged->lineages[0];
        const auto& tool = arranged->lineages[1];
        EXPECT_EQ((std::array{piece_count(target.faces), piece_count(target.edges)}), row.target_cells);
        EXPECT_EQ((std::array{piece_count(tool.faces), piece_count(tool.edges)}), row.block_cells);
        session.commit_and_expect_cells(row.map_cells);
    }
}

// Two overlapping squares in one plane as face operands: each is cut along
// the other's boundary, and the face lineage of each lists both pieces.
TEST(Arrange, CutsOverlappingCoplanarFaces) {
    auto square = modeling::rectangle_with(frame_at({0, 0, 0}), 2.0, 2.0);
    auto moved = modeling::rectangle_with(frame_at({1, 1, 0}), 2.0, 2.0);
    ASSERT_TRUE(square.has_value() && moved.has_value());
    model::Model model = square->model;
    // The merge returns a dart and not the key of the copied face, which is why the key is looked
    // up afterwards.
    const auto copied = model.run_transaction(
        [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
            return edit.model().merge(model::views::Face(moved->model, moved->key, false));
        });
    ASSERT_TRUE(copied.has_value());
    FaceKey tool = FaceKey::null();
    // Finds the copy as the face that is not the original, which relies on the model holding just
    // these two faces.
    for (const auto& [key, face] : model.faces()) {
        if (key != square->key) tool = key;
    }
    const std::vector<Operand<BooleanOperand>> operands = {{BooleanInput::target(), BooleanOperand::of(square->key)},
                                                           {BooleanInput::tool(0), BooleanOperand::of(tool)}};
    EditSession session(std::move(model));
    const auto arranged = arrange_with_budgets(session, operands);
    ASSERT_TRUE(arranged.has_value()) << arranged.error().display();
    // The squares overlap in a unit square with four sides, two from each boundary. Each side is a
    // piece of its owner's boundary and a new edge inside the other face.
    EXPECT_EQ(arranged->sections.size(), 4u);
    for (const auto& section : arranged->sections) {
        EXPECT_EQ(section.edges[0].size(), 1u);
        EXPECT_EQ(section.edges[1].size(), 1u);
    }
    // The pieces are the shared unit square and the L-shaped rest. Per square that leaves 4 + 2 +
    // 1 = 7 vertices, 4 + 2 + 2 = 8 edges and 2 faces.
    EXPECT_EQ(arranged->lineages[0].faces.at(square->key).size(), 2u);
    EXPECT_EQ(arranged->lineages[1].faces.at(tool).size(), 2u);
    // Per square: two edge cuts, the other's corner inside, two imprint edges.
    session.commit_and_expect_cells({14, 16, 4, 2});
}

}  // namespace
}  // namespace vorel::builders::boolean
