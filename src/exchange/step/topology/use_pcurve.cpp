#include "exchange/step/topology/use_pcurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "builders/profiles/planar_pcurves.h"
#include "exchange/step/convert/hermite_pcurve.h"
#include "exchange/step/convert/pcurve.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace vorel::exchange::step::topology {

using geometry::Interval;
using geometry::NormalizedParam;
using geometry::Point3;
using geometry::Point2;
using geometry::Vector2;
using geometry::dim2::Line2;
using geometry::dim2::NurbsCurve2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Surface;
using geometry::dim3::TrimmedCurve;

namespace {

// Interpolation intervals of the first fit, and the most the fits double
// them to: on the quadrics and the torus, whose points invert in closed
// form, far enough for the fine goal; on other supports, whose inversions
// iterate, the budget a read of a large file affords. A NURBS piece of
// many spans takes at least one sample per span at first and up to eight.
constexpr int first_intervals = 16;
constexpr int most_intervals_analytic = 2048;
constexpr int most_intervals_other = 128;
constexpr int most_per_span = 8;
// Samples per span, and samples in all, from which a fit resolves the
// piece (its spans, and a pass near a pole where the chart turns fast), so
// that a miss that does not halve with twice the samples says the piece
// lies off its support.
constexpr int resolving_per_span = 4;
constexpr int resolving_intervals = 256;
// The goal of a fit relative to the piece's extent: that of the pcurves
// the Booleans fit to their sections. The region a face's pcurves enclose
// in its chart gives the face's area and its share of the volume, so a
// face read back on pcurves fitted only to the file's uncertainty measures
// another volume than it had when written (a sphere with a hole by 2e-6).
constexpr double fine_goal = 1e-10;
// The goal relative to the distance from the origin, under which the
// rounding of the inverted samples leaves nothing to gain.
constexpr double rounding_goal = 1e-14;
// The even steps at which the line candidate is first measured.
constexpr int line_probe_intervals = 8;
// The even steps at which a piece that runs along a chart line by
// construction is inverted and its line measured: a quarter of a whole
// turn at most, so that its image unwraps, and enough to see a line run
// the wrong way round; its distance from the support is the same all
// along.
constexpr int chart_line_intervals = 4;
// Parameter-space length under which the line candidate has no direction.
constexpr double shortest_line = 1e-9;

GeometryError projection_error(const schema::Origin& edge, std::string detail) {
    return GeometryError{GeometryError::PlaneProjection{edge, std::move(detail)}};
}

std::vector<double> fractions(int intervals) {
    std::vector<double> out(static_cast<std::size_t>(intervals) + 1);
    for (int i = 0; i < intervals; ++i) out[static_cast<std::size_t>(i)] = static_cast<double>(i) / intervals;
    out.back() = 1.0;
    return out;
}

// The piece's NURBS curve, when it has one, and the fraction of the piece
// at each parameter of that curve; nothing for other curves or a piece of
// no finite length.
struct NurbsPiece {
    const geometry::dim3::nurbs::NurbsCurve& curve;
    double t0;
    double t1;

