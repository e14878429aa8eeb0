#include "geometry/dim3/intersections/analytic/curve_curve.h"

#include <algorithm>
#include <cmath>

#include "geometry/dim3/intersections/analytic/roots.h"
#include "support/check.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

// The scaled direction u of a line: its point at t is origin + t·u.
Vector3 scaled_direction(const Line& line) { return line.scale * line.axis.direction; }

// The angle of `x` on the circle, read in its frame and wrapped into [0, 2pi).
double circle_angle(const Circle& circle, const Point3& x) {
    const Frame& frame = circle.plane.frame;
    const Vector3 d = x - frame.origin;
    return normalized_angle(std::atan2(dot(d, frame.y_dir), dot(d, frame.x_dir)));
}

// The distance (mm) of `x` from the circle: its radial gap in the plane
// combined with its height above the plane.
double distance_to_circle(const Circle& circle, const Point3& x) {
    const Frame& frame = circle.plane.frame;
    const Vector3 d = x - frame.origin;
    const double height = dot(d, frame.z_dir);
    const double radial = (d - height * frame.z_dir).length();
    return std::hypot(radial - circle.radius, height);
}

// The crossings of two circles in one plane, intersected as two circles of
// the plane about the common chord.
ParameterPairs coplanar_circles(const Circle& a, const Circle& b, double linear_tolerance) {
    const Point3& ca = a.plane.frame.origin;
    const Point3& cb = b.plane.frame.origin;
    const double ra = a.radius;
    const double rb = b.radius;
    ParameterPairs pairs;

    const double d = distance(ca, cb);
    if (!(d > linear_tolerance)) return pairs;
    const Vector3 e = (cb - ca) / d;
    // Distance from a's centre to the common chord, and the squared half
    // chord as a product, which keeps its digits near tangency.
    const double m = (d * d + ra * ra - rb * rb) / (2.0 * d);
    const double h2 = (ra - m) * (ra + m);
    if (h2 < -linear_tolerance * ra) return pairs;
    const double h = std::sqrt(std::max(h2, 0.0));
    const Point3 middle = ca + m * e;
    const Vector3 f = cross(a.plane.frame.z_dir, e);

    const auto push = [&](const Point3& x) { pairs.push_back({circle_angle(a, x), circle_angle(b, x)}); };
    if (h <= linear_tolerance) {
        push(middle);
    } else {
        push(middle + h * f);
        push(middle - h * f);
    }
    return pairs;
}

}  // namespace

void ParameterPairs::push_back(const ParameterPair& pair) {
    VOREL_CHECK(size_ < pairs_.size(), "a closed-form answer holds at most two parameter pairs");
    pairs_[size_++] = pair;
}

const ParameterPair& ParameterPairs::operator[](std::size_t index) const {
    VOREL_CHECK(index < size_, "parameter pair index out of range");
    return pairs_[index];
}

ParameterPairs ParameterPairs::swapped() const {
    ParameterPairs result;
    for (const ParameterPair& pair : *this) result.push_back({pair.t_b, pair.t_a});
    return result;
}

