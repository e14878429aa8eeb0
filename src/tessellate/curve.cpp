#include "tessellate/curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <variant>

#include "geometry/dim3/line.h"
#include "geometry/vector3.h"
#include "support/float_order.h"

namespace vorel::tessellate {

namespace {

constexpr std::size_t first_sample_count = 256;
// Sampling stops refining once the count reaches this; the pass after it
// (at four times the count) is the last.
constexpr std::size_t refine_below = 8192;
constexpr double largest_quiet_step = std::numbers::pi / 8.0;

struct TurnSample {
    double total = 0.0;
    double largest_step = 0.0;
};

// The general sampling below for a line, whose derivative does not depend
// on the parameter: every sample has the same tangent, so the step angle is
// computed once and summed in the same order.
TurnSample sample_line_turn(const geometry::dim3::Line& line, double delta, std::size_t m) {
    TurnSample turn;
    const geometry::Vector3 d = line.derivative_at(0.0, 1) * delta;
    const double length_squared = d.length_squared();
    if (!(length_squared > 0.0)) return turn;
    const geometry::Vector3 tangent = d / std::sqrt(length_squared);
    const double theta = std::acos(std::clamp(geometry::dot(tangent, tangent), -1.0, 1.0));
    for (std::size_t i = 1; i <= m; ++i) turn.total += theta;
    if (m > 0 && theta > turn.largest_step) turn.largest_step = theta;
    return turn;
}

// The tangent turn of `m` even samples of [a, a + delta] on one curve kind,
// so that the kind is chosen once per pass, not once per sample.
template <class Kind>
TurnSample sample_turn(const Kind& kind, double a, double delta, std::size_t m) {
    if constexpr (std::is_same_v<Kind, geometry::dim3::Line>) return sample_line_turn(kind, delta, m);
    TurnSample turn;
    geometry::Vector3 running{};
    bool has_running = false;
    const double count = static_cast<double>(m);
    for (std::size_t i = 0; i <= m; ++i) {
        const double t = a + (static_cast<double>(i) / count) * delta;
        const geometry::Vector3 d = kind.derivative_at(t, 1) * delta;
        const double length_squared = d.length_squared();
        // A zero or NaN length keeps the running tangent as it was.
        if (!(length_squared > 0.0)) continue;
        const geometry::Vector3 tangent = d / std::sqrt(length_squared);
        if (has_running) {
            const double theta = std::acos(std::clamp(geometry::dot(running, tangent), -1.0, 1.0));
            turn.total += theta;
            if (theta > turn.largest_step) turn.largest_step = theta;
        }
        running = tangent;
        has_running = true;
    }
    return turn;
}

}  // namespace

std::size_t segments_for(const geometry::dim3::TrimmedCurve& curve, std::size_t segments_per_turn) {
    const double a = curve.interval.start.value;
    const double delta = curve.interval.end.value - a;
    const TurnSample turn = std::visit(
        [&](const auto& kind) {
            std::size_t m = first_sample_count;
            while (true) {
                const TurnSample pass = sample_turn(kind, a, delta, m);
                if (pass.largest_step <= largest_quiet_step || m >= refine_below) return pass;
                m *= 4;
            }
        },
        curve.curve.value);
    const double per_turn = static_cast<double>(std::max<std::size_t>(segments_per_turn, 1));
    const double raw = std::ceil(turn.total / (2.0 * std::numbers::pi / per_turn) - 1e-9);
    // `!(raw >= 1)` also catches NaN.
    const double at_least_one = !(raw >= 1.0) ? 1.0 : raw;
    return std::min(support::saturating_cast<std::size_t>(at_least_one), max_curve_segments);
}

std::vector<geometry::Point3> polyline_of(const geometry::dim3::TrimmedCurve& curve, std::size_t segments) {
    const std::size_t n = std::max<std::size_t>(segments, 1);
    const double a = curve.interval.start.value;
    const double delta = curve.interval.end.value - a;
    std::vector<geometry::Point3> points;
    points.reserve(n + 1);
    std::visit(
        [&](const auto& kind) {
            const double count = static_cast<double>(n);
            for (std::size_t i = 0; i < n; ++i) {
                points.push_back(kind.point_at(a + (static_cast<double>(i) / count) * delta));
            }
            points.push_back(kind.point_at(a + delta));
        },
        curve.curve.value);
    return points;
}

std::vector<geometry::Point3> tessellate_span(const geometry::dim3::TrimmedCurve& curve,
                                              std::size_t segments_per_turn) {
    return polyline_of(curve, segments_for(curve, segments_per_turn));
}

}  // namespace vorel::tessellate
