/*
 * Turns STEP knot lists into full knot vectors and back, checks knots and degrees, and reads
 * control points. `expand_knots` starts from `knot_total`, so a list with a size mismatch or a
 * negative multiplicity fails before its total is compared. Malformed lists give schema errors
 * that carry the origin, while what the NURBS types would refuse passes through `refused` or is
 * returned as a plain `NurbsError`.
 */
#include "exchange/step/convert/nurbs.h"

#include <limits>
#include <string>

#include "exchange/step/convert/placement.h"

namespace vorel::exchange::step::convert {

using geometry::nurbs::NurbsError;
using schema::Origin;
using schema::SchemaError;
using schema::SchemaResult;

namespace {

SchemaError invalid(const Origin& origin, std::string detail) {
    return SchemaError{SchemaError::Invalid{origin, std::move(detail)}};
}

}  // namespace

SchemaResult<std::uint64_t> knot_total(std::span<const std::int64_t> multiplicities, std::span<const double> knots,
                                       const Origin& origin) {
    if (multiplicities.size() != knots.size()) {
        return std::unexpected(invalid(origin, std::to_string(multiplicities.size()) + " knot multiplicities for " +
                                                   std::to_string(knots.size()) + " knots"));
    }
    std::uint64_t total = 0;
    for (const std::int64_t m : multiplicities) {
        if (m < 0) return std::unexpected(invalid(origin, "a knot multiplicity of " + std::to_string(m)));
        // A wrapped sum could land on a plausible count. Once saturated, the total stays there: a
        // further positive multiplicity overflows again and a zero adds nothing.
        if (__builtin_add_overflow(total, static_cast<std::uint64_t>(m), &total)) {
            total = std::numeric_limits<std::uint64_t>::max();
        }
    }
    return total;
}

std::expected<std::vector<double>, StepError> expand_knots(std::span<const std::int64_t> multiplicities,
                                                           std::span<const double> knots, const Origin& origin,
                                                           std::size_t usable) {
    auto total = knot_total(multiplicities, knots, origin);
    if (!total) return std::unexpected(total.error());
    // With 5 control points of degree 3, `usable` is 9: multiplicities 4, 1, 4 pass, while 3, 1, 3
    // total 7 and are refused.
    if (*total != usable) return std::unexpected(refused(NurbsError::KnotCountMismatch{usable, *total}));
    std::vector<double> out;
    out.reserve(usable);
    for (std::size_t i = 0; i < knots.size(); ++i) {
        // The matched total bounds each multiplicity by `usable`, so the cast loses nothing; a
        // multiplicity of 0 inserts nothing.
        out.insert(out.end(), static_cast<std::size_t>(multiplicities[i]), knots[i]);
    }
    return out;
}

std::expected<void, NurbsError> check_knot_order(std::span<const std::int64_t> multiplicities,
                                                 std::span<const double> knots) {
    const double* last = nullptr;
    for (std::size_t i = 0; i < knots.size() && i < multiplicities.size(); ++i) {
        // A knot that does not occur cannot break the order: knots 0, 5, 1 with multiplicities 2,
        // 0, 2 pass, as 1 is compared with 0.
        if (multiplicities[i] <= 0) continue;
        if (last != nullptr && *last > knots[i]) return std::unexpected(NurbsError::UnsortedKnots{});
        last = &knots[i];
    }
    if (last == nullptr) return std::unexpected(NurbsError::EmptyKnotVector{});
    return {};
}

KnotList compress_knots(std::span<const double> knots) {
    KnotList out;
    for (const double knot : knots) {
        // The two lists grow together, so their last entries belong to the same knot: 0, 0, 0, 1,
        // 2, 2 becomes knots 0, 1, 2 with multiplicities 3, 1, 2.
        if (!out.knots.empty() && knot == out.knots.back()) {
            ++out.multiplicities.back();
        } else {
            out.knots.push_back(knot);
            out.multiplicities.push_back(1);
        }
    }
    return out;
}

SchemaResult<std::vector<geometry::Point3>> read_control_points(const part21::StepExchange& exchange,
                                                                const Origin& origin,
                                                                std::span<const part21::EntityId> ids,
                                                                double length_scale) {
    std::vector<geometry::Point3> points;
    points.reserve(ids.size());
    for (const part21::EntityId id : ids) {
        auto point = read_point(exchange, origin, id, length_scale);
        if (!point) return std::unexpected(point.error());
        points.push_back(*point);
    }
    return points;
}

std::expected<std::size_t, StepError> usable_degree(std::int64_t degree, std::size_t points, const Origin& origin) {
    if (degree == 0) return std::unexpected(refused(NurbsError::DegreeZero{}));
    // The sign is tested before the cast to unsigned. Four points take degrees 1 to 3; without
    // points every degree fails.
    if (degree < 0 || static_cast<std::uint64_t>(degree) >= points) {
        return std::unexpected(invalid(origin, "a degree of " + std::to_string(degree)));
    }
    return static_cast<std::size_t>(degree);
}

// Only the message text is kept, so callers can no longer tell the kinds of `NurbsError` apart.
GeometryError refused(const NurbsError& error) { return GeometryError{GeometryError::RefusedBSpline{error.message()}}; }

}  // namespace vorel::exchange::step::convert
