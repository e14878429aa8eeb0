#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <expected>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/bezier_decomposition.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/knot_insertion.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/tolerance.h"
#include "support/check.h"

// The structural operations of a rational B-spline curve, written once for
// the 3D and the 2D curve. `Curve` names its `Homogeneous` point, its
// `Polygon` and its Bezier `Span` type, builds itself with the checked
// `create` (degree, polygon, knots) and exposes `degree`, `control_points`,
// `knots` and `domain`. Everything works on copies of the raw lists and
// re-wraps them through the checked constructors, so a failure leaves the
// input as it was.
namespace vorel::geometry::nurbs {

using dim3::nurbs::Degree;
using dim3::nurbs::KnotVector;

// N + p + 1, the knot count of a curve of degree p with N control points;
// saturates instead of wrapping, so that a degree read from outside cannot
// make a short knot vector look right.
[[nodiscard]] inline std::size_t required_knot_count(std::size_t points, Degree p) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    if (p > most - 1 || points > most - 1 - p) return most;
    return points + p + 1;
}

// The editable lists of a curve.
template <class H>
struct CurveLists {
    std::vector<H> points;
    std::vector<double> knots;
};

template <class Curve>
[[nodiscard]] CurveLists<typename Curve::Homogeneous> lists_of(const Curve& curve) {
    return {{curve.control_points().begin(), curve.control_points().end()},
            {curve.knots().begin(), curve.knots().end()}};
}

// A curve from raw lists through the checked constructors, in the order
// EmptyControlPolygon, then the knot checks, then KnotCountMismatch.
template <class Curve>
[[nodiscard]] std::expected<Curve, NurbsError> curve_from_lists(Degree p,
                                                                std::vector<typename Curve::Homogeneous> points,
                                                                std::vector<double> knots) {
    auto polygon = Curve::Polygon::from_homogeneous(std::move(points));
    if (!polygon) return std::unexpected(polygon.error());
    auto knot_vector = KnotVector::create(std::move(knots));
    if (!knot_vector) return std::unexpected(knot_vector.error());
    return Curve::create(p, std::move(*polygon), std::move(*knot_vector));
}

// True when there are at least 2p + 2 knots and the first p + 1 and the
// last p + 1 are equal (exact comparison).
[[nodiscard]] inline bool is_clamped(std::span<const double> knots, Degree p) {
    if (knots.size() < 2 * p + 2) return false;
    for (std::size_t i = 1; i <= p; ++i) {
        if (knots[i] != knots.front() || knots[knots.size() - 1 - i] != knots.back()) return false;
    }
    return true;
}

// Inserts t until it has multiplicity `target`; stops early only on a knot
// vector where t has no span to refine (never on a valid curve).
template <class H>
void raise_multiplicity(Degree p, CurveLists<H>& lists, double t, std::size_t target) {
    // The copies of t by bisection (the knots are sorted): whole-curve
    // refinements raise one knot after another.
    while (std::ranges::equal_range(lists.knots, t).size() < target) {
        const std::size_t before = lists.knots.size();
        insert_knot(p, lists.points, lists.knots, t);
        if (lists.knots.size() == before) return;
    }
}

// The knot values strictly inside (lo, hi), in order, repeats kept.
[[nodiscard]] inline std::vector<double> interior_knots(std::span<const double> knots, double lo, double hi) {
    std::vector<double> inside;
    for (double knot : knots) {
        if (lo < knot && knot < hi) inside.push_back(knot);
    }
    return inside;
}

// An equivalent curve whose knots are clamped at both domain ends: lo and
// then hi are inserted up to multiplicity p + 1 and the knots and points
// outside the domain are dropped. A clamped curve comes back as a copy.
template <class Curve>
[[nodiscard]] std::expected<Curve, NurbsError> clamped(const Curve& curve) {
    const Degree p = curve.degree();
    if (is_clamped(curve.knots().values(), p)) return curve;
    const auto [lo, hi] = curve.domain();
    auto lists = lists_of(curve);
    raise_multiplicity(p, lists, lo, p + 1);
    raise_multiplicity(p, lists, hi, p + 1);

    const auto& knots = lists.knots;
    const auto first = static_cast<std::size_t>(std::ranges::find(knots, lo) - knots.begin());
    std::size_t past = knots.size();
    while (past > 0 && knots[past - 1] != hi) --past;
    // e - i knots carry e - i - p - 1 points; a domain without room for one
    // point is reported by the polygon check.
    const std::size_t count = past >= first + p + 1 ? past - first - p - 1 : 0;
    std::vector<typename Curve::Homogeneous> points;
    if (count > 0) {
        VOREL_CHECK(first + count <= lists.points.size(), "clamping ran past the control polygon");
        points.assign(lists.points.begin() + static_cast<std::ptrdiff_t>(first),
                      lists.points.begin() + static_cast<std::ptrdiff_t>(first + count));
    }
    std::vector<double> kept;
    if (past > first) {
        kept.assign(knots.begin() + static_cast<std::ptrdiff_t>(first),
                    knots.begin() + static_cast<std::ptrdiff_t>(past));
    }
    return curve_from_lists<Curve>(p, std::move(points), std::move(kept));
}

