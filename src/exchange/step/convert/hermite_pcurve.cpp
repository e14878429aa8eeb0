#include "exchange/step/convert/hermite_pcurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "exchange/step/convert/pcurve.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/surface_geometry.h"

namespace vorel::exchange::step::convert {

using geometry::Interval;
using geometry::NormalizedParam;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector2;
using geometry::Vector3;
using geometry::dim2::Axis2;
using geometry::dim2::NurbsCurve2;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Surface;
using geometry::dim3::TrimmedCurve;
using geometry::nurbs::NurbsError;

namespace {

// The pieces a fit starts from at least, spread evenly over the breaks.
constexpr std::size_t first_pieces = 4;
// The step of the normalised parameter by which a node's one-sided tangents
// are taken inside each of its pieces: far inside the piece's spans of the
// edge and the surface, and so short that the tangent changes along it by
// much less than any goal.
constexpr double side_step = 1e-10;
// sin^2 of the angle between the surface's derivatives under which they
// span no plane (a pole, an apex, a surface folded on itself).
constexpr double flat_frame = 1e-12;
// The step (in the surface's parameters) of the differences that give its
// second derivatives, and the offset (mm) of an edge from its surface under
// which they change its image's tangent by nothing that counts.
constexpr double difference_step = 1e-5;
constexpr double negligible_offset = 1e-13;
// A piece that misses is cut evenly into as many pieces as would bring its
// miss within the goal if the miss fell with the sixth power of the length
// (a quintic's, where the image is smooth), times this margin, so that the
// pieces are checked once and pass; at least two and at most
// `most_cuts`, since far from the goal the miss need not fall that way yet.
constexpr double cut_margin = 1.1;
constexpr double most_cuts = 8.0;
// The shortest piece a cut makes: below it the image is not smooth. Beside
// a collapsed row (within `pole_band` of it in the parameter across it) the
// image of a smooth edge that passes a pole at a distance d turns by half a
// period within a stretch of the order of d: the pieces there may be as
// short as a few roundings of the parameter.
constexpr double shortest_piece = 1e-7;
constexpr double shortest_pole_piece = 1e-14;
constexpr double pole_band = 1e-3;

// The step, relative to the shorter piece at a node, by which the tangents
// are differenced for the image's second derivative there: short enough
// that the difference's error (the step squared) is far below any goal,
// long enough that rounding does not count.
constexpr double bend_step = 1e-3;
// Parameter-space tolerance for a sample on a domain bound.
constexpr double bound_tolerance = 1e-9;
// Squared model-space distance under which two points coincide.
constexpr double coincident_squared = 1e-18;
// The most halvings by which the image is followed from a node: enough to
// resolve a pass a rounding away from a pole.
constexpr int most_follow_halvings = 48;
// Steps of the search for a knot crossing, which converges superlinearly:
// the image is smooth on each side.
constexpr int crossing_steps = 60;

double& coordinate(Point2& p, Axis2 direction) { return direction == Axis2::U ? p.x : p.y; }
double coordinate(const Point2& p, Axis2 direction) { return direction == Axis2::U ? p.x : p.y; }

// The distinct knots strictly inside the knot domain: where a NURBS
// surface may lose smoothness across.
std::vector<double> interior_lines(const geometry::dim3::nurbs::KnotVector& knots, double lo, double hi) {
    std::vector<double> out;
    for (const double k : knots.values()) {
        if (k > lo && k < hi && (out.empty() || k != out.back())) out.push_back(k);
    }
    return out;
}

// A point of the edge's image with the first and second derivatives of
// the image there: `before` on the piece that ends at it, `after` on the
// one that starts. A second derivative left out is that of the cubic
// through the piece's ends.
struct Node {
    double s;
    Point2 uv;
    Vector2 before;
    Vector2 after;
    // The distance (mm) between the edge's point and the surface's.
    double off = 0.0;
    std::optional<Vector2> before_bend = std::nullopt;
    std::optional<Vector2> after_bend = std::nullopt;
    // Where the image is smooth at the node and its second derivative is
    // left out: the offset correction its tangent was taken with and the
    // shorter piece at it, from which `bend_ends` takes the second
    // derivative of both sides at once.
    struct Smooth {
        Vector2 correction;
        double reach;
    };
    std::optional<Smooth> smooth = std::nullopt;
};

// The image of the edge's point at some s, with that point and the
// surface's point at the image.
struct Sample {
    Point2 uv;
    Point3 on_edge;
    Point3 on_surface;
};

class HermiteFit {
public:
    HermiteFit(const Surface& surface, const TrimmedCurve& edge, double goal, std::size_t most_pieces)
        : surface_(surface),
          edge_(edge),
          goal_(goal),
          most_pieces_(most_pieces),
          collapsed_(CollapsedRows::of(surface)),
          poles_(pole_points(surface)) {
        const auto periodicity = surface.periodicity();
        periods_ = {periodicity.period_u(), periodicity.period_v()};
        const auto domain = surface.domain();
        ranges_ = {domain.u, domain.v};
        if (const auto* nurbs = surface.get_if<geometry::dim3::nurbs::NurbsSurface>()) {
            const auto [u0, u1] = nurbs->domain_u();
            const auto [v0, v1] = nurbs->domain_v();
            lines_ = {interior_lines(nurbs->knots_u(), u0, u1), interior_lines(nurbs->knots_v(), v0, v1)};
        }
    }

