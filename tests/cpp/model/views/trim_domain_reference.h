#pragma once

// The trim domain's distance query as stated, every segment taken: the
// reference that its faster search must match bit for bit.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "geometry/point2.h"
#include "model/views/face_trim_domain.h"

namespace vorel::model::views::fixtures {

// The least hypot from any image of the point to any polyline segment's
// nearest point.
inline double plain_boundary_distance(const FaceTrimDomain& trim, geometry::Point2 point) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const geometry::Point2& image : trim.domain().images(point)) {
        for (const auto& polyline : trim.polylines()) {
            const std::size_t n = polyline.size();
            for (std::size_t i = 0; i < n; ++i) {
                const geometry::Point2 a = polyline[i];
                const geometry::Point2 b = polyline[(i + 1) % n];
                const double length_squared = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
                double distance = std::hypot(image.x - a.x, image.y - a.y);
                if (length_squared != 0.0) {
                    const double t = std::clamp(((image.x - a.x) * (b.x - a.x) + (image.y - a.y) * (b.y - a.y)) /
                                                    length_squared,
                                                0.0, 1.0);
                    distance = std::hypot(image.x - (a.x + t * (b.x - a.x)), image.y - (a.y + t * (b.y - a.y)));
                }
                if (!std::isnan(distance)) nearest = std::min(nearest, distance);
            }
        }
    }
    return nearest;
}

}  // namespace vorel::model::views::fixtures
