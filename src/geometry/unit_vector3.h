#pragma once

#include "geometry/vector3.h"

namespace vorel::geometry {

// A direction that its producer guarantees to have length 1. Operations
// that take one use it unchanged, without testing or normalising it again;
// the type only records that promise, it does not check it.
class UnitVector3 {
public:
    // Wraps `v`, which the caller knows to be of unit length.
    [[nodiscard]] static constexpr UnitVector3 assume_unit(const Vector3& v) { return UnitVector3(v); }

    [[nodiscard]] constexpr const Vector3& vector() const { return v_; }

    friend constexpr bool operator==(const UnitVector3&, const UnitVector3&) = default;

private:
    constexpr explicit UnitVector3(const Vector3& v) : v_(v) {}
    Vector3 v_;
};

}  // namespace vorel::geometry
