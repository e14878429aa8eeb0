#include "geometry/dim3/intersections/surface_surface/section_hermite_pcurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/intersections/surface_surface/fitting/chart_jet.h"
#include "geometry/dim3/intersections/surface_surface/fitting/quintic_hermite.h"
#include "geometry/dim3/intersections/surface_surface/fitting/second_derivatives.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr std::size_t degree = 5;
// Even pieces at the start; those that stray are halved.
constexpr std::size_t first_pieces = 4;
// A piece whose curve turns by more than this angle (rad) is halved
// whatever its quarter points say, so that no piece winds past them.
constexpr double max_piece_turn = 0.5;
// Halvings of one first piece. A piece's error falls sixty-fourfold per
// halving on a smooth stretch; beside a pole the pieces must come down to
// about a tenth of the pole's distance, which from a first piece a quarter
// of a circle long takes some 25 halvings where that distance is 1e-6 of
// the ball's radius.
constexpr int max_depth = 40;
// The most pieces of one pcurve.
constexpr std::size_t max_pieces = 2048;
// The step (of the fraction within the part) from an end on a collapsed
// row to the nearer of the two nodes whose derivatives are extrapolated to
// it.
constexpr double row_step = 1e-5;
// Rounding units of the coordinates' size below which a distance between
// two points evaluated apart is noise.
constexpr double rounding_units = 64.0;

// A node: the fraction s within [from, to], the (u, v) there and the
// pcurve's derivatives by s, with the curve's derivative by s.
struct Node {
    double s = 0.0;
    Point2 uv;
    fitting::ChartJet jet;
    Vector3 tangent;
};

class Fit {
public:
    Fit(const SectionTrace& trace, double from, double to, double goal)
        : trace_(trace),
          from_(from),
          to_(to),
          goal_(goal),
          rate_((to - from) * (trace.interval().end.value - trace.interval().start.value)) {}

    // The pieces' nodes over [0, 1] and the largest piece error; false when
    // a node fails.
    bool run() {
        std::vector<Node> first;
        for (std::size_t k = 0; k <= first_pieces; ++k) {
            const double s = static_cast<double>(k) / static_cast<double>(first_pieces);
            const bool end = k == 0 || k == first_pieces;
            // An end on a collapsed row within the tolerance has no chart
            // derivatives worth the name: its u turns round the row's point
            // over a stretch shorter than the tolerance.
            auto node = end && trace_.is_end_on_row(fraction_at(s)) ? end_node_on_row(s) : node_at(s);
            if (!node && end) node = end_node_on_row(s);
            if (!node) return false;
            first.push_back(*node);
        }
        // A goal below the rounding of the coordinates cannot be told from
        // it: there the pieces stop at that rounding.
        double reach = 0.0;
        for (const Node& node : first) reach = std::max(reach, curve_point_at(node.s).to_vector().length());
        goal_ = std::max(goal_, rounding_units * std::numeric_limits<double>::epsilon() * reach);
        nodes_.push_back(first.front());
        for (std::size_t k = 1; k < first.size(); ++k) {
            if (!refine(nodes_.back(), first[k], 0)) return false;
        }
        return true;
    }

    // The goal the pieces were refined to: the caller's, or the rounding of
    // the coordinates where that is larger.
    [[nodiscard]] double goal() const { return goal_; }

    [[nodiscard]] double worst() const { return worst_; }

    [[nodiscard]] std::optional<dim2::TrimmedCurve2> pcurve() const {
        std::vector<Point2> points{nodes_.front().uv};
        std::vector<double> knots(degree + 1, 0.0);
        for (std::size_t j = 0; j + 1 < nodes_.size(); ++j) {
            const Node& n0 = nodes_[j];
            const Node& n1 = nodes_[j + 1];
            fitting::append_quintic_piece(points, n0.uv, n0.jet.d, n0.jet.dd, n1.uv, n1.jet.d, n1.jet.dd, n1.s - n0.s);
            if (j + 2 < nodes_.size()) knots.insert(knots.end(), degree, n1.s);
        }
        knots.insert(knots.end(), degree + 1, 1.0);
        const std::vector<double> weights(points.size(), 1.0);
        auto knot_vector = nurbs::KnotVector::create(std::move(knots));
        if (!knot_vector) return std::nullopt;
        auto polygon = nurbs::ControlPolygon2::from_cartesian(std::move(points), weights);
        if (!polygon) return std::nullopt;
        auto curve = dim2::NurbsCurve2::create(degree, std::move(*polygon), *knot_vector);
        if (!curve) return std::nullopt;
        return dim2::TrimmedCurve2{std::move(*curve), Interval{{0.0}, {1.0}}};
    }

private:
    [[nodiscard]] double fraction_at(double s) const { return from_ + (to_ - from_) * s; }

    [[nodiscard]] Point3 curve_point_at(double s) const {
        return trace_.curve().point_at(trace_.interval().at(NormalizedParam{fraction_at(s)}).value);
    }

