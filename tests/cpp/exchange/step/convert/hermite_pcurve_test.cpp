#include "exchange/step/convert/hermite_pcurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "exchange/step/convert/pcurve_fixtures.h"
#include "geometry/dim3/nurbs/surface.h"

namespace vorel::exchange::step::convert {
namespace {

using geometry::Interval;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Circle;
using geometry::dim3::Cylinder;
using geometry::dim3::Ellipse;
using geometry::dim3::Frame;
using geometry::dim3::Plane;
using geometry::dim3::Sphere;
using geometry::dim3::Surface;
using geometry::dim3::Torus;
using geometry::dim3::TrimmedCurve;
using geometry::dim3::nurbs::NurbsCurve;
using geometry::dim3::nurbs::NurbsSurface;
using testing::circle_on;

constexpr double pi = std::numbers::pi;

// The unit cylinder about z over 0 <= z <= 1 as a rational B-spline whose
// u runs over the four quarter arcs of its circles: its parameter speeds up
// and slows down within each quarter, so a circle's image kinks at the
// quarters' knot lines.
Surface rational_cylinder() {
    std::vector<NurbsCurve> sections;
    for (const double z : {0.0, 1.0}) {
        const Circle circle{Plane{Frame::from_xz({0, 0, z}, {1, 0, 0}, {0, 0, 1})}, 1.0};
        sections.push_back(circle.to_nurbs().value());
    }
    return NurbsSurface::skinned(sections, 1).value();
}

// The largest distance (mm) between the edge and the pcurve mapped onto the
// surface, at many parameters: the edges of these rows lie on their
// supports, so it is the fit's own miss.
double largest_miss(const Surface& surface, const TrimmedCurve& edge, const TrimmedCurve2& pcurve) {
    constexpr int steps = 4099;
    double largest = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const double s = static_cast<double>(i) / steps;
        const auto uv = pcurve.point_at(s);
        const Point3 on_edge = edge.curve.point_at(edge.interval.at(geometry::NormalizedParam{s}).value);
        largest = std::max(largest, geometry::distance(surface.point_at(uv.x, uv.y), on_edge));
    }
    return largest;
}

// A ball of radius 0.5 whose poles lie on the x axis, and its section by
// the plane z = -d, starting away from the poles.
const Sphere poles_along_x{Frame::from_xz({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), 0.5};
TrimmedCurve section_below_the_poles(double d) {
    return circle_on({0, 0, -d}, {0, 1, 0}, {0, 0, 1}, std::sqrt(0.25 - d * d));
}

// Pieces that meet the image with its own tangents follow every kind of
// image within the goal, between their nodes as well, and the deviation
// they report is the miss they have.
TEST(HermitePcurve, FollowsTheImageWithinTheGoal) {
    const Vector3 tilted = Vector3{1, 1, 1} / std::sqrt(3.0);
    struct Row {
        const char* name;
        Surface surface;
        TrimmedCurve edge;
        double goal;
    };
    const Row rows[] = {
        {"closed circle across a sphere", Sphere{Frame::xyz(), 1.0},
         circle_on({0.3, 0, 0}, {0, 0, 1}, {1, 0, 0}, std::sqrt(0.91)), 1e-10},
        // A section of a turned ball 6e-4 from its pole, where the image
        // turns by half a period within a short stretch: a piece there
        // predicts it a period off, and only following it from the node
        // before keeps the period.
        {"closed circle passing near a pole",
         Sphere{Frame::from_xz({0.04411985135304791, -0.8458221637026487, -0.688656635754981},
                               {-0.49863649242766195, 0.6717972606819947, 0.5477682803518348},
                               {-0.6213593066233617, 0.16358993081390336, -0.7662577546810456}),
                0.28316277217788016},
         circle_on({0.009347848508706763, -0.7992117787138976, -0.5735043878720605},
                   {0.3722966523199547, -0.8157703863535313, 0.4426215984562493},
                   {-0.269545061534598, 0.361313644951253, 0.89263537336045}, 0.2520704171146746),
         1e-10},
        // A section of a ball whose poles lie in a plane parallel to the
        // cutting one: the image turns by half a period within a stretch of
        // the order of their distance, near both poles, far shorter than
        // pieces are cut elsewhere.
        {"circle passing both poles at 3e-7", poles_along_x, section_below_the_poles(3e-7), 1e-10},
        {"circle passing both poles at 2e-8", poles_along_x, section_below_the_poles(2e-8), 1e-10},
        {"tilted arc on a sphere off the origin", Sphere{Frame{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.0},
         circle_on(Point3{1, 2, 3} + 1.5 * tilted, {1, -1, 0}, tilted, std::sqrt(4.0 - 2.25), 0.4, 5.0), 1e-10},
        {"ellipse across a cylinder",
         Cylinder{Frame::xyz(), 1.0},
         {Ellipse{Frame::from_xz({0, 0, 0}, Vector3{1, 0, 1} / std::sqrt(2.0), Vector3{-1, 0, 1} / std::sqrt(2.0)),
                  std::sqrt(2.0), 1.0},
          Interval{{0.0}, {2 * pi}}},
         1e-10},
        // A Villarceau circle: in the plane through the y axis tilted by
        // asin(r / R), centred at (0, r, 0) with radius R.
        {"circle winding round a torus both ways", Torus{Frame::xyz(), 2.0, 0.5},
         circle_on({0, 0.5, 0}, {std::sqrt(1 - 0.0625), 0, 0.25}, {-0.25, 0, std::sqrt(1 - 0.0625)}, 2.0), 1e-10},
        {"arc on a rational cylinder, crossing its quarters", rational_cylinder(),
         circle_on({0, 0, 0.5}, {1, 0, 0}, {0, 0, 1}, 1.0, 0.3, 6.0), 1e-9},
    };
    // Each edge whole, and cut into many short spans at whose ends the image
    // may kink (as a section curve of cubic arcs is): there the pieces start
    // without second derivatives and take them only where they miss.
    std::vector<double> short_spans;
    for (int i = 0; i <= 37; ++i) short_spans.push_back(i / 37.0);
    const std::vector<double> whole{0.0, 1.0};
    const std::array<const std::vector<double>*, 2> break_sets{&whole, &short_spans};
    for (const Row& row : rows) {
        for (const auto* breaks : break_sets) {
            SCOPED_TRACE(::testing::Message() << row.name << ", " << breaks->size() - 1 << " spans");
            const auto fit = hermite_pcurve(row.surface, row.edge, *breaks, row.goal, 4096);
            ASSERT_TRUE(fit.has_value()) << fit.error().message();
            ASSERT_TRUE(fit->has_value());
            // Pieces are checked at their quarters only: between them a short
            // piece of the circle round the torus misses by 4.8 goals.
            const double miss = largest_miss(row.surface, row.edge, (*fit)->pcurve);
            EXPECT_LE(miss, (breaks == &whole ? 4 : 8) * row.goal);
            EXPECT_LE((*fit)->deviation, 4 * row.goal);
            EXPECT_EQ((*fit)->nodes.front(), 0.0);
            EXPECT_EQ((*fit)->nodes.back(), 1.0);
            for (const double end : *breaks) {
                EXPECT_NE(std::ranges::find((*fit)->nodes, end), (*fit)->nodes.end()) << "no node at " << end;
            }
        }
    }
}

// A section that passes the poles about as close as the support's
// inversion tells the images' u apart (every point within 1e-9 of the axis
// takes one u): the pieces there are taken as they lie, all of them so
// close to the pole that they miss the edge by a few times that distance at
// most. (An image that runs through the pole itself is left to
// interpolation, above.)
TEST(HermitePcurve, TakesPiecesHuggingAPoleAsTheyLie) {
    for (const double d : {1e-9, 2e-9, 4e-9}) {
        SCOPED_TRACE(d);
        const TrimmedCurve edge = section_below_the_poles(d);
        const double breaks[] = {0.0, 1.0};
        const auto fit = hermite_pcurve(poles_along_x, edge, breaks, 1e-10, 4096);
        ASSERT_TRUE(fit.has_value());
        ASSERT_TRUE(fit->has_value());
        EXPECT_LE(largest_miss(poles_along_x, edge, (*fit)->pcurve), 1e-8);
        EXPECT_LE((*fit)->deviation, 1e-8);
        // Away from the poles (a quarter turn from them) the goal holds.
        for (const double s : {0.0, 0.5, 1.0}) {
            const auto uv = (*fit)->pcurve.point_at(s);
            const Point3 on_edge = edge.curve.point_at(edge.interval.at(geometry::NormalizedParam{s}).value);
            EXPECT_LE(distance(poles_along_x.point_at(uv.x, uv.y), on_edge), 4e-10);
        }
    }
}

// A flat patch of degree 1 whose parameter u runs over x in [0, 1] at speed
// 1 and over x in [1, 2] at speed 1/2: the image of any line across x = 1
// kinks on the knot line u = 1.
Surface patch_with_a_speed_step() {
    const std::vector<Point3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    const std::vector<double> weights(points.size(), 1.0);
    auto net = geometry::dim3::nurbs::ControlNet::from_cartesian(points, weights, 3, 2).value();
    auto knots_u = geometry::dim3::nurbs::KnotVector::create({0, 0, 1, 3, 3}).value();
    auto knots_v = geometry::dim3::nurbs::KnotVector::create({0, 0, 1, 1}).value();
    return NurbsSurface::create(1, 1, std::move(net), std::move(knots_u), std::move(knots_v)).value();
}

// Where the image kinks (a knot line of the support), a piece ends with
// each side's tangent: the image of a line across the patch's speed step is
// two straight runs, which a handful of pieces follow exactly; a piece
// running over the kink would be halved without end.
TEST(HermitePcurve, BreaksAtTheKnotLinesOfItsSupport) {
    const Surface patch = patch_with_a_speed_step();
    const Point3 from{0.1, 0.1, 0};
    const Point3 to{1.8, 0.9, 0};
    const TrimmedCurve edge{geometry::dim3::Line{{from, (to - from) / distance(from, to)}, 1.0},
                            Interval{{0.0}, {distance(from, to)}}};
    const double breaks[] = {0.0, 1.0};
    const auto fit = hermite_pcurve(patch, edge, breaks, 1e-10, 16);
    ASSERT_TRUE(fit.has_value());
    ASSERT_TRUE(fit->has_value());
    EXPECT_LE(largest_miss(patch, edge, (*fit)->pcurve), 1e-12);
    // The line meets x = 1 at s = 0.9 / 1.7, where the pcurve has u = 1.
    const double kink = 0.9 / 1.7;
    const auto& nodes = (*fit)->nodes;
    EXPECT_TRUE(std::ranges::any_of(nodes, [&](double s) { return std::abs(s - kink) <= 1e-12; }));
    EXPECT_NEAR((*fit)->pcurve.point_at(kink).x, 1.0, 1e-12);
    EXPECT_NEAR((*fit)->pcurve.point_at(1.0).x, 2.6, 1e-12);
}

// The section of the plane z = 0.6 + 0.5 y across the rational cylinder (a
// unit cylinder over 0 <= z <= 1), from where it lies `past` above the rim
// down into the wall and across a quarter's knot line: it lies on the
// cylinder exactly, so the foot of each of its points is the point itself.
TrimmedCurve section_from_past_the_rim(double past) {
    const double major = std::sqrt(1.25);
    const double start = std::acos(0.8 + 2.0 * past);
    return {Ellipse{Frame::from_xz({0, 0, 0.6}, Vector3{0, 1, 0.5} / major, Vector3{0, -0.5, 1} / major), major, 1.0},
            Interval{{start}, {start + 1.5}}};
}

// An edge that starts a little past the rim of its bounded support has the
// images of its first points pinned to the rim, and a piece from there
// misses the images beside them by up to that slip however short it is
// cut: such a piece is kept, and the fit follows the edge within the goal
// beyond that slip, where it used to give up.
TEST(HermitePcurve, KeepsPiecesFromImagesPinnedToARim) {
    const Surface cylinder = rational_cylinder();
    constexpr double goal = 1e-10;
    for (const double past : {3e-10, 1e-8}) {
        SCOPED_TRACE(past);
        const TrimmedCurve edge = section_from_past_the_rim(past);
        ASSERT_NEAR(edge.curve.point_at(edge.interval.start.value).z, 1.0 + past, 1e-15);
        const double breaks[] = {0.0, 1.0};
        const auto fit = hermite_pcurve(cylinder, edge, breaks, goal, 4096);
        ASSERT_TRUE(fit.has_value()) << fit.error().message();
        ASSERT_TRUE(fit->has_value());
        EXPECT_LE(largest_miss(cylinder, edge, (*fit)->pcurve), past + 4 * goal);
        // The pcurve starts on the rim, at the foot of the edge's start there.
        const auto first = (*fit)->pcurve.point_at(0.0);
        EXPECT_NEAR(cylinder.point_at(first.x, first.y).z, 1.0, 1e-15);
        EXPECT_NEAR((*fit)->deviation, past, 4 * goal);
    }
}

// An edge a little off its support is followed along its image; the
// deviation says how far the edge lies from it.
TEST(HermitePcurve, ReportsTheEdgesOwnDistanceFromTheSupport) {
    const Sphere sphere{Frame::xyz(), 1.0};
    const double off = 3e-6;
    const TrimmedCurve edge = circle_on({0.3, 0, 0}, {0, 0, 1}, {1, 0, 0}, std::sqrt(0.91) + off);
    const double breaks[] = {0.0, 1.0};
    const auto fit = hermite_pcurve(sphere, edge, breaks, 1e-10, 4096);
    ASSERT_TRUE(fit.has_value());
    ASSERT_TRUE(fit->has_value());
    // The circle's radial offset is off the sphere by off * sqrt(0.91) along
    // the normal, to first order.
    EXPECT_NEAR((*fit)->deviation, off * std::sqrt(0.91), 1e-8);
}

// An image through a pole jumps along the collapsed row there: the samples
// on the row take the u of the image they are followed from, and the
// pieces round the jump hug the pole, taken as they lie. A meridian arc
// over the pole and a small circle through it are followed within 1e-8 of
// the pole and within the goal away from it.
TEST(HermitePcurve, FollowsImagesThroughAPole) {
    const Sphere sphere{Frame::xyz(), 1.0};
    const Vector3 tilted = Vector3{1, 0, 1} / std::sqrt(2.0);
    struct Row {
        const char* name;
        TrimmedCurve edge;
    };
    const Row rows[] = {
        {"meridian arc over the pole", circle_on({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0.2, 3.0)},
        {"small circle through the pole", circle_on({0.5, 0, 0.5}, {0, 1, 0}, tilted, std::sqrt(0.5))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double breaks[] = {0.0, 1.0};
        const auto fit = hermite_pcurve(sphere, row.edge, breaks, 1e-10, 4096);
        ASSERT_TRUE(fit.has_value());
        ASSERT_TRUE(fit->has_value());
        EXPECT_LE(largest_miss(sphere, row.edge, (*fit)->pcurve), 1e-8);
        for (const double s : {0.0, 0.125, 1.0}) {
            const auto uv = (*fit)->pcurve.point_at(s);
            const Point3 on_edge = row.edge.curve.point_at(row.edge.interval.at(geometry::NormalizedParam{s}).value);
            EXPECT_LE(distance(sphere.point_at(uv.x, uv.y), on_edge), 4e-10);
        }
    }
}

// The ball of radius 0.3 about (1e-9, 2, 1), poles along z, in the corner
// of the sides x = 0 and y = 2: the sides' sections meet at vertices
// (0, 2, 1 -+ 0.3), 1e-9 across x = 0 off the poles, where the inversion
// puts every point at u = 0. An edge that starts or ends there is laid to
// the vertex's own u (pi) at either end, so that the uses meeting there
// meet in the chart: the side x = 0's arc down to the vertex swings round
// to pi in its last stretch, and the side y = 2's half circle through both
// poles, from vertex to vertex, returns to the u it started from.
TEST(HermitePcurve, EndsAtTheOwnPlaceOfAVertexBesideAPole) {
    const Sphere ball{Frame::from_xy({1e-9, 2, 1}, {1, 0, 0}, {0, 1, 0}), 0.3};
    const double beyond = std::asin(1e-9 / 0.3);
    struct Row {
        const char* name;
        TrimmedCurve edge;
        bool from_a_vertex;
    };
    const Row rows[] = {
        {"arc of the side x = 0 down to a vertex",
         circle_on({0, 2, 1}, {0, -1, 0}, {1, 0, 0}, std::sqrt(0.09 - 1e-18), 0.0, pi / 2), false},
        {"half circle of the side y = 2 from vertex to vertex",
         circle_on({1e-9, 2, 1}, {-1, 0, 0}, {0, 1, 0}, 0.3, pi / 2 - beyond, 3 * pi / 2 + beyond), true},
        {"the same half circle the other way",
         circle_on({1e-9, 2, 1}, {-1, 0, 0}, {0, -1, 0}, 0.3, pi / 2 - beyond, 3 * pi / 2 + beyond), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double breaks[] = {0.0, 1.0};
        const auto fit = hermite_pcurve(ball, row.edge, breaks, 1e-10, 4096);
        ASSERT_TRUE(fit.has_value());
        ASSERT_TRUE(fit->has_value());
        EXPECT_LE(largest_miss(ball, row.edge, (*fit)->pcurve), 1e-8);
        const auto end = (*fit)->pcurve.point_at(1.0);
        EXPECT_NEAR(std::remainder(end.x - pi, 2 * pi), 0.0, 1e-6) << "ends at u = " << end.x;
        if (!row.from_a_vertex) continue;
        const auto start = (*fit)->pcurve.point_at(0.0);
        EXPECT_NEAR(end.x, start.x, 1e-6);
    }
}

}  // namespace
}  // namespace vorel::exchange::step::convert
