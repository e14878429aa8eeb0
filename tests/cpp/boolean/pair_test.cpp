/*
 * Checks how a pair of cells is printed, addressed and used to file contacts. A selector names a
 * cell of the pair by slot or by kind, and resolving it gives the cell with its side, false for
 * the first slot and true for the second. Recording turns the selectors inside contacts into the
 * pair's own keys and appends to a recorder: imprints go to lists by face, the tangential ones
 * apart, and other contacts to one raw list. A selector or contact that does not fit the pair
 * raises an internal failure, whose text embeds the printed form of the pair.
 */
#include "boolean/pair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boolean/operations.h"
#include "geometry/axis.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/line.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

TEST(PairKind, PrintsItsVariantAndKeys) {
    EXPECT_EQ(PairKind(PairKind::EdgeFace{EdgeKey{3, 1}, FaceKey{7, 2}}).debug(),
              "EdgeFace(EdgeKey(3v1), FaceKey(7v2))");
    // A null key prints as the word null instead of its numbers.
    EXPECT_EQ(PairKind(PairKind::FaceVertex{FaceKey{0, 1}, VertexKey::null()}).debug(),
              "FaceVertex(FaceKey(0v1), VertexKey(null))");
    EXPECT_EQ(debug(ContactCell::Second), "Second");
}

TEST(PairKind, ResolvesTheAddressedCell) {
    struct Row {
        const char* name;
        PairKind pair;
        ContactCell cell;
        BooleanCell expected;
        bool side;
    };
    // The edge and face rows use the same keys in both slot orders, so the expected side alone
    // shows that a selector by kind searches both slots. First and Second go by slot, which is the
    // way to address a pair of two like cells.
    const std::vector<Row> rows = {
        {"edge second", PairKind::VertexEdge{VertexKey{1, 1}, EdgeKey{2, 1}}, ContactCell::Edge,
         BooleanCell::of(EdgeKey{2, 1}), true},
        {"edge first", PairKind::EdgeVertex{EdgeKey{2, 1}, VertexKey{1, 1}}, ContactCell::Edge,
         BooleanCell::of(EdgeKey{2, 1}), false},
        {"face of edge-face", PairKind::EdgeFace{EdgeKey{2, 1}, FaceKey{5, 1}}, ContactCell::Face,
         BooleanCell::of(FaceKey{5, 1}), true},
        {"face of face-edge", PairKind::FaceEdge{FaceKey{5, 1}, EdgeKey{2, 1}}, ContactCell::Face,
         BooleanCell::of(FaceKey{5, 1}), false},
        {"first", PairKind::FaceFace{FaceKey{5, 1}, FaceKey{6, 1}}, ContactCell::First, BooleanCell::of(FaceKey{5, 1}),
         false},
        {"second", PairKind::EdgeEdge{EdgeKey{5, 1}, EdgeKey{6, 1}}, ContactCell::Second,
         BooleanCell::of(EdgeKey{6, 1}), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [cell, side] = row.pair.resolve(row.cell);
        EXPECT_EQ(cell, row.expected);
        EXPECT_EQ(side, row.side);
    }
}

TEST(PairKind, RefusesSelectorsThatNameNoneOrTwoCells) {
    struct Row {
        const char* name;
        PairKind pair;
        ContactCell cell;
        std::string text;
    };
    // A selector by kind needs exactly one cell of that kind. With two it would be ambiguous and
    // the text points to the slot selectors; with none there is nothing to address.
    const std::vector<Row> rows = {
        {"two edges", PairKind::EdgeEdge{EdgeKey{1, 1}, EdgeKey{2, 1}}, ContactCell::Edge,
         "EdgeEdge(EdgeKey(1v1), EdgeKey(2v1)) has two edges; address one of them by slot"},
        {"no face", PairKind::VertexVertex{VertexKey{1, 1}, VertexKey{2, 1}}, ContactCell::Face,
         "VertexVertex(VertexKey(1v1), VertexKey(2v1)) has no face"},
        {"two faces", PairKind::FaceFace{FaceKey{1, 1}, FaceKey{2, 1}}, ContactCell::Face,
         "FaceFace(FaceKey(1v1), FaceKey(2v1)) has two faces; address one of them by slot"},
        {"no edge", PairKind::VertexFace{VertexKey{1, 1}, FaceKey{2, 1}}, ContactCell::Edge,
         "VertexFace(VertexKey(1v1), FaceKey(2v1)) has no edge"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            (void)row.pair.resolve(row.cell);
            // Reached only if resolve returned. It records the failure without leaving the test,
            // so the remaining rows still run.
            ADD_FAILURE() << "no internal failure";
        } catch (const support::InternalFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), row.text);
        }
    }
}

// Pairs a line in space with its counterpart in the plane, both starting at x, running along +y
// and trimmed to [0, 1]. Imprints with different x compare unequal, which shows which list each
// one went to.
faces::FaceImprint straight_imprint(double x) {
    return {{geometry::dim3::Line{geometry::Axis{{x, 0, 0}, {0, 1, 0}}, 1.0}, {{0.0}, {1.0}}},
            {geometry::dim2::Line2{{x, 0}, {0, 1}, 1.0}, {{0.0}, {1.0}}}};
}

