/*
 * Checks assemble, which turns a planned blend into entries of a Surgery: consumed vertices,
 * corner points, a cut with two sides for a blended edge, and a new face bounded by those sides
 * and by joints. Apart from the empty case, the tests plan a round on a block or a cylinder, some
 * alter that plan, and then pass it to assemble. Entries refer to each other by index, an open
 * side to the corners and a bound to a cut's side, so the tests follow these indices back to
 * points and compare them with the rails and surfaces.
 */
#include "blend/solid/assemble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "blend/solid/solid_fixtures.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/plane.h"

namespace vorel::builders::blend::solid {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)
using geometry::dim2::TrimmedCurve2;
using surgery::Bound;
using surgery::BoundTarget;
using surgery::CutEnds;
using surgery::NewFaceBoundary;
using surgery::Surgery;
using vertex::blend::VertexBlend;

constexpr double pi = std::numbers::pi;

// The pcurve takes a fraction s from 0 to 1 and gives surface parameters, which the surface then
// maps into space.
Point3 on_surface(const geometry::dim3::Surface& surface, const TrimmedCurve2& pcurve, double s) {
    const auto uv = pcurve.point_at(s);
    return surface.point_at(uv.x, uv.y);
}

// The surface point at each end of a bound, in the direction the loop
// walks it.
std::pair<Point3, Point3> walked_ends(const geometry::dim3::Surface& surface, const Bound& bound) {
    // A bound's pcurve already runs in the loop's direction, even when the bound is marked
    // reversed, so 0.0 is where the walk enters. Flipping it again by that flag would break the
    // chain of ends.
    return {on_surface(surface, bound.pcurve, 0.0), on_surface(surface, bound.pcurve, 1.0)};
}

void expect_near(const Point3& a, const Point3& b, double tolerance) {
    EXPECT_LT(geometry::distance(a, b), tolerance)
        << "(" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Assemble, AnEmptyNetworkAppendsNothing) {
    const Model model = block(1, 1, 1);
    Surgery surgery;
    // A corner that is there before the call shows that existing entries are kept: the list must
    // still hold exactly this one.
    surgery.corners.push_back({{}, {1, 2, 3}});
    ASSERT_TRUE(assemble(model, {}, {}, {}, surgery).has_value());
    EXPECT_EQ(surgery.corners.size(), 1U);
    EXPECT_TRUE(surgery.consumed_vertices.empty());
    EXPECT_TRUE(surgery.cuts.empty());
    EXPECT_TRUE(surgery.joints.empty());
    EXPECT_TRUE(surgery.new_faces.empty());
}

