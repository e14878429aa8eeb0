#pragma once

#include <string>

#include "geometry/param.h"

namespace vorel::geometry {

// A range of native parameters. start > end is allowed and means the range is
// used backwards; either end may be infinite (the whole of a line).
struct Interval {
    NativeParam start;
    NativeParam end;

    friend constexpr bool operator==(const Interval&, const Interval&) = default;

    // The smaller and the larger end, whatever the direction.
    [[nodiscard]] constexpr double min() const { return start.value < end.value ? start.value : end.value; }
    [[nodiscard]] constexpr double max() const { return start.value < end.value ? end.value : start.value; }

    // The native parameter at fraction `f` of the range (start at 0, end at 1).
    // The end itself at 1: start + (end - start) may round off it, and where
    // a curve turns fast at its end (a pcurve passing a pole within 1e-9 rad
    // runs 1e9 times faster in u there) a reversed copy, which starts at the
    // end exactly, would then start visibly apart from where this one ends.
    [[nodiscard]] constexpr NativeParam at(NormalizedParam f) const {
        if (f.value == 1.0) return end;
        return {start.value + (end.value - start.value) * f.value};
    }
    // The fraction of the range at native parameter `t`; 0 when the range has
    // exactly zero width.
    [[nodiscard]] constexpr NormalizedParam fraction_of(NativeParam t) const {
        const double width = end.value - start.value;
        if (width == 0.0) return {0.0};
        return {(t.value - start.value) / width};
    }

    // "Interval { start: 0.0, end: 1.5 }", the floats in their debug form.
    [[nodiscard]] std::string debug() const;
};

}  // namespace vorel::geometry