    std::expected<std::optional<HermitePcurve>, NurbsError> run(std::span<const double> breaks,
                                                                const std::optional<Point2>& start_uv) {
        const std::vector<double> parameters = starting_parameters(breaks);
        const auto first = start_uv ? std::expected<Point2, NurbsError>{*start_uv} : first_image(parameters);
        if (!first) return std::unexpected(first.error());
        first_ = *first;
        const Point3 on_surface = surface_.point_at(first->x, first->y);
        std::vector<Node> start{
            {parameters.front(), *first, {}, {}, geometry::distance(edge_point(parameters.front()), on_surface)}};
        for (std::size_t i = 1; i < parameters.size(); ++i) {
            const auto followed = follow(parameters[i - 1], start.back().uv, parameters[i]);
            if (!followed && error_) return std::unexpected(*error_);
            if (!followed) return std::nullopt;
            start.push_back(
                {parameters[i], followed->uv, {}, {}, geometry::distance(followed->on_edge, followed->on_surface)});
        }
        if (!set_starting_derivatives(start, breaks)) return std::nullopt;
        nodes_.push_back(start.front());
        deviation_ = start.front().off;
        for (std::size_t i = 0; i + 1 < start.size(); ++i) {
            if (!fill(start[i], start[i + 1])) break;
        }
        if (error_) return std::unexpected(*error_);
        if (nodes_.back().s != start.back().s) return std::nullopt;
        return assemble();
    }

private:
    // The image of the first starting parameter as the inversion of all of
    // them places it (its period, the side of a closing bound its
    // neighbours lie on); the others are followed from it.
    std::expected<Point2, NurbsError> first_image(const std::vector<double>& parameters) const {
        auto uv = invert(surface_, edge_, parameters);
        if (!uv) return std::unexpected(uv.error());
        return uv->front();
    }

    // Whether the surface has interior knot lines, across which its image
    // may lose smoothness wherever a node lies.
    bool has_knot_lines() const { return !lines_[0].empty() || !lines_[1].empty(); }

    // The derivatives of the starting nodes. A break, where the edge may
    // lose smoothness, takes the tangent of each side; the two ends take
    // the one of the side the edge runs on; the nodes that cut a span
    // evenly on a surface without knot lines lie where the image is
    // smooth, and take one tangent for both sides (and one second
    // derivative, when a piece needs it); on one with knot lines, the
    // tangent of each side.
    bool set_starting_derivatives(std::vector<Node>& start, std::span<const double> breaks) const {
        const std::size_t last = start.size() - 1;
        for (std::size_t i = 0; i <= last; ++i) {
            Node& node = start[i];
            if (i == 0 || i == last) {
                const auto side = one_sided(node, start[i == 0 ? 1 : last - 1]);
                if (!side) return false;
                node.before = node.after = *side;
            } else if (has_knot_lines() || std::ranges::binary_search(breaks, node.s)) {
                if (!set_sides(node, start[i - 1], start[i + 1])) return false;
            } else {
                const double reach = std::min(node.s - start[i - 1].s, start[i + 1].s - node.s);
                if (!set_smooth_tangent(node, reach)) return false;
            }
        }
        return true;
    }

    // The breaks, each of their spans cut evenly so that the fit starts
    // from at least `first_pieces` pieces.
    static std::vector<double> starting_parameters(std::span<const double> breaks) {
        const std::size_t spans = breaks.size() - 1;
        const std::size_t cuts = (first_pieces + spans - 1) / spans;
        std::vector<double> out;
        for (std::size_t i = 0; i < spans; ++i) {
            for (std::size_t k = 0; k < cuts; ++k) {
                out.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * static_cast<double>(k) / cuts);
            }
        }
        out.push_back(breaks.back());
        return out;
    }

