#include "measure/green/face_domain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/plane.h"
#include "geometry/nurbs/curve_evaluation.h"
#include "support/check.h"
#include "support/float_order.h"

namespace vorel::measure::green {
namespace {

using geometry::Point2;
using geometry::Vector2;
using geometry::dim2::TrimmedCurve2;

// The curve's own breaks over its interval as fractions, unnormalised.
std::vector<double> own_breaks(const TrimmedCurve2& pcurve) {
    const double t0 = pcurve.interval.start.value;
    const double t1 = pcurve.interval.end.value;
    std::vector<double> natives;
    if (pcurve.curve.is<geometry::dim2::Circle2>() || pcurve.curve.is<geometry::dim2::Ellipse2>()) {
        natives = quarter_turns(t0, t1);
    } else if (const auto* nurbs = pcurve.curve.get_if<geometry::dim2::NurbsCurve2>()) {
        natives = distinct_knots(nurbs->knots().values(), t0, t1);
    }
    const double width = t1 - t0;
    for (double& x : natives) x = width == 0.0 ? 0.0 : (x - t0) / width;
    return natives;
}

// Whether v stays put along the piece: a segment with equal end v, or a
// line pcurve with equal v at both ends.
bool runs_at_constant_v(const Piece& piece) {
    if (const auto* segment = piece.get_if<Piece::Segment>()) return segment->start.y == segment->end.y;
    const auto& placed = *piece.get_if<Piece::Pcurve>();
    if (!placed.pcurve.curve.is<geometry::dim2::Line2>()) return false;
    return placed.pcurve.point_at(0.0).y == placed.pcurve.point_at(1.0).y;
}

// The fraction in (lo, hi) where v(s) - w changes sign, bisected until the
// midpoint equals an end; v_lo is v at lo.
double bisect_crossing(const Piece& piece, double lo, double hi, double v_lo, double w) {
    double m = (lo + hi) / 2.0;
    if (m == lo || m == hi) return m;
    while (true) {
        const double v = piece.point_at(m).y;
        if ((v - w) * (v_lo - w) > 0.0) {
            lo = m;
        } else {
            hi = m;
        }
        const double next = (lo + hi) / 2.0;
        if (next == lo || next == hi) return next;
        m = next;
    }
}

// Whether the piece runs straight in the chart: a segment or a line
// pcurve, along which u and v are affine in the piece's fraction.
bool is_straight(const Piece& piece) {
    if (piece.is<Piece::Segment>()) return true;
    return piece.get_if<Piece::Pcurve>()->pcurve.curve.is<geometry::dim2::Line2>();
}

// Whether u stays put along a straight piece (its ends' u equal).
bool runs_at_constant_u(const Piece& piece) {
    if (const auto* segment = piece.get_if<Piece::Segment>()) return segment->start.x == segment->end.x;
    const auto& placed = *piece.get_if<Piece::Pcurve>();
    return placed.pcurve.point_at(0.0).x == placed.pcurve.point_at(1.0).x;
}

// Whether the piece runs straight at constant u through one whole turn of
// v, along which an integrand periodic in v comes round once.
bool runs_one_turn_of_v(const Piece& piece) {
    if (!is_straight(piece) || !runs_at_constant_u(piece)) return false;
    return is_whole_turn(piece.point_at(1.0).y - piece.point_at(0.0).y);
}

// The fewest nodes exact for a polynomial of `degree` where the small
// tables hold them, else `count`.
std::size_t exact_nodes_or(std::size_t degree, std::size_t count) {
    const std::size_t exact = gauss_nodes_for_degree(degree);
    return exact <= 4 ? exact : count;
}

}  // namespace

PiecePoint Piece::at(double s) const {
    if (const auto* segment = get_if<Segment>()) {
        const Vector2 d = segment->end - segment->start;
        return {segment->start + s * d, d};
    }
    const auto& placed = *get_if<Pcurve>();
    const double t0 = placed.pcurve.interval.start.value;
    const double t1 = placed.pcurve.interval.end.value;
    const double t = placed.pcurve.native_at(s);
    if (const auto* circle = placed.pcurve.curve.get_if<geometry::dim2::Circle2>()) {
        // `Circle2::point_at` and `derivative_at` from one cosine and sine.
        const double c = std::cos(t);
        const double n = std::sin(t);
        const Point2 point = circle->center + circle->radius * (c * circle->x_dir + n * circle->y_dir);
        const Vector2 derivative = circle->radius * (c * circle->y_dir - n * circle->x_dir);
        return {point + placed.offset, derivative * (t1 - t0)};
    }
    if (const auto* nurbs = placed.pcurve.curve.get_if<geometry::dim2::NurbsCurve2>()) {
        // Point and derivative from one basis triangle, as `derivative_at`
        // forms them (the point agrees with `point_at` up to rounding):
        // fitted pcurves of high degree make this evaluation the bulk of a
        // boundary integral.
        const auto [lo, hi] = nurbs->domain();
        const auto rows = geometry::nurbs::derivatives_up_to(nurbs->degree(), nurbs->control_points().points(),
                                                             nurbs->knots().values(),
                                                             support::clamp_keep_nan(t, lo, hi), 1);
        return {Point2{rows[0].x, rows[0].y} + placed.offset, rows[1] * (t1 - t0)};
    }
    return {placed.pcurve.curve.point_at(t) + placed.offset, placed.pcurve.curve.derivative_at(t) * (t1 - t0)};
}

Point2 Piece::point_at(double s) const {
    if (const auto* segment = get_if<Segment>()) return segment->start + s * (segment->end - segment->start);
    const auto& placed = *get_if<Pcurve>();
    return placed.pcurve.point_at(s) + placed.offset;
}

std::vector<double> Piece::v_crossings(const geometry::dim3::Surface& surface,
                                       const std::vector<double>& own_breaks) const {
    // Without a v break on the support nothing can be crossed.
    if (!has_v_breaks(surface)) return {};
    std::vector<double> marks{0.0};
    marks.insert(marks.end(), own_breaks.begin(), own_breaks.end());
    marks.push_back(1.0);
    std::vector<double> samples;
    samples.reserve(4 * marks.size());
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        const double a = marks[i];
        const double b = marks[i + 1];
        for (int j = 0; j < 4; ++j) samples.push_back(a + static_cast<double>(j) * (b - a) * 0.25);
    }
    samples.push_back(1.0);
    std::vector<double> vs;
    vs.reserve(samples.size());
    constexpr double inf = std::numeric_limits<double>::infinity();
    double vmin = inf;
    double vmax = -inf;
    for (double s : samples) {
        vs.push_back(point_at(s).y);
        vmin = support::min_ignoring_nan(vmin, vs.back());
        vmax = support::max_ignoring_nan(vmax, vs.back());
    }
    if (!(vmax > vmin) || !std::isfinite(vmin) || !std::isfinite(vmax)) return {};
    const auto walls = v_breaks(surface, vmin, vmax);
    std::vector<double> crossings;
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        for (double w : walls) {
            if (vs[i] == w) {
                crossings.push_back(samples[i]);
            } else if ((vs[i + 1] - w) * (vs[i] - w) < 0.0) {
                crossings.push_back(bisect_crossing(*this, samples[i], samples[i + 1], vs[i], w));
            }
        }
    }
    return crossings;
}

