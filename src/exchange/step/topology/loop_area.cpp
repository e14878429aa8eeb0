#include "exchange/step/topology/loop_area.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <ranges>
#include <utility>
#include <variant>
#include <vector>

#include "exchange/step/convert/pcurve.h"
#include "geometry/dim2/axis2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/nurbs/hpoint2.h"

namespace vorel::exchange::step::topology {

using geometry::Point2;
using geometry::Vector2;
using geometry::dim3::Surface;

namespace {

// Parameter-space distance under which two pcurve ends join.
constexpr double join_tolerance = 1e-9;
// The share of a closing direction's width within which a use moved across
// the bound joins its neighbours.
constexpr double closing_join_share = 1e-6;
// Squared model-space distance under which two points coincide.
constexpr double coincident_squared = 1e-18;
// The smallest absolute area that makes a loop wind.
constexpr double least_area = 1e-9;

// Whole periods to take off `from` so that it comes next to `to`.
double period_shift(double from, double to, std::optional<double> period) {
    if (!period) return 0.0;
    return -*period * std::round((from - to) / *period);
}

// Whether the two edges of the domain across `direction` meet in space, at
// six samples along the other direction.
bool closes(const Surface& support, geometry::dim2::Axis2 direction, double lo, double hi, double other_lo,
            double other_hi) {
    for (int k = 0; k <= 5; ++k) {
        const double other = other_lo + (k / 5.0) * (other_hi - other_lo);
        const bool along_u = direction == geometry::dim2::Axis2::U;
        const auto a = along_u ? support.point_at(lo, other) : support.point_at(other, lo);
        const auto b = along_u ? support.point_at(hi, other) : support.point_at(other, hi);
        if (!(geometry::distance_squared(a, b) <= coincident_squared)) return false;
    }
    return true;
}

bool joins(const Point2& a, const Point2& b) { return geometry::distance(a, b) <= join_tolerance; }

// Relative to the points' distance from the origin, the distance in space
// under which the chart points where two pcurves part at a vertex are one
// point but for the rounding of the pcurves' fits. Next to a pole such
// points lie far apart in the chart: 1e-16 mm at 1e-9 mm off the pole is
// 1e-7 rad round it.
constexpr double rounding_gap = 1e-14;

// The pcurve with its start (or its end) moved to `to`: a line laid anew
// between its ends, a NURBS curve trimmed at an end of its domain with
// the control point there moved; none for other pcurves.
std::optional<geometry::dim2::TrimmedCurve2> moved_end(const geometry::dim2::TrimmedCurve2& pcurve, bool start,
                                                       Point2 to) {
    using geometry::dim2::Line2;
    using geometry::dim2::NurbsCurve2;
    const Point2 from = pcurve.point_at(start ? 0.0 : 1.0);
    if (pcurve.curve.is<Line2>()) {
        const Point2 other = pcurve.point_at(start ? 1.0 : 0.0);
        const Point2 first = start ? to : other;
        const Vector2 d = (start ? other : to) - first;
        const double length = d.length();
        if (!(length > 0.0)) return std::nullopt;
        return geometry::dim2::TrimmedCurve2{Line2{first, d / length, length}, {{0.0}, {1.0}}};
    }
    const auto* nurbs = std::get_if<NurbsCurve2>(&pcurve.curve.value);
    if (nurbs == nullptr) return std::nullopt;
    const auto [lo, hi] = nurbs->domain();
    const double at = start ? pcurve.interval.start.value : pcurve.interval.end.value;
    if (at != lo && at != hi) return std::nullopt;
    std::vector<geometry::dim3::nurbs::HPoint2> points(nurbs->control_points().begin(), nurbs->control_points().end());
    geometry::dim3::nurbs::HPoint2& end = at == lo ? points.front() : points.back();
    end = geometry::dim3::nurbs::HPoint2::from_cartesian(end.cartesian() + (to - from), end.w);
    auto polygon = geometry::dim2::ControlPolygon2::from_homogeneous(std::move(points));
    if (!polygon) return std::nullopt;
    const auto parameters = nurbs->interpolation_parameters();
    auto moved = NurbsCurve2::create(nurbs->degree(), std::move(*polygon), nurbs->knots(),
                                     {parameters.begin(), parameters.end()});
    if (!moved) return std::nullopt;
    return geometry::dim2::TrimmedCurve2{std::move(*moved), pcurve.interval};
}

// Moves the start (or the end) of `pcurve` onto `to`, the end of its
// neighbour's at their vertex, where the two lie apart in the chart but
// only a rounding apart in space.
void meet_at(const Surface& support, Point2 to, geometry::dim2::TrimmedCurve2& pcurve, bool start) {
    const Point2 at = pcurve.point_at(start ? 0.0 : 1.0);
    if (at == to) return;
    const auto a = support.point_at(to.x, to.y);
    const auto b = support.point_at(at.x, at.y);
    const double scale = std::max({1.0, std::abs(a.x), std::abs(a.y), std::abs(a.z)});
    if (!(geometry::distance(a, b) <= rounding_gap * scale)) return;
    if (auto moved = moved_end(pcurve, start, to)) pcurve = std::move(*moved);
}

// The position of the first use whose edge an earlier use of the loop
// already runs along.
std::optional<std::size_t> first_repeated_edge(const std::vector<PlannedUse>& uses) {
    for (std::size_t j = 1; j < uses.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            if (uses[i].edge == uses[j].edge) return j;
        }
    }
    return std::nullopt;
}

// Whether two consecutive uses of the loop meet on a collapsed row, where
// the chart says nothing of which period the next use lies in.
bool meets_on_collapsed_row(const std::vector<PlannedUse>& uses, const Surface& support) {
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const Point2 end = uses[i].pcurve.point_at(1.0);
        if (convert::is_on_collapsed_row(support, end)) return true;
    }
    return false;
}

