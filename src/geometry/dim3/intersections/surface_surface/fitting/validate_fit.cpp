/*
 * Measures a fitted branch by sampling its three curves at shared parameters and folding each
 * distance into one running maximum. The order of the samples does not matter, and duplicates only
 * cost time.
 */
#include "geometry/dim3/intersections/surface_surface/fitting/validate_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

// Even samples of [0, 1] checked beside the point parameters.
constexpr int even_samples = 128;

// The largest of the distances seen so far; infinite once one is NaN.
class Deviation {
public:
    void add(double distance) {
        if (std::isnan(distance)) {
            // `std::max(value_, NaN)` would return `value_` and lose the failure; infinity instead
            // survives every later `add`.
            value_ = std::numeric_limits<double>::infinity();
        } else {
            value_ = std::max(value_, distance);
        }
    }
    [[nodiscard]] double value() const { return value_; }

private:
    double value_ = 0.0;
};

}  // namespace

double validate_fit(const Surface& surface_a, const Surface& surface_b, const TrimmedCurve& curve,
                    const dim2::TrimmedCurve2& pcurve_a, const dim2::TrimmedCurve2& pcurve_b,
                    std::span<const TraceState> points, std::span<const double> parameters) {
    const auto curve_at = [&curve](double s) {
        return curve.curve.point_at(curve.interval.at(NormalizedParam{s}).value);
    };
    std::vector<double> samples(parameters.begin(), parameters.end());
    samples.reserve(2 * parameters.size() + even_samples + 1);
    // Starting at 1 leaves no midpoints for zero or one parameter; 0, 0.4, 1 add 0.2 and 0.7.
    for (std::size_t i = 1; i < parameters.size(); ++i) samples.push_back(0.5 * (parameters[i - 1] + parameters[i]));
    for (int k = 0; k <= even_samples; ++k) samples.push_back(static_cast<double>(k) / even_samples);

    Deviation deviation;
    for (const double s : samples) {
        const Point3 p = curve_at(s);
        const Point2 uv_a = pcurve_a.point_at(s);
        const Point2 uv_b = pcurve_b.point_at(s);
        const Point3 on_a = surface_a.point_at(uv_a.x, uv_a.y);
        const Point3 on_b = surface_b.point_at(uv_b.x, uv_b.y);
        // Checked on its own because a curve point halfway between surface points 2 mm apart is
        // only 1 mm from each.
        deviation.add(distance(on_a, on_b));
        deviation.add(distance(p, on_a));
        deviation.add(distance(p, on_b));
    }
    // The shorter length bounds the index into both spans.
    const std::size_t count = std::min(points.size(), parameters.size());
    // Catches a curve that lies on both surfaces but has slid along the section, away from its
    // trace points.
    for (std::size_t i = 0; i < count; ++i) deviation.add(distance(curve_at(parameters[i]), points[i].point));
    return deviation.value();
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