// One edge of a 10 mm block rounded by 2, both ends run out onto the end
// faces: the rails run the whole edge at 2 mm from it, and the blend face's
// loop is rail 0, the end's joints, rail 1 backwards and the start's joints
// backwards, every bound starting where the one before ends.
TEST(Assemble, AStraightEdgeGivesOneCutAndOneLoopFace) {
    const Model model = block(10, 10, 10);
    const EdgeKey key = edge_between(model, {0, 0, 0}, {10, 0, 0});
    const Planned planned = plan(model, {key}, BlendKind::Round, 2.0);
    ASSERT_EQ(planned.blends.size(), 2U);
    Surgery surgery;
    // This corner shifts the new ones by one. Ends numbered from 0 instead of from the list's
    // current size would look up (-1, -1, -1) and fail the distance checks below.
    surgery.corners.push_back({{}, {-1, -1, -1}});
    ASSERT_TRUE(assemble(model, planned.network, planned.sections, planned.blends, surgery).has_value());

    // Vertices are consumed in the network's own order.
    EXPECT_EQ(surgery.consumed_vertices,
              (std::vector<VertexKey>{planned.network.vertices[0].key, planned.network.vertices[1].key}));
    EXPECT_EQ(surgery.corners.size(), 1 + planned.blends[0].points.size() + planned.blends[1].points.size());
    ASSERT_EQ(surgery.cuts.size(), 1U);
    const auto& cut = surgery.cuts[0];
    EXPECT_EQ(cut.edge, key);
    // The edge's curve may run from x = 0 or from x = 10. The start is read from the plan, and the
    // other end is then 10 - start_x.
    const double start_x =
        planned.network.edges[0].curve.curve.point_at(planned.network.edges[0].curve.interval.start.value).x;
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const auto& side = cut.sides[k];
        const auto* open = side.ends.get_if<CutEnds::Open>();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(side.face, planned.network.edges[0].faces[k].face);
        EXPECT_EQ(side.dart, planned.network.edges[0].faces[k].dart);
        const Point3 from = surgery.corners[open->first].point;
        const Point3 to = surgery.corners[open->second].point;
        // A rail of the round sits 2 mm from the edge on one of its faces
        // and runs from one end face to the other.
        EXPECT_NEAR(std::hypot(from.y, from.z), 2.0, 1e-12);
        EXPECT_NEAR(std::hypot(to.y, to.z), 2.0, 1e-12);
        EXPECT_NEAR(from.x, start_x, 1e-12);
        EXPECT_NEAR(to.x, 10.0 - start_x, 1e-12);
        expect_near(side.curve.curve.point_at(side.curve.interval.start.value), from, 1e-12);
        expect_near(side.curve.curve.point_at(side.curve.interval.end.value), to, 1e-12);
        const auto& face = *model.faces().get(side.face);
        // The same corners are reached through the face's parameter plane, so the side's curve in
        // space and its pcurve must agree in direction as well as position.
        expect_near(on_surface(face.surface, side.pcurve, 0.0), from, 1e-9);
        expect_near(on_surface(face.surface, side.pcurve, 1.0), to, 1e-9);
    }

    ASSERT_EQ(surgery.new_faces.size(), 1U);
    const auto& face = surgery.new_faces[0];
    EXPECT_EQ(face.surface, planned.sections[0].surface);
    const auto* loop = face.boundary.get_if<NewFaceBoundary::Loop>();
    ASSERT_NE(loop, nullptr);
    // The edge's ends are indices into the network's vertices, and the blends are listed in the
    // same order. Each vertex here closes a single selected edge, hence entry 0.
    const auto& start_end = planned.blends[planned.network.edges[0].ends->first].ends.at(0);
    const auto& end_end = planned.blends[planned.network.edges[0].ends->second].ends.at(0);
    // Two rails plus the joints of both ends; the counter below steps through them in loop order.
    ASSERT_EQ(loop->bounds.size(), 2 + start_end.path.size() + end_end.path.size());
    std::size_t at = 0;
    EXPECT_EQ(loop->bounds[at].target, (BoundTarget{{}, BoundTarget::Side{0, 0}}));
    EXPECT_FALSE(loop->bounds[at++].reversed);
    for (const auto& step : end_end.path) {
        EXPECT_TRUE(loop->bounds[at].target.is<BoundTarget::Joint>());
        EXPECT_EQ(loop->bounds[at++].reversed, step.reversed);
    }
    EXPECT_EQ(loop->bounds[at].target, (BoundTarget{{}, BoundTarget::Side{0, 1}}));
    EXPECT_TRUE(loop->bounds[at++].reversed);
    // The start's path is walked from its last step to its first, so each step's direction flag
    // flips as well.
    for (std::size_t i = start_end.path.size(); i-- > 0;) {
        EXPECT_EQ(loop->bounds[at++].reversed, !start_end.path[i].reversed);
    }
    for (std::size_t i = 0; i < loop->bounds.size(); ++i) {
        SCOPED_TRACE(i);
        const auto here = walked_ends(face.surface, loop->bounds[i]);
        // The modulo pairs the last bound with the first, which closes the loop.
        const auto next = walked_ends(face.surface, loop->bounds[(i + 1) % loop->bounds.size()]);
        expect_near(here.second, next.first, 1e-9);
    }
}

