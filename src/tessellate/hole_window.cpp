#include "tessellate/hole_window.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "support/float_order.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;

// Pieces per loop curve when the loops' extents are read: the window is
// checked again against the loops as meshed.
constexpr std::size_t extent_samples = 16;
// How close to a window side (relative to the window's size) a loop may
// come.
constexpr double clearance = 1e-9;
// Points of a mesh whose distances from a pole differ by less than this
// (relative) lie on one row around it: the row's points and a loop's lie
// far apart by comparison.
constexpr double ring_gap = 1e-6;
// No side is cut into more pieces than this, whatever the step.
constexpr double most_side_pieces = 4096.0;

double coordinate(Point2 p, std::size_t axis) { return axis == 0 ? p.x : p.y; }
double& coordinate_of(Point2& p, std::size_t axis) { return axis == 0 ? p.x : p.y; }
double& coordinate_of(geometry::Vector2& v, std::size_t axis) { return axis == 0 ? v.x : v.y; }

struct Extent {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
};

Extent extent_of(const model::views::UnwrappedFaceDomainLoop& loop, std::size_t axis) {
    Extent extent;
    for (const Point2& p : loop.polyline(extent_samples)) {
        extent.low = support::min_ignoring_nan(extent.low, coordinate(p, axis));
        extent.high = support::max_ignoring_nan(extent.high, coordinate(p, axis));
    }
    return extent;
}

// How far `at` lies outside the extent moved by whole periods (0 inside).
double distance_on_circle(double at, const Extent& extent, double period) {
    const double from_low = at - extent.low - period * std::floor((at - extent.low) / period);
    const double width = extent.high - extent.low;
    if (from_low <= width) return 0.0;
    return std::min(from_low - width, period - from_low);
}

// The seam coordinate farthest from every extent along a direction of
// `period`, tried halfway from each extent's high end to the nearest low
// end after it; none when every try lies inside an extent.
std::optional<double> seam_between(const std::vector<Extent>& extents, double period) {
    std::optional<double> best;
    double best_clearance = 0.0;
    for (const Extent& from : extents) {
        double gap = period;
        for (const Extent& to : extents) {
            const double ahead = to.low - from.high - period * std::floor((to.low - from.high) / period);
            gap = std::min(gap, ahead);
        }
        const double seam = from.high + 0.5 * gap;
        double nearest = std::numeric_limits<double>::infinity();
        for (const Extent& other : extents) nearest = std::min(nearest, distance_on_circle(seam, other, period));
        if (nearest > best_clearance) {
            best_clearance = nearest;
            best = seam;
        }
    }
    if (!best || !(best_clearance > clearance * period)) return std::nullopt;
    return best;
}

// Moves the window's sides along `axis` a grid step in from a bound row
// that collapses to a point, noting the pole, so that no triangle of the
// window's mesh reaches the pole from afar (it would fold over). A loop
// that comes within the step of the pole keeps the side halfway between
// them, so the pole's fans take the gap. False where a collapsing row runs
// along u (a column) or leaves no room.
bool stop_short_of_poles(const geometry::dim3::Surface& surface, HoleWindow& window, std::size_t axis, UvSteps steps,
                         GridCounts counts, const std::vector<Extent>& extents) {
    const double middle = 0.5 * (window.min.x + window.max.x);
    const double low = coordinate(window.min, axis);
    const double high = coordinate(window.max, axis);
    const bool at_low = axis == 0 ? surface.is_degenerate_at(low, window.min.y) : surface.is_degenerate_at(middle, low);
    const bool at_high = axis == 0 ? surface.is_degenerate_at(high, window.min.y)
                                   : surface.is_degenerate_at(middle, high);
    if (!at_low && !at_high) return true;
    if (axis == 0) return false;
    // The grid's row spacing where the support sets no step.
    const double step = std::min(steps.v, (high - low) / static_cast<double>(std::max<std::size_t>(counts.v, 1)));
    if (!(step > 0.0) || !std::isfinite(step)) return false;
    double lowest = high;
    double highest = low;
    for (const Extent& extent : extents) {
        lowest = std::min(lowest, extent.low);
        highest = std::max(highest, extent.high);
    }
    if (at_low) {
        window.pole_below = low;
        window.min.y = low + std::min(step, 0.5 * (lowest - low));
    }
    if (at_high) {
        window.pole_above = high;
        window.max.y = high - std::min(step, 0.5 * (high - highest));
    }
    return window.min.y < window.max.y;
}

