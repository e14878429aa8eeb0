#include "exchange/step/convert/pcurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace vorel::exchange::step::convert {

using geometry::Point2;
using geometry::Point3;
using geometry::dim2::Axis2;
using geometry::dim3::Surface;
using geometry::dim3::TrimmedCurve;

namespace {

// Parameter-space tolerance for matching a collapsed row or a domain bound.
constexpr double parameter_tolerance = 1e-9;
// Squared model-space distance under which two points coincide.
constexpr double coincident_squared = 1e-18;

double& coordinate(Point2& p, Axis2 direction) { return direction == Axis2::U ? p.x : p.y; }

// Parameter distance from a collapsed row within which rounding alone puts
// a pole's image.
constexpr double row_rounding = 1e-13;

bool near_any(double value, const std::vector<double>& rows, double tolerance = parameter_tolerance) {
    for (const double row : rows) {
        if (std::abs(value - row) <= tolerance) return true;
    }
    return false;
}

// `value` moved onto the row it lies within `row_rounding` of, if any.
double onto_row(double value, const std::vector<double>& rows) {
    for (const double row : rows) {
        if (std::abs(value - row) <= row_rounding) return row;
    }
    return value;
}

// The index of the nearest sample for which `usable` holds, trying k - m
// before k + m at each distance m; nothing when no other sample qualifies.
template <class Usable>
std::optional<std::size_t> nearest(std::size_t k, std::size_t n, Usable usable) {
    for (std::size_t m = 1; m < n; ++m) {
        if (m <= k && usable(k - m)) return k - m;
        if (k + m < n && usable(k + m)) return k + m;
    }
    return std::nullopt;
}

// A sample on a row that collapses to a point has a free coordinate (v on
// a collapsed u row, u on a collapsed v row): it takes that coordinate
// from its nearest sample off every collapsed row. One that rounding left
// just off its row is put on it, so that the row's collapse is seen
// wherever the pcurve is used.
void fill_collapsed_rows(const Surface& surface, std::vector<Point2>& uv) {
    const std::size_t n = uv.size();
    const CollapsedRows rows = CollapsedRows::of(surface);
    std::vector<bool> degenerate(n);
    bool any = false;
    for (std::size_t k = 0; k < n; ++k) {
        degenerate[k] = is_on_collapsed_row(surface, rows, uv[k]);
        any = any || degenerate[k];
    }
    if (!any) return;
    const std::vector<double>& u_rows = rows.u;
    const std::vector<double>& v_rows = rows.v;
    for (std::size_t k = 0; k < n; ++k) {
        if (!degenerate[k]) continue;
        uv[k] = {onto_row(uv[k].x, u_rows), onto_row(uv[k].y, v_rows)};
        Axis2 free;
        if (near_any(uv[k].x, u_rows)) {
            free = Axis2::V;
        } else if (near_any(uv[k].y, v_rows)) {
            free = Axis2::U;
        } else {
            continue;
        }
        const auto regular = nearest(k, n, [&](std::size_t i) { return !degenerate[i]; });
        if (regular) coordinate(uv[k], free) = coordinate(uv[*regular], free);
    }
}

// The parameter distance from the nearest of `rows` to `value`; infinite
// without rows.
double row_distance(double value, const std::vector<double>& rows) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const double row : rows) nearest = std::min(nearest, std::abs(value - row));
    return nearest;
}

// Each coordinate moved by whole periods next to the one before it.
void unwrap(std::vector<Point2>& uv, Axis2 direction, double period) {
    for (std::size_t k = 1; k < uv.size(); ++k) {
        double& x = coordinate(uv[k], direction);
        x -= period * std::round((x - coordinate(uv[k - 1], direction)) / period);
    }
}

