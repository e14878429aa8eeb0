#include "boolean/edge_edge_contacts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "boolean/turns.h"
#include "boolean/vertex_probes.h"
#include "geometry/dim3/intersections/curve_curve/intersect_curves.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/views/edge.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::dim3::TrimmedCurve;
using geometry::dim3::intersections::CurveCurveIntersection;

bool is_conic(const geometry::dim3::Curve& curve) {
    return curve.is<geometry::dim3::Circle>() || curve.is<geometry::dim3::Ellipse>();
}

// A conic's overlap range moved as one by the whole turns that bring its
// middle nearest to the middle of the edge's interval (halves away from
// zero); other curves, and non-finite values, keep their range.
std::pair<double, double> in_edge_turn(std::pair<double, double> range, const TrimmedCurve& edge) {
    if (!is_conic(edge.curve)) return range;
    const double edge_middle = 0.5 * (edge.interval.start.value + edge.interval.end.value);
    const double turns = std::round((edge_middle - 0.5 * (range.first + range.second)) / full_turn);
    if (!std::isfinite(turns) || turns == 0.0) return range;
    return {range.first + turns * full_turn, range.second + turns * full_turn};
}

// The edge's interval as fractions of the overlap range (0 at its first
// end, 1 at its second), ordered and clamped into [0, 1].
std::pair<double, double> edge_fractions(std::pair<double, double> range, const TrimmedCurve& edge) {
    const double width = range.second - range.first;
    const double a = (edge.interval.min() - range.first) / width;
    const double b = (edge.interval.max() - range.first) / width;
    const double lo = std::max(std::min(a, b), 0.0);
    const double hi = std::min(std::max(a, b), 1.0);
    return {std::min(lo, hi), std::max(lo, hi)};
}

double at_fraction(std::pair<double, double> range, double f) { return range.first + f * (range.second - range.first); }

// A range of an edge's curve, and the part of it within the edge's interval
// as fractions of the range.
struct RangeOnEdge {
    std::pair<double, double> range;
    std::pair<double, double> fractions;
};

// The parts of the range within the edge's interval. A conic's range is
// moved to the turn next to the middle of the edge's interval and to the
// turns on either side: an overlap over a whole turn of a circle runs past
// its seam, and an edge across that seam holds a part of it at each end.
std::vector<RangeOnEdge> parts_on_edge(std::pair<double, double> range, const TrimmedCurve& edge) {
    range = in_edge_turn(range, edge);
    const std::vector<double> turns = is_conic(edge.curve) ? std::vector{-full_turn, 0.0, full_turn} : std::vector{0.0};
    std::vector<RangeOnEdge> parts;
    for (const double turn : turns) {
        const std::pair<double, double> moved{range.first + turn, range.second + turn};
        const auto fractions = edge_fractions(moved, edge);
        if (fractions.first >= 0.0 && fractions.first <= fractions.second && fractions.second <= 1.0) {
            parts.push_back({moved, fractions});
        }
    }
    return parts;
}

// A straight edge as the line from its start that runs over [0, 1] to its
// end: the curve-curve search covers only a line's parameters [0, 1], while
// an edge may run over any interval. Other edges as they are.
TrimmedCurve searched_edge(const TrimmedCurve& edge) {
    const auto* line = edge.curve.get_if<geometry::dim3::Line>();
    if (line == nullptr) return edge;
    const geometry::Point3 start = line->point_at(edge.interval.start.value);
    const geometry::Point3 end = line->point_at(edge.interval.end.value);
    const double length = geometry::distance(start, end);
    if (!(length > 0.0) || !std::isfinite(length)) return edge;
    return {geometry::dim3::Line{{start, (end - start) / length}, length}, {{0.0}, {1.0}}};
}

// The range `range` of `searched`, the searched form of `edge`, in the
// parameters of `edge`'s own curve.
std::pair<double, double> edge_range(const TrimmedCurve& edge, const TrimmedCurve& searched,
                                     std::pair<double, double> range) {
    if (searched.curve == edge.curve) return range;
    const double t0 = edge.interval.start.value;
    const double t1 = edge.interval.end.value;
    return {t0 + range.first * (t1 - t0), t0 + range.second * (t1 - t0)};
}