// Whether the knots have exactly p + 1 copies of each end and no interior
// run longer than p: the knot vectors on which `extract_spans` runs.
[[nodiscard]] inline bool has_simple_spans(std::span<const double> knots, Degree p) {
    const std::size_t len = knots.size();
    if (len < 2 * p + 2) return false;
    if (knots[p + 1] == knots[p] || knots[len - p - 2] == knots[len - p - 1]) return false;
    for (std::size_t i = 0; i < p; ++i) {
        if (knots[i] != knots[p] || knots[len - 1 - i] != knots[len - 1 - p]) return false;
    }
    std::size_t run = 1;
    for (std::size_t i = p + 2; i < len - p - 1; ++i) {
        run = knots[i] == knots[i - 1] ? run + 1 : 1;
        if (run > p) return false;
    }
    return true;
}

// The Bezier spans of a curve whose knots pass `has_simple_spans`, in one
// pass from left to right: each interior knot is raised to multiplicity p
// on a window of p + 1 points, the insertions that the whole-curve
// refinement makes with the same ratios and the same blends (so the same
// bits), without moving the rest of the polygon for every knot.
// DegenerateInterval { a, b } for the first span of width at most 1e-9.
template <class Curve>
[[nodiscard]] std::expected<std::vector<typename Curve::Span>, NurbsError> extract_spans(
    Degree p, std::span<const typename Curve::Homogeneous> points, std::span<const double> knots) {
    using H = typename Curve::Homogeneous;
    using Span = typename Curve::Span;
    const std::size_t m = knots.size() - 1;
    std::vector<Span> spans;
    std::vector<H> window(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(p + 1));
    std::vector<H> next(p + 1);
    std::vector<double> alphas(p);
    std::size_t a = p;
    std::size_t b = p + 1;
    while (b < m) {
        const std::size_t first = b;
        while (b < m && knots[b + 1] == knots[b]) ++b;
        const std::size_t multiplicity = b - first + 1;
        const double start = knots[a];
        const double end = knots[b];
        if (std::fabs(end - start) <= tolerance::parameter)
            return std::unexpected(NurbsError::DegenerateInterval{start, end});
        if (multiplicity < p) {
            const double numerator = end - start;
            for (std::size_t j = p; j > multiplicity; --j) {
                const double width = knots[a + j] - start;
                alphas[j - multiplicity - 1] = width == 0.0 ? 0.0 : numerator / width;
            }
            const std::size_t r = p - multiplicity;
            for (std::size_t j = 1; j <= r; ++j) {
                const std::size_t save = r - j;
                const std::size_t s = multiplicity + j;
                for (std::size_t k = p; k >= s; --k) {
                    const double alpha = alphas[k - s];
                    window[k] = (1.0 - alpha) * window[k - 1] + alpha * window[k];
                }
                if (b < m) next[save] = window[p];
            }
        }
        spans.push_back(Span{window, p, start, end});
        if (b < m) {
            for (std::size_t i = p - multiplicity; i <= p; ++i) next[i] = points[b - p + i];
            std::swap(window, next);
            a = b;
            ++b;
        }
    }
    return spans;
}

// The spans of a clamped curve by whole-curve refinement: every interior
// knot raised to multiplicity p, then each span taken at its offset. Serves
// every knot vector, also those with idle points under long end runs.
template <class Curve>
[[nodiscard]] std::expected<std::vector<typename Curve::Span>, NurbsError> refined_spans(const Curve& clamped_curve,
                                                                                         Degree p, double lo,
                                                                                         double hi) {
    using H = typename Curve::Homogeneous;
    auto lists = lists_of(clamped_curve);
    const std::vector<double> interior = dim3::nurbs::distinct_interior_knots(lists.knots, lo, hi);
    // Room for every insertion at once, so that the refinement moves each
    // list once per knot instead of growing it.
    lists.points.reserve(lists.points.size() + interior.size() * p);
    lists.knots.reserve(lists.knots.size() + interior.size() * p);
    for (double u : interior) raise_multiplicity(p, lists, u, p);

    const std::vector<double> breaks = dim3::nurbs::span_breaks(lists.knots, lo, hi);
    std::vector<typename Curve::Span> spans;
    if (breaks.size() < 2) return spans;
    const std::vector<std::size_t> offsets = dim3::nurbs::span_offsets(lists.knots, p, breaks);
    spans.reserve(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const double a = breaks[i];
        const double b = breaks[i + 1];
        VOREL_CHECK(offsets[i] + p < lists.points.size(), "Bezier span runs past the control polygon");
        if (std::fabs(b - a) <= tolerance::parameter) return std::unexpected(NurbsError::DegenerateInterval{a, b});
        const auto begin = lists.points.begin() + static_cast<std::ptrdiff_t>(offsets[i]);
        spans.push_back({std::vector<H>(begin, begin + static_cast<std::ptrdiff_t>(p + 1)), p, a, b});
    }
    return spans;
}

