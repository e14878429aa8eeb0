#pragma once

#include <cmath>
#include <cstddef>

// Adaptive Simpson quadrature, the integrator of arc lengths.
namespace vorel::geometry::nurbs {

// One interval of the recursion with the integrand at its ends and middle,
// its Simpson estimate, the absolute tolerance for it and the number of
// halvings still allowed.
struct SimpsonSegment {
    double a = 0.0;
    double b = 0.0;
    double fa = 0.0;
    double fm = 0.0;
    double fb = 0.0;
    double whole = 0.0;
    double tol = 0.0;
    std::size_t depth = 0;
};

// The integral of f over [segment.a, segment.b]: both halves are estimated
// and accepted, with Richardson's correction, when they agree with the whole
// within 15 tol; otherwise each half recurses with half the tolerance (a
// NaN difference recurses too), left half first. At depth 0 the estimate is
// accepted whatever its error, so the recursion visits at most 2^depth
// leaves.
template <class F>
[[nodiscard]] double adaptive_simpson(F&& f, const SimpsonSegment& segment) {
    const double c = (segment.a + segment.b) / 2.0;
    const double fl = f((segment.a + c) / 2.0);
    const double fr = f((c + segment.b) / 2.0);
    const double left = (segment.fa + 4.0 * fl + segment.fm) * (c - segment.a) / 6.0;
    const double right = (segment.fm + 4.0 * fr + segment.fb) * (segment.b - c) / 6.0;
    const double error = left + right - segment.whole;
    if (segment.depth > 0 && !(15.0 * segment.tol >= std::fabs(error))) {
        const double half_tol = segment.tol / 2.0;
        const std::size_t depth = segment.depth - 1;
        return adaptive_simpson(f, {segment.a, c, segment.fa, fl, segment.fm, left, half_tol, depth}) +
               adaptive_simpson(f, {c, segment.b, segment.fm, fr, segment.fb, right, half_tol, depth});
    }
    return left + right + error / 15.0;
}

}  // namespace vorel::geometry::nurbs
