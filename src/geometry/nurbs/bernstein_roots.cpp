#include "geometry/nurbs/bernstein_roots.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/nurbs/bernstein_patch.h"

namespace vorel::geometry::nurbs {

namespace {

constexpr std::size_t max_halvings = 30;
constexpr int bisection_steps = 64;

// One piece [lo, hi] of [0, 1] with its coefficients over it.
struct Piece {
    std::vector<double> coefficients;
    double lo = 0.0;
    double hi = 1.0;
    std::size_t depth = 0;
};

// The forward differences, whose signs are those of the derivative.
std::vector<double> differences(const std::vector<double>& c) {
    std::vector<double> d;
    d.reserve(c.size());
    for (std::size_t k = 0; k + 1 < c.size(); ++k) d.push_back(c[k + 1] - c[k]);
    return d;
}

// The root of a monotone piece whose end values have opposite signs (or
// one of them is zero), in the piece's own parameter.
double bisected_root(const std::vector<double>& c) {
    double lo = 0.0;
    double hi = 1.0;
    const bool rising = c.back() > c.front();
    for (int step = 0; step < bisection_steps; ++step) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        if ((bernstein_value(c, mid) < 0.0) == rising) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

// The root of a monotone piece in its own parameter, or none.
std::optional<double> monotone_root(const std::vector<double>& c, double margin) {
    const double first = c.front();
    const double last = c.back();
    if (first * last <= 0.0) return bisected_root(c);
    if (std::fabs(first) <= margin) return 0.0;
    if (std::fabs(last) <= margin) return 1.0;
    return std::nullopt;
}

bool is_flat(const std::vector<double>& c, double margin) {
    return std::ranges::all_of(c, [&](double value) { return std::fabs(value) <= margin; });
}

// The roots of `bernstein_roots`; with `through_flats`, runs of pieces zero
// within the margin give their middles instead of being split.
std::optional<std::vector<double>> roots_of(std::span<const double> coefficients, double margin, std::size_t budget,
                                            bool through_flats) {
    std::vector<double> roots;
    // The runs of flat pieces side by side, as their ends.
    std::vector<std::pair<double, double>> flats;
    std::vector<Piece> stack{Piece{{coefficients.begin(), coefficients.end()}, 0.0, 1.0, 0}};
    std::size_t visits = 0;
    // The end of the last undecided piece at the depth limit.
    double undecided_end = -1.0;
    while (!stack.empty()) {
        Piece piece = std::move(stack.back());
        stack.pop_back();
        if (++visits > budget) return std::nullopt;
        const std::vector<double>& c = piece.coefficients;
        if (bernstein_sign(c, margin) != 0) continue;
        const double width = piece.hi - piece.lo;
        if (through_flats && is_flat(c, margin)) {
            // Pieces come off the stack in increasing order.
            if (!flats.empty() && flats.back().second == piece.lo) {
                flats.back().second = piece.hi;
            } else {
                flats.emplace_back(piece.lo, piece.hi);
            }
            continue;
        }
        // A difference of two coefficients errs by up to twice their bound.
        if (c.size() > 1 && bernstein_sign(differences(c), 2.0 * margin) != 0) {
            if (const auto root = monotone_root(c, margin)) roots.push_back(piece.lo + *root * width);
            continue;
        }
        if (piece.depth >= max_halvings) {
            // Undecided pieces side by side (around a double root) give one
            // root between them.
            if (piece.lo > undecided_end) roots.push_back(piece.lo + 0.5 * width);
            undecided_end = piece.hi;
            continue;
        }
        auto [low, high] = bernstein_halves(c);
        const double mid = piece.lo + 0.5 * width;
        // The upper half goes first onto the stack, so roots come out in order.
        stack.push_back({std::move(high), mid, piece.hi, piece.depth + 1});
        stack.push_back({std::move(low), piece.lo, mid, piece.depth + 1});
    }
    if (flats.empty()) return roots;
    for (const auto& [lo, hi] : flats) roots.push_back(0.5 * (lo + hi));
    std::ranges::sort(roots);
    return roots;
}

}  // namespace

std::optional<std::vector<double>> bernstein_roots(std::span<const double> coefficients, double margin,
                                                   std::size_t budget) {
    return roots_of(coefficients, margin, budget, false);
}

std::optional<std::vector<double>> bernstein_roots_through_flats(std::span<const double> coefficients, double margin,
                                                                 std::size_t budget) {
    return roots_of(coefficients, margin, budget, true);
}

}  // namespace vorel::geometry::nurbs
