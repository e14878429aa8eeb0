/*
 * Checks the list of cell pairs of two operands that may meet. Both operands stand in one model,
 * and the list comes back grouped by kind: six kinds walked in full, then the edge-face, face-edge
 * and face-face pairs that the boxes let through. The diagnostics count candidates and pruned
 * pairs, which the tests balance against products of the cell counts. Later tests change the cells
 * or the model to bring in shared, boxless, repeated and stale keys.
 */
#include "boolean/candidate_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "boolean/prism_fixtures.h"
#include "geometry/dim3/helix.h"
#include "model/model_fixtures.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::VertexKey;

// Each run needs diagnostics of its own, because the tests compare the counters as totals of one
// enumeration. The margin of 1e-9 is tiny beside the distances between the prisms.
BooleanDiagnostics fresh_diagnostics() {
    BooleanTolerances tolerances{};
    tolerances.box_margin = 1e-9;
    return BooleanDiagnostics::fresh(tolerances);
}

// Two unit cubes: apart leaves nothing for the broad phase, crossing meets
// everywhere near the overlap.
fixtures::PrismPair cubes(double second_x) {
    // The first prism spans 0 to 1 on each axis, the second y from -0.5 to 0.5 and z from 0.25 to
    // 0.75. At second_x = 0.5 they share [0.5, 1] x [0, 0.5] x [0.25, 0.75] with no two sides in
    // one plane; at 5.0 a gap of 4 in x parts them.
    return fixtures::prism_pair(fixtures::rectangle(0, 0, 1, 1, 0), {0, 0, 1},
                                fixtures::rectangle(second_x, -0.5, second_x + 1, 0.5, 0.25), {0, 0, 0.5});
}

template <class Kind>
std::vector<PairKind> of_kind(const std::vector<PairKind>& pairs) {
    std::vector<PairKind> kept;
    std::ranges::copy_if(pairs, std::back_inserter(kept), [](const PairKind& p) { return p.is<Kind>(); });
    return kept;
}

// The pairs' (first word, second word) in order.
std::vector<std::pair<std::uint64_t, std::uint64_t>> words(const std::vector<PairKind>& pairs) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const auto& pair : pairs) {
        // The alternatives hold different key types, so the visitor reduces each pair to its two
        // words. The key types are lost, so words are compared within one kind only.
        std::visit([&](const auto& p) { out.emplace_back(p.first.word(), p.second.word()); }, pair.value);
    }
    return out;
}

TEST(CandidatePairs, WalksTheNineKindsInTableOrder) {
    const auto pair = cubes(0.5);
    const auto& [a, b] = pair.cells;
    auto diagnostics = fresh_diagnostics();
    const auto pairs = enumerate_pairs(pair.model, pair.cells, diagnostics);

    // The tag never decreases along the list.
    EXPECT_TRUE(std::ranges::is_sorted(pairs, {}, [](const PairKind& p) { return p.value.index(); }));

    // The unpruned rows: full nested walks, outer loop first.
    std::vector<PairKind> nested;
    for (const auto v : a.vertices) {
        for (const auto w : b.vertices) nested.push_back(PairKind::VertexVertex{v, w});
    }
    for (const auto v : a.vertices) {
        for (const auto e : b.edges) nested.push_back(PairKind::VertexEdge{v, e});
    }
    for (const auto e : a.edges) {
        for (const auto w : b.vertices) nested.push_back(PairKind::EdgeVertex{e, w});
    }
    // The faces form the outer loop although the pair stores the vertex first, so this row is
    // ordered by face and then by vertex.
    for (const auto f : b.faces) {
        for (const auto v : a.vertices) nested.push_back(PairKind::VertexFace{v, f});
    }
    for (const auto f : a.faces) {
        for (const auto w : b.vertices) nested.push_back(PairKind::FaceVertex{f, w});
    }
    for (const auto e : a.edges) {
        for (const auto g : b.edges) nested.push_back(PairKind::EdgeEdge{e, g});
    }
    // std::equal reads nested.size() entries of pairs, so a shorter list must stop the test here.
    // With 8 vertices, 12 edges and 6 faces a side, the six walks give 64 + 96 + 96 + 48 + 48 +
    // 144 = 496 pairs.
    ASSERT_GE(pairs.size(), nested.size());
    EXPECT_TRUE(std::equal(nested.begin(), nested.end(), pairs.begin()));

    // The pruned rows: sorted by (edge word, face word) or (first face word,
    // second face word), each once; face-edge pairs carry the first
    // operand's face first although they come from the second's edges.
    struct Row {
        const char* name;
        std::vector<PairKind> pairs;
        bool face_first;
    };
    const std::vector<Row> rows = {
        {"edge-face", of_kind<PairKind::EdgeFace>(pairs), false},
        {"face-edge", of_kind<PairKind::FaceEdge>(pairs), true},
        {"face-face", of_kind<PairKind::FaceFace>(pairs), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.pairs.empty());
        auto w = words(row.pairs);
        // The pair holds (face, edge) but the row is sorted by edge first, so the words are
        // swapped before the order is checked.
        if (row.face_first) {
            for (auto& [f, e] : w) std::swap(f, e);
        }
        EXPECT_TRUE(std::ranges::is_sorted(w));
        EXPECT_EQ(std::ranges::adjacent_find(w), w.end());
        for (const auto& p : row.pairs) {
            const auto first = p.first();
            // Face-edge and face-face pairs start with a face, edge-face pairs with an edge; in
            // each case the first cell must belong to operand a.
            if (const auto* face = first.get_if<FaceKey>()) {
                EXPECT_NE(std::ranges::find(a.faces, *face), a.faces.end());
            } else {
                EXPECT_NE(std::ranges::find(a.edges, *first.get_if<EdgeKey>()), a.edges.end());
            }
        }
    }

    // Candidates and pruned pairs account for every pair of the kinds.
    const auto ef = of_kind<PairKind::EdgeFace>(pairs).size() + of_kind<PairKind::FaceEdge>(pairs).size();
    EXPECT_EQ(diagnostics.edge_face_candidates, ef);
    EXPECT_EQ(diagnostics.edge_face_candidates + diagnostics.edge_face_pairs_pruned,
              a.edges.size() * b.faces.size() + b.edges.size() * a.faces.size());
    EXPECT_EQ(diagnostics.face_pair_candidates, of_kind<PairKind::FaceFace>(pairs).size());
    EXPECT_EQ(diagnostics.face_pair_candidates + diagnostics.face_pairs_pruned, a.faces.size() * b.faces.size());
    // Crossing prisms lose pairs too: the first's side z = 0 lies 0.25 below the second prism.
    EXPECT_GT(diagnostics.face_pairs_pruned, 0u);
}

