/*
 * Checks tensor-product surfaces against closed-form shapes, finite differences and a brute-force
 * search. Fixtures or small local nets supply the surfaces; a test then evaluates, edits, splits
 * or moves one and compares points at the same parameters, often through the helpers at the top.
 * Point lists run along u first, so the point with indices i and j sits at i + j * nu. Broken
 * input has fixed outcomes too: evaluation answers NaN, edits return an error, and a refused edit
 * leaves the surface as it was.
 */
#include "geometry/dim3/nurbs/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim3/nurbs/bezier_surface.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "geometry/rigid.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

using namespace fixtures;

// NaN is unequal to itself, so results are tested with isnan and never with an equality check.
const double nan = std::numeric_limits<double>::quiet_NaN();

// A NaN coordinate fails here, because its difference is not within any tolerance. The checks are
// not fatal, so one call can report several wrong coordinates.
void expect_near(const Point3& actual, const Point3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expect_near(const Vector3& actual, const Vector3& expected, double tolerance) {
    expect_near(Point3::from_vector(actual), Point3::from_vector(expected), tolerance);
}

// Every point of `actual` on an 11 x 11 grid over its domain is the point of
// `expected` at the same parameters.
void expect_same_shape(const NurbsSurface& actual, const NurbsSurface& expected, double tolerance = 1e-12) {
    // The grid comes from the domain of `actual`, which may be just a part of the domain of
    // `expected`. The test of Bezier patches against their parent depends on this.
    const auto [u0, u1] = actual.domain_u();
    const auto [v0, v1] = actual.domain_v();
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; ++j) {
            const double u = u0 + (u1 - u0) * i / 10.0;
            const double v = v0 + (v1 - v0) * j / 10.0;
            SCOPED_TRACE(testing::Message() << "at (" << u << ", " << v << ")");
            expect_near(actual.point_at(u, v), expected.point_at(u, v), tolerance);
        }
    }
}

std::vector<double> knot_values(const KnotVector& knots) { return {knots.begin(), knots.end()}; }

// Collects the points with u-index i in order of v. An edge shared by two patches that are
// neighbours in u is such a column.
std::vector<HPoint> column(const ControlNet& net, std::size_t i) {
    std::vector<HPoint> points;
    for (std::size_t j = 0; j < net.nv(); ++j) points.push_back(net.at(i, j));
    return points;
}

// A net of nu x nv copies of one point.
ControlNet uniform_net(std::size_t nu, std::size_t nv, const Point3& point) {
    // With nu or nv equal to 0 both vectors are empty, and the result is still a net; the tests of
    // empty surfaces start from it.
    return *ControlNet::from_cartesian(std::vector<Point3>(nu * nv, point), std::vector<double>(nu * nv, 1.0), nu, nv);
}

