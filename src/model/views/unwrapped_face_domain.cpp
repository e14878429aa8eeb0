#include "model/views/unwrapped_face_domain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <tuple>

#include "model/model.h"
#include "model/views/boundary_orientation.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/ring_cut.h"
#include "support/check.h"
#include "support/float_order.h"

namespace vorel::model::views {
namespace {

using geometry::Point2;
using geometry::Vector2;
using geometry::dim2::Axis2;
using geometry::dim2::DomainSide;
using geometry::dim3::SurfacePeriodicity;

// Chart points closer than this to a whole period apart count as equal.
constexpr double period_tolerance = 1e-9;

double coord(const Point2& p, std::size_t d) { return d == 0 ? p.x : p.y; }
double& coord(Vector2& v, std::size_t d) { return d == 0 ? v.x : v.y; }

ChartPeriods periods_of(const SurfacePeriodicity& periodicity) {
    return std::visit(
        [](const auto& kind) -> ChartPeriods {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, SurfacePeriodicity::U>) return {kind.period, std::nullopt};
            if constexpr (std::is_same_v<Kind, SurfacePeriodicity::V>) return {std::nullopt, kind.period};
            if constexpr (std::is_same_v<Kind, SurfacePeriodicity::UV>) return {kind.period_u, kind.period_v};
            return {std::nullopt, std::nullopt};
        },
        periodicity.value);
}

bool is_degenerate_at(const geometry::dim3::Surface& surface, const Point2& p) {
    return surface.is_degenerate_at(p.x, p.y);
}

const geometry::dim3::Surface& surface_of(const Face& face) {
    const auto* record = face.model().faces().get(face.key());
    VOREL_CHECK(record != nullptr, "face key should be in map");
    return record->surface;
}

// x wrapped over period p into (-p/2, p/2].
double wrapped(double x, double p) {
    double r = std::fmod(x, p);
    if (r < 0.0) r += std::abs(p);
    if (r > p / 2.0) r -= p;
    return r;
}

// The loop's edge uses in loop order, each read through its dart. Only the
// edge and the dart are needed here, so the uses are not classified by
// their end vertices.
std::vector<EdgeCore> edge_uses(const Loop& loop) {
    const auto& model = loop.model();
    std::vector<EdgeCore> uses;
    uses.reserve(loop.darts().size());
    for (const topology::Dart dart : loop.darts()) {
        const auto key = edge_at(model, dart);
        VOREL_CHECK(key.has_value(), "a face's boundary dart names the edge it runs along");
        uses.emplace_back(model, *key, dart);
    }
    return uses;
}

// The loop's edge uses rotated to start at the first whose pcurve starts on
// the anchor; unchanged without an anchor axis or such a use.
std::vector<EdgeCore> anchored_edges(const Face& face, const Loop& loop, const PlacementAnchor& anchor) {
    auto edges = edge_uses(loop);
    if (edges.size() < 2 || !anchor.axis) return edges;
    const std::size_t d = *anchor.axis == Axis2::U ? 0 : 1;
    const auto first = std::ranges::find_if(edges, [&](const EdgeCore& core) {
        const auto pcurve = face.pcurve(core.dart());
        if (!pcurve) return false;
        return std::abs(wrapped(coord(pcurve->point_at(0.0), d) - anchor.value, anchor.period)) <= period_tolerance;
    });
    if (first != edges.end()) std::ranges::rotate(edges, first);
    return edges;
}

// The fraction g of the 3D interval at which the curve passes the surface
// point at chart point p, 0 when that is within 1e-9 mm of either end.
double curve_fraction_at(const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& curve,
                         const Point2& p) {
    const double lo = curve.interval.start.value;
    const double hi = curve.interval.end.value;
    double t = curve.curve.parameter_at(surface.point_at(p.x, p.y));
    if (curve.curve.is<geometry::dim3::Circle>() || curve.curve.is<geometry::dim3::Ellipse>()) {
        const double full = 2.0 * std::numbers::pi;
        t += std::round(((lo + hi) / 2.0 - t) / full) * full;
    }
    double g = (t - lo) / (hi - lo);
    g -= std::trunc(g);
    if (g < 0.0) g += 1.0;
    const double speed = curve.curve.derivative_at(t, 1).length();
    const double tol = speed <= period_tolerance ? period_tolerance : period_tolerance / speed;
    return tol < g && 1.0 - g > tol ? g : 0.0;
}

// Moves a closed edge that spans exactly one period so that its pcurve and
// its 3D curve start where the pcurve crosses the anchor; left as it is
// where that does not fall on a whole period, or where a NURBS curve would
// have to be reparameterised inside its domain.
void reanchor(const geometry::dim3::Surface& surface, const PlacementAnchor& anchor, UnwrappedFaceDomainCurve& piece) {
    const std::size_t d = *anchor.axis == Axis2::U ? 0 : 1;
    const double s0 = coord(piece.pcurve.point_at(0.0), d);
    const double s1 = coord(piece.pcurve.point_at(1.0), d);
    if (std::abs(std::abs(s1 - s0) - anchor.period) > period_tolerance) return;
    double f = (anchor.value - s0) / (s1 - s0);
    f -= std::floor(f);
    // A fraction a rounding short of 1 is the start itself: moving the
    // interval on by it would run a NURBS pcurve past its domain's end.
    if (f > 1.0 - period_tolerance) f = 0.0;
    const Point2 p = piece.pcurve.point_at(f);
    const double x = (coord(p, d) - anchor.value) / anchor.period;
    if (std::abs(x - std::round(x)) * anchor.period > period_tolerance) return;
    const double g = curve_fraction_at(surface, piece.curve, p);
    // A NURBS curve, pcurve or 3D, evaluates clamped to its domain: moved on
    // by any fraction, however small, it would stop at the domain's end
    // short of its own start a period on, and the pcurve's loop would no
    // longer close, or the curve would end elsewhere than its pcurve. One
    // that starts within the tolerance of the anchor already starts there.
    const bool moves_nurbs_pcurve = piece.pcurve.curve.is<geometry::dim2::NurbsCurve2>() && f != 0.0;
    const bool moves_nurbs_curve = piece.curve.curve.is<geometry::dim3::nurbs::NurbsCurve>() && g != 0.0;
    if (moves_nurbs_pcurve || moves_nurbs_curve) return;
    const auto shifted = [](geometry::Interval interval, double fraction) {
        const double length = interval.end.value - interval.start.value;
        const double start = interval.start.value + fraction * length;
        return geometry::Interval{{start}, {start + length}};
    };
    piece.pcurve.interval = shifted(piece.pcurve.interval, f);
    piece.curve.interval = shifted(piece.curve.interval, g);
}

// Where the wrapping loops of a face on a surface closed without a period
// along their axis (a lofted wall) start: at the seam, the start of the
// domain along that axis, where their pcurves jump from one end of the
// domain to the other. Without such a loop, no anchor.
PlacementAnchor seam_anchor(const geometry::dim3::Surface& surface, const std::vector<Loop>& loops,
                            const ChartPeriods& periods) {
    for (const auto& loop : loops) {
        const auto* wrapping = loop.kind().get_if<LoopKind::Wrapping>();
        if (wrapping == nullptr) continue;
        const std::size_t d = wrapping->axis == Axis2::U ? 0 : 1;
        if (periods[d]) return {};
        const auto domain = surface.domain();
        const auto& range = d == 0 ? domain.u : domain.v;
        const double width = range.max() - range.min();
        if (!std::isfinite(width) || !(width > 0.0)) return {};
        return {range.min(), width, wrapping->axis};
    }
    return {};
}

// Runs the chain from its end to the nearest degenerate row beyond its start
// on `side`, along that row and back to its start. Left open without such a
// row.
void close_over_degenerate_row(const geometry::dim3::Surface& surface, std::vector<UnwrappedFaceDomainCurve>& chain,
                               Axis2 axis, DomainSide side) {
    if (chain.empty()) return;
    const Point2 start = chain.front().chart_start();
    const Point2 end = chain.back().chart_end();
    const bool along_u = axis == Axis2::U;
    const double x = along_u ? start.y : start.x;
    std::optional<double> nearest;
    for (double row : surface.degenerate_rows(along_u ? Axis2::V : Axis2::U)) {
        const bool beyond = side == DomainSide::High ? row > x : row < x;
        if (beyond && (!nearest || std::abs(row - x) < std::abs(*nearest - x))) nearest = row;
    }
    if (!nearest) return;
    const double row = *nearest;
    chain.front().bridge = along_u ? std::vector<Point2>{end, {end.x, row}, {start.x, row}}
                                   : std::vector<Point2>{end, {row, end.y}, {row, start.y}};
}

// The componentwise bounds of the chart points at five parameters of every
// piece and of every bridge point, NaN skipped; (0, 0) twice without points.
std::pair<Point2, Point2> chart_bounds(const std::vector<UnwrappedFaceDomainLoop>& loops) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Point2 lo{inf, inf};
    Point2 hi{-inf, -inf};
    const auto include = [&](const Point2& p) {
        lo = {support::min_ignoring_nan(lo.x, p.x), support::min_ignoring_nan(lo.y, p.y)};
        hi = {support::max_ignoring_nan(hi.x, p.x), support::max_ignoring_nan(hi.y, p.y)};
    };
    for (const auto& loop : loops) {
        for (const auto& piece : loop.curves) {
            for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) include(piece.chart_point(s));
            for (const auto& p : piece.bridge) include(p);
        }
    }
    if (!std::isfinite(lo.x)) return {{0.0, 0.0}, {0.0, 0.0}};
    return {lo, hi};
}

