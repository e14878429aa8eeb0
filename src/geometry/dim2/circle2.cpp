#include "geometry/dim2/circle2.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include "geometry/dim2/conics.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim2 {

namespace {

// radius (cos t x_dir + sin t y_dir): the point at t less the center and,
// taken a quarter turn on, the tangent at t as the conic arcs take it.
Vector2 arm(const Circle2& circle, double t) {
    return circle.radius * (std::cos(t) * circle.x_dir + std::sin(t) * circle.y_dir);
}

// The arms an arc's construction asks for, the last two angles' kept: a
// piece starts at the angle the piece before it ended at (when the two
// roundings agree), and a quarter-turn piece's tangent at its start is the
// arm at its end. Angles match by their bits, so that -0 is not taken for 0.
class ArcArms {
public:
    explicit ArcArms(const Circle2& circle) : circle_(&circle) {}

    Vector2 at(double t) {
        const auto bits = std::bit_cast<std::uint64_t>(t);
        for (const auto& [held, value] : held_) {
            if (held == bits) return value;
        }
        held_[next_] = {bits, arm(*circle_, t)};
        const Vector2 value = held_[next_].second;
        next_ = 1 - next_;
        return value;
    }

private:
    const Circle2* circle_;
    // Two NaN patterns no angle is read as: a NaN angle is worked out anew.
    std::array<std::pair<std::uint64_t, Vector2>, 2> held_{
        {{std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()), {}},
         {std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()), {}}}};
    std::size_t next_ = 0;
};

constexpr double quarter_turn = std::numbers::pi / 2.0;

}  // namespace

// The same sum as center + arm (t), written out so that the point is not a
// call away.
Point2 Circle2::point_at(double t) const { return center + radius * (std::cos(t) * x_dir + std::sin(t) * y_dir); }

Vector2 Circle2::derivative_at(double t) const { return radius * (std::cos(t) * y_dir - std::sin(t) * x_dir); }

double Circle2::parameter_at(const Point2& p) const {
    const Vector2 d = p - center;
    return std::atan2(dot(d, y_dir), dot(d, x_dir));
}

Point2 Circle2::project(const Point2& p) const {
    const Vector2 d = p - center;
    const double r = d.length();
    if (r <= tolerance::length) return center + radius * x_dir;
    return center + (radius / r) * d;
}

std::expected<NurbsCurve2, NurbsError> Circle2::arc_nurbs(double a, double b) const {
    ArcArms arms(*this);
    return conic_arc_nurbs2([&](double t) { return center + arms.at(t); },
                            [&](double t) { return arms.at(t + quarter_turn); }, a, b);
}

std::expected<geometry::nurbs::ConicArcLists<NurbsCurve2::Homogeneous>, NurbsError> arc_lists(const Circle2& circle,
                                                                                              double a, double b) {
    ArcArms arms(circle);
    return geometry::nurbs::conic_arc_lists<NurbsCurve2::Homogeneous>(
        [&](double t) { return circle.center + arms.at(t); }, [&](double t) { return arms.at(t + quarter_turn); }, a,
        b);
}

}  // namespace vorel::geometry::dim2
