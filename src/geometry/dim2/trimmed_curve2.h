#pragma once

#include <cstddef>
#include <expected>
#include <vector>

#include "geometry/dim2/curve2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/interval.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"

namespace vorel::geometry::dim2 {

// A pcurve: the image of an edge in a face's parameter plane, a `Curve2`
// with the interval of its native parameter that the edge covers. It is
// walked by the normalised parameter s in [0, 1], which maps to the native
// t = start + (end - start) s whatever the order of start and end (start >
// end runs backwards along the curve). A plain value with deep copies.
struct TrimmedCurve2 {
    Curve2 curve;
    Interval interval;

    friend bool operator==(const TrimmedCurve2&, const TrimmedCurve2&) = default;

    // The depth that `adaptive_samples` honours at most: at most 2^16
    // segments, 65537 samples, whatever depth the caller asks for.
    static constexpr std::size_t max_sample_depth = 16;

    // The pcurve over the curve's natural domain: [0, 2pi] for conics, the
    // knot domain for NURBS curves, (-infinity, +infinity) for lines.
    [[nodiscard]] static TrimmedCurve2 whole(Curve2 curve);

    // The native parameter at the normalised s (not clamped).
    [[nodiscard]] double native_at(double s) const { return interval.at(NormalizedParam{s}).value; }
    // The curve at the native start + (end - start) s. Neither s nor the
    // native parameter is clamped or wrapped, but for the NURBS kind's own
    // clamping into its domain.
    [[nodiscard]] Point2 point_at(double s) const { return curve.point_at(native_at(s)); }

    // The native parameter of `p` on the untrimmed curve: a line's foot
    // parameter (0 for a scale of at most 1e-9), a conic's angle (an
    // ellipse's eccentric angle) moved by whole turns to within half a turn
    // of the interval's middle, a NURBS curve's `closest_sample_parameter`.
    [[nodiscard]] double native_parameter_at(const Point2& p) const;

    // Whether `p` lies on the pcurve: its foot on the untrimmed curve (for an
    // ellipse the point at the eccentric angle) is at most `tolerance` away,
    // and its native parameter lies in the interval widened by `tolerance`
    // over the speed at the interval's middle. False for NaN input.
    [[nodiscard]] bool contains(const Point2& p, double tolerance) const;

    // n + 1 points at s = i / n, the last one at exactly s = 1. A count of 0
    // is taken as 1: the two end points.
    [[nodiscard]] std::vector<Point2> sample(std::size_t n) const;

    // n + 1 samples (s, point) evenly spaced in s, the count chosen from the
    // curvature: one segment for a line; for a conic the number of arcs whose
    // chord deviates from the arc by `tolerance` (mm); for a NURBS curve the
    // count of a chord-flatness refinement of its normalised NURBS form (one
    // segment if it does not convert). Conics and NURBS curves take at most
    // 2^min(max_depth, 16) segments: the depth is capped at
    // `max_sample_depth`, so that a large depth cannot make the count, or the
    // refinement, explode.
    [[nodiscard]] std::vector<CurveSample2> adaptive_samples(std::size_t max_depth, double tolerance) const;

    // The n of `adaptive_samples` with the same arguments, without sampling.
    [[nodiscard]] std::size_t adaptive_segments(std::size_t max_depth, double tolerance) const;

    // The pcurve moved by (du, dv) in the parameter plane, with the same
    // interval: callers shift pcurves by a period of a periodic surface.
    // EmptyControlPolygon for a NURBS curve without control points.
    [[nodiscard]] std::expected<TrimmedCurve2, NurbsError> translated(double du, double dv) const;

    // The same curve with start and end exchanged: its point at s is this
    // pcurve's point at 1 - s.
    [[nodiscard]] TrimmedCurve2 reversed() const { return {curve, {interval.end, interval.start}}; }

    // The pcurve as a NURBS curve over [0, 1], from its start to its end:
    // `Curve2::trimmed_native` (start, end) with its errors. For lines and
    // NURBS curves the NURBS parameter is s; for conics the rational
    // parameter of the arc, equal to s at the ends of each quarter piece.
    [[nodiscard]] std::expected<NurbsCurve2, NurbsError> to_nurbs() const;
};

}  // namespace vorel::geometry::dim2