TEST(NurbsSurface, CreateChecksTheKnotCountsUFirst) {
    struct Row {
        const char* name;
        Degree p;
        std::vector<double> knots_u;
        std::vector<double> knots_v;
        NurbsError error;
    };
    // The error holds the required count first and the given count second: degree 1 with two
    // points needs 1 + 2 + 1 = 4 knots. In the first row both directions are wrong, and the
    // reported 5 is the count of the u-knots.
    const Row table[] = {
        {"one knot too many in u, v wrong too", 1, {0, 0, 0.5, 1, 1}, {0, 1}, NurbsError::KnotCountMismatch{4, 5}},
        {"too few in v", 1, {0, 0, 1, 1}, {0, 0, 1}, NurbsError::KnotCountMismatch{4, 3}},
        // p + nu + 1 wraps to 1 in plain size arithmetic and would match a
        // single knot.
        {"degree that overflows the count",
         std::numeric_limits<std::size_t>::max(),
         {0},
         {0, 0, 1, 1},
         NurbsError::KnotCountMismatch{std::numeric_limits<std::size_t>::max(), 1}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto surface = NurbsSurface::create(row.p, 1, uniform_net(2, 2, {0, 0, 0}), knots(row.knots_u),
                                                  knots(row.knots_v));
        ASSERT_FALSE(surface.has_value());
        EXPECT_EQ(surface.error(), row.error);
    }
}

TEST(NurbsSurface, BilinearPatchInterpolatesAndClampsItsParameters) {
    const NurbsSurface s = bilinear();
    EXPECT_EQ(s.domain_u(), (std::pair{0.0, 1.0}));
    // At the centre the four corners weigh the same, so the point is their mean: x = 4/4, y = 6/4,
    // z = (0 + 1 + 2 - 1)/4.
    expect_near(s.point_at(0.5, 0.5), {1.0, 1.5, 0.5}, 1e-15);
    EXPECT_EQ(s.point_at(0, 0), (Point3{0, 0, 0}));
    EXPECT_EQ(s.point_at(1, 1), (Point3{2, 3, -1}));
    // Each parameter is clamped on its own: -1 becomes 0 and 2 becomes 1.
    EXPECT_EQ(s.point_at(-1, 2), s.point_at(0, 1));
    EXPECT_EQ(s.point_at(7, -3), s.point_at(1, 0));
    // The path that also computes derivatives must clamp in the same way as plain evaluation.
    EXPECT_EQ(s.point_and_derivative_at(-1, 2).point, s.point_at(0, 1));
}

TEST(NurbsSurface, RationalSurfaceEvaluatesExactly) {
    const NurbsSurface s = quarter_cylinder();
    for (double u : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        for (double v : {0.0, 0.3, 1.0}) {
            SCOPED_TRACE(testing::Message() << "at (" << u << ", " << v << ")");
            const Point3 p = s.point_at(u, v);
            // The radius holds along the whole arc only if the weighted sum is divided by the
            // summed weights. Without that division the points between the ends would leave the
            // circle.
            EXPECT_NEAR(std::hypot(p.x, p.y), cylinder_radius, 1e-14);
            // The weights are the same in both rows, so the height is linear in v and runs from 0
            // to 3.
            EXPECT_NEAR(p.z, 3 * v, 1e-14);
        }
    }
    // The control points and weights of the arc are symmetric, so u = 0.5 is its 45 degree point.
    expect_near(s.point_at(0.5, 0), {std::sqrt(2.0), std::sqrt(2.0), 0}, 1e-14);
}

TEST(NurbsSurface, DerivativesMatchFiniteDifferences) {
    for (const NurbsSurface& s : {quarter_cylinder(), wavy_bicubic()}) {
        // The parameters stay more than h away from the ends, where clamping would falsify the
        // difference. The knot 0.5 is included on purpose: a cubic is twice continuously
        // differentiable across a simple knot, so a central difference still works there.
        for (double u : {0.1, 0.37, 0.5, 0.81}) {
            for (double v : {0.13, 0.5, 0.77}) {
                SCOPED_TRACE(testing::Message() << "at (" << u << ", " << v << ")");
                const SurfaceDerivatives d = s.point_and_derivative_at(u, v);
                // For this step the truncation error is of the order h^2 = 1e-12 and rounding
                // contributes around 1e-10, both well below the tolerance 1e-7.
                const double h = 1e-6;
                const Vector3 fd_u = (s.point_at(u + h, v) - s.point_at(u - h, v)) / (2 * h);
                const Vector3 fd_v = (s.point_at(u, v + h) - s.point_at(u, v - h)) / (2 * h);
                expect_near(d.d_u, fd_u, 1e-7);
                expect_near(d.d_v, fd_v, 1e-7);
                expect_near(d.point, s.point_at(u, v), 1e-14);
            }
        }
    }
}

TEST(NurbsSurface, CylinderTangentsAreExact) {
    // The u tangent is horizontal and perpendicular to the radius; the v
    // tangent is the height of the patch.
    const SurfaceDerivatives d = quarter_cylinder().point_and_derivative_at(0.5, 0.5);
    // Subtracting the axis point at the same height leaves the horizontal direction from the z
    // axis to the surface.
    const Vector3 radial = (d.point - Point3{0, 0, d.point.z}).normalized();
    EXPECT_NEAR(dot(d.d_u, radial), 0.0, 1e-14);
    EXPECT_NEAR(d.d_u.z, 0.0, 1e-14);
    expect_near(d.d_v, {0, 0, 3}, 1e-14);
}

bool is_all_nan(const Vector3& v) { return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z); }

TEST(NurbsSurface, NanParameterGivesNanCoordinates) {
    const NurbsSurface s = wavy_bicubic();
    // Clamping must not turn a NaN into one of the domain ends, which would give a plausible but
    // meaningless point.
    EXPECT_TRUE(std::isnan(s.point_at(nan, 0.5).x));
    EXPECT_TRUE(std::isnan(s.point_and_derivative_at(0.5, nan).d_v.z));
}

