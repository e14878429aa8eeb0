#include "model/views/face_trim_domain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim2/curve2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/nearest_on_segment.h"
#include "model/model.h"
#include "model/views/exact_loop.h"
#include "model/views/face.h"
#include "support/check.h"
#include "support/float_order.h"

namespace vorel::model::views {
namespace {

using geometry::Point2;
namespace intersections = geometry::dim2::intersections;

// The share of the chart's diagonal below which the polylines need not
// follow the boundary: a large face is not sampled to a tiny tolerance.
constexpr double relative_polyline_tolerance = 1e-4;

// The share of the chart's narrower side below which the polylines need
// not follow the boundary: a sliver far longer than it is wide (a strip
// between a rim and a curve that leaves it at a tiny angle) is sampled to
// its width, not to its length, or its polylines would close it up.
constexpr double relative_width_tolerance = 1e-2;

double diagonal_of(const UnwrappedFaceDomain& domain) {
    const double diagonal = std::hypot(domain.max.x - domain.min.x, domain.max.y - domain.min.y);
    return std::isfinite(diagonal) ? diagonal : 0.0;
}

// The tolerance below which the polylines need not follow the boundary of
// `domain`: the smaller of the shares of its diagonal and of its narrower
// side (where that side has a width), none below `tolerance`.
double polyline_tolerance(const UnwrappedFaceDomain& domain, double tolerance) {
    const double diagonal = diagonal_of(domain);
    if (!(diagonal > 0.0)) return tolerance;
    double share = relative_polyline_tolerance * diagonal;
    const double narrower = std::min(domain.max.x - domain.min.x, domain.max.y - domain.min.y);
    if (narrower > 0.0) share = std::min(share, relative_width_tolerance * narrower);
    return std::max(tolerance, share);
}

// The surface's natural domain, each range in increasing order.
std::pair<Point2, Point2> natural_box(const geometry::dim3::Surface& surface) {
    const auto domain = surface.domain();
    return {{domain.u.min(), domain.v.min()}, {domain.u.max(), domain.v.max()}};
}

// The offset from the point of segment a b nearest to p to p.
geometry::Vector2 segment_offset(Point2 p, Point2 a, Point2 b) { return p - geometry::nearest_on_segment(p, a, b); }

// The relative slack on a squared length, far above the few units in the
// last place by which its rounding and that of hypot may reorder two
// lengths; and an absolute one below which squares lose their digits.
constexpr double squared_slack = 1e-12;
constexpr double squared_floor = 1e-280;

double clamp_unit(double t) { return std::clamp(t, 0.0, 1.0); }

using PointBox = std::pair<Point2, Point2>;

// The box of the points; none without points or where a coordinate is not
// finite.
std::optional<PointBox> box_of_points(const std::vector<Point2>& points) {
    if (points.empty()) return std::nullopt;
    double lo_x = points.front().x;
    double lo_y = points.front().y;
    double hi_x = lo_x;
    double hi_y = lo_y;
    // x - x is 0 but for an infinite or NaN x, which leaves NaN in the sum.
    double spread = 0.0;
    for (const Point2& p : points) {
        lo_x = std::min(lo_x, p.x);
        lo_y = std::min(lo_y, p.y);
        hi_x = std::max(hi_x, p.x);
        hi_y = std::max(hi_y, p.y);
        spread += (p.x - p.x) + (p.y - p.y);
    }
    if (std::isnan(spread)) return std::nullopt;
    return PointBox{{lo_x, lo_y}, {hi_x, hi_y}};
}

// Room for the rounding of a segment's foot point, relative to the largest
// coordinate involved: far above the few units in the last place by which
// the foot `segment_offset` works out may stray from the segment's box.
constexpr double foot_rounding_room = 1e-9;
// Below every square `distance_from` compares: the share by which the floor
// of `box_floor` is lowered to cover the rounding of the squares.
constexpr double square_rounding_room = 1e-12;

// A lower bound on the squared offset `segment_offset` gives from p to any
// segment whose ends lie in `box`, rounding included; 0 where nothing
// better is known (NaN input).
double box_floor(Point2 p, const PointBox& box) {
    const auto gap = [](double x, double lo, double hi) {
        const double out = std::max({lo - x, x - hi, 0.0});
        const double room = foot_rounding_room * std::max({std::fabs(lo), std::fabs(hi), std::fabs(x)}) + 1e-300;
        return out > room ? out - room : 0.0;
    };
    if (std::isnan(p.x) || std::isnan(p.y)) return 0.0;
    const double gx = gap(p.x, box.first.x, box.second.x);
    const double gy = gap(p.y, box.first.y, box.second.y);
    return (gx * gx + gy * gy) * (1.0 - square_rounding_room);
}

// Lower and upper corner, indexed by axis.
using Box = std::pair<std::array<double, 2>, std::array<double, 2>>;

// The box of the control polygon of the curve's NURBS form, which holds the
// curve; none when the form cannot be made or has no finite point.
std::optional<Box> hull_box(const geometry::dim2::TrimmedCurve2& curve) {
    const auto nurbs = curve.to_nurbs();
    if (!nurbs) return std::nullopt;
    constexpr double inf = std::numeric_limits<double>::infinity();
    Box box{{inf, inf}, {-inf, -inf}};
    for (const auto& h : nurbs->control_points()) {
        const Point2 p = h.cartesian();
        box.first = {support::min_ignoring_nan(box.first[0], p.x), support::min_ignoring_nan(box.first[1], p.y)};
        box.second = {support::max_ignoring_nan(box.second[0], p.x), support::max_ignoring_nan(box.second[1], p.y)};
    }
    if (!std::isfinite(box.first[0]) || !std::isfinite(box.first[1]) || !std::isfinite(box.second[0]) ||
        !std::isfinite(box.second[1])) {
        return std::nullopt;
    }
    return box;
}

// Most period shifts of a curve tried against one boundary piece.
constexpr double max_crossing_shifts = 16.0;

// The whole-period shifts k * period, k from the least to the greatest that
// make [lo, hi] + k * period meet [piece_lo, piece_hi], at most
// `max_crossing_shifts` of them nearest 0; none when no shift makes them
// meet, 0 alone when the bounds give no finite count.
std::vector<double> period_shifts(double lo, double hi, double piece_lo, double piece_hi, double period) {
    const double first = std::ceil((piece_lo - hi) / period);
    const double last = std::floor((piece_hi - lo) / period);
    if (!std::isfinite(first) || !std::isfinite(last)) return {0.0};
    if (first > last) return {};
    const double from = std::clamp(0.0, first, std::max(first, last - max_crossing_shifts + 1.0));
    const double to = std::min(last, from + max_crossing_shifts - 1.0);
    std::vector<double> shifts;
    for (double k = from; k <= to; k += 1.0) shifts.push_back(k * period);
    return shifts;
}

// The polyline of a cap's loop started again at the chain's point nearest
// the cap's degenerate row. The loop as unwrapped runs from the bridge at
// its front (the chain's end E, E moved onto the row, the start S moved
// onto the row) through the chain from S to E, one period away from S; its
// sides up to the row stand at S and E. A chain that runs back and forth
// along the axis can pass above (towards the row) its own ends, so that its
// periodic images cross those sides, and the polygon takes in points beyond
// the chain. From the nearest point X to the row no image of the chain
// meets the side: the polygon runs from X to E, on along the chain's start
// moved by one period to X moved so, up to the row, along it and down to
// X. Left as it is when it does not have that shape.
std::vector<Point2> started_nearest_the_row(std::vector<Point2> polyline, const topology::CappingLoop& cap) {
    const bool along_u = cap.axis == geometry::dim2::Axis2::U;
    const auto along = [&](Point2 p) { return along_u ? p.x : p.y; };
    const auto across = [&](Point2 p) { return along_u ? p.y : p.x; };
    const auto at = [&](double a, double c) { return along_u ? Point2{a, c} : Point2{c, a}; };
    if (polyline.size() < 5) return polyline;
    const Point2 end = polyline[0];
    const double row = across(polyline[1]);
    if (along(polyline[1]) != along(end) || across(polyline[2]) != row || along(polyline[2]) != along(polyline[3])) {
        return polyline;
    }
    std::vector<Point2> chain(polyline.begin() + 3, polyline.end());
    chain.push_back(end);
    // Towards the row: the high side's row is the larger coordinate.
    const double toward = cap.side == geometry::dim2::DomainSide::High ? 1.0 : -1.0;
    std::size_t nearest = 0;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        if (toward * across(chain[k]) > toward * across(chain[nearest])) nearest = k;
    }
    if (nearest == 0 || nearest + 1 == chain.size()) return polyline;
    const geometry::Vector2 period = end - chain.front();
    std::vector<Point2> started(chain.begin() + static_cast<std::ptrdiff_t>(nearest), chain.end());
    for (std::size_t k = 1; k <= nearest; ++k) started.push_back(chain[k] + period);
    started.push_back(at(along(started.back()), row));
    started.push_back(at(along(chain[nearest]), row));
    return started;
}

// Within this share of the chart's scale a point may lie on either side of a
// bridge and of its image a period away, by the rounding of the two; a
// point that near is read at this many times the distance beside it.
constexpr double bridge_rounding = 1e-12;
constexpr double bridge_step = 100.0;

// The segments of every bridge of the loops: from each bridge point to the
// next, the last to the start of the piece it leads to.
std::vector<std::pair<Point2, Point2>> bridge_segments(const UnwrappedFaceDomain& domain) {
    std::vector<std::pair<Point2, Point2>> segments;
    for (const auto& loop : domain.loops) {
        for (const auto& piece : loop.curves) {
            for (std::size_t k = 0; k < piece.bridge.size(); ++k) {
                const Point2 next = k + 1 < piece.bridge.size() ? piece.bridge[k + 1] : piece.chart_start();
                segments.emplace_back(piece.bridge[k], next);
            }
        }
    }
    return segments;
}

// The largest size of a coordinate of the chart's box, at least 1; 1 for a
// box that is not finite.
double scale_of(const UnwrappedFaceDomain& domain) {
    const double largest = std::max(
        {std::fabs(domain.min.x), std::fabs(domain.min.y), std::fabs(domain.max.x), std::fabs(domain.max.y)});
    return std::isfinite(largest) ? std::max(1.0, largest) : 1.0;
}

// Whether the pcurve's trace is a straight segment, so that its polyline
// is exact: a line, or a NURBS of degree 1 between two control points
// (weights only move its points along the segment).
bool is_straight(const geometry::dim2::Curve2& curve) {
    if (curve.is<geometry::dim2::Line2>()) return true;
    const auto* nurbs = curve.get_if<geometry::dim2::NurbsCurve2>();
    return nurbs != nullptr && nurbs->degree() == 1 && nurbs->control_points().size() == 2;
}

// The largest distance of a piece's point halfway between two of its
// samples (at even steps of its parameter) from the chord between them.
// The count of samples comes from a chord-flatness refinement that halves
// only where the piece bends, while the samples are spread evenly: where
// the piece runs much faster in one part than in another, the even chords
// there stray from it by more than the tolerance the count was found for.
double midpoint_sag(const UnwrappedFaceDomainCurve& piece, const std::vector<Point2>& samples) {
    double sag = 0.0;
    const std::size_t n = samples.size() - 1;
    for (std::size_t j = 0; j < n; ++j) {
        const Point2 middle = piece.chart_point((static_cast<double>(j) + 0.5) / static_cast<double>(n));
        const geometry::Vector2 offset = segment_offset(middle, samples[j], samples[j + 1]);
        const double away = std::hypot(offset.x, offset.y);
        if (std::isfinite(away)) sag = std::max(sag, away);
    }
    return sag;
}

}  // namespace

