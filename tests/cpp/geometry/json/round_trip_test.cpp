// Writing then reading random curves, surfaces and pcurves gives back the
// same values, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/json/json_text.h"

namespace vorel::geometry::json {
namespace {

using dim2::Circle2;
using dim2::Ellipse2;
using dim2::Line2;
using dim2::NurbsCurve2;
using dim2::TrimmedCurve2;
using dim3::Circle;
using dim3::Cone;
using dim3::Curve;
using dim3::Cylinder;
using dim3::Ellipse;
using dim3::Frame;
using dim3::Helix;
using dim3::Line;
using dim3::Plane;
using dim3::RuledSurface;
using dim3::Sphere;
using dim3::Surface;
using dim3::SurfaceOfRevolution;
using dim3::Torus;
using dim3::nurbs::ControlNet;
using dim3::nurbs::ControlPolygon;
using dim3::nurbs::ControlPolygon2;
using dim3::nurbs::Degree;
using dim3::nurbs::HPoint;
using dim3::nurbs::HPoint2;
using dim3::nurbs::KnotVector;
using dim3::nurbs::NurbsCurve;
using dim3::nurbs::NurbsSurface;

// Random values of every kind, their numbers drawn from the whole range of
// finite doubles: arbitrary bit patterns (subnormals included), ordinary
// magnitudes with many digits, and the values at the edges of the layouts.
class RandomGeometry {
public:
    // For a given seed the engine's output is fixed by the standard, so a failing sample comes
    // back on the next run of the same build.
    explicit RandomGeometry(std::uint64_t seed) : random_(seed) {}

    double number() {
        static constexpr double edges[] = {0.0,
                                           -0.0,
                                           1.0,
                                           1e-5,
                                           1e-6,
                                           1e16,
                                           9999999999999998.0,
                                           0.1,
                                           -2.5e-9,
                                           std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::lowest(),
                                           std::numeric_limits<double>::denorm_min(),
                                           std::numeric_limits<double>::min()};
        switch (index(4)) {
            case 0:
                for (;;) {
                    // A pattern whose eleven exponent bits are all ones is an infinity or a NaN,
                    // about one draw in 2048, and is drawn again. The writer refuses such numbers,
                    // and a NaN would not even compare equal to itself.
                    const double value = std::bit_cast<double>(random_());
                    if (std::isfinite(value)) return value;
                }
            case 1: return std::uniform_real_distribution<double>(-1000.0, 1000.0)(random_);
            case 2:
                // The power runs from 1e-20 to 1e20, so the product stays finite. The index
                // becomes a double before 20 is taken off, since an unsigned 0 - 20 would wrap
                // round.
                return std::uniform_real_distribution<double>(-10.0, 10.0)(random_) *
                       std::pow(10.0, static_cast<double>(index(41)) - 20.0);
            default: return edges[index(std::size(edges))];
        }
    }

    Point3 point3() { return {number(), number(), number()}; }
    Vector3 vector3() { return {number(), number(), number()}; }
    Point2 point2() { return {number(), number()}; }
    Vector2 vector2() { return {number(), number()}; }
    // A direction of unit length, as a Line2 holds one: the reader carries
    // any other length into the line's scale.
    Vector2 unit_vector2() {
        // The range is 8 wide, more than a full turn of about 6.28, so it covers the whole circle.
        const double angle = std::uniform_real_distribution<double>(-4.0, 4.0)(random_);
        return {std::cos(angle), std::sin(angle)};
    }
    // The three vectors are in general neither unit nor orthogonal. The round trip therefore holds
    // only while the reader takes a frame's vectors as they stand.
    Frame frame() { return {point3(), vector3(), vector3(), vector3()}; }
    Axis axis() { return {point3(), vector3()}; }

    Curve curve() {
        // The count given to index must equal the number of cases plus the default, so a new kind
        // needs both changed.
        switch (index(5)) {
            case 0: return Line{axis(), number()};
            case 1: return Circle{Plane{frame()}, number()};
            case 2: return Ellipse{frame(), number(), number()};
            case 3: return Helix{frame(), number(), number()};
            default: return nurbs_curve();
        }
    }

    Surface surface() {
        switch (index(8)) {
            case 0: return Plane{frame()};
            case 1: return Cylinder{frame(), number()};
            case 2: return Sphere{frame(), number()};
            case 3: return Cone{frame(), number(), number()};
            case 4: return Torus{frame(), number(), number()};
            // The profile is itself a random curve, so the nested curve text is exercised with the
            // various kinds that curve() can return.
            case 5: return RuledSurface{curve(), vector3()};
            case 6: return SurfaceOfRevolution{curve(), axis()};
            default: return nurbs_surface();
        }
    }