TEST(NurbsSurface, NanParameterGivesNanAtEveryDegreeInEitherDirection) {
    // A degree-0 direction never reads its parameter in the basis, so a NaN
    // there must not fall through to a row of control points.
    for (Degree p = 0; p <= 3; ++p) {
        for (Degree q = 0; q <= 3; ++q) {
            SCOPED_TRACE(testing::Message() << "degrees " << p << " x " << q);
            // (p + 2) x (q + 2) points, each direction with the interior knot 0.5.
            std::vector<Point3> points;
            std::vector<double> weights;
            for (Degree j = 0; j < q + 2; ++j) {
                for (Degree i = 0; i < p + 2; ++i) {
                    points.push_back({static_cast<double>(i), static_cast<double>(j), static_cast<double>(i * j % 3)});
                    weights.push_back(1.0 + 0.5 * static_cast<double>((i + j) % 2));
                }
            }
            // Builds d + 1 zeros, the knot 0.5 and d + 1 ones, 2d + 3 entries in all, as d + 2
            // points require. Degree 0 gives {0, 0.5, 1}.
            auto knots_of_degree = [](Degree d) {
                std::vector<double> values(d + 1, 0.0);
                values.push_back(0.5);
                values.insert(values.end(), d + 1, 1.0);
                return values;
            };
            const NurbsSurface s = surface(p, q, points, weights, p + 2, q + 2, knots_of_degree(p), knots_of_degree(q));
            // The 0.25 on the other side is an ordinary parameter, so a NaN in one direction alone
            // must spoil the whole result, including both derivatives.
            for (const auto& [u, v] : {std::pair{nan, 0.25}, std::pair{0.25, nan}, std::pair{nan, nan}}) {
                SCOPED_TRACE(testing::Message() << "at (" << u << ", " << v << ")");
                EXPECT_TRUE(is_all_nan(s.point_at(u, v).to_vector()));
                const SurfaceDerivatives d = s.point_and_derivative_at(u, v);
                EXPECT_TRUE(is_all_nan(d.point.to_vector()));
                EXPECT_TRUE(is_all_nan(d.d_u));
                EXPECT_TRUE(is_all_nan(d.d_v));
            }
            // Shows that the surface itself is sound at these degrees: a valid corner parameter
            // returns the first control point, so the NaN results above come from the parameter.
            EXPECT_EQ(s.point_at(0.0, 0.0), (Point3{0, 0, 0}));
        }
    }
}

TEST(NurbsSurface, EmptyNetEvaluatesToNanAndRefusesEdits) {
    // No point along u: knots_u [0, 1] has p + 0 + 1 = 2 entries.
    auto s = *NurbsSurface::create(1, 1, uniform_net(0, 3, {}), knots({0, 1}), knots({0, 0, 0.5, 1, 1}));
    // point_at returns a bare point and has no way to report an error, so NaN marks the missing
    // result.
    EXPECT_TRUE(std::isnan(s.point_at(0.5, 0.5).x));
    EXPECT_TRUE(std::isnan(s.point_and_derivative_at(0.5, 0.5).point.y));
    EXPECT_EQ(s.insert_knot_u(0.5).error(), NurbsError(NurbsError::EmptyControlPolygon{}));
    EXPECT_EQ(s.insert_knot_v(0.5).error(), NurbsError(NurbsError::EmptyControlPolygon{}));
    EXPECT_EQ(s.isocurve_v_parts(0.5).error(), NurbsError(NurbsError::EmptyControlPolygon{}));
    EXPECT_EQ(s.clamped().error(), NurbsError(NurbsError::EmptyControlPolygon{}));
    // Splitting is no failure here: a surface without points has no patches, and the answer is an
    // empty list.
    const auto spans = s.bezier_spans();
    ASSERT_TRUE(spans.has_value());
    EXPECT_TRUE(spans->empty());
    // The search still answers with a grid sample.
    const Point2 uv = s.closest_parameter({0, 0, 0});
    EXPECT_FALSE(std::isnan(uv.x));
}

TEST(NurbsSurface, TooFewPointsForTheDegreeEvaluateToNan) {
    // Cubic in u with 2 columns: the u-domain [k3, k2] is inverted.
    auto s = *NurbsSurface::create(3, 1, uniform_net(2, 2, {1, 1, 1}), knots({0, 0, 0, 0.5, 1, 1}),
                                   knots({0, 0, 1, 1}));
    EXPECT_TRUE(std::isnan(s.point_at(0.2, 0.5).z));
    // The isocurve in parts still succeeds, but its control points carry the NaN. Callers cannot
    // take has_value() as proof of usable points.
    EXPECT_TRUE(s.isocurve_u_parts(0.2).has_value());
    EXPECT_TRUE(std::isnan(s.isocurve_u_parts(0.2)->control_points[0].x));
    // Insertion has no valid interval to clamp the knot into and reports that, unlike evaluation.
    EXPECT_TRUE(s.insert_knot_u(0.2).error().is<NurbsError::DegenerateInterval>());
}

