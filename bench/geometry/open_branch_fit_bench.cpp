// Least-squares fitting of open branches. A half circle of 512 points where
// z = 0 cuts the cylinder of radius 1 about z, fitted with up to six
// attempts (8 to 256 control points) and measured once more by
// validate_fit; and a straight trace of 8000 points across a faceted
// degree-1 surface of 3000 spans, whose C0 knot lines ask for break knots
// beyond the 256 control points of the attempts: the banded normal
// equations keep that linear in the trace length (target well under a
// second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/fitting/approximate_open_branch.h"
#include "geometry/dim3/intersections/surface_surface/fitting/validate_fit.h"

namespace {

using vorel::geometry::Interval;
using vorel::geometry::Point2;
using vorel::geometry::Point3;
namespace dim2 = vorel::geometry::dim2;
using namespace vorel::geometry::dim3;
using namespace vorel::geometry::dim3::intersections;
using namespace vorel::geometry::dim3::intersections::surface_surface;

struct Branch {
    std::vector<Point3> points;
    std::vector<Point2> uv_a;
    std::vector<Point2> uv_b;
    std::vector<TraceState> trace;
    std::vector<double> parameters;

    void add(const Point3& p, const Point2& a, const Point2& b, double t) {
        points.push_back(p);
        uv_a.push_back(a);
        uv_b.push_back(b);
        trace.push_back({a.x, a.y, b.x, b.y, p, 0.0});
        parameters.push_back(t);
    }
};

void fit_and_validate(benchmark::State& state, const Surface& a, const Surface& b, const Branch& branch) {
    for (auto _ : state) {
        auto fit = fitting::approximate_open_branch(a, b, branch.points, branch.uv_a, branch.uv_b, branch.trace,
                                                    branch.parameters, 1e-9, 3.1622776601683795e-5);
        if (!fit) {
            state.SkipWithError("fit failed");
            return;
        }
        const double deviation = fitting::validate_fit(a, b, TrimmedCurve{Curve{fit->curve}, Interval{{0.0}, {1.0}}},
                                                       dim2::TrimmedCurve2::whole(fit->pcurve_a),
                                                       dim2::TrimmedCurve2::whole(fit->pcurve_b), branch.trace,
                                                       branch.parameters);
        benchmark::DoNotOptimize(deviation);
    }
    state.counters["points"] = static_cast<double>(branch.points.size());
}

void half_circle_512(benchmark::State& state) {
    constexpr std::size_t n = 512;
    Branch arc;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        const double theta = std::numbers::pi * t;
        const Point3 p{std::cos(theta), std::sin(theta), 0.0};
        arc.add(p, {p.x, p.y}, {theta, 0.0}, t);
    }
    const Surface floor = Plane{Frame::xyz()};
    const Surface cylinder = Cylinder{Frame::xyz(), 1.0};
    fit_and_validate(state, floor, cylinder, arc);
}
BENCHMARK(half_circle_512)->Unit(benchmark::kMillisecond);

void across_3000_facets(benchmark::State& state) {
    constexpr std::size_t spans = 3000;
    constexpr std::size_t n = 8000;
    std::vector<Point3> net_points;
    for (const double y : {0.0, 1.0}) {
        for (std::size_t i = 0; i <= spans; ++i) net_points.push_back({static_cast<double>(i) / spans, y, 0.0});
    }
    std::vector<double> knots_u{0.0};
    for (std::size_t i = 0; i <= spans; ++i) knots_u.push_back(static_cast<double>(i) / spans);
    knots_u.push_back(1.0);
    const std::vector<double> weights(net_points.size(), 1.0);
    auto net = nurbs::ControlNet::from_cartesian(std::move(net_points), weights, spans + 1, 2).value();
    const Surface faceted = nurbs::NurbsSurface::create(1, 1, std::move(net),
                                                        nurbs::KnotVector::create(knots_u).value(),
                                                        nurbs::KnotVector::create({0, 0, 1, 1}).value())
                                .value();
    // The plane y = 0.3 with (u, v) = (x, -z).
    const Surface across = Plane{Frame{{0, 0.3, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
    Branch line;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / (n - 1);
        line.add({x, 0.3, 0.0}, {x, 0.3}, {x, 0.0}, x);
    }
    fit_and_validate(state, faceted, across, line);
}
BENCHMARK(across_3000_facets)->Unit(benchmark::kMillisecond);

}  // namespace