// The Bezier spans between consecutive distinct knots of the domain, in
// parameter order. The curve is clamped first (a copy when it already is),
// each interior knot is raised to multiplicity p, and each span takes the
// p + 1 points of its own knot span (`span_offsets`): spans share their
// joint point where the end has multiplicity p, and points that act on no
// span (under a run of more than p + 1 equal knots) are passed over.
// DegenerateInterval { a, b } for a span of width at most 1e-9.
template <class Curve>
[[nodiscard]] std::expected<std::vector<typename Curve::Span>, NurbsError> bezier_spans(const Curve& curve) {
    auto clamped_curve = clamped(curve);
    if (!clamped_curve) return std::unexpected(clamped_curve.error());
    const Degree p = clamped_curve->degree();
    const auto [lo, hi] = clamped_curve->domain();
    if (p > 0 && has_simple_spans(clamped_curve->knots().values(), p)) {
        return extract_spans<Curve>(p, clamped_curve->control_points().points(), clamped_curve->knots().values());
    }
    return refined_spans<Curve>(*clamped_curve, p, lo, hi);
}

// The two curves on [lo, t] and [t, hi], sharing the point at t: t is raised
// to multiplicity p, the left curve keeps the points up to h - p and ends
// with p + 1 copies of t, the right one starts there. DegenerateInterval
// { lo, t } unless lo + 1e-9 < t < hi - 1e-9 (a NaN t included).
template <class Curve>
[[nodiscard]] std::expected<std::pair<Curve, Curve>, NurbsError> split_at(const Curve& curve, double t) {
    const auto [lo, hi] = curve.domain();
    if (!(t > lo + tolerance::parameter && t < hi - tolerance::parameter)) {
        return std::unexpected(NurbsError::DegenerateInterval{lo, t});
    }
    const Degree p = curve.degree();
    auto lists = lists_of(curve);
    raise_multiplicity(p, lists, t, p);

    const auto& points = lists.points;
    const auto& knots = lists.knots;
    const std::size_t n = points.size() - 1;
    const std::size_t h = KnotVector::find_span(knots, n, p, t);
    VOREL_CHECK(h >= p && h <= n, "control point index out of range");
    const auto at = [](const auto& list, std::size_t i) { return list.begin() + static_cast<std::ptrdiff_t>(i); };

    std::vector<double> left_knots(knots.begin(), at(knots, h + 1));
    left_knots.push_back(t);
    std::vector<double> right_knots(p + 1, t);
    right_knots.insert(right_knots.end(), at(knots, h + 1), knots.end());

    using Points = std::vector<typename Curve::Homogeneous>;
    auto left = curve_from_lists<Curve>(p, Points(points.begin(), at(points, h - p + 1)), std::move(left_knots));
    if (!left) return std::unexpected(left.error());
    auto right = curve_from_lists<Curve>(p, Points(at(points, h - p), points.end()), std::move(right_knots));
    if (!right) return std::unexpected(right.error());
    return std::pair<Curve, Curve>(std::move(*left), std::move(*right));
}

// A clamped curve that closes, or closes up to a translation (a parameter
// curve once around a periodic surface, its end one period from its start),
// restarted at the inner parameter t: the piece from t to the end followed
// by the piece from the start to t, that second piece moved along by the
// domain's width and translated by the end's offset from the start, so
// that the result runs from t once around to the image of t. The second
// piece's points are reweighted to the first piece's weight at the joint,
// the old closure, where the two share a control point and the curve keeps
// a knot of multiplicity p. Errors as for `split_at`.
template <class Curve>
[[nodiscard]] std::expected<Curve, NurbsError> restarted_at(const Curve& curve, double t) {
    using H = typename Curve::Homogeneous;
    auto halves = split_at(curve, t);
    if (!halves) return std::unexpected(halves.error());
    const auto [lo, hi] = curve.domain();
    const Degree p = curve.degree();
    auto joined = lists_of(halves->second);
    const auto before = lists_of(halves->first);
    const H& joint = joined.points.back();
    const auto offset = joint.cartesian() - before.points.front().cartesian();
    const double scale = joint.w / before.points.front().w;
    for (std::size_t i = 1; i < before.points.size(); ++i) {
        const H& point = before.points[i];
        joined.points.push_back(H::from_cartesian(point.cartesian() + offset, point.w * scale));
    }
    joined.knots.pop_back();
    for (std::size_t i = p + 1; i < before.knots.size(); ++i) joined.knots.push_back(before.knots[i] + (hi - lo));
    return curve_from_lists<Curve>(p, std::move(joined.points), std::move(joined.knots));
}