// On a direction that is not periodic but whose two bounds meet in space,
// a sample on one bound goes to the other when that lies nearer to its
// nearest sample off the bounds.
void settle_closing_bound(const Surface& surface, std::vector<Point2>& uv, Axis2 direction, double lo, double hi) {
    const std::size_t n = uv.size();
    std::vector<std::optional<double>> partner(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double x = coordinate(uv[k], direction);
        std::optional<double> other;
        if (std::abs(x - lo) <= parameter_tolerance) {
            other = hi;
        } else if (std::abs(x - hi) <= parameter_tolerance) {
            other = lo;
        }
        if (!other) continue;
        // The bounds meet where the sample's row or column crosses them: the
        // sample itself lies only near its bound.
        Point2 on_lo = uv[k];
        Point2 on_hi = uv[k];
        coordinate(on_lo, direction) = lo;
        coordinate(on_hi, direction) = hi;
        const Point3 here = surface.point_at(on_lo.x, on_lo.y);
        const Point3 there = surface.point_at(on_hi.x, on_hi.y);
        if (geometry::distance_squared(here, there) <= coincident_squared) partner[k] = other;
    }
    const double first = coordinate(uv.front(), direction);
    for (std::size_t l = 0; l < n; ++l) {
        if (!partner[l]) continue;
        const auto unmarked = nearest(l, n, [&](std::size_t i) { return !partner[i]; });
        const double reference = unmarked ? coordinate(uv[*unmarked], direction) : first;
        double& x = coordinate(uv[l], direction);
        if (std::abs(reference - *partner[l]) < std::abs(reference - x)) x = *partner[l];
    }
}

}  // namespace

bool is_on_collapsed_row(const Surface& surface, const Point2& uv) {
    return is_on_collapsed_row(surface, CollapsedRows::of(surface), uv);
}

CollapsedRows CollapsedRows::of(const Surface& surface) {
    return {surface.degenerate_rows(Axis2::U), surface.degenerate_rows(Axis2::V)};
}

std::vector<geometry::Point3> pole_points(const Surface& surface) {
    const auto domain = surface.domain();
    const auto finite_or_zero = [](double x) { return std::isfinite(x) ? x : 0.0; };
    std::vector<geometry::Point3> poles;
    for (const double u : surface.degenerate_rows(Axis2::U)) {
        poles.push_back(surface.point_at(u, finite_or_zero(domain.v.start.value)));
    }
    for (const double v : surface.degenerate_rows(Axis2::V)) {
        poles.push_back(surface.point_at(finite_or_zero(domain.u.start.value), v));
    }
    return poles;
}

Point2 own_place(const Surface& surface, Point2 uv, const Point3& p) {
    const CollapsedRows rows = CollapsedRows::of(surface);
    const double to_u_row = row_distance(uv.x, rows.u);
    const double to_v_row = row_distance(uv.y, rows.v);
    if (!std::isfinite(to_u_row) && !std::isfinite(to_v_row)) return uv;
    const Axis2 free = to_u_row <= to_v_row ? Axis2::V : Axis2::U;
    const auto domain = surface.domain();
    const geometry::Interval range = free == Axis2::U ? domain.u : domain.v;
    const double lo = range.start.value;
    const double hi = range.end.value;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return uv;
    const auto miss = [&](double x) {
        Point2 at = uv;
        coordinate(at, free) = x;
        return geometry::distance_squared(surface.point_at(at.x, at.y), p);
    };
    // The row's neighbourhood is a small loop about the pole: the nearest of
    // even steps round it, refined by golden sections within a step of it.
    constexpr int steps = 256;
    const double step = (hi - lo) / steps;
    double best = coordinate(uv, free);
    double best_miss = miss(best);
    for (int k = 0; k < steps; ++k) {
        const double x = lo + step * k;
        if (const double m = miss(x); m < best_miss) {
            best = x;
            best_miss = m;
        }
    }
    constexpr double golden = 0.6180339887498949;
    double a = best - step;
    double b = best + step;
    for (int k = 0; k < 60; ++k) {
        const double c = b - golden * (b - a);
        const double d = a + golden * (b - a);
        if (miss(c) < miss(d)) {
            b = d;
        } else {
            a = c;
        }
    }
    const double refined = 0.5 * (a + b);
    if (miss(refined) < best_miss) best = refined;
    coordinate(uv, free) = std::clamp(best, lo, hi);
    return uv;
}