std::vector<double> Piece::breaks(const geometry::dim3::Surface& surface) const {
    std::vector<double> fractions;
    if (const auto* placed = get_if<Pcurve>()) fractions = own_breaks(placed->pcurve);
    normalize_fractions(fractions);
    const auto crossings = v_crossings(surface, fractions);
    fractions.insert(fractions.end(), crossings.begin(), crossings.end());
    normalize_fractions(fractions);
    return fractions;
}

void push_loop(std::vector<Piece>& pieces, const model::views::UnwrappedFaceDomainLoop& loop) {
    if (loop.curves.empty()) return;
    Point2 current = loop.curves.back().chart_end();
    const auto reach = [&](Point2 target) {
        // Exact comparison, NaN counting as different.
        if (!(target.x == current.x) || !(target.y == current.y)) {
            pieces.push_back(Piece::Segment{current, target});
            current = target;
        }
    };
    for (const auto& curve : loop.curves) {
        for (const auto& p : curve.bridge) reach(p);
        reach(curve.chart_start());
        pieces.push_back(Piece::Pcurve{curve.pcurve, curve.offset});
        current = curve.chart_end();
    }
}

FaceDomain::FaceDomain(std::vector<Piece> pieces, const geometry::dim3::Surface& surface, double u_origin)
    : pieces_(std::move(pieces)), surface_(&surface), u_origin_(u_origin) {
    std::erase_if(pieces_, runs_at_constant_v);
}