// Most period shifts per direction besides the point itself: a chart many
// periods wide must not multiply the images without bound.
constexpr double max_image_shifts = 1024.0;
// Beyond this a whole number of periods is no longer exact in a double.
constexpr double exact_shift_limit = 9007199254740992.0;  // 2^53

// The period shifts k != 0 of coordinate x, in increasing order, whose
// images cover [lo, hi] with one period to spare: every k from
// floor((lo - x)/P) - 1 to ceil((hi - x)/P) + 1 whose image lies within
// [lo - 2P, hi + 2P], and -1 and 1 always. For x inside [lo, hi] that is
// the whole range; for x far outside it only the few shifts that reach the
// chart, so the count follows the chart's width in periods and never x's
// distance. Past `max_image_shifts` the shifts nearest 0 are kept. Only -1
// and 1 when any of the three is not finite.
std::vector<double> image_shifts(double x, double lo, double hi, double period) {
    std::vector<double> shifts;
    const double below = (lo - x) / period;
    const double above = (hi - x) / period;
    if (std::isfinite(below) && std::isfinite(above)) {
        // ceil(q - 2) and floor(q + 2) bound the images to the spare window.
        const double first = std::max(std::floor(below) - 1.0, std::ceil(below) - 2.0);
        const double last = std::min(std::ceil(above) + 1.0, std::floor(above) + 2.0);
        const bool exact = std::fabs(first) <= exact_shift_limit && std::fabs(last) <= exact_shift_limit;
        if (exact && first <= last) {
            double from = first;
            double to = last;
            if (to - from > max_image_shifts) {
                from = std::clamp(-max_image_shifts / 2.0, first, last - max_image_shifts);
                to = from + max_image_shifts;
                // Without 0 among them one shift too many remains.
                if (from > 0.0) to -= 1.0;
                if (to < 0.0) from += 1.0;
            }
            for (double k = from; k <= to; k += 1.0) {
                if (k != 0.0) shifts.push_back(k);
            }
        }
    }
    for (double k : {-1.0, 1.0}) {
        const auto at = std::ranges::lower_bound(shifts, k);
        if (at == shifts.end() || *at != k) shifts.insert(at, k);
    }
    return shifts;
}

}  // namespace