// The same point set traversed backwards over the same domain: the points
// in reverse order and every knot mirrored, k'[i] = lo + hi - k[len - 1 - i].
template <class Curve>
[[nodiscard]] Curve reversed(const Curve& curve) {
    const auto [lo, hi] = curve.domain();
    const double mirror = lo + hi;
    auto lists = lists_of(curve);
    std::ranges::reverse(lists.points);
    std::ranges::reverse(lists.knots);
    for (double& knot : lists.knots) knot = mirror - knot;

    auto polygon = Curve::Polygon::from_homogeneous(std::move(lists.points));
    VOREL_CHECK(polygon.has_value(), "reversing a non-empty control polygon remains non-empty");
    auto knots = KnotVector::create(std::move(lists.knots));
    VOREL_CHECK(knots.has_value(), "reversing a valid knot vector remains valid");
    auto result = Curve::create(curve.degree(), std::move(*polygon), std::move(*knots));
    VOREL_CHECK(result.has_value(), "reversing a curve keeps its knot count");
    return std::move(*result);
}

// The knot nearest to x among those within 1e-9 of it (the first in knot
// order on a tie), or x itself when no knot is that close.
[[nodiscard]] inline double snap_to_knot(std::span<const double> knots, double x) {
    double snapped = x;
    double nearest = std::numeric_limits<double>::infinity();
    for (double knot : knots) {
        const double distance = std::fabs(knot - x);
        if (distance <= tolerance::parameter && distance < nearest) {
            snapped = knot;
            nearest = distance;
        }
    }
    return snapped;
}

// The curve between a and b, reversed when b < a (through the curve's own
// `reversed` and `split_at`, so a type's extra data follows its rules). An
// end within 1e-9 of a domain end cuts nothing there; an end within 1e-9 of
// a knot cuts exactly at the knot. DegenerateInterval when the ends are at
// most 1e-9 apart (before or after snapping); ParameterOutOfRange { u, lo,
// hi } for the first end more than 1e-9 outside the domain (a NaN end
// counts as outside).
template <class Curve>
[[nodiscard]] std::expected<Curve, NurbsError> trimmed(const Curve& curve, double a, double b) {
    if (std::fabs(b - a) <= tolerance::parameter) return std::unexpected(NurbsError::DegenerateInterval{a, b});
    if (b < a) {
        auto forward = trimmed(curve, b, a);
        if (!forward) return std::unexpected(forward.error());
        return forward->reversed();
    }
    const auto [lo, hi] = curve.domain();
    if (!(a >= lo - tolerance::parameter)) return std::unexpected(NurbsError::ParameterOutOfRange{a, lo, hi});
    if (!(b <= hi + tolerance::parameter)) return std::unexpected(NurbsError::ParameterOutOfRange{b, lo, hi});

    const double start = snap_to_knot(curve.knots().values(), a);
    const double end = snap_to_knot(curve.knots().values(), b);
    if (std::fabs(end - start) <= tolerance::parameter) {
        return std::unexpected(NurbsError::DegenerateInterval{start, end});
    }

    Curve piece = curve;
    if (start > lo + tolerance::parameter) {
        auto halves = curve.split_at(start);
        if (!halves) return std::unexpected(halves.error());
        piece = std::move(halves->second);
    }
    if (end >= hi - tolerance::parameter) return piece;
    auto halves = piece.split_at(end);
    if (!halves) return std::unexpected(halves.error());
    return std::move(halves->first);
}

// The same curve with every knot mapped by k -> (k - lo) / (hi - lo), so that
// its domain becomes [0, 1] (knots outside the domain move along). Rebuilt
// through the checked constructors, without any data a curve type carries
// beyond its lists: UnsortedKnots when the mapped knots decrease somewhere,
// KnotCountMismatch when the counts disagree; a valid curve with lo < hi
// meets neither.
template <class Curve>
[[nodiscard]] std::expected<Curve, NurbsError> with_unit_domain(const Curve& curve) {
    const auto [lo, hi] = curve.domain();
    const double width = hi - lo;
    auto lists = lists_of(curve);
    for (double& knot : lists.knots) knot = (knot - lo) / width;
    return curve_from_lists<Curve>(curve.degree(), std::move(lists.points), std::move(lists.knots));
}

}  // namespace vorel::geometry::nurbs