std::vector<geometry::Point3> FaceDomain::sample_points() const {
    std::vector<geometry::Point3> points;
    points.reserve(4 * pieces_.size());
    for (const auto& piece : pieces_) {
        for (double s : {0.0, 0.25, 0.5, 0.75}) {
            const Point2 uv = piece.point_at(s);
            points.push_back(surface_->point_at(uv.x, uv.y));
        }
    }
    return points;
}

std::vector<double> FaceDomain::outer_breaks() const {
    std::vector<double> breaks{0.0};
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const double base = static_cast<double>(i);
        for (double f : pieces_[i].breaks(*surface_)) breaks.push_back(f + base);
        breaks.push_back(base + 1.0);
    }
    return breaks;
}

PiecePoint FaceDomain::boundary_at(double t) const {
    VOREL_CHECK(!pieces_.empty(), "a boundary parameter needs a piece to fall on");
    auto i = support::saturating_cast<std::size_t>(std::floor(t));
    i = std::min(i, pieces_.size() - 1);
    return pieces_[i].at(t - static_cast<double>(i));
}

FixedNodes FaceDomain::fixed_nodes(const std::optional<PolynomialIntegrand>& integrand, std::size_t count,
                                   std::size_t turn_count) const {
    FixedNodes nodes = polynomial_nodes(integrand, count);
    nodes.turn_outer.assign(pieces_.size(), 0);
    if (turn_count == 0) return nodes;
    if (nodes.inner == count && has_u_turns(*surface_)) nodes.turn_inner = turn_count;
    if (!has_v_turns(*surface_)) return nodes;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (nodes.outer[i] == count && runs_one_turn_of_v(pieces_[i])) nodes.turn_outer[i] = turn_count;
    }
    return nodes;
}

FixedNodes FaceDomain::polynomial_nodes(const std::optional<PolynomialIntegrand>& integrand, std::size_t count) const {
    FixedNodes nodes;
    nodes.inner = count;
    nodes.outer.assign(pieces_.size(), count);
    if (!integrand) return nodes;
    using namespace geometry::dim3;
    if (surface_->is<Plane>()) {
        // The point is affine in (u, v) and the normal constant.
        nodes.inner = exact_nodes_or(integrand->point, count);
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            if (is_straight(pieces_[i])) nodes.outer[i] = exact_nodes_or(integrand->point + 1, count);
        }
        return nodes;
    }
    // The point is affine in v at fixed u; the normal stays on a cylinder
    // and is affine in v on a cone.
    std::optional<std::size_t> v_degree;
    if (surface_->is<Cylinder>()) v_degree = integrand->point;
    if (surface_->is<Cone>()) v_degree = integrand->point + integrand->normal;
    if (!v_degree) return nodes;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (is_straight(pieces_[i]) && runs_at_constant_u(pieces_[i]))
            nodes.outer[i] = exact_nodes_or(*v_degree, count);
    }
    return nodes;
}

double FaceDomain::v_travel() const {
    constexpr int steps = 16;
    double travel = 0.0;
    for (const auto& piece : pieces_) {
        double v = piece.point_at(0.0).y;
        for (int k = 1; k <= steps; ++k) {
            const double next = piece.point_at(static_cast<double>(k) / steps).y;
            travel += std::abs(next - v);
            v = next;
        }
    }
    return travel;
}

double FaceDomain::parameter_area() const {
    const auto one = [](double, double, const geometry::SurfaceDerivatives&) { return Values<1>{1.0}; };
    const auto area = integrate<1>(one, IntegrationRule::fixed(PolynomialIntegrand{0, 0}));
    VOREL_CHECK(area.has_value(), "the fixed rule never fails");
    return (*area)[0];
}

}  // namespace vorel::measure::green
