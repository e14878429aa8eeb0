#include "geometry/nurbs/knot_insertion.h"

#include <algorithm>

namespace vorel::geometry::nurbs {

std::size_t multiplicity(std::span<const double> knots, double t) {
    return static_cast<std::size_t>(std::ranges::count(knots, t));
}

std::optional<std::size_t> insertion_span(std::span<const double> knots, double t) {
    if (knots.size() < 2 || std::isnan(t)) return std::nullopt;
    // The last knot <= t, found by bisection; a knot vector is sorted.
    const auto after = std::ranges::upper_bound(knots, t);
    if (after == knots.begin()) return std::nullopt;
    std::size_t k = static_cast<std::size_t>(after - knots.begin()) - 1;
    if (k + 1 < knots.size()) return k;
    // t is at or past the last knot: step back over the run of equal last
    // knots to the last span that is not empty.
    for (k = knots.size() - 1; k-- > 0;) {
        if (knots[k] < knots[k + 1]) return k;
    }
    return std::nullopt;
}

std::expected<KnotInsertion, NurbsError> KnotInsertion::plan(std::span<const double> knots, Degree p, double t) {
    VOREL_CHECK(p < knots.size() && knots.size() - p >= 2, "knot insertion needs at least one control point");
    const std::size_t len = knots.size();
    const std::size_t count = len - p - 1;
    const double lo = knots[p];
    const double hi = knots[len - 1 - p];
    if (std::isnan(t)) return std::unexpected(NurbsError::ParameterOutOfRange{t, lo, hi});
    // Max with the start, then min with the end; an inverted domain is
    // reported below.
    if (t < lo) t = lo;
    if (t > hi) t = hi;

    // The copies of t by bisection (a knot vector is sorted): whole-curve
    // refinements plan one insertion per knot.
    const auto copies = std::ranges::equal_range(knots, t);
    const auto s = static_cast<std::size_t>(copies.size());
    if (s > p) return KnotInsertion(p, t, count, 0, s, false);

    const std::optional<std::size_t> found = insertion_span(knots, t);
    if (!found) return std::unexpected(NurbsError::DegenerateInterval{lo, hi});
    const std::size_t k = *found;
    // With lo < hi the span always lies in [p, count - 1 + s]; only an empty
    // or inverted domain leaves it outside.
    if (k < p || k - s + 1 > count) return std::unexpected(NurbsError::DegenerateInterval{lo, hi});

    KnotInsertion insertion(p, t, count, k, s, true);
    insertion.alphas_ = InlineDoubles<8>(p - s);
    for (std::size_t i = k - p + 1; i + s <= k; ++i) {
        const double width = knots[i + p] - knots[i];
        insertion.alphas_[i + p - k - 1] = width == 0.0 ? 0.0 : (t - knots[i]) / width;
    }
    return insertion;
}

std::vector<double> KnotInsertion::inserted_into(std::span<const double> knots) const {
    std::vector<double> result(knots.begin(), knots.end());
    insert_into(result);
    return result;
}

void KnotInsertion::insert_into(std::vector<double>& knots) const {
    if (inserts_) knots.insert(knots.begin() + static_cast<std::ptrdiff_t>(span_ + 1), t_);
}

}  // namespace vorel::geometry::nurbs
