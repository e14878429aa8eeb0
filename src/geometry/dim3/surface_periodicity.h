#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vorel::geometry::dim3 {

// Which parameter directions of a surface wrap around, and by how much: a
// period is the shift of that parameter that does not move the point. Every
// period is finite and positive; a direction whose period would not be is
// not periodic.
struct SurfacePeriodicity {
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

    template <class A>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<A>(value);
    }
    // The alternative `A`, or null when the value is another one.
    template <class A>
    [[nodiscard]] const A* get_if() const {
        return std::get_if<A>(&value);
    }

    // The period of u, absent when u does not wrap.
    [[nodiscard]] std::optional<double> period_u() const;
    // The period of v, absent when v does not wrap.
    [[nodiscard]] std::optional<double> period_v() const;
};

}  // namespace vorel::geometry::dim3
