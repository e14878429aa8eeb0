#include "geometry/dim3/intersections/surface_surface/section_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim2/axis2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/intersections/analytic/plane_pcurve.h"
#include "geometry/dim3/intersections/surface_surface/section_hermite_pcurve.h"
#include "geometry/dim3/surface_periodicity.h"
#include "geometry/tolerance.h"
#include "support/check.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// Intervals of the deviation measure: 133 samples s = j/132 and s = 1.
constexpr int deviation_intervals = 132;
// Samples of the first fit, evenly spread.
constexpr std::size_t first_fit_samples = 33;
// Refits after the first, each halving the sample intervals where the fit
// strays, and the most samples a fit may take: a section passing near a
// pole of a sphere turns fast in u there and needs intervals down to a
// few thousandths of the even first spacing.
constexpr int refit_passes = 12;
constexpr std::size_t max_fit_samples = 2049;
// Neighbouring sample intervals differ at most this much in length, so that
// the cubic through them does not ring where the spacing changes.
constexpr double grading_ratio = 2.0;
// Refits go on while the deviation exceeds this fraction of the
// simplification budget, which leaves the rest of the budget to later steps
// (and keeps sections consistent with their neighbours' exact forms to a
// fraction of it); the fit is still accepted against the whole budget.
constexpr double fit_goal = 0.1;
// The fraction of the range between the end on a collapsed row and the
// nearer of the two points from which the u of the way into the row is
// extrapolated: far enough from the row's point for their u to carry the
// coordinates' accuracy, near enough for the second-order error of the
// straight extrapolation to stay near 1e-10.
constexpr double row_step = 1e-5;
// A point this close to the axis (relative to its coordinates' size) lies
// on a collapsed row up to their rounding. Farther off, within the
// tolerance of the row, a curve passes the row's point and its u turns
// round it as the samples show.
constexpr double on_row_rounding = 1e-12;
// Whole periods a rounded jump can still be off by.
constexpr int settling_steps = 2;

// The straight (u, v) line from `from` to `to` over [0, 1], with the
// direction (1, 0) and scale 0 when the ends are within 1e-9.
dim2::TrimmedCurve2 uv_line(const Point2& from, const Point2& to) {
    const Vector2 d = to - from;
    const double length = d.length();
    dim2::Line2 line{from, {1.0, 0.0}, 0.0};
    if (length > tolerance::length) line = {from, d / length, length};
    return {line, Interval{{0.0}, {1.0}}};
}

// `u` moved by whole periods to within half a period of `previous`, keeping
// `shift` (the total move so far) up to date. The bulk of the move is made
// at once in doubles; the loops that settle the strict half-period bounds
// then take a step or two, and are bounded, since a period below the
// rounding of u would never move it. Values that are not finite, and a
// period that is not finite and positive, are left alone.
double continued_u(double u, double previous, double period, double& shift) {
    double h = u + shift;
    if (!std::isfinite(h) || !std::isfinite(previous) || !is_usable_period(period)) return h;
    const double jump = std::round((h - previous) / period) * period;
    if (!std::isfinite(jump)) return h;
    h -= jump;
    shift -= jump;
    for (int step = 0; step < settling_steps && h - previous > period / 2.0; ++step) {
        h -= period;
        shift -= period;
    }
    for (int step = 0; step < settling_steps && previous - h > period / 2.0; ++step) {
        h += period;
        shift += period;
    }
    return h;
}

// Whether both ends of the (u, v) line lie within the surface's ranges in
// the directions that do not wrap, to the parameter tolerance. A chord
// along a ball's meridian extended past a pole still follows the section in
// space (v past the pole names the meridian half a turn round), but leaves
// the chart the ball's faces are bounded in.
bool keeps_to_domain(const dim2::TrimmedCurve2& line, const Surface& surface) {
    const SurfaceDomain domain = surface.domain();
    const SurfacePeriodicity periodicity = surface.periodicity();
    const auto within = [](const Interval& range, double x) {
        return range.min() - tolerance::parameter <= x && x <= range.max() + tolerance::parameter;
    };
    for (const double s : {0.0, 1.0}) {
        const Point2 uv = line.point_at(s);
        if (!periodicity.period_u() && !within(domain.u, uv.x)) return false;
        if (!periodicity.period_v() && !within(domain.v, uv.y)) return false;
    }
    return true;
}