    TrimmedCurve2 pcurve() {
        // Drawn before the kind is chosen, and unordered: the start may lie above the end.
        Interval interval{{number()}, {number()}};
        switch (index(4)) {
            case 0: return {Line2{point2(), unit_vector2(), number()}, interval};
            case 1: return {Circle2{point2(), vector2(), vector2(), number()}, interval};
            case 2: return {Ellipse2{point2(), vector2(), vector2(), number(), number()}, interval};
            default: return {nurbs_curve2(), interval};
        }
    }

private:
    // Both ends of the distribution are included, hence count - 1. A count of zero would wrap
    // round to the largest value, so callers must pass at least one.
    std::size_t index(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

    Degree degree() { return index(6); }

    // Sorted, so non-decreasing; -0.0 and 0.0 may stand in either order.
    KnotVector knots(std::size_t count) {
        std::vector<double> values(count);
        for (double& value : values) value = number();
        // Sorting relies on number() giving no NaN, which has no place in the order std::sort
        // needs.
        std::sort(values.begin(), values.end());
        return KnotVector::create(std::move(values)).value();
    }

    // All four are drawn alike, so a weight may be zero, negative or huge.
    HPoint hpoint() { return {number(), number(), number(), number()}; }
    HPoint2 hpoint2() { return {number(), number(), number()}; }

    NurbsCurve nurbs_curve() {
        const Degree p = degree();
        // At least p + 1 points and at most p + 5. With p = 3 and 6 points the curve needs 6 + 3 +
        // 1 = 10 knots.
        std::vector<HPoint> points(p + 1 + index(5));
        for (HPoint& point : points) point = hpoint();
        // Taken before the call, because the order of argument evaluation is unspecified and the
        // points might already have been moved from.
        const std::size_t knot_count = points.size() + p + 1;
        return NurbsCurve::create(p, ControlPolygon::from_homogeneous(std::move(points)).value(), knots(knot_count))
            .value();
    }

    NurbsCurve2 nurbs_curve2() {
        const Degree p = degree();
        std::vector<HPoint2> points(p + 1 + index(5));
        for (HPoint2& point : points) point = hpoint2();
        // About one curve in four has no parameters; the others have one per control point.
        std::vector<double> parameters(index(4) == 0 ? 0 : points.size());
        for (double& parameter : parameters) parameter = number();
        const std::size_t knot_count = points.size() + p + 1;
        return NurbsCurve2::create(p, ControlPolygon2::from_homogeneous(std::move(points)).value(), knots(knot_count),
                                   std::move(parameters))
            .value();
    }

    NurbsSurface nurbs_surface() {
        const Degree p = degree();
        const Degree q = degree();
        const std::size_t nu = p + 1 + index(4);
        const std::size_t nv = q + 1 + index(4);
        std::vector<HPoint> points(nu * nv);
        for (HPoint& point : points) point = hpoint();
        // Each direction has its own knot count: with p = 2 and nu = 4 the first vector holds 7
        // knots.
        return NurbsSurface::create(p, q, ControlNet::from_homogeneous(std::move(points), nu, nv).value(),
                                    knots(nu + p + 1), knots(nv + q + 1))
            .value();
    }

    // Each draw advances this one engine, so an added draw changes the samples that come after it.
    std::mt19937_64 random_;
};

// Equal values whose texts are equal as well: the texts carry the shortest
// digits of each number, which differ for any two doubles, -0.0 and 0.0
// included, so equal texts mean equal bits.
template <class T>
void expect_round_trip(const T& value) {
    const auto text = testing::write_text(value);
    // A failed assertion leaves only this helper, so the caller's loop goes on to the next sample.
    ASSERT_TRUE(text.has_value()) << text.error().display();
    const auto back = testing::read_text<T>(*text);
    ASSERT_TRUE(back.has_value()) << back.error().display() << "\n" << *text;
    EXPECT_EQ(*back, value) << *text;
    EXPECT_EQ(testing::write_text(*back), *text);
}

// With equal chances this gives about 80 curves, 50 surfaces and 100 pcurves of each kind.
constexpr int samples = 400;

TEST(GeometryJsonRoundTrip, GivesBackRandomCurvesBitForBit) {
    RandomGeometry random(0x5eed0001);
    for (int i = 0; i < samples; ++i) {
        SCOPED_TRACE(i);
        expect_round_trip(random.curve());
    }
}

TEST(GeometryJsonRoundTrip, GivesBackRandomSurfacesBitForBit) {
    RandomGeometry random(0x5eed0002);
    for (int i = 0; i < samples; ++i) {
        SCOPED_TRACE(i);
        expect_round_trip(random.surface());
    }
}

TEST(GeometryJsonRoundTrip, GivesBackRandomPcurvesBitForBit) {
    RandomGeometry random(0x5eed0003);
    for (int i = 0; i < samples; ++i) {
        SCOPED_TRACE(i);
        expect_round_trip(random.pcurve());
    }
}

}  // namespace
}  // namespace vorel::geometry::json