// Treatments that made no points still consume their vertices, and an edge
// whose ends no treatment closed is refused after that.
TEST(Assemble, AnEdgeWithoutTreatedEndsIsRefusedAfterEveryVertexIsConsumed) {
    const Model model = block(10, 10, 10);
    const EdgeKey key = edge_between(model, {0, 0, 0}, {10, 0, 0});
    const Planned planned = plan(model, {key}, BlendKind::Round, 2.0);
    struct Row {
        const char* name;
        bool start_closed;
    };
    for (const Row row : {Row{"neither end", false}, Row{"only the start", true}}) {
        SCOPED_TRACE(row.name);
        // Default blends have no points and no ends, as if neither vertex had been treated.
        std::vector<VertexBlend> blends(2);
        const std::size_t start = planned.network.edges[0].ends->first;
        // Only the first end gets its planned treatment, so one closed end is shown not to be
        // enough.
        if (row.start_closed) blends[start] = planned.blends[start];
        Surgery surgery;
        const auto result = assemble(model, planned.network, planned.sections, blends, surgery);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(),
                  "the blend planned an inconsistent surgery: a selected edge has an end no treatment closed");
        // The error comes after the vertices were recorded, so a failed call can leave the surgery
        // partly filled. Callers must not take it as unchanged.
        EXPECT_EQ(surgery.consumed_vertices.size(), 2U);
        EXPECT_TRUE(surgery.cuts.empty());
    }
}

// Rails whose corners run against the edge, or lie on one point, leave no
// blend face between the edge's ends.
TEST(Assemble, RailsThatDoNotRunAlongTheirEdgeAreRefused) {
    const Model model = block(10, 10, 10);
    const EdgeKey key = edge_between(model, {0, 0, 0}, {10, 0, 0});
    const Planned planned = plan(model, {key}, BlendKind::Round, 2.0);
    const auto [s, t] = *planned.network.edges[0].ends;
    const std::string text = "the blend does not fit along edge " + key.debug() +
                             ": the blends at its two ends overlap";
    struct Row {
        const char* name;
        std::function<void(std::vector<VertexBlend>&)> change;
    };
    // Each row alters the points of the blends and leaves their ends and paths alone, so the
    // refusal must come from where the corners lie.
    const std::vector<Row> rows{
        {"ends swapped", [&](auto& blends) { std::swap(blends[s].points, blends[t].points); }},
        {"both ends at the start", [&](auto& blends) { blends[t].points = blends[s].points; }},
        {"ends 1e-5 apart",
         [&](auto& blends) {
             for (std::size_t i = 0; i < blends[t].points.size(); ++i) {
                 // The end corner is set from the start corner before that one moves, half the gap
                 // each way. With the two statements swapped the gap would be 0.5e-5 instead of
                 // 1e-5.
                 blends[t].points[i] = blends[s].points[i] + geometry::Vector3{0.5e-5, 0, 0};
                 blends[s].points[i] = blends[s].points[i] - geometry::Vector3{0.5e-5, 0, 0};
             }
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row keeps one change from leaking into the next.
        auto blends = planned.blends;
        row.change(blends);
        Surgery surgery;
        const auto result = assemble(model, planned.network, planned.sections, blends, surgery);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), text);
    }
}

