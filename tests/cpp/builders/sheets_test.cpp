/*
 * Checks the step that glues the side edges of two neighbouring walls: it sews the darts along
 * alpha_2 and merges the edge and vertex records of the second wall into those of the first. Two
 * quads are built with separate records, sewn, and then examined through the merge events and the
 * surviving keys. Events can be read only while the transaction is open, so they are compared
 * before the commit and the final records after it. The remaining cases cover darts that share
 * their records already and darts whose records are missing.
 */
#include "builders/sheets.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/face_fixtures.h"
#include "builders/scaffold.h"
#include "topology/edit/edit_event.h"

namespace vorel::builders::sheets {
namespace {

using builders::fixtures::EditSession;
using faces::fixtures::polygon_face;
using topology::Dart;
using topology::Dim;
using topology::edit::EditKey;
using topology::edit::MergedEvent;

// Keeps the order of the events, which the tests compare too. The model must have an active
// transaction, because the pointer to it is used without a check.
std::vector<MergedEvent> merges(const model::Model& model) {
    std::vector<MergedEvent> found;
    for (const auto& event : model.active_transaction()->events) {
        if (const auto* merged = event.get_if<MergedEvent>()) found.push_back(*merged);
    }
    return found;
}

// Records are found by the representative dart of a cell, so any dart of the cell is first mapped
// to that one. The lookup result is dereferenced unchecked: the cell must have a record.
template <class Cell>
auto key_at(const model::Model& model, Dart dart, Dim dim) {
    return *model.get_key<Cell>(model.topology().cell_representative(dart, dim));
}

// Two unit squares standing side by side in the planes y = 0 and x = 1,
// built apart: each has its own records of the side edge they share, from
// (1, 0, 0) to (1, 0, 1). Dart 2 of the first (its side 1) and dart 15, the
// last dart of the second (its side 3, read back), lie at (1, 0, 0).
struct SideBySide {
    EditSession session;
    // Both darts must lie at the same end of the shared edge, because the sew pairs their alpha_0
    // partners as well: 2 with 15 at (1, 0, 0), then 3 with 14 at (1, 0, 1).
    Dart a{2};
    Dart b{15};
    // The order of the two calls gives the squares darts 0 to 7 and 8 to 15, which the numbers
    // above depend on.
    SideBySide() {
        static_cast<void>(polygon_face(session, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}));
        static_cast<void>(polygon_face(session, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}));
    }
};

TEST(SewAdjacentSweepEdges, GluesSideEdgesBuiltApartIntoTheFirstRecords) {
    SideBySide sides;
    const auto& model = sides.session.model();
    const auto& map = sides.session.map();
    const Dart a1 = map.alpha(Dim::Zero, sides.a);
    const Dart b1 = map.alpha(Dim::Zero, sides.b);
    // Keys are read before the sew, while each side still has its own records; afterwards a and b
    // lie on the same cells.
    const auto ea = key_at<model::Cell1>(model, sides.a, Dim::One);
    const auto eb = key_at<model::Cell1>(model, sides.b, Dim::One);
    const auto va0 = key_at<model::Cell0>(model, sides.a, Dim::Zero);
    const auto vb0 = key_at<model::Cell0>(model, sides.b, Dim::Zero);
    const auto va1 = key_at<model::Cell0>(model, a1, Dim::Zero);
    const auto vb1 = key_at<model::Cell0>(model, b1, Dim::Zero);
    ASSERT_NE(ea, eb);

    ASSERT_TRUE(sew_adjacent_sweep_edges(sides.session.edit(), sides.a, sides.b).has_value());
    EXPECT_EQ(map.alpha(Dim::Two, sides.a), sides.b);
    EXPECT_EQ(map.alpha(Dim::Two, a1), b1);
    // The edge pair comes first, then the vertices at a and b, then those at the far ends. In each
    // event the record from a's side stands first and is the one that survives.
    EXPECT_EQ(merges(model), (std::vector<MergedEvent>{{EditKey(ea), EditKey(eb)},
                                                       {EditKey(va0), EditKey(vb0)},
                                                       {EditKey(va1), EditKey(vb1)}}));

    // A second call finds a already bound along alpha_2.
    const auto again = sew_adjacent_sweep_edges(sides.session.edit(), sides.a, sides.b);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), ExtrudeError(ExtrudeError::SewFailed{Dim::Two, sides.a, sides.b}));
    EXPECT_EQ(again.error().display(), "darts Dart(2) and Dart(15) are not sewable in dimension Two");

    // Two vertices and one edge are shared now: 4 + 4 - 2 = 6 and 4 + 4 - 1 = 7.
    sides.session.commit_and_expect_cells({6, 7, 2, 1});
    EXPECT_EQ(key_at<model::Cell1>(model, sides.b, Dim::One), ea);
    EXPECT_EQ(key_at<model::Cell0>(model, sides.b, Dim::Zero), va0);
    EXPECT_EQ(key_at<model::Cell0>(model, b1, Dim::Zero), va1);
    EXPECT_EQ(model.edges().size(), 7u);
    EXPECT_EQ(model.vertices().size(), 6u);
}