bool is_inside_polyline(Point2 point, const std::vector<Point2>& polyline) {
    bool inside = false;
    const std::size_t n = polyline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 a = polyline[i];
        const Point2 b = polyline[(i + 1) % n];
        if ((a.y > point.y) == (b.y > point.y)) continue;
        if (point.x < (point.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

std::expected<FaceTrimDomain, UnwrappedFaceDomainError> FaceTrimDomain::create(const Face& face, double tolerance) {
    auto domain = UnwrappedFaceDomain::of_face(face);
    if (!domain) return std::unexpected(domain.error());
    FaceTrimDomain trim;
    trim.domain_ = std::move(*domain);
    trim.tolerance_ = tolerance;
    trim.effective_tolerance_ = polyline_tolerance(trim.domain_, tolerance);
    const bool straight = std::ranges::all_of(trim.domain_.loops, [](const UnwrappedFaceDomainLoop& loop) {
        return std::ranges::all_of(loop.curves, [](const UnwrappedFaceDomainCurve& piece) {
            return is_straight(piece.pcurve.curve);
        });
    });
    trim.polyline_deviation_ = straight ? 0.0 : trim.effective_tolerance_;
    // Loops that close in the chart (no period to wrap around) of lines and
    // circular arcs place the points the polylines leave in doubt exactly.
    const bool wraps = trim.domain_.periods[0].has_value() || trim.domain_.periods[1].has_value();
    trim.exact_near_boundary_ = !straight && !wraps && std::ranges::all_of(trim.domain_.loops, has_exact_pieces);
    trim.polylines_.reserve(trim.domain_.loops.size());
    for (const auto& loop : trim.domain_.loops) {
        trim.polylines_.push_back(loop.adaptive_polyline(polyline_depth, trim.effective_tolerance_));
        for (const auto& piece : loop.curves) {
            if (is_straight(piece.pcurve.curve)) continue;
            const std::size_t segments = piece.pcurve.adaptive_segments(polyline_depth, trim.effective_tolerance_);
            const std::size_t n = std::max<std::size_t>(segments, 1);
            std::vector<Point2> samples;
            samples.reserve(n + 1);
            for (std::size_t j = 0; j <= n; ++j) {
                samples.push_back(piece.chart_point(static_cast<double>(j) / static_cast<double>(n)));
            }
            trim.polyline_deviation_ = std::max(trim.polyline_deviation_, midpoint_sag(piece, samples));
            trim.curved_polylines_.push_back(std::move(samples));
        }
    }
    // A cap is told by its loop definition, without walking the loop.
    const auto* definitions = face.model().faces().get(face.key())->boundary.loop_list();
    if (definitions != nullptr && !trim.polylines_.empty()) {
        for (const auto& definition : *definitions) {
            if (const auto* cap = std::get_if<topology::CappingLoop>(&definition.value)) {
                trim.exact_near_boundary_ = false;
                trim.polylines_.front() = started_nearest_the_row(std::move(trim.polylines_.front()), *cap);
            }
        }
    }
    trim.bridges_ = bridge_segments(trim.domain_);
    trim.chart_scale_ = scale_of(trim.domain_);
    trim.polyline_boxes_.reserve(trim.polylines_.size());
    for (const auto& polyline : trim.polylines_) trim.polyline_boxes_.push_back(box_of_points(polyline));
    // The chain holds the pieces of every loop but the inner ones, so it is
    // empty exactly when the face has inner loops only.
    const bool only_holes = trim.domain_.loops.front().curves.empty();
    if (only_holes) trim.surface_box_ = natural_box(face.model().faces().get(face.key())->surface);
    return trim;
}

TrimClassification FaceTrimDomain::classify(Point2 point) const {
    const auto images = domain_.images(point);
    for (const Point2& image : images) {
        for (std::size_t loop = 0; loop < domain_.loops.size(); ++loop) {
            for (const auto& piece : domain_.loops[loop].curves) {
                if (!piece.pcurve.contains(image, tolerance_)) continue;
                const double lo = piece.pcurve.interval.start.value;
                const double hi = piece.pcurve.interval.end.value;
                const double t = hi == lo ? 0.0 : (piece.pcurve.native_parameter_at(image) - lo) / (hi - lo);
                return {{}, TrimClassification::OnBoundary{loop, clamp_unit(t)}};
            }
        }
    }
    double distance = distance_from(images);
    // Within the polylines' deviation of them a point may lie between a
    // polyline and the curve it samples, where only the curve tells its side
    // and its distance.
    const bool exact = exact_near_boundary_ && distance <= 2.0 * polyline_deviation_;
    if (exact) distance = exact_distance(images);
    bool inside = is_inside_trim(images, exact);
    // A bridge bounds nothing, so both sides of it lie on the same side of
    // the trim; where they differ a boundary runs that near and the point's
    // own reading stands.
    if (const auto step = step_off_bridge(images)) {
        const bool ahead = is_inside_trim(domain_.images(point + *step), exact);
        if (ahead == is_inside_trim(domain_.images(point - *step), exact)) inside = ahead;
    }
    if (inside) return {{}, TrimClassification::Inside{distance}};
    return {{}, TrimClassification::Outside{distance}};
}

bool FaceTrimDomain::is_inside_trim(const std::vector<Point2>& images, bool exact) const {
    const auto inside_any = [&](std::size_t first_polyline) {
        for (std::size_t i = first_polyline; i < polylines_.size(); ++i) {
            if (is_inside_images(images, i, exact)) return true;
        }
        return false;
    };
    if (surface_box_) return !inside_any(0);
    if (polylines_.empty() || polylines_.front().empty()) return false;
    return is_inside_images(images, 0, exact) && !inside_any(1);
}

std::optional<geometry::Vector2> FaceTrimDomain::step_off_bridge(const std::vector<Point2>& images) const {
    const double near = bridge_rounding * chart_scale_;
    for (const auto& [a, b] : bridges_) {
        for (const Point2& image : images) {
            const geometry::Vector2 d = segment_offset(image, a, b);
            if (!(d.x * d.x + d.y * d.y <= near * near)) continue;
            const geometry::Vector2 along = b - a;
            const double length = std::hypot(along.x, along.y);
            if (!(length > near)) break;
            const double step = bridge_step * near / length;
            return geometry::Vector2{-along.y * step, along.x * step};
        }
    }
    return std::nullopt;
}

double FaceTrimDomain::exact_distance(const std::vector<Point2>& images) const {
    double nearest = std::numeric_limits<double>::infinity();
    for (const Point2& image : images) {
        for (const auto& loop : domain_.loops) {
            const auto found = exact_loop_distance(image, loop);
            VOREL_CHECK(found.has_value(), "a trim with exact pieces measures them exactly");
            nearest = std::fmin(nearest, *found);
        }
    }
    return nearest;
}

double FaceTrimDomain::boundary_distance(Point2 point) const { return distance_from(domain_.images(point)); }

bool FaceTrimDomain::is_inside(Point2 point, std::size_t i) const {
    // Level with or above every point, or below every point, no edge
    // straddles the point's level: the even-odd rule finds no crossing.
    if (const auto& box = polyline_boxes_[i]; box && (point.y >= box->second.y || point.y < box->first.y)) {
        return false;
    }
    return is_inside_polyline(point, polylines_[i]);
}

bool FaceTrimDomain::is_inside_images(const std::vector<Point2>& images, std::size_t i, bool exact) const {
    bool inside = false;
    for (const Point2& image : images) {
        const auto exact_side = exact ? is_inside_exact_loop(image, domain_.loops[i]) : std::nullopt;
        if (exact_side ? *exact_side : is_inside(image, i)) inside = !inside;
    }
    return inside;
}

double FaceTrimDomain::distance_from(const std::vector<Point2>& images) const {
    // The least hypot of the segments' offsets, taken only where the
    // squared length comes within the slack of the least square met so
    // far: a segment passed over lies farther than the nearest by more than
    // either rounding, so its hypot is not the least. A NaN square is
    // passed over: its hypot is NaN or infinite, which never lowers the
    // +infinity the search starts from.
    double nearest = std::numeric_limits<double>::infinity();
    double least_square = std::numeric_limits<double>::infinity();
    // A polyline whose box lies beyond the slack of the least square met so
    // far holds no segment that would be taken: it is passed over whole.
    for (const Point2& image : images) {
        for (std::size_t k = 0; k < polylines_.size(); ++k) {
            const auto& box = polyline_boxes_[k];
            if (box && box_floor(image, *box) > least_square * (1.0 + squared_slack) + squared_floor) continue;
            const auto& polyline = polylines_[k];
            const std::size_t n = polyline.size();
            for (std::size_t i = 0; i < n; ++i) {
                const geometry::Vector2 d = segment_offset(image, polyline[i], polyline[(i + 1) % n]);
                const double square = d.x * d.x + d.y * d.y;
                if (!(square <= least_square * (1.0 + squared_slack) + squared_floor)) continue;
                least_square = std::fmin(least_square, square);
                const double distance = std::hypot(d.x, d.y);
                if (!std::isnan(distance)) nearest = std::min(nearest, distance);
            }
        }
    }
    return nearest;
}

double FaceTrimDomain::curved_boundary_distance(Point2 point) const {
    double nearest = std::numeric_limits<double>::infinity();
    for (const Point2& image : domain_.images(point)) {
        for (const auto& polyline : curved_polylines_) {
            for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
                const geometry::Vector2 d = segment_offset(image, polyline[i], polyline[i + 1]);
                const double distance = std::hypot(d.x, d.y);
                if (!std::isnan(distance)) nearest = std::min(nearest, distance);
            }
        }
    }
    return nearest;
}

std::expected<void, TrimCrossingError> FaceTrimDomain::crossings(
    const geometry::dim2::TrimmedCurve2& curve, const intersections::CurveIntersectionOptions2& options,
    std::vector<double>& out) const {
    std::vector<TrimCrossing> found;
    const auto done = crossings(curve, options, found);
    for (const auto& crossing : found) out.push_back(crossing.t);
    return done;
}

std::expected<void, TrimCrossingError> FaceTrimDomain::crossings(
    const geometry::dim2::TrimmedCurve2& curve, const intersections::CurveIntersectionOptions2& options,
    std::vector<TrimCrossing>& out) const {
    const auto failed = [](intersections::IntersectionError error) {
        return std::unexpected(TrimCrossingError{{}, TrimCrossingError::Search{std::move(error)}});
    };
    const bool wraps = domain_.periods[0] || domain_.periods[1];
    std::optional<Box> curve_box;
    if (wraps) curve_box = hull_box(curve);
    // The curve moved by whole periods, one per shift met so far, each
    // prepared for the search when it first meets a piece; a deque keeps
    // every image in place while more are added.
    struct Image {
        std::array<double, 2> shift;
        std::optional<geometry::dim2::TrimmedCurve2> moved;
        std::optional<intersections::PreparedCurve2> prepared;

        [[nodiscard]] const geometry::dim2::TrimmedCurve2& of(const geometry::dim2::TrimmedCurve2& curve) const {
            return moved ? *moved : curve;
        }
    };
    std::deque<Image> images;
    const auto image =
        [&](const std::array<double, 2>& shift) -> std::expected<Image*, intersections::IntersectionError> {
        for (auto& held : images) {
            if (held.shift == shift) return &held;
        }
        Image added{shift, std::nullopt, std::nullopt};
        if (shift[0] != 0.0 || shift[1] != 0.0) {
            auto moved = curve.translated(shift[0], shift[1]);
            if (!moved) return std::unexpected(intersections::IntersectionError::Nurbs{std::move(moved.error())});
            added.moved = std::move(*moved);
        }
        // The options are refused before any form is made, as each search does.
        if (!options.is_valid()) return std::unexpected(intersections::IntersectionError::InvalidOptions{});
        auto prepared = intersections::PreparedCurve2::of(added.of(curve));
        if (!prepared) return std::unexpected(std::move(prepared.error()));
        added.prepared = std::move(*prepared);
        return &images.emplace_back(std::move(added));
    };
    for (std::size_t l = 0; l < domain_.loops.size(); ++l) {
        for (std::size_t p = 0; p < domain_.loops[l].curves.size(); ++p) {
            const auto& piece = domain_.loops[l].curves[p];
            std::array<std::vector<double>, 2> shifts{std::vector<double>{0.0}, std::vector<double>{0.0}};
            if (curve_box) {
                if (const auto piece_box = hull_box(piece.pcurve)) {
                    const double pad = options.linear_tolerance + options.box_margin;
                    for (std::size_t axis = 0; axis < 2; ++axis) {
                        const auto& period = domain_.periods[axis];
                        if (!period) continue;
                        shifts[axis] = period_shifts(curve_box->first[axis] - pad, curve_box->second[axis] + pad,
                                                     piece_box->first[axis], piece_box->second[axis], *period);
                    }
                }
            }
            for (const double du : shifts[0]) {
                for (const double dv : shifts[1]) {
                    const auto moved = image({du, dv});
                    if (!moved) return failed(moved.error());
                    const auto hits = intersections::intersect_curves_with_options((*moved)->of(curve),
                                                                                   *(*moved)->prepared, piece.pcurve,
                                                                                   options);
                    if (!hits) return failed(hits.error());
                    if (!hits->is_complete()) {
                        return std::unexpected(TrimCrossingError{{}, TrimCrossingError::Incomplete{hits->incomplete}});
                    }
                    for (const auto& hit : hits->intersections) {
                        if (const auto* point = hit.get_if<intersections::CurveIntersection2::Point>()) {
                            out.push_back({clamp_unit(point->t_a), l, p, false});
                        } else if (const auto* overlap = hit.get_if<intersections::CurveIntersection2::Overlap>()) {
                            out.push_back({clamp_unit(overlap->range_a.start), l, p, true});
                            out.push_back({clamp_unit(overlap->range_a.end), l, p, true});
                        }
                    }
                }
            }
        }
    }
    return {};
}

}  // namespace vorel::model::views