TEST(NurbsSurface, IsocurvesFollowTheSurface) {
    const NurbsSurface s = wavy_bicubic();
    for (double fixed : {0.0, 0.3, 0.5, 0.64, 1.0}) {
        SCOPED_TRACE(testing::Message() << "fixed parameter " << fixed);
        // The letter in the name is the fixed parameter: isocurve_u_parts holds u and runs along
        // v, so it has the v-knots and one control point for each of the 4 rows.
        const auto along_v = s.isocurve_u_parts(fixed);
        const auto along_u = s.isocurve_v_parts(fixed);
        ASSERT_TRUE(along_v.has_value());
        ASSERT_TRUE(along_u.has_value());
        EXPECT_EQ(along_v->degree, 3u);
        EXPECT_EQ(along_v->knots, s.knots_v());
        EXPECT_EQ(along_v->control_points.size(), 4u);
        EXPECT_EQ(along_u->knots, s.knots_u());
        EXPECT_EQ(along_u->control_points.size(), 5u);
        for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
            // The isocurve is evaluated with its own degree, knots and points, so the agreement
            // covers the parts as a complete curve and not merely the fixed parameter.
            expect_near(curve_point(*along_v, t), s.point_at(fixed, t), 1e-13);
            expect_near(curve_point(*along_u, t), s.point_at(t, fixed), 1e-13);
        }
    }
}

// The same agreement as for the parts, now through finished curve objects and their own
// evaluation, and also for fixed parameters outside the domain.
TEST(NurbsSurface, IsocurveCurvesEvaluateLikeTheSurface) {
    struct Row {
        const char* name;
        NurbsSurface surface;
    };
    const Row table[] = {{"rational bicubic", wavy_bicubic()}, {"quarter cylinder", quarter_cylinder()}};
    for (const Row& row : table) {
        const NurbsSurface& s = row.surface;
        // -0.5 and 1.5 lie outside both domains and are clamped into them.
        for (double fixed : {-0.5, 0.0, 0.3, 0.5, 0.77, 1.0, 1.5}) {
            SCOPED_TRACE(testing::Message() << row.name << " at the fixed parameter " << fixed);
            const auto along_v = s.isocurve_u(fixed);
            const auto along_u = s.isocurve_v(fixed);
            ASSERT_TRUE(along_v.has_value());
            ASSERT_TRUE(along_u.has_value());
            EXPECT_EQ(along_v->degree(), s.degree_v());
            EXPECT_EQ(along_v->knots(), s.knots_v());
            EXPECT_EQ(along_u->degree(), s.degree_u());
            EXPECT_EQ(along_u->knots(), s.knots_u());
            for (double t : {0.0, 0.2, 0.5, 0.61, 1.0}) {
                expect_near(along_v->point_at(t), s.point_at(fixed, t), 1e-13);
                expect_near(along_u->point_at(t), s.point_at(t, fixed), 1e-13);
            }
        }
    }
    // The cylinder's isocurve along u is its exact rational arc.
    const auto arc = quarter_cylinder().isocurve_v(0.4);
    ASSERT_TRUE(arc.has_value());
    for (double t : {0.1, 0.35, 0.8}) {
        const Point3 p = arc->point_at(t);
        EXPECT_NEAR(std::hypot(p.x, p.y), cylinder_radius, 1e-14);
        EXPECT_NEAR(p.z, 1.2, 1e-14);
    }
}

TEST(NurbsSurface, IsocurvesOfAnEmptyDirectionFail) {
    // isocurve_v runs along u, the direction without points, so the curve would have no control
    // point.
    auto s = *NurbsSurface::create(1, 1, uniform_net(0, 3, {}), knots({0, 1}), knots({0, 0, 0.5, 1, 1}));
    EXPECT_EQ(s.isocurve_v(0.5).error(), NurbsError(NurbsError::EmptyControlPolygon{}));
    // No row: the curve along v has no point.
    auto t = *NurbsSurface::create(1, 1, uniform_net(3, 0, {}), knots({0, 0, 0.5, 1, 1}), knots({0, 1}));
    EXPECT_EQ(t.isocurve_u(0.5).error(), NurbsError(NurbsError::EmptyControlPolygon{}));
}

TEST(NurbsSurface, IsocurveAtTheDomainStartIsTheFirstColumn) {
    const NurbsSurface s = wavy_bicubic();
    // The parameter -5 is clamped to 0. With clamped knots the first basis function is 1 there and
    // the others are 0, so the curve must equal the first column exactly, weights included.
    const auto curve = s.isocurve_u_parts(-5.0);
    ASSERT_TRUE(curve.has_value());
    const auto points = curve->control_points.points();
    EXPECT_EQ(std::vector<HPoint>(points.begin(), points.end()), column(s.control_points(), 0));
}