bool operator==(const ParameterPairs& a, const ParameterPairs& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

ClosedFormAnswer line_line(const Line& a, const Line& b, double linear_tolerance, double angular_tolerance) {
    const Point3& p = a.axis.origin;
    const Point3& q = b.axis.origin;
    const Vector3 u = scaled_direction(a);
    const Vector3 v = scaled_direction(b);
    const Vector3 w = cross(u, v);
    const double w2 = w.length_squared();
    const double u2 = u.length_squared();

    if (w2 <= angular_tolerance * angular_tolerance * u2 * v.length_squared()) {
        // Coincident when the unit segment of one line lies on the other:
        // |d x (x - o)| is |d| times the distance of x from the line through
        // o along d, compared with the tolerance times |d| whatever the
        // scale. Lines within the angular tolerance of parallel may still
        // part by more than the tolerance over a unit: 1e-8 rad apart, lines
        // 5e-9 mm off each other at both ends of a unit segment cross in
        // its middle, and their closest points below give that crossing.
        const auto lies_on = [&](const Vector3& d, const Point3& o, const Point3& x) {
            return cross(d, x - o).length() <= linear_tolerance * d.length();
        };
        if ((lies_on(u, p, q) && lies_on(u, p, q + v)) || (lies_on(v, q, p) && lies_on(v, q, p + u))) {
            return Coincident{};
        }
        if (!(w2 > 0.0)) return ParameterPairs{};
    }

    const Vector3 pq = q - p;
    const double s = dot(cross(pq, v), w) / w2;
    const double t = dot(cross(pq, u), w) / w2;
    ParameterPairs pairs;
    if (distance(a.point_at(s), b.point_at(t)) <= linear_tolerance) pairs.push_back({s, t});
    return pairs;
}

ParameterPairs line_circle(const Line& line, const Circle& circle, double linear_tolerance, double angular_tolerance) {
    const Point3& p = line.axis.origin;
    const Vector3 u = scaled_direction(line);
    const Point3& c = circle.plane.frame.origin;
    const Vector3& n = circle.plane.frame.z_dir;
    const Vector3 offset = p - c;
    const double e = dot(n, offset);
    const double g = dot(n, u);

    RootList candidates;
    if (u.length() * angular_tolerance >= std::fabs(g)) {
        if (!(std::fabs(e) <= linear_tolerance)) return {};
        // The line runs in the plane: solve in the plane about the foot of
        // the perpendicular from the centre. Expanding |p + t·u - c|² about
        // t = 0 instead loses the radius against |p - c|² when the origin
        // lies far away, and then merges two crossings into one.
        candidates = line_radius_roots(offset - e * n, u - g * n, circle.radius, linear_tolerance);
    } else {
        candidates = RootList{-e / g};
    }

    ParameterPairs pairs;
    for (const double t : candidates) {
        const Point3 x = line.point_at(t);
        if (!(distance_to_circle(circle, x) <= linear_tolerance)) continue;
        pairs.push_back({t, circle_angle(circle, x)});
    }
    return pairs;
}

ClosedFormAnswer circle_circle(const Circle& a, const Circle& b, double linear_tolerance, double angular_tolerance) {
    const Frame& fa = a.plane.frame;
    const Frame& fb = b.plane.frame;
    const Vector3& nb = fb.z_dir;
    const bool parallel_planes = cross(fa.z_dir, nb).length() <= angular_tolerance;

    if (parallel_planes && distance(fa.origin, fb.origin) <= linear_tolerance) {
        if (std::fabs(a.radius - b.radius) <= linear_tolerance) return Coincident{};
        return ParameterPairs{};
    }

    // Parallel planes are decided by the angle between the normals, not by
    // the degenerate verdict of the harmonic equation below: with normals a
    // rounding apart that equation is not degenerate, and it would look for
    // the crossings on the line where the two planes happen to meet.
    const double offset = dot(fa.origin - fb.origin, nb);
    if (parallel_planes) {
        if (std::fabs(offset) > linear_tolerance) return ParameterPairs{};
        return coplanar_circles(a, b, linear_tolerance);
    }

    // The angles at which a crosses b's plane.
    const HarmonicRoots roots = harmonic_roots(a.radius * dot(fa.x_dir, nb), a.radius * dot(fa.y_dir, nb), -offset,
                                               angular_tolerance);
    const RootList* angles = std::get_if<RootList>(&roots);
    // Degenerate only for a circle too small to cross the plane at a
    // definite angle: there is nothing to report.
    if (angles == nullptr) return ParameterPairs{};

    ParameterPairs pairs;
    for (const double theta : *angles) {
        const Point3 x = a.point_at(theta);
        if (!(std::fabs(distance(x, fb.origin) - b.radius) <= linear_tolerance)) continue;
        pairs.push_back({theta, circle_angle(b, x)});
    }
    return pairs;
}

CurveCurveIntersections report(const ParameterPairs& pairs, const Curve& a, const Curve& b, double linear_tolerance) {
    CurveCurveIntersections result;
    for (const ParameterPair& pair : pairs) {
        const double t_a = a.is<Circle>() ? normalized_angle(pair.t_a) : pair.t_a;
        const double t_b = b.is<Circle>() ? normalized_angle(pair.t_b) : pair.t_b;
        const Point3 x_a = a.point_at(t_a);
        const Point3 x_b = b.point_at(t_b);
        // Written so that a NaN distance, or a non-finite parameter, drops the pair.
        if (!std::isfinite(t_a) || !std::isfinite(t_b) || !(distance(x_a, x_b) <= linear_tolerance)) continue;
        result.intersections.push_back(CurveCurveIntersection::Point{midpoint(x_a, x_b), t_a, t_b});
    }
    return result;
}

}  // namespace vorel::geometry::dim3::intersections::analytic
