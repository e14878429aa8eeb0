#include "geometry/dim3/nurbs/make_compatible.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/nurbs/curve_operations.h"
#include "geometry/nurbs/degree_elevation.h"
#include "geometry/nurbs/knot_refinement.h"
#include "geometry/tolerance.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::nurbs {

namespace {

namespace curve = geometry::nurbs;

// The curve clamped and mapped onto [0, 1]: every knot k becomes
// (k - a) / (b - a), so the domain ends become exactly 0 and 1. The width
// is tested before clamping, which could not insert the ends of an empty or
// inverted domain; clamping keeps the domain, so the test is the same.
std::expected<NurbsCurve, NurbsError> normalized(const NurbsCurve& input) {
    const auto [a, b] = input.domain();
    const double width = b - a;
    if (!(width > 0.0 && std::isfinite(width))) return std::unexpected(NurbsError::DegenerateInterval{a, b});
    auto clamped = input.clamped();
    if (!clamped) return std::unexpected(clamped.error());
    return curve::with_unit_domain(*clamped);
}

// The clamped curve raised to degree `target`, every distinct knot's
// multiplicity growing by the difference.
std::expected<NurbsCurve, NurbsError> elevated(const NurbsCurve& input, Degree target) {
    const Degree p = input.degree();
    if (p > target) return std::unexpected(NurbsError::DegreeReductionRefused{p, target});
    if (p == target) return input.clamped();
    auto lists = curve::elevate_degree(p, input.control_points().points(), input.knots().values(), target - p);
    return curve::curve_from_lists<NurbsCurve>(target, std::move(lists.points), std::move(lists.knots));
}

// The means of the clusters of all interior knots of all curves (each
// occurrence counted), ascending. A cluster holds the values within 1e-9
// of its first, smallest value; its mean sums them in ascending order.
std::vector<double> merged_knot_values(std::span<const NurbsCurve> curves) {
    std::vector<double> values;
    for (const NurbsCurve& c : curves) {
        const std::vector<double> inside = c.interior_knots();
        values.insert(values.end(), inside.begin(), inside.end());
    }
    std::ranges::sort(values, [](double x, double y) { return support::total_cmp(x, y) < 0; });

    std::vector<double> means;
    for (std::size_t begin = 0; begin < values.size();) {
        std::size_t end = begin + 1;
        while (end < values.size() && values[end] - values[begin] <= tolerance::parameter) ++end;
        double sum = 0.0;
        for (std::size_t i = begin; i < end; ++i) sum += values[i];
        means.push_back(sum / static_cast<double>(end - begin));
        begin = end;
    }
    return means;
}

// The first merged value within 1e-9 of x, or x itself when none is.
double snapped_knot(std::span<const double> merged, double x) {
    // The values more than 1e-9 below x form a prefix of the ascending list.
    const auto nearest = std::ranges::partition_point(merged,
                                                      [x](double m) { return m < x && x - m > tolerance::parameter; });
    if (nearest != merged.end() && std::fabs(*nearest - x) <= tolerance::parameter) return *nearest;
    return x;
}

// The curve with each knot strictly inside its domain replaced by its
// merged value; the control points stay.
std::expected<NurbsCurve, NurbsError> snapped(const NurbsCurve& input, std::span<const double> merged) {
    const auto [a, b] = input.domain();
    auto lists = curve::lists_of(input);
    for (double& knot : lists.knots) {
        if (a < knot && knot < b) knot = snapped_knot(merged, knot);
    }
    return curve::curve_from_lists<NurbsCurve>(input.degree(), std::move(lists.points), std::move(lists.knots));
}

// How many knots of the list equal each merged value exactly.
std::vector<std::size_t> merged_counts(std::span<const double> knots, std::span<const double> merged) {
    std::vector<std::size_t> counts(merged.size(), 0);
    for (double knot : knots) {
        const auto found = std::ranges::lower_bound(merged, knot);
        if (found != merged.end() && *found == knot) ++counts[static_cast<std::size_t>(found - merged.begin())];
    }
    return counts;
}

// The multiplicity every curve must reach for each merged value: the
// largest in any one curve, at most `cap`.
std::vector<std::size_t> target_multiplicities(std::span<const NurbsCurve> curves, std::span<const double> merged,
                                               Degree cap) {
    std::vector<std::size_t> targets(merged.size(), 0);
    for (const NurbsCurve& c : curves) {
        const std::vector<std::size_t> counts = merged_counts(c.knots().values(), merged);
        for (std::size_t i = 0; i < targets.size(); ++i) targets[i] = std::max(targets[i], counts[i]);
    }
    for (std::size_t& target : targets) target = std::min(target, cap);
    return targets;
}

// The curve with every merged value it lacks inserted up to its target, all
// in one refinement pass. ParameterOutOfRange { x, lo, hi } for a value not
// finite and strictly inside the domain.
std::expected<NurbsCurve, NurbsError> refined(const NurbsCurve& input, std::span<const double> merged,
                                              std::span<const std::size_t> targets) {
    const std::vector<std::size_t> counts = merged_counts(input.knots().values(), merged);
    std::vector<double> missing;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        if (targets[i] > counts[i]) missing.insert(missing.end(), targets[i] - counts[i], merged[i]);
    }
    if (missing.empty()) return input;
    const auto [a, b] = input.domain();
    for (double x : missing) {
        if (!(std::isfinite(x) && a < x && x < b)) return std::unexpected(NurbsError::ParameterOutOfRange{x, a, b});
    }
    auto lists = curve::refine_knots(input.degree(), input.control_points().points(), input.knots().values(),
                                     std::span<const double>(missing));
    return curve::curve_from_lists<NurbsCurve>(input.degree(), std::move(lists.points), std::move(lists.knots));
}

// Replaces each curve by `step` of it, in order; the first error ends the
// walk with the curves before it already replaced.
template <class Step>
std::expected<void, NurbsError> replace_each(std::span<NurbsCurve> curves, Step step) {
    for (NurbsCurve& c : curves) {
        auto next = step(std::as_const(c));
        if (!next) return std::unexpected(next.error());
        c = std::move(*next);
    }
    return {};
}

}  // namespace

std::expected<void, NurbsError> make_compatible(std::span<NurbsCurve> curves) {
    if (auto done = replace_each(curves, normalized); !done) return done;

    Degree degree = 0;
    for (const NurbsCurve& c : curves) degree = std::max(degree, c.degree());
    auto elevate = [degree](const NurbsCurve& c) { return elevated(c, degree); };
    if (auto done = replace_each(curves, elevate); !done) return done;

    const std::vector<double> merged = merged_knot_values(curves);
    if (merged.empty()) return {};
    auto snap = [&merged](const NurbsCurve& c) { return snapped(c, merged); };
    if (auto done = replace_each(curves, snap); !done) return done;

    const std::vector<std::size_t> targets = target_multiplicities(curves, merged, degree);
    auto refine = [&merged, &targets](const NurbsCurve& c) { return refined(c, merged, targets); };
    return replace_each(curves, refine);
}

}  // namespace vorel::geometry::dim3::nurbs
