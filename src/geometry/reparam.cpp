#include "geometry/reparam.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "support/float_order.h"

namespace vorel::geometry {

namespace {

// Parameter in [0, 1] of the rational quadratic piece (end weights 1, middle
// weight cos h) spanning the angle 2h, at the angle phi from its start.
double piece_parameter(double phi, double h) {
    // At the start of a piece the parameter is 0 whatever its width; the
    // formula below would give 0/0 for a piece of zero angle.
    if (phi == 0.0) return 0.0;
    const double tan_half = std::tan(phi / 2.0);
    const double cos_h = std::cos(h);
    return tan_half / ((1.0 - cos_h) * tan_half + std::tan(h) * cos_h);
}

double map_arc(const Reparam::Arc& arc, double x) {
    // Written so that a NaN at either end makes the span NaN and fails below.
    const bool forward = arc.arc_start < arc.arc_end;
    const double lo = forward ? arc.arc_start : arc.arc_end;
    const double hi = forward ? arc.arc_end : arc.arc_start;
    const double span = hi - lo;

    const auto pieces = std::max<std::uint64_t>(1, support::saturating_cast<std::uint64_t>(
                                                       std::ceil(span / arc.max_span)));
    const double piece_count = static_cast<double>(pieces);
    const double c = span / piece_count;

    const double native_width = arc.native_end - arc.native_start;
    const double f = native_width == 0.0 ? 0.0 : (x - arc.native_start) / native_width;
    const double theta = arc.arc_start + (arc.arc_end - arc.arc_start) * f;

    const double ratio = support::max_ignoring_nan(0.0, (theta - lo) / c);
    const double position = std::floor(support::min_ignoring_nan(piece_count, ratio));
    const auto piece = std::min(support::saturating_cast<std::uint64_t>(position), pieces - 1);
    const double t0 = lo + static_cast<double>(piece) * c;

    // Fails with the clamp's text when c is NaN or negative.
    const double phi = support::clamp_checked(theta - t0, 0.0, c);
    const double u = t0 + c * piece_parameter(phi, c / 2.0);
    // The NURBS form of a backwards arc is the reversed forward form, whose
    // knots are mirrored within the same range.
    return arc.arc_end < arc.arc_start ? arc.arc_start + arc.arc_end - u : u;
}

}  // namespace

double Reparam::map(double x) const {
    if (const auto* arc = std::get_if<Arc>(&kind)) return map_arc(*arc, x);
    return x;
}

}  // namespace vorel::geometry