TEST(RecordContacts, FilesEachContactByItsVariant) {
    ContactRecorder recorder;
    const PairKind edge_face = PairKind::EdgeFace{EdgeKey{3, 1}, FaceKey{7, 2}};
    // No contacts must leave no trace, not even an empty list under the face's key.
    pair::record(recorder, edge_face, {});
    EXPECT_TRUE(recorder.raw.empty());
    EXPECT_TRUE(recorder.imprints.empty());

    const geometry::dim3::TrimmedCurve along{geometry::dim3::Line{geometry::Axis{{0, 0, 0}, {1, 0, 0}}, 1.0},
                                             {{0.0}, {1.0}}};
    std::vector<Contact> contacts;
    contacts.emplace_back(Contact::Point{{1, 2, 3}, true});
    contacts.emplace_back(Contact::EdgeCurve{along, ContactCell::Edge});
    // This imprint and the next name the same face, one by kind and one by slot, since the face is
    // in the second slot. Only the flag sends them to different maps.
    contacts.emplace_back(Contact::Imprint{straight_imprint(0.0), true, ContactCell::Face});
    contacts.emplace_back(Contact::Imprint{straight_imprint(1.0), false, ContactCell::Second});
    pair::record(recorder, edge_face, std::move(contacts));

    // The point takes both cells of the pair and keeps its flag. The curve takes the edge's key
    // and the side false, because the edge is in the first slot. The comparison also fixes the
    // order, that of the contacts.
    const std::vector<RawIntersection> raw =
        {RawIntersection::Point{{1, 2, 3}, BooleanCell::of(EdgeKey{3, 1}), BooleanCell::of(FaceKey{7, 2}), true},
         RawIntersection::EdgeCurve{along, EdgeKey{3, 1}, false}};
    EXPECT_EQ(recorder.raw, raw);
    // One key in each map shows that both selectors led to the same face and that no entry was
    // made for another cell.
    ASSERT_EQ(recorder.tangential_imprints.size(), 1u);
    EXPECT_EQ(recorder.tangential_imprints.at(FaceKey{7, 2}), std::vector{straight_imprint(0.0)});
    ASSERT_EQ(recorder.imprints.size(), 1u);
    EXPECT_EQ(recorder.imprints.at(FaceKey{7, 2}), std::vector{straight_imprint(1.0)});

    // Two calls on one recorder add to the same raw list in call order. The descending range {1.0,
    // 0.5} is kept as given, not sorted.
    ContactRecorder pairs;
    pair::record(pairs, PairKind::EdgeEdge{EdgeKey{1, 1}, EdgeKey{2, 1}},
                 {Contact::EdgeOverlap{{0.0, 0.5}, {1.0, 0.5}}});
    pair::record(pairs, PairKind::FaceFace{FaceKey{4, 1}, FaceKey{5, 1}}, {Contact::CoincidentFaces{}});
    const std::vector<RawIntersection> expected =
        {RawIntersection::EdgeOverlap{EdgeKey{1, 1}, EdgeKey{2, 1}, {0.0, 0.5}, {1.0, 0.5}},
         RawIntersection::CoincidentFaces{FaceKey{4, 1}, FaceKey{5, 1}}};
    EXPECT_EQ(pairs.raw, expected);
}

TEST(RecordContacts, RefusesContactsOnCellsOfTheWrongKind) {
    struct Row {
        const char* name;
        PairKind pair;
        Contact contact;
        std::string text;
    };
    // An overlap needs two edges, a region two faces and an imprint a face in the slot it names.
    // In the first row the first slot does hold an edge, so the text names the second; the
    // region's text names both cells.
    const std::vector<Row> rows = {
        {"overlap off an edge pair", PairKind::EdgeFace{EdgeKey{1, 1}, FaceKey{2, 1}},
         Contact::EdgeOverlap{{0, 1}, {0, 1}},
         "Second of EdgeFace(EdgeKey(1v1), FaceKey(2v1)) is Face(FaceKey(2v1)), not an edge"},
        {"region on an edge", PairKind::FaceEdge{FaceKey{2, 1}, EdgeKey{1, 1}}, Contact::CoincidentFaces{},
         "a region contact needs two faces, got Face(FaceKey(2v1)) and Edge(EdgeKey(1v1))"},
        {"imprint on a vertex", PairKind::VertexFace{VertexKey{0, 1}, FaceKey{2, 1}},
         Contact::Imprint{straight_imprint(0.0), false, ContactCell::First},
         "First of VertexFace(VertexKey(0v1), FaceKey(2v1)) is Vertex(VertexKey(0v1)), not a face"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ContactRecorder recorder;
        try {
            // The braces build a list of one contact, copied from the constant row.
            pair::record(recorder, row.pair, {row.contact});
            ADD_FAILURE() << "no internal failure";
        } catch (const support::InternalFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), row.text);
        }
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
