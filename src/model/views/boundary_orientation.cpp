#include "model/views/boundary_orientation.h"

#include <algorithm>
#include <cmath>

namespace vorel::model::views {
namespace {

// An area this far below zero, for a boundary of unit size or larger, is a
// clockwise boundary; anything nearer zero is a degenerate boundary that
// keeps the surface's own normal. Smaller boundaries scale it by their
// squared size.
constexpr double clockwise_area = -1e-9;

// The polyline that the area is read from, or none.
const std::vector<geometry::Point2>* area_polyline(std::span<const std::vector<geometry::Point2>> loop_polylines) {
    if (loop_polylines.empty()) return nullptr;
    if (!loop_polylines[0].empty()) return &loop_polylines[0];
    if (loop_polylines.size() < 2 || loop_polylines[1].empty()) return nullptr;
    return &loop_polylines[1];
}

}  // namespace

double closed_polyline_signed_area(std::span<const geometry::Point2> points) {
    if (points.size() < 3) return 0.0;
    double twice = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % points.size()];
        twice += a.x * b.y - a.y * b.x;
    }
    return twice / 2.0;
}

std::optional<double> boundary_signed_area_of_loops(std::span<const std::vector<geometry::Point2>> loop_polylines) {
    if (loop_polylines.empty()) return std::nullopt;
    if (!loop_polylines[0].empty()) return closed_polyline_signed_area(loop_polylines[0]);
    if (loop_polylines.size() < 2 || loop_polylines[1].empty()) return std::nullopt;
    return -closed_polyline_signed_area(loop_polylines[1]);
}

double boundary_extent_squared(std::span<const std::vector<geometry::Point2>> loop_polylines) {
    const auto* polyline = area_polyline(loop_polylines);
    if (polyline == nullptr) return 0.0;
    geometry::Point2 lo = polyline->front();
    geometry::Point2 hi = polyline->front();
    for (const auto& p : *polyline) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const double dx = hi.x - lo.x;
    const double dy = hi.y - lo.y;
    return dx * dx + dy * dy;
}

geometry::Vector3 oriented_normal(const geometry::Vector3& normal, std::optional<double> boundary_area,
                                  bool is_loopless, bool is_reversed, double extent_squared) {
    // fmin ignores a NaN extent, which leaves the unit threshold.
    const double threshold = clockwise_area * std::fmin(1.0, extent_squared);
    const bool flip = boundary_area ? *boundary_area < threshold : is_loopless && is_reversed;
    return flip ? -normal : normal;
}

}  // namespace vorel::model::views
