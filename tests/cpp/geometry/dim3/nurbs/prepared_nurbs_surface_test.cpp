/*
 * Compares a prepared surface with the plain NURBS surface it is built from, which serves as the
 * reference for points and first derivatives. A table of fixtures is swept over a grid that
 * includes the knots and reaches beyond the domain, both without a span hint and with one that is
 * reused from call to call. Agreement is judged against a tolerance scaled by the size of the
 * control net. Further tests cover parameters and nets without a value, the choice between
 * rational and polynomial evaluation, and evaluation without heap use.
 */
#include "geometry/dim3/nurbs/prepared_nurbs_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/allocation_counter.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "geometry/dim3/sphere.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

using namespace fixtures;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// nu x nv points of degrees p and q on a wavy sheet, weights varying when
// `rational`, with the given knots.
NurbsSurface sheet(Degree p, Degree q, std::size_t nu, std::size_t nv, std::vector<double> knots_u,
                   std::vector<double> knots_v, bool rational) {
    std::vector<Point3> points;
    std::vector<double> weights;
    // The index in u runs fastest, so point (i, j) is stored at j * nu + i.
    for (std::size_t j = 0; j < nv; ++j) {
        for (std::size_t i = 0; i < nu; ++i) {
            const double x = static_cast<double>(i);
            const double y = static_cast<double>(j);
            points.push_back({2.0 * x, 1.5 * y, std::sin(0.7 * x) * std::cos(0.4 * y) + 0.1 * x});
            // Rational weights cycle through 0.7, 0.9, 1.1 and 1.3. The others are all 2, not 1,
            // so that equal weights of any size have to count as polynomial.
            weights.push_back(rational ? 0.7 + 0.2 * static_cast<double>((i + 2 * j) % 4) : 2.0);
        }
    }
    return surface(p, q, std::move(points), std::move(weights), nu, nv, std::move(knots_u), std::move(knots_v));
}

// Clamped knots of degree p for n points over [0, 2], interior knots uneven.
std::vector<double> clamped(Degree p, std::size_t n) {
    std::vector<double> knots(p + 1, 0.0);
    const std::size_t interior = n - p - 1;
    for (std::size_t i = 1; i <= interior; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(interior + 1);
        // Squaring f crowds the knots towards 0. For p = 1 and n = 5 the three interior knots are
        // 0.125, 0.5 and 1.125.
        knots.push_back(2.0 * f * f);
    }
    knots.insert(knots.end(), p + 1, 2.0);
    return knots;
}

struct SurfaceRow {
    std::string name;
    NurbsSurface surface;
};

std::vector<SurfaceRow> surface_rows() {
    std::vector<SurfaceRow> rows;
    rows.push_back({"bilinear", bilinear()});
    rows.push_back({"quarter_cylinder", quarter_cylinder()});
    rows.push_back({"wavy_bicubic", wavy_bicubic()});
    rows.push_back(
        {"sphere", Sphere{{Frame::xyz()}, 3.0}
                       .to_nurbs_over(0.0, 2.0 * std::numbers::pi, -std::numbers::pi / 2, std::numbers::pi / 2)
                       .value()});
    rows.push_back({"degrees_0_by_2", sheet(0, 2, 3, 5, {0, 1, 1.5, 2}, clamped(2, 5), true)});
    // The degrees 1, 3, 5 and 7 are used in u for the polynomial sheets and in v for the rational
    // ones. With p + 4 points, each has three interior knots in that direction.
    for (Degree p = 1; p <= 7; p += 2) {
        const std::string degree = std::to_string(p);
        rows.push_back(
            {"polynomial_degree_" + degree + "_by_2", sheet(p, 2, p + 4, 5, clamped(p, p + 4), clamped(2, 5), false)});
        rows.push_back(
            {"rational_degree_2_by_" + degree, sheet(2, p, 5, p + 4, clamped(2, 5), clamped(p, p + 4), true)});
    }
    rows.push_back(
        {"full_multiplicity_knot_in_u", sheet(2, 1, 6, 3, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 1, 2, 2}, true)});
    // In v, degree 3 with five points puts the domain at [3, 5], while the knots run from 0 to 8.
    rows.push_back({"unclamped_cubic_in_v", sheet(1, 3, 3, 5, {0, 0, 1, 2, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, true)});
    return rows;
}