// Whether use j starts on a collapsed row where the use before it (the
// last one for j = 0) ends.
bool meets_at_row(const std::vector<PlannedUse>& uses, std::size_t j, const Surface& support) {
    const PlannedUse& before = uses[(j + uses.size() - 1) % uses.size()];
    return convert::is_on_collapsed_row(support, before.pcurve.point_at(1.0)) &&
           convert::is_on_collapsed_row(support, uses[j].pcurve.point_at(0.0));
}

// The uses [first, last) between the loop's first two meetings on a
// collapsed row: a run between two poles (a meridian), laid wherever its
// inversion put it, so that the loop may enclose the other side of it.
// None when the loop meets such a row fewer than twice.
std::optional<std::pair<std::size_t, std::size_t>> run_between_poles(const std::vector<PlannedUse>& uses,
                                                                     const Surface& support) {
    std::optional<std::size_t> first;
    for (std::size_t j = 1; j <= uses.size(); ++j) {
        if (!meets_at_row(uses, j % uses.size(), support)) continue;
        if (first) return std::pair{*first, j};
        if (j < uses.size()) first = j;
    }
    return std::nullopt;
}

// Whether the loop, laid through one chart, ends a whole period or more
// from where it starts along a periodic direction, away from a collapsed
// row (a loop from pole to pole and back closes however far apart its
// ends lie on the row).
bool ends_periods_away(const std::vector<PlannedUse>& uses, const Surface& support,
                       const std::optional<double> (&periods)[2]) {
    if (uses.empty()) return false;
    const Point2 start = uses.front().pcurve.point_at(0.0);
    const Point2 end = uses.back().pcurve.point_at(1.0);
    if (convert::is_on_collapsed_row(support, start) && convert::is_on_collapsed_row(support, end)) return false;
    const double gaps[] = {end.x - start.x, end.y - start.y};
    for (std::size_t direction = 0; direction < 2; ++direction) {
        if (periods[direction] && std::round(gaps[direction] / *periods[direction]) != 0.0) return true;
    }
    return false;
}

// How far (relative) the area a loop's samples enclose may exceed the area
// of a bounded domain before the loop is taken to run round more than it.
constexpr double domain_area_slack = 0.01;

// Whether `area` is more than the support's whole domain holds, when that
// is bounded both ways: a loop laid so has run along some use a period off
// (a meridian from pole to pole laid on the far side of the seam).
bool exceeds_domain(double area, const Surface& support) {
    const auto domain = support.domain();
    const double whole = (domain.u.max() - domain.u.min()) * (domain.v.max() - domain.v.min());
    return std::isfinite(whole) && std::abs(area) > (1.0 + domain_area_slack) * whole;
}

}  // namespace

