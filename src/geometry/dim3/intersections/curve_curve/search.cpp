#include "geometry/dim3/intersections/curve_curve/search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "support/float_order.h"
#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::curve_curve {

namespace {

// Depth sum from which a pair is first offered to Newton before splitting further.
constexpr std::size_t early_newton_depth = 8;

// Tangents of coincident spans must both be longer than this (product of
// their lengths) and agree in direction to this cosine.
constexpr double tangent_length_floor = 1e-9;
constexpr double parallel_cosine = 0.999999;

constexpr std::array<double, 5> sample_fractions{0.0, 0.25, 0.5, 0.75, 1.0};

// The parameter of a degree-1 span at the fraction `lambda` of its chord.
// With weights w0 and w1 the point at the span fraction s lies at the chord
// fraction s·w1 / ((1 - s)·w0 + s·w1); inverting that keeps a rational
// segment's parameters exact, and for equal weights s is lambda.
double chord_parameter(const nurbs::Bezier& span, double lambda) {
    const double w0 = span.control_points[0].w;
    const double w1 = span.control_points[1].w;
    const double s = lambda * w0 / ((1.0 - lambda) * w1 + lambda * w0);
    return span.start + s * (span.end - span.start);
}

double middle(const nurbs::Bezier& span) { return (span.start + span.end) / 2.0; }

// The centre and the radius of the sphere around a box grown by `growth`
// (full extents) and then by `margin` on every side.
std::pair<Point3, double> enclosing_sphere(const BBox::Box& box, double growth, double margin) {
    const auto& e = box.extents;
    const double hx = (e[0] + growth) / 2 + margin;
    const double hy = (e[1] + growth) / 2 + margin;
    const double hz = (e[2] + growth) / 2 + margin;
    return {box.frame.origin, std::sqrt(hx * hx + hy * hy + hz * hz)};
}

// Whether the spheres around the two boxes of a visit (a's grown by twice
// the margin, both then by the margin) are clearly apart, so that the
// boxes are too and the separating-axis test would say so. Far more pairs
// end here than anywhere else, and this costs a fraction of that test. The
// relative slack of 1e-9 keeps the answer off every pair that the test
// could only decide by rounding.
bool spheres_apart(const BBox& a, const BBox& b, double margin) {
    const BBox::Box* box_a = a.box();
    const BBox::Box* box_b = b.box();
    if (box_a == nullptr || box_b == nullptr) return false;
    const auto [centre_a, radius_a] = enclosing_sphere(*box_a, 2.0 * margin, margin);
    const auto [centre_b, radius_b] = enclosing_sphere(*box_b, 0.0, margin);
    const double gap = distance(centre_a, centre_b);
    const double reach = radius_a + radius_b;
    const double scale = gap + reach + centre_a.to_vector().length();
    return gap - reach > 1e-9 * scale;
}

// The cartesian point of a homogeneous end control point, to the rounding
// that `may_meet` allows for.
Point3 end_point(const nurbs::HPoint& h) {
    const double inverse = 1.0 / h.w;
    return {h.x * inverse, h.y * inverse, h.z * inverse};
}

// Whether the span points p and q, the first pair of samples that
// `same_bezier_samples` compares (the start of a with the start of b, or
// with its end when reversed), may lie within the tolerance. The end points
// of a span are its end control points, up to the rounding of the
// evaluation, which the relative slack of 1e-9 covers; most pairs that
// reach this test fail here without evaluating either span.
bool may_meet(const Point3& p, const Point3& q, double tolerance) {
    const double slack = 1e-9 * (p.to_vector().length() + q.to_vector().length() + 1.0);
    return !(distance(p, q) > tolerance + slack);
}

}  // namespace

void Search::visit(const CurvePiece& a, const CurvePiece& b) {
    if (budget == 0) {
        incomplete.push(IntersectionIncompleteReason::SearchLimitReached);
        return;
    }
    --budget;

    const double margin = std::max(options.box_margin, 0.0);
    if (spheres_apart(a.bbox(), b.bbox(), margin)) return;
    if (!a.bbox().grown(2.0 * margin).intersects(b.bbox(), margin)) return;

    const nurbs::Bezier& sa = a.span();
    const nurbs::Bezier& sb = b.span();
    if (sa.degree == 1 && sb.degree == 1 && visit_collinear_segments(a, b)) return;

    if (sa.degree == sb.degree) {
        const double tolerance = options.linear_tolerance;
        const Interval range_a{{sa.start}, {sa.end}};
        const Point3 start_a = end_point(sa.control_points.front());
        if (may_meet(start_a, end_point(sb.control_points.front()), tolerance) &&
            same_bezier_samples(a, b, false, tolerance)) {
            hits.push_back(CurveCurveIntersection::Overlap{range_a, {{sb.start}, {sb.end}}});
            return;
        }
        if (may_meet(start_a, end_point(sb.control_points.back()), tolerance) &&
            same_bezier_samples(a, b, true, tolerance)) {
            // End for end: the start of a meets the end of b.
            hits.push_back(CurveCurveIntersection::Overlap{range_a, {{sb.end}, {sb.start}}});
            return;
        }
    }

    if (a.depth() + b.depth() >= early_newton_depth) {
        if (auto point = refine_point(a, b, options)) {
            hits.push_back(*point);
            return;
        }
    }

    if (visit_halves(a, b)) return;
    add_refined_point(a, b);
}