    Point3 edge_point(double s) const { return edge_.curve.point_at(edge_.interval.at(NormalizedParam{s}).value); }

    // dC/ds, s the normalised parameter.
    Vector3 edge_speed(double s) const {
        const double t0 = edge_.interval.start.value;
        const double t1 = edge_.interval.end.value;
        return edge_.curve.derivative_at(edge_.interval.at(NormalizedParam{s}).value, 1) * (t1 - t0);
    }

    // II x: the second fundamental form (the second derivatives' components
    // along `normal`) applied to the chart direction x, by a difference of
    // the first derivatives `at` uv and a step along x. The difference's
    // error, of the step's order, is far below what counts: the offset it
    // is multiplied by is itself a small fraction of the surface's radii.
    Vector2 curvature_along(const Point2& uv, const geometry::SurfaceDerivatives& at, const Vector2& x,
                            const Vector3& normal) const {
        const double length = std::hypot(x.x, x.y);
        if (!(length > 0.0)) return {0.0, 0.0};
        const Vector2 step = x * (difference_step / length);
        const auto ahead = surface_.point_and_derivative_at(uv.x + step.x, uv.y + step.y);
        const double scale = length / difference_step;
        return {dot(ahead.d_u - at.d_u, normal) * scale, dot(ahead.d_v - at.d_v, normal) * scale};
    }

    // d(u, v)/ds at `uv`, the foot on the surface of the edge's point at s,
    // with the correction (added to the edge's speed resolved along Su and
    // Sv) that its offset from the surface asks for: for an edge at an offset
    // d the foot moves by (I - d II)^-1 of that speed (I and II the
    // fundamental forms), taken here by one correction, which leaves a
    // relative error of (d times the curvature) squared. A `shared`
    // correction, that of a point a short step away, is used as it is: the
    // tangents differenced for a second derivative change their correction
    // by far less than the goal notices, and skip the edge's point and the
    // surface's second derivatives. Nothing where Su and Sv span no plane.
    struct Tangent {
        Vector2 x;
        Vector2 correction;
    };
    // `on_edge` is the edge's point at s where the caller has it.
    std::optional<Tangent> tangent_with(const Point2& uv, double s, const std::optional<Vector2>& shared,
                                        const std::optional<Point3>& on_edge = std::nullopt) const {
        const auto d = surface_.point_and_derivative_at(uv.x, uv.y);
        const Vector3 c = edge_speed(s);
        const double a00 = dot(d.d_u, d.d_u);
        const double a01 = dot(d.d_u, d.d_v);
        const double a11 = dot(d.d_v, d.d_v);
        const double det = a00 * a11 - a01 * a01;
        if (!(det > flat_frame * a00 * a11) || !std::isfinite(det)) return std::nullopt;
        const auto solve = [&](double b0, double b1) {
            return Vector2{(a11 * b0 - a01 * b1) / det, (a00 * b1 - a01 * b0) / det};
        };
        const double b0 = dot(d.d_u, c);
        const double b1 = dot(d.d_v, c);
        Vector2 correction{0.0, 0.0};
        if (shared) {
            correction = *shared;
        } else {
            const Vector3 normal = cross(d.d_u, d.d_v) / std::sqrt(det);
            const double offset = dot((on_edge ? *on_edge : edge_point(s)) - d.point, normal);
            if (std::abs(offset) > negligible_offset) {
                correction = curvature_along(uv, d, solve(b0, b1), normal) * offset;
            }
        }
        const Vector2 x = solve(b0 + correction.x, b1 + correction.y);
        if (!std::isfinite(x.x) || !std::isfinite(x.y)) return std::nullopt;
        return Tangent{x, correction};
    }

    std::optional<Vector2> tangent(const Point2& uv, double s) const {
        const auto found = tangent_with(uv, s, std::nullopt);
        if (!found) return std::nullopt;
        return found->x;
    }

    // The tangent at `node` on its side towards `toward`: taken a side step
    // inside, so that the surface and the edge are evaluated on that side
    // of a knot.
    std::optional<Vector2> one_sided(const Node& node, const Node& toward) const {
        const double ds = toward.s - node.s;
        if (ds == 0.0) return std::nullopt;
        const double step = std::copysign(side_step, ds);
        const Point2 inside = node.uv + (toward.uv - node.uv) * (step / ds);
        return tangent(inside, node.s + step);
    }