void unwrap_seam_loop(PlannedLoop& loop, const Surface& support, bool same_sense) {
    const auto periodicity = support.periodicity();
    const std::optional<double> periods[] = {periodicity.period_u(), periodicity.period_v()};
    const bool winds = std::abs(loop.area) > least_area;
    const bool meets_pole = meets_on_collapsed_row(loop.uses, support);
    // A loop through a pole that ends a period from where it starts has run
    // back along the seam on the side it went out: its area is that of
    // another region, whatever its sign.
    const bool open = meets_pole && ends_periods_away(loop.uses, support, periods);
    if (winds && !open && !exceeds_domain(loop.area, support) && ((loop.area > 0.0) == same_sense || !meets_pole)) {
        return;
    }
    // The uses from the second run of a seam on; without a seam, only in a
    // loop that encloses a region on the wrong side, a run between poles.
    std::optional<std::pair<std::size_t, std::size_t>> run;
    if (const auto repeated = first_repeated_edge(loop.uses)) {
        run = std::pair{*repeated, loop.uses.size()};
    } else if (winds) {
        run = run_between_poles(loop.uses, support);
    }
    if (!run) return;
    for (std::size_t direction = 0; direction < 2; ++direction) {
        if (!periods[direction]) continue;
        // One period takes a seam run onto the other; a run laid a period
        // to the wrong side takes two.
        const double period = *periods[direction];
        for (const double shift : {period, -period, 2.0 * period, -2.0 * period}) {
            std::vector<PlannedUse> candidate(loop.uses.begin(), loop.uses.end());
            bool translated = true;
            for (std::size_t k = run->first; k < run->second && translated; ++k) {
                auto moved = direction == 0 ? candidate[k].pcurve.translated(shift, 0.0)
                                            : candidate[k].pcurve.translated(0.0, shift);
                if (moved) {
                    candidate[k].pcurve = std::move(*moved);
                } else {
                    translated = false;
                }
            }
            if (!translated) continue;
            const double area = signed_area(candidate, support);
            if (open && ends_periods_away(candidate, support, periods)) continue;
            if (std::abs(area) > least_area && (area > 0.0) == same_sense && !exceeds_domain(area, support)) {
                loop.uses = std::move(candidate);
                loop.area = area;
                return;
            }
        }
    }
}

bool close_at_pole(PlannedLoop& loop, const Surface& support) {
    const auto poles = convert::pole_points(support);
    std::optional<std::size_t> start;
    double nearest = convert::vertex_gap;
    for (std::size_t k = 0; k < loop.uses.size(); ++k) {
        for (const geometry::Point3& pole : poles) {
            const double distance = geometry::distance(loop.uses[k].start_point, pole);
            if (distance <= nearest) {
                nearest = distance;
                start = k;
            }
        }
    }
    if (!start) return false;
    if (*start == 0) return true;
    const auto periodicity = support.periodicity();
    const std::optional<double> periods[] = {periodicity.period_u(), periodicity.period_v()};
    if (!ends_periods_away(loop.uses, support, periods)) return false;
    std::ranges::rotate(loop.uses, loop.uses.begin() + static_cast<std::ptrdiff_t>(*start));
    chain_in_chart(loop.uses, support);
    loop.area = signed_area(loop.uses, support);
    return true;
}

void chain_in_chart(std::vector<PlannedUse>& uses, const Surface& support) {
    const auto periodicity = support.periodicity();
    const auto period_u = periodicity.period_u();
    const auto period_v = periodicity.period_v();
    if (!period_u && !period_v) return;
    for (std::size_t i = 1; i < uses.size(); ++i) {
        const Point2 end = uses[i - 1].pcurve.point_at(1.0);
        auto& pcurve = uses[i].pcurve;
        const Point2 start = pcurve.point_at(0.0);
        if (convert::is_on_collapsed_row(support, end) && convert::is_on_collapsed_row(support, start)) continue;
        const double du = period_shift(start.x, end.x, period_u);
        const double dv = period_shift(start.y, end.y, period_v);
        if (du != 0.0 || dv != 0.0) {
            if (auto moved = pcurve.translated(du, dv)) pcurve = std::move(*moved);
        }
        meet_at(support, end, pcurve, true);
    }
    // The loop closes where the first use starts, whole periods on.
    if (uses.size() < 2) return;
    const Point2 start = uses.front().pcurve.point_at(0.0);
    auto& last = uses.back().pcurve;
    const Point2 end = last.point_at(1.0);
    if (convert::is_on_collapsed_row(support, end) && convert::is_on_collapsed_row(support, start)) return;
    const Point2 closing{start.x + period_shift(start.x, end.x, period_u),
                         start.y + period_shift(start.y, end.y, period_v)};
    meet_at(support, closing, last, false);
}