TEST(CandidatePairs, PrunesEverythingBetweenCellsFarApart) {
    const auto pair = cubes(5.0);
    auto diagnostics = fresh_diagnostics();
    const auto pairs = enumerate_pairs(pair.model, pair.cells, diagnostics);
    const auto& [a, b] = pair.cells;
    // The six full walks do not depend on distance. The box-tested kinds add nothing, so their
    // whole products count as pruned: 2 * 12 * 6 = 144 edge-face and 6 * 6 = 36 face pairs for
    // prisms of 12 edges and 6 faces.
    EXPECT_EQ(pairs.size(), a.vertices.size() * b.vertices.size() + a.vertices.size() * b.edges.size() +
                                a.edges.size() * b.vertices.size() + b.faces.size() * a.vertices.size() +
                                a.faces.size() * b.vertices.size() + a.edges.size() * b.edges.size());
    EXPECT_EQ(diagnostics.edge_face_candidates, 0u);
    EXPECT_EQ(diagnostics.edge_face_pairs_pruned, a.edges.size() * b.faces.size() + b.edges.size() * a.faces.size());
    EXPECT_EQ(diagnostics.face_pair_candidates, 0u);
    EXPECT_EQ(diagnostics.face_pairs_pruned, a.faces.size() * b.faces.size());
}

TEST(CandidatePairs, SkipsKeysStandingInBothOperands) {
    const auto pair = cubes(0.5);
    const auto& [a, b] = pair.cells;
    // Both operands hold a's first vertex, first edge and first face.
    OperandCells second = b;
    second.vertices.push_back(a.vertices.front());
    second.edges.push_back(a.edges.front());
    second.faces.push_back(a.faces.front());
    const std::array<OperandCells, 2> cells = {a, second};
    auto diagnostics = fresh_diagnostics();
    const auto pairs = enumerate_pairs(pair.model, cells, diagnostics);

    EXPECT_EQ(std::ranges::count(pairs, PairKind(PairKind::VertexVertex{a.vertices.front(), a.vertices.front()})), 0);
    EXPECT_EQ(std::ranges::count(pairs, PairKind(PairKind::EdgeEdge{a.edges.front(), a.edges.front()})), 0);
    EXPECT_EQ(std::ranges::count(pairs, PairKind(PairKind::FaceFace{a.faces.front(), a.faces.front()})), 0);
    // The shared vertex still meets every other cell.
    EXPECT_EQ(std::ranges::count(pairs, PairKind(PairKind::VertexVertex{a.vertices.front(), b.vertices.front()})), 1);
    // Just the pair of the shared key with itself drops out: 8 * 9 - 1 = 71 vertex pairs and 12 *
    // 13 - 1 = 155 edge pairs for prisms of 8 vertices and 12 edges.
    EXPECT_EQ(of_kind<PairKind::VertexVertex>(pairs).size(), a.vertices.size() * second.vertices.size() - 1);
    EXPECT_EQ(of_kind<PairKind::EdgeEdge>(pairs).size(), a.edges.size() * second.edges.size() - 1);
    // The shared face is subtracted once more from the pruned count.
    EXPECT_EQ(diagnostics.face_pair_candidates + diagnostics.face_pairs_pruned + 1,
              a.faces.size() * second.faces.size());
}