    // d2(u, v)/ds2 on the side of `node` towards `toward`, whose tangent
    // there is t: the one-sided difference of second order of the tangents
    // two steps inside. The tangents are taken at the image the tangent
    // predicts there; its error (the second derivative times the step
    // squared) cancels from the difference to that order.
    std::optional<Vector2> one_sided_bend(const Node& node, const Node& toward, const Vector2& t) const {
        const double d = std::copysign(bend_step * std::abs(toward.s - node.s), toward.s - node.s);
        const auto near = tangent_with(node.uv + t * d, node.s + d, std::nullopt);
        if (!near) return std::nullopt;
        const auto far = tangent_with(node.uv + t * (2.0 * d), node.s + 2.0 * d, near->correction);
        if (!far) return std::nullopt;
        return (near->x * 4.0 - far->x - t * 3.0) / (2.0 * d);
    }

    // The tangent and the second derivative of a node inside a smooth
    // stretch of the image, the latter by the central difference of the
    // tangents a step to either side (`reach` the shorter piece at it;
    // `on_edge` the edge's point at the node where the caller has it).
    bool set_smooth(Node& node, double reach, const std::optional<Point3>& on_edge = std::nullopt) const {
        if (!set_smooth_tangent(node, reach, on_edge)) return false;
        return set_smooth_bend(node);
    }

    // The tangent of a node inside a smooth stretch of the image, its
    // second derivative left out until a piece needs it.
    bool set_smooth_tangent(Node& node, double reach, const std::optional<Point3>& on_edge = std::nullopt) const {
        const auto t = tangent_with(node.uv, node.s, std::nullopt, on_edge);
        if (!t) return false;
        node.before = node.after = t->x;
        node.smooth = Node::Smooth{t->correction, reach};
        return true;
    }

    // The second derivative of a node inside a smooth stretch, whose
    // tangent is set: the central difference of the tangents a step to
    // either side.
    bool set_smooth_bend(Node& node) const {
        const double d = bend_step * node.smooth->reach;
        const Vector2 t = node.after;
        const auto ahead = tangent_with(node.uv + t * d, node.s + d, node.smooth->correction);
        const auto behind = tangent_with(node.uv - t * d, node.s - d, node.smooth->correction);
        if (!ahead || !behind) return false;
        node.before_bend = node.after_bend = (ahead->x - behind->x) / (2.0 * d);
        return true;
    }

    // The tangents of a node on each side, towards the nodes `previous` and
    // `next`: where the image may kink. Their second derivatives are left
    // out until a piece needs them (`bend_ends`).
    bool set_sides(Node& node, const Node& previous, const Node& next) const {
        const auto before = one_sided(node, previous);
        const auto after = one_sided(node, next);
        if (!before || !after) return false;
        node.before = *before;
        node.after = *after;
        return true;
    }

    // Gives the piece from a to b the second derivatives its ends leave out.
    // A kink node takes them on demand: an edge of many short spans (a
    // section curve of cubic arcs) has a node at each span's end, where the
    // cubic through the piece's ends often meets the goal, and the two
    // tangents of each side's difference would cost more than the piece.
    bool bend_ends(Node& a, Node& b) const {
        if (!a.after_bend) {
            if (a.smooth) {
                if (!set_smooth_bend(a)) return false;
            } else {
                a.after_bend = one_sided_bend(a, b, a.after);
                if (!a.after_bend) return false;
            }
        }
        if (!b.before_bend) {
            if (b.smooth) {
                if (!set_smooth_bend(b)) return false;
            } else {
                b.before_bend = one_sided_bend(b, a, b.before);
                if (!b.before_bend) return false;
            }
        }
        return true;
    }

