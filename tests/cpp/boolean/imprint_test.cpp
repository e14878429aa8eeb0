#include "boolean/imprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <numbers>
#include <utility>
#include <vector>

#include "boolean/operand.h"
#include "boolean/operations.h"
#include "boolean_fixtures.h"
#include "builders/builder_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/imprint_graph.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "model/views/edge_core.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using builders::faces::fixtures::segment2;
using builders::faces::fixtures::segment3;
using builders::fixtures::EditSession;
using geometry::Point3;
using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;

BooleanOptions unit_pair_options() {
    const auto budgets = BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), 1.0);
    EXPECT_TRUE(budgets.has_value());
    return with_intersection_budgets(BooleanOptions{}, *budgets);
}

// Two unit blocks, apart, in one model inside an open transaction, with a
// plan over their cells: no event, no span, no imprint.
struct PlanScene {
    model::Model start;
    SolidKey target;
    SolidKey tool;
    std::unique_ptr<EditSession> session;
    CellIntersections plan;

    PlanScene() {
        auto block = modeling::block_at_with(fixtures::frame_at({0, 0, 0}), 1.0, 1.0, 1.0);
        start = std::move(block->model);
        target = block->key;
        tool = fixtures::copy_solid_into(start, *modeling::block_at_with(fixtures::frame_at({5, 0, 0}), 1.0, 1.0, 1.0));
        session = std::make_unique<EditSession>(start);
        plan.options = unit_pair_options();
        plan.cells = {*operand_cells(start, BooleanOperand::of(target)),
                      *operand_cells(start, BooleanOperand::of(tool))};
        plan.operands = {BooleanOperand::of(target), BooleanOperand::of(tool)};
        plan.diagnostics.face_pair_candidates = 4;
    }

    [[nodiscard]] const model::Model& model() const { return session->model(); }

    [[nodiscard]] std::pair<Point3, Point3> ends_of(EdgeKey edge) const {
        const model::views::EdgeCore view(model(), edge, model().edges().get(edge)->dart);
        const auto trimmed = view.trimmed_curve();
        return {trimmed.curve.point_at(trimmed.interval.start.value),
                trimmed.curve.point_at(trimmed.interval.end.value)};
    }
};

bool shares_an_end(const std::pair<Point3, Point3>& a, const std::pair<Point3, Point3>& b) {
    const auto near = [](const Point3& p, const Point3& q) { return geometry::distance(p, q) < 1e-9; };
    return near(a.first, b.first) || near(a.first, b.second) || near(a.second, b.first) || near(a.second, b.second);
}

Point3 middle(const std::pair<Point3, Point3>& ends) { return ends.first + 0.5 * (ends.second - ends.first); }

TEST(ApplyBooleanSplits, AnEmptyPlanImprintsEveryFaceWithNothingAndCutsNothing) {
    PlanScene scene;
    const auto expected_diagnostics = scene.plan.diagnostics;
    const auto cells = scene.plan.cells;
    const auto outcome = apply_boolean_splits_edit(scene.session->edit(), std::move(scene.plan));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().display();
    EXPECT_EQ(outcome->lineages[0], lineage_for(cells[0], {}, {}));
    EXPECT_EQ(outcome->lineages[1], lineage_for(cells[1], {}, {}));
    EXPECT_TRUE(outcome->span_edges.empty());
    EXPECT_EQ(outcome->diagnostics, expected_diagnostics);
    scene.session->commit_and_expect_cells({16, 24, 12, 2});
}

TEST(ApplyBooleanSplits, RefusesAPlanWhoseOperandIsGone) {
    PlanScene scene;
    const SolidKey gone{scene.tool.index, scene.tool.version + 2};
    scene.plan.operands[1] = BooleanOperand::of(gone);
    const auto outcome = apply_boolean_splits_edit(scene.session->edit(), std::move(scene.plan));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().display(),
              "Boolean split plan is stale because operand Solid(" + gone.debug() + ") no longer exists");
    scene.session->commit_and_expect_cells({16, 24, 12, 2});
}

// One span imprint across a face of the target, from the middle of one of
// its edges to the middle of the opposite edge; the noding cut its span at
// 0.4 into spans 0 and 1.
struct CrossedFace {
    PlanScene scene;
    FaceKey face;
    EdgeKey near_edge;
    EdgeKey far_edge;
    Point3 m0;
    Point3 m1;

