#pragma once

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/surface.h"
#include "geometry/interval.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// A pcurve of a section and how it was made.
struct SectionPcurve {
    dim2::TrimmedCurve2 pcurve;
    // Absent when the pcurve is exact; the largest 3D distance (mm) measured
    // between its surface image and the section when it was fitted.
    std::optional<double> deviation;

    friend bool operator==(const SectionPcurve&, const SectionPcurve&) = default;
};

// A known 3D section curve sampled onto one surface: its (u, v) at the
// fractions k/32 of a parameter range, and where u wraps at the middles
// needed to follow a fast turn of u (beside a pole), from which pcurves of
// the whole range or of any part of it are made, exact where possible and
// fitted otherwise. The fraction f stands for the curve parameter start +
// (end - start) f. Built only by `build`; never changed afterwards.
class SectionTrace {
public:
    static constexpr std::size_t sample_count = 33;
    static constexpr int max_turn_halvings = 48;

    // Samples `curve` over [start, end] onto `surface` (both copied). On a
    // surface that wraps in u the sampled u values are made continuous: a
    // sample more than a quarter period from the one before is preceded by
    // the middle of their interval, halving down to `max_turn_halvings`
    // times or to a stretch within `tolerance` (mm), and each is taken
    // within half a period of the one before, so that a section passing
    // close to a pole (where u turns by about half a period over a short
    // stretch) is followed round the side it passes on. On a surface that
    // wraps in v as well (a torus's tube) the sampled v values are made
    // continuous too, each within half a period of the one before, so that
    // a section across the tube's seam (its outer equator) keeps one
    // continuous pcurve. Keeps an exact
    // pcurve of the whole range when one is found: the plane image of a
    // line, circle or ellipse, or on other surfaces the straight (u, v) line
    // between the end samples whose image stays within `tolerance` of the
    // curve. An end on a collapsed row (a curve that runs into a pole) takes
    // the u of the curve's way into the row.
    // Errors: those of `Surface::param_at`.
    [[nodiscard]] static std::expected<SectionTrace, NurbsError> build(const Curve& curve, const Surface& surface,
                                                                       double start, double end, double tolerance);

    // The (u, v) of the curve point at fraction `f`, u and v moved by whole
    // periods next to the trace's unwrapped ones at f; on a collapsed row, where every
    // u names the point, the trace's u itself. Errors: those of
    // `Surface::param_at`.
    [[nodiscard]] std::expected<Point2, NurbsError> uv_at(double f) const;

    // Whether the curve point at fraction `f` lies on a collapsed row of a
    // surface that wraps in u within the tolerance of its point, where
    // `Surface::param_at` names it with u = 0 whatever way the curve passes
    // (a section cut where it passes a ball's pole).
    [[nodiscard]] bool is_end_on_row(double f) const;

    // The (u, v) of the end at fraction `f` of the part that runs from it
    // to the fraction `toward`. An end on a collapsed row (`is_end_on_row`)
    // lies on the row itself, with the u of the part's way into it, as the
    // end of a curve through the row's point does: the parts on either side
    // of a cut beside a pole then both end on the pole, along their own
    // meridians. Elsewhere `uv_at(f)`. Errors: those of `uv_at`.
    [[nodiscard]] std::expected<Point2, NurbsError> end_uv(double f, double toward) const;

    // The largest 3D distance (mm) between the surface image of `pcurve`
    // (walked by its normalised parameter) and the curve over the fractions
    // [from, to], at 133 even samples; +infinity when a distance is not
    // finite.
    [[nodiscard]] double deviation(const dim2::TrimmedCurve2& pcurve, double from, double to) const;

    // The pcurve of the part of the curve between the fractions `from` and
    // `to` (from < to), its middle moved into the base period when u wraps:
    // a part of the stored exact pcurve; on a plane the exact image; else
    // the (u, v) line through the part's quarter points when its image lies
    // within `linear_tolerance`; else, on the surfaces with second
    // derivatives in closed form, quintic Hermite pieces with the exact
    // derivatives of the (u, v) (`hermite_section_pcurve`), refined towards
    // a tenth of the smaller of `linear_tolerance` and
    // `simplification_tolerance`, or the fixed length tolerance if that is
    // less, where they reach a tenth of the smaller of the first two; else
    // the better of those and an interpolation of 33 even samples, refitted
    // with the sample intervals where it strays halved while the best
    // deviation exceeds a tenth of `simplification_tolerance` (at most 12
    // times, at most 2049 samples),
    // returned with its deviation even when that stays above the whole
    // tolerance. The interpolation's deviation is measured at the 133
    // samples of `deviation` and at the middle of every sample interval. It
    // is of degree `fit_degree` (at most as the samples allow): a smooth
    // image reaches the goal with far fewer samples at a higher degree.
    // Errors: those of `uv_at` and of the 2D interpolation.
    [[nodiscard]] std::expected<SectionPcurve, NurbsError> pcurve_over(const IntersectionOptions& options, double from,
                                                                       double to, std::size_t fit_degree = 3) const;

