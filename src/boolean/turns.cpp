/*
 * Moves angles by whole turns and measures how far apart two of them lie on the circle. Each
 * function is pure and stands alone, so no call order is needed.
 */
#include "boolean/turns.h"

#include <cmath>
#include <limits>

namespace vorel::builders::boolean {

double periodic_distance(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), full_turn);
    return std::fmin(d, full_turn - d);
}

double nearest_turn_to(double angle, double reference) {
    if (!std::isfinite(angle) || !std::isfinite(reference)) return angle;
    const double turns = std::round((reference - angle) / full_turn);
    return angle + turns * full_turn;
}

double wrapped_angle(double angle) {
    if (!std::isfinite(angle)) return std::numeric_limits<double>::quiet_NaN();
    double r = std::remainder(angle, full_turn);
    // `remainder` gives a value in [-pi, pi], so an exact -pi must be lifted to pi to keep the
    // range half open.
    if (r <= -std::numbers::pi) r += full_turn;
    if (r > std::numbers::pi) r -= full_turn;
    return r;
}

double angle_into(double angle, double lo, double hi) {
    if (!std::isfinite(angle) || !std::isfinite(lo) || !std::isfinite(hi)) return angle;
    if (angle < lo) {
        double raised = angle + std::ceil((lo - angle) / full_turn) * full_turn;
        // Rounding of the quotient may leave the result a turn short.
        if (raised < lo) raised += full_turn;
        angle = raised;
    }
    // The upper bound is applied last and wins: with [1, 2] an angle of 0 rises to 6.28 and drops
    // back to 0, below `lo`.
    if (angle > hi) {
        double lowered = angle - std::ceil((angle - hi) / full_turn) * full_turn;
        if (lowered > hi) lowered -= full_turn;
        angle = lowered;
    }
    return angle;
}

}  // namespace vorel::builders::boolean