    explicit CrossedFace(std::vector<SpanRefinement> refinement) {
        const auto& model = scene.start;
        face = scene.plan.cells[0].faces[0];
        const auto edges = operand_cells(model, BooleanOperand::of(face))->edges;
        near_edge = edges[0];
        const auto near_ends = scene.ends_of(near_edge);
        for (const EdgeKey edge : edges) {
            if (edge != near_edge && !shares_an_end(near_ends, scene.ends_of(edge))) far_edge = edge;
        }
        m0 = middle(near_ends);
        m1 = middle(scene.ends_of(far_edge));
        const Point3 q = m0 + 0.4 * (m1 - m0);
        const auto& surface = model.faces().get(face)->surface;
        const auto uv0 = *surface.param_at(m0);
        const auto uv1 = *surface.param_at(m1);
        const auto uvq = *surface.param_at(q);

        auto& network = scene.plan.network;
        network.events = {
            {{{EventLocation::edge(0.0), BooleanCell::of(near_edge), false}}, m0, false},
            {{{EventLocation::face(uvq.x, uvq.y), BooleanCell::of(face), false}}, q, false},
            {{{EventLocation::edge(0.0), BooleanCell::of(far_edge), false}}, m1, false},
        };
        network.spans = {
            {{IntersectionSpanUse::Face{false, face, segment2(uv0, uvq)}}, segment3(m0, q), 0, 1, SpanSource::Imprint},
            {{IntersectionSpanUse::Face{false, face, segment2(uvq, uv1)}}, segment3(q, m1), 1, 2, SpanSource::Imprint},
        };
        scene.plan.span_imprints[face] = {
            SpanImprint{{segment3(m0, m1), segment2(uv0, uv1)}, std::move(refinement), IntersectionSpanId{0}, false}};
    }
};

TEST(ApplyBooleanSplits, CutsEdgesAtEventsAndTheImprintEdgeWhereItsSpansMeet) {
    CrossedFace crossed({{IntersectionSpanId{0}, 0.0, 0.4, false}, {IntersectionSpanId{1}, 0.4, 1.0, false}});
    auto& scene = crossed.scene;
    const auto cells = scene.plan.cells;
    const auto outcome = apply_boolean_splits_edit(scene.session->edit(), std::move(scene.plan));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().display();

    const auto& target = outcome->lineages[0];
    ASSERT_EQ(target.edges.at(crossed.near_edge).size(), 2u);
    ASSERT_EQ(target.edges.at(crossed.far_edge).size(), 2u);
    EXPECT_EQ(target.edges.at(crossed.near_edge).front(), crossed.near_edge);
    const auto& faces = target.faces.at(crossed.face);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_TRUE(std::ranges::find(faces, crossed.face) != faces.end());
    EXPECT_LT(faces[0].word(), faces[1].word());
    EXPECT_EQ(outcome->lineages[1], lineage_for(cells[1], {}, {}));

    // One imprint edge per span, on the target's side only.
    ASSERT_EQ(outcome->span_edges.size(), 2u);
    const auto& first = outcome->span_edges.at(IntersectionSpanId{0});
    const auto& second = outcome->span_edges.at(IntersectionSpanId{1});
    ASSERT_EQ(first[0].size(), 1u);
    ASSERT_EQ(second[0].size(), 1u);
    EXPECT_TRUE(first[1].empty());
    EXPECT_NE(first[0][0], second[0][0]);
    const auto first_ends = scene.ends_of(first[0][0]);
    const auto second_ends = scene.ends_of(second[0][0]);
    const Point3 q = crossed.m0 + 0.4 * (crossed.m1 - crossed.m0);
    EXPECT_LT(std::min(geometry::distance(first_ends.first, crossed.m0),
                       geometry::distance(first_ends.second, crossed.m0)),
              1e-9);
    EXPECT_LT(std::min(geometry::distance(second_ends.first, q), geometry::distance(second_ends.second, q)), 1e-9);

    // Two edge cuts, the face split along two imprint edges meeting at q.
    scene.session->commit_and_expect_cells({19, 28, 13, 2});
}

TEST(ApplyBooleanSplits, FailsForAnImprintPieceInNoRefinement) {
    CrossedFace crossed({{IntersectionSpanId{0}, 0.0, 0.4, false}});
    auto& scene = crossed.scene;
    const auto outcome = apply_boolean_splits_edit(scene.session->edit(), std::move(scene.plan));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().display(),
              "imprint section cannot be attributed to canonical span IntersectionSpanId(0)");
}

