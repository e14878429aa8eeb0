#include "builders/faces/island_orientation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "builders/faces/chord_path.h"
#include "geometry/dim3/surface_periodicity.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using geometry::Vector2;
using geometry::dim2::Circle2;
using geometry::dim2::Ellipse2;
using geometry::dim2::TrimmedCurve2;

// Half the sum of the cross products of consecutive samples, the last back
// to the first included, from -0.0. The samples of a closed pcurve come back
// to their start, so the last step adds nothing; those of a loop through a
// pole of its surface end on the pole's line elsewhere than they start, and
// the step back along that line closes the region the loop cuts off there.
double sampled_area(std::span<const geometry::dim2::CurveSample2> samples) {
    double sum = -0.0;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const auto p = samples[k].point;
        const auto q = samples[(k + 1) % samples.size()].point;
        sum += p.x * q.y - p.y * q.x;
    }
    return 0.5 * sum;
}

// A conic written as centre + a cos t x_dir + b sin t y_dir.
struct Conic {
    Point2 center;
    Vector2 x_dir;
    Vector2 y_dir;
    double a = 0.0;
    double b = 0.0;
};

std::optional<Conic> conic_of(const TrimmedCurve2& pcurve) {
    if (const auto* circle = pcurve.curve.get_if<Circle2>()) {
        return Conic{circle->center, circle->x_dir, circle->y_dir, circle->radius, circle->radius};
    }
    if (const auto* ellipse = pcurve.curve.get_if<Ellipse2>()) {
        return Conic{ellipse->center, ellipse->x_dir, ellipse->y_dir, ellipse->major_radius, ellipse->minor_radius};
    }
    return std::nullopt;
}

// Whether some image of `corner` by whole periods may lie within `margin`
// of [lo, hi] in one direction; always when the period is not usable.
bool may_reach(double lo, double hi, double corner, std::optional<double> period, double margin) {
    if (!period) return corner >= lo - margin && corner <= hi + margin;
    if (!geometry::dim3::is_usable_period(*period)) return true;
    const double k = std::ceil((lo - margin - corner) / *period);
    return corner + k * *period <= hi + margin;
}

// Whether a sample of the conic may snap to a corner: its box, widened by
// twice the snap distance and the rounding of the evaluation, reaches an
// image of some corner.
bool may_touch_corner(const geometry::dim3::Surface& surface, std::span<const BoundaryCorner> corners,
                      const Conic& conic) {
    const double ex = std::fabs(conic.a * conic.x_dir.x) + std::fabs(conic.b * conic.y_dir.x);
    const double ey = std::fabs(conic.a * conic.x_dir.y) + std::fabs(conic.b * conic.y_dir.y);
    const double scale = std::max({std::fabs(conic.center.x), std::fabs(conic.center.y), ex, ey});
    const double margin = 4.0 * imprint_tolerance + 1e-12 * scale;
    if (!std::isfinite(margin)) return true;
    const auto periods = surface.periodicity();
    return std::ranges::any_of(corners, [&](const BoundaryCorner& corner) {
        return may_reach(conic.center.x - ex, conic.center.x + ex, corner.uv.x, periods.period_u(), margin) &&
               may_reach(conic.center.y - ey, conic.center.y + ey, corner.uv.y, periods.period_v(), margin);
    });
}

// The winding of the conic's samples when they run whole turns in steps
// under a quarter turn: every step then turns the same way about the
// centre, so the samples' area has the sign of the turn direction times the
// handedness of the axes and of the radii. None otherwise.
std::optional<double> whole_turn_orientation(const TrimmedCurve2& pcurve, const Conic& conic, std::size_t segments) {
    const double span = pcurve.interval.end.value - pcurve.interval.start.value;
    const double turn = 2.0 * std::numbers::pi;
    const double turns = std::round(std::fabs(span) / turn);
    if (!(turns >= 1.0) || std::fabs(std::fabs(span) - turns * turn) > 1e-6) return std::nullopt;
    if (!(std::fabs(span) / static_cast<double>(segments) < std::numbers::pi / 2.0)) return std::nullopt;
    const double handedness = conic.a * conic.b * (conic.x_dir.x * conic.y_dir.y - conic.x_dir.y * conic.y_dir.x);
    const double sign = span * handedness;
    if (!std::isfinite(sign) || sign == 0.0) return std::nullopt;
    return std::copysign(1.0, sign);
}

}  // namespace

std::optional<double> sampled_island_orientation(const geometry::dim3::Surface& surface,
                                                 std::span<const BoundaryCorner> corners, const TrimmedCurve2& pcurve) {
    const auto samples = pcurve.adaptive_samples(island_sample_depth, imprint_tolerance);
    if (samples.size() < 4) return std::nullopt;
    const bool on_corner = std::ranges::any_of(samples, [&](const auto& sample) {
        return snap_boundary_corner_on(surface, corners, sample.point).has_value();
    });
    if (on_corner) return std::nullopt;
    return std::copysign(1.0, sampled_area(samples));
}

std::optional<double> island_orientation(const geometry::dim3::Surface& surface,
                                         std::span<const BoundaryCorner> corners, const TrimmedCurve2& pcurve) {
    const auto conic = conic_of(pcurve);
    if (!conic || may_touch_corner(surface, corners, *conic)) {
        return sampled_island_orientation(surface, corners, pcurve);
    }
    const std::size_t segments = pcurve.adaptive_segments(island_sample_depth, imprint_tolerance);
    if (segments + 1 < 4) return std::nullopt;
    if (const auto sign = whole_turn_orientation(pcurve, *conic, segments)) return sign;
    return sampled_island_orientation(surface, corners, pcurve);
}

}  // namespace vorel::builders::faces
