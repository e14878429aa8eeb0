/*
 * Tests what happens to corner plans once they are made: trims from neighbouring corners must not
 * overlap on a shared edge, and accepted plans become records of a surgery. The overlap test uses
 * hand-written plans with bare keys and no model. The record test runs the real chain on a face
 * and on a wire: resolve_target finds the corners, plan_corners plans them, and add_corner_records
 * fills the surgery. Its records are tied together by position, so the order of the plans matters.
 */
#include "blend/corner/path.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "blend/blend_fixtures.h"
#include "blend/target.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"

namespace vorel::builders::blend::corner {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)
using errors::BlendError;

// A plan whose two trims cut the edges `in` and `out` at the given
// parameters, the corner at the incoming edge's end and the outgoing
// edge's start.
CornerPlan plan_between(EdgeKey in, double in_parameter, EdgeKey out, double out_parameter) {
    // The curve, the cut points and the corner are fillers. The overlap cases differ only in edge
    // keys and parameters.
    const geometry::dim3::TrimmedCurve unused{geometry::dim3::Line{geometry::Axis{{}, {1, 0, 0}}, 1.0}, {}};
    // With the corner at its end, the incoming edge keeps the part from 0 to its cut. The outgoing
    // edge starts at its corner and keeps the part from its cut to 1.
    return {unused, {in, {}, in_parameter, true}, {out, {}, out_parameter, false}, {}};
}

TEST(CornerPath, RefusesTrimsThatMeetOnOneEdge) {
    const EdgeKey a{1, 1};
    const EdgeKey b{2, 1};
    const EdgeKey c{3, 1};
    struct Case {
        const char* name;
        std::vector<CornerPlan> plans;
        std::optional<EdgeKey> overlapped;
    };
    // On a shared edge the first corner's cut must lie below the second's: 0.3 and 0.7 leave 0.4
    // of edge b, while 0.7 and 0.3 leave nothing. The slack lies between the rows that leave
    // 5e-10, which is refused, and 2e-9, which passes. An edge cut at one end only cannot overlap,
    // so 0.9 on b is accepted there.
    const std::vector<Case> cases = {
        // Edge b runs from the first corner (cut at 0.3) to the second (0.7).
        {"apart", {plan_between(a, 0.5, b, 0.3), plan_between(b, 0.7, c, 0.5)}, std::nullopt},
        {"past each other", {plan_between(a, 0.5, b, 0.7), plan_between(b, 0.3, c, 0.5)}, b},
        {"meeting", {plan_between(a, 0.5, b, 0.5), plan_between(b, 0.5, c, 0.5)}, b},
        {"within the slack", {plan_between(a, 0.5, b, 0.5), plan_between(b, 0.5 + 5e-10, c, 0.5)}, b},
        {"just beyond the slack", {plan_between(a, 0.5, b, 0.5), plan_between(b, 0.5 + 2e-9, c, 0.5)}, std::nullopt},
        {"one corner per edge", {plan_between(a, 0.1, b, 0.9)}, std::nullopt},
        // Both edges overlap: the smaller key is named whatever the order.
        {"two edges", {plan_between(c, 0.2, b, 0.9), plan_between(b, 0.1, c, 0.8)}, b},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto checked = check_trim_overlap(row.plans);
        if (!row.overlapped) {
            EXPECT_TRUE(checked.has_value());
            continue;
        }
        ASSERT_FALSE(checked.has_value());
        EXPECT_EQ(checked.error(),
                  BlendError(BlendError::EdgeMisfit{*row.overlapped, "the blends at its two ends overlap"}));
    }
}

TEST(CornerPath, RecordsTwoCornersAJointAndTheConsumedVertexPerPlan) {
    struct Case {
        const char* name;
        Model model;
    };
    // The square has a corner at each of its four vertices. The wire is open, so only its two
    // inner vertices are corners, and the amount 0.25 leaves half of its middle edge between the
    // cuts.
    Case cases[] = {{"free face", square_face()}, {"wire", wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})}};
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Model& model = row.model;
        // The wire model has no face, so its profile is selected instead.
        const target::BlendTarget selection = model.faces().empty()
                                                  ? target::BlendTarget{{(*model.profiles().begin()).first}}
                                                  : target::BlendTarget{{(*model.faces().begin()).first}};
        const auto resolved = target::resolve_target(model, selection, BlendKind::Round);
        ASSERT_TRUE(resolved.has_value());
        const auto plans = plan_corners(model, resolved->corners, BlendKind::Round, 0.25);
        ASSERT_TRUE(plans.has_value());
        surgery::Surgery surgery;
        ASSERT_TRUE(add_corner_records(model, *plans, surgery).has_value());
        // Plan i owns corner records 2i (incoming cut) and 2i + 1 (outgoing cut), and joint i
        // refers to them by these indices. For the square this gives eight corner records and four
        // joints; any other order would join the wrong points.
        ASSERT_EQ(surgery.corners.size(), 2 * plans->size());
        ASSERT_EQ(surgery.joints.size(), plans->size());
        // Rounding a corner of a free face or a wire only inserts an edge, so no face is cut or
        // created.
        EXPECT_TRUE(surgery.cuts.empty());
        EXPECT_TRUE(surgery.new_faces.empty());
        for (std::size_t i = 0; i < plans->size(); ++i) {
            const CornerPlan& plan = (*plans)[i];
            EXPECT_EQ(surgery.consumed_vertices[i], plan.corner.vertex);
            EXPECT_EQ(surgery.corners[2 * i].point, plan.incoming.point);
            EXPECT_EQ(surgery.corners[2 * i + 1].point, plan.outgoing.point);
            EXPECT_EQ(surgery.corners[2 * i].origin, std::vector<surgery::EditKey>{plan.corner.vertex});
            const surgery::Joint& joint = surgery.joints[i];
            EXPECT_EQ(joint.curve, plan.curve);
            EXPECT_EQ(joint.corners, (std::array<std::size_t, 2>{2 * i, 2 * i + 1}));
            ASSERT_TRUE(joint.insertion.has_value());
            EXPECT_EQ(joint.insertion->corner, plan.corner.incoming);
            EXPECT_EQ(joint.insertion->face, plan.corner.face);
            // A pcurve exists just where the corner lies on a face, so the wire rows end after
            // this check.
            ASSERT_EQ(joint.insertion->pcurve.has_value(), plan.corner.face.has_value());
            if (!plan.corner.face) continue;
            // The pcurve's ends, on the face's plane, are the two cut points.
            const auto& surface = model.faces().get(*plan.corner.face)->surface;
            const auto& pcurve = *joint.insertion->pcurve;
            for (const auto& [fraction, point] :
                 {std::pair{0.0, plan.incoming.point}, std::pair{1.0, plan.outgoing.point}}) {
                // Fraction 0 must give the incoming cut and fraction 1 the outgoing one, which
                // also fixes the direction of the pcurve along the walk.
                const auto uv = pcurve.point_at(fraction);
                const Point3 on = surface.point_at(uv.x, uv.y);
                EXPECT_NEAR((on - point).length(), 0.0, 1e-12);
            }
        }
    }
}

}  // namespace
}  // namespace vorel::builders::blend::corner
