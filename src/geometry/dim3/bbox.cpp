#include "geometry/dim3/bbox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geometry/tolerance.h"
#include "support/check.h"
#include "support/symmetric_eigen3.h"

namespace vorel::geometry::dim3 {

namespace {

// Added to every absolute rotation term of the separating-axis test, so that
// nearly parallel axes do not separate two boxes through rounding alone.
constexpr double rotation_slack = 0x1p-52;

Vector3 from_array(const std::array<double, 3>& v) { return {v[0], v[1], v[2]}; }

std::array<Vector3, 3> axes(const Frame& frame) { return {frame.x_dir, frame.y_dir, frame.z_dir}; }

// The population covariance of the points about their mean, as rows. The
// lower triangle mirrors the upper one (the products commute exactly).
std::array<std::array<double, 3>, 3> covariance(std::span<const Point3> points, const Point3& mean) {
    // Six running sums kept apart, so that they stay in registers.
    double xx = 0.0;
    double xy = 0.0;
    double xz = 0.0;
    double yy = 0.0;
    double yz = 0.0;
    double zz = 0.0;
    for (const Point3& p : points) {
        const Vector3 d = p - mean;
        xx += d.x * d.x;
        xy += d.x * d.y;
        xz += d.x * d.z;
        yy += d.y * d.y;
        yz += d.y * d.z;
        zz += d.z * d.z;
    }
    const double scale = 1.0 / static_cast<double>(points.size());
    xx *= scale;
    xy *= scale;
    xz *= scale;
    yy *= scale;
    yz *= scale;
    zz *= scale;
    return {{{xx, xy, xz}, {xy, yy, yz}, {xz, yz, zz}}};
}

// The smallest box along the axes of an orthonormal frame (z_dir the
// normalised x_dir x y_dir) that holds the points: `Empty` when an axis has
// no projection that is a number. The frame is not checked.
BBox fit_in_orthonormal_frame(std::span<const Point3> points, const Frame& frame) {
    const std::array<Vector3, 3> frame_axes = axes(frame);
    std::array<double, 3> low;
    std::array<double, 3> high;
    low.fill(std::numeric_limits<double>::infinity());
    high.fill(-std::numeric_limits<double>::infinity());
    for (const Point3& p : points) {
        const Vector3 d = p - frame.origin;
        for (std::size_t i = 0; i < 3; ++i) {
            const double projection = dot(d, frame_axes[i]);
            if (std::isnan(projection)) continue;
            low[i] = std::min(low[i], projection);
            high[i] = std::max(high[i], projection);
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(low[i] <= high[i])) return {BBox::Empty{}};
    }
    const Point3 centre = frame.origin + ((low[0] + high[0]) / 2) * frame.x_dir +
                          ((low[1] + high[1]) / 2) * frame.y_dir + ((low[2] + high[2]) / 2) * frame.z_dir;
    return {BBox::Box{{high[0] - low[0], high[1] - low[1], high[2] - low[2]},
                      Frame{centre, frame.x_dir, frame.y_dir, frame.z_dir}}};
}

// Fits run for every piece of a recursive search, so the scalings below
// multiply by reciprocals instead of dividing coordinate by coordinate.
Point3 mean_of(std::span<const Point3> points) {
    Vector3 sum;
    for (const Point3& p : points) sum = sum + p.to_vector();
    return Point3::from_vector(sum * (1.0 / static_cast<double>(points.size())));
}

// The frame at `origin` along the unit-length-to-rounding principal axes
// e1, e2 (and their cross product), each scaled to unit length; the checks
// and the internal failure of `Frame::from_xy` for axes that do not make a
// frame.
Frame principal_frame(const Point3& origin, const Vector3& e1, const Vector3& e2) {
    const double length_x = e1.length();
    const double length_y = e2.length();
    if (length_x > 0.0 && length_y > 0.0) {
        const Vector3 x = e1 * (1.0 / length_x);
        const Vector3 y = e2 * (1.0 / length_y);
        const Vector3 z = cross(x, y);
        const double length_z = z.length();
        if (length_z > tolerance::angle && !(std::fabs(dot(x, y)) > tolerance::angle)) {
            return Frame{origin, x, y, z * (1.0 / length_z)};
        }
    }
    return Frame::from_xy(origin, e1, e2);
}

}  // namespace

BBox BBox::fit_points(std::span<const Point3> points) {
    if (points.empty()) return {Empty{}};
    if (points.size() == 1) return {Box{{0.0, 0.0, 0.0}, Frame::from_xy(points[0], {1, 0, 0}, {0, 1, 0})}};

    const Point3 centre = mean_of(points);
    const auto eigen = support::symmetric_eigen3(covariance(points, centre));
    // Without a finite covariance there are no principal axes; the world
    // axes still give a box of the finite coordinates.
    if (!eigen) return fit_points_in_frame(points, Frame::xyz());

    // Decreasing eigenvalues; a stable insertion sort (no scratch buffer:
    // searches fit a box to every piece they make) keeps equal ones in the
    // order of the decomposition.
    std::array<std::size_t, 3> order{0, 1, 2};
    for (std::size_t i = 1; i < order.size(); ++i) {
        for (std::size_t j = i; j > 0 && eigen->values[order[j]] > eigen->values[order[j - 1]]; --j) {
            std::swap(order[j], order[j - 1]);
        }
    }
    const Vector3 e1 = from_array(eigen->vectors[order[0]]);
    const Vector3 e2 = from_array(eigen->vectors[order[1]]);
    return fit_in_orthonormal_frame(points, principal_frame(centre, e1, e2));
}

BBox BBox::fit_points_in_frame(std::span<const Point3> points, const Frame& frame) {
    const Vector3& x = frame.x_dir;
    const Vector3& y = frame.y_dir;
    const Vector3 z = cross(x, y);
    if (z.length() <= tolerance::angle) support::fail(FrameError{FrameError::Kind::Parallel}.message());
    if (std::fabs(dot(x, y)) > tolerance::angle) {
        support::fail(FrameError{FrameError::Kind::NotPerpendicular}.message());
    }
    // The projections run on the frame's own z_dir, the result carries the
    // normalised x_dir x y_dir.
    BBox fitted = fit_in_orthonormal_frame(points, frame);
    if (Box* b = std::get_if<Box>(&fitted.value)) b->frame.z_dir = z / z.length();
    return fitted;
}

BBox BBox::grown(double growth) const {
    BBox result = *this;
    if (auto* b = std::get_if<Box>(&result.value)) {
        for (double& extent : b->extents) extent += growth;
    }
    return result;
}

bool BBox::intersects(const BBox& other, double tolerance) const {
    const Box* a = box();
    const Box* b = other.box();
    if (a == nullptr || b == nullptr) return false;

    const double margin = tolerance > 0.0 ? tolerance : 0.0;
    std::array<double, 3> ha;
    std::array<double, 3> hb;
    for (std::size_t i = 0; i < 3; ++i) {
        ha[i] = a->extents[i] / 2 + margin;
        hb[i] = b->extents[i] / 2 + margin;
    }
    const std::array<Vector3, 3> axes_a = axes(a->frame);
    const std::array<Vector3, 3> axes_b = axes(b->frame);
    std::array<std::array<double, 3>, 3> r;
    std::array<std::array<double, 3>, 3> q;
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            r[i][j] = dot(axes_a[i], axes_b[j]);
            q[i][j] = std::fabs(r[i][j]) + rotation_slack;
        }
    }
    const Vector3 d = b->frame.origin - a->frame.origin;
    const std::array<double, 3> t{dot(d, axes_a[0]), dot(d, axes_a[1]), dot(d, axes_a[2])};

    for (std::size_t i = 0; i < 3; ++i) {
        if (std::fabs(t[i]) > ha[i] + (hb[0] * q[i][0] + hb[1] * q[i][1] + hb[2] * q[i][2])) return false;
    }
    for (std::size_t j = 0; j < 3; ++j) {
        if (std::fabs(dot(d, axes_b[j])) > (ha[0] * q[0][j] + ha[1] * q[1][j] + ha[2] * q[2][j]) + hb[j]) {
            return false;
        }
    }
    // The nine cross-product axes A_i x B_j, with (i, i1, i2) and (j, j1, j2)
    // the cyclic orders of 0, 1, 2.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t i1 = (i + 1) % 3;
        const std::size_t i2 = (i + 2) % 3;
        for (std::size_t j = 0; j < 3; ++j) {
            const std::size_t j1 = (j + 1) % 3;
            const std::size_t j2 = (j + 2) % 3;
            const double distance = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            const double reach = ha[i1] * q[i2][j] + ha[i2] * q[i1][j] + hb[j1] * q[i][j2] + hb[j2] * q[i][j1];
            if (distance > reach) return false;
        }
    }
    return true;
}

std::optional<std::array<Point3, 8>> BBox::corners() const {
    const Box* b = box();
    if (b == nullptr) return std::nullopt;
    const Frame& f = b->frame;
    const double hx = b->extents[0] / 2;
    const double hy = b->extents[1] / 2;
    const double hz = b->extents[2] / 2;
    std::array<Point3, 8> result;
    for (std::size_t k = 0; k < 8; ++k) {
        const double sx = k >= 4 ? 1.0 : -1.0;
        const double sy = k % 4 >= 2 ? 1.0 : -1.0;
        const double sz = k % 2 == 1 ? 1.0 : -1.0;
        result[k] = f.origin + (sx * hx) * f.x_dir + (sy * hy) * f.y_dir + (sz * hz) * f.z_dir;
    }
    return result;
}

}  // namespace vorel::geometry::dim3
