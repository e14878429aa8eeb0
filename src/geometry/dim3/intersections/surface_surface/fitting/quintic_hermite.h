#pragma once

#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// The quintic Hermite basis at s in [0, 1]: the weight of the end point's
// move, of the two first derivatives (times the width) and of the two
// second derivatives (times the width squared).
struct QuinticBasis {
    double to_end;
    double start_slope;
    double end_slope;
    double start_bend;
    double end_bend;
};

[[nodiscard]] constexpr QuinticBasis quintic_basis_at(double s) {
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double s4 = s3 * s;
    const double s5 = s4 * s;
    return {10.0 * s3 - 15.0 * s4 + 6.0 * s5, s - 6.0 * s3 + 8.0 * s4 - 3.0 * s5, -4.0 * s3 + 7.0 * s4 - 3.0 * s5,
            0.5 * s2 - 1.5 * s3 + 1.5 * s4 - 0.5 * s5, 0.5 * s3 - s4 + 0.5 * s5};
}

// The derivative of the basis by s.
[[nodiscard]] constexpr QuinticBasis quintic_basis_slope_at(double s) {
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double s4 = s3 * s;
    return {30.0 * s2 - 60.0 * s3 + 30.0 * s4, 1.0 - 18.0 * s2 + 32.0 * s3 - 15.0 * s4,
            -12.0 * s2 + 28.0 * s3 - 15.0 * s4, s - 4.5 * s2 + 6.0 * s3 - 2.5 * s4, 1.5 * s2 - 4.0 * s3 + 2.5 * s4};
}

// The piece from p0 to p1 with first derivatives d0, d1 and second
// derivatives dd0, dd1 by a parameter that runs `width` over it, weighted
// by `w` (the basis or its slope at some s).
template <class P, class V>
[[nodiscard]] P quintic_hermite(const P& p0, const V& d0, const V& dd0, const P& p1, const V& d1, const V& dd1,
                                double width, const QuinticBasis& w) {
    return p0 + w.to_end * (p1 - p0) + (w.start_slope * width) * d0 + (w.end_slope * width) * d1 +
           (w.start_bend * width * width) * dd0 + (w.end_bend * width * width) * dd1;
}

// The Bezier points of one such piece after its start: with width w, p0 +
// w d0 / 5, p0 + 2 w d0 / 5 + w^2 dd0 / 20, and the same from the end
// backwards.
template <class P, class V>
void append_quintic_piece(std::vector<P>& out, const P& p0, const V& d0, const V& dd0, const P& p1, const V& d1,
                          const V& dd1, double width) {
    const double fifth = width / 5.0;
    const double bend = width * width / 20.0;
    out.insert(out.end(), {p0 + fifth * d0, p0 + (2.0 * fifth) * d0 + bend * dd0, p1 - (2.0 * fifth) * d1 + bend * dd1,
                           p1 - fifth * d1, p1});
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