    double fraction(double t) const { return (t - t0) / (t1 - t0); }
};

std::optional<NurbsPiece> nurbs_piece(const TrimmedCurve& piece) {
    const auto* nurbs = piece.curve.get_if<geometry::dim3::nurbs::NurbsCurve>();
    if (nurbs == nullptr) return std::nullopt;
    const double t0 = piece.interval.start.value;
    const double t1 = piece.interval.end.value;
    if (!(t1 != t0) || !std::isfinite(t1 - t0)) return std::nullopt;
    return NurbsPiece{*nurbs, t0, t1};
}

// The fractions of the piece where its curve may lose smoothness, with 0
// and 1: the distinct knots of a NURBS curve inside its interval; none
// between for other curves.
std::vector<double> span_ends(const TrimmedCurve& piece) {
    std::vector<double> ends{0.0, 1.0};
    const auto nurbs = nurbs_piece(piece);
    if (!nurbs) return ends;
    for (const double knot : nurbs->curve.interior_knots()) {
        const double f = nurbs->fraction(knot);
        if (f > 0.0 && f < 1.0) ends.push_back(f);
    }
    std::ranges::sort(ends);
    const auto repeats = std::ranges::unique(ends);
    ends.erase(repeats.begin(), repeats.end());
    return ends;
}

// The fractions of the piece where its curve may kink, with 0 and 1: the
// knots of a NURBS curve inside its interval whose multiplicity reaches the
// degree (the rational arcs of a circle meet there with another speed).
// The fitted pieces follow a curve that is smooth between them however
// many spans it has.
std::vector<double> kink_ends(const TrimmedCurve& piece) {
    std::vector<double> ends{0.0, 1.0};
    const auto nurbs = nurbs_piece(piece);
    if (!nurbs) return ends;
    const auto& knots = nurbs->curve.knots().values();
    for (std::size_t i = 0; i < knots.size();) {
        std::size_t j = i;
        while (j < knots.size() && knots[j] == knots[i]) ++j;
        const double f = nurbs->fraction(knots[i]);
        if (j - i >= nurbs->curve.degree() && f > 0.0 && f < 1.0) ends.push_back(f);
        i = j;
    }
    std::ranges::sort(ends);
    return ends;
}

// `per_span` even steps across each span between consecutive `ends`.
std::vector<double> span_fractions(const std::vector<double>& ends, int per_span) {
    std::vector<double> out;
    out.reserve((ends.size() - 1) * static_cast<std::size_t>(per_span) + 1);
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        for (int k = 0; k < per_span; ++k) {
            out.push_back(ends[i] + (ends[i + 1] - ends[i]) * static_cast<double>(k) / per_span);
        }
    }
    out.push_back(1.0);
    return out;
}

TrimmedCurve2 line_between(const Point2& first, const Point2& last) {
    const Vector2 d = last - first;
    const double length = d.length();
    const Line2 line = length > shortest_line ? Line2{first, d / length, length} : Line2{first, {1.0, 0.0}, 0.0};
    return {line, Interval{{0.0}, {1.0}}};
}

// sin of the angle, and distance relative to the sizes involved, under
// which a direction is along an axis and a point on it: what rounding
// leaves of a frame written and read back.
constexpr double along_axis = 1e-12;

// The frame of a surface turned about its Z axis (cylinder, cone, sphere,
// torus), or nothing.
std::optional<geometry::dim3::Frame> turned_frame(const Surface& support) {
    using namespace geometry::dim3;
    return std::visit(
        [](const auto& kind) -> std::optional<Frame> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Cylinder> || std::is_same_v<Kind, Cone> ||
                          std::is_same_v<Kind, Sphere> || std::is_same_v<Kind, Torus>) {
                return kind.frame;
            } else {
                return std::nullopt;
            }
        },
        support.value);
}

bool is_along(const geometry::Vector3& a, const geometry::Vector3& b) {
    return cross(a, b).length() <= along_axis * a.length() * b.length();
}

// Whether `p` lies on the axis of `frame`, relative to `size` (mm).
bool is_on_axis(const geometry::dim3::Frame& frame, const Point3& p, double size) {
    const geometry::Vector3 d = p - frame.origin;
    return cross(d, frame.z_dir).length() <= along_axis * (size + d.length());
}

// Whether the edge's image on the support runs along a row or a column of
// its chart by construction: a circle about the axis of a cylinder, cone,
// sphere or torus (a row of constant v), or a line along a cylinder's axis
// (a column of constant u). The line between the image's ends is then the
// pcurve; what it misses is the edge's distance from the support, the same
// all along, which the probe measures.
bool runs_along_a_chart_line(const Surface& support, const TrimmedCurve& piece) {
    using namespace geometry::dim3;
    const auto frame = turned_frame(support);
    if (!frame) return false;
    if (const auto* circle = piece.curve.get_if<Circle>()) {
        return is_along(circle->plane.frame.z_dir, frame->z_dir) &&
               is_on_axis(*frame, circle->plane.frame.origin, circle->radius);
    }
    if (const auto* line = piece.curve.get_if<Line>()) {
        return support.is<Cylinder>() && is_along(line->axis.direction, frame->z_dir);
    }
    return false;
}

