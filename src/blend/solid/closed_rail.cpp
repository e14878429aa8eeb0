#include "blend/solid/closed_rail.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/point3.h"

namespace vorel::builders::blend::solid {

namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::dim2::TrimmedCurve2;

// Rail samples 0 to 128; the even ones are interpolated, the odd ones
// measure the result.
constexpr std::size_t last_sample = 128;
// How close (in parameter units) located samples count as one point or as
// lying on one line.
constexpr double chart_slack = 1e-9;
// How far (mm) a pcurve's image may stray from its rail: sqrt(1e-9).
constexpr double stray_limit = 3.1622776601683795e-05;

double sample_parameter(std::size_t k) { return static_cast<double>(k) / static_cast<double>(last_sample); }

// `value` moved by the whole number of periods that brings it nearest
// `target`.
double nearest_turn(double value, double target, std::optional<double> period) {
    if (!period || !geometry::dim3::is_usable_period(*period)) return value;
    return value + std::round((target - value) / *period) * *period;
}

Point2 nearest_chart(Point2 uv, Point2 target, const geometry::dim3::SurfacePeriodicity& periodicity) {
    return {nearest_turn(uv.x, target.x, periodicity.period_u()), nearest_turn(uv.y, target.y, periodicity.period_v())};
}

// The 129 rail samples located one after the other in one chart.
std::expected<std::vector<Point2>, BlendError> chart_samples(const geometry::dim3::Surface& surface,
                                                             const std::vector<Point3>& points,
                                                             std::optional<Point2> reference) {
    const auto periodicity = surface.periodicity();
    auto first = surface.param_at(points.front());
    if (!first) return std::unexpected(BlendError(BlendError::PcurveUnwritable{first.error()}));
    std::vector<Point2> chart{reference ? nearest_chart(*first, *reference, periodicity) : *first};
    for (std::size_t k = 1; k < points.size(); ++k) {
        auto next = surface.param_near(points[k], chart.back(), chart_slack);
        if (!next) return std::unexpected(BlendError(BlendError::PcurveUnwritable{next.error()}));
        chart.push_back(nearest_chart(*next, chart.back(), periodicity));
    }
    return chart;
}

// The line through the first and last samples when every sample lies on
// it and the two differ.
std::optional<TrimmedCurve2> straight_pcurve(const std::vector<Point2>& chart) {
    const geometry::Vector2 span = chart.back() - chart.front();
    const double width = span.length();
    if (!(width > chart_slack)) return std::nullopt;
    for (const Point2& uv : chart) {
        if (!(std::abs(geometry::cross(uv - chart.front(), span)) / width <= chart_slack)) return std::nullopt;
    }
    return TrimmedCurve2{geometry::dim2::Line2{chart.front(), span / width, width}, {{0.0}, {1.0}}};
}

}  // namespace

std::expected<TrimmedCurve2, BlendError> closed_rail_pcurve(const geometry::dim3::Surface& surface,
                                                            const geometry::dim3::TrimmedCurve& rail,
                                                            std::optional<Point2> reference) {
    std::vector<Point3> points;
    points.reserve(last_sample + 1);
    for (std::size_t k = 0; k <= last_sample; ++k) {
        points.push_back(rail.curve.point_at(rail.interval.at(geometry::NormalizedParam{sample_parameter(k)}).value));
    }
    const auto chart = chart_samples(surface, points, reference);
    if (!chart) return std::unexpected(chart.error());
    if (auto line = straight_pcurve(*chart)) return std::move(*line);

    std::vector<Point2> even;
    std::vector<double> parameters;
    for (std::size_t k = 0; k <= last_sample; k += 2) {
        even.push_back((*chart)[k]);
        parameters.push_back(sample_parameter(k));
    }
    auto curve = geometry::dim2::NurbsCurve2::interpolate_with_parameters(even, parameters);
    if (!curve) return std::unexpected(BlendError(BlendError::PcurveUnwritable{curve.error()}));
    TrimmedCurve2 pcurve = TrimmedCurve2::whole(std::move(*curve));
    double deviation = 0.0;
    for (std::size_t k = 1; k < last_sample; k += 2) {
        const Point2 uv = pcurve.point_at(sample_parameter(k));
        const double distance = geometry::distance(surface.point_at(uv.x, uv.y), points[k]);
        // A distance that is not a number strays beyond every limit.
        if (std::isnan(distance) || distance > deviation) deviation = distance;
    }
    if (!(deviation <= stray_limit)) return std::unexpected(BlendError(BlendError::PcurveStrays{deviation}));
    return pcurve;
}

}  // namespace vorel::builders::blend::solid
