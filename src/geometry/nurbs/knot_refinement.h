#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/curve_operations.h"
#include "support/check.h"

// Knot refinement: many knots inserted into a curve in one pass, for any
// homogeneous point type.
namespace vorel::geometry::nurbs {

// The lists of the curve of degree p with the values x inserted, keeping
// the shape: algorithm A5.4 of Piegl and Tiller, The NURBS Book, which
// rebuilds the points once instead of once per knot. x must be ascending,
// non-empty and inside the domain [k[p], k[len - 1 - p]], and the knot count
// must be points + p + 1; the caller checks all of that (internal failure
// otherwise).
template <class H>
[[nodiscard]] CurveLists<H> refine_knots(Degree p, std::span<const H> points, std::span<const double> knots,
                                         std::span<const double> x) {
    VOREL_CHECK(!points.empty() && knots.size() == required_knot_count(points.size(), p),
                "knot refinement needs a curve whose knot count matches");
    const double lo = knots[p];
    const double hi = knots[knots.size() - 1 - p];
    VOREL_CHECK(!x.empty() && std::ranges::is_sorted(x) && lo <= x.front() && x.back() <= hi,
                "refinement knots are ascending and inside the domain");

    // Signed indices, as the algorithm steps below zero in its tests.
    using Index = std::ptrdiff_t;
    const auto q = static_cast<Index>(p);
    const auto n = static_cast<Index>(points.size()) - 1;
    const Index m = n + q + 1;
    const auto r = static_cast<Index>(x.size()) - 1;
    const auto a = static_cast<Index>(dim3::nurbs::KnotVector::find_span(knots, points.size() - 1, p, x.front()));
    const auto b = static_cast<Index>(dim3::nurbs::KnotVector::find_span(knots, points.size() - 1, p, x.back())) + 1;

    CurveLists<H> refined{std::vector<H>(points.size() + x.size()), std::vector<double>(knots.size() + x.size())};
    auto& out = refined.points;
    auto& out_knots = refined.knots;
    // Points and knots untouched by the new knots keep their places, the
    // ones after the last new knot move up by the number inserted.
    for (Index j = 0; j <= a - q; ++j) out[j] = points[j];
    for (Index j = b - 1; j <= n; ++j) out[j + r + 1] = points[j];
    for (Index j = 0; j <= a; ++j) out_knots[j] = knots[j];
    for (Index j = b + q; j <= m; ++j) out_knots[j + r + 1] = knots[j];

    // Walk the new knots from the last one down, copying the old points and
    // knots above each and blending the p points it affects.
    Index i = b + q - 1;
    Index k = b + q + r;
    for (Index j = r; j >= 0; --j) {
        while (x[j] <= knots[i] && i > a) {
            out[k - q - 1] = points[i - q - 1];
            out_knots[k] = knots[i];
            --k;
            --i;
        }
        out[k - q - 1] = out[k - q];
        for (Index l = 1; l <= q; ++l) {
            const Index index = k - q + l;
            const double numerator = out_knots[k + l] - x[j];
            if (numerator == 0.0) {
                out[index - 1] = out[index];
            } else {
                const double alpha = numerator / (out_knots[k + l] - knots[i - q + l]);
                out[index - 1] = alpha * out[index - 1] + (1.0 - alpha) * out[index];
            }
        }
        out_knots[k] = x[j];
        --k;
    }
    return refined;
}

}  // namespace vorel::geometry::nurbs