std::vector<Point2> UnwrappedFaceDomain::images(Point2 point) const {
    std::vector<Point2> images{point};
    if (periods[0]) {
        for (double k : image_shifts(point.x, min.x, max.x, *periods[0])) {
            images.push_back({point.x + k * *periods[0], point.y});
        }
    }
    if (periods[1]) {
        const std::size_t gathered = images.size();
        for (double k : image_shifts(point.y, min.y, max.y, *periods[1])) {
            for (std::size_t i = 0; i < gathered; ++i) images.push_back({images[i].x, images[i].y + k * *periods[1]});
        }
    }
    return images;
}

std::string UnwrappedFaceDomainError::display() const {
    return "face " + face.debug() + " has no pcurve for boundary edge " + edge.debug();
}

std::string UnwrappedFaceDomainError::debug() const {
    return "UnwrappedFaceDomainError { face: " + face.debug() + ", edge: " + edge.debug() + " }";
}

std::vector<Point2> UnwrappedFaceDomainLoop::polyline(std::size_t samples_per_piece) const {
    std::vector<Point2> points;
    for (const auto& piece : curves) {
        points.insert(points.end(), piece.bridge.begin(), piece.bridge.end());
        auto samples = piece.pcurve.sample(samples_per_piece);
        if (!samples.empty()) samples.pop_back();
        for (const auto& p : samples) points.push_back(p + piece.offset);
    }
    return points;
}

