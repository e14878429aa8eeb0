#include "builders/faces/support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include "builders/faces/imprint_records.h"
#include "geometry/dim3/intersections/surface_surface/closed_period.h"
#include "geometry/dim3/surface_speed.h"
#include "geometry/nurbs/curve_operations.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using geometry::dim2::TrimmedCurve2;
using topology::Dart;
using topology::Dim;

// `x` moved by k whole periods, k the integer nearest (target - x) / period.
double shifted_towards(double x, double target, double period) {
    return x + std::round((target - x) / period) * period;
}

// The rounding of parameters near `p`: a few units in the last place of its
// larger coordinate. Lengths far from the origin (a plane's or a cylinder's
// height at 1e6 mm and more) round by more than 1e-9, so a point of an edge
// mapped into the face's parameters lies on the edge's pcurve only within
// that.
double rounding_near(Point2 p) {
    return 16.0 * std::numeric_limits<double>::epsilon() * std::fmax(std::abs(p.x), std::abs(p.y));
}

// A point's parameters within this share of a bounded domain's width
// from one end may name the seam of a surface that closes there without
// wrapping (a NURBS wall swept round a closed section), whose other image
// lies at the opposite end.
constexpr double seam_share = 1e-6;

// `uv` moved to the other end of a direction whose ends meet in one seam:
// `uv` lies within `seam_share` of one end, and the surface's point there
// lies within the imprint tolerance of the point at `uv`.
std::optional<Point2> seam_partner(const geometry::dim3::Surface& surface, Point2 uv, bool along_u) {
    const auto domain = surface.domain();
    const auto& range = along_u ? domain.u : domain.v;
    const double lo = range.start.value;
    const double hi = range.end.value;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return std::nullopt;
    double& x = along_u ? uv.x : uv.y;
    const double slack = seam_share * (hi - lo);
    const geometry::Point3 at = surface.point_at(uv.x, uv.y);
    if (std::abs(x - lo) <= slack) {
        x = hi;
    } else if (std::abs(x - hi) <= slack) {
        x = lo;
    } else {
        return std::nullopt;
    }
    if (geometry::distance(surface.point_at(uv.x, uv.y), at) > imprint_tolerance) return std::nullopt;
    return uv;
}

// The imprint tolerance (mm) read in the surface's parameters near `p`, and
// never below it: the angles of a small sphere take more than 1e-9 for
// 1e-9 mm, and a pcurve fitted in them passes that far from its edge's
// points (1.03e-9 rad, 6e-11 mm, on a corner ball of radius 0.07 mm).
double chart_tolerance(const geometry::dim3::Surface& surface, Point2 p) {
    return std::fmax(imprint_tolerance, geometry::dim3::length_in_parameters(surface, p, p, imprint_tolerance));
}

// How far `p` lies from the pcurve in the chart: from the curve's point at
// the foot parameter of `p`, moved into the pcurve's interval.
double chart_distance(const TrimmedCurve2& pcurve, Point2 p) {
    const double lo = std::fmin(pcurve.interval.start.value, pcurve.interval.end.value);
    const double hi = std::fmax(pcurve.interval.start.value, pcurve.interval.end.value);
    const double t = std::clamp(pcurve.native_parameter_at(p), lo, hi);
    return geometry::distance(pcurve.curve.point_at(t), p);
}