// Fits the window along `axis`, which does not wrap, to the loops'
// `extents`: a grid step short of a pole, each extent strictly inside.
bool fit_bounded_axis(const geometry::dim3::Surface& surface, HoleWindow& window, std::size_t axis, UvSteps steps,
                      GridCounts counts, const std::vector<Extent>& extents) {
    if (!stop_short_of_poles(surface, window, axis, steps, counts, extents)) return false;
    const double margin = clearance * (coordinate(window.max, axis) - coordinate(window.min, axis));
    const double low = coordinate(window.min, axis);
    const double high = coordinate(window.max, axis);
    return std::ranges::all_of(extents, [&](const Extent& extent) {
        return extent.low > low + margin && extent.high < high - margin;
    });
}

// The window over the surface's whole domain, no loop moved.
HoleWindow whole_domain(const geometry::dim3::Surface& surface, const model::views::UnwrappedFaceDomain& domain) {
    const geometry::dim3::SurfaceDomain bounds = surface.domain();
    return HoleWindow{{bounds.u.start.value, bounds.v.start.value},
                      {bounds.u.end.value, bounds.v.end.value},
                      std::vector<geometry::Vector2>(domain.loops.size(), geometry::Vector2{0.0, 0.0}),
                      std::nullopt,
                      std::nullopt};
}

}  // namespace

std::optional<HoleWindow> window_between_poles(const geometry::dim3::Surface& surface,
                                               const model::views::UnwrappedFaceDomain& domain, UvSteps steps,
                                               GridCounts counts) {
    HoleWindow window = whole_domain(surface, domain);
    if (!domain.periods[0] || domain.periods[1] || !std::isfinite(window.min.y) || !std::isfinite(window.max.y) ||
        !(window.min.y < window.max.y)) {
        return std::nullopt;
    }
    std::vector<Extent> extents;
    for (const auto& loop : domain.loops) {
        if (loop.curves.empty()) continue;
        const Extent extent = extent_of(loop, 1);
        if (!(extent.low <= extent.high)) return std::nullopt;
        extents.push_back(extent);
    }
    if (extents.empty() || !fit_bounded_axis(surface, window, 1, steps, counts, extents)) return std::nullopt;
    return window;
}

std::optional<HoleWindow> window_around_holes(const geometry::dim3::Surface& surface,
                                              const model::views::UnwrappedFaceDomain& domain, UvSteps steps,
                                              GridCounts counts) {
    HoleWindow window = whole_domain(surface, domain);
    for (std::size_t axis : {0u, 1u}) {
        const double low = coordinate(window.min, axis);
        const double high = coordinate(window.max, axis);
        if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) return std::nullopt;
    }
    // The periodic direction first: the poles' test reads the middle of
    // the window along u.
    for (std::size_t axis : {0u, 1u}) {
        std::vector<Extent> extents;
        std::vector<std::size_t> owners;
        for (std::size_t l = 0; l < domain.loops.size(); ++l) {
            if (domain.loops[l].curves.empty()) continue;
            const Extent extent = extent_of(domain.loops[l], axis);
            if (!(extent.low <= extent.high)) return std::nullopt;
            extents.push_back(extent);
            owners.push_back(l);
        }
        const auto& period = domain.periods[axis];
        if (!period) {
            if (!fit_bounded_axis(surface, window, axis, steps, counts, extents)) return std::nullopt;
            continue;
        }
        if (!(*period > 0.0)) return std::nullopt;
        for (const Extent& extent : extents) {
            if (!(extent.high - extent.low < *period)) return std::nullopt;
        }
        const auto seam = seam_between(extents, *period);
        if (!seam) return std::nullopt;
        coordinate_of(window.min, axis) = *seam;
        coordinate_of(window.max, axis) = *seam + *period;
        for (std::size_t k = 0; k < extents.size(); ++k) {
            coordinate_of(window.shifts[owners[k]], axis) = *period * std::ceil((*seam - extents[k].low) / *period);
        }
    }
    return window;
}

