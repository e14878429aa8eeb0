#include "exchange/step/topology/use_pcurve.h"

#include <cmath>
#include <vector>

#include "builders/profiles/planar_pcurves.h"
#include "exchange/step/convert/pcurve.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"

namespace vorel::exchange::step::topology {

using geometry::Interval;
using geometry::Point2;
using geometry::Vector2;
using geometry::dim2::Line2;
using geometry::dim2::NurbsCurve2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Surface;
using geometry::dim3::TrimmedCurve;

namespace {

// Samples of the first pass, and the number of passes that double them.
constexpr int first_intervals = 16;
constexpr int passes = 4;
// Parameter-space length under which the line candidate has no direction.
constexpr double shortest_line = 1e-9;

GeometryError projection_error(const schema::Origin& edge, std::string detail) {
    return GeometryError{GeometryError::PlaneProjection{edge, std::move(detail)}};
}

std::vector<double> fractions(int intervals) {
    std::vector<double> out(static_cast<std::size_t>(intervals) + 1);
    for (int i = 0; i < intervals; ++i) out[static_cast<std::size_t>(i)] = static_cast<double>(i) / intervals;
    out.back() = 1.0;
    return out;
}

TrimmedCurve2 line_between(const Point2& first, const Point2& last) {
    const Vector2 d = last - first;
    const double length = d.length();
    const Line2 line = length > shortest_line ? Line2{first, d / length, length} : Line2{first, {1.0, 0.0}, 0.0};
    return {line, Interval{{0.0}, {1.0}}};
}

}  // namespace

std::expected<TrimmedCurve2, StepError> use_pcurve(const convert::ReadContext& context, const Surface& support,
                                                   const TrimmedCurve& piece, const schema::Origin& edge,
                                                   ImportReport& report) {
    if (const auto* plane = std::get_if<geometry::dim3::Plane>(&support.value)) {
        auto exact = builders::profiles::curve_pcurve(piece, plane->frame);
        if (!exact) return std::unexpected(projection_error(edge, exact.error().message()));
        return std::move(*exact);
    }
    const double tolerance = context.tolerance;
    std::vector<double> parameters = fractions(first_intervals);
    auto points = convert::invert(support, piece, parameters);
    if (!points) return std::unexpected(projection_error(edge, points.error().message()));

    TrimmedCurve2 best = line_between(points->front(), points->back());
    double best_deviation = convert::deviation(support, piece, best);
    if (best_deviation <= tolerance) return best;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) {
            parameters = fractions(first_intervals << pass);
            points = convert::invert(support, piece, parameters);
            if (!points) return std::unexpected(projection_error(edge, points.error().message()));
        }
        auto fitted = NurbsCurve2::interpolate_with_parameters(*points, parameters);
        if (!fitted) return std::unexpected(projection_error(edge, fitted.error().message()));
        const auto [lo, hi] = fitted->domain();
        TrimmedCurve2 candidate{std::move(*fitted), Interval{{lo}, {hi}}};
        const double candidate_deviation = convert::deviation(support, piece, candidate);
        if (candidate_deviation < best_deviation) {
            best = std::move(candidate);
            best_deviation = candidate_deviation;
        }
        if (best_deviation <= tolerance) return best;
    }
    // A deviation that does not measure, or one beyond any model's size (an
    // edge curve far out of range, whose distances measure only because
    // lengths are scaled before squaring), leaves nothing to concede: the
    // face cannot be built on such a pcurve.
    constexpr double out_of_range = 1e100;  // mm
    if (!(best_deviation < out_of_range)) {
        return std::unexpected(projection_error(edge, "no pcurve lies a finite distance from the edge"));
    }
    report.record({edge.id, edge.line, ImportSkipReason::ApproximatedPcurve{best_deviation}});
    return best;
}

}  // namespace vorel::exchange::step::topology