// A box (lower corner, upper corner) that holds every point of the pcurve:
// a line piece's ends, a NURBS curve's control points, a conic's whole
// circle of its larger radius; the whole plane for a NURBS curve without
// a box of its control points.
std::pair<Point2, Point2> pcurve_box(const TrimmedCurve2& pcurve) {
    const auto around = [](Point2 centre, double radius) {
        return std::pair{Point2{centre.x - radius, centre.y - radius}, Point2{centre.x + radius, centre.y + radius}};
    };
    const auto& value = pcurve.curve.value;
    if (const auto* nurbs = std::get_if<geometry::dim2::NurbsCurve2>(&value)) {
        constexpr double infinity = std::numeric_limits<double>::infinity();
        return nurbs->hull_box().value_or(std::pair{Point2{-infinity, -infinity}, Point2{infinity, infinity}});
    }
    if (const auto* circle = std::get_if<geometry::dim2::Circle2>(&value)) {
        return around(circle->center, circle->radius);
    }
    if (const auto* ellipse = std::get_if<geometry::dim2::Ellipse2>(&value)) {
        return around(ellipse->center, std::max(ellipse->major_radius, ellipse->minor_radius));
    }
    const Point2 a = pcurve.point_at(0.0);
    const Point2 b = pcurve.point_at(1.0);
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// Whether `image_nearest` leaves `image` where it is whatever the pcurve:
// every point of the pcurve lies in `box`, so `image` lies no farther from
// the pcurve than from the box's farthest corner, and each neighbour a
// period away no nearer than the box itself. The margin keeps the rounding
// of the pcurve's points and of these distances on the safe side.
bool stays_nearest(const geometry::dim3::Surface& surface, const std::pair<Point2, Point2>& box, Point2 image) {
    const auto [low, high] = box;
    const auto gap = [](double x, double lo, double hi) { return std::max({lo - x, x - hi, 0.0}); };
    const double far = std::hypot(std::max(image.x - low.x, high.x - image.x),
                                  std::max(image.y - low.y, high.y - image.y));
    const auto periods = surface.periodicity();
    const double pu = periods.period_u().value_or(0.0);
    const double pv = periods.period_v().value_or(0.0);
    for (const double ku : {-1.0, 0.0, 1.0}) {
        for (const double kv : {-1.0, 0.0, 1.0}) {
            const double du = ku * pu;
            const double dv = kv * pv;
            if (du == 0.0 && dv == 0.0) continue;
            const double near = std::hypot(gap(image.x + du, low.x, high.x), gap(image.y + dv, low.y, high.y));
            if (!(near > 1.001 * far + 1e-9)) return false;
        }
    }
    return true;
}

// Of `image` and its neighbours a period away in each periodic direction,
// the one nearest the pcurve. A pcurve can span more than half a period
// from the middle of its ends (a closed loop on a cylinder that does not go
// round it starts and ends at one point, and may reach farther than half a
// turn from it), so a point of it can lie a period away from the image
// nearest that middle, but not farther.
Point2 image_nearest(const geometry::dim3::Surface& surface, const TrimmedCurve2& pcurve, Point2 image) {
    const auto periods = surface.periodicity();
    const auto steps = [](std::optional<double> period) {
        return period ? std::vector<double>{0.0, -*period, *period} : std::vector<double>{0.0};
    };
    Point2 best = image;
    double best_distance = chart_distance(pcurve, image);
    for (const double du : steps(periods.period_u())) {
        for (const double dv : steps(periods.period_v())) {
            const Point2 moved{image.x + du, image.y + dv};
            const double d = chart_distance(pcurve, moved);
            if (d < best_distance) {
                best = moved;
                best_distance = d;
            }
        }
    }
    return best;
}

// The image of `uv` that lies on the pcurve: `uv` itself, else its seam
// partner across u or across v on a surface that closes without wrapping.
std::optional<Point2> image_on_pcurve(const geometry::dim3::Surface& surface, const TrimmedCurve2& pcurve, Point2 uv) {
    const auto on = [&](Point2 p) { return pcurve.contains(p, chart_tolerance(surface, p) + rounding_near(p)); };
    if (on(uv)) return uv;
    for (const bool along_u : {true, false}) {
        if (const auto partner = seam_partner(surface, uv, along_u); partner && on(*partner)) return partner;
    }
    return std::nullopt;
}

// The face's stored pcurve at the occurrence with the image of `point` near
// it, after the checks both collections share.
struct LocatedPoint {
    TrimmedCurve2 pcurve;
    // The native parameter of the point's image on the pcurve.
    double parameter = 0.0;
    // That image: the point's parameters on the pcurve's side of a period.
    Point2 image;
};

// The point's own parameters `near` where the pcurve's foot of them lies
// within `off_pcurve` (mm) of `point`, on the surface and read in the chart:
// a pcurve fitted to within a model's tolerance may pass farther from a
// point of its edge than the chart's tolerance, most where the chart's u
// runs fast (near a pole).
std::optional<Point2> foot_within(const geometry::dim3::Surface& surface, const TrimmedCurve2& pcurve, Point2 near,
                                  const geometry::Point3& point, double off_pcurve) {
    if (!(off_pcurve > imprint_tolerance)) return std::nullopt;
    const double t = pcurve.native_parameter_at(near);
    const double lo = std::fmin(pcurve.interval.start.value, pcurve.interval.end.value);
    const double hi = std::fmax(pcurve.interval.start.value, pcurve.interval.end.value);
    if (!(t >= lo && t <= hi)) return std::nullopt;
    const Point2 foot = pcurve.curve.point_at(t);
    if (!(geometry::distance(surface.point_at(foot.x, foot.y), point) <= off_pcurve)) return std::nullopt;
    // Off a collapsed row the foot is also that near in the chart's measure.
    if (!(geometry::distance(foot, near) <= geometry::dim3::length_in_parameters(surface, near, near, off_pcurve))) {
        return std::nullopt;
    }
    return near;
}

std::expected<LocatedPoint, FaceEdgeSplitError> locate(const model::Model& model, const FaceOccurrence& occurrence,
                                                       const geometry::Point3& point, double off_pcurve) {
    const auto [face, dart] = occurrence;
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceEdgeSplitError::MissingFace{face});
    auto pcurve = model::views::Face(model, face, false).pcurve(dart);
    if (!pcurve) return std::unexpected(FaceEdgeSplitError::MissingPcurve{face, dart});
    const auto uv = attr->surface.param_at(point);
    if (!uv) return std::unexpected(FaceEdgeSplitError::PcurveSplitFailed{uv.error()});
    const Point2 near = periodic_image_near_pcurve(attr->surface, *pcurve, *uv);
    auto image = image_on_pcurve(attr->surface, *pcurve, near);
    if (!image) image = foot_within(attr->surface, *pcurve, near, point, off_pcurve);
    if (!image) return std::unexpected(FaceEdgeSplitError::PointOffPcurve{face, dart});
    const double parameter = pcurve->native_parameter_at(*image);
    return LocatedPoint{std::move(*pcurve), parameter, *image};
}