TEST(NurbsSurface, InsertKnotKeepsTheShapeInBothDirections) {
    const NurbsSurface original = wavy_bicubic();
    NurbsSurface s = original;
    // The multiplicity of 0.5 rises from 1 to 2 and the net gains one column, while the number of
    // rows stays at 4.
    ASSERT_TRUE(s.insert_knot_u(0.5).has_value());
    EXPECT_EQ(s.knots_u(), knots({0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}));
    EXPECT_EQ(s.control_points().nu(), 6u);
    EXPECT_EQ(s.control_points().nv(), 4u);
    expect_same_shape(s, original);

    // Works on the surface already refined in u and is again compared with the untouched original,
    // so both insertions together must preserve the shape.
    ASSERT_TRUE(s.insert_knot_v(0.3).has_value());
    EXPECT_EQ(s.knots_v(), knots({0, 0, 0, 0, 0.3, 1, 1, 1, 1}));
    EXPECT_EQ(s.control_points().nu(), 6u);
    EXPECT_EQ(s.control_points().nv(), 5u);
    expect_same_shape(s, original);
}

TEST(NurbsSurface, InsertKnotClampsIntoTheDomainAndStopsAboveTheDegree) {
    // Cubic with uniform knots in u, domain [3, 4]: a parameter before the
    // domain inserts its start.
    const NurbsSurface uniform = surface(3, 1, std::vector<Point3>(8, Point3{1, 0, 0}), std::vector<double>(8, 1.0), 4,
                                         2, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 1, 1});
    NurbsSurface s = uniform;
    // The parameter -4 is clamped to 3, the start of the domain, where the knot then appears
    // twice. The net grows from 4 to 5 columns.
    ASSERT_TRUE(s.insert_knot_u(-4.0).has_value());
    EXPECT_EQ(knot_values(s.knots_u()), (std::vector<double>{0, 1, 2, 3, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s.control_points().nu(), 5u);
    expect_same_shape(s, uniform);

    // At a clamped end the multiplicity is already p + 1: nothing more goes in.
    NurbsSurface b = bilinear();
    // Degree 1 allows multiplicity 2, which both ends already have. The call reports success but
    // changes nothing, so callers must not assume that a successful insertion adds a knot. The 7.0
    // below is clamped to 1 first.
    ASSERT_TRUE(b.insert_knot_u(0.0).has_value());
    ASSERT_TRUE(b.insert_knot_v(7.0).has_value());
    EXPECT_EQ(b, bilinear());
}

TEST(NurbsSurface, InsertKnotRejectsNanAndLeavesTheSurface) {
    NurbsSurface s = wavy_bicubic();
    // A NaN cannot be clamped, so it is refused, and the error carries the bounds of the v-domain.
    const auto error = s.insert_knot_v(nan);
    ASSERT_FALSE(error.has_value());
    const auto* out_of_range = error.error().get_if<NurbsError::ParameterOutOfRange>();
    ASSERT_NE(out_of_range, nullptr);
    EXPECT_EQ(out_of_range->min, 0.0);
    EXPECT_EQ(out_of_range->max, 1.0);
    // A refused insertion must leave knots and points fully unchanged, so the caller can go on
    // using the surface.
    EXPECT_EQ(s, wavy_bicubic());
}

TEST(NurbsSurface, ClampedOfAClampedSurfaceIsACopy) {
    const auto clamped = wavy_bicubic().clamped();
    ASSERT_TRUE(clamped.has_value());
    // Both ends already have full multiplicity, so there is nothing to insert. Exact equality
    // rules out a recomputation that adds rounding errors.
    EXPECT_EQ(*clamped, wavy_bicubic());
}

TEST(NurbsSurface, ClampedCutsUniformKnotsToTheDomain) {
    std::vector<Point3> points;
    for (std::size_t j = 0; j < 5; ++j) {
        for (std::size_t i = 0; i < 4; ++i) {
            points.push_back({static_cast<double>(i), static_cast<double>(j), std::cos(static_cast<double>(i * j))});
        }
    }
    // 20 weights for the 4 x 5 net, u running fastest. The uneven values make the test cover
    // rational points, where the cutting has to act on homogeneous coordinates.
    const std::vector<double> weights = {1, 2, 1, 1, 1, 0.5, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 2, 1};
    // Cubic uniform in u (domain [3, 4]); quadratic in v, clamped only at the start.
    const NurbsSurface s = surface(3, 2, points, weights, 4, 5, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 1, 2, 3, 4, 5});
    const auto clamped = s.clamped();
    ASSERT_TRUE(clamped.has_value());
    EXPECT_EQ(clamped->knots_u(), knots({3, 3, 3, 3, 4, 4, 4, 4}));
    EXPECT_EQ(clamped->knots_v(), knots({0, 0, 0, 1, 2, 3, 3, 3}));
    // The net keeps its size because the knot counts stay the same: 8 - 3 - 1 = 4 columns and 8 -
    // 2 - 1 = 5 rows. The points themselves move to fit the new end knots.
    EXPECT_EQ(clamped->control_points().nu(), 4u);
    EXPECT_EQ(clamped->control_points().nv(), 5u);
    EXPECT_EQ(clamped->domain_u(), s.domain_u());
    EXPECT_EQ(clamped->domain_v(), s.domain_v());
    // Clamping rewrites knots and points, but the parametrization over the domain has to stay the
    // same.
    expect_same_shape(*clamped, s);
}