// Below this a range has no width: the ends of a touch, not a stretch.
constexpr double least_range_width = std::numeric_limits<double>::epsilon();

}  // namespace

std::vector<Contact::EdgeOverlap> clipped_edge_overlaps(std::pair<double, double> range_a,
                                                        std::pair<double, double> range_b, const TrimmedCurve& a,
                                                        const TrimmedCurve& b, double linear_tolerance) {
    if (std::fabs(range_a.second - range_a.first) <= least_range_width ||
        std::fabs(range_b.second - range_b.first) <= least_range_width) {
        return {};
    }
    std::vector<Contact::EdgeOverlap> overlaps;
    for (const RangeOnEdge& on_a : parts_on_edge(range_a, a)) {
        for (const RangeOnEdge& on_b : parts_on_edge(range_b, b)) {
            const double lower = std::max(on_a.fractions.first, on_b.fractions.first);
            const double upper = std::min(on_a.fractions.second, on_b.fractions.second);
            if (!(lower <= upper)) continue;
            const std::pair<double, double> first{at_fraction(on_a.range, lower), at_fraction(on_a.range, upper)};
            const std::pair<double, double> second{at_fraction(on_b.range, lower), at_fraction(on_b.range, upper)};
            const TrimmedCurve stretch{a.curve, {{first.first}, {first.second}}};
            if (stretch.length() > linear_tolerance) overlaps.push_back({first, second});
        }
    }
    return overlaps;
}

std::expected<Probed, BooleanError> probe_edge_edge(const model::Model& model, PreparedGeometry& prepared,
                                                    const PairKind::EdgeEdge& pair, const BooleanOptions& options,
                                                    double contact_tolerance) {
    const ReadEdge& first = prepared.read_edge(model, pair.first);
    const ReadEdge& second = prepared.read_edge(model, pair.second);
    const std::array<model::views::EdgeCore, 2> edges = {first.core, second.core};
    const TrimmedCurve& a = first.trimmed;
    const TrimmedCurve& b = second.trimmed;
    const double linear_tolerance = options.intersection.linear_tolerance;

    const TrimmedCurve searched_a = searched_edge(a);
    const TrimmedCurve searched_b = searched_edge(b);
    auto hits = geometry::dim3::intersections::curve_curve::intersect_curves_with_options(searched_a.curve,
                                                                                          searched_b.curve,
                                                                                          options.intersection);
    if (!hits) return std::unexpected(BooleanError::IntersectionFailed{std::move(hits.error())});

    const auto on_both = [&](const geometry::Point3& p) {
        return a.contains(p, linear_tolerance) && b.contains(p, linear_tolerance);
    };
    std::vector<Contact> contacts;
    for (const auto& hit : hits->intersections) {
        if (const auto* point = hit.get_if<CurveCurveIntersection::Point>()) {
            const geometry::Point3 p = grazed_vertex(edges, point->point, linear_tolerance, contact_tolerance, on_both)
                                           .value_or(point->point);
            if (on_both(p)) contacts.emplace_back(Contact::Point{p, false});
            continue;
        }
        const auto& overlap = std::get<CurveCurveIntersection::Overlap>(hit.value);
        const auto clipped = clipped_edge_overlaps({overlap.range_a.start.value, overlap.range_a.end.value},
                                                   {overlap.range_b.start.value, overlap.range_b.end.value}, searched_a,
                                                   searched_b, linear_tolerance);
        for (const auto& part : clipped) {
            contacts.emplace_back(Contact::EdgeOverlap{edge_range(a, searched_a, part.first_range),
                                                       edge_range(b, searched_b, part.second_range)});
        }
    }
    return Probed::of(std::move(contacts));
}

std::expected<Probed, BooleanError> probe_edge_edge(const model::Model& model, const PairKind::EdgeEdge& pair,
                                                    const BooleanOptions& options, double contact_tolerance) {
    PreparedGeometry prepared;
    return probe_edge_edge(model, prepared, pair, options, contact_tolerance);
}

}  // namespace vorel::builders::boolean