// Whether the pcurve comes back to its start: its ends coincide, or it runs
// once around one period while staying put in the other direction.
bool closes(const geometry::dim3::Surface& surface, const TrimmedCurve2& pcurve) {
    const auto step = pcurve.point_at(1.0) - pcurve.point_at(0.0);
    if (step.length() <= imprint_tolerance) return true;
    const auto periods = surface.periodicity();
    const auto wraps = [](double along, double across, std::optional<double> period) {
        return period && std::abs(std::abs(along) - *period) <= imprint_tolerance &&
               std::abs(across) <= imprint_tolerance;
    };
    return wraps(step.x, step.y, periods.period_u()) || wraps(step.y, step.x, periods.period_v());
}

// A closing pcurve run from `new_start` once around. Moving the interval
// along is enough for a curve that repeats itself past its ends (a line
// across a period, a conic); a NURBS curve run over its whole domain stops
// at its ends, so it is itself restarted there, in the pcurve's direction.
std::expected<TrimmedCurve2, geometry::nurbs::NurbsError> restarted_pcurve(const TrimmedCurve2& pcurve,
                                                                           double new_start) {
    const double start = pcurve.interval.start.value;
    const double span = pcurve.interval.end.value - start;
    const auto* nurbs = std::get_if<geometry::dim2::NurbsCurve2>(&pcurve.curve.value);
    const auto [lo, hi] = nurbs != nullptr ? nurbs->domain() : std::pair{0.0, 0.0};
    const bool whole = nurbs != nullptr && std::abs(std::abs(span) - (hi - lo)) <= geometry::tolerance::parameter;
    if (!whole || new_start == start) return TrimmedCurve2{pcurve.curve, {{new_start}, {new_start + span}}};
    auto forward = span > 0.0 ? nurbs->clamped() : nurbs->reversed().clamped();
    if (!forward) return std::unexpected(forward.error());
    auto restarted = geometry::nurbs::restarted_at(*forward, span > 0.0 ? new_start : lo + hi - new_start);
    if (!restarted) return std::unexpected(restarted.error());
    auto unit = geometry::nurbs::with_unit_domain(*restarted);
    if (!unit) return std::unexpected(unit.error());
    return TrimmedCurve2{geometry::dim2::Curve2{std::move(*unit)}, {{0.0}, {1.0}}};
}

// The dart under which the face stores the pcurve met at `dart`: the dart,
// else its alpha_0, else its alpha_2 partner, else the dart itself.
Dart stored_pcurve_dart(const model::Model& model, const topology::FaceAttr& attr, Dart dart) {
    const auto& map = model.topology();
    for (const Dart candidate : {dart, map.alpha(Dim::Zero, dart), map.alpha(Dim::Two, dart)}) {
        if (attr.pcurves.contains(candidate)) return candidate;
    }
    return dart;
}

