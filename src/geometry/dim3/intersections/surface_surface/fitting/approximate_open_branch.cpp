#include "geometry/dim3/intersections/surface_surface/fitting/approximate_open_branch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "geometry/dim3/intersections/surface_surface/fitting/settle_on_surfaces.h"
#include "geometry/dim3/intersections/surface_surface/fitting/validate_fit.h"
#include "geometry/dim3/intersections/surface_surface/refit_with_denser_trace.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/nurbs/basis.h"
#include "geometry/tolerance.h"
#include "support/banded_lu.h"
#include "support/check.h"
#include "support/float_order.h"
#include "support/matrix.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

using geometry::nurbs::NurbsError;

// The control counts tried: from at most 8, doubling, to at most 256. Break
// knots may add more; the normal matrix is banded, so its cost grows
// linearly with the control count either way.
constexpr std::size_t first_control_count = 8;
constexpr std::size_t max_control_count = 256;
// A trace of more points than the last count, up to the densest a refit
// passes on, is interpolated when no count met the goal: a least-squares
// fit on even knots with nearly as many controls as points leaves knot
// spans without points where the trace steps shorten, and strays wildly
// there (or has no solution), while the trace itself is as dense as the
// refit made it to be followed.
constexpr std::size_t max_interpolated_points = max_refit_trace_points;
constexpr std::size_t max_fit_degree = 3;

// x, y, z, u_a, v_a, u_b, v_b of one trace point.
constexpr std::size_t coordinate_count = 7;
using Row = std::array<double, coordinate_count>;

// The knot lines of a surface along u and along v.
struct KnotLines {
    std::vector<FitBreak> u;
    std::vector<FitBreak> v;
};

std::vector<FitBreak> curve_breaks(const Curve& curve) {
    if (const auto* nurbs = curve.get_if<nurbs::NurbsCurve>()) return knot_breaks(nurbs->knots(), nurbs->degree());
    return {};
}

// Only NURBS data has knot lines: the surface's own, or those of the NURBS
// curve that a ruled surface or a surface of revolution sweeps along u.
KnotLines knot_lines(const Surface& surface) {
    if (const auto* nurbs = surface.get_if<nurbs::NurbsSurface>()) {
        return {knot_breaks(nurbs->knots_u(), nurbs->degree_u()), knot_breaks(nurbs->knots_v(), nurbs->degree_v())};
    }
    if (const auto* ruled = surface.get_if<RuledSurface>()) return {curve_breaks(ruled->curve), {}};
    if (const auto* revolution = surface.get_if<SurfaceOfRevolution>()) return {curve_breaks(revolution->curve), {}};
    return {};
}

// Appends a break knot of multiplicity degree - continuity where the trace
// crosses a knot line whose continuity is below the fit's degree.
void add_crossings(std::span<const FitBreak> lines, std::span<const Point2> uv, bool along_u,
                   std::span<const double> parameters, std::size_t degree, std::vector<FitBreak>& crossings) {
    for (const FitBreak& line : lines) {
        if (line.continuity >= degree) continue;
        const double b = line.value;
        for (std::size_t j = 1; j < uv.size(); ++j) {
            const double w0 = along_u ? uv[j - 1].x : uv[j - 1].y;
            const double w1 = along_u ? uv[j].x : uv[j].y;
            if ((w0 < b) != (w1 >= b)) continue;
            const double s = w1 == w0 ? 0.5 : support::clamp_keep_nan((b - w0) / (w1 - w0), 0.0, 1.0);
            const double t = parameters[j - 1] + s * (parameters[j] - parameters[j - 1]);
            crossings.push_back({t, degree - line.continuity});
        }
    }
}

Row row_of(const Point3& p, const Point2& a, const Point2& b) { return {p.x, p.y, p.z, a.x, a.y, b.x, b.y}; }