    // The (u, v) of the edge's point at s, moved by whole periods (or across
    // a closing bound) next to `near`; on a collapsed row, with the free
    // coordinate of `near`.
    std::optional<Sample> image(double s, const Point2& near) {
        const Point3 p = edge_point(s);
        auto found = surface_.param_near(p, near, std::max(1e3 * goal_, 1e-6));
        if (!found) {
            error_ = found.error();
            return std::nullopt;
        }
        Point2 uv = *found;
        // A point the inversion placed at u = 0 beside a pole (a vertex 1e-9
        // mm off it) takes its own u and keeps it, as the first image does:
        // continuing the image before it instead, a section ending at such a
        // vertex ended a quarter turn from where the next use starts there,
        // its last stretch swinging back across that use in the chart.
        const bool by_convention = is_placed_by_convention(surface_, poles_, uv, p);
        if (by_convention) uv = own_place(surface_, uv, p);
        if (!by_convention && is_on_collapsed_row(surface_, collapsed_, uv)) {
            // A pole: every value of the row's free coordinate maps there,
            // and the one the image comes from continues it.
            if (std::ranges::any_of(collapsed_.u, [&](double row) { return std::abs(uv.x - row) <= pole_band; })) {
                uv.y = near.y;
            } else {
                uv.x = near.x;
            }
        }
        for (const Axis2 direction : {Axis2::U, Axis2::V}) {
            const auto index = static_cast<std::size_t>(direction);
            double& x = coordinate(uv, direction);
            const double target = coordinate(near, direction);
            if (const auto period = periods_[index]) {
                x -= *period * std::round((x - target) / *period);
                if (by_convention) x = nearer_the_start(x, target, *period, coordinate(first_, direction));
                continue;
            }
            const double lo = ranges_[index].start.value;
            const double hi = ranges_[index].end.value;
            const double other = std::abs(x - lo) <= bound_tolerance   ? hi
                                 : std::abs(x - hi) <= bound_tolerance ? lo
                                                                       : x;
            if (other == x || !(std::abs(other - target) < std::abs(x - target))) continue;
            // The bounds meet where the image's row or column crosses them:
            // the image itself lies only near its bound.
            Point2 on_lo = uv;
            Point2 on_hi = uv;
            coordinate(on_lo, direction) = lo;
            coordinate(on_hi, direction) = hi;
            const Point3 here = surface_.point_at(on_lo.x, on_lo.y);
            const Point3 there = surface_.point_at(on_hi.x, on_hi.y);
            if (geometry::distance_squared(here, there) <= coincident_squared) x = other;
        }
        return Sample{uv, p, surface_.point_at(uv.x, uv.y)};
    }

    // `x`, the image of a point placed about a pole at its own u, moved
    // next to `target`, the image before it. Where it still lies more than
    // a quarter period from it the edge runs through the pole between them
    // (within what the inversion and the follow's halvings tell apart), and
    // its image jumps by about half a period either way round: the way back
    // towards `start`, the fit's first image, is taken, so that an edge from
    // a vertex beside one pole through both poles to a vertex beside the
    // other returns to the u it started from, as the uses of the face
    // between them do.
    static double nearer_the_start(double x, double target, double period, double start) {
        if (!(std::abs(x - target) > 0.25 * period)) return x;
        const double other = x > target ? x - period : x + period;
        return std::abs(other - start) < std::abs(x - start) ? other : x;
    }

    // Whether the piece from a to b runs beside a collapsed row, both its
    // ends within `pole_band` of it: there the image turns fast however
    // smooth the edge is.
    bool passes_near_collapsed_row(const Node& a, const Node& b) const {
        const auto beside = [](const Point2& uv, const std::vector<double>& rows, Axis2 across) {
            return std::ranges::any_of(rows,
                                       [&](double row) { return std::abs(coordinate(uv, across) - row) <= pole_band; });
        };
        return std::ranges::any_of(std::array{Axis2::U, Axis2::V}, [&](Axis2 across) {
            const auto& rows = across == Axis2::U ? collapsed_.u : collapsed_.v;
            return beside(a.uv, rows, across) && beside(b.uv, rows, across);
        });
    }

    // Whether the piece from a to b, its image's points at its quarters and
    // the piece's own points there lie within `pole_reach` of one pole: a
    // piece there is taken as it lies, since the image jumps where the
    // inversion gives every point one u.
    bool hugs_a_pole(const Node& a, const Node& b, const std::array<Sample, 2>& quarters) const {
        const auto near = [](const Point3& p, const Point3& pole) { return geometry::distance(p, pole) <= pole_reach; };
        return std::ranges::any_of(poles_, [&](const Point3& pole) {
            if (!near(surface_.point_at(a.uv.x, a.uv.y), pole) || !near(surface_.point_at(b.uv.x, b.uv.y), pole)) {
                return false;
            }
            for (std::size_t k = 0; k < 2; ++k) {
                const Point2 fitted = quintic_at(a, b, k == 0 ? 0.25 : 0.75);
                if (!near(quarters[k].on_edge, pole) || !near(surface_.point_at(fitted.x, fitted.y), pole))
                    return false;
            }
            return true;
        });
    }