TEST(NurbsSurface, BezierSpansSplitAtTheInteriorKnot) {
    std::vector<Point3> points;
    for (std::size_t j = 0; j < 4; ++j) {
        for (std::size_t i = 0; i < 5; ++i)
            points.push_back({static_cast<double>(i), static_cast<double>(j), 0.1 * i * j});
    }
    const NurbsSurface s = surface(3, 3, points, std::vector<double>(20, 1.0), 5, 4, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                                   {0, 0, 0, 0, 1, 1, 1, 1});
    const auto patches = s.bezier_spans();
    ASSERT_TRUE(patches.has_value());
    // The u-knots have two intervals of positive width, [0, 0.5] and [0.5, 1], and the v-knots
    // have one, which gives 2 x 1 patches.
    ASSERT_EQ(patches->size(), 2u);
    const BezierSurface& lower = (*patches)[0];
    const BezierSurface& upper = (*patches)[1];
    EXPECT_EQ(lower.domain_u(), (std::pair{0.0, 0.5}));
    EXPECT_EQ(upper.domain_u(), (std::pair{0.5, 1.0}));
    EXPECT_EQ(lower.domain_v(), (std::pair{0.0, 1.0}));
    for (const BezierSurface& patch : *patches) {
        // A cubic patch has 3 + 1 = 4 points in each direction, whatever the size of the parent
        // net.
        EXPECT_EQ(patch.control_points().nu(), 4u);
        EXPECT_EQ(patch.control_points().nv(), 4u);
    }
    // Neighbours must share their border points exactly, not just closely, so that no gap can open
    // between them.
    EXPECT_EQ(column(lower.control_points(), 3), column(upper.control_points(), 0));
    // Each patch is the parent over its own rectangle.
    for (const BezierSurface& patch : *patches) expect_same_shape(patch.as_nurbs(), s);
}

TEST(NurbsSurface, BezierSpansTileTheDomainURunningFastest) {
    NurbsSurface s = wavy_bicubic();
    // Adds a second interval in v, so that the order of the patches in both directions becomes
    // visible.
    ASSERT_TRUE(s.insert_knot_v(0.25).has_value());
    const auto patches = s.bezier_spans();
    ASSERT_TRUE(patches.has_value());
    // Indexed by patch, then by direction: entry 0 is the u-interval and entry 1 the v-interval.
    // Callers that find a patch by position rely on this order.
    const std::pair<double, double> expected[][2] = {{{0.0, 0.5}, {0.0, 0.25}},
                                                     {{0.5, 1.0}, {0.0, 0.25}},
                                                     {{0.0, 0.5}, {0.25, 1.0}},
                                                     {{0.5, 1.0}, {0.25, 1.0}}};
    ASSERT_EQ(patches->size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(testing::Message() << "patch " << k);
        const BezierSurface& patch = (*patches)[k];
        EXPECT_EQ(patch.domain_u(), expected[k][0]);
        EXPECT_EQ(patch.domain_v(), expected[k][1]);
        const auto [a, b] = patch.domain_u();
        const auto [c, d] = patch.domain_v();
        // Fractions of the patch's own rectangle: in patch 1, fu = 0.3 gives u = 0.5 + 0.5 * 0.3 =
        // 0.65. The values 0 and 1 test the borders as well.
        for (double fu : {0.0, 0.3, 1.0}) {
            for (double fv : {0.0, 0.6, 1.0}) {
                const double u = a + (b - a) * fu;
                const double v = c + (d - c) * fv;
                expect_near(patch.point_at(u, v), s.point_at(u, v), 1e-13);
            }
        }
    }
}

TEST(NurbsSurface, BezierSpansOfAZeroWidthDomainAreEmpty) {
    // Quadratic in u whose domain [k2, k3] is [1, 1].
    const NurbsSurface s = surface(2, 1, std::vector<Point3>(6, Point3{1, 2, 3}), std::vector<double>(6, 1.0), 3, 2,
                                   {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1});
    // The empty result below depends on this domain: it has a single parameter and therefore no
    // interval of positive width to cut a patch from. That counts as success, not as an error.
    EXPECT_EQ(s.domain_u(), (std::pair{1.0, 1.0}));
    const auto patches = s.bezier_spans();
    ASSERT_TRUE(patches.has_value());
    EXPECT_TRUE(patches->empty());
}