    [[nodiscard]] const Curve& curve() const { return curve_; }
    [[nodiscard]] const Surface& surface() const { return surface_; }
    [[nodiscard]] const Interval& interval() const { return interval_; }
    [[nodiscard]] std::optional<double> u_period() const { return u_period_; }
    [[nodiscard]] const std::vector<double>& fractions() const { return fractions_; }
    [[nodiscard]] const std::vector<Point2>& uvs() const { return uvs_; }
    // The exact pcurve of the whole range, valid over the fractions 0 to 1.
    [[nodiscard]] const std::optional<dim2::TrimmedCurve2>& pcurve() const { return pcurve_; }

private:
    SectionTrace(Curve curve, Surface surface, Interval interval, std::optional<double> u_period,
                 std::optional<double> v_period)
        : curve_(std::move(curve)),
          surface_(std::move(surface)),
          interval_(interval),
          u_period_(u_period),
          v_period_(v_period) {}

    // Appends the sample at fraction `f` (after the last one), u continued
    // from the last sample with `shift`, the whole periods moved so far;
    // preceded by the samples at the middles of the interval while u turns
    // by more than a quarter period across it and its ends lie farther
    // apart than `tolerance` (mm), `halvings` deep so far.
    [[nodiscard]] std::expected<void, NurbsError> sample_up_to(double f, double& shift, double tolerance, int halvings);
    // Whether `uv` lies on a collapsed row of a surface that wraps in u, its
    // point as near the axis as the coordinates' rounding.
    [[nodiscard]] bool is_on_row(const Point2& uv) const;
    // The u with which the curve runs into the collapsed row that its point
    // at the end fraction `f` (0 or 1) lies on, from the side of the range:
    // along a curve through the row's point u tends to the direction of
    // its way in, where `Surface::param_at` gives every point of the row
    // one u of its own. Extrapolated from two points near the end; absent
    // when they lie on the row too or cannot be placed.
    [[nodiscard]] std::optional<double> u_into_row(double f) const;
    // The curve point at fraction f.
    [[nodiscard]] Point3 curve_point_at(double f) const;
    // Whether `deviation(pcurve, from, to)` would exceed `limit` (or not be a
    // number): the same samples in the same order, stopping at the first
    // that strays, so that a curved section rejects its straight-line
    // candidate after a sample or two instead of all 133.
    [[nodiscard]] bool strays_beyond(const dim2::TrimmedCurve2& pcurve, double from, double to, double limit) const;
    // The trace's unwrapped u (`axis` 0) or v (1) at fraction f,
    // interpolated between samples.
    [[nodiscard]] double trace_at(double f, std::size_t axis) const;
    [[nodiscard]] std::expected<SectionPcurve, NurbsError> fitted_pcurve(const IntersectionOptions& options,
                                                                         double from, double to,
                                                                         std::size_t degree) const;
    // Per interval between consecutive `fractions` (0 to 1 of [from, to]),
    // the largest 3D distance (mm) between the image of `pcurve` and the
    // curve at the interval's middle and at the even samples of `deviation`
    // inside it; +infinity where a distance is not finite.
    [[nodiscard]] std::vector<double> interval_errors(const dim2::TrimmedCurve2& pcurve,
                                                      std::span<const double> fractions, double from, double to) const;
    // Halves the intervals whose error exceeds `tolerance`, and their
    // neighbours as grading asks, sampling the new middles; false, the
    // samples as they were, when nothing is split or the sample budget
    // would be exceeded.
    [[nodiscard]] std::expected<bool, NurbsError> refined_samples(std::vector<double>& fractions,
                                                                  std::vector<Point2>& uvs,
                                                                  std::span<const double> errors, double tolerance,
                                                                  double from, double to) const;

    Curve curve_;
    Surface surface_;
    Interval interval_;
    std::optional<double> u_period_;
    std::optional<double> v_period_;
    std::vector<double> fractions_;
    std::vector<Point2> uvs_;
    std::optional<dim2::TrimmedCurve2> pcurve_;
};

}  // namespace vorel::geometry::dim3::intersections::surface_surface