// Least squares with fixed ends on the given knot vector: the first and
// last control points are the first and last trace points, the others solve
// the normal equations of all seven coordinates at once.
std::expected<SynchronizedNurbsFit, NurbsError> least_squares_fit(std::span<const Point3> points,
                                                                  std::span<const Point2> uv_a,
                                                                  std::span<const Point2> uv_b,
                                                                  std::span<const double> parameters,
                                                                  const nurbs::KnotVector& knots, std::size_t degree) {
    const std::size_t n = points.size();
    const std::size_t control_count = knots.size() - degree - 1;
    VOREL_CHECK(control_count >= 2, "an open fit has at least its two end control points");
    const std::size_t inner = control_count - 2;
    const Row first = row_of(points.front(), uv_a.front(), uv_b.front());
    const Row last = row_of(points.back(), uv_a.back(), uv_b.back());

    // Basis functions i and j share a span only when |i - j| <= degree: the
    // normal matrix is a band of that half-width.
    support::BandMatrix normal(inner, degree, degree);
    support::Matrix rhs(inner, coordinate_count);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = parameters[k];
        const std::size_t span = nurbs::KnotVector::find_span(knots.values(), control_count - 1, degree, t);
        const auto basis = geometry::nurbs::basis_functions(span, degree, knots.values(), t);
        Row r = row_of(points[k], uv_a[k], uv_b[k]);
        for (std::size_t j = 0; j <= degree; ++j) {
            const std::size_t index = span - degree + j;
            const Row* fixed = index == 0 ? &first : (index == control_count - 1 ? &last : nullptr);
            if (fixed == nullptr) continue;
            for (std::size_t d = 0; d < coordinate_count; ++d) r[d] -= basis[j] * (*fixed)[d];
        }
        for (std::size_t j = 0; j <= degree; ++j) {
            const std::size_t index = span - degree + j;
            if (index == 0 || index == control_count - 1) continue;
            for (std::size_t i = 0; i <= degree; ++i) {
                const std::size_t other = span - degree + i;
                if (other == 0 || other == control_count - 1) continue;
                normal.set(index - 1, other - 1, normal(index - 1, other - 1) + basis[j] * basis[i]);
            }
            for (std::size_t d = 0; d < coordinate_count; ++d) rhs(index - 1, d) += basis[j] * r[d];
        }
    }
    if (inner > 0) {
        const auto factors = support::factor_banded_lu(std::move(normal));
        if (!factors) return std::unexpected(NurbsError::SingularInterpolationSystem{});
        std::vector<double> column(inner);
        for (std::size_t d = 0; d < coordinate_count; ++d) {
            for (std::size_t i = 0; i < inner; ++i) column[i] = rhs(i, d);
            factors->solve(column, column);
            for (std::size_t i = 0; i < inner; ++i) rhs(i, d) = column[i];
        }
    }

    std::vector<Point3> curve_points;
    std::vector<Point2> points_a;
    std::vector<Point2> points_b;
    const auto push = [&](const Row& row) {
        curve_points.push_back({row[0], row[1], row[2]});
        points_a.push_back({row[3], row[4]});
        points_b.push_back({row[5], row[6]});
    };
    push(first);
    for (std::size_t i = 0; i < inner; ++i) {
        Row row{};
        for (std::size_t d = 0; d < coordinate_count; ++d) row[d] = rhs(i, d);
        push(row);
    }
    push(last);
    const std::vector<double> weights(control_count, 1.0);
    auto polygon = nurbs::ControlPolygon::from_cartesian(std::move(curve_points), weights);
    if (!polygon) return std::unexpected(polygon.error());
    auto polygon_a = nurbs::ControlPolygon2::from_cartesian(std::move(points_a), weights);
    if (!polygon_a) return std::unexpected(polygon_a.error());
    auto polygon_b = nurbs::ControlPolygon2::from_cartesian(std::move(points_b), weights);
    if (!polygon_b) return std::unexpected(polygon_b.error());
    auto curve = nurbs::NurbsCurve::create(degree, std::move(*polygon), knots);
    if (!curve) return std::unexpected(curve.error());
    auto pcurve_a = dim2::NurbsCurve2::create(degree, std::move(*polygon_a), knots);
    if (!pcurve_a) return std::unexpected(pcurve_a.error());
    auto pcurve_b = dim2::NurbsCurve2::create(degree, std::move(*polygon_b), knots);
    if (!pcurve_b) return std::unexpected(pcurve_b.error());
    return SynchronizedNurbsFit{std::move(*curve), std::move(*pcurve_a), std::move(*pcurve_b)};
}

