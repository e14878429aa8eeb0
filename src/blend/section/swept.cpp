/*
 * Solves the cross-section of a rounded or chamfered edge at one fraction of its length and
 * differentiates the section's control points along the edge. A section starts from a ball
 * touching both faces, or from a setback point on each, and becomes homogeneous control points; a
 * hint only supplies the starting contact or feet for that search. The jet solves sections at
 * nearby fractions and combines five samples with fixed weights. No state is kept between calls,
 * so a result depends only on the solver's fields and the arguments.
 */
#include "blend/section/swept.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vorel::builders::blend::section::swept {

namespace {

using geometry::dot;
using geometry::Point3;
using geometry::Vector3;

constexpr std::string_view no_blend_along = "no blend touches both of its faces all along it";
constexpr double length_tolerance = 1e-9;
// An arc's middle weight at or below this is a section folded flat (sqrt(1e-9)).
constexpr double least_weight = 3.1622776601683795e-05;
// The step of the jet's finite differences along the edge, in fraction.
constexpr double jet_step = 0.001;
// 12 h and 1 / (12 h^2) for h = 0.001, as the scales of the stencils.
constexpr double first_scale = 0.012;
constexpr double second_scale = 83333.33333333333;

// Each set of weights sums to zero, so a control point that stays put along the edge gets a zero
// derivative up to rounding. Entry k belongs to samples[k], so the order here must match the
// offsets in jet.
constexpr std::array<double, 5> central_first{1.0, -8.0, 0.0, 8.0, -1.0};
constexpr std::array<double, 5> central_second{-1.0, 16.0, -30.0, 16.0, -1.0};
constexpr std::array<double, 5> one_sided_first{-25.0, 48.0, -36.0, 16.0, -3.0};
constexpr std::array<double, 5> one_sided_second{35.0, -104.0, 114.0, -56.0, 11.0};

// x wrapped into [0, 1).
double wrapped(double x) {
    double result = x - std::trunc(x);
    // trunc rounds towards zero and leaves a negative remainder for negative x: -0.25 becomes
    // 0.75, while 1.25 becomes 0.25.
    if (result < 0.0) result += 1.0;
    return result;
}

// The rational quadratic arc of radius `radius` about `center` from p0 to
// p1; none when the arc folds flat or its ends lie opposite each other.
std::optional<std::array<HPoint, 3>> arc_points(const Point3& p0, const Point3& p1, const Point3& center,
                                                double radius) {
    const Vector3 a = p0 - center;
    const Vector3 b = p1 - center;
    // Rounding can push the quotient just past 1, where acos gives NaN; the clamp prevents that.
    const double cosine = std::clamp(dot(a, b) / (a.length() * b.length()), -1.0, 1.0);
    const double weight = std::cos(std::acos(cosine) / 2.0);
    const Vector3 bisector = a + b;
    const double bisector_length = bisector.length();
    // The negated comparisons also reject NaN, which a foot lying on the centre would produce
    // through 0 / 0.
    if (!(weight > least_weight) || !(bisector_length > length_tolerance)) return std::nullopt;
    // The middle point is where the tangents at both ends meet, at radius / cos(half the angle).
    // For feet 90 degrees apart and radius 2, the weight is 0.7071 and the point lies 2.828 from
    // the centre.
    const Point3 middle = center + (radius / weight) * (bisector / bisector_length);
    return std::array<HPoint, 3>{HPoint::from_cartesian(p0, 1.0), HPoint::from_cartesian(middle, weight),
                                 HPoint::from_cartesian(p1, 1.0)};
}

// sum_k weights[k] samples[k][i], summed in stencil order, then scaled.
std::vector<HPoint> combined(const std::array<std::vector<HPoint>, 5>& samples, const std::array<double, 5>& weights,
                             double sign, double scale, bool divide) {
    std::vector<HPoint> result;
    result.reserve(samples[0].size());
    for (std::size_t i = 0; i < samples[0].size(); ++i) {
        HPoint sum = HPoint::zero();
        for (std::size_t k = 0; k < samples.size(); ++k) {
            sum = HPoint{sum.x + weights[k] * samples[k][i].x, sum.y + weights[k] * samples[k][i].y,
                         sum.z + weights[k] * samples[k][i].z, sum.w + weights[k] * samples[k][i].w};
        }
        sum = sum * sign;
        // The first derivative divides by 12 h while the second multiplies by 1 / (12 h^2), hence
        // the flag. The weight w is differentiated like the coordinates, so the results are
        // homogeneous derivatives, not Cartesian ones.
        result.push_back(divide ? HPoint{sum.x / scale, sum.y / scale, sum.z / scale, sum.w / scale} : sum * scale);
    }
    return result;
}

}  // namespace

