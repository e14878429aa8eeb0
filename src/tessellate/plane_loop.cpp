#include "tessellate/plane_loop.h"

#include <limits>

#include "support/float_order.h"

namespace vorel::tessellate {

PlaneBounds bounds_of(const PlaneLoop& loop) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    PlaneBounds b{{infinity, infinity}, {-infinity, -infinity}};
    for (const geometry::Point2& p : loop) {
        b.min = {support::min_ignoring_nan(b.min.x, p.x), support::min_ignoring_nan(b.min.y, p.y)};
        b.max = {support::max_ignoring_nan(b.max.x, p.x), support::max_ignoring_nan(b.max.y, p.y)};
    }
    return b;
}

double signed_area(const PlaneLoop& loop) {
    const std::size_t n = loop.size();
    if (n < 3) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const geometry::Point2& a = loop[i];
        const geometry::Point2& b = loop[(i + 1) % n];
        sum += a.x * b.y - a.y * b.x;
    }
    return 0.5 * sum;
}

bool point_in_polygon(const PlaneLoop& loop, geometry::Point2 point) {
    const std::size_t n = loop.size();
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const geometry::Point2& a = loop[i];
        const geometry::Point2& b = loop[(i + 1) % n];
        if ((point.y < a.y) != (point.y < b.y) && point.x < (point.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace vorel::tessellate
