#pragma once

#include <variant>

namespace vorel::support {

// The kind queries of a tagged value: `Derived` keeps its alternatives in a
// std::variant member named `value` and derives from this.
template <class Derived>
struct VariantAccess {
    // True when the value is the alternative `A`.
    template <class A>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<A>(derived().value);
    }
    // The alternative `A`, or null when the value is another one.
    template <class A>
    [[nodiscard]] const A* get_if() const {
        return std::get_if<A>(&derived().value);
    }

    friend constexpr bool operator==(const VariantAccess&, const VariantAccess&) = default;

private:
    const Derived& derived() const { return static_cast<const Derived&>(*this); }
};

}  // namespace vorel::support
