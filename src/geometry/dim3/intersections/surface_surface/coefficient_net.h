#pragma once

#include <cstddef>
#include <optional>
#include <ranges>
#include <span>

#include "geometry/dim2/axis2.h"

// Walks over one scalar per control point of a Bezier patch (a plane
// distance, a weighted distance), which the seed searches read by sign.
namespace vorel::geometry::dim3::intersections::surface_surface {

// One value of a coefficient net with its place: i_u along u, i_v along v.
struct IndexedCoefficient {
    std::size_t i_u = 0;
    std::size_t i_v = 0;
    double value = 0.0;

    friend constexpr bool operator==(const IndexedCoefficient&, const IndexedCoefficient&) = default;
};

// One scalar per control point of a patch, nu by nv, value (i_u, i_v) at
// position i_v * nu + i_u as in the patch's control net. Borrows the values,
// which must outlive it and every walk over it.
class CoefficientNet {
public:
    // A count of values other than nu * nv is an internal failure.
    CoefficientNet(std::span<const double> values, std::size_t nu, std::size_t nv);

    [[nodiscard]] std::span<const double> values() const { return values_; }
    [[nodiscard]] std::size_t nu() const { return nu_; }
    [[nodiscard]] std::size_t nv() const { return nv_; }
    // The value (i_u, i_v); an index outside the net is an internal failure.
    [[nodiscard]] double at(std::size_t i_u, std::size_t i_v) const;

private:
    std::span<const double> values_;
    std::size_t nu_ = 0;
    std::size_t nv_ = 0;
};

// Every value with its place, i_v ascending and within it i_u ascending
// (storage order). Lazy; allocates nothing.
[[nodiscard]] inline auto indexed_coefficients(const CoefficientNet& net) {
    return std::views::iota(std::size_t{0}, net.values().size()) | std::views::transform([net](std::size_t k) {
               return IndexedCoefficient{k % net.nu(), k / net.nu(), net.values()[k]};
           });
}

// value(i_u + 1, i_v) - value(i_u, i_v), row after row (i_v ascending), each
// row i_u = 0 .. nu - 2; empty when nu < 2. Lazy.
[[nodiscard]] inline auto u_differences(const CoefficientNet& net) {
    const std::size_t per_row = net.nu() > 1 ? net.nu() - 1 : 0;
    return std::views::iota(std::size_t{0}, per_row * net.nv()) | std::views::transform([net, per_row](std::size_t k) {
               const std::size_t i_v = k / per_row;
               const std::size_t i_u = k % per_row;
               return net.at(i_u + 1, i_v) - net.at(i_u, i_v);
           });
}

// value(i_u, i_v + 1) - value(i_u, i_v), column after column (i_u
// ascending), each column i_v = 0 .. nv - 2; empty when nv < 2. Lazy.
[[nodiscard]] inline auto v_differences(const CoefficientNet& net) {
    const std::size_t per_column = net.nv() > 1 ? net.nv() - 1 : 0;
    return std::views::iota(std::size_t{0}, per_column * net.nu()) |
           std::views::transform([net, per_column](std::size_t k) {
               const std::size_t i_u = k / per_column;
               const std::size_t i_v = k % per_column;
               return net.at(i_u, i_v + 1) - net.at(i_u, i_v);
           });
}

// Whether the differences share one sign with at least one of them beyond
// `tolerance`: all >= 0 and one > tolerance, or all <= 0 and one <
// -tolerance. An empty walk, or one holding a NaN, is not monotone.
template <std::ranges::input_range Differences>
[[nodiscard]] bool is_monotone(Differences&& differences, double tolerance) {
    bool all_up = true;
    bool all_down = true;
    bool rises = false;
    bool falls = false;
    for (const double d : differences) {
        all_up = all_up && d >= 0.0;
        all_down = all_down && d <= 0.0;
        rises = rises || d > tolerance;
        falls = falls || d < -tolerance;
    }
    return (all_up && rises) || (all_down && falls);
}

// The direction along which the net is monotone by `is_monotone`: u when its
// u walk is, else v when its v walk is, else nothing. A monotone net of
// Bezier coefficients makes the patch's scalar function monotone that way.
[[nodiscard]] std::optional<dim2::Axis2> monotone_direction(const CoefficientNet& net, double tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
