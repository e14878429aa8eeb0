#include "geometry/dim3/surface_periodicity.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/angle.h"
#include "geometry/dim3/profile_axis_rows.h"
#include "geometry/dim3/surface.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3 {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

using dim2::Axis2;

// The fractions of the other range at which a row is tested for collapse.
constexpr std::array<double, 6> row_sample_fractions{0.0, 0.2, 0.4, 0.6, 0.8, 1.0};

SurfacePeriodicity turning_in_u() { return SurfacePeriodicity::U{full_turn}; }

// A ruled surface wraps only when its profile is a whole conic; a closed
// NURBS or a helix profile does not count.
SurfacePeriodicity ruled_periodicity(const RuledSurface& surface) {
    if (surface.curve.is<Circle>() || surface.curve.is<Ellipse>()) return turning_in_u();
    return SurfacePeriodicity::None{};
}

// v always turns; u wraps when the profile's bounded domain closes on
// itself, by the domain's length. A domain of (nearly) no length closes
// trivially but is no period: shifting by it would never leave the point,
// and callers divide by periods.
SurfacePeriodicity revolution_periodicity(const SurfaceOfRevolution& surface) {
    const auto [start, end] = surface.curve.domain();
    if (std::isfinite(start) && std::isfinite(end) &&
        distance_squared(surface.curve.point_at(start), surface.curve.point_at(end)) <= tolerance::squared_length) {
        const double period = std::fabs(end - start);
        if (period > tolerance::parameter) return SurfacePeriodicity::UV{period, full_turn};
    }
    return SurfacePeriodicity::V{full_turn};
}

// Whether the point of the surface of revolution at (u, v) lies on its axis.
bool is_on_axis(const SurfaceOfRevolution& surface, double u, double v) {
    const Point3 p = surface.point_at(u, v);
    return distance(p, surface.axis.project(p)) <= tolerance::length;
}

// How far (mm) a sphere's row may lie from its axis and still collapse:
// the length tolerance, or the rounding of points as far out as the radius
// where that is larger. cos(pi / 2) is 6e-17, not 0, so the poles of a
// sphere of radius 4e7 lie 2.4e-9 from its axis as computed.
double collapse_bound(double size) {
    constexpr double rounding = 4.0 * std::numeric_limits<double>::epsilon();
    return std::fmax(tolerance::length, rounding * std::fabs(size));
}

// The end of a range of the other direction, an infinite or NaN end
// replaced by `fallback`.
double finite_or(double end, double fallback) { return std::isfinite(end) ? end : fallback; }

}  // namespace

std::optional<double> SurfacePeriodicity::period_u() const {
    if (const auto* u = get_if<U>()) return u->period;
    if (const auto* uv = get_if<UV>()) return uv->period_u;
    return std::nullopt;
}

std::optional<double> SurfacePeriodicity::period_v() const {
    if (const auto* v = get_if<V>()) return v->period;
    if (const auto* uv = get_if<UV>()) return uv->period_v;
    return std::nullopt;
}

SurfacePeriodicity Surface::periodicity() const {
    return std::visit(Overloaded{
                          [](const Plane&) -> SurfacePeriodicity { return SurfacePeriodicity::None{}; },
                          [](const Cylinder&) { return turning_in_u(); },
                          [](const Sphere&) { return turning_in_u(); },
                          [](const Cone&) { return turning_in_u(); },
                          [](const Torus&) -> SurfacePeriodicity {
                              return SurfacePeriodicity::UV{full_turn, full_turn};
                          },
                          [](const RuledSurface& kind) { return ruled_periodicity(kind); },
                          [](const SurfaceOfRevolution& kind) { return revolution_periodicity(kind); },
                          // Whatever its control net, a NURBS surface is not reported periodic.
                          [](const nurbs::NurbsSurface&) -> SurfacePeriodicity { return SurfacePeriodicity::None{}; },
                      },
                      value);
}

bool Surface::is_degenerate_at(double u, double v) const {
    return std::visit(Overloaded{
                          [&](const Sphere& kind) {
                              return kind.radius * std::fabs(std::cos(v)) <= collapse_bound(kind.radius);
                          },
                          [&](const Cone& kind) {
                              return std::fabs(kind.reference_radius + v * std::sin(kind.half_angle)) <=
                                     tolerance::length;
                          },
                          [&](const SurfaceOfRevolution& kind) { return is_on_axis(kind, u, v); },
                          [](const auto&) { return false; },
                      },
                      value);
}

std::vector<double> Surface::degenerate_rows(Axis2 direction) const {
    return std::visit(Overloaded{
                          [&](const Sphere&) -> std::vector<double> {
                              if (direction != Axis2::V) return {};
                              return {-std::numbers::pi / 2.0, std::numbers::pi / 2.0};
                          },
                          [&](const Cone& kind) -> std::vector<double> {
                              const auto apex = kind.apex_parameter();
                              if (direction != Axis2::V || !apex) return {};
                              return {*apex};
                          },
                          [&](const SurfaceOfRevolution& kind) -> std::vector<double> {
                              if (direction != Axis2::U) return {};
                              return profile_axis_rows(kind);
                          },
                          [](const auto&) -> std::vector<double> { return {}; },
                      },
                      value);
}

bool Surface::collapses_at_both_ends(Axis2 direction, const Interval& range, const Interval& other_range) const {
    if (!std::isfinite(range.start.value) || !std::isfinite(range.end.value)) return false;
    const double lo = range.min();
    const double hi = range.max();
    const double start = finite_or(other_range.start.value, -1.0);
    const double end = finite_or(other_range.end.value, 1.0);
    for (const double row : {lo, hi}) {
        for (const double f : row_sample_fractions) {
            const double sample = start + f * (end - start);
            const bool collapsed = direction == Axis2::V ? is_degenerate_at(sample, row)
                                                         : is_degenerate_at(row, sample);
            if (!collapsed) return false;
        }
    }
    return true;
}

bool Surface::is_closed() const {
    const SurfaceDomain d = domain();
    const SurfacePeriodicity wrap = periodicity();
    const bool closed_in_u = wrap.period_u().has_value();
    const bool closed_in_v = wrap.period_v().has_value();
    // A direction that does not wrap must have collapsed rows at both ends
    // of its range, as the poles end the v range of a sphere.
    if (!closed_in_u && !collapses_at_both_ends(Axis2::U, d.u, d.v)) return false;
    if (!closed_in_v && !collapses_at_both_ends(Axis2::V, d.v, d.u)) return false;
    return true;
}

}  // namespace vorel::geometry::dim3
