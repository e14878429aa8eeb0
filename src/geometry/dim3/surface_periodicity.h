#pragma once

#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "support/variant_access.h"

namespace vorel::geometry::dim3 {

// Which parameter directions of a surface wrap around, and by how much: a
// period is the shift of that parameter that does not move the point. Every
// period is finite and positive; a direction whose period would not be is
// not periodic.
struct SurfacePeriodicity : support::VariantAccess<SurfacePeriodicity> {
    struct None {
        friend constexpr bool operator==(const None&, const None&) = default;
    };
    struct U {
        double period = 0.0;
        friend constexpr bool operator==(const U&, const U&) = default;
    };
    struct V {
        double period = 0.0;
        friend constexpr bool operator==(const V&, const V&) = default;
    };
    struct UV {
        double period_u = 0.0;
        double period_v = 0.0;
        friend constexpr bool operator==(const UV&, const UV&) = default;
    };

    using Variant = std::variant<None, U, V, UV>;

    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, SurfacePeriodicity>)
    SurfacePeriodicity(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend constexpr bool operator==(const SurfacePeriodicity&, const SurfacePeriodicity&) = default;

    // The period of u, absent when u does not wrap.
    [[nodiscard]] std::optional<double> period_u() const;
    // The period of v, absent when v does not wrap.
    [[nodiscard]] std::optional<double> period_v() const;
};

// Whether `period` can move a parameter by whole periods: finite and
// positive. Periods handed in from elsewhere (a collapsed closed domain, a
// caller's record) are checked with it before any shift.
[[nodiscard]] inline bool is_usable_period(double period) { return std::isfinite(period) && period > 0.0; }

}  // namespace vorel::geometry::dim3
