#include "tessellate/least_cost_triangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vorel::tessellate {

namespace {

using geometry::Point2;
using geometry::cross;

constexpr double least_area = 1e-18;
constexpr double infinite = std::numeric_limits<double>::infinity();

// Whether j lies strictly inside the loop's angle at i (the loop
// counter-clockwise): left of both sides at a convex corner, and at a
// reflex one not within the outside angle the sides leave.
bool in_cone(const PlaneLoop& loop, std::size_t i, std::size_t j) {
    const std::size_t n = loop.size();
    const Point2 before = loop[(i + n - 1) % n];
    const Point2 at = loop[i];
    const Point2 after = loop[(i + 1) % n];
    const Point2 to = loop[j];
    const auto left = [](Point2 a, Point2 b, Point2 c) { return cross(b - a, c - a) > 0.0; };
    const auto left_on = [](Point2 a, Point2 b, Point2 c) { return cross(b - a, c - a) >= 0.0; };
    if (cross(at - before, after - at) >= 0.0) return left(at, to, before) && left(to, at, after);
    return !(left_on(at, to, after) && left_on(to, at, before));
}

// Whether i j is a diagonal that runs inside the loop, touching no side
// but at its two ends.
bool is_diagonal(const PlaneLoop& loop, std::size_t i, std::size_t j) {
    const std::size_t n = loop.size();
    if (!in_cone(loop, i, j) || !in_cone(loop, j, i)) return false;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t next = (k + 1) % n;
        if (k == i || k == j || next == i || next == j) continue;
        if (segments_intersect_strict(loop[i], loop[j], loop[k], loop[next])) return false;
    }
    return true;
}

// The worst and total cost of a part of a triangulation; compared worst
// first.
struct Cost {
    double worst = infinite;
    double total = infinite;

    [[nodiscard]] bool is_below(const Cost& other) const {
        return worst < other.worst || (worst == other.worst && total < other.total);
    }
};

Cost joined(const Cost& a, const Cost& b, double side_a, double side_b) {
    return {std::max({a.worst, b.worst, side_a, side_b}), a.total + b.total + side_a + side_b};
}

}  // namespace

std::optional<std::vector<TriangleIndices>> least_cost_triangulation(const PlaneLoop& loop, const DiagonalCost& cost) {
    const std::size_t n = loop.size();
    if (n < 3) return std::nullopt;
    // side[i][j], i < j: 0 for a side of the loop, the diagonal's cost, or
    // infinity where i j is no diagonal.
    std::vector<double> side(n * n, infinite);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 || (i == 0 && j == n - 1)) {
                side[i * n + j] = 0.0;
            } else if (is_diagonal(loop, i, j)) {
                const double c = cost(i, j);
                side[i * n + j] = std::isnan(c) ? infinite : c;
            }
        }
    }
    // best[i][j]: the chain i..j closed by i j, triangulated; apex[i][j]
    // the third corner of the triangle on i j.
    std::vector<Cost> best(n * n);
    std::vector<std::size_t> apex(n * n, n);
    for (std::size_t i = 0; i + 1 < n; ++i) best[i * n + i + 1] = {0.0, 0.0};
    const auto solved = [&](std::size_t i, std::size_t j) { return j == i + 1 || apex[i * n + j] != n; };
    for (std::size_t span = 2; span < n; ++span) {
        for (std::size_t i = 0; i + span < n; ++i) {
            const std::size_t j = i + span;
            if (side[i * n + j] == infinite) continue;
            for (std::size_t k = i + 1; k < j; ++k) {
                const double a = side[i * n + k];
                const double b = side[k * n + j];
                if (a == infinite || b == infinite || !solved(i, k) || !solved(k, j)) continue;
                if (!(cross(loop[k] - loop[i], loop[j] - loop[i]) > least_area)) continue;
                const Cost candidate = joined(best[i * n + k], best[k * n + j], a, b);
                if (candidate.is_below(best[i * n + j])) {
                    best[i * n + j] = candidate;
                    apex[i * n + j] = k;
                }
            }
        }
    }
    if (apex[n - 1] == n) return std::nullopt;
    std::vector<TriangleIndices> triangles;
    triangles.reserve(n - 2);
    std::vector<std::pair<std::size_t, std::size_t>> chains{{0, n - 1}};
    while (!chains.empty()) {
        const auto [i, j] = chains.back();
        chains.pop_back();
        if (j == i + 1) continue;
        const std::size_t k = apex[i * n + j];
        triangles.push_back({i, k, j});
        chains.push_back({i, k});
        chains.push_back({k, j});
    }
    return triangles;
}

}  // namespace vorel::tessellate
