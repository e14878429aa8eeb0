/*
 * Checks PairKind, which holds two cell keys in a fixed order, and its resolve method, which turns
 * a ContactCell selector into one of those cells plus a flag for its slot. First and Second choose
 * by position; Edge and Face choose by kind and need exactly one such cell in the pair, otherwise
 * resolve throws support::InternalFailure with a message naming the pair.
 */
#include "builders/boolean/pair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

// A key prints its two numbers joined by v, so EdgeKey{3, 1} becomes 3v1, and a null key prints
// null in their place. A selector prints as its bare name, without its type.
TEST(PairKind, PrintsItsVariantAndKeys) {
    EXPECT_EQ(PairKind(PairKind::EdgeFace{EdgeKey{3, 1}, FaceKey{7, 2}}).debug(),
              "EdgeFace(EdgeKey(3v1), FaceKey(7v2))");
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
        // False for the first slot of the pair, true for the second: edge 2v1 gives true in
        // VertexEdge and false in EdgeVertex.
        bool side;
    };
    const std::vector<Row> rows = {
        {"edge second", PairKind::VertexEdge{VertexKey{1, 1}, EdgeKey{2, 1}}, ContactCell::Edge,
         BooleanCell::of(EdgeKey{2, 1}), true},
        {"edge first", PairKind::EdgeVertex{EdgeKey{2, 1}, VertexKey{1, 1}}, ContactCell::Edge,
         BooleanCell::of(EdgeKey{2, 1}), false},
        {"face of edge-face", PairKind::EdgeFace{EdgeKey{2, 1}, FaceKey{5, 1}}, ContactCell::Face,
         BooleanCell::of(FaceKey{5, 1}), true},
        {"face of face-edge", PairKind::FaceEdge{FaceKey{5, 1}, EdgeKey{2, 1}}, ContactCell::Face,
         BooleanCell::of(FaceKey{5, 1}), false},
        {"first", PairKind::FaceFace{FaceKey{5, 1}, FaceKey{6, 1}}, ContactCell::First,
         BooleanCell::of(FaceKey{5, 1}), false},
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
    // Two candidates give a message that points to addressing by slot, since First or Second can
    // still pick one; with no candidate that hint is left out.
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
        // Caught by hand rather than with EXPECT_THROW so that the message can be compared as
        // well.
        try {
            (void)row.pair.resolve(row.cell);
            // Reached only when resolve returns; the failure is non-fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "no internal failure";
        } catch (const support::InternalFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), row.text);
        }
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