// Whether the support is a quadric or a torus, whose points invert in
// closed form.
bool is_analytic(const Surface& support) {
    using namespace geometry::dim3;
    return support.is<Cylinder>() || support.is<Cone>() || support.is<Sphere>() || support.is<Torus>();
}

// The distance a fit of `piece` aims at: the fine goal of its extent, at
// least the rounding of its coordinates and at most `tolerance`. Supports
// that invert by iteration (a swept or lofted NURBS wall, a turned
// profile) are held to it as the quadrics are: their faces' areas and
// shares of the volume are read back from these pcurves as well, and a fit
// to the file's uncertainty moves a Boolean's volume by 1e-8 of it.
double fit_goal(const TrimmedCurve& piece, double tolerance) {
    const auto at = [&piece](double s) { return piece.curve.point_at(piece.interval.at(NormalizedParam{s}).value); };
    Point3 lo = at(0.0);
    Point3 hi = lo;
    double farthest = 0.0;
    for (const double s : fractions(first_intervals)) {
        const Point3 p = at(s);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        farthest = std::max({farthest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    }
    const double goal = std::max(fine_goal * geometry::distance(lo, hi), rounding_goal * farthest);
    return std::isfinite(goal) ? std::min(goal, tolerance) : tolerance;
}

// The best fit when it lies within `tolerance`; beyond it, the same with an
// `ApproximatedPcurve` skip, or an error when its deviation does not
// measure.
std::expected<TrimmedCurve2, StepError> concede(TrimmedCurve2 best, double best_deviation, double tolerance,
                                                const schema::Origin& edge, ImportReport& report) {
    if (best_deviation <= tolerance) return best;
    // A deviation that does not measure, or one beyond any model's size (an
    // edge curve far out of range, whose distances measure only because
    // lengths are scaled before squaring), leaves nothing to concede: the
    // face cannot be built on such a pcurve.
    constexpr double out_of_range = 1e100;  // mm
    if (!(best_deviation < out_of_range)) {
        return std::unexpected(projection_error(edge, "no pcurve lies a finite distance from the edge"));
    }
    report.record({edge.id, edge.line, ImportSkipReason::ApproximatedPcurve{best_deviation}});
    return best;
}

}  // namespace

std::expected<TrimmedCurve2, StepError> use_pcurve(const convert::ReadContext& context, const Surface& support,
                                                   const TrimmedCurve& piece, const schema::Origin& edge,
                                                   ImportReport& report) {
    if (const auto* plane = std::get_if<geometry::dim3::Plane>(&support.value)) {
        auto exact = builders::profiles::curve_pcurve(piece, plane->frame);
        if (!exact) return std::unexpected(projection_error(edge, exact.error().message()));
        return std::move(*exact);
    }
    const double tolerance = context.tolerance;
    const double goal = fit_goal(piece, tolerance);
    const bool chart_line = runs_along_a_chart_line(support, piece);
    std::vector<double> parameters = fractions(chart_line ? chart_line_intervals : first_intervals);
    auto points = convert::invert(support, piece, parameters);
    if (!points) return std::unexpected(projection_error(edge, points.error().message()));

    // A line in the chart (a circle of latitude, a ruling) is exact: a few
    // points tell whether it is worth the full measure. The probe stops at
    // its first miss beyond the goal; the line's largest miss there is
    // measured only when a concession compares it with a fit's.
    TrimmedCurve2 best = line_between(points->front(), points->back());
    const int probe = chart_line ? chart_line_intervals : line_probe_intervals;
    double best_deviation = convert::deviation(support, piece, best, probe, goal);
    const bool probe_stopped = best_deviation > goal;
    if (!probe_stopped) {
        if (!chart_line) best_deviation = convert::deviation(support, piece, best);
        if (best_deviation <= goal) return best;
    }
    const auto measure_line = [&] {
        if (probe_stopped) best_deviation = convert::deviation(support, piece, best, probe);
    };
    if (chart_line) {
        parameters = fractions(first_intervals);
        points = convert::invert(support, piece, parameters);
        if (!points) return std::unexpected(projection_error(edge, points.error().message()));
    }
    const std::vector<double> ends = span_ends(piece);
    const int spans = static_cast<int>(ends.size()) - 1;
    const int most = std::max(is_analytic(support) ? most_intervals_analytic : most_intervals_other,
                              most_per_span * spans);
    // The quintic pieces with the image's own derivatives follow the image of
    // the piece within half the goal; what they miss beyond the goal is the
    // piece's own distance from its support, which no fit takes away.
    auto hermite = convert::hermite_pcurve(support, piece, kink_ends(piece), goal / 2.0, static_cast<std::size_t>(most),
                                           points->front());
    if (!hermite) return std::unexpected(projection_error(edge, hermite.error().message()));
    // On a support that inverts by iteration the budget of pieces is that
    // of a large file's read: where the fine goal asks for more, the
    // pieces aim at the file's uncertainty instead.
    if (!*hermite && !is_analytic(support) && goal < tolerance) {
        hermite = convert::hermite_pcurve(support, piece, kink_ends(piece), tolerance / 2.0,
                                          static_cast<std::size_t>(most), points->front());
        if (!hermite) return std::unexpected(projection_error(edge, hermite.error().message()));
    }
    if (*hermite) {
        const double fitted_deviation = (*hermite)->deviation;
        if (fitted_deviation <= goal) return std::move((*hermite)->pcurve);
        measure_line();
        if (fitted_deviation < best_deviation / 2.0) {
            best = std::move((*hermite)->pcurve);
            best_deviation = fitted_deviation;
        }
        return concede(std::move(best), best_deviation, tolerance, edge, report);
    }
    // Interpolation serves where the quintic pieces do not apply (a node
    // right on a pole). Each fit is measured between its own samples, where
    // it misses most. A fit of twice the samples misses a smooth piece far
    // less once it resolves the piece's spans; where it does not, the piece
    // lies off the support and more samples gain nothing.
    measure_line();
    double previous = std::numeric_limits<double>::infinity();
    for (int per_span = std::max(1, first_intervals / spans); per_span * spans <= most; per_span *= 2) {
        if (per_span * spans > first_intervals || spans > 1) {
            parameters = span_fractions(ends, per_span);
            points = convert::invert(support, piece, parameters);
            if (!points) return std::unexpected(projection_error(edge, points.error().message()));
        }
        auto fitted = NurbsCurve2::interpolate_with_parameters(*points, parameters);
        if (!fitted) return std::unexpected(projection_error(edge, fitted.error().message()));
        const auto [lo, hi] = fitted->domain();
        TrimmedCurve2 candidate{std::move(*fitted), Interval{{lo}, {hi}}};
        const double candidate_deviation = convert::deviation(support, piece, candidate, parameters);
        if (candidate_deviation <= goal) return candidate;
        // A fit replaces the simpler best only where it misses by clearly
        // less: a piece off its support is followed as well by the line.
        if (candidate_deviation < best_deviation / 2.0) {
            best = std::move(candidate);
            best_deviation = candidate_deviation;
        }
        const bool resolved = per_span >= resolving_per_span && per_span * spans >= resolving_intervals;
        if (resolved && !(candidate_deviation < previous / 2.0)) break;
        previous = candidate_deviation;
    }
    return concede(std::move(best), best_deviation, tolerance, edge, report);
}

}  // namespace vorel::exchange::step::topology
