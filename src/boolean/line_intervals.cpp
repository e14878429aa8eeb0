#include "boolean/line_intervals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <limits>
#include <optional>

#include "builders/faces/exact_side.h"
#include "geometry/dim2/intersections/curve_intersection_options2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/tolerance.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point2;
using geometry::Vector2;

using Range = std::pair<double, double>;

// A step per unit of t at most this small along one axis (2^-52) crosses
// no slab of the bounds box: the line stays at one coordinate there.
constexpr double flat_step = std::numeric_limits<double>::epsilon();
// The relative widening of the range (2^-46), so that crossings at its ends
// are not lost to rounding.
constexpr double relative_pad = 0x1p-46;
// How many chord tolerances of the trim polylines a loop may reach beyond
// them: the sampling bounds the sag of conics exactly and of NURBS pieces by
// an estimate, so it gets room to spare.
constexpr double chord_allowance = 4.0;

// The range of t over which the line stays inside the box, or none.
std::optional<Range> range_in_box(const std::pair<Point2, Point2>& box, const Point2& uv0, const Vector2& w) {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    const std::array<std::array<double, 4>, 2> axes = {
        {{box.first.x, box.second.x, uv0.x, w.x}, {box.first.y, box.second.y, uv0.y, w.y}}};
    for (const auto& [box_lo, box_hi, at, step] : axes) {
        if (std::fabs(step) <= flat_step) {
            if (!(box_lo <= at && at <= box_hi)) return std::nullopt;
            continue;
        }
        const double t0 = (box_lo - at) / step;
        const double t1 = (box_hi - at) / step;
        // fmin and fmax pass over a NaN end.
        lo = std::fmax(lo, std::fmin(t0, t1));
        hi = std::fmin(hi, std::fmax(t0, t1));
    }
    if (!(hi > lo)) return std::nullopt;
    return Range{lo, hi};
}

// The range of t between the feet of the loop polyline points, widened by
// `sag` (chart units) at both ends, or none without a point. The polyline
// points lie on the loops but their chords cut inside a curved piece, so the
// piece reaches up to the chord tolerance beyond the points' feet: without
// the widening a line through a disc's centre ends just short of its circle
// and crosses nothing.
std::optional<Range> range_of_loops(const std::vector<std::vector<Point2>>& polylines, const Point2& uv0,
                                    const Vector2& w, double sag) {
    const double w2 = w.length_squared();
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const auto& polyline : polylines) {
        for (const auto& p : polyline) {
            const double t = dot(p - uv0, w) / w2;
            if (std::isnan(t)) continue;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    }
    if (lo > hi) return std::nullopt;
    const double widening = sag / std::sqrt(w2);
    return Range{lo - widening, hi + widening};
}

// The straight pcurve from a to b over [0, 1].
geometry::dim2::TrimmedCurve2 segment_pcurve(const Point2& a, const Point2& b) {
    const Vector2 chord = b - a;
    const double length = chord.length();
    const geometry::Interval whole{{0.0}, {1.0}};
    if (length <= geometry::tolerance::length) return {geometry::dim2::Line2{a, {1.0, 0.0}, 0.0}, whole};
    return {geometry::dim2::Line2{a, chord / length, length}, whole};
}

// Whether `point` lies within `tolerance` (mm) of the curve of the boundary
// piece that `crossing` meets.
bool lies_along(const model::views::FaceTrimDomain& domain, const model::views::TrimCrossing& crossing,
                const geometry::Point3& point, double tolerance) {
    const auto& curve = domain.domain().loops.at(crossing.loop).curves.at(crossing.piece).curve.curve;
    return geometry::distance(curve.point_at(curve.parameter_at(point)), point) <= tolerance;
}

// Whether the stretch between two crossings of one boundary piece only
// touches it: its middle `middle` lies within `tolerance` (mm) of the
// piece's curve, as a line tangent to a disc's circle within the tolerance
// cuts a chord of length 2 sqrt(2 r tolerance) from it, far longer than the
// tolerance, all of it within the tolerance of the circle.
bool touches_piece(const model::views::FaceTrimDomain& domain, const model::views::TrimCrossing& a,
                   const model::views::TrimCrossing& b, const geometry::Point3& middle, double tolerance) {
    if (a.loop != b.loop || a.piece != b.piece || a.overlap_end || b.overlap_end) return false;
    return lies_along(domain, a, middle, tolerance);
}

// Whether the stretch between two crossings of different pieces of one
// loop only grazes the loop at a corner where those pieces meet: both
// pieces end within `tolerance` (mm) of its middle `middle`, as where a
// line tangent to a hole's circle touches it at the vertex that halves it,
// and each half's crossing lands up to sqrt(2 r tolerance) along the line
// from that vertex.
bool grazes_corner(const model::views::FaceTrimDomain& domain, const model::views::TrimCrossing& a,
                   const model::views::TrimCrossing& b, const geometry::Point3& middle, double tolerance) {
    if (a.loop != b.loop || a.piece == b.piece || a.overlap_end || b.overlap_end) return false;
    const auto ends_at = [&](const model::views::TrimCrossing& crossing) {
        const auto& piece = domain.domain().loops.at(crossing.loop).curves.at(crossing.piece).curve;
        return geometry::distance(piece.curve.point_at(piece.interval.start.value), middle) <= tolerance ||
               geometry::distance(piece.curve.point_at(piece.interval.end.value), middle) <= tolerance;
    };
    return ends_at(a) && ends_at(b);
}