    // How far along the surface the image at uv stands from the foot of the
    // edge's point p: nothing where the image is that foot (the offset
    // between them is along the normal), the point's distance along the
    // surface where the inversion pinned the image to a bound of the domain
    // (an edge that ends a rounding past the rim of a bounded surface).
    // Nothing where the derivatives span no plane.
    double slip(const Point2& uv, const Point3& p) const {
        const auto d = surface_.point_and_derivative_at(uv.x, uv.y);
        const Vector3 normal = cross(d.d_u, d.d_v);
        const double squared = dot(normal, normal);
        if (!(squared > 0.0) || !std::isfinite(squared)) return 0.0;
        const Vector3 offset = p - d.point;
        return (offset - normal * (dot(offset, normal) / squared)).length();
    }

    // Whether the piece from a to b misses the image at each quarter by no
    // more than the goal beyond the slips there: the quarter's own, and each
    // end's times that end's share of the quintic's point (its position's
    // Hermite weight). A piece from an image pinned to a bound misses the
    // images beside it so however short it is cut, as the edge there lies
    // that far off the bounded surface.
    bool misses_only_by_slip(const Node& a, const Node& b, const std::array<Sample, 2>& quarters) const {
        const double slip_a = slip(a.uv, edge_point(a.s));
        const double slip_b = slip(b.uv, edge_point(b.s));
        for (std::size_t k = 0; k < 2; ++k) {
            const double f = k == 0 ? 0.25 : 0.75;
            const double from_a = 1.0 - f * f * f * (10.0 - 15.0 * f + 6.0 * f * f);
            const double slips = from_a * slip_a + (1.0 - from_a) * slip_b + slip(quarters[k].uv, quarters[k].on_edge);
            const Point2 fitted = quintic_at(a, b, f);
            const double miss = geometry::distance(surface_.point_at(fitted.x, fitted.y), quarters[k].on_surface);
            if (!(miss <= goal_ + slips)) return false;
        }
        return true;
    }

    // Whether b lies more than a quarter period from a along a periodic
    // direction: a step along the image that far may have left the period
    // it runs in.
    bool turns_far(const Point2& a, const Point2& b) const {
        for (const Axis2 direction : {Axis2::U, Axis2::V}) {
            const auto period = periods_[static_cast<std::size_t>(direction)];
            if (period && std::abs(coordinate(b, direction) - coordinate(a, direction)) > *period / 4.0) return true;
        }
        return false;
    }

    // The image at s followed from the image `from` at from_s, in steps
    // halved until none turns by more than a quarter period, so that it
    // stays in the period it runs in however fast it turns: a pass near a
    // pole turns by half a period within a short stretch, where neither the
    // pieces' predictions nor the nodes say which period the image is in.
    std::optional<Sample> follow(double from_s, const Point2& from, double s, int depth = 0) {
        auto found = image(s, from);
        if (!found || depth >= most_follow_halvings || !turns_far(from, found->uv)) return found;
        const double middle = 0.5 * (from_s + s);
        const auto halfway = follow(from_s, from, middle, depth + 1);
        if (!halfway) return std::nullopt;
        return follow(middle, halfway->uv, s, depth + 1);
    }

    // The node where the image between a and b crosses an interior knot
    // line of the surface, found by regula falsi (Illinois) on the image's
    // coordinate; nothing when it crosses none. Sets `failed` when the
    // image cannot be followed.
    std::optional<Node> crossing(const Node& a, const Node& b, bool& failed) {
        for (const Axis2 direction : {Axis2::U, Axis2::V}) {
            const double x0 = coordinate(a.uv, direction);
            const double x1 = coordinate(b.uv, direction);
            for (const double line : lines_[static_cast<std::size_t>(direction)]) {
                if (!((line - x0) * (line - x1) < 0.0)) continue;
                double s_lo = a.s;
                double s_hi = b.s;
                double g_lo = x0 - line;
                double g_hi = x1 - line;
                Sample sample{a.uv, {}, {}};
                double s = a.s;
                for (int step = 0; step < crossing_steps; ++step) {
                    s = (s_lo * g_hi - s_hi * g_lo) / (g_hi - g_lo);
                    const double f = (s - a.s) / (b.s - a.s);
                    const auto found = image(s, a.uv + (b.uv - a.uv) * f);
                    if (!found) {
                        failed = true;
                        return std::nullopt;
                    }
                    sample = *found;
                    const double g = coordinate(sample.uv, direction) - line;
                    if (std::abs(g) <= 1e-14 * std::max(1.0, std::abs(line)) || s_hi - s_lo <= 1e-15) break;
                    if ((g < 0.0) == (g_lo < 0.0)) {
                        s_lo = s;
                        g_lo = g;
                        g_hi /= 2.0;
                    } else {
                        s_hi = s;
                        g_hi = g;
                        g_lo /= 2.0;
                    }
                }
                if (!(s > a.s && s < b.s)) continue;
                coordinate(sample.uv, direction) = line;
                Node node{s, sample.uv, {}, {}, geometry::distance(sample.on_edge, sample.on_surface)};
                if (!set_sides(node, a, b)) {
                    failed = true;
                    return std::nullopt;
                }
                return node;
            }
        }
        return std::nullopt;
    }

