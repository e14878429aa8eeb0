#include "geometry/dim3/intersections/surface_surface/normal_cone.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "support/check.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

// The Bernstein coefficients of a polynomial of degree (nu - 1, nv - 1),
// coefficient (i, j) at j * nu + i.
template <class T>
struct Grid {
    std::vector<T> values;
    std::size_t nu = 0;
    std::size_t nv = 0;

    Grid(std::size_t nu_, std::size_t nv_) : values(nu_ * nv_), nu(nu_), nv(nv_) {}
    [[nodiscard]] const T& at(std::size_t i, std::size_t j) const { return values[j * nu + i]; }
    [[nodiscard]] T& at(std::size_t i, std::size_t j) { return values[j * nu + i]; }
};

// C(m, k) by the multiplicative recurrence in floating point; 0 for k > m.
double binomial_by_recurrence(std::size_t m, std::size_t k) {
    if (k > m) return 0.0;
    double c = 1.0;
    for (std::size_t r = 1; r <= k; ++r) c = c * static_cast<double>(m - r + 1) / static_cast<double>(r);
    return c;
}

// The largest m a product of the cone needs: the degree 3 max_degree of M.
constexpr std::size_t max_binomial_row = 3 * NormalCone::max_degree;

// C(m, k) from a table of the recurrence's values, filled once, so that the
// products do not redo the recurrence per term.
double binomial(std::size_t m, std::size_t k) {
    static const auto table = [] {
        std::vector<double> values((max_binomial_row + 1) * (max_binomial_row + 1));
        for (std::size_t row = 0; row <= max_binomial_row; ++row) {
            for (std::size_t col = 0; col <= max_binomial_row; ++col) {
                values[row * (max_binomial_row + 1) + col] = binomial_by_recurrence(row, col);
            }
        }
        return values;
    }();
    VOREL_CHECK(m <= max_binomial_row, "binomial row beyond the normal cone's degree cap");
    if (k > m) return 0.0;
    return table[m * (max_binomial_row + 1) + k];
}

// The coefficients of f (op) g in the Bernstein basis of the summed
// degrees: each pair of coefficients contributes with the weight
// C(a, i) C(c, k) / C(a + c, r) C(b, j) C(d, l) / C(b + d, s).
template <class F, class G, class Op>
auto bernstein_product(const Grid<F>& f, const Grid<G>& g, Op op) {
    using H = decltype(op(f.at(0, 0), g.at(0, 0)));
    const std::size_t a = f.nu - 1;
    const std::size_t b = f.nv - 1;
    const std::size_t c = g.nu - 1;
    const std::size_t d = g.nv - 1;
    Grid<H> h(a + c + 1, b + d + 1);
    for (std::size_t s = 0; s <= b + d; ++s) {
        for (std::size_t r = 0; r <= a + c; ++r) {
            H sum{};
            for (std::size_t i = (r > c ? r - c : 0); i <= std::min(a, r); ++i) {
                const std::size_t k = r - i;
                for (std::size_t j = (s > d ? s - d : 0); j <= std::min(b, s); ++j) {
                    const std::size_t l = s - j;
                    const double weight = binomial(a, i) * binomial(c, k) / binomial(a + c, r) * binomial(b, j) *
                                          binomial(d, l) / binomial(b + d, s);
                    sum = sum + weight * op(f.at(i, j), g.at(k, l));
                }
            }
            h.at(r, s) = sum;
        }
    }
    return h;
}

Vector3 crossed(const Vector3& x, const Vector3& y) { return cross(x, y); }
Vector3 scaled(double w, const Vector3& x) { return w * x; }

// The longest coefficient of the two hodographs: the patch's largest
// parameter speed up to the weights, a length (mm) for weights near 1.
double longest_side(const Grid<Vector3>& au, const Grid<Vector3>& av) {
    double side = 0.0;
    for (const Vector3& v : au.values) side = support::max_ignoring_nan(side, v.length());
    for (const Vector3& v : av.values) side = support::max_ignoring_nan(side, v.length());
    return side;
}

}  // namespace