// A whole circle imprinted inside a face of the target, starting at the
// angle pi, whose noded span pieces meet three quarters along it. The
// island's edge first gets its vertex at the imprint's start, so that it
// runs over [pi, 3pi] and the cut separates two edges, one per span; the
// cut point, at raw angle pi/2, is moved by a turn into that interval.
TEST(ApplyBooleanSplits, CutsAClosedImprintEdgeAtAnAngleMovedIntoItsInterval) {
    PlanScene scene;
    const FaceKey face = scene.plan.cells[0].faces[0];
    const auto& plane = std::get<geometry::dim3::Plane>(scene.start.faces().get(face)->surface.value);
    Point3 centre{0, 0, 0};
    const auto corners = operand_cells(scene.start, BooleanOperand::of(face))->vertices;
    for (const auto corner : corners) {
        const auto p = scene.start.vertices().get(corner)->point;
        centre = centre + 0.25 * (p - Point3{0, 0, 0});
    }
    const double radius = 0.25;
    auto frame = plane.frame;
    frame.origin = centre;
    const auto uv = *scene.start.faces().get(face)->surface.param_at(centre);
    const double pi = std::numbers::pi;
    const faces::FaceImprint circle{{geometry::dim3::Circle{geometry::dim3::Plane{frame}, radius}, {{pi}, {3 * pi}}},
                                    {geometry::dim2::Circle2{uv, {1, 0}, {0, 1}, radius}, {{pi}, {3 * pi}}}};
    const Point3 start = circle.curve.curve.point_at(pi);
    const Point3 cut = circle.curve.curve.point_at(2.5 * pi);
    const auto head = circle.trimmed(0.0, 0.75);
    const auto tail = circle.trimmed(0.75, 1.0);
    scene.plan.network.events = {{{}, start, false}, {{}, cut, false}};
    scene.plan.network.spans = {
        {{IntersectionSpanUse::Face{false, face, head.pcurve}}, head.curve, 0, 1, SpanSource::Imprint},
        {{IntersectionSpanUse::Face{false, face, tail.pcurve}}, tail.curve, 1, 0, SpanSource::Imprint},
    };
    scene.plan.span_imprints[face] = {
        SpanImprint{circle,
                    {{IntersectionSpanId{0}, 0.0, 0.75, false}, {IntersectionSpanId{1}, 0.75, 1.0, false}},
                    IntersectionSpanId{0},
                    false}};

    const auto outcome = apply_boolean_splits_edit(scene.session->edit(), std::move(scene.plan));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().display();
    ASSERT_EQ(outcome->span_edges.size(), 2u);
    const EdgeKey first = outcome->span_edges.at(IntersectionSpanId{0})[0].at(0);
    const EdgeKey second = outcome->span_edges.at(IntersectionSpanId{1})[0].at(0);
    EXPECT_NE(first, second);
    const auto ends = scene.ends_of(second);
    const double to_cut = std::min(geometry::distance(ends.first, cut), geometry::distance(ends.second, cut));
    EXPECT_LT(to_cut, 1e-9);
    const auto& pieces = outcome->lineages[0].faces.at(face);
    ASSERT_EQ(pieces.size(), 2u);
    // The disc is bounded by the two span edges and nothing else.
    const FaceKey disc = pieces[0] == face ? pieces[1] : pieces[0];
    auto disc_edges = operand_cells(scene.model(), BooleanOperand::of(disc))->edges;
    std::ranges::sort(disc_edges);
    auto span_edges = std::vector{first, second};
    std::ranges::sort(span_edges);
    EXPECT_EQ(disc_edges, span_edges);
    // Vertices at the imprint's start and at the cut; a hole in the face and
    // the disc.
    scene.session->commit_and_expect_cells({18, 27, 13, 2});
}

// block(2, 2, 2) with a ball whose pole axis runs along x through
// (1, dy, 2 + dz), next to the block's edge y = 0, z = 2, and the cell
// intersections of the two.
struct BallAlongTheEdge {
    model::Model start;
    std::expected<CellIntersections, BooleanError> plan;
    FaceKey sphere;
};

