#include "builders/profiles/coinciding_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "builders/profiles/profile_points.h"
#include "geometry/tolerance.h"

namespace vorel::builders::profiles {
namespace {

using geometry::Point3;

// Four times the coincidence distance. Two coinciding coordinates differ by
// at most a quarter cell, so their cells are equal or adjacent: below 2^54
// cells the rounding of the quotient moves it by at most half a unit, and
// beyond that the doubles are spaced wider than the coincidence distance, so
// coinciding coordinates are equal and share their cell.
constexpr double cell_size = 4.0 * geometry::tolerance::length;
// Far enough from the int64 range that a neighbour's index cannot overflow;
// NaN is sent to the lower bound (it coincides with nothing anyway).
constexpr double cell_limit = 0x1p60;

std::int64_t cell_of(double coordinate) {
    double cell = std::floor(coordinate / cell_size);
    if (!(cell >= -cell_limit)) cell = -cell_limit;
    if (cell > cell_limit) cell = cell_limit;
    return static_cast<std::int64_t>(cell);
}

using Cell = std::array<std::int64_t, 3>;

struct Bucketed {
    Cell cell;
    std::size_t index;
    friend auto operator<=>(const Bucketed&, const Bucketed&) = default;
};

Cell cell_of(const Point3& point) { return {cell_of(point.x), cell_of(point.y), cell_of(point.z)}; }

// The points sorted by cell, so that the points of one cell form a run.
std::vector<Bucketed> bucketed(std::span<const Point3> points) {
    std::vector<Bucketed> sorted;
    sorted.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) sorted.push_back({cell_of(points[i]), i});
    std::ranges::sort(sorted);
    return sorted;
}

// The run of `sorted` from cell `low` through the cell two further along z:
// the three cells of one column, adjacent in the order of the sort.
std::span<const Bucketed> column_of(std::span<const Bucketed> sorted, const Cell& low) {
    const Cell high{low[0], low[1], low[2] + 2};
    const auto first = std::ranges::lower_bound(sorted, low, std::less<>{}, &Bucketed::cell);
    const auto last = std::ranges::upper_bound(first, sorted.end(), high, std::less<>{}, &Bucketed::cell);
    return {first, last};
}

PointCoincidence coincidence_of(std::span<const Point3> points, std::span<const Bucketed> sorted, std::size_t index,
                                std::size_t limit) {
    PointCoincidence found;
    const Cell home = cell_of(points[index]);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            for (const auto& near : column_of(sorted, {home[0] + dx, home[1] + dy, home[2] - 1})) {
                if (!coincide(points[near.index], points[index])) continue;
                if (near.index != index && !found.other) found.other = near.index;
                if (++found.count >= limit) return found;
            }
        }
    }
    return found;
}

}  // namespace

std::vector<PointCoincidence> point_coincidences(std::span<const Point3> points, std::size_t limit) {
    const auto sorted = bucketed(points);
    std::vector<PointCoincidence> coincidences;
    coincidences.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) coincidences.push_back(coincidence_of(points, sorted, i, limit));
    return coincidences;
}

}  // namespace vorel::builders::profiles