TEST(CandidatePairs, PairsCellsWithoutBoxesWithEverything) {
    // At this distance the boxes prune every pair, so a candidate of the box-tested kinds can only
    // come from a missing box. Such a cell has to count as possibly meeting everything, since
    // nothing rules a contact out.
    auto pair = cubes(5.0);
    const auto& [a, b] = pair.cells;
    // A face without pcurves has no box; an edge on a helix has no NURBS form.
    const FaceKey blind_face = a.faces.front();
    const EdgeKey helix_edge = b.edges.front();
    pair.model.start_transaction();
    pair.model.edit_faces().get(blind_face)->pcurves = {};
    pair.model.edit_edges().get(helix_edge)->curve = geometry::dim3::Helix{geometry::dim3::Frame::xyz(), 1.0, 1.0};

    auto diagnostics = fresh_diagnostics();
    const auto pairs = enumerate_pairs(pair.model, pair.cells, diagnostics);
    // The blind face meets every edge and every face of the other operand.
    for (const auto e : b.edges) {
        EXPECT_EQ(std::ranges::count(pairs, PairKind(PairKind::FaceEdge{blind_face, e})), 1);
    }
    for (const auto g : b.faces) {
        EXPECT_EQ(std::ranges::count(pairs, PairKind(PairKind::FaceFace{blind_face, g})), 1);
    }
    // The helix edge meets every face of the other operand.
    for (const auto f : a.faces) {
        EXPECT_EQ(std::ranges::count(pairs, PairKind(PairKind::FaceEdge{f, helix_edge})), 1);
    }
    // Nothing else passes the broad phase.
    EXPECT_EQ(of_kind<PairKind::EdgeFace>(pairs).size(), 0u);
    // The blind face with the helix edge falls under both loops above but is listed once: 12 + 6 -
    // 1 = 17 pairs for prisms of 12 edges and 6 faces.
    EXPECT_EQ(of_kind<PairKind::FaceEdge>(pairs).size(), b.edges.size() + a.faces.size() - 1);
    // The faces beside the helix edge keep their pcurves and so their boxes, which leaves the
    // blind face as the one source of face pairs.
    EXPECT_EQ(of_kind<PairKind::FaceFace>(pairs).size(), b.faces.size());
    EXPECT_EQ(diagnostics.edge_face_candidates, b.edges.size() + a.faces.size() - 1);
}

TEST(CandidatePairs, ListsARepeatedKeyOnce) {
    const auto pair = cubes(0.5);
    const auto& [a, b] = pair.cells;
    OperandCells doubled = a;
    doubled.faces.push_back(a.faces.front());
    doubled.edges.push_back(a.edges.front());
    const std::array<OperandCells, 2> cells = {doubled, b};
    auto once_diagnostics = fresh_diagnostics();
    auto twice_diagnostics = fresh_diagnostics();
    const auto once = enumerate_pairs(pair.model, pair.cells, once_diagnostics);
    const auto twice = enumerate_pairs(pair.model, cells, twice_diagnostics);
    // The numbers are positions in the pair variant, where the six unpruned kinds take 0 to 5. The
    // first entry is spelled out as a std::pair because the bare braces after it take their type
    // from it.
    for (const auto& [name, kind] : {std::pair{"edge-face", std::size_t{6}}, {"face-edge", 7}, {"face-face", 8}}) {
        SCOPED_TRACE(name);
        std::vector<PairKind> first;
        std::vector<PairKind> second;
        std::ranges::copy_if(once, std::back_inserter(first),
                             [&](const PairKind& p) { return p.value.index() == kind; });
        std::ranges::copy_if(twice, std::back_inserter(second),
                             [&](const PairKind& p) { return p.value.index() == kind; });
        EXPECT_EQ(first, second);
    }
    EXPECT_EQ(twice_diagnostics.face_pair_candidates, once_diagnostics.face_pair_candidates);
}

TEST(CandidatePairs, StaleKeysAreInternalFailures) {
    const auto pair = cubes(0.5);
    const auto& [a, b] = pair.cells;
    struct Row {
        const char* name;
        std::array<OperandCells, 2> cells;
    };
    // Index 999 names no cell of this small model. The lists stand in the order vertices, edges,
    // faces, and a stale key has to be caught in either operand.
    const std::vector<Row> rows = {
        {"stale face", {OperandCells{{}, {}, {FaceKey{999, 1}}}, b}},
        {"stale edge", {OperandCells{{}, {EdgeKey{999, 1}}, {}}, b}},
        {"stale face of the second", {a, OperandCells{{}, {}, {FaceKey{999, 1}}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto diagnostics = fresh_diagnostics();
        EXPECT_THROW((void)enumerate_pairs(pair.model, row.cells, diagnostics), support::InternalFailure);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
