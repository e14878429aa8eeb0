/*
 * Checks how 3D curves are projected into the 2D coordinates of a plane's frame as pcurves.
 * curve_pcurve handles one trimmed curve, planar_nurbs_pcurve takes raw NURBS data, and
 * profile_pcurves maps a whole profile into a table keyed by dart. The height above the plane is
 * dropped, while the native parameter and its interval are kept, so a pcurve and its curve can be
 * evaluated at the same parameter. One edge that cannot be mapped fails the whole profile.
 */
#include "builders/profiles/planar_pcurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/profiles/polyline.h"
#include "builders/profiles/profile_from_edges.h"
#include "model/views/edge.h"

namespace vorel::builders::profiles {
namespace {

using fixtures::EditSession;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Curve;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;
namespace dim2 = geometry::dim2;
namespace dim3 = geometry::dim3;
using dim3::nurbs::HPoint;
using dim3::nurbs::KnotVector;

constexpr double pi = std::numbers::pi;

// `start` and `end` are native parameters of the curve, not fractions of its length.
TrimmedCurve trimmed(Curve curve, double start, double end) { return {std::move(curve), {{start}, {end}}}; }

dim3::nurbs::NurbsCurve rational_arc() {
    // The coordinates are homogeneous, already multiplied by the weight: the middle point with
    // weight 0.5 stands at (0, 2, 0).
    auto polygon = dim3::nurbs::ControlPolygon::from_homogeneous({{2, 0, 0, 1}, {0, 1, 0, 0.5}, {-2, 0, 0, 1}});
    return *dim3::nurbs::NurbsCurve::create(2, std::move(*polygon), *KnotVector::create({0, 0, 0, 1, 1, 1}));
}

TEST(CurvePcurve, MapsEachKindOntoTheWorldPlane) {
    struct Case {
        const char* name;
        TrimmedCurve curve;
        dim2::Curve2 expected;
    };
    // Both frames share the origin and x direction. Turning z over flips the y direction, so the
    // circle runs the other way seen from above.
    const Frame upright{{0, 0, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const Frame upside_down{{0, 0, 3}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    // A 2D circle stores both axes, so the sense of turning is kept in the second one: (-1, 0) for
    // counter-clockwise and (1, 0) for clockwise. The line along the normal shrinks to a point and
    // gets length 0 with the direction (1, 0), as it has none of its own in the plane.
    const std::vector<Case> cases{
        {"segment", trimmed(dim3::Line{{{1, 2, 5}, {0.6, 0.8, 0}}, 5.0}, 0, 1), dim2::Line2{{1, 2}, {0.6, 0.8}, 5.0}},
        {"line along the normal", trimmed(dim3::Line{{{1, 2, 5}, {0, 0, 1}}, 2.0}, 0, 1),
         dim2::Line2{{1, 2}, {1, 0}, 0.0}},
        {"counter-clockwise circle", trimmed(dim3::Circle{{upright}, 1.0}, 0.5, 2.0),
         dim2::Circle2{{0, 0}, {0, 1}, {-1, 0}, 1.0}},
        {"clockwise circle", trimmed(dim3::Circle{{upside_down}, 1.0}, 0.5, 2.0),
         dim2::Circle2{{0, 0}, {0, 1}, {1, 0}, 1.0}},
        {"clockwise ellipse", trimmed(dim3::Ellipse{upside_down, 3.0, 2.0}, 0, 2 * pi),
         dim2::Ellipse2{{0, 0}, {0, 1}, {1, 0}, 3.0, 2.0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto pcurve = curve_pcurve(row.curve, Frame::xyz());
        ASSERT_TRUE(pcurve.has_value());
        EXPECT_EQ(pcurve->curve, row.expected);
        // The interval is passed on unchanged, including one such as 0.5 to 2 that covers just
        // part of the circle.
        EXPECT_EQ(pcurve->interval, row.curve.interval);
    }
}

TEST(CurvePcurve, KeepsTheNativeParameterOnATiltedPlane) {
    // A plane through (1, 2, 3) with normal (1, 1, 1) / sqrt(3), and curves in
    // a plane parallel to it, 0.5 above.
    const auto frame = Frame::from_xz({1, 2, 3}, Vector3{1, -1, 0}, Vector3{1, 1, 1});
    const Point3 above = frame.origin + 0.5 * frame.z_dir;
    // The z direction is opposite to the plane's, which makes the curves turn clockwise in its
    // coordinates, and the x direction is turned away from the plane's own.
    const auto turned = Frame::from_xz(above, frame.x_dir + frame.y_dir, -1.0 * frame.z_dir);
    auto arc = rational_arc();
    std::vector<HPoint> lifted;
    for (const auto& p : arc.control_points()) {
        // The points are moved in Cartesian form and given their old weights again. Moving the
        // control points of a rational curve this way moves the whole curve, which would not hold
        // for the weighted coordinates.
        lifted.push_back(HPoint::from_cartesian(frame.point_at(p.cartesian().to_vector()) + 0.5 * frame.z_dir, p.w));
    }
    const auto tilted_arc = *dim3::nurbs::NurbsCurve::create(2, *dim3::nurbs::ControlPolygon::from_homogeneous(lifted),
                                                             arc.knots());
    // The intervals do not start at 0 and some go below it, so a pcurve that started its parameter
    // anew would miss the sampled points.
    const std::vector<std::pair<const char*, TrimmedCurve>> cases{
        {"line", trimmed(dim3::Line{{above, frame.x_dir}, 2.0}, -1, 3)},
        {"circle turning clockwise", trimmed(dim3::Circle{{turned}, 1.5}, 1, 4)},
        {"ellipse turning clockwise", trimmed(dim3::Ellipse{turned, 2.0, 0.5}, -2, 1)},
        {"rational arc", trimmed(tilted_arc, 0.2, 0.9)},
    };
    for (const auto& [name, curve] : cases) {
        SCOPED_TRACE(name);
        const auto pcurve = curve_pcurve(curve, frame);
        ASSERT_TRUE(pcurve.has_value());
        for (double s : {0.0, 0.3, 0.7, 1.0}) {
            // The expected point takes another route: the curve is evaluated in space and the
            // result is expressed in the frame, with its z of 0.5 left out. Here s runs from 0 to
            // 1 over the interval, so for the line s = 1 is the parameter 3.
            const Vector3 local = frame.coordinates_of(curve.curve.point_at(curve.interval.at({s}).value));
            const Point2 expected{local.x, local.y};
            const Point2 got = pcurve->point_at(s);
            EXPECT_NEAR(got.x, expected.x, 1e-12);
            EXPECT_NEAR(got.y, expected.y, 1e-12);
        }
    }
}

TEST(CurvePcurve, KeepsTheWeightsOfARationalCurve) {
    const auto pcurve = curve_pcurve(trimmed(rational_arc(), 0, 1), Frame::xyz());
    ASSERT_TRUE(pcurve.has_value());
    const auto* nurbs = pcurve->curve.get_if<dim2::NurbsCurve2>();
    ASSERT_NE(nurbs, nullptr);
    // Only z is dropped from the homogeneous point (0, 1, 0, 0.5). The weight and the weighted x
    // and y stay as they were.
    EXPECT_EQ(nurbs->control_points()[1], (dim3::nurbs::HPoint2{0, 1, 0.5}));
    EXPECT_EQ(nurbs->knots(), rational_arc().knots());
    EXPECT_EQ(nurbs->degree(), 2u);
    // The curve was built from control points rather than fitted through points, so it has no
    // interpolation parameters.
    EXPECT_TRUE(nurbs->interpolation_parameters().empty());
}

TEST(CurvePcurve, RefusesHelicesAndMalformedNurbsData) {
    const auto helix = curve_pcurve(trimmed(dim3::Helix{Frame::xyz(), 1.0, 2.0}, 0, 1), Frame::xyz());
    ASSERT_FALSE(helix.has_value());
    // The refusal names the kind of curve that has no planar form here.
    EXPECT_EQ(helix.error(), NurbsError(NurbsError::UnsupportedCurveRepresentation{"Helix"}));

    const std::vector<HPoint> points{{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}};
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots, and this vector has 5.
    const auto short_knots = *KnotVector::create({0, 0, 0, 1, 1});
    EXPECT_EQ(planar_nurbs_pcurve(2, points, short_knots, Frame::xyz()).error(),
              NurbsError(NurbsError::KnotCountMismatch{6, 5}));
    // The knot count would not fit an empty polygon either, so this shows that emptiness is
    // reported first.
    EXPECT_EQ(planar_nurbs_pcurve(2, {}, short_knots, Frame::xyz()).error(),
              NurbsError(NurbsError::EmptyControlPolygon{}));
}

TEST(ProfilePcurves, OnePcurvePerEdgeUnderTheWalksDart) {
    EditSession session;
    // The last point repeats the first and closes the triangle, so there are 3 edges for 4 points
    // and points[i + 1] stays in range.
    const std::vector<Point3> points{{0, 0, 2}, {3, 0, 2}, {3, 4, 2}, {0, 0, 2}};
    const auto profile = add_polyline_edit(session.edit(), points);
    ASSERT_TRUE(profile.has_value());
    const model::views::Profile view(session.model(), session.model().profiles().get(*profile)->dart);
    const auto pcurves = profile_pcurves(view, Frame::xyz());
    ASSERT_TRUE(pcurves.has_value());
    const auto edges = view.edges();
    ASSERT_EQ(pcurves->size(), edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        SCOPED_TRACE(i);
        // The table is keyed by the dart each edge has in the walk of the profile, so a lookup has
        // to use the same view.
        const auto found = pcurves->find(edges[i].core().dart());
        ASSERT_NE(found, pcurves->end());
        EXPECT_EQ(found->second.point_at(0.0), (Point2{points[i].x, points[i].y}));
        const Point2 end = found->second.point_at(1.0);
        // The start is compared exactly. The end is reached through a direction and a length, so
        // rounding is allowed for.
        EXPECT_NEAR(end.x, points[i + 1].x, 1e-12);
        EXPECT_NEAR(end.y, points[i + 1].y, 1e-12);
    }
    session.commit_and_expect_cells({3, 3, 1, 1});
}

TEST(ProfilePcurves, AHelixEdgeFailsTheWholeProfile) {
    EditSession session;
    const dim3::Helix helix{Frame::xyz(), 1.0, 1.0};
    // The line ends at (1, 0, 0), where the helix starts, so the two edges form a valid profile
    // and the failure can come only from the projection.
    const auto line = fixtures::free_edge(session.edit(), {2, 0, 0}, {1, 0, 0});
    const auto spiral = fixtures::free_edge(session.edit(), {1, 0, 0}, helix.point_at(pi / 2), helix);
    const std::vector<topology::EdgeKey> edges{line, spiral};
    const auto profile = add_profile_from_edges_edit(session.edit(), edges);
    ASSERT_TRUE(profile.has_value());
    const model::views::Profile view(session.model(), session.model().profiles().get(*profile)->dart);
    const auto pcurves = profile_pcurves(view, Frame::xyz());
    ASSERT_FALSE(pcurves.has_value());
    // The NurbsError of the single curve arrives wrapped in a PolylineError, and the line that
    // could be mapped is not returned.
    EXPECT_EQ(pcurves.error(),
              PolylineError(PolylineError::Nurbs{NurbsError::UnsupportedCurveRepresentation{"Helix"}}));
}

}  // namespace
}  // namespace vorel::builders::profiles