// The crossings with the one of each pair of neighbours on different
// pieces dropped whose piece the line only grazes up to the other: where a
// line tangent to a boundary arc meets it at an end of the arc, the arc's
// crossing lands up to sqrt(2 r tolerance) along the line from that end,
// and the stretch between the two crossings lies within the tolerance of
// the arc but not of the other piece; the other piece's crossing, at a
// clear angle, is the place.
std::vector<model::views::TrimCrossing> without_grazes(const model::views::FaceTrimDomain& domain,
                                                       const std::vector<model::views::TrimCrossing>& crossings,
                                                       const geometry::Point3& origin,
                                                       const geometry::Vector3& direction, double tolerance) {
    std::vector<model::views::TrimCrossing> kept;
    for (const auto& crossing : crossings) {
        if (!kept.empty()) {
            const auto& last = kept.back();
            const bool apart = last.loop != crossing.loop || last.piece != crossing.piece;
            const auto middle = origin + (0.5 * (last.t + crossing.t)) * direction;
            if (apart && !last.overlap_end && !crossing.overlap_end) {
                const bool along_last = lies_along(domain, last, middle, tolerance);
                const bool along_next = lies_along(domain, crossing, middle, tolerance);
                if (along_last && !along_next) {
                    kept.back() = crossing;
                    continue;
                }
                if (along_next && !along_last) continue;
            }
        }
        kept.push_back(crossing);
    }
    return kept;
}

}  // namespace

std::expected<std::vector<std::pair<double, double>>, BooleanError> line_intervals_in_face(
    const model::views::Face& face, std::shared_ptr<const model::views::FaceTrimDomain> trim,
    const geometry::Point3& origin, const geometry::Vector3& direction,
    const geometry::dim3::intersections::IntersectionOptions& options) {
    // The caller's reference is taken over and dropped when the call ends.
    const std::shared_ptr<const model::views::FaceTrimDomain> domain = std::move(trim);
    const auto* attr = face.model().faces().get(face.key());
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    const auto uv0 = attr->surface.param_at(origin);
    const auto uv1 = attr->surface.param_at(origin + direction);
    VOREL_CHECK(uv0.has_value() && uv1.has_value(), "planar parameter projection");
    const Vector2 w = *uv1 - *uv0;
    const double step = w.length();
    const double tolerance = domain->tolerance();
    std::vector<Range> intervals;
    if (!(step > tolerance)) return intervals;

    const auto range = domain->surface_box() ? range_in_box(*domain->surface_box(), *uv0, w)
                                             : range_of_loops(domain->polylines(), *uv0, w,
                                                              chord_allowance * domain->effective_tolerance());
    // An unbounded range (a plane without outer loop) has no pcurve to cut.
    if (!range || !std::isfinite(range->first) || !std::isfinite(range->second)) return intervals;
    const double pad = std::max({std::fabs(range->first), std::fabs(range->second), 1.0}) * relative_pad +
                       2.0 * tolerance / step;
    const double lo = range->first - pad;
    const double hi = range->second + pad;

    const geometry::dim2::intersections::CurveIntersectionOptions2 crossing_options{options.step_tolerance,
                                                                                    options.step_tolerance,
                                                                                    options.step_tolerance,
                                                                                    options.max_depth,
                                                                                    10.0 * options.step_tolerance,
                                                                                    options.max_newton_iterations};
    std::vector<model::views::TrimCrossing> crossings;
    const auto found = domain->crossings(segment_pcurve(*uv0 + lo * w, *uv0 + hi * w), crossing_options, crossings);
    if (!found) return std::unexpected(BooleanError::TrimIntersectionFailed{});

    for (auto& crossing : crossings) crossing.t = lo + crossing.t * (hi - lo);
    std::ranges::stable_sort(crossings, [](const model::views::TrimCrossing& a, const model::views::TrimCrossing& b) {
        return std::is_lt(std::strong_order(a.t, b.t));
    });
    std::vector<model::views::TrimCrossing> apart;
    for (const auto& crossing : crossings) {
        if (apart.empty() || std::fabs(crossing.t - apart.back().t) > tolerance / step) apart.push_back(crossing);
    }
    const auto kept = without_grazes(*domain, std::move(apart), origin, direction, options.linear_tolerance);
    // Where the line touches a hole, the stretches on either side start or
    // end at the touch.
    std::optional<double> touch;
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
        // Judged at the middle, by the exact boundary where the polylines
        // leave it in doubt: a chord of a disc that close to its circle lies
        // within their deviation of it all along.
        const double t = 0.5 * (kept[k].t + kept[k + 1].t);
        const bool inside = faces::is_inside_trim(*domain, *uv0 + t * w);
        if (touches_piece(*domain, kept[k], kept[k + 1], origin + t * direction, options.linear_tolerance)) {
            // Inside, the line passes by the face's outside (a disc's circle);
            // outside, it passes by a hole of the face.
            if (inside) continue;
            if (!intervals.empty() && intervals.back().second == kept[k].t) intervals.back().second = t;
            touch = t;
            continue;
        }
        if (grazes_corner(*domain, kept[k], kept[k + 1], origin + t * direction, options.linear_tolerance)) {
            // After a stretch inside, the line passes by a hole's corner and
            // goes on inside from the touch; after one outside, it passes by
            // the face's outside, and the middle decides nothing either way.
            if (!intervals.empty() && intervals.back().second == kept[k].t) {
                intervals.back().second = t;
                touch = t;
            }
            continue;
        }
        if (inside) intervals.emplace_back(touch.value_or(kept[k].t), kept[k + 1].t);
        touch.reset();
    }
    return intervals;
}

}  // namespace vorel::builders::boolean