// The span views storage inside this curve and must not outlive it.
std::span<const HPoint> SectionCurve::points() const {
    if (const auto* arc = get_if<RoundArc>()) return arc->points;
    return std::get<ChamferLine>(value).points;
}

std::expected<SectionCurve, BlendError> SectionSolver::section(const std::optional<SectionCurve>& hint,
                                                               double x) const {
    const BlendError misfit(BlendError::EdgeMisfit{crease->edge, no_blend_along});
    // Only a closed edge wraps; on an open one the caller must keep x within the edge.
    if (closed) x = wrapped(x);
    if (round) {
        std::optional<contact::Contact> start;
        if (hint) {
            if (const auto* arc = hint->get_if<SectionCurve::RoundArc>()) start = arc->contact;
        }
        const auto ball = contact::ball_at(*crease, convex, start, x, amount);
        if (!ball) return std::unexpected(misfit);
        const auto points = arc_points(ball->feet[0].point, ball->feet[1].point, ball->center, amount);
        if (!points) return std::unexpected(misfit);
        return SectionCurve(SectionCurve::RoundArc{.contact = *ball, .points = *points});
    }
    const auto frame = crease->frame_at(x);
    if (!frame) return std::unexpected(misfit);
    // A hint of the other kind is ignored and the search starts without one.
    const auto* line = hint ? hint->get_if<SectionCurve::ChamferLine>() : nullptr;
    std::array<crease::Foot, 2> feet;
    for (int side = 0; side < 2; ++side) {
        const auto start = line != nullptr ? std::optional(line->feet[side]) : std::nullopt;
        const auto found = contact::setback(*crease, *frame, side, start, amount);
        if (!found) return std::unexpected(misfit);
        feet[side] = *found;
    }
    return SectionCurve(SectionCurve::ChamferLine{
        .points = {HPoint::from_cartesian(feet[0].point, 1.0), HPoint::from_cartesian(feet[1].point, 1.0)},
        .feet = feet,
    });
}

// Central sampling reaches two steps of 0.001 each way, so on an open edge 0.002 is the first
// fraction whose samples stay at or above 0.
Stencil SectionSolver::stencil_at(double x) const {
    return closed || (x >= 0.002 && x <= 0.998) ? Stencil::Central : Stencil::OneSided;
}

std::expected<SectionJet, BlendError> SectionSolver::jet(const SectionCurve& center, double x, Stencil stencil) const {
    const bool central = stencil == Stencil::Central;
    // One-sided samples step towards the far end: forwards from x = 0 to 0.004, backwards from x =
    // 1 to 0.996.
    const double sign = central || x < 0.5 ? 1.0 : -1.0;
    std::array<std::vector<HPoint>, 5> samples;
    for (int k = 0; k < 5; ++k) {
        // Central samples at x - 2h .. x + 2h; one-sided at x + sign k h.
        const int offset = central ? k - 2 : k;
        // The given section stands in for the sample at x without being solved again, so it must
        // really be the section at x.
        if (offset == 0) {
            samples[k].assign(center.points().begin(), center.points().end());
            continue;
        }
        const auto sampled = section(center, x + sign * offset * jet_step);
        if (!sampled) return std::unexpected(sampled.error());
        // Copied because the span views `sampled`, which dies at the end of this pass.
        samples[k].assign(sampled->points().begin(), sampled->points().end());
    }
    // combined indexes every sample by the size of the first, so all five must have equal counts.
    const std::size_t count = samples[2].size();
    for (const auto& sample : samples) {
        if (sample.size() != count)
            return std::unexpected(BlendError(BlendError::EdgeMisfit{crease->edge, no_blend_along}));
    }
    if (central) {
        return SectionJet{.first = combined(samples, central_first, 1.0, first_scale, true),
                          .second = combined(samples, central_second, 1.0, second_scale, false)};
    }
    // Stepping backwards reverses the sign of a first derivative but not of a second, so only the
    // first takes `sign`.
    return SectionJet{.first = combined(samples, one_sided_first, sign, first_scale, true),
                      .second = combined(samples, one_sided_second, 1.0, second_scale, false)};
}

// Only the inner fractions are read, as the ends are fixed at 0 and 1. Five fractions give 6 + 3 *
// 5 + 6 = 27 knots, which suits 21 control points of degree 5: five per span and one more.
// Five-fold inner knots guarantee only continuity, so smoothness across spans has to come from the
// control points.
std::vector<double> quintic_knots(std::span<const double> fractions) {
    std::vector<double> knots(6, 0.0);
    for (std::size_t i = 1; i + 1 < fractions.size(); ++i) knots.insert(knots.end(), 5, fractions[i]);
    knots.insert(knots.end(), 6, 1.0);
    return knots;
}

}  // namespace vorel::builders::blend::section::swept
