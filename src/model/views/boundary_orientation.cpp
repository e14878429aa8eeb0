#include "model/views/boundary_orientation.h"

namespace vorel::model::views {
namespace {

// An area this far below zero is a clockwise boundary; anything nearer zero
// is a degenerate boundary that keeps the surface's own normal.
constexpr double clockwise_area = -1e-9;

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

geometry::Vector3 oriented_normal(const geometry::Vector3& normal, std::optional<double> boundary_area,
                                  bool is_loopless, bool is_reversed) {
    const bool flip = boundary_area ? *boundary_area < clockwise_area : is_loopless && is_reversed;
    return flip ? -normal : normal;
}

}  // namespace vorel::model::views
