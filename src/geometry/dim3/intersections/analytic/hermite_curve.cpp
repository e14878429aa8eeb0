#include "geometry/dim3/intersections/analytic/hermite_curve.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/curve_operations.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

using geometry::nurbs::NurbsError;

constexpr double full_turn = 2.0 * std::numbers::pi;
// The first count of pieces tried, doubled up to the last, until the pieces
// lie within a hundredth of the tolerance of the curve.
constexpr std::size_t first_piece_count = 256;
constexpr std::size_t last_piece_count = 16384;
constexpr double piece_share_of_tolerance = 0.01;
// The parameter step of the five-point central difference giving the
// tangents: its error, of the fourth order in it, and its rounding both
// stay near 1e-12 of the curve's size.
constexpr double tangent_step = 1e-3;

// The C1 cubic of n Hermite pieces through the curve at t = t0 + j (t1 -
// t0) / n with the curve's tangents there, over [t0, t1]; closed when t1 is
// t0 + 2pi.
std::expected<nurbs::NurbsCurve, NurbsError> hermite_pieces(const CurvePoints& point_at, double t0, double t1,
                                                            std::size_t n) {
    const auto tangent = [&](double t) {
        const Vector3 near = point_at(t + tangent_step) - point_at(t - tangent_step);
        const Vector3 far = point_at(t + 2.0 * tangent_step) - point_at(t - 2.0 * tangent_step);
        return (8.0 * near - far) / (12.0 * tangent_step);
    };
    const double h = (t1 - t0) / static_cast<double>(n);
    const bool closed = t1 - t0 == full_turn;
    std::vector<nurbs::HPoint> control;
    control.reserve(3 * n + 1);
    std::vector<double> knots(4, t0);
    const Point3 first = point_at(t0);
    control.push_back(nurbs::HPoint::from_cartesian(first, 1.0));
    for (std::size_t j = 0; j < n; ++j) {
        const double a = t0 + h * static_cast<double>(j);
        const double b = j + 1 == n ? t1 : t0 + h * static_cast<double>(j + 1);
        const Point3 p0 = point_at(a);
        const Point3 p1 = j + 1 == n && closed ? first : point_at(b);
        control.push_back(nurbs::HPoint::from_cartesian(p0 + (h / 3.0) * tangent(a), 1.0));
        control.push_back(nurbs::HPoint::from_cartesian(p1 - (h / 3.0) * tangent(b), 1.0));
        control.push_back(nurbs::HPoint::from_cartesian(p1, 1.0));
        if (j + 1 < n) knots.insert(knots.end(), 3, b);
    }
    knots.insert(knots.end(), 4, t1);
    return geometry::nurbs::curve_from_lists<nurbs::NurbsCurve>(3, std::move(control), std::move(knots));
}

}  // namespace

std::expected<std::optional<Curve>, NurbsError> hermite_curve(const CurvePoints& point_at, double t0, double t1,
                                                              double tolerance) {
    for (std::size_t n = first_piece_count; n <= last_piece_count; n *= 2) {
        auto curve = hermite_pieces(point_at, t0, t1, n);
        if (!curve) return std::unexpected(std::move(curve.error()));
        double largest = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            const double t = t0 + (t1 - t0) * (static_cast<double>(j) + 0.5) / static_cast<double>(n);
            largest = std::fmax(largest, distance(curve->point_at(t), point_at(t)));
        }
        if (largest <= piece_share_of_tolerance * tolerance) return Curve{std::move(*curve)};
    }
    return std::nullopt;
}

}  // namespace vorel::geometry::dim3::intersections::analytic
