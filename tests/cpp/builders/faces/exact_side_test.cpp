#include "builders/faces/exact_side.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/annulus.h"
#include "builders/faces/circle.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/frame.h"
#include "model/views/face.h"
#include "model/views/registered_shapes.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using geometry::Point2;
using geometry::dim3::Frame;

// A point at `radius` from the origin at `angle` (rad): the plane of the
// unit frame takes (x, y) as its (u, v).
Point2 polar(double radius, double angle) { return {radius * std::cos(angle), radius * std::sin(angle)}; }

struct SideRow {
    const char* name;
    Point2 point;
    std::optional<bool> inside;
};

void expect_sides(const model::Model& model, topology::FaceKey face, const std::vector<SideRow>& rows) {
    const auto domain = model::views::FaceTrimDomain::create(model::views::Face(model, face, false), 1e-9);
    ASSERT_TRUE(domain.has_value()) << domain.error().display();
    // The polylines stray from the circles by far more than the points
    // below lie from them.
    ASSERT_GT(domain->polyline_deviation(), 1e-5);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_inside_by_exact_crossings(*domain, row.point), row.inside);
    }
}

// Points a micrometre off the circles, which a polyline sampled at 1e-4 of
// the chart cannot place, take the side of the exact circles.
TEST(IsInsideByExactCrossings, PlacesPointsNextToCircularBoundariesByTheCircles) {
    {
        EditSession session;
        const auto disc = add_circle_edit(session.edit(), Frame::xyz(), 1.0);
        ASSERT_TRUE(disc.has_value());
        session.commit_and_expect_cells({1, 1, 1, 1});
        expect_sides(session.model(), *disc,
                     {
                         {"centre", {0, 0}, true},
                         {"just inside the circle", polar(1 - 1e-6, 0.3), true},
                         {"just inside the circle, elsewhere", polar(1 - 1e-6, 2.2), true},
                         {"just outside the circle", polar(1 + 1e-6, 0.3), false},
                         {"far outside", {3, -2}, false},
                         {"on the circle", polar(1, 1.1), std::nullopt},
                     });
    }
    {
        EditSession session;
        const auto ring = add_annulus_edit(session.edit(), Frame::xyz(), 2.0, 1.0);
        ASSERT_TRUE(ring.has_value());
        session.commit_and_expect_cells({2, 3, 1, 1});
        expect_sides(session.model(), *ring,
                     {
                         {"between the circles", polar(1.5, 0.7), true},
                         {"in the hole, next to its circle", polar(1 - 1e-6, 0.3), false},
                         {"in the ring, next to the hole", polar(1 + 1e-6, 0.3), true},
                         {"in the ring, next to the rim", polar(2 - 1e-6, 4.0), true},
                         {"outside, next to the rim", polar(2 + 1e-6, 4.0), false},
                         {"at the centre of the hole", {0, 0}, false},
                     });
    }
}

// The unit cylinder's side between the circle v = 0 and a top loop whose
// pcurve, a quadratic NURBS once round from u = 2 pi back to 0, swings
// between v = 0.6 and v = 1.4 through `top`, its control points.
struct WavyBand {
    model::Model model;
    topology::FaceKey face;
};

WavyBand wavy_band(const std::vector<Point2>& top) {
    namespace shapes = model::views::fixtures;
    using topology::Dart;
    const geometry::dim3::Cylinder cylinder{Frame::xyz(), 1.0};
    WavyBand band{shapes::model_of(shapes::cylinder_band_map()), {}};
    auto& model = band.model;
    (void)model.edit_vertices().insert({Dart{0}, {1, 0, 0}, {}});
    (void)model.edit_vertices().insert({Dart{2}, cylinder.point_at(top.front().x, top.front().y), {}});
    const auto circle_at = [](double z) {
        return geometry::dim3::Circle{geometry::dim3::Plane::create({0, 0, z}, {1, 0, 0}, {0, 0, 1}), 1.0};
    };
    (void)model.edit_edges().insert({Dart{0}, circle_at(0.0), {}});
    (void)model.edit_edges().insert({Dart{3}, circle_at(1.0), {}});
    auto polygon = geometry::dim2::ControlPolygon2::from_cartesian(top, std::vector<double>(top.size(), 1.0));
    auto knots = geometry::dim3::nurbs::KnotVector::create({0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1});
    const auto wave = geometry::dim2::NurbsCurve2::create(2, std::move(polygon).value(), std::move(knots).value());
    EXPECT_TRUE(wave.has_value());
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, shapes::chart_segment({0, 0}, {shapes::full_turn, 0}));
    pcurves.emplace(Dart{2}, geometry::dim2::TrimmedCurve2{*wave, {{0.0}, {1.0}}});
    band.face = model.edit_faces().insert(
        topology::FaceAttr::with_loops(cylinder,
                                       {topology::LoopDefinition::wrapping(Dart{0}, geometry::dim2::Axis2::U),
                                        topology::LoopDefinition::wrapping(Dart{2}, geometry::dim2::Axis2::U)},
                                       std::move(pcurves)));
    model.edit_embedding().cells[1].emplace(Dart{4}, topology::embedding::EntityOwner::face(band.face));
    return band;
}

// On a chart that wraps in u the rays run along v: points a micrometre
// under and over the wavy top, in every image a turn apart, take the sides
// of the exact pcurve, which its polyline, sampled at 1e-4 of the chart,
// cannot place.
TEST(IsInsideByExactCrossings, PlacesPointsNextToACurvedLoopOnAWrappingChart) {
    constexpr double turn = 2.0 * std::numbers::pi;
    const auto band = wavy_band({{turn, 1.0}, {0.75 * turn, 1.4}, {0.5 * turn, 1.0}, {0.25 * turn, 0.6}, {0.0, 1.0}});
    const auto domain = model::views::FaceTrimDomain::create(model::views::Face(band.model, band.face, false), 1e-9);
    ASSERT_TRUE(domain.has_value()) << domain.error().display();
    ASSERT_GT(domain->polyline_deviation(), 1e-5);
    const auto& pieces = domain->domain().loops.front().curves;
    const auto top = std::ranges::find_if(pieces, [](const model::views::UnwrappedFaceDomainCurve& piece) {
        return piece.pcurve.curve.is<geometry::dim2::NurbsCurve2>();
    });
    ASSERT_NE(top, pieces.end());
    for (const double s : {0.1, 0.37, 0.5, 0.81}) {
        const Point2 on = top->chart_point(s);
        for (const double shift : {0.0, turn, -turn}) {
            SCOPED_TRACE("at " + std::to_string(s) + " moved by " + std::to_string(shift));
            EXPECT_EQ(is_inside_by_exact_crossings(*domain, {on.x + shift, on.y - 1e-6}), true);
            EXPECT_EQ(is_inside_by_exact_crossings(*domain, {on.x + shift, on.y + 1e-6}), false);
            EXPECT_TRUE(is_inside_trim(*domain, {on.x + shift, on.y - 1e-6}));
            EXPECT_FALSE(is_inside_trim(*domain, {on.x + shift, on.y + 1e-6}));
        }
    }
    EXPECT_EQ(is_inside_by_exact_crossings(*domain, {1.0, 0.3}), true);
    EXPECT_EQ(is_inside_by_exact_crossings(*domain, {1.0, -0.3}), false);
    EXPECT_EQ(is_inside_by_exact_crossings(*domain, {1.0, 2.0}), false);
}

}  // namespace
}  // namespace vorel::builders::faces