const Frame* plane_frame(const Surface& surface) {
    const Plane* plane = surface.get_if<Plane>();
    return plane != nullptr ? &plane->frame : nullptr;
}

}  // namespace

std::expected<SectionTrace, NurbsError> SectionTrace::build(const Curve& curve, const Surface& surface, double start,
                                                            double end, double tolerance) {
    SectionTrace trace(curve, surface, Interval{{start}, {end}}, surface.periodicity().period_u(),
                       surface.periodicity().period_v());
    trace.fractions_.reserve(sample_count);
    trace.uvs_.reserve(sample_count);
    auto first = surface.param_at(trace.curve_point_at(0.0));
    if (!first) return std::unexpected(first.error());
    if (trace.is_on_row(*first)) first->x = trace.u_into_row(0.0).value_or(first->x);
    trace.fractions_.push_back(0.0);
    trace.uvs_.push_back(*first);
    double shift = 0.0;
    for (std::size_t k = 1; k < sample_count; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(sample_count - 1);
        if (auto sampled = trace.sample_up_to(f, shift, tolerance, 0); !sampled) {
            return std::unexpected(sampled.error());
        }
    }

    if (trace.v_period_) {
        for (std::size_t k = 1; k < trace.uvs_.size(); ++k) {
            double shift = 0.0;
            trace.uvs_[k].y = continued_u(trace.uvs_[k].y, trace.uvs_[k - 1].y, *trace.v_period_, shift);
        }
    }

    if (const Frame* plane = plane_frame(surface)) {
        trace.pcurve_ = analytic::plane_pcurve(*plane, curve, start, end, tolerance);
    } else {
        dim2::TrimmedCurve2 line = uv_line(trace.uvs_.front(), trace.uvs_.back());
        if (!trace.strays_beyond(line, 0.0, 1.0, tolerance)) trace.pcurve_ = std::move(line);
    }
    return trace;
}

std::expected<void, NurbsError> SectionTrace::sample_up_to(double f, double& shift, double tolerance, int halvings) {
    auto uv = surface_.param_at(curve_point_at(f));
    if (!uv) return std::unexpected(uv.error());
    if (f == 1.0 && is_on_row(*uv)) uv->x = u_into_row(1.0).value_or(uv->x);
    if (u_period_) {
        const double previous = uvs_.back().x;
        double moved = shift;
        const double u = continued_u(uv->x, previous, *u_period_, moved);
        const double before = fractions_.back();
        const double middle = 0.5 * (before + f);
        const bool turns_fast = is_usable_period(*u_period_) && std::fabs(u - previous) > 0.25 * *u_period_;
        // A stretch within the tolerance passes through the row's point as
        // far as the model can tell: no halving follows its turn further.
        if (turns_fast && halvings < max_turn_halvings && before < middle && middle < f &&
            distance(curve_point_at(before), curve_point_at(f)) > tolerance) {
            if (auto sampled = sample_up_to(middle, shift, tolerance, halvings + 1); !sampled) return sampled;
            return sample_up_to(f, shift, tolerance, halvings + 1);
        }
        uv->x = u;
        shift = moved;
    }
    fractions_.push_back(f);
    uvs_.push_back(*uv);
    return {};
}

bool SectionTrace::is_on_row(const Point2& uv) const {
    if (!u_period_ || !surface_.is_degenerate_at(uv.x, uv.y)) return false;
    const Point3 p = surface_.point_at(uv.x, uv.y);
    const Point3 across = surface_.point_at(uv.x + 0.5 * *u_period_, uv.y);
    return 0.5 * distance(p, across) <= on_row_rounding * std::max(1.0, p.to_vector().length());
}

std::optional<double> SectionTrace::u_into_row(double f) const {
    const double inward = f == 0.0 ? row_step : -row_step;
    const auto near = surface_.param_at(curve_point_at(f + inward));
    const auto far = surface_.param_at(curve_point_at(f + 2.0 * inward));
    if (!near || !far || surface_.is_degenerate_at(near->x, near->y)) return std::nullopt;
    double shift = 0.0;
    const double far_u = u_period_ ? continued_u(far->x, near->x, *u_period_, shift) : far->x;
    return 2.0 * near->x - far_u;
}

bool SectionTrace::is_end_on_row(double f) const {
    if (!u_period_) return false;
    const auto uv = surface_.param_at(curve_point_at(f));
    return uv && surface_.is_degenerate_at(uv->x, uv->y);
}