PlaneLoop window_polygon(const HoleWindow& window, UvSteps steps, bool counter_clockwise) {
    const auto pieces = [](double length, double step) {
        const double n = std::ceil(length / step);
        return static_cast<std::size_t>(n >= 1.0 ? std::min(n, most_side_pieces) : 1.0);
    };
    const std::size_t nu = pieces(window.max.x - window.min.x, steps.u);
    const std::size_t nv = pieces(window.max.y - window.min.y, steps.v);
    // Both copies of a side take their coordinates from one expression, so
    // they agree bit for bit.
    const auto at = [](double low, double high, std::size_t k, std::size_t n) {
        return k == n ? high : low + (high - low) * static_cast<double>(k) / static_cast<double>(n);
    };
    PlaneLoop polygon;
    polygon.reserve(2 * (nu + nv));
    for (std::size_t k = 0; k < nu; ++k) polygon.push_back({at(window.min.x, window.max.x, k, nu), window.min.y});
    for (std::size_t k = 0; k < nv; ++k) polygon.push_back({window.max.x, at(window.min.y, window.max.y, k, nv)});
    for (std::size_t k = nu; k > 0; --k) polygon.push_back({at(window.min.x, window.max.x, k, nu), window.max.y});
    for (std::size_t k = nv; k > 0; --k) polygon.push_back({window.min.x, at(window.min.y, window.max.y, k, nv)});
    if (!counter_clockwise) std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

bool is_seam_side(const HoleWindow& window, Point2 a, Point2 b) {
    const auto beside = [&](const std::optional<double>& pole, double row) {
        return pole.has_value() && a.y == row && b.y == row;
    };
    return !beside(window.pole_below, window.min.y) && !beside(window.pole_above, window.max.y);
}

void close_onto_pole(FaceMesh& mesh, const geometry::dim3::Surface& surface, double row, Point2 pole) {
    const geometry::Point3 apex = surface.point_at(pole.x, pole.y);
    const double reach = geometry::distance(apex, surface.point_at(pole.x, row));
    if (!(reach > 0.0)) return;
    const auto on_row = [&](std::uint32_t v) {
        return std::fabs(geometry::distance(mesh.positions[v], apex) - reach) <= ring_gap * reach;
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> directed;
    directed.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) directed.emplace_back(mesh.indices[t + k], mesh.indices[t + (k + 1) % 3]);
    }
    std::sort(directed.begin(), directed.end());
    std::vector<std::uint32_t> fan;
    for (const auto& [a, b] : directed) {
        if (std::binary_search(directed.begin(), directed.end(), std::pair{b, a}) || !on_row(a) || !on_row(b)) {
            continue;
        }
        fan.insert(fan.end(), {b, a, 0});
    }
    if (fan.empty()) return;
    const std::uint32_t at = index_base(mesh.positions.size(), 1);
    mesh.positions.push_back(apex);
    mesh.normals.push_back(surface.normal_at(pole.x, pole.y));
    for (std::size_t k = 2; k < fan.size(); k += 3) fan[k] = at;
    mesh.indices.insert(mesh.indices.end(), fan.begin(), fan.end());
}

void close_onto_poles(FaceMesh& mesh, const geometry::dim3::Surface& surface, const HoleWindow& window) {
    if (window.pole_below) close_onto_pole(mesh, surface, window.min.y, {window.min.x, *window.pole_below});
    if (window.pole_above) close_onto_pole(mesh, surface, window.max.y, {window.min.x, *window.pole_above});
}

bool lies_inside(const HoleWindow& window, const std::vector<PlaneLoop>& loops) {
    const double du = clearance * (window.max.x - window.min.x);
    const double dv = clearance * (window.max.y - window.min.y);
    for (const PlaneLoop& loop : loops) {
        for (const Point2& p : loop) {
            if (!(p.x > window.min.x + du && p.x < window.max.x - du && p.y > window.min.y + dv &&
                  p.y < window.max.y - dv)) {
                return false;
            }
        }
    }
    return true;
}

void fit_pole_sides(HoleWindow& window, const std::vector<PlaneLoop>& loops) {
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (const PlaneLoop& loop : loops) {
        for (const Point2& p : loop) {
            lowest = support::min_ignoring_nan(lowest, p.y);
            highest = support::max_ignoring_nan(highest, p.y);
        }
    }
    if (window.pole_below && lowest > *window.pole_below && !(lowest > window.min.y)) {
        window.min.y = *window.pole_below + 0.5 * (lowest - *window.pole_below);
    }
    if (window.pole_above && highest < *window.pole_above && !(highest < window.max.y)) {
        window.max.y = *window.pole_above - 0.5 * (*window.pole_above - highest);
    }
}

}  // namespace vorel::tessellate
