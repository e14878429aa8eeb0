/*
 * Runs close_trihedral on corners where three blended edges meet and checks the geometry it plans.
 * Equal bevels must meet in an apex joined to the rail corners, equal rounds in one ball patch
 * bounded by three arcs, and unsuitable combinations must be refused with a given error. Expected
 * points are worked out from the directions in which the edges leave the vertex. Point k lies on
 * the face between ring slots k and k + 1, so the edge of slot k runs between points k - 1 and k,
 * counted modulo 3. The last tests alter a copy of the sections to break one property at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "blend/vertex/corner_fixtures.h"
#include "blend/vertex/trihedral.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/sphere.h"

namespace vorel::builders::blend::vertex::trihedral {
namespace {

using builders::blend::fixtures::serialized;
using corner_fixtures::corner_of;
using geometry::distance;
using geometry::Point3;
using geometry::Vector3;
using blend::VertexBlend;
using errors::BlendError;
using blend::VertexContext;
using section::edge_section::SectionShape;

// Absolute bound for points that come from a few operations on coordinates of at most 3; checks
// that go through angles use 1e-9 instead.
constexpr double tight = 1e-12;
constexpr double pi = std::numbers::pi;

// The distance from `p` to the straight rail `rail`.
double off_rail(const geometry::dim3::Curve& rail, const Point3& p) {
    const auto* line = rail.get_if<geometry::dim3::Line>();
    EXPECT_NE(line, nullptr);
    // A rail that is not a line has already failed the expectation above; the 1.0 keeps the null
    // pointer from being read and also fails the caller's bound.
    return line == nullptr ? 1.0 : distance(line->project(p), p);
}

// A corner of the box [0, 1] x [0, 2] x [0, 3] with its three edges
// blended by `kind` with `amount`.
struct BoxCorner {
    // The vertex is `at`, and `others` holds the far ends of the three edges leaving it.
    const char* name;
    Point3 at;
    std::vector<Point3> others;
};

// The second corner has its edges leaving in the negative directions, so a sign that is right only
// at the origin shows up there. Later tests take element 0 and look up the vertex (0, 0, 0), so
// the origin has to stay first.
const std::vector<BoxCorner> box_corners{
    {"at the origin", {0, 0, 0}, {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}},
    {"opposite", {1, 2, 3}, {{0, 2, 3}, {1, 0, 3}, {1, 2, 0}}},
};

std::unique_ptr<corner_fixtures::Corner> box_corner(const BoxCorner& row, BlendKind kind, double amount) {
    auto box = corner_fixtures::box_of(1, 2, 3);
    // The edges are looked up while the box is still in place; the next statement moves it into
    // the corner.
    auto selected = corner_fixtures::edges_from(box, row.at, row.others, amount);
    return corner_of(std::move(box), std::move(selected), {}, kind);
}

// Every end closes its edge from its side-0 rail to its side-1 rail, both
// rails ending on the two corners of the faces beside the edge.
void expect_ends_on_their_rails(const corner_fixtures::Corner& corner, std::size_t index, const VertexBlend& blend) {
    const auto& ring = corner.network.vertices[index].ring;
    // The loop below indexes three ends, so a wrong count must stop here. The assertion leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(blend.ends.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto& end = blend.ends[k];
        ASSERT_EQ(end.edge, *ring[k].edge);
        // An edge may start or finish at this vertex, and the flag must say which: it is true
        // where the vertex is the second of the edge's two ends.
        EXPECT_EQ(end.at_end, corner.network.edges[end.edge].ends->second == index);
        const std::size_t before = (k + 2) % 3;
        // Slot 0 lies between points 2 and 0, slot 1 between 0 and 1, slot 2 between 1 and 2. Both
        // orders pass here because the ring alone does not tell which face is side 0; the rail
        // check below settles it, since rail s must pass through point rails[s].
        EXPECT_TRUE((end.rails[0] == before && end.rails[1] == k) || (end.rails[0] == k && end.rails[1] == before));
        for (int s = 0; s < 2; ++s) {
            EXPECT_LT(off_rail(corner.sections[end.edge].rails[s], blend.points[end.rails[s]]), tight);
        }
        const auto walked = corner_fixtures::walked_points(blend, end.path);
        ASSERT_FALSE(walked.empty());
        // These compare exactly, not within a tolerance: the path has to start and finish on the
        // very points the end names.
        EXPECT_EQ(walked.front(), blend.points[end.rails[0]]);
        EXPECT_EQ(walked.back(), blend.points[end.rails[1]]);
    }
}

TEST(CloseTrihedral, ExtendsThreeBevelsOfABoxCornerToTheApexOfTheirPlanes) {
    constexpr double d = 0.25;
    for (const auto& row : box_corners) {
        SCOPED_TRACE(row.name);
        const auto corner = box_corner(row, BlendKind::Bevel, d);
        const std::string before = serialized(corner->model);
        const std::size_t index = corner->vertex_at(row.at);
        const auto& ring = corner->network.vertices[index].ring;
        const auto closed = close_trihedral(corner->context(index));
        ASSERT_TRUE(closed.has_value()) << closed.error().display();

        std::array<Vector3, 3> away{};
        // The directions serve as unit vectors below. They are read through the ring, so away[k]
        // belongs to slot k whatever order the edges were selected in.
        for (std::size_t k = 0; k < 3; ++k) away[k] = corner_fixtures::leaving(*corner, *ring[k].edge, row.at);
        // Square faces: each bevel plane holds the points d along both of
        // its faces from the edge, and all three hold P + d/2 (a + b + c).
        const Point3 apex = row.at + 0.5 * d * (away[0] + away[1] + away[2]);
        // Three rail corners come first, in slot order, and the apex follows as point 3. At the
        // origin with d = 0.25 the apex is (0.125, 0.125, 0.125), which lies on y + z = 0.25, the
        // plane of the bevel along x.
        ASSERT_EQ(closed->points.size(), 4u);
        EXPECT_LT(distance(closed->points[3], apex), tight);
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& chamfer = corner->sections[*ring[k].edge].shape.get_if<SectionShape::PlanarChamfer>()->frame;
            EXPECT_NEAR(dot(chamfer.z_dir, closed->points[3] - chamfer.origin), 0.0, tight);
            // Where slots k and k + 1 run along x and y from the origin, this is (0.25, 0.25, 0),
            // the crossing of the two rails on the bottom face.
            EXPECT_LT(distance(closed->points[k], row.at + d * (away[k] + away[(k + 1) % 3])), tight);
        }
        ASSERT_EQ(closed->joints.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& joint = closed->joints[k];
            EXPECT_EQ(joint.from, k);
            EXPECT_EQ(joint.to, 3u);
            // A joint runs between two bevels through the inside of the corner, so it lies on no
            // face of the box.
            EXPECT_FALSE(joint.face.has_value());
            EXPECT_LT(distance(joint.curve.curve.point_at(joint.curve.interval.start.value), closed->points[k]), tight);
            EXPECT_LT(distance(joint.curve.curve.point_at(joint.curve.interval.end.value), apex), tight);
        }
        expect_ends_on_their_rails(*corner, index, *closed);
        for (const auto& end : closed->ends) {
            const auto walked = corner_fixtures::walked_points(*closed, end.path);
            // Each end goes from one rail corner over the apex to the other, so neighbouring ends
            // share the joint between them.
            ASSERT_EQ(walked.size(), 3u);
            EXPECT_EQ(walked[1], closed->points[3]);
        }
        // The extended bevels close the corner by themselves, so no extra surface is needed, and
        // with all three edges blended none is left to land on.
        EXPECT_TRUE(closed->patches.empty());
        EXPECT_TRUE(closed->landings.empty());
        // The closure is only planned here; the model must come out unchanged.
        EXPECT_EQ(serialized(corner->model), before);
    }
}

TEST(CloseTrihedral, EndsThreeRoundsOfABoxCornerOnAnOctantOfOneBall) {
    constexpr double r = 0.25;
    for (const auto& row : box_corners) {
        SCOPED_TRACE(row.name);
        const auto corner = box_corner(row, BlendKind::Round, r);
        const std::string before = serialized(corner->model);
        const std::size_t index = corner->vertex_at(row.at);
        const auto& ring = corner->network.vertices[index].ring;
        const auto closed = close_trihedral(corner->context(index));
        ASSERT_TRUE(closed.has_value()) << closed.error().display();

        std::array<Vector3, 3> away{};
        for (std::size_t k = 0; k < 3; ++k) away[k] = corner_fixtures::leaving(*corner, *ring[k].edge, row.at);
        // The ball lies r inside each face and touches the face of slot k
        // r from both of its edges.
        const Point3 centre = row.at + r * (away[0] + away[1] + away[2]);
        // Unlike the bevels, the rounds add no apex: the points are just the three places where
        // the ball touches the faces. At the origin with r = 0.25 the centre is (0.25, 0.25,
        // 0.25), and the bottom face is touched at (0.25, 0.25, 0).
        ASSERT_EQ(closed->points.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_LT(distance(closed->points[k], row.at + r * (away[k] + away[(k + 1) % 3])), tight);
        }
        ASSERT_EQ(closed->joints.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const auto& joint = closed->joints[k];
            // Joint k crosses the round of slot k, from the face before it to the face after it,
            // whereas a bevel joint starts on a face and leads to the apex.
            EXPECT_EQ(joint.from, (k + 2) % 3);
            EXPECT_EQ(joint.to, k);
            const auto* circle = joint.curve.curve.get_if<geometry::dim3::Circle>();
            ASSERT_NE(circle, nullptr);
            EXPECT_NEAR(circle->radius, r, tight);
            EXPECT_LT(distance(circle->plane.frame.origin, centre), tight);
            const auto [t0, t1] = std::pair{joint.curve.interval.start.value, joint.curve.interval.end.value};
            // The sweep may run either way in the circle's parameter, so only its size is checked;
            // the next two lines pin its direction by the end points.
            EXPECT_NEAR(std::abs(t1 - t0), pi / 2, 1e-9);
            EXPECT_LT(distance(circle->point_at(t0), closed->points[joint.from]), 1e-9);
            EXPECT_LT(distance(circle->point_at(t1), closed->points[joint.to]), 1e-9);
            // The quarter arc past the vertex, not the three-quarter one.
            const Vector3 middle = closed->points[joint.from] - centre + (closed->points[joint.to] - centre);
            EXPECT_LT(distance(circle->point_at(0.5 * (t0 + t1)), centre + r * middle.normalized()), 1e-9);
        }
        expect_ends_on_their_rails(*corner, index, *closed);
        EXPECT_TRUE(closed->landings.empty());

        ASSERT_EQ(closed->patches.size(), 1u);
        const auto* ball = closed->patches[0].surface.get_if<geometry::dim3::Sphere>();
        ASSERT_NE(ball, nullptr);
        EXPECT_NEAR(ball->radius, r, tight);
        EXPECT_LT(distance(ball->frame.origin, centre), tight);
        // The frame's x axis points from the vertex to the centre, that is away from the patch,
        // which puts the seam on the far side of the ball.
        EXPECT_LT((ball->frame.x_dir - (centre - row.at).normalized()).length(), tight);
        // The patch lies about (pi, 0): its corners well clear of both
        // poles and of the seam at u = 0.
        const auto middle = ball->param_at(centre + r * (row.at - centre).normalized());
        EXPECT_NEAR(middle.x, pi, 1e-9);
        EXPECT_NEAR(middle.y, 0.0, 1e-9);
        // Seen from the centre, each touch point is arccos(1 / sqrt(3)), about 0.955, away from
        // the middle of the patch. Its latitude therefore stays within pi / 2 - 0.6, about 0.971,
        // however the frame is turned about its x axis.
        for (const auto& point : closed->points) {
            const auto uv = ball->param_at(point);
            EXPECT_GT(uv.y, -pi / 2 + 0.6);
            EXPECT_LT(uv.y, pi / 2 - 0.6);
            EXPECT_GT(uv.x, 0.6);
            EXPECT_LT(uv.x, 2 * pi - 0.6);
        }
        const auto walked = corner_fixtures::walked_points(*closed, closed->patches[0].path);
        // Three arcs give four points because the boundary closes: point 0 is both its start and
        // its finish.
        ASSERT_EQ(walked.size(), 4u);
        EXPECT_EQ(walked.front(), closed->points[0]);
        EXPECT_EQ(walked.back(), closed->points[0]);
        EXPECT_EQ(serialized(corner->model), before);
    }
}

// A corner that must be refused. `misfit` selects the kind of error, VertexMisfit when true and
// UnsupportedVertex when false, and `reason` is its exact text. The corner is a function, so it is
// built inside the loop, under the trace of its own row.
struct Refusal {
    const char* name;
    std::unique_ptr<corner_fixtures::Corner> (*corner)();
    Point3 at;
    bool misfit;
    const char* reason;
};

std::unique_ptr<corner_fixtures::Corner> uneven_rounds() {
    auto box = corner_fixtures::box_of(4, 4, 4);
    auto selected = corner_fixtures::edges_from(box, {0, 0, 0}, {{4, 0, 0}, {0, 4, 0}, {0, 0, 4}}, 1.0);
    // A difference of 1e-7 on a radius of 1 must already count as different, so the comparison of
    // radii may not be loosened to that size.
    selected[2].amount = 1.0000001;
    return corner_of(std::move(box), std::move(selected), {}, BlendKind::Round);
}

// Bevels of 0.25 along x and y and 0.5 along z: the planes y + z = 0.25,
// x + z = 0.25 and x + y = 0.5 meet at (0.25, 0.25, 0), the corner of the
// two short bevels' rails on the bottom face.
std::unique_ptr<corner_fixtures::Corner> apex_on_rail_corner() {
    auto box = corner_fixtures::box_of(1, 1, 1);
    auto selected = corner_fixtures::edges_from(box, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.25);
    // The joint from that rail corner to the apex would have no length. With 0.25 on all three
    // edges the apex would be (0.125, 0.125, 0.125), clear of the rail corners.
    selected[2].amount = 0.5;
    return corner_of(std::move(box), std::move(selected), {}, BlendKind::Bevel);
}

std::unique_ptr<corner_fixtures::Corner> mixed_kinds() {
    auto box = corner_fixtures::box_of(1, 1, 1);
    auto selected = corner_fixtures::edges_from(box, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.25);
    // The edge's own kind replaces the Bevel given below for the corner as a whole.
    selected[1].kind = BlendKind::Round;
    return corner_of(std::move(box), std::move(selected), {}, BlendKind::Bevel);
}

std::unique_ptr<corner_fixtures::Corner> column_rounds() {
    auto column = corner_fixtures::quarter_column(1.0);
    // The edge from (2, 0, 0) to (0, 2, 0) follows the curved side of the column, so its blend
    // does not have the straight rails a closure needs.
    auto selected = corner_fixtures::edges_from(column, {2, 0, 0}, {{0, 0, 0}, {0, 2, 0}, {2, 0, 1}}, 0.25);
    return corner_of(std::move(column), std::move(selected), {}, BlendKind::Round);
}

// The inner corner of an L-shaped block: two convex floor edges meet the
// concave upright edge.
std::unique_ptr<corner_fixtures::Corner> inner_corner() {
    // The outline is a 2 x 2 square without its quarter beyond (1, 1), so the solid fills three
    // quarters of the turn around the upright edge there, which makes that edge concave. All three
    // amounts are equal, so unequal radii cannot be the cause of the refusal.
    const std::array<Point3, 6> outline{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}};
    auto face = modeling::polygon_with(outline).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, {0, 0, 2}).has_value());
    auto selected = corner_fixtures::edges_from(face.model, {1, 1, 0}, {{2, 1, 0}, {1, 2, 0}, {1, 1, 2}}, 0.25);
    return corner_of(std::move(face.model), std::move(selected), {}, BlendKind::Round);
}

TEST(CloseTrihedral, RefusesCornersWithoutOneCommonClosure) {
    const std::vector<Refusal> rows{
        {"rounds of radii 1, 1 and 1.0000001", uneven_rounds, {0, 0, 0}, false, "rounds of different radius meet here"},
        {"bevels whose apex is a rail corner",
         apex_on_rail_corner,
         {0, 0, 0},
         true,
         "its bevels meet at a face corner"},
        {"a round among bevels", mixed_kinds, {0, 0, 0}, false, "these three blends have no common corner"},
        {"rounds beside a cylindrical face", column_rounds, {2, 0, 0}, false, "only straight rails meet at a corner"},
        {"convex and concave rounds", inner_corner, {1, 1, 0}, false, "convex and concave blends meet here"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto corner = row.corner();
        const std::string before = serialized(corner->model);
        const std::size_t index = corner->vertex_at(row.at);
        const auto key = corner->network.vertices[index].key;
        const auto closed = close_trihedral(corner->context(index));
        ASSERT_FALSE(closed.has_value());
        // Both branches are wrapped in BlendError because the conditional operator needs one
        // common type.
        const BlendError expected = row.misfit ? BlendError(BlendError::VertexMisfit{key, row.reason})
                                               : BlendError(BlendError::UnsupportedVertex{key, row.reason});
        EXPECT_EQ(closed.error(), expected) << closed.error().display();
        EXPECT_EQ(serialized(corner->model), before);
    }
}

// Two bevel planes made one: the matrix of the three normals has two equal
// rows, so its determinant is exactly 0, and the corner is refused.
TEST(CloseTrihedral, RefusesBevelPlanesWithoutOneCommonPoint) {
    const auto corner = box_corner(box_corners[0], BlendKind::Bevel, 0.25);
    const std::size_t index = corner->vertex_at({0, 0, 0});
    const auto& ring = corner->network.vertices[index].ring;
    std::vector<section::edge_section::EdgeSection> sections = corner->sections;
    // Only the shape is replaced; the rails stay those of the intact corner, so the refusal has to
    // come from the planes.
    sections[*ring[2].edge].shape = sections[*ring[0].edge].shape;
    const VertexContext context{corner->model, corner->network, sections, corner->network.vertices[index], index};
    const auto closed = close_trihedral(context);
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error(), BlendError(BlendError::UnsupportedVertex{corner->network.vertices[index].key,
                                                                       "its three bevels do not meet at one point"}));
}

// A round whose rails lie 0.26 from its edge while it claims a radius of
// 0.25, as its neighbours have: the ball of radius 0.25 touches the faces
// 0.01 away from the rail corners beside that round.
TEST(CloseTrihedral, RefusesRailCornersOffTheBall) {
    auto box = corner_fixtures::box_of(1, 2, 3);
    auto selected = corner_fixtures::edges_from(box, {0, 0, 0}, {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, 0.25);
    selected[2].amount = 0.26;
    const auto corner = corner_of(std::move(box), std::move(selected), {}, BlendKind::Round);
    auto sections = corner->sections;
    // Without this the unequal radii would be refused first, with a different reason. The rails
    // keep their places: on the face y = 0 they meet at (0.26, 0, 0.25), while the ball touches it
    // at (0.25, 0, 0.25).
    for (auto& section : sections) std::get_if<SectionShape::PlanarRound>(&section.shape.value)->radius = 0.25;
    const std::size_t index = corner->vertex_at({0, 0, 0});
    const auto& vertex = corner->network.vertices[index];
    const auto closed = close_trihedral(VertexContext{corner->model, corner->network, sections, vertex, index});
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error(),
              BlendError(BlendError::UnsupportedVertex{vertex.key, "its rounds do not meet on one ball"}));
}

// Radii that are not numbers, or infinite on all three rounds, never pass
// for one radius.
TEST(CloseTrihedral, RefusesRoundsOfNoFiniteRadius) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        std::array<double, 3> radii;
    };
    // A comparison with NaN is false, and inf - inf is NaN, so a test of the form "refuse if the
    // difference is too large" would let these rows through. NaN stands once first and once last,
    // so it is met at both ends of the ring order.
    const std::vector<Row> rows{
        {"the first not a number", {nan, 0.25, 0.25}},
        {"the last not a number", {0.25, 0.25, nan}},
        {"all three infinite", {inf, inf, inf}},
    };
    const auto corner = box_corner(box_corners[0], BlendKind::Round, 0.25);
    const std::size_t index = corner->vertex_at({0, 0, 0});
    const auto& ring = corner->network.vertices[index].ring;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh copy, so the radii of one row do not reach the next and the
        // shared corner stays intact.
        std::vector<section::edge_section::EdgeSection> sections = corner->sections;
        for (std::size_t k = 0; k < 3; ++k) {
            std::get_if<SectionShape::PlanarRound>(&sections[*ring[k].edge].shape.value)->radius = row.radii[k];
        }
        const VertexContext context{corner->model, corner->network, sections, corner->network.vertices[index], index};
        const auto closed = close_trihedral(context);
        ASSERT_FALSE(closed.has_value());
        EXPECT_EQ(closed.error(), BlendError(BlendError::UnsupportedVertex{corner->network.vertices[index].key,
                                                                           "rounds of different radius meet here"}));
    }
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::trihedral