// `value` moved across the seam between the domain edges `lo` and `hi` of a
// direction that closes without a period when it lies on one edge (within
// `slack`) and `reference` is nearer the other.
double across_seam_towards(double value, double reference, double lo, double hi, double slack) {
    const double period = hi - lo;
    for (const double moved : {value + period, value - period}) {
        if (moved >= lo - slack && moved <= hi + slack && std::abs(moved - reference) < std::abs(value - reference)) {
            return moved;
        }
    }
    return value;
}

std::vector<FaceOccurrence> in_key_order(std::vector<FaceOccurrence> occurrences) {
    std::ranges::sort(occurrences);
    return occurrences;
}

}  // namespace

Point2 seam_side_near(const geometry::dim3::Surface& surface, Point2 uv, Point2 near, double length) {
    const auto* nurbs = surface.get_if<geometry::dim3::nurbs::NurbsSurface>();
    if (nurbs == nullptr) return uv;
    using geometry::dim2::Axis2;
    using geometry::dim3::intersections::surface_surface::closed_period;
    const bool closed_u = closed_period(*nurbs, Axis2::U, length).has_value();
    const bool closed_v = closed_period(*nurbs, Axis2::V, length).has_value();
    if (!closed_u && !closed_v) return uv;
    const auto [u0, u1] = nurbs->domain_u();
    const auto [v0, v1] = nurbs->domain_v();
    const double slack = geometry::dim3::length_in_parameters(surface, {u0, v0}, {u1, v1}, length);
    if (closed_u) uv.x = across_seam_towards(uv.x, near.x, u0, u1, slack);
    if (closed_v) uv.y = across_seam_towards(uv.y, near.y, v0, v1, slack);
    return uv;
}

Point2 periodic_image_near(const geometry::dim3::Surface& surface, Point2 uv, Point2 target) {
    return periodic_image_near(surface.periodicity(), uv, target);
}

Point2 periodic_image_near(const geometry::dim3::SurfacePeriodicity& periods, Point2 uv, Point2 target) {
    if (const auto period = periods.period_u()) uv.x = shifted_towards(uv.x, target.x, *period);
    if (const auto period = periods.period_v()) uv.y = shifted_towards(uv.y, target.y, *period);
    return uv;
}

std::vector<geometry::Vector2> periodic_shifts_into(const geometry::dim3::Surface& surface, Point2 uv, Point2 low,
                                                    Point2 high) {
    const auto periods = surface.periodicity();
    const auto steps = [](double x, double from, double to, std::optional<double> period) {
        if (!period || !std::isfinite(from) || !std::isfinite(to)) return std::pair{0.0, 0.0};
        return std::pair{std::ceil((from - x) / *period), std::floor((to - x) / *period)};
    };
    const auto [u_first, u_last] = steps(uv.x, low.x, high.x, periods.period_u());
    const auto [v_first, v_last] = steps(uv.y, low.y, high.y, periods.period_v());
    std::vector<geometry::Vector2> shifts;
    for (double ku = u_first; ku <= u_last; ku += 1.0) {
        for (double kv = v_first; kv <= v_last; kv += 1.0) {
            const geometry::Vector2 shift{ku * periods.period_u().value_or(0.0), kv * periods.period_v().value_or(0.0)};
            const Point2 image = uv + shift;
            if (image.x >= low.x && image.x <= high.x && image.y >= low.y && image.y <= high.y) shifts.push_back(shift);
        }
    }
    return shifts;
}

Point2 periodic_image_near_pcurve(const geometry::dim3::Surface& surface, const TrimmedCurve2& pcurve, Point2 uv) {
    const Point2 start = pcurve.point_at(0.0);
    const Point2 end = pcurve.point_at(1.0);
    const Point2 middle{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0};
    Point2 image = periodic_image_near(surface, uv, middle);
    // Only a pcurve that reaches far round a period can hold another image
    // than the one nearest the middle of its ends; the test of the image on
    // it is spared where no neighbour can come nearer.
    if (!stays_nearest(surface, pcurve_box(pcurve), image) &&
        !pcurve.contains(image, chart_tolerance(surface, image) + rounding_near(image))) {
        image = image_nearest(surface, pcurve, image);
    }
    // On the seam of a surface closed without wrapping, the end of the
    // domain the pcurve runs along.
    for (const bool along_u : {true, false}) {
        const auto partner = seam_partner(surface, image, along_u);
        if (partner && geometry::distance(*partner, middle) < geometry::distance(image, middle)) image = *partner;
    }
    return image;
}

