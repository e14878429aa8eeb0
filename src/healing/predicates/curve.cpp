/*
 * Turns a stretch of a curve into a short polyline: both points are read back as parameters, and
 * the curve is evaluated at even steps between them. Circles and ellipses first get their end
 * parameter moved, because their parameters repeat every turn.
 */
#include "healing/predicates/curve.h"

#include <cmath>
#include <numbers>

namespace vorel::healing::predicates::curve {

namespace {

// Compared with a squared length, so points up to 1e-9 apart count as coincident.
constexpr double coincident_squared = 1e-18;
constexpr double full_turn = 2.0 * std::numbers::pi;

}  // namespace

std::vector<geometry::Point3> sample_between(const geometry::dim3::Curve& curve, const geometry::Point3& start,
                                             const geometry::Point3& end) {
    const double t0 = curve.parameter_at(start);
    double t1 = curve.parameter_at(end);
    if (curve.is<geometry::dim3::Circle>() || curve.is<geometry::dim3::Ellipse>()) {
        double span = full_turn;
        if ((end - start).length_squared() > coincident_squared) {
            // fmod keeps the sign of its first argument, hence the lift below: from 3π/2 to π/2
            // the remainder -π becomes π, forwards through 0.
            span = std::fmod(t1 - t0, full_turn);
            if (span < 0.0) span += full_turn;
        }
        t1 = t0 + span;
    }
    std::vector<geometry::Point3> points;
    points.reserve(curve_samples);
    const double span = t1 - t0;
    for (int k = 0; k + 1 < curve_samples; ++k) {
        points.push_back(curve.point_at(t0 + span * (static_cast<double>(k) / 12.0)));
    }
    points.push_back(curve.point_at(t0 + span));
    return points;
}

}  // namespace vorel::healing::predicates::curve
