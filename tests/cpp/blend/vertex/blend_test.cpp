/*
 * Exercises the records that a vertex treatment builds up: points, joints between pairs of points,
 * and the ends and patches that run along chains of joints. A path is a list of joint indices,
 * each with a flag that tells whether the joint is walked backwards. The path search is tested
 * first on a fixed table of joints, then through the calls that add ends and patches, and last
 * come joints inserted across the faces of a real box corner. A refused call must leave the record
 * unchanged, and several tests check just that.
 */
#include "blend/vertex/blend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blend/blend_fixtures.h"
#include "blend/network/network.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "model/views/face.h"

namespace vorel::builders::blend::vertex::blend {
namespace {

using geometry::Interval;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Line;
using geometry::dim3::TrimmedCurve;

// The line carries the distance between the points as its length, and the interval runs from 0 to
// 1. The points must differ, or the axis between them has no direction.
TrimmedCurve segment(const Point3& a, const Point3& b) {
    return {Line{geometry::Axis::from_points(a, b), geometry::distance(a, b)}, Interval{{0.0}, {1.0}}};
}

// All joints made here share one curve, whatever points they link, so a path found over them can
// rest only on the indices in from and to.
LocalJoint joint_between(std::size_t from, std::size_t to) {
    return {.curve = segment({0, 0, 0}, {1, 0, 0}), .from = from, .to = to, .face = std::nullopt};
}

// Gives the bare reason of an inconsistent surgery. Another kind of error gives its full text, so
// a failed comparison shows which error came instead.
std::string reason_of(const BlendError& error) {
    const auto* inconsistent = error.get_if<BlendError::InconsistentSurgery>();
    return inconsistent != nullptr ? std::string(inconsistent->reason) : error.display();
}

// Joints: 0 (0->1), 1 (1->2), 2 (2->0), 3 (3->4), 4 (2->1).
const std::vector<LocalJoint> chain_joints{joint_between(0, 1), joint_between(1, 2), joint_between(2, 0),
                                           joint_between(3, 4), joint_between(2, 1)};

// Start and goal are point indices, and candidates are indices into the joint table above.
// Expected holds each joint with its backwards flag, and stays empty in the rows that must be
// refused.
struct PathCase {
    const char* name;
    std::size_t start;
    std::size_t goal;
    std::vector<std::size_t> candidates;
    JointPath expected;
};

// Each step takes a joint that touches the current point and moves to the joint's other end. From
// 1 with candidates 2, 0, 1, joint 2 does not touch 1, so joint 0 is walked backwards to 0, then
// joint 2 backwards to 2, then joint 1 backwards to 1.
TEST(VertexBlendPath, ChainsJointsInWalkingOrder) {
    const std::vector<PathCase> cases{
        {"forward", 0, 2, {0, 1}, {{0, false}, {1, false}}},
        {"backward", 2, 0, {0, 1}, {{1, true}, {0, true}}},
        {"candidates out of order", 0, 2, {1, 0}, {{0, false}, {1, false}}},
        {"closed loop", 0, 0, {0, 1, 2}, {{0, false}, {1, false}, {2, false}}},
        // The first candidate touching the point wins, whichever way it runs.
        {"closed loop from the middle", 1, 1, {2, 0, 1}, {{0, true}, {2, true}, {1, true}}},
        // A used joint's place goes to the last candidate, which is then
        // scanned before the ones after it.
        {"removal moves the last candidate forward", 0, 1, {0, 1, 4}, {{0, false}, {4, true}, {1, true}}},
        {"no candidates at the goal", 4, 4, {}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto found = path(chain_joints, row.start, row.goal, row.candidates);
        ASSERT_TRUE(found.has_value()) << found.error().display();
        EXPECT_EQ(*found, row.expected);
    }
}

// There are two ways to fail: the joints run out away from the goal, or some are left and none
// touches the current point. From 0 to 2 with joints 0, 1 and 3, the walk does arrive at 2, but
// joint 3 links points 3 and 4 and is left over, so the path is refused.
TEST(VertexBlendPath, RefusesChainsThatBreakOrMissTheGoal) {
    const std::vector<PathCase> cases{
        {"no candidates away from the goal", 0, 2, {}, {}},
        {"every joint used, ending elsewhere", 0, 1, {0, 1}, {}},
        {"a closed loop asked for an open end", 0, 2, {0, 1, 2}, {}},
        {"no joint at the start", 3, 2, {0, 1}, {}},
        {"a joint left over that touches nothing", 0, 2, {0, 1, 3}, {}},
    };
    // Matched to the cases by position, so a row added above needs its reason at the same place
    // here.
    const std::vector<std::string> reasons{"a treatment's joints do not reach the rail they close",
                                           "a treatment's joints do not reach the rail they close",
                                           "a treatment's joints do not reach the rail they close",
                                           "a treatment's joints do not chain", "a treatment's joints do not chain"};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const auto found = path(chain_joints, cases[k].start, cases[k].goal, cases[k].candidates);
        ASSERT_FALSE(found.has_value());
        EXPECT_EQ(reason_of(found.error()), reasons[k]);
        EXPECT_EQ(found.error().display(), "the blend planned an inconsistent surgery: " + reasons[k]);
    }
}

TEST(VertexBlendRecords, JointEndAndPatchAppendOnlyWhatChains) {
    VertexBlend blend;
    blend.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // Adding a joint returns its index, which is how ends and patches refer to it later.
    EXPECT_EQ(blend.joint(0, 1, segment({0, 0, 0}, {1, 0, 0})), 0U);
    EXPECT_EQ(blend.joint(1, 2, segment({1, 0, 0}, {1, 1, 0})), 1U);
    EXPECT_EQ(blend.joint(2, 0, segment({1, 1, 0}, {0, 0, 0})), 2U);
    // A joint added directly belongs to no face, unlike one that is inserted across a face.
    EXPECT_FALSE(blend.joints[1].face.has_value());

    const std::vector<std::size_t> two{1, 0};
    // The path runs from the first rail point to the second: from 2, joint 1 backwards to 1, then
    // joint 0 backwards to 0.
    ASSERT_TRUE(blend.end(4, true, {2, 0}, two).has_value());
    ASSERT_EQ(blend.ends.size(), 1U);
    EXPECT_EQ(blend.ends[0].path, (JointPath{{1, true}, {0, true}}));
    EXPECT_EQ(blend.ends[0].edge, 4U);
    EXPECT_TRUE(blend.ends[0].at_end);
    EXPECT_EQ(blend.ends[0].rails, (std::array<std::size_t, 2>{2, 0}));

    // A refused end or patch appends nothing and keeps the blend as it was.
    const VertexBlend before = blend;
    // Joints 1 and 0 lead from point 0 to point 2 and do not come back to 0, so neither this end
    // nor the patch below can close.
    EXPECT_FALSE(blend.end(5, false, {0, 0}, two).has_value());
    const auto plane = geometry::dim3::Plane{geometry::dim3::Frame::xyz()};
    EXPECT_FALSE(blend.patch(plane, 0, two).has_value());
    EXPECT_EQ(blend, before);

    const std::vector<std::size_t> all{0, 1, 2};
    // A patch's path starts and finishes at the same point, here 1, and has to use all three
    // joints.
    ASSERT_TRUE(blend.patch(plane, 1, all).has_value());
    ASSERT_EQ(blend.patches.size(), 1U);
    EXPECT_EQ(blend.patches[0].path, (JointPath{{0, true}, {2, true}, {1, true}}));
    EXPECT_EQ(blend.patches[0].surface, geometry::dim3::Surface(plane));
}

// A box corner with its ring: joints inserted across each of its faces.
struct CornerCase {
    // The ring of the network holds darts and face keys of this model, so the two are kept
    // together.
    model::Model model = fixtures::box();
    network::BlendNetwork network;
    const network::NetworkVertex* vertex = nullptr;
};

// Selects the single edge from (0, 0, 0) to (1, 0, 0). The tests take the first vertex of the
// network and read its position instead of assuming which end it is.
CornerCase box_corner() {
    CornerCase corner;
    const auto edge = fixtures::edge_between(corner.model, {0, 0, 0}, {1, 0, 0});
    corner.network = network::capture(corner.model, std::vector{edge}, {}).value();
    return corner;
}

// The point a quarter of the way along the edge of `dart` from its vertex.
Point3 quarter_along(const model::Model& model, topology::Dart dart) {
    const Point3 near = model.point_at_dart(dart).value();
    // Alpha 0 crosses to the other end of the same edge.
    const Point3 far = model.point_at_dart(model.topology().alpha(0, dart)).value();
    return near + 0.25 * (far - near);
}

TEST(VertexBlendInsert, RunsAcrossEachFaceAsItsLoopRuns) {
    const CornerCase corner = box_corner();
    const auto& vertex = corner.network.vertices.front();
    // Three faces meet at a box corner, and each has one slot in the ring.
    ASSERT_EQ(vertex.ring.size(), 3U);
    for (const auto& slot : vertex.ring) {
        VertexBlend blend;
        // Point 0 lies on the edge of the slot's dart and point 1 on the edge of its turned dart.
        blend.points = {quarter_along(corner.model, slot.dart), quarter_along(corner.model, slot.turned)};
        std::vector<Point3> made;
        // The callback records the two points it is given. Insert may swap the pair so that the
        // joint runs with the face's loop, and the curve has to be made in that final direction.
        const auto index = blend.insert(corner.model, slot, {0, 1},
                                        [&](const Point3& s,
                                            const Point3& t) -> std::expected<TrimmedCurve, BlendError> {
                                            made = {s, t};
                                            return segment(s, t);
                                        });
        ASSERT_TRUE(index.has_value()) << index.error().display();
        ASSERT_EQ(*index, 0U);
        const LocalJoint& joint = blend.joints[0];
        ASSERT_TRUE(joint.face.has_value());
        EXPECT_EQ(joint.face->face, slot.face);
        EXPECT_EQ(made, (std::vector{blend.points[joint.from], blend.points[joint.to]}));
        // An outer loop turns left about the face's outward normal at a
        // convex corner: from the edge it arrives on to the one it leaves on.
        const Vector3 normal = corner.model.face_unchecked(slot.face).normal_at(0.0, 0.0);
        // At the origin on the bottom face, the outward normal is (0, 0, -1). From the x edge to
        // the y edge, in is (-0.25, 0, 0) and out is (0, 0.5, 0), whose cross product is (0, 0,
        // -0.125), so the product with the normal is positive. The other direction would make it
        // negative.
        const Vector3 in = vertex.point - blend.points[joint.from];
        const Vector3 out = blend.points[joint.to] - vertex.point;
        EXPECT_GT(dot(cross(in, out), normal), 0.0);
        // The joint keeps the dart on the edge where it starts, so swapping the points swaps the
        // dart as well.
        EXPECT_EQ(joint.face->dart, joint.from == 0 ? slot.dart : slot.turned);
    }
}

TEST(VertexBlendInsert, RefusalsAppendNothing) {
    const CornerCase corner = box_corner();
    const auto& vertex = corner.network.vertices.front();
    VertexBlend blend;
    blend.points = {{0, 0, 0}, {1, 0, 0}};
    const BlendError refusal = BlendError::UnsupportedVertex{vertex.key, "its round does not cut the face"};
    // The callback's error must come back unchanged, and no half-made joint may stay behind.
    const auto refused = blend.insert(corner.model, vertex.ring[0], {0, 1},
                                      [&](const Point3&, const Point3&) -> std::expected<TrimmedCurve, BlendError> {
                                          return std::unexpected(refusal);
                                      });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), refusal);
    EXPECT_TRUE(blend.joints.empty());

    // A slot whose face is the box's face opposite the vertex: neither
    // dart's edge lies on that face's loops.
    network::RingSlot stray = vertex.ring[0];
    // The network's first vertex can be either end of the selected edge, so the opposite face is
    // chosen from its x.
    const double far_x = vertex.point.x == 0.0 ? 1.0 : 0.0;
    stray.face = fixtures::face_where(corner.model, [&](const Point3& p) { return p.x == far_x; });
    // This callback succeeds, so the refusal can come only from looking up the corner on the
    // face's loop.
    const auto off_loop = blend.insert(corner.model, stray, {0, 1}, [](const Point3& s, const Point3& t) {
        return std::expected<TrimmedCurve, BlendError>(segment(s, t));
    });
    ASSERT_FALSE(off_loop.has_value());
    EXPECT_EQ(off_loop.error().display(),
              "the blend planned an inconsistent surgery: a face's corner is not on its loop");
    EXPECT_TRUE(blend.joints.empty());
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::blend