std::vector<Point2> UnwrappedFaceDomainLoop::adaptive_polyline(std::size_t max_depth, double tolerance) const {
    // The pieces' adaptive samples but the last, as `adaptive_samples` takes
    // them (the point at j / n for j < n), with the curve's kind chosen once
    // per piece; each piece's count is found once (a NURBS pcurve's is a
    // sampling of its own), and room made for all of them.
    std::vector<std::size_t> counts;
    counts.reserve(curves.size());
    std::size_t total = 0;
    for (const auto& piece : curves) {
        counts.push_back(piece.pcurve.adaptive_segments(max_depth, tolerance));
        total += piece.bridge.size() + counts.back();
    }
    std::vector<Point2> points;
    points.reserve(total);
    for (std::size_t k = 0; k < curves.size(); ++k) {
        const auto& piece = curves[k];
        points.insert(points.end(), piece.bridge.begin(), piece.bridge.end());
        const std::size_t n = counts[k];
        std::visit(
            [&](const auto& kind) {
                for (std::size_t j = 0; j < n; ++j) {
                    const double s = static_cast<double>(j) / static_cast<double>(n);
                    points.push_back(kind.point_at(piece.pcurve.native_at(s)) + piece.offset);
                }
            },
            piece.pcurve.curve.value);
    }
    return points;
}

// How far the loop's pcurves run across `along`'s other axis per period
// they run along `along`: 0 where the chart does not wrap both ways or the
// loop does not run along `along`, or a pcurve is missing.
double loop_lean(const Face& face, const std::vector<EdgeCore>& edges, std::size_t along, const ChartPeriods& periods) {
    if (!periods[0] || !periods[1]) return 0.0;
    Vector2 travel{0.0, 0.0};
    for (const auto& core : edges) {
        const auto pcurve = face.pcurve(core.dart());
        if (!pcurve) return 0.0;
        travel = travel + (pcurve->point_at(1.0) - pcurve->point_at(0.0));
    }
    const double run = coord(travel, along);
    if (!(std::abs(run) > period_tolerance)) return 0.0;
    return coord(travel, 1 - along) / run * *periods[along];
}

std::expected<void, UnwrappedFaceDomainError> place_loop(const Face& face, const Loop& loop,
                                                         const ChartPeriods& periods, const PlacementAnchor& anchor,
                                                         std::vector<UnwrappedFaceDomainCurve>& pieces,
                                                         Vector2& offset) {
    const auto& surface = surface_of(face);
    const auto edges = anchored_edges(face, loop, anchor);
    pieces.reserve(pieces.size() + edges.size());
    // A wrapping loop that continues the chain of another keeps the level
    // its pcurves are stored at across the ring: the two loops of a band may
    // lie a whole period apart there, and no nearest image tells which side
    // of a loop the band lies on.
    constexpr std::size_t no_level = 2;
    std::size_t kept_level = no_level;
    // A loop that winds round both ways leans across: moved whole periods
    // along the ring, it keeps its side of the band moved by its lean.
    double lean = 0.0;
    if (anchor.axis && !pieces.empty()) {
        kept_level = *anchor.axis == Axis2::U ? 1 : 0;
        coord(offset, kept_level) = 0.0;
        lean = loop_lean(face, edges, 1 - kept_level, periods);
    }
    for (const auto& core : edges) {
        auto pcurve = face.pcurve(core.dart());
        if (!pcurve) return std::unexpected(UnwrappedFaceDomainError{face.key(), core.key()});
        UnwrappedFaceDomainCurve piece{core.trimmed_curve(), {}, std::move(*pcurve), core.dart(), offset};
        if (edges.size() == 1 && anchor.axis) reanchor(surface, anchor, piece);
        if (!pieces.empty()) {
            const Point2 previous_end = pieces.back().chart_end();
            const Point2 start = piece.pcurve.point_at(0.0);
            // Pieces that meet only through a degenerate row keep the offset:
            // any u on the row is the same point.
            if (!(is_degenerate_at(surface, previous_end) && is_degenerate_at(surface, start + offset))) {
                for (std::size_t d = 0; d < 2; ++d) {
                    if (!periods[d] || kept_level == d) continue;
                    const double period = *periods[d];
                    const double jump = coord(start, d) + coord(offset, d) - coord(previous_end, d);
                    const double laps = std::round(jump / period);
                    coord(offset, d) -= laps * period;
                    if (kept_level != no_level) coord(offset, kept_level) -= laps * lean;
                }
            }
            if (start + offset != previous_end) piece.bridge = {previous_end};
            piece.offset = offset;
        }
        kept_level = no_level;
        pieces.push_back(std::move(piece));
    }
    return {};
}

void close_loop(std::vector<UnwrappedFaceDomainCurve>& pieces) {
    if (pieces.empty()) return;
    const Point2 end = pieces.back().chart_end();
    if (end != pieces.front().chart_start()) pieces.front().bridge = {end};
}

