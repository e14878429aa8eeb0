#include "topology/planar/support_plane.h"

#include <cmath>
#include <cstddef>
#include <optional>

#include "geometry/dim3/line.h"

namespace vorel::topology::planar {

namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;

constexpr double squared_length_tolerance = 1e-18;
constexpr std::size_t curve_sample_intervals = 32;

// The frame whose y direction comes from the first point, from the third of
// the list on, whose offset from the origin leaves the line of x. On very
// large profiles a point that passes the absolute test can leave a y too
// short or too skewed for a frame; such a point is passed over for the next.
// The direction of x is unit so that no product of two coordinates is
// formed: sizes near the top of the double range would overflow.
std::optional<Frame> frame_off_line(std::span<const PointOnDart> points, const Point3& origin, const Vector3& x) {
    const Vector3 x_unit = x / x.length();
    for (std::size_t i = 2; i < points.size(); ++i) {
        const Vector3 v = points[i].point - origin;
        const Vector3 off_line = v - x_unit * dot(x_unit, v);
        if (!(off_line.length() > planarity_tolerance)) continue;
        const auto frame = Frame::try_from_xy(origin, x_unit, off_line);
        if (frame) return *frame;
    }
    return std::nullopt;
}

// A y direction for points that all lie on the line of x.
Vector3 direction_off_line(const Vector3& x) {
    const Vector3 x_unit = x / x.length();
    if (x_unit.x * x_unit.x + x_unit.y * x_unit.y > squared_length_tolerance) {
        return cross(x_unit, Vector3{0.0, 0.0, 1.0});
    }
    return cross(x_unit, Vector3{0.0, 1.0, 0.0});
}

}  // namespace

double distance_from_plane(const Frame& frame, const Point3& p) {
    return std::fabs(dot(p - frame.origin, frame.z_dir));
}

std::vector<Point3> sampled_curve_points(const geometry::dim3::Curve& curve, double t0, double t1) {
    if (curve.is<geometry::dim3::Line>()) return {curve.point_at(t0), curve.point_at(t1)};
    std::vector<Point3> samples;
    samples.reserve(curve_sample_intervals + 1);
    for (std::size_t i = 0; i < curve_sample_intervals; ++i) {
        samples.push_back(curve.point_at(t0 + (static_cast<double>(i) / curve_sample_intervals) * (t1 - t0)));
    }
    samples.push_back(curve.point_at(t0 + (t1 - t0)));
    return samples;
}

std::expected<Frame, PlanarityError> plane_of_points(std::span<const PointOnDart> points) {
    if (points.empty()) return std::unexpected(PlanarityError{TooFewDistinctPoints{0}});
    const Point3 origin = points.front().point;
    std::optional<Vector3> x;
    for (const PointOnDart& p : points) {
        const Vector3 offset = p.point - origin;
        if (offset.length() > planarity_tolerance) {
            x = offset;
            break;
        }
    }
    if (!x) return std::unexpected(PlanarityError{TooFewDistinctPoints{1}});
    std::optional<Frame> found = frame_off_line(points, origin, *x);
    const Frame frame = found ? *found : Frame::from_xy(origin, *x, direction_off_line(*x));
    for (const PointOnDart& p : points) {
        const double distance = distance_from_plane(frame, p.point);
        // Written so that a point without a finite distance fails too.
        if (!(distance <= planarity_tolerance)) {
            return std::unexpected(PlanarityError{NonPlanarPoint{p.dart, distance, planarity_tolerance}});
        }
    }
    return frame;
}

}  // namespace vorel::topology::planar
