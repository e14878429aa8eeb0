/*
 * Exercises dart-level editing of a model whose topology is a generalised map: linking and
 * unlinking darts, sewing whole orbits, and registering records on cells. Most tests wrap a small
 * map in EditFixture, which opens a transaction, then edit through ModelEdit and read the result
 * back from the Model. Rejected links and sews are also checked to leave the map as it was. The
 * cell counts at the end give vertices, edges, faces and volumes in that order, so they show which
 * cells an edit joined or split.
 */
#include "model/edit/model_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/edit/edit_fixtures.h"
#include "model/edit/transaction_fixtures.h"
#include "support/check.h"

namespace vorel::model::edit {
namespace {

using fixtures::edge_on;
using fixtures::vertex_on;
using model::fixtures::expect_valid_with_cells;
using topology::GMap;
using topology::edit::EditEvent;
using topology::embedding::EntityOwner;

// An edit over a model of `map`, inside a transaction.
struct EditFixture {
    // Must stay declared before edit: members are initialised in this order, and edit binds to
    // this model, which has to be constructed by then.
    Model model;
    ModelEdit edit{model};

    // The open transaction is needed by the tests that add records; linking and sewing work
    // without one.
    explicit EditFixture(GMap map) : model(model::fixtures::model_of(std::move(map))) { model.start_transaction(); }
};

// The rows fix which error wins when several could apply: identical or missing darts come before
// bound ones, and of two bound darts the first argument is named. For example, linking 3 to itself
// gives SameDart although 3 is already bound along alpha_1, and linking 2 to 7 names the missing 7
// although 2 is bound.
TEST(ModelEditLink, ReportsTheFirstFailingTestAndChangesNothing) {
    struct Row {
        std::string name;
        Dim dim;
        std::size_t a;
        std::size_t b;
        ModelEditError error;
    };
    // Triangle darts 0-5; dart 6 is isolated.
    const std::vector<Row> rows{
        {"SameDart", Dim::One, 3, 3, SameDart{Dart{3}}},
        {"FirstMissingEvenWhenSecondIsBound", Dim::One, 7, 3, MissingDart{Dart{7}}},
        {"SecondMissingBeforeFreeness", Dim::One, 2, 7, MissingDart{Dart{7}}},
        {"FirstBoundSecondFree", Dim::One, 1, 6, DartNotFree{Dart{1}, Dim::One}},
        {"BothBound", Dim::One, 1, 3, DartNotFree{Dart{1}, Dim::One}},
        {"SecondBound", Dim::Zero, 6, 0, DartNotFree{Dart{0}, Dim::Zero}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GMap map = topology::fixtures::triangle();
        map.add_dart();
        EditFixture f(map);
        const auto linked = f.edit.link(row.dim, Dart{row.a}, Dart{row.b});
        ASSERT_FALSE(linked.has_value());
        EXPECT_EQ(linked.error(), row.error) << linked.error().debug();
        EXPECT_EQ(f.model.topology(), map);
        expect_valid_with_cells(f.model.topology(), {4, 4, 2, 2});
    }
}

TEST(ModelEditLink, LinksAndUnlinksBothDarts) {
    EditFixture f(topology::fixtures::triangle());
    const Dart a = f.edit.add_dart();
    const Dart b = f.edit.add_dart();
    ASSERT_TRUE(f.edit.link(Dim::Zero, a, b).has_value());
    EXPECT_EQ(f.model.topology().alpha(Dim::Zero, a), b);
    EXPECT_EQ(f.model.topology().alpha(Dim::Zero, b), a);
    // The new darts 6 and 7 share an edge, a face and a volume but remain two vertices, because
    // alpha_0 runs between the ends of an edge: 3 + 2 vertices, 3 + 1 edges.
    expect_valid_with_cells(f.model.topology(), {5, 4, 2, 2});

    ASSERT_TRUE(f.edit.unlink(Dim::Zero, b).has_value());
    EXPECT_TRUE(f.model.topology().is_free(Dim::Zero, a));
    EXPECT_TRUE(f.model.topology().is_free(Dim::Zero, b));
    EXPECT_EQ(f.edit.unlink(Dim::Zero, b), std::unexpected(ModelEditError{DartAlreadyFree{b, Dim::Zero}}));
    EXPECT_EQ(f.edit.unlink(Dim::Zero, Dart{8}), std::unexpected(ModelEditError{MissingDart{Dart{8}}}));
    expect_valid_with_cells(f.model.topology(), {5, 5, 3, 3});
}

TEST(ModelEditLink, DropsDerivedIndexesOnlyWhenItChangesTheMap) {
    EditFixture f(topology::fixtures::triangle());
    // Builds the derived indexes up front, so that the checks below can tell a call that keeps
    // them from one that drops them. Indexes worked out from the old links would be stale after a
    // real change.
    static_cast<void>(f.model.derived_indexes());
    EXPECT_FALSE(f.edit.link(Dim::One, Dart{3}, Dart{3}).has_value());
    EXPECT_TRUE(f.model.has_derived_indexes());
    ASSERT_TRUE(f.edit.unlink(Dim::One, Dart{3}).has_value());
    EXPECT_FALSE(f.model.has_derived_indexes());
    expect_valid_with_cells(f.model.topology(), {4, 3, 1, 1});
}

// One call binds two pairs. The second triangle has darts 6 to 11, and stepping along alpha_0 from
// 0 and 6 reaches their partners, which are sewn too; linking only 0 to 6 would leave the edge
// half glued. The shared edge and its two end vertices then count once: 6 - 1 = 5 edges and 6 - 2
// = 4 vertices.
TEST(ModelEditSew, SewsTwoFacesAlongAnEdge) {
    EditFixture f(topology::fixtures::triangle(topology::fixtures::triangle()));
    ASSERT_TRUE(f.edit.sew(Dim::Two, Dart{0}, Dart{6}).has_value());
    const auto& map = f.model.topology();
    EXPECT_EQ(map.alpha(Dim::Two, Dart{0}), Dart{6});
    EXPECT_EQ(map.alpha(Dim::Two, map.alpha(Dim::Zero, Dart{0})), map.alpha(Dim::Zero, Dart{6}));
    EXPECT_EQ(map, topology::fixtures::two_sewn_triangles());
    expect_valid_with_cells(map, {4, 5, 2, 1});
}

// Along alpha_3 the matched orbit runs over alpha_0 and alpha_1, the whole boundary of a face, so
// one call pairs six darts with six. The faces merge into one, but the volumes stay two.
TEST(ModelEditSew, SewsTwoTrianglesAlongTheirWholeBoundary) {
    EditFixture f(topology::fixtures::triangle(topology::fixtures::triangle()));
    ASSERT_TRUE(f.edit.sew(Dim::Three, Dart{0}, Dart{6}).has_value());
    for (std::size_t d = 0; d < 6; ++d) EXPECT_EQ(f.model.topology().alpha(Dim::Three, Dart{d}), Dart{d + 6});
    expect_valid_with_cells(f.model.topology(), {3, 3, 1, 2});
}

// A triangle (0-5), a quadrilateral (6-13), an open chain of four darts
// (14-17: 14-15 and 16-17 along alpha_0, 15-16 along alpha_1) and a closed
// cycle of four darts (18-21).
GMap sewing_shapes() {
    GMap map = topology::fixtures::triangle();
    for (int i = 0; i < 16; ++i) map.add_dart();
    // The count must be even: even offsets start an alpha_0 pair, odd ones bind to the next pair
    // along alpha_1. The remainder closes the ring: for first 6 and count 8, dart 13 binds to 6 +
    // (7 + 1) % 8 = 6.
    const auto link_cycle = [&map](std::size_t first, std::size_t count) {
        for (std::size_t k = 0; k < count; k += 2) map.link(Dim::Zero, Dart{first + k}, Dart{first + k + 1});
        for (std::size_t k = 1; k < count; k += 2) {
            map.link(Dim::One, Dart{first + k}, Dart{first + (k + 1) % count});
        }
    };
    link_cycle(6, 8);
    map.link(Dim::Zero, Dart{14}, Dart{15});
    map.link(Dim::Zero, Dart{16}, Dart{17});
    map.link(Dim::One, Dart{15}, Dart{16});
    link_cycle(18, 4);
    return map;
}

// The last two rows fail for different reasons. Triangle and quadrilateral differ in size, 6 darts
// against 8. The open chain and the closed cycle both have 4 darts, but 14 is free along alpha_1
// while 18 is bound to 21, so comparing sizes alone would accept them.
TEST(ModelEditSew, RejectsOrbitsThatDoNotMatchAndChangesNothing) {
    struct Row {
        std::string name;
        Dim dim;
        std::size_t a;
        std::size_t b;
        ModelEditError error;
    };
    const std::vector<Row> rows{
        {"SameDart", Dim::Two, 0, 0, NotSewable{Dim::Two, Dart{0}, Dart{0}}},
        {"BoundAlongDim", Dim::One, 1, 6, NotSewable{Dim::One, Dart{1}, Dart{6}}},
        {"MissingDart", Dim::Two, 0, 22, MissingDart{Dart{22}}},
        {"TriangleAgainstQuadrilateral", Dim::Three, 0, 6, NotSewable{Dim::Three, Dart{0}, Dart{6}}},
        {"OpenChainAgainstClosedCycle", Dim::Three, 14, 18, NotSewable{Dim::Three, Dart{14}, Dart{18}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const GMap map = sewing_shapes();
        EditFixture f(map);
        const auto sewn = f.edit.sew(row.dim, Dart{row.a}, Dart{row.b});
        ASSERT_FALSE(sewn.has_value());
        EXPECT_EQ(sewn.error(), row.error) << sewn.error().debug();
        EXPECT_EQ(f.model.topology(), map);
        expect_valid_with_cells(f.model.topology(), {12, 11, 4, 4});
    }
}

// A closed cycle of `count` darts from `first` (alpha_0 pairs joined by
// alpha_1 into a polygon) or, when not `closed`, the open chain of them.
void link_cycle(GMap& map, std::size_t first, std::size_t count, bool closed) {
    for (std::size_t k = 0; k < count; k += 2) map.link(Dim::Zero, Dart{first + k}, Dart{first + k + 1});
    // Stops short of the last dart, so without the closing link both ends stay free along alpha_1.
    // An open chain of 48 darts from 48 has its free ends at 48 and 95.
    for (std::size_t k = 1; k + 1 < count; k += 2) map.link(Dim::One, Dart{first + k}, Dart{first + k + 1});
    if (closed) map.link(Dim::One, Dart{first + count - 1}, Dart{first});
}

TEST(ModelEditSew, MatchesLongBoundariesDartForDart) {
    // Boundaries of 48 darts: the orbits are matched through a table once
    // they pass a few darts, and a free end far from where the walk starts
    // must still be found.
    constexpr std::size_t count = 48;
    struct Row {
        std::string name;
        bool second_closed;
        std::size_t b;
        bool sewn;
        std::array<std::size_t, 4> cells;
    };
    // The second row starts at dart 48 + 24 = 72, more than twenty steps from either free end, so
    // looking at the first few darts would not reveal that the chain is open. Its 24 edges have 25
    // vertices, which gives 24 + 25 = 49 vertices in all.
    const std::vector<Row> rows{
        {"TwoPolygons", true, count, true, {24, 24, 1, 2}},
        {"PolygonAgainstOpenChainFromItsMiddle", false, count + count / 2, false, {49, 48, 2, 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GMap map;
        for (std::size_t i = 0; i < 2 * count; ++i) map.add_dart();
        link_cycle(map, 0, count, true);
        link_cycle(map, count, count, row.second_closed);
        EditFixture f(map);
        const auto sewn = f.edit.sew(Dim::Three, Dart{0}, Dart{row.b});
        const auto& result = f.model.topology();
        if (row.sewn) {
            ASSERT_TRUE(sewn.has_value()) << sewn.error().debug();
            for (std::size_t d = 0; d < count; ++d) EXPECT_EQ(result.alpha(Dim::Three, Dart{d}), Dart{d + count});
        } else {
            EXPECT_EQ(sewn, std::unexpected(ModelEditError{NotSewable{Dim::Three, Dart{0}, Dart{row.b}}}));
            EXPECT_EQ(result, map);
        }
        expect_valid_with_cells(result, row.cells);
    }
}

TEST(ModelEditSew, RejectsVertexOrbitsOfDifferentSizes) {
    // Darts 0 and 1 are sewn along alpha_2, so the orbit of 0 under alpha_2
    // and alpha_3 holds two darts; dart 2 is alone in its orbit.
    GMap map;
    for (int i = 0; i < 3; ++i) map.add_dart();
    map.link(Dim::Two, Dart{0}, Dart{1});
    EditFixture f(map);
    // Sewing along alpha_0 has to pair the two orbits dart for dart; with two darts against one,
    // dart 1 would be left without a partner.
    EXPECT_EQ(f.edit.sew(Dim::Zero, Dart{0}, Dart{2}),
              std::unexpected(ModelEditError{NotSewable{Dim::Zero, Dart{0}, Dart{2}}}));
    EXPECT_EQ(f.model.topology(), map);
    expect_valid_with_cells(f.model.topology(), {2, 2, 3, 2});
}

TEST(ModelEditRegister, StoresRecordsAndLogsTheirCreationInOrder) {
    EditFixture f(topology::fixtures::two_sewn_triangles());
    // The 0-cell {0, 5, 6, 11}: registered at 11, stored at 0.
    const auto vertex = f.edit.add_vertex_with_origin(vertex_on(11), EditOrigin::fresh());
    const auto edge = f.edit.add_edge_with_origin(edge_on(7), EditOrigin::from(vertex));
    // The vertex record moves to the lowest dart of its cell, while the edge record keeps the dart
    // it was given, 7, although its cell also contains 0.
    EXPECT_EQ(f.model.vertices().get(vertex)->dart, Dart{0});
    EXPECT_EQ(f.model.edges().get(edge)->dart, Dart{7});
    const std::vector<EditEvent> expected{EditEvent::created(EditOrigin::fresh(), vertex),
                                          EditEvent::created(EditOrigin::from(vertex), edge)};
    EXPECT_EQ(f.model.active_transaction()->events, expected);

    const auto profile = f.edit.add_profile_with_origin(Dart{3}, EditOrigin::fresh());
    const auto sheet = f.edit.add_sheet_with_origin(Dart{9}, EditOrigin::fresh());
    EXPECT_EQ(*f.model.profiles().get(profile), (topology::ProfileAttr{Dart{3}, {}}));
    EXPECT_EQ(*f.model.sheets().get(sheet), (topology::SheetAttr{Dart{9}, {}}));
    EXPECT_EQ(f.model.active_transaction()->events.size(), 4u);
    expect_valid_with_cells(f.model.topology(), {4, 5, 2, 1});
}

TEST(ModelEditRegister, ReusesTheSlotOfARemovedRecord) {
    EditFixture f(topology::fixtures::two_sewn_triangles());
    const auto first = f.edit.add_vertex_with_origin(vertex_on(0), EditOrigin::fresh());
    static_cast<void>(f.model.edit_vertices().remove(first));
    const auto second = f.edit.add_vertex_with_origin(vertex_on(2), EditOrigin::fresh());
    EXPECT_EQ(second.index, first.index);
    // The index alone does not identify a record once slots are reused; the higher version is what
    // tells the new key from the old one.
    EXPECT_GT(second.version, first.version);
    expect_valid_with_cells(f.model.topology(), {4, 5, 2, 1});
}

TEST(ModelEditRegister, NeedsAnActiveTransactionWhereLinkingDoesNot) {
    // Built without EditFixture so that no transaction is open. Adding a record has to log an
    // event and therefore fails, while sew, unlink and link go through.
    Model model = model::fixtures::model_of(topology::fixtures::triangle(topology::fixtures::triangle()));
    ModelEdit edit(model);
    const std::string text = "model events require an active transaction";
    EXPECT_EQ(model::fixtures::failure_text(
                  [&] { static_cast<void>(edit.add_vertex_with_origin(vertex_on(0), EditOrigin::fresh())); }),
              text);
    EXPECT_EQ(model::fixtures::failure_text(
                  [&] { static_cast<void>(edit.add_sheet_with_origin(Dart{0}, EditOrigin::fresh())); }),
              text);
    EXPECT_TRUE(edit.sew(Dim::Two, Dart{0}, Dart{6}).has_value());
    // Until the next call links 1 to 7 again, the shared edge is glued at 0 and 6 only, so the
    // cells are checked after both calls.
    EXPECT_TRUE(edit.unlink(Dim::Two, Dart{1}).has_value());
    EXPECT_TRUE(edit.link(Dim::Two, Dart{1}, Dart{7}).has_value());
    expect_valid_with_cells(model.topology(), {4, 5, 2, 1});
}

TEST(ModelEditOwnCell, KeepsTheLastOwnerAtADart) {
    EditFixture f(topology::fixtures::triangle());
    f.edit.own_cell(Dim::One, Dart{2}, EntityOwner::face(topology::FaceKey{1, 1}));
    // A second owner for the same dimension and dart replaces the first instead of adding a
    // record, and neither call logs an event.
    f.edit.own_cell(Dim::One, Dart{2}, EntityOwner::face(topology::FaceKey{2, 1}));
    const auto records = f.model.embedding().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().owner, EntityOwner::face(topology::FaceKey{2, 1}));
    EXPECT_TRUE(f.model.active_transaction()->events.empty());
    expect_valid_with_cells(f.model.topology(), {3, 3, 1, 1});
}

TEST(ModelEditEdgeAttr, ChangesTheStoredEdgeAndRejectsAStaleKey) {
    EditFixture f(topology::fixtures::triangle());
    const auto edge = f.edit.add_edge_with_origin(edge_on(0), EditOrigin::fresh());
    // The reference leads into the stored record, so the assignment shows through the model at
    // once. Once the record is removed, the same key throws instead of yielding a reference.
    f.edit.edge_attr_mut_unchecked(edge).dart = Dart{1};
    EXPECT_EQ(f.model.edges().get(edge)->dart, Dart{1});
    static_cast<void>(f.model.edit_edges().remove(edge));
    EXPECT_THROW(static_cast<void>(f.edit.edge_attr_mut_unchecked(edge)), support::InternalFailure);
    expect_valid_with_cells(f.model.topology(), {3, 3, 1, 1});
}

}  // namespace
}  // namespace vorel::model::edit
