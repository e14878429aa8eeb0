/*
 * Works out the span, multiplicity and blend factors of a single knot insertion from the knots
 * alone. The resulting plan can then be applied to many point lists and gives the matching knot
 * list, so both must come from the same knots that were planned on.
 */
#include "geometry/dim3/nurbs/knot_insertion.h"

#include <algorithm>
#include <cmath>

#include "support/check.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::nurbs {

std::size_t knot_multiplicity(std::span<const double> knots, double value) {
    return static_cast<std::size_t>(std::ranges::count(knots, value));
}

std::expected<KnotInsertion, NurbsError> KnotInsertion::plan(std::span<const double> knots, Degree p, double t) {
    VOREL_CHECK(p < knots.size() && knots.size() - p >= 2, "knot insertion needs at least one control point");
    const std::size_t len = knots.size();
    const std::size_t count = len - p - 1;
    const double lo = knots[p];
    const double hi = knots[len - 1 - p];
    // Both clamping comparisons are false for a NaN, so it has to be caught before them.
    if (std::isnan(t)) return std::unexpected(NurbsError::ParameterOutOfRange{t, lo, hi});
    if (t < lo) t = lo;
    if (t > hi) t = hi;

    const std::size_t s = knot_multiplicity(knots, t);
    if (s > p) return KnotInsertion(p, t, 0, s, false);

    // The span of t: the last knot not above t that starts a non-empty span.
    std::size_t k = len - 1;
    while (k > 0 && !(knots[k - 1] <= t && knots[k - 1] < knots[k])) --k;
    if (k == 0) return std::unexpected(NurbsError::DegenerateInterval{lo, hi});
    k -= 1;
    // With lo < hi the span always lies in [p, count - 1 + s]; only an empty
    // or inverted domain leaves it outside.
    if (k < p || k - s + 1 > count) return std::unexpected(NurbsError::DegenerateInterval{lo, hi});

    KnotInsertion insertion(p, t, k, s, true);
    insertion.alphas_ = geometry::nurbs::InlineDoubles<8>(p - s);
    // One factor for each new point that blends two old ones, p - s in all, and none when s equals
    // p. Knots 0 0 0 1 2 2 2 with p = 2 and t = 0.5 give k = 2, s = 0 and the factors 0.5 / 1 =
    // 0.5 and 0.5 / 2 = 0.25.
    for (std::size_t i = k - p + 1; i + s <= k; ++i) {
        const double width = knots[i + p] - knots[i];
        insertion.alphas_[i + p - k - 1] = width == 0.0 ? 0.0 : (t - knots[i]) / width;
    }
    return insertion;
}

std::vector<double> KnotInsertion::inserted_into(std::span<const double> knots) const {
    std::vector<double> result(knots.begin(), knots.end());
    if (inserts_) result.insert(result.begin() + static_cast<std::ptrdiff_t>(span_ + 1), t_);
    return result;
}

}  // namespace vorel::geometry::dim3::nurbs