TEST(NurbsSurface, MovedCarriesEveryPointAndKeepsWeightsAndKnots) {
    // The axis direction has length 1, since (1 + 4 + 4)/9 = 1, and the axis misses the origin.
    // The motion therefore mixes rotation and translation, and losing either one would show.
    const Rigid motion = Rigid::rotation_about({{1, 0, -2}, Vector3{1, 2, 2} / 3.0}, 1.1)
                             .compose(Rigid::translation_by({-3, 0.5, 4}));
    for (const NurbsSurface& s : {quarter_cylinder(), wavy_bicubic()}) {
        const NurbsSurface moved = s.moved(motion);
        EXPECT_EQ(moved.knots_u(), s.knots_u());
        EXPECT_EQ(moved.knots_v(), s.knots_v());
        ASSERT_EQ(moved.control_points().nu(), s.control_points().nu());
        ASSERT_EQ(moved.control_points().nv(), s.control_points().nv());
        for (std::size_t k = 0; k < s.control_points().points().size(); ++k) {
            // A rigid motion acts on positions only, so the weights must come back bit for bit,
            // without a tolerance.
            EXPECT_EQ(moved.control_points().points()[k].w, s.control_points().points()[k].w);
        }
        for (const double u : {0.0, 0.3, 0.8}) {
            for (const double v : {0.0, 0.6, 1.0}) {
                // Moving the control points and then evaluating must match evaluating and then
                // moving, which holds for rational surfaces because each point is a weighted mean
                // of control points.
                expect_near(moved.point_at(u, v), motion.apply(s.point_at(u, v)), 1e-12);
            }
        }
    }
    // The identity must not introduce even a rounding error.
    EXPECT_EQ(wavy_bicubic().moved(Rigid::identity()), wavy_bicubic());
}

TEST(NurbsSurface, MovedOfAnEmptyNetIsACopy) {
    const auto s = *NurbsSurface::create(1, 1, uniform_net(0, 3, {}), knots({0, 1}), knots({0, 0, 0.5, 1, 1}));
    // The translation is not the identity, but there is no point to carry, so the knots and the
    // empty net come back equal.
    EXPECT_EQ(s.moved(Rigid::translation_by({1, 2, 3})), s);
}

TEST(NurbsSurface, ClosestSampleCellsFollowTheNet) {
    struct Row {
        std::size_t points;
        std::size_t cells;
    };
    // The count is twice the number of points, held between 12 and 512: 6 points sit just at the
    // lower limit, 7 give 14, and 256 reach the upper limit. The largest size must give 512 too,
    // although twice that value does not fit the type.
    const Row table[] = {{0, 12},  {2, 12},    {6, 12},    {7, 14},
                         {20, 40}, {255, 510}, {256, 512}, {std::numeric_limits<std::size_t>::max(), 512}};
    for (const Row& row : table) {
        SCOPED_TRACE(testing::Message() << row.points << " points");
        EXPECT_EQ(closest_sample_cells(row.points), row.cells);
    }
}

TEST(NurbsSurface, ClosestSamplesKeepGridOrderOnTies) {
    // Every sample of a surface collapsed to one point is equally near: the
    // first four of the 13 x 13 grid in its order (u outer, v inner) win.
    const NurbsSurface s = surface(1, 1, std::vector<Point3>(4, Point3{1, 1, 1}), std::vector<double>(4, 1.0), 2, 2,
                                   {0, 0, 1, 1}, {0, 0, 1, 1});
    // Two points per direction give the minimum of 12 cells, so neighbouring samples are 1/12
    // apart. With equal distances only the scan order decides, which makes the result repeatable.
    const auto samples = s.closest_sample_parameters({5, 0, 0});
    EXPECT_EQ(samples[0], (Point2{0, 0}));
    EXPECT_EQ(samples[1], (Point2{0, 1.0 / 12}));
    EXPECT_EQ(samples[2], (Point2{0, 2.0 / 12}));
    EXPECT_EQ(samples[3], (Point2{0, 3.0 / 12}));
    // No refinement step can be taken (S_u = S_v = 0); no later candidate is
    // strictly nearer, so the first one stands.
    EXPECT_EQ(s.closest_parameter({5, 0, 0}), (Point2{0, 0}));
}