    // The control points of the quintic piece from a to b in Bezier form:
    // it meets both nodes in position, tangent and second derivative (where
    // a node leaves that out, the cubic's through both ends: with both left
    // out the piece is that cubic).
    static std::array<Point2, 6> controls(const Node& a, const Node& b) {
        const double h = b.s - a.s;
        const Vector2 chord = (b.uv - a.uv) * (6.0 / h);
        const Vector2 cubic_a = (chord - a.after * 4.0 - b.before * 2.0) / h;
        const Vector2 cubic_b = (a.after * 2.0 + b.before * 4.0 - chord) / h;
        const Vector2 from_a = a.after * (h / 5.0);
        const Vector2 to_b = b.before * (h / 5.0);
        const Vector2 bend_a = a.after_bend.value_or(cubic_a) * (h * h / 20.0);
        const Vector2 bend_b = b.before_bend.value_or(cubic_b) * (h * h / 20.0);
        return {a.uv, a.uv + from_a, a.uv + from_a * 2.0 + bend_a, b.uv - to_b * 2.0 + bend_b, b.uv - to_b, b.uv};
    }

    // The point of the quintic from a to b at the fraction f of the piece.
    static Point2 quintic_at(const Node& a, const Node& b, double f) {
        auto p = controls(a, b);
        for (std::size_t n = p.size() - 1; n > 0; --n) {
            for (std::size_t i = 0; i < n; ++i) p[i] = p[i] + (p[i + 1] - p[i]) * f;
        }
        return p[0];
    }

    // The largest distances (mm) of the piece from a to b at its quarters
    // from the image's points there (`miss`) and from the edge's
    // (`deviation`, with b's own).
    struct PieceMiss {
        double miss;
        double deviation;
    };
    PieceMiss piece_miss(const Node& a, const Node& b, const std::array<Sample, 2>& quarters) const {
        PieceMiss out{0.0, b.off};
        for (std::size_t k = 0; k < 2; ++k) {
            const Point2 predicted = quintic_at(a, b, k == 0 ? 0.25 : 0.75);
            const Point3 fitted = surface_.point_at(predicted.x, predicted.y);
            out.miss = std::max(out.miss, geometry::distance(fitted, quarters[k].on_surface));
            out.deviation = std::max(out.deviation, geometry::distance(fitted, quarters[k].on_edge));
        }
        return out;
    }

    // Appends the nodes after a up to b. The piece is checked at its
    // quarters, where a piece misses most (its middle alone is blind to a
    // miss that is odd about it); one that misses is cut evenly into as
    // many pieces as its miss asks for. An end without second derivatives
    // is tried with the cubic's first, and given its own before a cut.
    bool fill(Node a, Node b) {
        if (nodes_.size() > most_pieces_) return false;
        bool failed = false;
        if (const auto cut = crossing(a, b, failed)) return fill(a, *cut) && fill(*cut, b);
        if (failed) return false;
        const double h = b.s - a.s;
        const std::array<double, 2> at{a.s + 0.25 * h, a.s + 0.75 * h};
        std::array<Sample, 2> samples;
        for (std::size_t k = 0; k < 2; ++k) {
            const auto found = k == 0 ? follow(a.s, a.uv, at[0]) : follow(at[0], samples[0].uv, at[1]);
            if (!found) return false;
            samples[k] = *found;
        }
        PieceMiss measured = piece_miss(a, b, samples);
        if (measured.miss > goal_ && (!a.after_bend || !b.before_bend)) {
            if (!bend_ends(a, b)) return false;
            measured = piece_miss(a, b, samples);
        }
        if (!std::isfinite(measured.miss) || !std::isfinite(measured.deviation)) return false;
        if (measured.miss <= goal_ || hugs_a_pole(a, b, samples) || misses_only_by_slip(a, b, samples)) {
            deviation_ = std::max(deviation_, measured.deviation);
            // The last node is a: the piece keeps the second derivatives
            // it was checked with.
            nodes_.back().after_bend = a.after_bend;
            nodes_.push_back(b);
            return true;
        }
        if (h < (passes_near_collapsed_row(a, b) ? shortest_pole_piece : shortest_piece)) return false;
        return fill_cut(a, b, cuts_for(measured.miss));
    }