BallAlongTheEdge ball_along_the_edge(double radius, double dy, double dz) {
    auto block = modeling::block_at_with(fixtures::frame_at({0, 0, 0}), 2.0, 2.0, 2.0);
    model::Model start = std::move(block->model);
    const auto ball = modeling::sphere_at_with(geometry::dim3::Frame::from_xy({1, dy, 2 + dz},
                                                                              geometry::Vector3{0, 1, 0},
                                                                              geometry::Vector3{0, 0, 1}),
                                               radius);
    const SolidKey tool = fixtures::copy_solid_into(start, ball.value());
    const std::array operands{BooleanOperand::of(block->key), BooleanOperand::of(tool)};
    auto plan = compute_cell_intersections(start, operands,
                                           {*operand_cells(start, operands[0]), *operand_cells(start, operands[1])},
                                           BooleanOptions{});
    const FaceKey sphere = operand_cells(start, operands[1])->faces.at(0);
    return {std::move(start), std::move(plan), sphere};
}

// Balls whose pole axis runs along block(2, 2, 2)'s edge y = 0, z = 2, the
// centre moved off the edge across both faces there, above the top face
// and inside the side face or the other way round (each row: radius,
// offsets across y and z). The
// ball's sections with the two faces cross only on the edge, next to the
// poles, at a right angle; in the ball's chart they leave that point almost
// along each other round the pole, and their pcurves' search reported a
// shared stretch there, which cut both sections 1e-8 mm from the crossing.
TEST(ImprintSplitParameters, SectionsOfABallAlongABlocksEdgeMeetOnlyAtTheirEnds) {
    struct Row {
        const char* name;
        double radius;
        double dy;
        double dz;
    };
    constexpr double d = 7.071067811865475e-8;
    for (const Row row :
         {Row{"above the top face", 0.3, d, d}, Row{"outside the side face", 0.3, -d, -d},
          Row{"3e-7 above the top face", 0.7, 3e-7, 3e-7}, Row{"7e-7 outside the side face", 0.7, -7e-7, -7e-7}}) {
        SCOPED_TRACE(row.name);
        const auto scene = ball_along_the_edge(row.radius, row.dy, row.dz);
        ASSERT_TRUE(scene.plan.has_value()) << scene.plan.error().display();
        std::vector<faces::FaceImprint> sections;
        for (const auto& imprint : scene.plan->span_imprints.at(scene.sphere)) sections.push_back(imprint.face_imprint);
        ASSERT_GE(sections.size(), 2u);
        const auto parameters = faces::imprint_split_parameters(sections);
        ASSERT_TRUE(parameters.has_value());
        for (const auto& list : *parameters) EXPECT_EQ(list, (std::vector<double>{0.0, 1.0}));
    }
}

// A ball whose pole axis runs 1e-7 mm inside block(2, 2, 2)'s side y = 0
// along its top face z = 2, or the other way round: the top face (the side)
// cuts the ball along the meridians through its poles, the one inside the
// block whole and the other in two stretches 1e-7 mm long from the poles to
// the block's edge. The long meridian's ends at the poles took the edge's
// points as theirs, and their (u, v) half a turn round the pole moved its
// pcurve onto the opposite meridian.
TEST(ComputeCellIntersections, ABallsImprintsFollowTheirSectionsPastItsPoles) {
    struct Row {
        const char* name;
        double dy;
        double dz;
    };
    for (const Row row : {Row{"axis in the top face", 1e-7, 0.0}, Row{"axis in the side", 0.0, -1e-7},
                          Row{"axis 3e-7 inside the side", 0.0, -3e-7}}) {
        SCOPED_TRACE(row.name);
        const auto scene = ball_along_the_edge(0.3, row.dy, row.dz);
        ASSERT_TRUE(scene.plan.has_value()) << scene.plan.error().display();
        const auto& surface = scene.start.faces().get(scene.sphere)->surface;
        for (const auto& imprint : scene.plan->span_imprints.at(scene.sphere)) {
            const auto& section = imprint.face_imprint;
            for (const double s : {0.25, 0.5, 0.75}) {
                const Point3 on_chart = surface.point_at(section.pcurve.point_at(s).x, section.pcurve.point_at(s).y);
                const Point3 on_curve = section.curve.curve.point_at(
                    section.curve.interval.at(geometry::NormalizedParam{s}).value);
                EXPECT_LT(geometry::distance(on_chart, on_curve), 1e-9) << s;
            }
        }
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
