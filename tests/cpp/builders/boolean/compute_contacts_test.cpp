#include "builders/boolean/compute_contacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "builders/boolean/prism_fixtures.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using topology::FaceKey;

constexpr double contact_tolerance = 1e-3;

ContactRecorder recorder_for(const std::array<OperandCells, 2>& cells) {
    BooleanTolerances tolerances{};
    tolerances.box_margin = 1e-9;
    tolerances.contact_tolerance = contact_tolerance;
    return {BooleanDiagnostics::fresh(tolerances), {}, cells, {}, {}};
}

bool near(const Point3& a, const Point3& b) { return geometry::distance(a, b) <= 1e-12; }

// The start and end points of a trimmed curve.
std::pair<Point3, Point3> ends_of(const geometry::dim3::TrimmedCurve& curve) {
    return {curve.curve.point_at(curve.interval.start.value), curve.curve.point_at(curve.interval.end.value)};
}

bool runs_between(const geometry::dim3::TrimmedCurve& curve, const Point3& a, const Point3& b) {
    const auto [p, q] = ends_of(curve);
    return (near(p, a) && near(q, b)) || (near(p, b) && near(q, a));
}

// A = [0, 1]^3 and B = [1, 2] x [0.5, 1.5] x [0.25, 0.75]: B's side on x = 1
// lies on A's, half inside it.
TEST(ComputeContacts, RecordsProbedAndClippedContactsOfEveryPair) {
    const auto prisms = fixtures::prism_pair(fixtures::rectangle(0, 0, 1, 1, 0), {0, 0, 1},
                                             fixtures::rectangle(1, 0.5, 2, 1.5, 0.25), {0, 0, 0.5});
    auto recorder = recorder_for(prisms.cells);
    const auto done = compute_contacts(prisms.model, recorder, BooleanOptions{}, contact_tolerance);
    ASSERT_TRUE(done.has_value()) << done.error().display();

    // Point contacts in probing order: B's corners inside A's side (face-
    // vertex), the crossings of A's upright edge with B's edges (edge-edge),
    // B's edges ending on A's side (face-edge).
    std::vector<Point3> points;
    std::vector<std::pair<BooleanCell, BooleanCell>> cells;
    for (const auto& raw : recorder.raw) {
        if (const auto* point = raw.get_if<RawIntersection::Point>()) {
            points.push_back(point->point);
            cells.emplace_back(point->first, point->second);
        }
    }
    const std::vector<Point3> expected = {{1, 0.5, 0.25}, {1, 0.5, 0.75}, {1, 1, 0.25},
                                          {1, 1, 0.75},   {1, 0.5, 0.25}, {1, 0.5, 0.75}};
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(near(points[i], expected[i])) << i;
    EXPECT_TRUE(cells[0].first.is<FaceKey>() && cells[0].second.is<topology::VertexKey>());
    EXPECT_TRUE(cells[2].first.is<topology::EdgeKey>() && cells[2].second.is<topology::EdgeKey>());
    EXPECT_TRUE(cells[4].first.is<FaceKey>() && cells[4].second.is<topology::EdgeKey>());

    // The two sides on x = 1 coincide.
    const auto coincident = std::ranges::count_if(recorder.raw, [](const RawIntersection& raw) {
        return raw.is<RawIntersection::CoincidentFaces>();
    });
    EXPECT_EQ(coincident, 1);

    // The edges lying in the other side are clipped to it: B's three edges
    // on x = 1 to A's side (the one at y = 1.5 vanishes), A's upright edge at
    // y = 1 to B's side; the cuts at y = 1 and z = 0.25, 0.75 meet the
    // edge-edge points.
    struct Piece {
        const char* name;
        Point3 a;
        Point3 b;
        bool on_second;
    };
    const std::vector<Piece> pieces = {
        {"B's low edge", {1, 0.5, 0.25}, {1, 1, 0.25}, true},
        {"B's high edge", {1, 0.5, 0.75}, {1, 1, 0.75}, true},
        {"B's upright edge", {1, 0.5, 0.25}, {1, 0.5, 0.75}, true},
        {"A's upright edge", {1, 1, 0.25}, {1, 1, 0.75}, false},
    };
    std::size_t along = 0;
    for (const auto& raw : recorder.raw) along += raw.is<RawIntersection::EdgeCurve>() ? 1 : 0;
    EXPECT_EQ(along, pieces.size());
    std::size_t imprinted = 0;
    for (const auto& [face, list] : recorder.imprints) imprinted += list.size();
    EXPECT_EQ(imprinted, pieces.size());
    EXPECT_TRUE(recorder.tangential_imprints.empty());
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.name);
        const auto edge_curve = std::ranges::find_if(recorder.raw, [&](const RawIntersection& raw) {
            const auto* curve = raw.get_if<RawIntersection::EdgeCurve>();
            return curve != nullptr && runs_between(curve->curve, piece.a, piece.b);
        });
        ASSERT_NE(edge_curve, recorder.raw.end());
        const auto& curve = *edge_curve->get_if<RawIntersection::EdgeCurve>();
        EXPECT_EQ(curve.side, piece.on_second);
        const auto& edges = prisms.cells[piece.on_second ? 1 : 0].edges;
        EXPECT_NE(std::ranges::find(edges, curve.edge), edges.end());
        // Its imprint lies on the other operand's side.
        const auto& faces = prisms.cells[piece.on_second ? 0 : 1].faces;
        const bool found = std::ranges::any_of(recorder.imprints, [&](const auto& entry) {
            return std::ranges::find(faces, entry.first) != faces.end() &&
                   std::ranges::any_of(entry.second,
                                       [&](const faces::FaceImprint& imprint) { return imprint.curve == curve.curve; });
        });
        EXPECT_TRUE(found);
    }

    const auto& diagnostics = recorder.diagnostics;
    EXPECT_FALSE(diagnostics.is_incomplete());
    EXPECT_EQ(diagnostics.edge_face_candidates + diagnostics.edge_face_pairs_pruned, 2u * 12u * 6u);
    EXPECT_EQ(diagnostics.face_pair_candidates + diagnostics.face_pairs_pruned, 6u * 6u);
    EXPECT_GT(diagnostics.face_pairs_pruned, 0u);
}