bool Search::visit_collinear_segments(const CurvePiece& a, const CurvePiece& b) {
    const double tolerance = options.linear_tolerance;
    const nurbs::Bezier& sa = a.span();
    const nurbs::Bezier& sb = b.span();
    const Point3 a0 = sa.point_at(sa.start);
    const Point3 a1 = sa.point_at(sa.end);
    const Point3 b0 = sb.point_at(sb.start);
    const Point3 b1 = sb.point_at(sb.end);
    const Vector3 da = a1 - a0;
    const Vector3 db = b1 - b0;
    const double la = da.length();
    const double lb = db.length();
    if (!(la > tolerance && lb > tolerance)) return false;
    // Parallel (the tolerance taken as a sine), and b's start within the
    // tolerance of a's line.
    if (!(cross(da, db).length() <= tolerance * la * lb)) return false;
    if (!(cross(da, b0 - a0).length() <= tolerance * la)) return false;

    // Distances along a's direction from a's start: b spans [y0, y1].
    const Vector3 u = da / la;
    const double y0 = dot(b0 - a0, u);
    const double y1 = dot(b1 - a0, u);
    const double lo = std::max(std::min(y0, y1), 0.0);
    const double hi = std::min(std::max(y0, y1), la);
    if (!(lo <= hi + tolerance)) return false;

    const auto on_a = [&](double x) { return chord_parameter(sa, x / la); };
    const auto on_b = [&](double x) {
        if (std::fabs(y1 - y0) <= std::numeric_limits<double>::epsilon()) return sb.start;
        return chord_parameter(sb, (x - y0) / (y1 - y0));
    };
    if (std::fabs(hi - lo) <= tolerance) {
        hits.push_back(CurveCurveIntersection::Point{a0 + lo * u, on_a(lo), on_b(lo)});
    } else {
        hits.push_back(CurveCurveIntersection::Overlap{{{on_a(lo)}, {on_a(hi)}}, {{on_b(lo)}, {on_b(hi)}}});
    }
    return true;
}

bool Search::visit_halves(const CurvePiece& a, const CurvePiece& b) {
    const double size_a = a.diagonal_length();
    const double size_b = b.diagonal_length();
    const bool can_split_a = a.depth() < options.max_depth && size_a > options.min_piece_size;
    const bool can_split_b = b.depth() < options.max_depth && size_b > options.min_piece_size;
    // The larger piece is halved, a on a tie; a piece chosen first that will
    // not split hands over to b, but b never hands over to a.
    const bool a_first = can_split_a && (!can_split_b || !(size_a < size_b));
    if (a_first) {
        if (auto halves = a.split()) {
            visit(halves->first, b);
            visit(halves->second, b);
            return true;
        }
    }
    if (can_split_b) {
        if (auto halves = b.split()) {
            visit(a, halves->first);
            visit(a, halves->second);
            return true;
        }
    }
    return false;
}

void Search::add_refined_point(const CurvePiece& a, const CurvePiece& b) {
    if (auto point = refine_point(a, b, options)) hits.push_back(*point);
}

std::optional<CurveCurveIntersection::Point> refine_point(const CurvePiece& a, const CurvePiece& b,
                                                          const IntersectionOptions& options) {
    const nurbs::Bezier& sa = a.span();
    const nurbs::Bezier& sb = b.span();
    double s = middle(sa);
    double t = middle(sb);
    for (std::size_t i = 0; i < options.max_newton_iterations; ++i) {
        const Vector3 d = sa.point_at(s) - sb.point_at(t);
        const auto [a0, a1, a2] = sa.derivatives_at(s);
        const auto [b0, b1, b2] = sb.derivatives_at(t);
        // Newton on the gradient of |a(s) - b(t)|² / 2 with its Hessian,
        // whose t row and right side are both negated.
        const double cross_term = dot(a1, b1);
        const support::SquareArray<2> hessian{
            {{dot(d, a2) + dot(a1, a1), -cross_term}, {cross_term, dot(d, b2) - dot(b1, b1)}}};
        const auto step = support::solve2(hessian, {dot(d, a1), dot(d, b1)});
        if (!step) break;
        const auto [ds, dt] = *step;
        s = support::clamp_keep_nan(s - ds, sa.start, sa.end);
        t = support::clamp_keep_nan(t - dt, sb.start, sb.end);
        if (std::sqrt(ds * ds + dt * dt) <= options.step_tolerance) break;
    }
    const Point3 p = sa.point_at(s);
    const Point3 q = sb.point_at(t);
    if (!(distance(p, q) <= options.linear_tolerance)) return std::nullopt;
    return CurveCurveIntersection::Point{midpoint(p, q), s, t};
}

bool same_bezier_samples(const CurvePiece& a, const CurvePiece& b, bool reversed, double tolerance) {
    const nurbs::Bezier& sa = a.span();
    const nurbs::Bezier& sb = b.span();
    for (const double f : sample_fractions) {
        const double g = reversed ? 1.0 - f : f;
        const double s = sa.start + f * (sa.end - sa.start);
        const double t = sb.start + g * (sb.end - sb.start);
        if (!(distance(sa.point_at(s), sb.point_at(t)) <= tolerance)) return false;
        const Vector3 ta = sa.derivative_at(s, 1);
        const Vector3 tb = sb.derivative_at(t, 1);
        const double n = ta.length() * tb.length();
        if (!(n > tangent_length_floor)) return false;
        const double cosine = dot(ta, tb) / n;
        if (reversed ? !(cosine <= -parallel_cosine) : !(cosine >= parallel_cosine)) return false;
    }
    return true;
}

}  // namespace vorel::geometry::dim3::intersections::curve_curve