    // The number of even pieces that a piece missing by `miss` is cut into.
    std::size_t cuts_for(double miss) const {
        const double wanted = std::ceil(cut_margin * std::pow(miss / goal_, 1.0 / 6.0));
        return static_cast<std::size_t>(std::clamp(wanted, 2.0, most_cuts));
    }

    // Appends the nodes after a up to b with the piece between them cut
    // evenly into `pieces`, each new node followed from the one before it.
    bool fill_cut(const Node& a, const Node& b, std::size_t pieces) {
        const double h = (b.s - a.s) / static_cast<double>(pieces);
        Node previous = a;
        for (std::size_t k = 1; k < pieces; ++k) {
            const double s = a.s + h * static_cast<double>(k);
            const auto found = follow(previous.s, previous.uv, s);
            if (!found) return false;
            Node node{s, found->uv, {}, {}, geometry::distance(found->on_edge, found->on_surface)};
            if (!set_smooth(node, h, found->on_edge) || !fill(previous, node)) return false;
            previous = std::move(node);
        }
        return fill(previous, b);
    }

    // The quintic pieces in Bezier form, joined at knots of multiplicity 5.
    std::expected<std::optional<HermitePcurve>, NurbsError> assemble() const {
        constexpr std::size_t degree = 5;
        std::vector<Point2> points{nodes_.front().uv};
        std::vector<double> knots(degree + 1, nodes_.front().s);
        std::vector<double> nodes{nodes_.front().s};
        for (std::size_t i = 0; i + 1 < nodes_.size(); ++i) {
            const auto piece = controls(nodes_[i], nodes_[i + 1]);
            points.insert(points.end(), piece.begin() + 1, piece.end());
            knots.insert(knots.end(), i + 2 == nodes_.size() ? degree + 1 : degree, nodes_[i + 1].s);
            nodes.push_back(nodes_[i + 1].s);
        }
        const std::vector<double> weights(points.size(), 1.0);
        auto polygon = geometry::dim3::nurbs::ControlPolygon2::from_cartesian(std::move(points), weights);
        if (!polygon) return std::unexpected(polygon.error());
        auto knot_vector = geometry::dim3::nurbs::KnotVector::create(std::move(knots));
        if (!knot_vector) return std::unexpected(knot_vector.error());
        auto curve = NurbsCurve2::create(degree, std::move(*polygon), std::move(*knot_vector));
        if (!curve) return std::unexpected(curve.error());
        return HermitePcurve{TrimmedCurve2{std::move(*curve), Interval{{nodes.front()}, {nodes.back()}}},
                             std::move(nodes), deviation_};
    }

    const Surface& surface_;
    const TrimmedCurve& edge_;
    double goal_;
    std::size_t most_pieces_;
    CollapsedRows collapsed_;
    // The points the collapsed rows map to.
    std::vector<Point3> poles_;
    std::array<std::optional<double>, 2> periods_;
    std::array<Interval, 2> ranges_;
    std::array<std::vector<double>, 2> lines_;
    std::vector<Node> nodes_;
    // The fit's first image.
    Point2 first_{0.0, 0.0};
    std::optional<NurbsError> error_;
    double deviation_ = 0.0;
};

}  // namespace

std::expected<std::optional<HermitePcurve>, NurbsError> hermite_pcurve(const Surface& surface, const TrimmedCurve& edge,
                                                                       std::span<const double> breaks, double goal,
                                                                       std::size_t most_pieces,
                                                                       const std::optional<Point2>& start) {
    if (breaks.size() < 2 || !(goal > 0.0)) return std::nullopt;
    return HermiteFit(surface, edge, goal, most_pieces).run(breaks, start);
}

}  // namespace vorel::exchange::step::convert
