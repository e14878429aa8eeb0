/*
 * Locates the Bezier pieces inside a knot vector and builds the knots of a single piece. Both
 * break queries share one filter and differ only in whether the interval's ends count. The breaks
 * then go to the offset search, which says where each piece's control points begin.
 */
#include "geometry/dim3/nurbs/bezier_decomposition.h"

#include "support/check.h"

namespace vorel::geometry::dim3::nurbs {

namespace {

// The knots for which `keep` holds, in knot order, a value equal to the
// previous kept one skipped.
template <class Keep>
std::vector<double> distinct_knots(std::span<const double> knots, Keep keep) {
    std::vector<double> values;
    for (double x : knots) {
        // Comparing with the last kept value is enough because equal knots are adjacent in a
        // sorted vector; the comparison is exact, so nearly equal knots stay separate.
        if (keep(x) && (values.empty() || values.back() != x)) values.push_back(x);
    }
    return values;
}

}  // namespace

std::expected<KnotVector, NurbsError> bezier_knots(Degree p, double a, double b) {
    std::vector<double> knots(p + 1, a);
    knots.insert(knots.end(), p + 1, b);
    return KnotVector::create(std::move(knots));
}

std::vector<std::size_t> span_offsets(std::span<const double> knots, Degree p, std::span<const double> breaks) {
    std::vector<std::size_t> offsets;
    if (breaks.size() < 2) return offsets;
    VOREL_CHECK(p < knots.size() && knots.size() - p >= 2, "span offsets need the knots of a curve");
    // The check above keeps this unsigned subtraction from wrapping.
    const std::size_t last_point = knots.size() - p - 2;
    offsets.reserve(breaks.size() - 1);
    for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
        // For knots 0 0 0 1 2 2 2, p = 2 and breaks 0 1 2, the spans found are 2 and 3, so the
        // offsets are 0 and 1.
        offsets.push_back(KnotVector::find_span(knots, last_point, p, breaks[k]) - p);
    }
    return offsets;
}

std::vector<double> distinct_interior_knots(std::span<const double> knots, double a, double b) {
    return distinct_knots(knots, [a, b](double x) { return a < x && x < b; });
}

std::vector<double> span_breaks(std::span<const double> knots, double a, double b) {
    return distinct_knots(knots, [a, b](double x) { return a <= x && x <= b; });
}

}  // namespace vorel::geometry::dim3::nurbs
