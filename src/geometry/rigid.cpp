#include "geometry/rigid.h"

#include <cmath>

#include "geometry/dim3/frame.h"

namespace vorel::geometry {

namespace {

// Row-major 3 by 3 matrix.
using Matrix3 = double[3][3];

// Unit quaternion of a rotation matrix by the trace method: the trace branch
// when the trace is positive, else the branch of the largest diagonal entry.
// Comparisons are strict and the result is not renormalised.
Quaternion quaternion_of(const Matrix3& m) {
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        return {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4.0};
    }
    if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        return {s / 4.0, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    }
    if (m[1][1] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        return {(m[0][1] + m[1][0]) / s, s / 4.0, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    }
    const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
    return {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4.0, (m[1][0] - m[0][1]) / s};
}

}  // namespace

Rigid Rigid::rotation_about(const Axis& axis, double angle) {
    const double s = std::sin(angle / 2.0);
    const double c = std::cos(angle / 2.0);
    const Vector3& d = axis.direction;
    const Quaternion q{d.x * s, d.y * s, d.z * s, c};
    const Vector3 o = axis.origin.to_vector();
    return {q, o - q.rotate(o)};
}

Rigid Rigid::between_frames(const dim3::Frame& from, const dim3::Frame& to) {
    // M = sum over the three axes of to_axis from_axis^T.
    const Vector3 from_axes[3] = {from.x_dir, from.y_dir, from.z_dir};
    const Vector3 to_axes[3] = {to.x_dir, to.y_dir, to.z_dir};
    Matrix3 m = {};
    for (int a = 0; a < 3; ++a) {
        const double t[3] = {to_axes[a].x, to_axes[a].y, to_axes[a].z};
        const double f[3] = {from_axes[a].x, from_axes[a].y, from_axes[a].z};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] += t[r] * f[c];
        }
    }
    const Quaternion q = quaternion_of(m);
    return {q, to.origin.to_vector() - q.rotate(from.origin.to_vector())};
}

}  // namespace vorel::geometry