std::expected<Point2, NurbsError> SectionTrace::end_uv(double f, double toward) const {
    auto uv = uv_at(f);
    if (!uv || !is_end_on_row(f)) return uv;
    // The way in, straight from two points inside the part (period-matched
    // to the trace), as `u_into_row` takes it at the ends of the whole range.
    const double step = row_step * (toward - f);
    const auto near = uv_at(f + step);
    const auto far = uv_at(f + 2.0 * step);
    if (!near || !far || is_end_on_row(f + step)) return uv;
    uv->x = 2.0 * near->x - far->x;
    const Point3 end = curve_point_at(f);
    double nearest = infinity;
    for (const double row : surface_.degenerate_rows(dim2::Axis2::V)) {
        const double gap = distance(surface_.point_at(uv->x, row), end);
        if (gap < nearest) {
            nearest = gap;
            uv->y = row;
        }
    }
    return uv;
}

Point3 SectionTrace::curve_point_at(double f) const { return curve_.point_at(interval_.at(NormalizedParam{f}).value); }

double SectionTrace::trace_at(double f, std::size_t axis) const {
    const auto coordinate = [axis](const Point2& uv) { return axis == 0 ? uv.x : uv.y; };
    const auto after = std::upper_bound(fractions_.begin(), fractions_.end(), f,
                                        [](double a, double b) { return support::total_cmp(a, b) < 0; });
    if (after == fractions_.begin()) return coordinate(uvs_.front());
    const auto k = static_cast<std::size_t>(after - fractions_.begin());
    // An exact hit, or f beyond the last sample.
    if (support::total_cmp(fractions_[k - 1], f) == 0 || k == fractions_.size()) return coordinate(uvs_[k - 1]);
    const double width = fractions_[k] - fractions_[k - 1];
    const double w = std::fabs(width) <= std::numeric_limits<double>::epsilon() ? 0.0 : (f - fractions_[k - 1]) / width;
    return coordinate(uvs_[k - 1]) + (coordinate(uvs_[k]) - coordinate(uvs_[k - 1])) * w;
}

std::expected<Point2, NurbsError> SectionTrace::uv_at(double f) const {
    auto uv = surface_.param_at(curve_point_at(f));
    if (!uv) return uv;
    // On a collapsed row every u names the point: the trace's u keeps the
    // pcurve continuous through it.
    if (is_on_row(*uv)) {
        uv->x = trace_at(f, 0);
        return uv;
    }
    const auto move_next_to_trace = [&](double& coordinate, const std::optional<double>& period, std::size_t axis) {
        if (!period || !is_usable_period(*period)) return;
        const double periods = std::round((trace_at(f, axis) - coordinate) / *period);
        if (std::isfinite(periods)) coordinate += periods * *period;
    };
    move_next_to_trace(uv->x, u_period_, 0);
    move_next_to_trace(uv->y, v_period_, 1);
    return uv;
}

double SectionTrace::deviation(const dim2::TrimmedCurve2& pcurve, double from, double to) const {
    double largest = 0.0;
    for (int j = 0; j <= deviation_intervals; ++j) {
        const double s = j == deviation_intervals ? 1.0 : static_cast<double>(j) / deviation_intervals;
        const Point2 uv = pcurve.point_at(s);
        const double d = distance(surface_.point_at(uv.x, uv.y), curve_point_at(from + (to - from) * s));
        if (!std::isfinite(d)) return infinity;
        largest = std::max(largest, d);
    }
    return largest;
}

bool SectionTrace::strays_beyond(const dim2::TrimmedCurve2& pcurve, double from, double to, double limit) const {
    for (int j = 0; j <= deviation_intervals; ++j) {
        const double s = j == deviation_intervals ? 1.0 : static_cast<double>(j) / deviation_intervals;
        const Point2 uv = pcurve.point_at(s);
        const double d = distance(surface_.point_at(uv.x, uv.y), curve_point_at(from + (to - from) * s));
        // A distance that is not finite counts as +infinity, as there.
        if (!std::isfinite(d)) return !(infinity <= limit);
        if (!(d <= limit)) return true;
    }
    return false;
}