std::expected<std::vector<IncidentFacePcurve>, FaceEdgeSplitError> incident_face_pcurves(
    const model::Model& model, std::vector<FaceOccurrence> occurrences, const geometry::Point3& point,
    double off_pcurve) {
    std::vector<IncidentFacePcurve> result;
    for (const auto& occurrence : in_key_order(std::move(occurrences))) {
        auto located = locate(model, occurrence, point, off_pcurve);
        if (!located) return std::unexpected(located.error());
        const auto& interval = located->pcurve.interval;
        const double width = interval.end.value - interval.start.value;
        const double fraction = width == 0.0
                                    ? 0.0
                                    : std::clamp((located->parameter - interval.start.value) / width, 0.0, 1.0);
        result.push_back({std::move(located->pcurve), occurrence.first, occurrence.second, fraction, located->image});
    }
    return result;
}

std::expected<std::vector<RebasedFacePcurve>, FaceEdgeSplitError> rebased_face_pcurves(
    const model::Model& model, std::vector<FaceOccurrence> occurrences, const geometry::Point3& point,
    double off_pcurve) {
    std::vector<RebasedFacePcurve> result;
    for (const auto& occurrence : in_key_order(std::move(occurrences))) {
        const auto [face, dart] = occurrence;
        const auto* attr = model.faces().get(face);
        if (attr == nullptr) return std::unexpected(FaceEdgeSplitError::MissingFace{face});
        const auto pcurve = model::views::Face(model, face, false).pcurve(dart);
        if (!pcurve) return std::unexpected(FaceEdgeSplitError::MissingPcurve{face, dart});
        const double start = pcurve->interval.start.value;
        const double span = pcurve->interval.end.value - start;
        // A pcurve of zero span passes the closing test yet has no position
        // to restart at: dividing by its span would store a NaN interval.
        if (span == 0.0 || !closes(attr->surface, *pcurve)) continue;
        auto located = locate(model, occurrence, point, off_pcurve);
        if (!located) return std::unexpected(located.error());
        double w = (located->parameter - start) / span;
        w -= std::floor(w);
        if (std::abs(span) * (1.0 - w) <= imprint_tolerance) w = 0.0;
        auto restarted = restarted_pcurve(located->pcurve, start + w * span);
        if (!restarted) return std::unexpected(FaceEdgeSplitError::PcurveSplitFailed{std::move(restarted.error())});
        result.push_back({std::move(*restarted), face, stored_pcurve_dart(model, *attr, dart)});
    }
    return result;
}

std::expected<std::optional<geometry::Point3>, FaceEdgeSplitError> open_pcurve_start(
    const model::Model& model, std::vector<FaceOccurrence> occurrences) {
    for (const auto& [face, dart] : in_key_order(std::move(occurrences))) {
        const auto* attr = model.faces().get(face);
        if (attr == nullptr) return std::unexpected(FaceEdgeSplitError::MissingFace{face});
        const auto pcurve = model::views::Face(model, face, false).pcurve(dart);
        if (!pcurve) return std::unexpected(FaceEdgeSplitError::MissingPcurve{face, dart});
        if (closes(attr->surface, *pcurve)) continue;
        const Point2 start = pcurve->point_at(0.0);
        return attr->surface.point_at(start.x, start.y);
    }
    return std::nullopt;
}

std::vector<Dart> loop_edge_darts(const model::Model& model, Dart seed) {
    const auto& map = model.topology();
    std::vector<Dart> darts;
    Dart dart = seed;
    do {
        darts.push_back(dart);
        const Dart end = map.alpha(Dim::Zero, dart);
        const Dart next = map.alpha(Dim::One, end);
        if (next == end) break;
        dart = next;
    } while (dart != seed);
    return darts;
}

std::vector<Dart> face_edge_darts(const model::Model& model, topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    std::vector<Dart> darts;
    const auto* loops = attr->boundary.loop_list();
    if (loops == nullptr) return darts;
    for (const auto& loop : *loops) {
        const auto walked = loop_edge_darts(model, loop.seed());
        darts.insert(darts.end(), walked.begin(), walked.end());
    }
    return darts;
}

}  // namespace vorel::builders::faces