bool is_placed_by_convention(const Surface& surface, std::span<const Point3> poles, const Point2& uv, const Point3& p) {
    if (poles.empty()) return false;
    const double missed = geometry::distance(surface.point_at(uv.x, uv.y), p);
    return std::ranges::any_of(poles, [&](const Point3& pole) {
        const double to_pole = geometry::distance(p, pole);
        return to_pole <= pole_reach && to_pole < missed;
    });
}

bool is_on_collapsed_row(const Surface& surface, const CollapsedRows& rows, const Point2& uv) {
    if (surface.is_degenerate_at(uv.x, uv.y)) return true;
    return near_any(uv.x, rows.u, row_rounding) || near_any(uv.y, rows.v, row_rounding);
}

std::expected<std::vector<Point2>, geometry::nurbs::NurbsError> invert(const Surface& surface, const TrimmedCurve& edge,
                                                                       std::span<const double> samples) {
    const std::vector<Point3> poles = pole_points(surface);
    std::vector<Point2> uv;
    uv.reserve(samples.size());
    for (const double s : samples) {
        const Point3 point = edge.curve.point_at(edge.interval.at(geometry::NormalizedParam{s}).value);
        auto p = surface.param_at(point);
        if (!p) return std::unexpected(p.error());
        if (is_placed_by_convention(surface, poles, *p, point)) *p = own_place(surface, *p, point);
        uv.push_back(*p);
    }
    if (uv.empty()) return uv;
    fill_collapsed_rows(surface, uv);

    const auto periodicity = surface.periodicity();
    const std::optional<double> periods[] = {periodicity.period_u(), periodicity.period_v()};
    for (const Axis2 direction : {Axis2::U, Axis2::V}) {
        if (const auto period = periods[static_cast<std::size_t>(direction)]) unwrap(uv, direction, *period);
    }
    const auto domain = surface.domain();
    const geometry::Interval ranges[] = {domain.u, domain.v};
    for (const Axis2 direction : {Axis2::U, Axis2::V}) {
        if (periods[static_cast<std::size_t>(direction)]) continue;
        const double lo = ranges[static_cast<std::size_t>(direction)].start.value;
        const double hi = ranges[static_cast<std::size_t>(direction)].end.value;
        if (std::isfinite(lo) && std::isfinite(hi) && lo <= hi) settle_closing_bound(surface, uv, direction, lo, hi);
    }
    return uv;
}

double deviation(const Surface& surface, const TrimmedCurve& edge, const geometry::dim2::TrimmedCurve2& pcurve,
                 std::span<const double> steps, double beyond) {
    double largest = 0.0;
    // False once a distance is not finite (`largest` then infinite) or
    // beyond `beyond`.
    const auto measure_at = [&](double s) {
        const Point2 uv = pcurve.point_at(s);
        const Point3 on_surface = surface.point_at(uv.x, uv.y);
        const Point3 on_edge = edge.curve.point_at(edge.interval.at(geometry::NormalizedParam{s}).value);
        const double d = geometry::distance(on_surface, on_edge);
        if (!std::isfinite(d)) {
            largest = std::numeric_limits<double>::infinity();
            return false;
        }
        largest = std::max(largest, d);
        return !(d > beyond);
    };
    if (!measure_at(0.0) || !measure_at(1.0)) return largest;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0 && !measure_at(steps[i])) return largest;
        if (i + 1 == steps.size()) break;
        for (const double part : {0.25, 0.5, 0.75}) {
            if (!measure_at(steps[i] + part * (steps[i + 1] - steps[i]))) return largest;
        }
    }
    return largest;
}

double deviation(const Surface& surface, const TrimmedCurve& edge, const geometry::dim2::TrimmedCurve2& pcurve,
                 int intervals, double beyond) {
    std::vector<double> steps(static_cast<std::size_t>(std::max(intervals, 1)) + 1);
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i] = static_cast<double>(i) / static_cast<double>(steps.size() - 1);
    return deviation(surface, edge, pcurve, steps, beyond);
}

}  // namespace vorel::exchange::step::convert