// Interpolation through every point, when the control count reaches the
// point count and no knot line asks for a break.
std::expected<SynchronizedNurbsFit, NurbsError> interpolating_fit(std::span<const Point3> points,
                                                                  std::span<const Point2> uv_a,
                                                                  std::span<const Point2> uv_b,
                                                                  std::span<const double> parameters) {
    auto curve = nurbs::NurbsCurve::interpolate_with_parameters(points, parameters);
    if (!curve) return std::unexpected(curve.error());
    auto pcurve_a = dim2::NurbsCurve2::interpolate_with_parameters(uv_a, parameters);
    if (!pcurve_a) return std::unexpected(pcurve_a.error());
    auto pcurve_b = dim2::NurbsCurve2::interpolate_with_parameters(uv_b, parameters);
    if (!pcurve_b) return std::unexpected(pcurve_b.error());
    return SynchronizedNurbsFit{std::move(*curve), std::move(*pcurve_a), std::move(*pcurve_b)};
}

// The number of parameters strictly between a and b.
std::size_t parameters_between(std::span<const double> parameters, double a, double b) {
    const auto from = std::ranges::upper_bound(parameters, a);
    const auto to = std::ranges::lower_bound(parameters, b);
    return to > from ? static_cast<std::size_t>(to - from) : 0;
}

// The sorted breaks with every span between kept break knots (and the ends
// 0 and 1) holding at least degree + 1 parameters strictly inside: a break
// closer than that to the one kept before it is dropped, and then the last
// ones while the span up to 1 holds too few. Every span then has data for
// the basis functions it carries, so the least-squares system meets the
// Schoenberg-Whitney condition however dense the knot lines of a surface
// are (a faceted degree-1 surface has a C0 line at every facet).
std::vector<FitBreak> with_filled_spans(const std::vector<FitBreak>& breaks, std::span<const double> parameters,
                                        std::size_t degree) {
    std::vector<FitBreak> kept;
    double previous = 0.0;
    for (const FitBreak& b : breaks) {
        if (parameters_between(parameters, previous, b.value) < degree + 1) continue;
        kept.push_back(b);
        previous = b.value;
    }
    while (!kept.empty() && parameters_between(parameters, kept.back().value, 1.0) < degree + 1) kept.pop_back();
    return kept;
}

}  // namespace

std::vector<FitBreak> merge_breaks(std::vector<FitBreak> breaks, std::span<const double> parameters, std::size_t degree,
                                   std::size_t point_count) {
    double gap = std::numeric_limits<double>::min();
    for (std::size_t i = 1; i < parameters.size(); ++i) gap = std::max(gap, parameters[i] - parameters[i - 1]);
    std::erase_if(breaks, [gap](const FitBreak& b) { return !(gap < b.value && b.value < 1.0 - gap); });
    std::ranges::stable_sort(breaks, [](const FitBreak& a, const FitBreak& b) {
        return support::total_cmp(a.value, b.value) < 0;
    });
    std::vector<FitBreak> merged;
    for (const FitBreak& b : breaks) {
        if (!merged.empty() && b.value - merged.back().value <= gap) {
            merged.back().continuity = std::max(merged.back().continuity, b.continuity);
        } else {
            merged.push_back(b);
        }
    }
    merged = with_filled_spans(merged, parameters, degree);
    std::size_t multiplicities = 0;
    for (const FitBreak& b : merged) multiplicities += b.continuity;
    while (!merged.empty() && multiplicities + degree + 1 > point_count) {
        multiplicities -= merged.back().continuity;
        merged.pop_back();
    }
    return merged;
}