std::optional<NormalCone> NormalCone::from_patch(const nurbs::BezierSurface& patch, double tolerance) {
    const nurbs::ControlNet& net = patch.control_points();
    const std::size_t nu = net.nu();
    const std::size_t nv = net.nv();
    if (nu < 2 || nv < 2 || nu - 1 > max_degree || nv - 1 > max_degree) return std::nullopt;
    const std::size_t p = nu - 1;
    const std::size_t q = nv - 1;
    const double fp = static_cast<double>(p);
    const double fq = static_cast<double>(q);

    Grid<Vector3> a(nu, nv);
    Grid<double> w(nu, nv);
    for (std::size_t j = 0; j < nv; ++j) {
        for (std::size_t i = 0; i < nu; ++i) {
            a.at(i, j) = net.at(i, j).weighted();
            w.at(i, j) = net.at(i, j).weight();
        }
    }

    // Hodographs of the numerator and the denominator.
    Grid<Vector3> au(p, nv);
    Grid<double> wu(p, nv);
    for (std::size_t j = 0; j < nv; ++j) {
        for (std::size_t i = 0; i < p; ++i) {
            au.at(i, j) = fp * (a.at(i + 1, j) - a.at(i, j));
            wu.at(i, j) = fp * (w.at(i + 1, j) - w.at(i, j));
        }
    }
    Grid<Vector3> av(nu, q);
    Grid<double> wv(nu, q);
    for (std::size_t j = 0; j < q; ++j) {
        for (std::size_t i = 0; i < nu; ++i) {
            av.at(i, j) = fq * (a.at(i, j + 1) - a.at(i, j));
            wv.at(i, j) = fq * (w.at(i, j + 1) - w.at(i, j));
        }
    }

    // Su x Sv = (W (Au x Av) - Wv (Au x A) - Wu (A x Av)) / W^3.
    const auto p1 = bernstein_product(au, av, crossed);
    const auto p2 = bernstein_product(au, a, crossed);
    const auto p3 = bernstein_product(a, av, crossed);
    const auto p4 = bernstein_product(w, p1, scaled);
    const auto p5 = bernstein_product(wv, p2, scaled);
    const auto p6 = bernstein_product(wu, p3, scaled);
    const std::size_t count = std::min({p4.values.size(), p5.values.size(), p6.values.size()});
    std::vector<Vector3> m(count);
    for (std::size_t k = 0; k < count; ++k) m[k] = p4.values[k] - p5.values[k] - p6.values[k];

    double longest = 0.0;
    for (const Vector3& v : m) longest = support::max_ignoring_nan(longest, v.length());
    // The coefficients are areas (W^3 |Su x Sv| over the unit square): a
    // patch is degenerate when they stay within `tolerance` times its
    // longest side, a width below the tolerance, not when they fall below
    // the tolerance itself, which every patch narrower than its square root
    // (1e-4 mm for 1e-8) does however well it is shaped.
    if (tolerance * longest_side(au, av) >= longest) return std::nullopt;
    for (const Vector3& v : m) {
        if (v.length() <= longest * tolerance) return std::nullopt;
    }
    Vector3 sum{0.0, 0.0, 0.0};
    for (Vector3& v : m) {
        v = v / v.length();
        sum = sum + v;
    }
    // Written so that a NaN sum (a non-finite control point) gives no cone.
    if (!(sum.length_squared() > tolerance * tolerance)) return std::nullopt;
    const Vector3 axis = sum / sum.length();
    double half_angle = 0.0;
    for (const Vector3& v : m) {
        half_angle = support::max_ignoring_nan(half_angle, std::acos(std::clamp(dot(v, axis), -1.0, 1.0)));
    }
    if (!(half_angle < std::numbers::pi / 2.0)) return std::nullopt;
    return NormalCone{axis, half_angle};
}

std::optional<NormalCone> NormalCone::about_centre(const nurbs::BezierSurface& patch, const Point3& centre,
                                                   double tolerance) {
    const auto& points = patch.control_points().points();
    std::vector<Vector3> directions;
    directions.reserve(points.size());
    Vector3 sum{0.0, 0.0, 0.0};
    for (const auto& point : points) {
        if (!(point.w > 0.0) || !std::isfinite(point.w)) return std::nullopt;
        const Vector3 away = point.cartesian() - centre;
        const double length = away.length();
        // Written so that a NaN length (a non-finite point) gives no cone.
        if (!(length > tolerance)) return std::nullopt;
        directions.push_back(away / length);
        sum = sum + directions.back();
    }
    if (!(sum.length_squared() > tolerance * tolerance)) return std::nullopt;
    const Vector3 axis = sum / sum.length();
    double half_angle = 0.0;
    for (const Vector3& v : directions) {
        half_angle = support::max_ignoring_nan(half_angle, std::acos(std::clamp(dot(v, axis), -1.0, 1.0)));
    }
    if (!(half_angle < std::numbers::pi / 2.0)) return std::nullopt;
    return NormalCone{axis, half_angle};
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