std::expected<SectionPcurve, NurbsError> SectionTrace::pcurve_over(const IntersectionOptions& options, double from,
                                                                   double to, std::size_t fit_degree) const {
    std::expected<SectionPcurve, NurbsError> made = [&]() -> std::expected<SectionPcurve, NurbsError> {
        if (pcurve_) {
            if (from <= options.step_tolerance && to >= 1.0 - options.step_tolerance)
                return SectionPcurve{*pcurve_, {}};
            const Interval whole = pcurve_->interval;
            const Interval part{whole.at(NormalizedParam{from}), whole.at(NormalizedParam{to})};
            return SectionPcurve{{pcurve_->curve, part}, {}};
        }
        if (const Frame* plane = plane_frame(surface_)) {
            const double a = interval_.at(NormalizedParam{from}).value;
            const double b = interval_.at(NormalizedParam{to}).value;
            if (auto exact = analytic::plane_pcurve(*plane, curve_, a, b, options.linear_tolerance)) {
                return SectionPcurve{std::move(*exact), {}};
            }
            return fitted_pcurve(options, from, to, fit_degree);
        }
        const auto q1 = uv_at(from + 0.25 * (to - from));
        const auto q3 = uv_at(from + 0.75 * (to - from));
        if (q1 && q3) {
            // The chord through the quarter points, extended to the ends.
            const Vector2 half = (*q3 - *q1) / 2.0;
            dim2::TrimmedCurve2 line = uv_line(*q1 - half, *q3 + half);
            if (keeps_to_domain(line, surface_) && !strays_beyond(line, from, to, options.linear_tolerance)) {
                return SectionPcurve{std::move(line), {}};
            }
        }
        return fitted_pcurve(options, from, to, fit_degree);
    }();
    if (!made) return made;
    auto shifted = analytic::shifted_into_period(std::move(made->pcurve), u_period_);
    if (!shifted) return std::unexpected(shifted.error());
    return SectionPcurve{std::move(*shifted), made->deviation};
}

std::vector<double> SectionTrace::interval_errors(const dim2::TrimmedCurve2& pcurve, std::span<const double> fractions,
                                                  double from, double to) const {
    // The pcurve's normalised parameter is the fraction within [from, to].
    const auto error_at = [&](double s) {
        const Point2 uv = pcurve.point_at(s);
        const double d = distance(surface_.point_at(uv.x, uv.y), curve_point_at(from + (to - from) * s));
        return std::isfinite(d) ? d : infinity;
    };
    std::vector<double> errors;
    errors.reserve(fractions.size() - 1);
    for (std::size_t i = 0; i + 1 < fractions.size(); ++i) {
        errors.push_back(error_at(0.5 * (fractions[i] + fractions[i + 1])));
    }
    // The even samples of `deviation`, each charged to its interval, catch
    // what the midpoints miss.
    for (int j = 0; j <= deviation_intervals; ++j) {
        const double s = j == deviation_intervals ? 1.0 : static_cast<double>(j) / deviation_intervals;
        const auto after = std::upper_bound(fractions.begin() + 1, fractions.end() - 1, s);
        const auto i = static_cast<std::size_t>(after - fractions.begin()) - 1;
        errors[i] = std::max(errors[i], error_at(s));
    }
    return errors;
}

