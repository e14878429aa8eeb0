/*
 * Checks Model::merge, which copies selected darts from a source model into a target that has an
 * open transaction, along with the records that belong to them. A selection names the source, the
 * darts and a seed, and merge returns the seed's new dart. Copies are numbered by first occurrence
 * in the selection, so the expected darts below are positions in that list. Vertices and edges
 * come along when part of their cell is selected, while faces and solids need more of theirs.
 * Several cases inspect the target before committing, since copies are visible at once and the
 * event log is read from the open transaction.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geometry/dim2/line2.h"
#include "model/edit/transaction_fixtures.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "model/model_json.h"
#include "topology/edit/edit_event.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::failure_text;
using fixtures::Registration;
using fixtures::registered_model;
using topology::Dart;
using topology::Dim;
using topology::FaceAttr;
using topology::LoopDefinition;
using topology::SolidAttr;
using topology::edit::EditEvent;
using topology::edit::EditKey;
using topology::edit::EditOrigin;

// The darts of the dim-cell of `dart`, breadth-first from it, seeded there.
MergeSelection cell_selection(const Model& source, std::size_t dart, Dim dim) {
    // Stores the address of the source, so the model passed in must outlive the selection. In the
    // results below the starting dart becomes dart 0 of the copy.
    return {&source, source.topology().cell(Dart{dart}, dim).collect(), Dart{dart}};
}

// Darts first to last - 1 in order.
std::vector<Dart> dart_range(std::size_t first, std::size_t last) {
    std::vector<Dart> darts;
    // The end is exclusive, so dart_range(0, 6) is one whole triangle and dart_range(6, 12) the
    // next.
    for (std::size_t d = first; d < last; ++d) darts.push_back(Dart{d});
    return darts;
}

// Merges `selection` into a fresh model inside a transaction that stays open.
struct MergedInto {
    Model target;
    Dart seed;

    explicit MergedInto(const MergeSelection& selection) {
        // Must come before merge, which logs an event for each record it copies and fails when no
        // transaction is active.
        target.start_transaction();
        seed = target.merge(selection);
    }
};

TEST(ModelMerge, CopiesEachSelectedDartOnceWithTheLinksAmongThem) {
    // Two triangles sewn along {0, 1} and {6, 7}; dart 2 is named twice.
    const Model source = registered_model(topology::fixtures::two_sewn_triangles(), Registration::Faces);
    // The second mention of dart 2 is ignored. Source darts 2, 0, 1, 6 and 7 become 0, 1, 2, 3 and
    // 4, so the seed, dart 1, comes back as 2.
    const std::vector<Dart> darts{Dart{2}, Dart{0}, Dart{2}, Dart{1}, Dart{6}, Dart{7}};
    MergedInto merged(MergeSelection{&source, darts, Dart{1}});
    const auto& map = merged.target.topology();
    // 2, 0, 1, 6, 7 become 0 to 4 in the order of their first occurrence.
    ASSERT_EQ(map.dart_count(), 5u);
    EXPECT_EQ(merged.seed, Dart{2});
    struct Row {
        const char* name;
        std::size_t dart;
        std::size_t involution;
        std::size_t image;
    };
    // A link survives only if both of its ends are selected. Source dart 0 keeps alpha_0 to 1,
    // read here as 1 to 2, but its alpha_1 partner 5 was left out, so the copy maps to itself
    // along alpha_1.
    const std::array<Row, 7> rows{{
        {"alpha_0 within the selection", 1, 0, 2},
        {"alpha_1 to a dart named twice", 2, 1, 0},
        {"alpha_2 across the sewn edge", 2, 2, 4},
        {"alpha_0 on the far side of the sewn edge", 3, 0, 4},
        {"partner along alpha_1 not selected", 1, 1, 1},
        {"partner along alpha_0 not selected", 0, 0, 0},
        {"free in the source stays free", 0, 3, 0},
    }};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(map.alpha(row.involution, Dart{row.dart}), Dart{row.image});
    }
    ASSERT_TRUE(merged.target.commit_active_transaction().has_value());
    // Two vertex cells and two edge cells are touched by the five darts, and each brings its
    // record once, however many of its darts were selected.
    EXPECT_EQ(merged.target.vertices().size(), 2u);
    EXPECT_EQ(merged.target.edges().size(), 2u);
    expect_valid_with_cells(merged.target.topology(), {2, 2, 2, 1});
}

TEST(ModelMerge, VerticesAndEdgesComeWithAnyDartOfTheirCell) {
    // Triangle darts 0-5: vertices at x = 0, 1, 3 on the 0-cells of 0, 1
    // and 3; edges of radius 1, 3, 5 on the 1-cells of 0, 2 and 4.
    const Model source = registered_model(topology::fixtures::triangle(), Registration::Faces);
    struct Row {
        const char* name;
        std::size_t dart;
        Dim dim;
        std::vector<std::pair<double, std::size_t>> vertices;  // (x, dart)
        std::vector<std::pair<double, std::size_t>> edges;     // (radius, dart)
        std::array<std::size_t, 4> cells;
    };
    // In the first row darts 2 and 3 become 0 and 1. The vertex at x = 1 is recorded on dart 1,
    // which is not selected, so its copy moves to dart 2 of the same cell, the new 0. In the
    // second row the numbering is swapped, and the edge follows its own dart 2 to the new 1. In
    // the third the edge of radius 5, recorded on dart 4, comes in through dart 5.
    const std::vector<Row> rows{
        {"edge between two vertices", 2, Dim::One, {{1.0, 0}, {3.0, 1}}, {{3.0, 0}}, {2, 1, 1, 1}},
        {"edge from its other end", 3, Dim::One, {{1.0, 1}, {3.0, 0}}, {{3.0, 1}}, {2, 1, 1, 1}},
        {"vertex with two edges", 0, Dim::Zero, {{0.0, 0}}, {{1.0, 0}, {5.0, 1}}, {1, 2, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MergedInto merged(cell_selection(source, row.dart, row.dim));
        ASSERT_TRUE(merged.target.commit_active_transaction().has_value());
        const Model& target = merged.target;
        std::vector<std::pair<double, std::size_t>> vertices;
        for (const auto& [key, vertex] : target.vertices()) vertices.emplace_back(vertex.point.x, vertex.dart.value);
        std::vector<std::pair<double, std::size_t>> edges;
        for (const auto& [key, edge] : target.edges()) {
            // The radius differs from edge to edge, so it tells which source edge a copy came
            // from.
            const auto* circle = std::get_if<geometry::dim3::Circle>(&edge.curve.value);
            ASSERT_NE(circle, nullptr);
            edges.emplace_back(circle->radius, edge.dart.value);
        }
        EXPECT_EQ(vertices, row.vertices);
        EXPECT_EQ(edges, row.edges);
        // One edge or one corner is only part of the triangle, so nothing that needs the whole
        // loop is copied.
        EXPECT_TRUE(target.faces().empty());
        EXPECT_TRUE(target.profiles().empty());
        EXPECT_TRUE(target.sheets().empty());
        expect_valid_with_cells(target.topology(), row.cells);
    }
}

TEST(ModelMerge, FaceKeepsTheLoopsAndPcurvesOfSelectedDarts) {
    // Three triangles, darts 0-5, 6-11 and 12-17, one face over them with
    // loops Outer(0), Inner(6), Inner(12) and pcurves at 0, 7 and 13. The
    // records are registered but not committed.
    Model source = fixtures::model_of(
        topology::fixtures::triangle(topology::fixtures::triangle(topology::fixtures::triangle())));
    topology::PcurveMap pcurves;
    for (std::size_t dart : {0, 7, 13}) {
        // The interval ends at the number of the source dart, which marks each pcurve so that a
        // mix-up between darts would be visible.
        pcurves.emplace(Dart{dart}, geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{{0.0, 0.0}, {1.0, 0.0}, 1.0},
                                                                  {{0.0}, {double(dart)}}});
    }
    (void)source.edit_faces().insert(
        FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{0}, {Dart{6}, Dart{12}}, pcurves));
    struct Row {
        const char* name;
        std::vector<Dart> darts;
        std::optional<std::vector<LoopDefinition>> loops;
        std::set<std::size_t> pcurves;
        std::array<std::size_t, 4> cells;
    };
    // In the first row darts 12 to 17 move to 6 to 11, so the loop at 12 is now at 6 and the
    // pcurve at 13 at 7. In the second the order is reversed: 6 becomes 0, 7 becomes 1 and 0
    // becomes 6. Without loops in a row, no face is expected, because the outer loop is
    // incomplete.
    const std::vector<Row> rows{
        {"middle loop outside",
         [] {
             auto darts = dart_range(0, 6);
             for (Dart d : dart_range(12, 18)) darts.push_back(d);
             return darts;
         }(),
         std::vector{LoopDefinition::outer(Dart{0}), LoopDefinition::inner(Dart{6})},
         {0, 7},
         {6, 6, 2, 2}},
        {"last loop outside, selected backwards",
         [] {
             auto darts = dart_range(6, 12);
             for (Dart d : dart_range(0, 6)) darts.push_back(d);
             return darts;
         }(),
         std::vector{LoopDefinition::outer(Dart{6}), LoopDefinition::inner(Dart{0})},
         {6, 1},
         {6, 6, 2, 2}},
        // Darts 1-5 of the first triangle make an open chain.
        {"seed's 2-cell partly selected", dart_range(1, 18), std::nullopt, {}, {9, 9, 3, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MergedInto merged(MergeSelection{&source, row.darts, row.darts.front()});
        const auto& faces = merged.target.faces();
        ASSERT_EQ(faces.size(), row.loops ? 1u : 0u);
        expect_valid_with_cells(merged.target.topology(), row.cells);
        if (!row.loops) continue;
        const FaceAttr& face = (*faces.begin()).second;
        EXPECT_EQ(*face.boundary.loop_list(), *row.loops);
        std::set<std::size_t> keys;
        for (const auto& [dart, pcurve] : face.pcurves) {
            // The copies are numbered by position and these lists have no duplicates, so row.darts
            // at the new number gives the source dart back.
            keys.insert(dart.value);
            // Each pcurve moved with its dart: the end of its interval names the source dart.
            EXPECT_EQ(pcurve, (*source.faces().begin()).second.pcurves.at(row.darts[dart.value]));
        }
        EXPECT_EQ(keys, row.pcurves);
    }
}

TEST(ModelMerge, SolidKeepsTheInnerShellsWhoseWholeShellIsSelected) {
    // Two tetrahedra, darts 0-23 and 24-47; the solid's outer shell is the
    // first, the second stands for a void. Nothing is committed.
    Model source = fixtures::model_of(fixtures::tetrahedron(fixtures::tetrahedron()));
    struct Row {
        const char* name;
        std::optional<std::vector<Dart>> inner;
        std::size_t selected_end;
        std::optional<std::vector<Dart>> copied_inner;
        std::array<std::size_t, 4> cells;
    };
    // Darts 24-29 are one triangle of the void; darts 0-17 three faces of
    // the outer shell around its corner 1.
    const std::vector<Row> rows{
        {"absent stays absent", std::nullopt, 48, std::nullopt, {8, 12, 8, 2}},
        {"empty stays empty", std::vector<Dart>{}, 48, std::vector<Dart>{}, {8, 12, 8, 2}},
        {"whole void", std::vector<Dart>{Dart{30}}, 48, std::vector<Dart>{Dart{30}}, {8, 12, 8, 2}},
        {"void partly selected", std::vector<Dart>{Dart{25}}, 30, std::vector<Dart>{}, {7, 9, 5, 2}},
        {"outer shell partly selected", std::vector<Dart>{Dart{25}}, 18, std::nullopt, {4, 6, 3, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A clone for each row, so that the solids of earlier rows do not pile up in the source.
        Model with_solid = source.clone();
        (void)with_solid.edit_solids().insert(SolidAttr{{}, Dart{5}, row.inner});
        MergedInto merged(MergeSelection{&with_solid, dart_range(0, row.selected_end), Dart{0}});
        const auto& solids = merged.target.solids();
        const bool copied = row.selected_end >= 24;
        ASSERT_EQ(solids.size(), copied ? 1u : 0u);
        if (copied) {
            // Selections start at dart 0 and run upward, so the numbers do not change and the
            // shell stays on dart 5.
            EXPECT_EQ((*solids.begin()).second.outer_shell, Dart{5});
            EXPECT_EQ((*solids.begin()).second.inner_shells, row.copied_inner);
        }
        expect_valid_with_cells(merged.target.topology(), row.cells);
    }
}

TEST(ModelMerge, ReusesVacantSlotsAndCopiesTwiceIndependently) {
    const Model source = registered_model(topology::fixtures::triangle(), Registration::Faces);
    Model target;
    // Inserted at version 1 and vacated at version 2 before the transaction opens, so the merge
    // meets a vacancy in slot 1 and reuses it at version 3.
    const auto vacated = target.edit_vertices().insert({Dart{0}, {}, {}});
    (void)target.edit_vertices().remove(vacated);
    target.start_transaction();
    const Dart first = target.merge(cell_selection(source, 0, Dim::Zero));
    // The cell of dart 0 has two darts, 0 and 5. The first copy takes 0 and 1 and the second 2 and
    // 3, so the returned seeds are 0 and 2.
    const Dart second = target.merge(cell_selection(source, 0, Dim::Zero));
    EXPECT_EQ(first, Dart{0});
    EXPECT_EQ(second, Dart{2});
    ASSERT_TRUE(target.commit_active_transaction().has_value());
    // The vacated slot 1 comes back at version 3, then slot 2 is appended.
    const std::vector<topology::VertexKey> expected_vertices{{1, 3}, {2, 1}};
    std::vector<topology::VertexKey> vertices;
    for (const auto& [key, vertex] : target.vertices()) vertices.push_back(key);
    EXPECT_EQ(vertices, expected_vertices);
    EXPECT_EQ(target.vertices().get({1, 3})->dart, Dart{0});
    EXPECT_EQ(target.vertices().get({2, 1})->dart, Dart{2});
    // The corner touches two edges, so each of the two copies brings two edge records.
    EXPECT_EQ(target.edges().size(), 4u);
    // No link joins the two copies.
    EXPECT_EQ(target.topology().alpha(1, Dart{0}), Dart{1});
    EXPECT_EQ(target.topology().alpha(1, Dart{2}), Dart{3});
    expect_valid_with_cells(target.topology(), {2, 4, 2, 2});
}

TEST(ModelMerge, LogsOneEventPerCopiedRecordKindByKindAndCommits) {
    // A tetrahedron solid with every record, committed, and the same model
    // read back from its JSON form, whose records carry no datum.
    const Model committed = registered_model(fixtures::tetrahedron(), Registration::Solids);
    const auto text = serialize_model(committed);
    ASSERT_TRUE(text.has_value());
    const auto read_back = deserialize_model(*text);
    ASSERT_TRUE(read_back.has_value()) << read_back.error().text;
    struct Row {
        const char* name;
        const Model* source;
        bool data;
    };
    // Both rows expect the same records in the same order. They differ in the kind of event, since
    // a record without a datum is logged as newly created instead of copied.
    const std::array<Row, 2> rows{{{"records with data are copied", &committed, true},
                                   {"records without data are created fresh", &*read_back, false}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MergedInto merged(cell_selection(*row.source, 0, Dim::Three));
        std::vector<EditEvent> expected;
        const auto event = [&row](EditKey key) {
            return row.data ? EditEvent::copied(key) : EditEvent::created(EditOrigin::fresh(), key);
        };
        // The target starts empty, so the indices count from 1 at version 1: 4 vertices, 6 edges,
        // 4 profiles, 4 faces, one sheet and one solid, 20 events in all. Any change in the order
        // of kinds shows up here.
        for (std::uint32_t i = 1; i <= 4; ++i) expected.push_back(event(topology::VertexKey{i, 1}));
        for (std::uint32_t i = 1; i <= 6; ++i) expected.push_back(event(topology::EdgeKey{i, 1}));
        for (std::uint32_t i = 1; i <= 4; ++i) expected.push_back(event(topology::ProfileKey{i, 1}));
        for (std::uint32_t i = 1; i <= 4; ++i) expected.push_back(event(topology::FaceKey{i, 1}));
        expected.push_back(event(topology::SheetKey{1, 1}));
        expected.push_back(event(topology::SolidKey{1, 1}));
        // Read before the commit, while the transaction that holds the log is still active.
        EXPECT_EQ(merged.target.active_transaction()->events, expected);
        // Copies come in source slot order: the k-th vertex copy has the k-th point.
        std::vector<double> source_points;
        for (const auto& [key, vertex] : row.source->vertices()) source_points.push_back(vertex.point.x);
        std::vector<double> copied_points;
        for (const auto& [key, vertex] : merged.target.vertices()) copied_points.push_back(vertex.point.x);
        EXPECT_EQ(copied_points, source_points);

        ASSERT_TRUE(merged.target.commit_active_transaction().has_value());
        // After the commit each face has a datum, also in the row whose source faces had none.
        for (const auto& [key, face] : merged.target.faces()) EXPECT_TRUE(face.data.has_value());
        EXPECT_EQ(merged.target.solids().size(), 1u);
        expect_valid_with_cells(merged.target.topology(), {4, 6, 4, 1});
    }
}

TEST(ModelMerge, BrokenPreconditionsAreInternalFailures) {
    const Model source = registered_model(topology::fixtures::triangle(), Registration::Faces);
    struct Row {
        const char* name;
        MergeSelection selection;
        bool transaction;
        const char* text;
    };
    // Each row breaks one precondition and meets the others. The seed and the empty selection
    // share a message, because both fail when the seed's new number is looked up. Dart 99 fails on
    // its first link, since the triangle has only 6 darts.
    const std::vector<Row> rows{
        {"no transaction", cell_selection(source, 0, Dim::One), false, "model events require an active transaction"},
        {"seed outside the selection",
         {&source, {Dart{0}, Dart{1}}, Dart{2}},
         true,
         "merged dart reference must have a remapped dart"},
        {"empty selection", {&source, {}, Dart{0}}, true, "merged dart reference must have a remapped dart"},
        {"dart beyond the source",
         {&source, {Dart{0}, Dart{99}}, Dart{0}},
         true,
         "index out of range: alpha_0 of Dart(99) in an array of 6 darts"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new target for each row, so a failed merge cannot affect the next one.
        Model target;
        if (row.transaction) target.start_transaction();
        EXPECT_EQ(failure_text([&] { (void)target.merge(row.selection); }), row.text);
    }
}

}  // namespace
}  // namespace vorel::model