nurbs::KnotVector open_fit_knots(std::span<const FitBreak> breaks, std::size_t control_count, std::size_t degree) {
    std::size_t multiplicities = 0;
    for (const FitBreak& b : breaks) multiplicities += b.continuity;
    const std::size_t fixed = degree + 1 + multiplicities;
    const std::size_t free = control_count > fixed ? control_count - fixed : 0;

    std::vector<double> knots(degree + 1, 0.0);
    std::size_t placed = 0;
    for (std::size_t j = 0; j <= breaks.size(); ++j) {
        const double from = j == 0 ? 0.0 : breaks[j - 1].value;
        const double to = j == breaks.size() ? 1.0 : breaks[j].value;
        std::size_t cumulative = free;
        if (j < breaks.size()) {
            const auto rounded = support::saturating_cast<std::size_t>(std::round(to * static_cast<double>(free)));
            cumulative = std::clamp(rounded, placed, free);
        }
        const std::size_t count = cumulative - placed;
        for (std::size_t i = 1; i <= count; ++i) {
            knots.push_back(from + static_cast<double>(i) * (to - from) / static_cast<double>(count + 1));
        }
        if (j < breaks.size()) knots.insert(knots.end(), breaks[j].continuity, to);
        placed = cumulative;
    }
    knots.insert(knots.end(), degree + 1, 1.0);
    VOREL_CHECK(std::ranges::is_sorted(knots), "knots are built in non-decreasing order");
    return nurbs::KnotVector::unchecked(std::move(knots));
}

nurbs::KnotVector averaged_fit_knots(std::span<const FitBreak> breaks, std::size_t control_count, std::size_t degree,
                                     std::span<const double> parameters) {
    std::size_t multiplicities = 0;
    for (const FitBreak& b : breaks) multiplicities += b.continuity;
    const std::size_t fixed = degree + 1 + multiplicities;
    const std::size_t free = control_count > fixed ? control_count - fixed : 0;
    const std::size_t inside_all = parameters_between(parameters, 0.0, 1.0);

    std::vector<double> knots(degree + 1, 0.0);
    std::size_t placed = 0;
    std::size_t seen = 0;
    for (std::size_t j = 0; j <= breaks.size(); ++j) {
        const double from = j == 0 ? 0.0 : breaks[j - 1].value;
        const double to = j == breaks.size() ? 1.0 : breaks[j].value;
        // The segment's parameters with its two ends.
        std::vector<double> segment{from};
        for (const double t : parameters) {
            if (from < t && t < to) segment.push_back(t);
        }
        segment.push_back(to);
        const std::size_t inside = segment.size() - 2;
        seen += inside;
        std::size_t cumulative = free;
        if (j < breaks.size() && inside_all > 0) {
            const auto share = static_cast<double>(seen) / static_cast<double>(inside_all);
            const auto rounded = support::saturating_cast<std::size_t>(std::round(share * static_cast<double>(free)));
            cumulative = std::clamp(rounded, placed, free);
        }
        const std::size_t count = std::min(cumulative - placed, inside > 0 ? inside - 1 : 0);
        // Knot i of count at the fraction i (m + 1) / (count + 1) of the m + 1
        // steps from one segment end to the other. A knot within the
        // parameter tolerance of the knot before it is left out: a trace
        // point settled on a surface's knot line lies a rounding past the
        // break interpolated there, a knot between them would be that close
        // to the break, and a span that narrow has no Bezier piece.
        const double step = static_cast<double>(segment.size()) / static_cast<double>(count + 1);
        for (std::size_t i = 1; i <= count; ++i) {
            const double at = static_cast<double>(i) * step;
            const auto k = std::min(static_cast<std::size_t>(at), segment.size() - 1);
            const double alpha = at - static_cast<double>(k);
            const double knot = (1.0 - alpha) * segment[k - 1] + alpha * segment[k];
            if (knot - knots.back() > tolerance::parameter) knots.push_back(knot);
        }
        if (j < breaks.size()) knots.insert(knots.end(), breaks[j].continuity, to);
        placed = cumulative;
    }
    knots.insert(knots.end(), degree + 1, 1.0);
    VOREL_CHECK(std::ranges::is_sorted(knots), "averaged knots are built in non-decreasing order");
    return nurbs::KnotVector::unchecked(std::move(knots));
}

