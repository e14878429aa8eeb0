#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"

namespace vorel::measure::green {

// The most breaks `quarter_turns` hands out; a longer range gets none, so
// that imported spans of absurd length cannot allocate without bound.
inline constexpr std::size_t max_quarter_turns = 65536;

// The multiples of pi/2 strictly between a and b (in either order),
// ascending. None when an end is not finite or when more than
// `max_quarter_turns` would result.
[[nodiscard]] std::vector<double> quarter_turns(double a, double b);
// The same multiples appended to `out`; nothing appended where
// `quarter_turns` gives none.
void append_quarter_turns(double a, double b, std::vector<double>& out);

// The knots strictly between a and b (in either order), in knot order, equal
// neighbours collapsed.
[[nodiscard]] std::vector<double> distinct_knots(std::span<const double> knots, double a, double b);

// The same knots for a direction that wraps with `period` (absent where it
// does not): each with its images whole periods away, so that a range
// laid out past the knots' own domain keeps the breaks there, ascending.
// None when an end is not finite or when more than `max_quarter_turns`
// periods would be walked.
[[nodiscard]] std::vector<double> periodic_knots(std::span<const double> knots, std::optional<double> period, double a,
                                                 double b);

// The parameters strictly between a and b (in either order), ascending,
// where a 3D curve's derivatives may lose smoothness: the quarter turns of a
// circle, an ellipse or a helix, the distinct interior knots of a NURBS
// curve, none for a line.
[[nodiscard]] std::vector<double> curve_breaks(const geometry::dim3::Curve& curve, double a, double b);

// Keeps the fractions strictly inside (0, 1) (no NaN), sorted ascending in
// total order without equal neighbours.
void normalize_fractions(std::vector<double>& fractions);

// The breaks of an inner integral along u at the v of `point`: u_origin,
// the support's u breaks between u_origin and the point's u in the
// direction of integration (whole periods away too where u wraps), then
// that u.
[[nodiscard]] std::vector<double> u_breaks(const geometry::dim3::Surface& surface, double u_origin,
                                           geometry::Point2 point);
// The same breaks written over `breaks`, whose memory the many inner
// integrals of one domain share.
void fill_u_breaks(const geometry::dim3::Surface& surface, double u_origin, geometry::Point2 point,
                   std::vector<double>& breaks);

// The support's v breaks strictly between lo and hi: quarter turns where v
// is an angle (torus, surface of revolution, and a sphere's equator), the
// distinct interior knots of a NURBS surface (whole periods away too where
// v wraps), none otherwise.
[[nodiscard]] std::vector<double> v_breaks(const geometry::dim3::Surface& surface, double lo, double hi);
// Whether `v_breaks` can give any break on the surface's kind.
[[nodiscard]] bool has_v_breaks(const geometry::dim3::Surface& surface);

// Whether u is an angle along which the support's point and partials come
// round after one turn (cylinder, cone, sphere, torus).
[[nodiscard]] bool has_u_turns(const geometry::dim3::Surface& surface);
// Whether v is such an angle (torus, surface of revolution).
[[nodiscard]] bool has_v_turns(const geometry::dim3::Surface& surface);
// Whether `span` (either sign) is one whole turn, 2 pi, to within a few
// dozen rounding units: a periodic integrand then loses at most that share
// of its integral where a rule takes the span for the period.
[[nodiscard]] bool is_whole_turn(double span);

}  // namespace vorel::measure::green