double signed_area(std::span<const PlannedUse> uses, const Surface& support) {
    if (uses.empty()) return 0.0;
    const auto periodicity = support.periodicity();
    const auto period_u = periodicity.period_u();
    const auto period_v = periodicity.period_v();
    Vector2 offset{0.0, 0.0};
    std::vector<Point2> samples;
    samples.reserve(uses.size() * 8);
    Point2 end{};
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const auto& pcurve = uses[i].pcurve;
        const Point2 start = pcurve.point_at(0.0) + offset;
        if (i > 0 && !(convert::is_on_collapsed_row(support, end) && convert::is_on_collapsed_row(support, start))) {
            offset.x += period_shift(start.x, end.x, period_u);
            offset.y += period_shift(start.y, end.y, period_v);
        }
        for (int k = 0; k < 8; ++k) samples.push_back(pcurve.point_at(k / 8.0) + offset);
        end = pcurve.point_at(1.0) + offset;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Point2& a = samples[i];
        const Point2& b = samples[(i + 1) % samples.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5 * sum;
}

void join_across_closing_edges(std::vector<PlannedUse>& uses, const Surface& support) {
    const std::size_t n = uses.size();
    if (n < 2) return;
    const auto domain = support.domain();
    const double u_min = domain.u.min();
    const double u_max = domain.u.max();
    const double v_min = domain.v.min();
    const double v_max = domain.v.max();
    if (!std::isfinite(u_min) || !std::isfinite(u_max) || !std::isfinite(v_min) || !std::isfinite(v_max)) return;
    const auto periodicity = support.periodicity();
    std::vector<Vector2> shifts;
    if (!periodicity.period_u() && closes(support, geometry::dim2::Axis2::U, u_min, u_max, v_min, v_max)) {
        shifts.push_back({u_max - u_min, 0.0});
        shifts.push_back({u_min - u_max, 0.0});
    }
    if (!periodicity.period_v() && closes(support, geometry::dim2::Axis2::V, v_min, v_max, u_min, u_max)) {
        shifts.push_back({0.0, v_max - v_min});
        shifts.push_back({0.0, v_min - v_max});
    }
    if (shifts.empty()) return;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 previous_end = uses[(i + n - 1) % n].pcurve.point_at(1.0);
        const Point2 start = uses[i].pcurve.point_at(0.0);
        if (joins(previous_end, start)) continue;
        for (const Vector2& shift : shifts) {
            // The ends of fitted edges lie a few tolerances off their
            // vertices, so that their inverted ends miss each other by more
            // than the join tolerance: across the bound they need only lie
            // a small share of the domain's width apart.
            const double reach = std::max(join_tolerance, closing_join_share * shift.length());
            if (!(geometry::distance(previous_end, start + shift) <= reach)) continue;
            // The uses that run on from this one, each starting where the
            // one before ends, move with it: a seam split at a vertex lies
            // on the other side of the bound as a whole.
            std::size_t last = i;
            while (last + 2 < i + n && geometry::distance(uses[last % n].pcurve.point_at(1.0),
                                                          uses[(last + 1) % n].pcurve.point_at(0.0)) <= reach) {
                ++last;
            }
            const Point2 end = uses[last % n].pcurve.point_at(1.0);
            if (!(geometry::distance(end + shift, uses[(last + 1) % n].pcurve.point_at(0.0)) <= reach)) continue;
            // Moved, the run must stay on the domain: a run that only meets
            // its neighbours a period off (the loop itself laid a period
            // on) is not the one that crossed the bound.
            const bool on_domain = std::ranges::all_of(std::views::iota(i, last + 1), [&](std::size_t k) {
                return std::ranges::all_of(std::array{0.0, 0.5, 1.0}, [&](double t) {
                    const Point2 p = uses[k % n].pcurve.point_at(t) + shift;
                    return p.x >= u_min - reach && p.x <= u_max + reach && p.y >= v_min - reach && p.y <= v_max + reach;
                });
            });
            if (!on_domain) continue;
            for (std::size_t k = i; k <= last; ++k) {
                auto& pcurve = uses[k % n].pcurve;
                if (auto moved = pcurve.translated(shift.x, shift.y)) pcurve = std::move(*moved);
            }
            break;
        }
    }
}

}  // namespace vorel::exchange::step::topology