std::expected<SynchronizedNurbsFit, NurbsError> approximate_open_branch(
    const Surface& surface_a, const Surface& surface_b, std::span<const Point3> points, std::span<const Point2> uv_a,
    std::span<const Point2> uv_b, std::span<const TraceState> trace, std::span<const double> parameters,
    double fit_tolerance, double simplification_tolerance) {
    const std::size_t n = points.size();
    VOREL_CHECK(n >= 2 && uv_a.size() == n && uv_b.size() == n && parameters.size() == n,
                "an open branch is fitted to at least two points with their parameters");
    const std::size_t most = std::min(n, max_control_count);
    const std::size_t degree = std::min(max_fit_degree, std::max<std::size_t>(most - 1, 1));
    const double stop = std::fmin(fit_tolerance, simplification_tolerance);

    std::vector<FitBreak> crossings;
    const KnotLines lines_a = knot_lines(surface_a);
    add_crossings(lines_a.u, uv_a, true, parameters, degree, crossings);
    add_crossings(lines_a.v, uv_a, false, parameters, degree, crossings);
    const KnotLines lines_b = knot_lines(surface_b);
    add_crossings(lines_b.u, uv_b, true, parameters, degree, crossings);
    add_crossings(lines_b.v, uv_b, false, parameters, degree, crossings);
    const std::vector<FitBreak> breaks = merge_breaks(std::move(crossings), parameters, degree, n);

    std::optional<SynchronizedNurbsFit> best;
    double best_deviation = std::numeric_limits<double>::infinity();
    std::optional<NurbsError> failure;
    std::size_t control_count = std::min(n, first_control_count);
    while (true) {
        auto fit = control_count == n && breaks.empty()
                       ? interpolating_fit(points, uv_a, uv_b, parameters)
                       : least_squares_fit(points, uv_a, uv_b, parameters,
                                           open_fit_knots(breaks, control_count, degree), degree);
        // Even knots with nearly as many controls as points can leave a
        // span without points where the trace's steps vary, and then the
        // system has no solution: that count is passed over, and the next
        // (or the fits already made) answer.
        double deviation = std::numeric_limits<double>::infinity();
        if (fit) {
            deviation = validate_fit(surface_a, surface_b, TrimmedCurve{Curve{fit->curve}, Interval{{0.0}, {1.0}}},
                                     dim2::TrimmedCurve2::whole(fit->pcurve_a),
                                     dim2::TrimmedCurve2::whole(fit->pcurve_b), trace, parameters);
            if (!best || deviation < best_deviation) {
                best = std::move(*fit);
                best_deviation = deviation;
            }
        } else if (!failure) {
            failure = std::move(fit.error());
        }
        if (control_count == most || deviation <= stop) break;
        control_count = std::min(2 * control_count, most);
    }
    // Even knots leave spans without points where the trace's steps
    // shorten, and the fit strays there as the count grows: while no fit
    // would be accepted, the counts are tried again with the knots placed
    // among the parameters. A fit already within the simplification
    // tolerance is kept as it is. Sections of two smooth closed forms are
    // settled and followed exactly instead; a trace of theirs that reaches
    // here (graded steps through a near touch) is fitted in pieces by its
    // caller while no fit is accepted.
    const bool on_nurbs_form = !has_smooth_closed_form(surface_a) || !has_smooth_closed_form(surface_b);
    for (control_count = std::min(n, first_control_count);
         on_nurbs_form && best_deviation > simplification_tolerance && most > degree + 1;
         control_count = std::min(2 * control_count, most)) {
        auto fit = least_squares_fit(points, uv_a, uv_b, parameters,
                                     averaged_fit_knots(breaks, control_count, degree, parameters), degree);
        if (fit) {
            const double deviation = validate_fit(surface_a, surface_b,
                                                  TrimmedCurve{Curve{fit->curve}, Interval{{0.0}, {1.0}}},
                                                  dim2::TrimmedCurve2::whole(fit->pcurve_a),
                                                  dim2::TrimmedCurve2::whole(fit->pcurve_b), trace, parameters);
            if (!best || deviation < best_deviation) {
                best = std::move(*fit);
                best_deviation = deviation;
            }
        }
        if (control_count == most) break;
    }
    if (!best) return std::unexpected(std::move(*failure));
    if (best_deviation > stop && n > most && n <= max_interpolated_points && breaks.empty()) {
        if (auto through_all = interpolating_fit(points, uv_a, uv_b, parameters)) {
            const double deviation = validate_fit(surface_a, surface_b,
                                                  TrimmedCurve{Curve{through_all->curve}, Interval{{0.0}, {1.0}}},
                                                  dim2::TrimmedCurve2::whole(through_all->pcurve_a),
                                                  dim2::TrimmedCurve2::whole(through_all->pcurve_b), trace, parameters);
            if (deviation < best_deviation) best = std::move(*through_all);
        }
    }
    return std::move(*best);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
