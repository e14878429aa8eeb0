#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/part21/step_exchange.h"
#include "exchange/step/schema/attributes.h"
#include "exchange/step/schema/origin.h"
#include "exchange/step/step_error.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"

namespace vorel::exchange::step::convert {

// A STEP knot list: distinct knots with their multiplicities.
struct KnotList {
    std::vector<std::size_t> multiplicities;
    std::vector<double> knots;
    friend bool operator==(const KnotList&, const KnotList&) = default;
};

// The number of knots that a STEP knot list expands to, after its checks:
// as many multiplicities as knots ("{} knot multiplicities for {} knots"),
// then no negative multiplicity ("a knot multiplicity of {}"). The sum
// saturates at 2^64 - 1 instead of wrapping; nothing is allocated.
[[nodiscard]] schema::SchemaResult<std::uint64_t> knot_total(std::span<const std::int64_t> multiplicities,
                                                             std::span<const double> knots,
                                                             const schema::Origin& origin);

// The full knot vector of a B-spline that can use `usable` knots (control
// points + degree + 1): each knot repeated by its multiplicity. The checks
// of `knot_total` come first; a total other than `usable` is the knot count
// mismatch that the NURBS types would report, found before anything is
// allocated, so that multiplicities from a file never size a vector the
// B-spline cannot use.
[[nodiscard]] std::expected<std::vector<double>, StepError> expand_knots(std::span<const std::int64_t> multiplicities,
                                                                         std::span<const double> knots,
                                                                         const schema::Origin& origin,
                                                                         std::size_t usable);

// What the NURBS types would refuse in the full vector of a checked knot
// list, found on the list itself: EmptyKnotVector when no multiplicity is
// positive, UnsortedKnots when the knots that occur decrease.
[[nodiscard]] std::expected<void, geometry::nurbs::NurbsError> check_knot_order(
    std::span<const std::int64_t> multiplicities, std::span<const double> knots);

// The STEP knot list of a full knot vector: a knot exactly equal to the
// last distinct one raises its multiplicity, any other value (NaN included)
// starts a new one. No tolerance.
[[nodiscard]] KnotList compress_knots(std::span<const double> knots);

// The CARTESIAN_POINTs of a B-spline in list order, in mm; the first
// failure is returned.
[[nodiscard]] schema::SchemaResult<std::vector<geometry::Point3>> read_control_points(
    const part21::StepExchange& exchange, const schema::Origin& origin, std::span<const part21::EntityId> ids,
    double length_scale);

// A degree that a B-spline of `points` control points in that direction can
// take: 0 is refused as the NURBS types refuse it, a degree at or above the
// number of points fails with "a degree of {}".
[[nodiscard]] std::expected<std::size_t, StepError> usable_degree(std::int64_t degree, std::size_t points,
                                                                  const schema::Origin& origin);

// The spline group and then the knot group of a B-spline (CurveSpline and
// CurveKnots, or their surface forms): both from one cursor in a simple
// record, or each from the start of its own member record.
template <class Spline, class Knots>
[[nodiscard]] schema::SchemaResult<std::pair<Spline, Knots>> read_groups(schema::Attributes& spline_at,
                                                                         schema::Attributes& knots_at) {
    auto spline = Spline::read(spline_at);
    if (!spline) return std::unexpected(spline.error());
    auto knots = Knots::read(knots_at);
    if (!knots) return std::unexpected(knots.error());
    return std::pair{std::move(*spline), std::move(*knots)};
}

// The geometry error of a B-spline that the NURBS types refuse.
[[nodiscard]] GeometryError refused(const geometry::nurbs::NurbsError& error);

}  // namespace vorel::exchange::step::convert