void rebranch_across_degenerate_row(const geometry::dim3::Surface& surface,
                                    std::vector<UnwrappedFaceDomainCurve>& pieces, const ChartPeriods& periods) {
    // A single piece has no later pieces to redraw.
    if (pieces.size() < 2) return;
    const Point2 start = pieces.front().chart_start();
    const Point2 end = pieces.back().chart_end();
    Vector2 shift{0.0, 0.0};
    for (std::size_t d = 0; d < 2; ++d) {
        if (!periods[d] || !(*periods[d] > 0.0)) continue;
        const double period = *periods[d];
        const double gap = coord(start, d) - coord(end, d);
        const double k = std::round(gap / period);
        if (k != 0.0 && std::abs(gap - k * period) <= period_tolerance) coord(shift, d) = k * period;
    }
    if (shift == Vector2{0.0, 0.0}) return;
    std::size_t k = pieces.size() - 1;
    while (k >= 1 && !(is_degenerate_at(surface, pieces[k - 1].chart_end()) &&
                       is_degenerate_at(surface, pieces[k].chart_start()))) {
        --k;
    }
    if (k == 0) return;
    const auto move_by = [&](Vector2 by) {
        for (std::size_t i = k; i < pieces.size(); ++i) {
            pieces[i].offset = pieces[i].offset + by;
            if (i == k) continue;  // its bridge still joins the unshifted piece before it
            for (auto& p : pieces[i].bridge) p = p + by;
        }
    };
    move_by(shift);
    std::vector<Point2> test_polygon;
    for (const auto& piece : pieces) {
        for (int i = 0; i < 8; ++i) test_polygon.push_back(piece.chart_point(i / 8.0));
    }
    if (std::abs(closed_polyline_signed_area(test_polygon)) <= period_tolerance) move_by({-shift.x, -shift.y});
}

std::expected<UnwrappedFaceDomain, UnwrappedFaceDomainError> UnwrappedFaceDomain::of_face(const Face& face) {
    const auto& surface = surface_of(face);
    UnwrappedFaceDomain domain;
    domain.periods = periods_of(surface.periodicity());
    const auto loops = face.loops();

    std::vector<UnwrappedFaceDomainLoop> holes;
    holes.reserve(loops.size());
    for (const auto& loop : loops) {
        if (!loop.kind().is<LoopKind::Inner>()) continue;
        UnwrappedFaceDomainLoop hole;
        Vector2 offset{0.0, 0.0};
        if (auto placed = place_loop(face, loop, domain.periods, {}, hole.curves, offset); !placed) {
            return std::unexpected(placed.error());
        }
        rebranch_across_degenerate_row(surface, hole.curves, domain.periods);
        close_loop(hole.curves);
        holes.push_back(std::move(hole));
    }

    PlacementAnchor anchor;
    if (const auto cut = ring_cut(face, loops, domain.periods, holes)) {
        anchor = {cut->coordinate, cut->period, cut->axis};
    } else {
        anchor = seam_anchor(surface, loops, domain.periods);
    }

    // Every loop but the holes continues one chain, so that the two
    // wrapping loops of a ring join into one closed loop.
    UnwrappedFaceDomainLoop chain;
    Vector2 offset{0.0, 0.0};
    std::optional<LoopKind::Capping> capping;
    for (const auto& loop : loops) {
        if (loop.kind().is<LoopKind::Inner>()) continue;
        if (const auto* cap = loop.kind().get_if<LoopKind::Capping>()) capping = *cap;
        const bool wraps = loop.kind().is<LoopKind::Wrapping>();
        const PlacementAnchor loop_anchor = wraps ? anchor : PlacementAnchor{};
        if (auto placed = place_loop(face, loop, domain.periods, loop_anchor, chain.curves, offset); !placed) {
            return std::unexpected(placed.error());
        }
    }
    if (capping) {
        close_over_degenerate_row(surface, chain.curves, capping->axis, capping->side);
    } else {
        rebranch_across_degenerate_row(surface, chain.curves, domain.periods);
        close_loop(chain.curves);
    }

    domain.loops.reserve(1 + holes.size());
    domain.loops.push_back(std::move(chain));
    for (auto& hole : holes) domain.loops.push_back(std::move(hole));
    std::tie(domain.min, domain.max) = chart_bounds(domain.loops);
    if (domain.periods[0]) domain.origins[0] = domain.min.x;
    if (domain.periods[1]) domain.origins[1] = domain.min.y;
    return domain;
}

}  // namespace vorel::model::views
