/*
 * Carries moments from sample points to finished properties. The box of the samples gives a centre
 * and a scale, integrands are weighted in coordinates normalised by them, and the accumulated sums
 * are scaled back to model units before the shift to the centroid. The same reference must serve
 * all these steps, since the sums mean nothing about another centre or scale.
 */
#include "measure/measured_properties.h"

#include <algorithm>
#include <cmath>

namespace vorel::measure {

std::expected<Reference, MeasureError> Reference::around(std::span<const geometry::Point3> points) {
    if (points.empty()) return std::unexpected(MeasureError::DegenerateMeasure{});
    geometry::Point3 lo = points.front();
    geometry::Point3 hi = points.front();
    for (const auto& p : points.subspan(1)) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const geometry::Point3 center{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0};
    const double dx = hi.x - lo.x;
    const double dy = hi.y - lo.y;
    const double dz = hi.z - lo.z;
    // A box of 6 by 8 by 0 has the diagonal 10 and so the scale 5. Normalised coordinates are
    // divided by this value, which is why zero is refused below.
    const double scale = 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz);
    if (scale == 0.0 || !std::isfinite(scale)) return std::unexpected(MeasureError::DegenerateMeasure{});
    return Reference{center, scale};
}

double Reference::attainable_tolerance(double tolerance) const {
    // A few units of the noise: the Gauss-Kronrod error estimate of a panel
    // compares two sums of noisy values.
    constexpr double noise_units = 16.0 * 2.220446049250313e-16;
    const double largest = std::max({std::fabs(center.x), std::fabs(center.y), std::fabs(center.z)});
    // With scale 1 and a centre 1e6 away the floor is about 3.6e-9, which replaces a requested
    // 1e-10; at the origin it is about 3.6e-15 and the request stands. A non-finite floor is
    // ignored.
    const double floor = noise_units * (largest + scale) / scale;
    return std::isfinite(floor) && floor > tolerance ? floor : tolerance;
}

std::array<double, 10> weighted_moments(const Reference& reference, const geometry::Point3& point, double weight) {
    const geometry::Vector3 d = point - reference.center;
    const geometry::Vector3 q{d.x / reference.scale, d.y / reference.scale, d.z / reference.scale};
    const double j = weight;
    // The order is a contract with Moments::add, which reads entry 0 as the amount, 1 to 3 as
    // first and 4 to 9 as second moments.
    return {j,
            j * q.x,
            j * q.y,
            j * q.z,
            j * q.x * q.x,
            j * q.y * q.y,
            j * q.z * q.z,
            j * q.x * q.y,
            j * q.x * q.z,
            j * q.y * q.z};
}

Moments& Moments::operator+=(const Moments& other) {
    amount += other.amount;
    first = first + other.first;
    for (std::size_t i = 0; i < 6; ++i) second[i] += other.second[i];
    return *this;
}

void Moments::add(const std::array<double, 10>& components, double scale, double amount_scale) {
    // Each factor of q lost one division by the scale, so first moments regain it once and second
    // moments twice.
    const double s1 = amount_scale * scale;
    const double s2 = s1 * scale;
    amount += amount_scale * components[0];
    first = first + geometry::Vector3{s1 * components[1], s1 * components[2], s1 * components[3]};
    for (std::size_t i = 0; i < 6; ++i) second[i] += s2 * components[4 + i];
}

std::expected<MeasuredProperties, MeasureError> assemble_properties(const Reference& reference,
                                                                    const Moments& moments) {
    const double a = moments.amount;
    // Written as a negated comparison so that a NaN amount is refused too, before it is used as a
    // divisor.
    if (!(a > 0.0) || !std::isfinite(a)) return std::unexpected(MeasureError::DegenerateMeasure{});
    const geometry::Vector3 d{moments.first.x / a, moments.first.y / a, moments.first.z / a};
    const geometry::Point3 centroid = reference.center + d;
    if (!std::isfinite(centroid.x) || !std::isfinite(centroid.y)) {
        return std::unexpected(MeasureError::NonFiniteResult{});
    }
    const auto& s = moments.second;
    // Moves each second moment from the reference centre to the centroid. A wire of length 2 from
    // x = 0 to 2, taken about 0, has 8/3 and d.x = 1, leaving 8/3 - 1 * 1 * 2 = 2/3.
    const double xx = s[0] - d.x * d.x * a;
    const double yy = s[1] - d.y * d.y * a;
    const double zz = s[2] - d.z * d.z * a;
    const double xy = s[3] - d.x * d.y * a;
    const double xz = s[4] - d.x * d.z * a;
    const double yz = s[5] - d.y * d.z * a;
    const double t = (xx + yy) + zz;
    // 0 T - S' keeps a non-finite trace visible off the diagonal too.
    const double off_xy = 0.0 * t - xy;
    const double off_xz = 0.0 * t - xz;
    const double off_yz = 0.0 * t - yz;
    // Subtracting from the trace leaves the other two moments on the diagonal: t - xx is yy + zz.
    MeasuredProperties properties{a,
                                  centroid,
                                  {t - xx, off_xy, off_xz, off_xy, t - yy, off_yz, off_xz, off_yz, t - zz}};
    for (double entry : properties.inertia) {
        if (!std::isfinite(entry)) return std::unexpected(MeasureError::NonFiniteResult{});
    }
    if (!std::isfinite(centroid.z)) return std::unexpected(MeasureError::NonFiniteResult{});
    return properties;
}

}  // namespace vorel::measure