TEST(SewAdjacentSweepEdges, OnlySewsDartsOfOneEdgeAndOneVertexPair) {
    // A bare copy of a square's darts joined to it along alpha_3: its darts
    // lie on the square's edges and vertices.
    EditSession session;
    static_cast<void>(polygon_face(session, faces::fixtures::unit_square()));
    auto& edit = session.edit();
    const auto copy = scaffold::polygon(edit, 4);
    ASSERT_TRUE(copy.has_value());
    // The sew spreads over the whole face, so the first dart of each copied side comes to lie on
    // the matching dart of the square. Side 1 of the copy is therefore found at dart 2.
    ASSERT_TRUE(edit.sew(Dim::Three, Dart{0}, copy->front().first).has_value());
    const Dart b = copy->at(1).first;
    const auto events = session.event_count();
    ASSERT_TRUE(sew_adjacent_sweep_edges(edit, Dart{2}, b).has_value());
    EXPECT_EQ(session.map().alpha(Dim::Two, Dart{2}), b);
    // Both darts resolve to the same edge and the same vertices, so there is nothing to merge and
    // no event may appear.
    EXPECT_EQ(session.event_count(), events);
    model::fixtures::expect_valid_with_cells(session.map(), {4, 4, 1, 1});
}

TEST(SewAdjacentSweepEdges, RefusesMissingRecordsBeforeChangingAnything) {
    struct Case {
        const char* name;
        // Darts of a bare polygon stand in for a or b.
        bool bare_a;
        bool bare_b;
        bool drop_far_vertex_of_b;
    };
    const Case cases[] = {
        {"a on no edge", true, false, false},
        {"b on no edge", false, true, false},
        {"far vertex of b missing", false, false, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SideBySide sides;
        auto& edit = sides.session.edit();
        // These four darts have neither edge nor vertex records. They are added in each row,
        // whether used or not, so that the final counts agree: 4 + 4 + 2 = 10 vertices and edges.
        const auto bare = scaffold::polygon(edit, 2);
        ASSERT_TRUE(bare.has_value());
        const Dart a = row.bare_a ? bare->front().first : sides.a;
        const Dart b = row.bare_b ? bare->front().first : sides.b;
        const Dart b1 = sides.session.map().alpha(Dim::Zero, sides.b);
        if (row.drop_far_vertex_of_b) {
            static_cast<void>(edit.remove_vertex(key_at<model::Cell0>(sides.session.model(), b1, Dim::Zero)));
        }
        // Counted after the vertex removal above, so only events of the refused call could change
        // the number.
        const auto events = sides.session.event_count();
        const auto refused = sew_adjacent_sweep_edges(edit, a, b);
        ASSERT_FALSE(refused.has_value());
        if (row.drop_far_vertex_of_b) {
            EXPECT_EQ(refused.error(), ExtrudeError(ExtrudeError::MissingVertexPoint{b1}));
        } else {
            // With both darts on the shared edges except the bare one, the error has to name the
            // dart that lacks the edge record.
            EXPECT_EQ(refused.error(), ExtrudeError(ExtrudeError::MissingEdgeCurve{row.bare_a ? a : b}));
        }
        // Finding the records comes before sewing; otherwise a refusal would leave the darts bound
        // without their records merged.
        EXPECT_TRUE(sides.session.map().is_free(Dim::Two, a));
        EXPECT_EQ(sides.session.event_count(), events);
        model::fixtures::expect_valid_with_cells(sides.session.map(), {10, 10, 3, 3});
    }
}

}  // namespace
}  // namespace vorel::builders::sheets
