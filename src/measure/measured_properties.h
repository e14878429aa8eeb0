#pragma once

#include <array>
#include <expected>
#include <span>

#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "measure/measure_error.h"

namespace vorel::measure {

// Amount (length mm, area mm^2 or volume mm^3), centroid and the inertia
// tensor about the centroid for unit density, row-major: diagonal
// int(y^2 + z^2) and so on, off-diagonal -int(xy) and so on. All finite,
// the amount positive.
struct MeasuredProperties {
    double amount = 0.0;
    geometry::Point3 centroid;
    std::array<double, 9> inertia{};

    friend bool operator==(const MeasuredProperties&, const MeasuredProperties&) = default;
};

// The centre and half the diagonal of the axis-aligned box of a set of
// sample points; moment integrands work in q = (P - center) / scale so that
// their values stay of order one wherever the shape sits.
struct Reference {
    geometry::Point3 center;
    double scale = 1.0;

    // The reference of `points`; DegenerateMeasure without a point or when
    // the scale is 0, infinite or NaN.
    [[nodiscard]] static std::expected<Reference, MeasureError> around(std::span<const geometry::Point3> points);

    // `tolerance`, or the least relative tolerance that moments about this
    // reference can meet where that is larger: coordinates rounded to
    // machine epsilon times their magnitude put noise of about eps |c| / s
    // into the normalised coordinates, so a piece far shorter than its
    // distance from the origin cannot be measured closer than that.
    [[nodiscard]] double attainable_tolerance(double tolerance) const;
};

// The ten moment components of a point P carrying `weight` (a length or
// area element): weight times 1, q_x, q_y, q_z, q_x^2, q_y^2, q_z^2,
// q_x q_y, q_x q_z, q_y q_z with q = (P - center) / scale.
[[nodiscard]] std::array<double, 10> weighted_moments(const Reference& reference, const geometry::Point3& point,
                                                      double weight);

// Moments summed about a reference centre c, scaled back from normalised
// coordinates: the amount, the first moments int(P - c) and the second
// moments int(x - c_x)^2, (y - c_y)^2, (z - c_z)^2, (x - c_x)(y - c_y),
// (x - c_x)(z - c_z), (y - c_y)(z - c_z) in this order.
struct Moments {
    double amount = 0.0;
    geometry::Vector3 first{0.0, 0.0, 0.0};
    std::array<double, 6> second{};

    // Adds the ten normalised components of one piece (amount, q, then the
    // six products in the order above): the amount times `amount_scale`, the
    // first moments times `amount_scale` s and the second times
    // `amount_scale` s^2.
    void add(const std::array<double, 10>& components, double scale, double amount_scale);
    // Adds the sums of `other`, taken about the same centre.
    Moments& operator+=(const Moments& other);
};

// The properties from moments about `reference`'s centre by the
// parallel-axis shift to the centroid. DegenerateMeasure when the amount is
// not positive and finite (a positive subnormal passes), NonFiniteResult for
// a non-finite centroid or inertia entry.
[[nodiscard]] std::expected<MeasuredProperties, MeasureError> assemble_properties(const Reference& reference,
                                                                                  const Moments& moments);

}  // namespace vorel::measure
