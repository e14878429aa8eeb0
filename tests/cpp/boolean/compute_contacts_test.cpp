#include "boolean/compute_contacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "boolean/candidate_pairs.h"
#include "boolean/clip.h"
#include "boolean/contacts.h"
#include "boolean/operand.h"
#include "boolean/prism_fixtures.h"
#include "boolean/probe.h"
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

// Block [0, 2]^3 and a tilted cylinder (origin, x and y directions of its
// frame, radius, height) whose sections meet circles and block edges at
// small angles. There a crossing of fitted pcurves lies some 3e-4 along
// the edge from the exact point, beyond the contact tolerance (about
// 1.5e-4), and unless it is refined the section's end misses the point
// contact where the edge meets the other face: its loop does not close.
TEST(ComputeContacts, EndsClippedSectionsOnThePointContactsOfShallowCrossings) {
    struct Row {
        const char* name;
        Point3 origin;
        geometry::Vector3 x;
        geometry::Vector3 y;
        double radius;
        double height;
    };
    const std::vector<Row> rows = {
        {"plane sections leaving the wall along a cap circle",
         {0.667487924829413, 0.7776084163109802, 0.715756215214957},
         {0.31992025342828906, 0.6186204943505107, -0.7176069365717622},
         {-0.4680217316602395, 0.7617359926801142, 0.44801108931519984},
         0.7966146722294771,
         2.1008885012381593},
        {"a wall section leaving a block face by a cap circle",
         {2.187783337335468, 2.364212795027035, 1.7046338694217775},
         {-0.7626348628526018, 0.5669334908028302, -0.31140726222731324},
         {0.3402195147069536, -0.05787654440674829, -0.9385632570157959},
         0.43226738912734836,
         0.7427555329972275},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        model::Model model;
        const auto frame = geometry::dim3::Frame::from_xy(row.origin, row.x, row.y);
        const std::array solids =
            {fixtures::copy_solid_into(model, *modeling::block_at_with(fixtures::frame_at({0, 0, 0}), 2, 2, 2)),
             fixtures::copy_solid_into(model, *modeling::cylinder_at_with(frame, row.radius, row.height))};
        std::array<OperandCells, 2> cells;
        for (std::size_t k = 0; k < 2; ++k) cells[k] = *operand_cells(model, BooleanOperand::of(solids[k]));
        const auto scale = operand_scale(model, cells);
        ASSERT_TRUE(scale.has_value());
        const auto budgets = BooleanTolerances::resolve(BooleanOptions{}.tolerance_policy, *scale);
        ASSERT_TRUE(budgets.has_value());
        ContactRecorder recorder{BooleanDiagnostics::fresh(*budgets), {}, cells, {}, {}};
        const auto done = compute_contacts(model, recorder, with_intersection_budgets(BooleanOptions{}, *budgets),
                                           budgets->contact_tolerance);
        ASSERT_TRUE(done.has_value()) << done.error().display();

        std::vector<Point3> points;
        for (const auto& raw : recorder.raw) {
            if (const auto* point = raw.get_if<RawIntersection::Point>()) points.push_back(point->point);
        }
        // Every end of an open section on a face lies on a point contact or
        // on the end of another section there.
        std::size_t ends = 0;
        for (const auto& [face, imprints] : recorder.imprints) {
            for (std::size_t i = 0; i < imprints.size(); ++i) {
                const auto [start, end] = ends_of(imprints[i].curve);
                if (geometry::distance(start, end) <= budgets->linear_tolerance) continue;
                for (const Point3& at : {start, end}) {
                    double nearest = std::numeric_limits<double>::infinity();
                    for (const Point3& p : points) nearest = std::min(nearest, geometry::distance(p, at));
                    for (std::size_t j = 0; j < imprints.size(); ++j) {
                        if (j == i) continue;
                        const auto [a, b] = ends_of(imprints[j].curve);
                        nearest = std::min({nearest, geometry::distance(a, at), geometry::distance(b, at)});
                    }
                    EXPECT_LE(nearest, budgets->linear_tolerance) << face.debug();
                    ++ends;
                }
            }
        }
        EXPECT_GT(ends, 0u);
    }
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

// The contact step as a plain walk: every pair `enumerate_pairs` lists is
// probed, then every deferred item clipped with every point contact as a
// snap point.
ContactRecorder every_pair_probed(const model::Model& model, const std::array<OperandCells, 2>& cells,
                                  const BooleanOptions& options) {
    auto recorder = recorder_for(cells);
    PreparedGeometry prepared;
    TrimCache trims;
    std::vector<std::pair<PairKind, Deferred>> pending;
    for (const auto& pair : enumerate_pairs(model, cells, recorder.diagnostics)) {
        auto probed = contacts::probe(model, prepared, trims, pair, options, contact_tolerance);
        EXPECT_TRUE(probed.has_value());
        if (!probed) return recorder;
        auto& diagnostics = recorder.diagnostics;
        for (const auto reason : probed->incomplete) {
            if (std::ranges::find(diagnostics.incomplete, reason) == diagnostics.incomplete.end()) {
                diagnostics.incomplete.push_back(reason);
            }
        }
        diagnostics.unaccepted_branches += probed->unaccepted_branches;
        if (const auto* faces = pair.get_if<PairKind::FaceFace>()) {
            diagnostics.coincident_face_pairs.insert(diagnostics.coincident_face_pairs.end(),
                                                     probed->coincident_regions, {faces->first, faces->second});
        }
        for (auto& deferred : probed->deferred) pending.emplace_back(pair, std::move(deferred));
        pair::record(recorder, pair, std::move(probed->contacts));
    }
    std::vector<RawIntersection::Point> snap_points;
    for (const auto& raw : recorder.raw) {
        if (const auto* point = raw.get_if<RawIntersection::Point>()) snap_points.push_back(*point);
    }
    for (auto& [pair, deferred] : pending) {
        auto clipped = contacts::clip_deferred(model, trims, pair, std::move(deferred), snap_points, contact_tolerance,
                                               options);
        EXPECT_TRUE(clipped.has_value());
        if (clipped) pair::record(recorder, pair, std::move(*clipped));
    }
    return recorder;
}

struct ContactScene {
    model::Model model;
    std::array<OperandCells, 2> cells;
};

ContactScene prisms_scene(const std::vector<Point3>& first, double first_height, const std::vector<Point3>& second,
                          double second_height) {
    auto prisms = fixtures::prism_pair(first, {0, 0, first_height}, second, {0, 0, second_height});
    return {std::move(prisms.model), prisms.cells};
}

// The block [0, 2]^3 and an upright cylinder of radius 0.5 and height 1
// whose base centre is `base`.
ContactScene block_and_cylinder_scene(const Point3& base) {
    ContactScene scene;
    const std::array solids =
        {fixtures::copy_solid_into(scene.model, *modeling::block_at_with(fixtures::frame_at({0, 0, 0}), 2, 2, 2)),
         fixtures::copy_solid_into(scene.model, *modeling::cylinder_at_with(fixtures::frame_at(base), 0.5, 1))};
    for (std::size_t k = 0; k < 2; ++k) scene.cells[k] = *operand_cells(scene.model, BooleanOperand::of(solids[k]));
    return scene;
}

// The pairs of vertices and edges skipped by their boxes are exactly those
// whose probes find nothing: the contacts, imprints and diagnostics match
// those of probing every pair, also where cells lie apart by less than the
// linear tolerance (1e-9), which only the boxes' growth by it keeps.
TEST(ComputeContacts, FindsWhatProbingEveryPairFinds) {
    constexpr double gap = 0.6e-9;
    struct Row {
        const char* name;
        std::function<ContactScene()> scene;
    };
    const std::vector<Row> rows = {
        {"crossing 12-sided prisms",
         [] {
             return prisms_scene(fixtures::regular_polygon(12, 1.0, 0.0, 0.0, 0.0), 1.0,
                                 fixtures::regular_polygon(12, 1.0, 0.7, 0.3, 0.5), 1.0);
         }},
        {"side on side",
         [] {
             return prisms_scene(fixtures::rectangle(0, 0, 1, 1, 0), 1.0, fixtures::rectangle(1, 0.5, 2, 1.5, 0.25),
                                 0.5);
         }},
        {"corners within the tolerance of a side",
         [] {
             return prisms_scene(fixtures::rectangle(0, 0, 1, 1, 0), 1.0,
                                 fixtures::rectangle(1 + gap, 0.25, 2, 0.75, 0.25), 0.5);
         }},
        {"a corner within the tolerance of an edge",
         [] {
             return prisms_scene(fixtures::rectangle(0, 0, 1, 1, 0), 1.0,
                                 fixtures::rectangle(1 + gap, 1 + gap, 2, 2, 0.5), 1.0);
         }},
        {"a corner within the tolerance of a corner",
         [] {
             return prisms_scene(fixtures::rectangle(0, 0, 1, 1, 0), 1.0,
                                 fixtures::rectangle(1 + gap, 1 + gap, 2, 2, 1 + gap), 1.0);
         }},
        {"an edge ending within the tolerance past an edge's end",
         [] {
             return prisms_scene(fixtures::rectangle(0, 0, 1, 1, 0), 1.0,
                                 fixtures::rectangle(1, 1 + gap, 2, 2, 1 + gap), 1.0);
         }},
        {"a cylinder through a block's side", [] { return block_and_cylinder_scene({2, 1, 0.5}); }},
        {"a cylinder on a block's top across its edge", [] { return block_and_cylinder_scene({2, 1, 2}); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto scene = row.scene();
        const BooleanOptions options;
        auto recorder = recorder_for(scene.cells);
        const auto done = compute_contacts(scene.model, recorder, options, contact_tolerance);
        ASSERT_TRUE(done.has_value()) << done.error().display();
        const auto expected = every_pair_probed(scene.model, scene.cells, options);
        EXPECT_FALSE(expected.raw.empty());
        EXPECT_EQ(recorder.raw, expected.raw);
        EXPECT_EQ(recorder.imprints, expected.imprints);
        EXPECT_EQ(recorder.tangential_imprints, expected.tangential_imprints);
        EXPECT_EQ(recorder.diagnostics, expected.diagnostics);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
