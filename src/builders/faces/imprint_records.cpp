/*
 * Cuts and reverses imprints by changing interval ends alone, alike for the 3D curve and the
 * pcurve, so both keep running the same way.
 */
#include "builders/faces/imprint_records.h"

namespace vorel::builders::faces {
namespace {

// With a = 0.75 and b = 0.25, {2, 6} becomes {5, 3}, running backwards.
geometry::Interval mapped(const geometry::Interval& interval, double a, double b) {
    return {interval.at(geometry::NormalizedParam{a}), interval.at(geometry::NormalizedParam{b})};
}

geometry::Interval swapped(const geometry::Interval& interval) { return {interval.end, interval.start}; }

}  // namespace

FaceImprint FaceImprint::trimmed(double a, double b) const {
    return {{curve.curve, mapped(curve.interval, a, b)}, {pcurve.curve, mapped(pcurve.interval, a, b)}};
}

// Exchanging ends does no arithmetic, so reversing twice restores the imprint exactly.
FaceImprint FaceImprint::reversed() const {
    return {{curve.curve, swapped(curve.interval)}, {pcurve.curve, swapped(pcurve.interval)}};
}

// Measured in the parameter plane: a loop in space whose pcurve ends a whole period apart does not
// count.
bool FaceImprint::is_closed() const {
    return geometry::distance(pcurve.point_at(0.0), pcurve.point_at(1.0)) <= imprint_tolerance;
}

}  // namespace vorel::builders::faces
