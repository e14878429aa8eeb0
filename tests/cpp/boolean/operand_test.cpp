/*
 * Checks the steps that carry boolean inputs through to per-input lineage. A target and its tools
 * are first collapsed into a list of distinct operands plus an index list that ties each tool
 * position to its operand. The vertices, edges and faces of an operand are then gathered from the
 * model, and a lineage maps each of those cells to the cells it was split into. Finally the index
 * list hands the lineages back out, one for the target and one per tool. The shape helpers give
 * each test its own model, so no state is shared between tests.
 */
#include "boolean/operand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "boolean/solid_boolean.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/solid_validation.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using topology::VertexKey;

// Builds a new block in its own model on every call, so a test may edit the model or move it away
// without affecting another test.
modeling::SolidShape unit_block() {
    auto block = modeling::block_at_with(geometry::dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    EXPECT_TRUE(block.has_value());
    return std::move(*block);
}

// The same index with the version before the current one.
SolidKey older(SolidKey key) { return {key.index, key.version - 2}; }

// The set drops duplicates, so a size difference reveals a repeat: {a, b, a} gives 2 against 3. An
// empty list has no repeats. Key must be ordered by operator<.
template <class Key>
bool has_repeats(const std::vector<Key>& keys) {
    return std::set<Key>(keys.begin(), keys.end()).size() != keys.size();
}

TEST(Operands, CollapseRepeatedToolsToTheirFirstPosition) {
    const SolidKey t{0, 1};
    const SolidKey a{1, 1};
    const SolidKey b{2, 1};
    const std::vector<SolidKey> tools = {a, t, a, b};
    const auto operands = Operands<SolidKey>::collect(t, tools);
    // The tool numbers are positions in the caller's list, not in the collapsed one: b is the
    // third operand but keeps the name tool(3). The t at position 1 equals the target and gets no
    // operand of its own.
    const std::vector<Operand<SolidKey>> expected = {{BooleanInput::target(), t},
                                                     {BooleanInput::tool(0), a},
                                                     {BooleanInput::tool(3), b}};
    EXPECT_EQ(operands.operands, expected);
    // One entry per tool, indexing into the operands: a at 0 and 2 gives 1, t gives 0 for the
    // target, and b gives 2.
    EXPECT_EQ(operands.tool_operands, (std::vector<std::size_t>{1, 0, 1, 2}));

    // Without tools the target still takes slot 0, and the index list is empty.
    const auto alone = Operands<SolidKey>::collect(t, {});
    ASSERT_EQ(alone.operands.size(), 1u);
    EXPECT_EQ(alone.operands[0].input, BooleanInput::target());
    EXPECT_TRUE(alone.tool_operands.empty());
}

TEST(Operands, NameAStaleToolByItsFirstPosition) {
    const auto block = unit_block();
    const SolidKey stale = older(block.key);
    // The stale key shares its index with the block and differs only in version, so collapsing
    // must compare both. Positions 0 and 1 fold into the target, and position 3 folds into
    // position 2, which is therefore the one the error names.
    const std::vector<SolidKey> tools = {block.key, block.key, stale, stale};
    const auto operands = Operands<SolidKey>::collect(block.key, tools);
    const auto cells = operands_cells(block.model, operands.operands);
    ASSERT_FALSE(cells.has_value());
    EXPECT_EQ(cells.error().display(), "tools[2] is not registered in the map");

    // A single operand has no position in a tool list, so this path reports the unregistered
    // operand by its own error kind.
    const auto direct = operand_cells(block.model, BooleanOperand::of(stale));
    ASSERT_FALSE(direct.has_value());
    EXPECT_TRUE(direct.error().is<BooleanError::UnregisteredOperand>());
}

TEST(OperandCells, ListEachCellOnceInTheViewsOrder) {
    const auto block = unit_block();
    const auto cells = operand_cells(block.model, BooleanOperand::of(block.key));
    ASSERT_TRUE(cells.has_value());
    EXPECT_EQ(cells->vertices.size(), 8u);
    EXPECT_EQ(cells->edges.size(), 12u);
    EXPECT_EQ(cells->faces.size(), 6u);
    EXPECT_FALSE(has_repeats(cells->vertices));
    EXPECT_FALSE(has_repeats(cells->edges));
    EXPECT_FALSE(has_repeats(cells->faces));

    // The view lists repeat shared cells; the first occurrence sets the order.
    const auto* attr = block.model.solids().get(block.key);
    const model::views::Solid solid(block.model, block.key, attr->outer_shell);
    // A vector with a linear search keeps the order of first occurrence, which a set would lose by
    // sorting.
    std::vector<VertexKey> first_seen;
    for (const auto& vertex : solid.vertices()) {
        if (std::ranges::find(first_seen, vertex.key()) == first_seen.end()) first_seen.push_back(vertex.key());
    }
    EXPECT_EQ(cells->vertices, first_seen);
}

// The keys of `views` at their first occurrence, in order.
template <class Key, class View>
std::vector<Key> first_keys(const std::vector<View>& views, auto key_of) {
    // Key appears only in the return type, so callers must spell it out, while View is deduced.
    // The key_of callable is needed because edge views reach their key through core() and the
    // other views do not.
    std::vector<Key> keys;
    for (const auto& view : views) {
        if (std::ranges::find(keys, key_of(view)) == keys.end()) keys.push_back(key_of(view));
    }
    return keys;
}

// The axes stay fixed along x and y, so shapes placed with this differ in position only.
geometry::dim3::Frame frame_at(double x, double y, double z) {
    return geometry::dim3::Frame::from_xy({x, y, z}, {1, 0, 0}, {0, 1, 0});
}

// A model holding the copies of `shapes` in order, and their solid keys.
std::pair<model::Model, std::vector<SolidKey>> merged(const std::vector<modeling::SolidShape>& shapes) {
    model::Model model;
    std::vector<SolidKey> solids;
    for (const auto& shape : shapes) {
        const auto copied = model.run_transaction(
            [&](model::edit::ModelEdit& edit) -> std::expected<topology::Dart, model::edit::ModelEditError> {
                // shape.key is valid only in shape.model; the merged copy gets a key of its own in
                // the new model.
                const auto* attr = shape.model.solids().get(shape.key);
                return edit.model().merge(model::views::Solid(shape.model, shape.key, attr->outer_shell));
            });
        EXPECT_TRUE(copied.has_value());
        // The transaction yields a dart, not a solid key, so the copy is found as the key not
        // recorded yet. Scanning after each merge keeps the keys in the order of the shapes,
        // whatever order solids() walks in.
        for (const auto& [key, solid] : model.solids()) {
            if (std::ranges::find(solids, key) == solids.end()) solids.push_back(key);
        }
    }
    return {std::move(model), std::move(solids)};
}

// The solid cells are gathered in one walk over the faces' loops; they must
// match the solid view's own lists, first occurrences in order, on solids
// with curved faces, split faces, holes and a shell listed twice.
TEST(OperandCells, OfASolidMatchTheSolidViewsLists) {
    // The model is built when make is called, inside the loop, so a failure during construction is
    // reported under the row's name.
    struct Row {
        std::string name;
        std::function<std::pair<model::Model, SolidKey>()> make;
    };
    // The first shape is the target and the rest are tools, so the list must hold at least one
    // shape.
    const auto boolean_of = [](const std::vector<modeling::SolidShape>& shapes, BooleanOperation operation) {
        auto [model, solids] = merged(shapes);
        const std::vector<SolidKey> tools(solids.begin() + 1, solids.end());
        const auto result = operations::boolean(model, solids.front(), tools, operation, BooleanOptions{});
        EXPECT_TRUE(result.has_value());
        // A failed boolean is already recorded by the expectation above; falling back to the
        // target's key lets the row return a pair.
        const SolidKey key = result ? result->solid : solids.front();
        return std::pair{std::move(model), key};
    };
    const std::vector<Row> rows = {
        {"block",
         [] {
             auto shape = unit_block();
             return std::pair{std::move(shape.model), shape.key};
         }},
        {"cylinder",
         [] {
             auto shape = *modeling::cylinder_at_with(frame_at(0, 0, 0), 1.0, 2.0);
             return std::pair{std::move(shape.model), shape.key};
         }},
        {"sphere",
         [] {
             auto shape = *modeling::sphere_at_with(frame_at(0, 0, 0), 1.0);
             return std::pair{std::move(shape.model), shape.key};
         }},
        {"block with a hole through it",
         [&] {
             // The cylinder runs from z = -1 to z = 3, past both ends of the 2 high block, so
             // neither of its caps lies on a block face.
             return boolean_of({*modeling::block_at_with(frame_at(0, 0, 0), 2, 2, 2),
                                *modeling::cylinder_at_with(frame_at(1, 1, -1), 0.5, 4)},
                               BooleanOperation::Cut);
         }},
        {"block with a void",
         [&] {
             // The tool spans 1.5 to 2.5 inside a block of 4, touching no outer face, so the cut
             // leaves a closed cavity with a separate shell.
             return boolean_of({*modeling::block_at_with(frame_at(0, 0, 0), 4, 4, 4),
                                *modeling::block_at_with(frame_at(1.5, 1.5, 1.5), 1, 1, 1)},
                               BooleanOperation::Cut);
         }},
        {"outer shell listed again as a void",
         [] {
             auto shape = unit_block();
             auto* attr = shape.model.edit_solids().get(shape.key);
             // With the same dart as outer and inner shell, a walk over the shells meets every
             // cell again, and the lists must still hold it once.
             attr->inner_shells = std::vector<topology::Dart>{attr->outer_shell};
             return std::pair{std::move(shape.model), shape.key};
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [model, key] = row.make();
        const auto cells = operand_cells(model, BooleanOperand::of(key));
        ASSERT_TRUE(cells.has_value());
        const model::views::Solid solid(model, key, model.solids().get(key)->outer_shell);
        EXPECT_EQ(cells->faces, first_keys<FaceKey>(solid.faces(), [](const auto& f) { return f.key(); }));
        EXPECT_EQ(cells->edges, first_keys<EdgeKey>(solid.edges(), [](const auto& e) { return e.core().key(); }));
        EXPECT_EQ(cells->vertices, first_keys<VertexKey>(solid.vertices(), [](const auto& v) { return v.key(); }));
        // Two empty lists would compare equal, so this keeps the comparisons above from passing on
        // nothing.
        EXPECT_FALSE(cells->faces.empty());
    }
}

TEST(OperandCells, FollowTheOperandKind) {
    const auto block = unit_block();
    const auto solid = operand_cells(block.model, BooleanOperand::of(block.key));
    ASSERT_TRUE(solid.has_value());
    // The solid's own lists supply registered keys of the lower kinds.
    const FaceKey face = solid->faces.front();
    const EdgeKey edge = solid->edges.front();
    const VertexKey vertex = solid->vertices.front();

    const auto of_face = operand_cells(block.model, BooleanOperand::of(face));
    ASSERT_TRUE(of_face.has_value());
    EXPECT_EQ(of_face->faces, std::vector<FaceKey>{face});
    EXPECT_EQ(of_face->edges.size(), 4u);
    EXPECT_EQ(of_face->vertices.size(), 4u);

    const auto of_edge = operand_cells(block.model, BooleanOperand::of(edge));
    ASSERT_TRUE(of_edge.has_value());
    // Gathering goes down to the boundary and not up to neighbours: an edge brings its two ends
    // but none of the faces that meet at it.
    EXPECT_EQ(of_edge->edges, std::vector<EdgeKey>{edge});
    EXPECT_EQ(of_edge->vertices.size(), 2u);
    EXPECT_TRUE(of_edge->faces.empty());

    const auto of_vertex = operand_cells(block.model, BooleanOperand::of(vertex));
    ASSERT_TRUE(of_vertex.has_value());
    EXPECT_EQ(*of_vertex, (OperandCells{{vertex}, {}, {}}));

    const auto stale_face = operand_cells(block.model, BooleanOperand::of(FaceKey{face.index, face.version + 2}));
    ASSERT_FALSE(stale_face.has_value());
    // Without a tool position the message prints the operand's kind and key; index 0 at version 1
    // would read FaceKey(0v3) here.
    EXPECT_EQ(stale_face.error().display(), "operand Face(FaceKey(" + std::to_string(face.index) + "v" +
                                                std::to_string(face.version + 2) + ")) is not registered in the map");
}

TEST(LineageFor, MapsCellsThroughTheirSplits) {
    // lineage_for takes no model, so these keys need not be registered anywhere.
    const OperandCells cells{{VertexKey{0, 1}, VertexKey{1, 1}}, {EdgeKey{0, 1}, EdgeKey{1, 1}}, {FaceKey{0, 1}}};

    // A cell without a split entry maps to itself, so with no splits the lineage is the identity.
    const auto identity = lineage_for(cells, {}, {});
    EXPECT_EQ(identity.vertices.size(), 2u);
    EXPECT_EQ(identity.vertices.at(VertexKey{1, 1}), (std::vector<VertexKey>{VertexKey{1, 1}}));
    EXPECT_EQ(identity.edges.at(EdgeKey{0, 1}), (std::vector<EdgeKey>{EdgeKey{0, 1}}));
    EXPECT_EQ(identity.faces.at(FaceKey{0, 1}), (std::vector<FaceKey>{FaceKey{0, 1}}));

    const std::unordered_map<EdgeKey, std::vector<EdgeKey>> edge_splits = {{EdgeKey{0, 1},
                                                                            {EdgeKey{4, 1}, EdgeKey{5, 1}}},
                                                                           {EdgeKey{9, 1}, {EdgeKey{6, 1}}}};
    // An empty list is not the same as a missing entry: it says that nothing of the face is left,
    // and the lineage must keep it empty instead of falling back to the face itself.
    const std::unordered_map<FaceKey, std::vector<FaceKey>> face_splits = {{FaceKey{0, 1}, {}}};
    const auto split = lineage_for(cells, edge_splits, face_splits);
    EXPECT_EQ(split.edges.at(EdgeKey{0, 1}), (std::vector<EdgeKey>{EdgeKey{4, 1}, EdgeKey{5, 1}}));
    EXPECT_EQ(split.edges.at(EdgeKey{1, 1}), (std::vector<EdgeKey>{EdgeKey{1, 1}}));
    // A split of a cell the operand does not hold adds no entry.
    EXPECT_FALSE(split.edges.contains(EdgeKey{9, 1}));
    ASSERT_TRUE(split.faces.contains(FaceKey{0, 1}));
    EXPECT_TRUE(split.faces.at(FaceKey{0, 1}).empty());

    // The operand's cells decide which entries exist, so splits alone add none.
    const auto vertices_only = lineage_for(OperandCells{{VertexKey{3, 1}}, {}, {}}, edge_splits, face_splits);
    EXPECT_EQ(vertices_only.vertices.size(), 1u);
    EXPECT_TRUE(vertices_only.edges.empty());
    EXPECT_TRUE(vertices_only.faces.empty());
}

TEST(PerInput, CopiesTheLineageOfEachToolsOperand) {
    BooleanLineage target;
    // The two lineages fill different cell kinds, so a mix-up between them cannot compare equal.
    target.faces[FaceKey{1, 1}] = {FaceKey{2, 1}};
    BooleanLineage tool;
    tool.edges[EdgeKey{3, 1}] = {};

    // Both tools index operand 0, as happens when they repeat the target, so both receive the
    // target's lineage.
    const std::vector<std::size_t> both_target = {0, 0};
    const auto [kept, tools] = Operands<SolidKey>::per_input(both_target, {target, tool});
    EXPECT_EQ(kept, target);
    EXPECT_EQ(tools, (std::vector<BooleanLineage>{target, target}));

    // Tool 0 takes lineage 1 and tool 1 takes lineage 0, which shows that the indices are followed
    // rather than the order of the lineages.
    const std::vector<std::size_t> mixed = {1, 0};
    const auto [kept_mixed, tools_mixed] = Operands<SolidKey>::per_input(mixed, {target, tool});
    EXPECT_EQ(tools_mixed, (std::vector<BooleanLineage>{tool, target}));

    const auto [only, none] = Operands<FaceKey>::per_input({}, {target});
    EXPECT_EQ(only, target);
    EXPECT_TRUE(none.empty());
}

TEST(PerInput, RefusesIndicesOutOfRangeAsInternalFailures) {
    // Two lineages allow the indices 0 and 1, so 2 is the first one out of range.
    const std::vector<std::size_t> out_of_range = {2};
    EXPECT_THROW((void)Operands<SolidKey>::per_input(out_of_range, {BooleanLineage{}, BooleanLineage{}}),
                 support::InternalFailure);
    // Even with no tools the target needs the first lineage, so an empty list is refused too.
    EXPECT_THROW((void)Operands<SolidKey>::per_input({}, {}), support::InternalFailure);
}

TEST(RepeatedLineage, MakesCountEqualCopies) {
    BooleanLineage lineage;
    lineage.vertices[VertexKey{0, 1}] = {VertexKey{0, 1}};
    EXPECT_EQ(repeated_lineage(lineage, 3), (std::vector<BooleanLineage>{lineage, lineage, lineage}));
    // A count of zero gives an empty list, not a single copy.
    EXPECT_TRUE(repeated_lineage(lineage, 0).empty());
}

}  // namespace
}  // namespace vorel::builders::boolean