std::expected<SectionPcurve, NurbsError> SectionTrace::fitted_pcurve(const IntersectionOptions& options, double from,
                                                                     double to, std::size_t degree) const {
    // The goal is a tenth of the linear budget (of the simplification one
    // where that is smaller): a section that is known exactly gets a
    // pcurve as close to it as the rest of the model is to itself, so that
    // the faces it bounds measure as the exact curve would. Hermite pieces
    // with the exact derivatives reach it with few nodes, beside a
    // collapsed row as well as elsewhere. The interpolation is for what
    // they do not reach (a section right through a pole, whose image jumps
    // along the collapsed row, is one: pieces that chase the jump down to
    // the depth limit are no pcurve to keep): its refits first aim at a tenth of the
    // simplification budget, then, while the sample budget allows, at the
    // goal; where the goal needs more samples than the budget holds, the
    // best fit of the coarser aim stays.
    // The Hermite pieces aim at the fixed length tolerance at most, where
    // the operands' scale makes the linear budget larger: an edge is later
    // cut at a point of its exact curve, which the cut requires on the
    // pcurve within that tolerance (the section of two crossing drills in a
    // part 100 mm across, fitted to 1e-8, strayed 3.7e-9 from its ellipse).
    // A halving takes a piece's error down sixty-fourfold, so this costs a
    // piece more here and nothing on parts whose budget is smaller; the
    // pieces are kept when they reach the linear goal.
    const double coarse_goal = fit_goal * options.simplification_tolerance;
    const double goal = fit_goal * std::min(options.simplification_tolerance, options.linear_tolerance);
    auto hermite = hermite_section_pcurve(*this, from, to, std::min(goal, tolerance::length));
    if (hermite && *hermite->fitted.deviation <= std::max(hermite->goal, goal)) return std::move(hermite->fitted);
    // Hermite pieces that stopped short of the goal (beside a pole that the
    // section passes closer than the pieces may be short) stay unless an
    // interpolation comes closer.
    std::optional<SectionPcurve> best;
    if (hermite) best = std::move(hermite->fitted);
    std::vector<double> fractions;
    std::vector<Point2> uvs;
    for (std::size_t i = 0; i < first_fit_samples; ++i) {
        fractions.push_back(static_cast<double>(i) / static_cast<double>(first_fit_samples - 1));
    }
    for (const double s : fractions) {
        const double f = from + (to - from) * s;
        auto uv = s == 0.0 ? end_uv(from, to) : s == 1.0 ? end_uv(to, from) : uv_at(f);
        if (!uv) return std::unexpected(uv.error());
        uvs.push_back(*uv);
    }
    for (int pass = 0; pass <= refit_passes; ++pass) {
        auto fit = dim2::NurbsCurve2::interpolate_with_parameters(uvs, fractions, degree);
        if (!fit) return std::unexpected(fit.error());
        const auto [lo, hi] = fit->domain();
        dim2::TrimmedCurve2 pcurve{std::move(*fit), Interval{{lo}, {hi}}};
        const std::vector<double> errors = interval_errors(pcurve, fractions, from, to);
        const double measured = *std::ranges::max_element(errors);
        if (!best || measured < *best->deviation) best = SectionPcurve{std::move(pcurve), measured};
        // A fit that cannot be measured is not improved by more samples.
        if (*best->deviation <= goal || !std::isfinite(measured)) break;
        const double aim = *best->deviation <= coarse_goal ? goal : coarse_goal;
        auto refined = refined_samples(fractions, uvs, errors, aim, from, to);
        if (!refined) return std::unexpected(refined.error());
        if (!*refined) break;
    }
    VOREL_CHECK(best.has_value(), "at least one fit is attempted");
    return std::move(*best);
}

std::expected<bool, NurbsError> SectionTrace::refined_samples(std::vector<double>& fractions, std::vector<Point2>& uvs,
                                                              std::span<const double> errors, double tolerance,
                                                              double from, double to) const {
    const std::size_t intervals = errors.size();
    std::vector<bool> split(intervals);
    for (std::size_t i = 0; i < intervals; ++i) split[i] = errors[i] > tolerance;
    // Grading: an interval more than twice as long as a neighbour (that
    // neighbour's halves where it is split) is split too.
    const auto length = [&](std::size_t i) { return (fractions[i + 1] - fractions[i]) * (split[i] ? 0.5 : 1.0); };
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < intervals; ++i) {
            if (split[i]) continue;
            const bool left = i > 0 && length(i) > grading_ratio * length(i - 1);
            const bool right = i + 1 < intervals && length(i) > grading_ratio * length(i + 1);
            if (left || right) split[i] = changed = true;
        }
    }
    const auto added = static_cast<std::size_t>(std::ranges::count(split, true));
    if (added == 0 || fractions.size() + added > max_fit_samples) return false;
    std::vector<double> finer_fractions;
    std::vector<Point2> finer_uvs;
    finer_fractions.reserve(fractions.size() + added);
    finer_uvs.reserve(fractions.size() + added);
    for (std::size_t i = 0; i < intervals; ++i) {
        finer_fractions.push_back(fractions[i]);
        finer_uvs.push_back(uvs[i]);
        if (!split[i]) continue;
        const double middle = 0.5 * (fractions[i] + fractions[i + 1]);
        auto uv = uv_at(from + (to - from) * middle);
        if (!uv) return std::unexpected(uv.error());
        finer_fractions.push_back(middle);
        finer_uvs.push_back(*uv);
    }
    finer_fractions.push_back(fractions.back());
    finer_uvs.push_back(uvs.back());
    fractions = std::move(finer_fractions);
    uvs = std::move(finer_uvs);
    return true;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