    [[nodiscard]] std::optional<Node> node_at(double s) const {
        const double f = fraction_at(s);
        const auto uv = trace_.uv_at(f);
        if (!uv) return std::nullopt;
        const Surface& surface = trace_.surface();
        const auto second = fitting::second_derivatives_at(surface, uv->x, uv->y);
        if (!second) return std::nullopt;
        const double t = trace_.interval().at(NormalizedParam{f}).value;
        const Vector3 d1 = rate_ * trace_.curve().derivative_at(t, 1);
        const Vector3 d2 = (rate_ * rate_) * trace_.curve().derivative_at(t, 2);
        const auto jet = fitting::chart_jet(surface.point_and_derivative_at(uv->x, uv->y), *second, d1, d2);
        if (!jet) return std::nullopt;
        return Node{s, *uv, *jet, d1};
    }

    // The node at the end `s` (0 or 1) of a curve that runs into a
    // collapsed row there, where the chart gives no derivatives: its (u, v)
    // the trace's, u that of the curve's way into the row, and its
    // derivatives those of the nodes `row_step` and twice that inside,
    // extrapolated. Along a curve through the row's point u and v are
    // smooth, so the straight extrapolation is off by the square of the
    // step; the nodes inside lie far enough from the point for their
    // charts to hold the coordinates' accuracy.
    [[nodiscard]] std::optional<Node> end_node_on_row(double s) const {
        const double inward = s == 0.0 ? row_step : -row_step;
        const auto near = node_at(s + inward);
        const auto far = node_at(s + 2.0 * inward);
        const auto uv = trace_.end_uv(fraction_at(s), fraction_at(1.0 - s));
        if (!near || !far || !uv) return std::nullopt;
        const double t = trace_.interval().at(NormalizedParam{fraction_at(s)}).value;
        const fitting::ChartJet jet{2.0 * near->jet.d - far->jet.d, 2.0 * near->jet.dd - far->jet.dd};
        return Node{s, *uv, jet, rate_ * trace_.curve().derivative_at(t, 1)};
    }

    // The largest distance (mm) between the piece's image and the curve at
    // its quarter points; +infinity when one is not a number or the curve
    // turns too far over the piece.
    [[nodiscard]] double piece_error(const Node& n0, const Node& n1) const {
        const double turn_cosine = std::cos(max_piece_turn);
        if (!(dot(n0.tangent, n1.tangent) >= turn_cosine * n0.tangent.length() * n1.tangent.length())) return infinity;
        const double width = n1.s - n0.s;
        double largest = 0.0;
        for (const double q : {0.25, 0.5, 0.75}) {
            const fitting::QuinticBasis w = fitting::quintic_basis_at(q);
            const Point2 uv = fitting::quintic_hermite(n0.uv, n0.jet.d, n0.jet.dd, n1.uv, n1.jet.d, n1.jet.dd, width,
                                                       w);
            const double d = distance(trace_.surface().point_at(uv.x, uv.y), curve_point_at(n0.s + q * width));
            if (!std::isfinite(d)) return infinity;
            largest = std::max(largest, d);
        }
        return largest;
    }

    // Appends the nodes after `n0` up to `n1`, halving the piece between
    // them while it strays and depth and pieces allow.
    bool refine(const Node& n0, const Node& n1, int depth) {
        const double error = piece_error(n0, n1);
        const double middle = 0.5 * (n0.s + n1.s);
        // Halves no wider than the parameter tolerance would be knot spans
        // that the pcurve's Bezier spans and trims refuse as degenerate.
        const bool splittable = depth < max_depth && nodes_.size() < max_pieces &&
                                middle - n0.s > tolerance::parameter && n1.s - middle > tolerance::parameter;
        if (!(error > goal_) || !splittable) {
            worst_ = std::max(worst_, error);
            nodes_.push_back(n1);
            return true;
        }
        const auto m = node_at(middle);
        if (!m) return false;
        // `n0` may be the last node, which the first half moves on from.
        const Node start = n0;
        return refine(start, *m, depth + 1) && refine(*m, n1, depth + 1);
    }

    const SectionTrace& trace_;
    double from_;
    double to_;
    double goal_;
    // The curve's native parameter per unit of s.
    double rate_;
    std::vector<Node> nodes_;
    double worst_ = 0.0;
};

}  // namespace

std::optional<HermitePcurve> hermite_section_pcurve(const SectionTrace& trace, double from, double to, double goal) {
    Fit fit(trace, from, to, goal);
    if (!fit.run()) return std::nullopt;
    auto pcurve = fit.pcurve();
    if (!pcurve) return std::nullopt;
    const double deviation = std::max(fit.worst(), trace.deviation(*pcurve, from, to));
    return HermitePcurve{SectionPcurve{std::move(*pcurve), deviation}, fit.goal()};
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