// The top circle of a cylinder rounded: both sides are closed rails, the
// cap's pcurve a circle of its plane and the wall's a line of the
// cylinder's parameter plane, and the blend face a band whose second bound
// is reversed.
TEST(Assemble, AFullCircleGivesClosedSidesAndABand) {
    const Model model = cylinder(4, 10);
    const EdgeKey key = circle_at(model, 10.0);
    const Planned planned = plan(model, {key}, BlendKind::Round, 1.0);
    // A full circle has no ends, so there is no vertex to treat and no joint to bound the blend
    // face.
    ASSERT_TRUE(planned.network.vertices.empty());
    Surgery surgery;
    ASSERT_TRUE(assemble(model, planned.network, planned.sections, planned.blends, surgery).has_value());
    ASSERT_EQ(surgery.cuts.size(), 1U);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const auto& side = surgery.cuts[0].sides[k];
        EXPECT_TRUE(side.ends.is<CutEnds::Closed>());
        const auto& face = *model.faces().get(side.face);
        if (face.surface.is<geometry::dim3::Plane>()) {
            EXPECT_TRUE(side.pcurve.curve.is<geometry::dim2::Circle2>());
        } else {
            EXPECT_TRUE(face.surface.is<geometry::dim3::Cylinder>());
            EXPECT_TRUE(side.pcurve.curve.is<geometry::dim2::Line2>());
        }
        // Fractions between the ends matter: a pcurve with the right ends but another speed along
        // the rail would part from the space curve at 0.1 or 0.37.
        for (const double s : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) {
            const Point3 p = on_surface(face.surface, side.pcurve, s);
            const Point3 expected = side.curve.curve.point_at(side.curve.interval.at({s}).value);
            expect_near(p, expected, 1e-9);
        }
        // The rail's circle: radius 3 on the cap, radius 4 one below it.
        const Point3 p = side.curve.curve.point_at(1.0);
        // Which side is the cap is not fixed, so it is read from the height. The ball of radius 1
        // has its centre 3 from the axis at z = 9, and touches the cap at radius 3, z = 10 and the
        // wall at radius 4, z = 9.
        const bool on_cap = std::abs(p.z - 10.0) < 1e-12;
        EXPECT_NEAR(std::hypot(p.x, p.y), on_cap ? 3.0 : 4.0, 1e-12);
        EXPECT_NEAR(p.z, on_cap ? 10.0 : 9.0, 1e-12);
    }
    ASSERT_EQ(surgery.new_faces.size(), 1U);
    const auto* band = surgery.new_faces[0].boundary.get_if<NewFaceBoundary::Band>();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->bounds->first.target, (BoundTarget{{}, BoundTarget::Side{0, 0}}));
    EXPECT_FALSE(band->bounds->first.reversed);
    EXPECT_EQ(band->bounds->second.target, (BoundTarget{{}, BoundTarget::Side{0, 1}}));
    EXPECT_TRUE(band->bounds->second.reversed);
    // Each band bound lies on the torus along its rail.
    for (std::size_t k = 0; k < 2; ++k) {
        const Bound& b = k == 0 ? band->bounds->first : band->bounds->second;
        const auto& rail = surgery.cuts[0].sides[k].curve;
        const auto [from, to] = walked_ends(surgery.new_faces[0].surface, b);
        // Parameters 0 and 2 pi are one point of the circle, so this places the bound's seam on
        // the rail's; the direction is covered by the reversed flags above.
        expect_near(from, rail.curve.point_at(k == 0 ? 0.0 : 2 * pi), 1e-9);
        expect_near(to, rail.curve.point_at(k == 0 ? 2 * pi : 0.0), 1e-9);
    }
}

// A circular rail whose two end corners coincide runs a whole turn.
TEST(Assemble, CoincidentCornersOfACircularRailSpanAWholeTurn) {
    const Model model = cylinder(4, 10);
    const EdgeKey key = circle_at(model, 10.0);
    Planned planned = plan(model, {key}, BlendKind::Round, 1.0);
    ASSERT_EQ(planned.sections.size(), 1U);
    const auto& rails = planned.sections[0].rails;
    // The plan of a full circle has no vertex, so one is added by hand under a key taken from the
    // model.
    network::NetworkVertex vertex;
    vertex.key = (*model.vertices().begin()).first;
    planned.network.vertices.push_back(vertex);
    // Both ends name vertex 0, which makes the edge start and finish at the same place.
    planned.network.edges[0].ends = std::pair<std::size_t, std::size_t>{0, 0};
    VertexBlend blend;
    // The corners lie at parameter 0.3 on each rail, away from the circle's own start, so the span
    // cannot simply be the rail's default interval from 0 to 2 pi.
    blend.points = {rails[0].point_at(0.3), rails[1].point_at(0.3)};
    // Both ends name the same two corners and have no joints, so each side begins and ends on one
    // point.
    blend.ends = {{{}, 0, false, {0, 1}}, {{}, 0, true, {0, 1}}};
    planned.blends = {blend};
    Surgery surgery;
    const auto result = assemble(model, planned.network, planned.sections, planned.blends, surgery);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_EQ(surgery.cuts.size(), 1U);
    for (const auto& side : surgery.cuts[0].sides) {
        // The corners' angles alone would fit a span of 0 as well as 2 pi. A circular rail must
        // take the whole turn, whereas the straight rails with coincident corners above are
        // refused.
        EXPECT_NEAR(side.curve.interval.end.value - side.curve.interval.start.value, 2 * pi, 1e-12);
    }
}

}  // namespace
}  // namespace vorel::builders::blend::solid