// Two equal balls at one place: their faces meet in a coincident region,
// which the diagnostics keep once with its reason.
TEST(ComputeContacts, MergesTheProbesReasonsAndCounters) {
    auto ball = *modeling::sphere_at_with(geometry::dim3::Frame::xyz(), 1.0);
    const auto twin = *modeling::sphere_at_with(geometry::dim3::Frame::xyz(), 1.0);
    const FaceKey first = (*ball.model.faces().begin()).first;
    const FaceKey twin_face = (*twin.model.faces().begin()).first;
    FaceKey second = FaceKey::null();
    const auto merged = ball.model.run_transaction([&](model::edit::ModelEdit& edit) {
        const auto dart = edit.model().merge(model::views::Face(twin.model, twin_face, false));
        second = *edit.model().get_key<model::Cell2>(
            edit.model().topology().cell_representative(dart, topology::Dim::Two));
        return std::expected<void, model::edit::ModelEditError>{};
    });
    ASSERT_TRUE(merged.has_value());
    const std::array<OperandCells, 2> cells = {OperandCells{{}, {}, {first}}, OperandCells{{}, {}, {second}}};
    auto recorder = recorder_for(cells);
    const auto done = compute_contacts(ball.model, recorder, BooleanOptions{}, contact_tolerance);
    ASSERT_TRUE(done.has_value()) << done.error().display();
    const auto& diagnostics = recorder.diagnostics;
    const std::vector<std::pair<FaceKey, FaceKey>> pairs = {{first, second}};
    EXPECT_EQ(diagnostics.coincident_face_pairs, pairs);
    EXPECT_EQ(diagnostics.incomplete,
              std::vector{geometry::dim3::intersections::IntersectionIncompleteReason::CoincidentPatch});
    EXPECT_EQ(diagnostics.face_pair_candidates, 1u);
    EXPECT_TRUE(diagnostics.is_incomplete());
    EXPECT_TRUE(recorder.raw.empty());
}

TEST(ComputeContacts, EndsAtTheFirstError) {
    auto prisms = fixtures::prism_pair(fixtures::rectangle(0, 0, 1, 1, 0), {0, 0, 1},
                                       fixtures::rectangle(1, 0.5, 2, 1.5, 0.25), {0, 0, 0.5});
    // Every face of A has lost its pcurves: the first vertex on one of them
    // needs its trim domain.
    prisms.model.start_transaction();
    for (const FaceKey face : prisms.cells[0].faces) prisms.model.edit_faces().get(face)->pcurves = {};
    auto recorder = recorder_for(prisms.cells);
    const auto done = compute_contacts(prisms.model, recorder, BooleanOptions{}, contact_tolerance);
    ASSERT_FALSE(done.has_value());
    EXPECT_TRUE(done.error().is<BooleanError::MissingTrimCurve>());
}

// The intersection stage runs the contact step with the pair's budgets: a
// small cube inside a large one touches nothing, yet every pair is counted.
TEST(ComputeContacts, RunInTheIntersectionStageOfAPair) {
    const auto prisms = fixtures::prism_pair(fixtures::rectangle(0, 0, 1, 1, 0), {0, 0, 1},
                                             fixtures::rectangle(0.4, 0.4, 0.6, 0.6, 0.4), {0, 0, 0.2});
    const std::array<BooleanOperand, 2> operands = {BooleanOperand::of(prisms.solids[0]),
                                                    BooleanOperand::of(prisms.solids[1])};
    const auto result = compute_cell_intersections(prisms.model, operands, prisms.cells, BooleanOptions{});
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& diagnostics = result->diagnostics;
    EXPECT_FALSE(diagnostics.is_incomplete());
    EXPECT_EQ(diagnostics.edge_face_candidates, 0u);
    EXPECT_EQ(diagnostics.edge_face_pairs_pruned, 2u * 12u * 6u);
    EXPECT_EQ(diagnostics.face_pair_candidates, 0u);
    EXPECT_EQ(diagnostics.face_pairs_pruned, 6u * 6u);
    EXPECT_TRUE(result->network.events.empty());
    EXPECT_TRUE(result->span_imprints.empty());
}

}  // namespace
}  // namespace vorel::builders::boolean