// The largest absolute Cartesian coordinate of the net. It sets the scale of the rounding error to
// be expected in a point.
double net_size(const NurbsSurface& s) {
    double size = 0.0;
    for (const HPoint& h : s.control_points().points()) {
        const Point3 p = h.cartesian();
        size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    return size;
}

// Parameters over and beyond a domain, every knot among them.
std::vector<double> samples(std::pair<double, double> domain, const KnotVector& knots) {
    const auto [lo, hi] = domain;
    std::vector<double> t(knots.begin(), knots.end());
    // Steps of 1/40 from -2 to 42 reach 5 percent of the domain length past either end, so
    // clamping is compared too.
    for (int i = -2; i <= 42; ++i) t.push_back(lo + (hi - lo) * i / 40.0);
    std::sort(t.begin(), t.end());
    return t;
}

void expect_close(const Vector3& actual, const Vector3& expected, double tolerance) {
    // The tolerance is relative for vectors longer than 1 and absolute for shorter ones, where a
    // relative bound would demand too much near zero.
    const double scale = std::max(1.0, expected.length());
    EXPECT_LE((actual - expected).length(), tolerance * scale);
}

TEST(PreparedNurbsSurface, AgreesWithTheSurfaceOnEveryFixture) {
    for (const SurfaceRow& row : surface_rows()) {
        SCOPED_TRACE(row.name);
        const PreparedNurbsSurface prepared(row.surface);
        EXPECT_EQ(prepared.domain_u(), row.surface.domain_u());
        EXPECT_EQ(prepared.domain_v(), row.surface.domain_v());
        const double tolerance = 1e-12 * net_size(row.surface);
        const std::vector<double> us = samples(row.surface.domain_u(), row.surface.knots_u());
        const std::vector<double> vs = samples(row.surface.domain_v(), row.surface.knots_v());
        // Rows in v, each swept in u with one hint, the hint carried over
        // from row to row.
        SurfaceSpanHint hint;
        // At the start of each new row the hint still points to the last span in u, so a stale
        // hint must not change the result.
        for (const double v : vs) {
            for (const double u : us) {
                SCOPED_TRACE(testing::Message() << "at (" << u << ", " << v << ")");
                const SurfaceDerivatives expected = row.surface.point_and_derivative_at(u, v);
                const Vector3 point = row.surface.point_at(u, v).to_vector();
                expect_close(prepared.point_at(u, v).to_vector(), point, tolerance);
                expect_close(prepared.point_at(u, v, hint).to_vector(), point, tolerance);
                const SurfaceDerivatives actual = prepared.point_and_derivative_at(u, v, hint);
                expect_close(actual.point.to_vector(), expected.point.to_vector(), tolerance);
                expect_close(actual.d_u, expected.d_u, tolerance);
                expect_close(actual.d_v, expected.d_v, tolerance);
            }
        }
    }
}

TEST(PreparedNurbsSurface, AnswersNanWhereTheSurfaceHasNoValue) {
    const NurbsSurface wavy = wavy_bicubic();
    // Degree 0 does not use u in its basis, so the NaN has to be caught separately.
    const NurbsSurface flat_in_u = sheet(0, 2, 3, 5, {0, 1, 1.5, 2}, clamped(2, 5), false);
    // Cubic in u with two columns: no span has its four columns.
    const NurbsSurface short_u = sheet(3, 1, 2, 2, {0, 0, 0, 0.5, 1, 1}, {0, 0, 1, 1}, false);
    struct Row {
        const char* name;
        const NurbsSurface* surface;
        double u;
        double v;
    };
    const Row rows[] = {
        {"nan_u", &wavy, nan, 0.5},
        {"nan_v", &wavy, 0.5, nan},
        {"nan_along_degree_0", &flat_in_u, nan, 1.0},
        {"net_too_short_for_the_degree", &short_u, 0.5, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PreparedNurbsSurface prepared(*row.surface);
        EXPECT_TRUE(std::isnan(prepared.point_at(row.u, row.v).x));
        const SurfaceDerivatives d = prepared.point_and_derivative_at(row.u, row.v);
        // One coordinate is taken from each of the three results, so a NaN point with finite
        // derivatives would fail.
        EXPECT_TRUE(std::isnan(d.point.z) && std::isnan(d.d_u.x) && std::isnan(d.d_v.y));
    }
}

TEST(PreparedNurbsSurface, NonRationalPathOnlyWhenAllWeightsAreEqual) {
    // All weights here are 2, so dividing by them cancels out and the surface is polynomial.
    EXPECT_FALSE(PreparedNurbsSurface(sheet(3, 3, 5, 5, clamped(3, 5), clamped(3, 5), false)).is_rational());
    EXPECT_TRUE(PreparedNurbsSurface(quarter_cylinder()).is_rational());
}

TEST(PreparedNurbsSurface, EvaluationAllocatesNothing) {
    // Preparing the surface may allocate, so it happens before the scope opens. Degree 7 in both
    // directions is the highest among these tests.
    const PreparedNurbsSurface prepared(sheet(7, 7, 12, 12, clamped(7, 12), clamped(7, 12), true));
    double sum = 0.0;
    SurfaceSpanHint hint;
    const test_util::AllocationScope allocations;
    for (int i = 0; i <= 50; ++i) {
        const double u = 2.0 * i / 50.0;
        // The samples follow the diagonal from (0, 2) to (2, 0), so the spans change in both
        // directions and the hint has to move.
        const double v = 2.0 - u;
        sum += prepared.point_at(u, v).x + prepared.point_at(u, v, hint).y;
        sum += prepared.point_and_derivative_at(u, v, hint).d_v.z;
    }
    EXPECT_EQ(allocations.count(), 0u);
    // Uses the sum, so the evaluations cannot be dropped, and one NaN or infinite term would show
    // up here.
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