TEST(NurbsSurface, ClosestSamplesAreTheHeadOfAStableSortOfTheGrid) {
    const NurbsSurface s = wavy_bicubic();
    // 5 and 4 control points both give the minimum of 12 cells, so the reference grid has 13 x 13
    // = 169 samples.
    const std::size_t cells_u = closest_sample_cells(5);
    const std::size_t cells_v = closest_sample_cells(4);
    // One query above the surface, one below it, one level with the far corner in x and y, and one
    // well outside the net.
    const Point3 queries[] = {{2, 1.5, 3}, {0.5, 0.5, -2}, {4, 3.4, 0}, {-10, -10, 0}};
    for (const Point3& query : queries) {
        struct Record {
            double distance;
            Point2 uv;
        };
        std::vector<Record> grid;
        // The loops must run u outside and v inside, as the search does, because the stable sort
        // keeps this order among equal distances.
        for (std::size_t i = 0; i <= cells_u; ++i) {
            for (std::size_t j = 0; j <= cells_v; ++j) {
                const double u = static_cast<double>(i) / static_cast<double>(cells_u);
                const double v = static_cast<double>(j) / static_cast<double>(cells_v);
                grid.push_back({distance_squared(s.point_at(u, v), query), {u, v}});
            }
        }
        // A full sort is the plain reference for the search, which returns just the four nearest
        // samples. The total order also gives distances a defined rank where an ordinary
        // comparison would not.
        std::ranges::stable_sort(grid, [](const Record& a, const Record& b) {
            return support::total_cmp(a.distance, b.distance) < 0;
        });
        const auto samples = s.closest_sample_parameters(query);
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(samples[k], grid[k].uv);
    }
}

TEST(NurbsSurface, ClosestParameterFindsPointsOnTheSurface) {
    const NurbsSurface s = quarter_cylinder();
    for (double u : {0.0, 0.123, 0.5, 0.777, 1.0}) {
        for (double v : {0.0, 0.4, 1.0}) {
            SCOPED_TRACE(testing::Message() << "at (" << u << ", " << v << ")");
            // No two parameter pairs of the quarter cylinder give the same point, so the search
            // must recover the very parameters and not just some point at distance zero. The end
            // values 0 and 1 place the answer on the border of the domain.
            const Point2 uv = s.closest_parameter(s.point_at(u, v));
            EXPECT_NEAR(uv.x, u, 1e-9);
            EXPECT_NEAR(uv.y, v, 1e-9);
        }
    }
}

TEST(NurbsSurface, ClosestParameterOfAnOffsetPointIsItsFoot) {
    const NurbsSurface s = quarter_cylinder();
    // Radially just outside the cylinder: the foot lies on the same ray.
    // (Gauss-Newton leaves out the curvature term, so far from the surface
    // it converges only linearly.)
    const Point3 query{2.01 * std::cos(0.6), 2.01 * std::sin(0.6), 1.2};
    const Point2 uv = s.closest_parameter(query);
    const Point3 foot = s.point_at(uv.x, uv.y);
    // The foot keeps the angle 0.6 and the height 1.2 of the query; only the radius drops from
    // 2.01 to 2.
    expect_near(foot, {2 * std::cos(0.6), 2 * std::sin(0.6), 1.2}, 1e-9);
    // Beyond the v-domain: the foot is clamped onto the top edge.
    const Point2 above = s.closest_parameter({0, 2, 10});
    EXPECT_NEAR(above.x, 1.0, 1e-9);
    // Exact, since v is cut off at the end of the domain. The u-value merely approaches 1, where
    // the arc ends at (0, 2), and therefore gets a tolerance.
    EXPECT_EQ(above.y, 1.0);
}

TEST(NurbsSurface, ClosestParameterOfANanPointStaysInTheDomain) {
    // The distances to this query are NaN, so no sample is truly nearest. The comparisons below
    // would also fail for a NaN result, so they demand a real parameter pair.
    const Point2 uv = wavy_bicubic().closest_parameter({nan, 0, 0});
    EXPECT_GE(uv.x, 0.0);
    EXPECT_LE(uv.x, 1.0);
    EXPECT_GE(uv.y, 0.0);
    EXPECT_LE(uv.y, 1.0);
}

TEST(NurbsSurface, RefineAtACollapsedEdgeReturnsTheStart) {
    // The row v = 0 collapses to the point (0, 0, 0), where S_u vanishes.
    const NurbsSurface s = surface(1, 1, {{0, 0, 0}, {0, 0, 0}, {0, 1, 1}, {1, 1, 1}}, {1, 1, 1, 1}, 2, 2, {0, 0, 1, 1},
                                   {0, 0, 1, 1});
    // With S_u = 0 the equations for a step in u and v have no unique solution, so the start must
    // come back unchanged instead of as NaN.
    EXPECT_EQ(s.refine_closest_parameter({0.5, 0.5, 0.5}, {0.3, 0.0}), (Point2{0.3, 0.0}));
    // Away from the edge it converges to a foot point.
    const Point2 uv = s.refine_closest_parameter({0.2, 0.7, 0.5}, {0.5, 0.5});
    const SurfaceDerivatives d = s.point_and_derivative_at(uv.x, uv.y);
    const Vector3 residual = d.point - Point3{0.2, 0.7, 0.5};
    // At a foot point inside the domain the vector to the query is perpendicular to both tangents,
    // which is the condition the refinement has to reach.
    EXPECT_NEAR(dot(residual, d.d_u), 0.0, 1e-12);
    EXPECT_NEAR(dot(residual, d.d_v), 0.0, 1e-12);
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
