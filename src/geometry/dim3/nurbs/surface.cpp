/*
 * Evaluates a tensor-product rational spline surface and derives others from it: isocurves, knot
 * insertion, clamping, Bezier patches, moved copies and the parameters nearest to a point.
 * Evaluation finds the span in each direction, sums the control points acting there in homogeneous
 * coordinates, and divides by the weight last. Clamping and Bezier extraction are built on knot
 * insertion, which replaces net and knots together so that their counts keep matching. The
 * closest-point search samples a grid, refines the four best samples and keeps the nearest result.
 * The net is stored with u running fastest, which is why the u and v versions of an operation
 * differ in how they copy points.
 */
#include "geometry/dim3/nurbs/surface.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/dim3/nurbs/bezier_decomposition.h"
#include "geometry/dim3/nurbs/bezier_surface.h"
#include "geometry/nurbs/basis.h"
#include "geometry/nurbs/knot_insertion.h"
#include "geometry/rigid.h"
#include "support/check.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::nurbs {

namespace {

using geometry::nurbs::basis_function_derivatives;
using geometry::nurbs::basis_functions;
using geometry::nurbs::BasisDerivatives;
using geometry::nurbs::BasisValues;
using geometry::nurbs::KnotInsertion;
using geometry::nurbs::multiplicity;

using Domain = std::pair<double, double>;

constexpr HPoint zero_hpoint{0.0, 0.0, 0.0, 0.0};
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Dividing this by its own weight gives NaN in each coordinate, so it marks a point that cannot be
// evaluated.
constexpr HPoint nan_hpoint{nan, nan, nan, nan};

// Gauss-Newton refinement of the closest parameter.
constexpr int max_refinement_steps = 10;
// A metric determinant at or below this has no usable inverse (a collapsed
// edge, where S_u and S_v are parallel).
constexpr double singular_metric = 1e-14;
// A parameter step this short has converged.
constexpr double converged_step = 1e-10;

// Grid cells per direction of the closest-parameter search.
constexpr std::size_t min_sample_cells = 12;
constexpr std::size_t max_sample_cells = 512;

// max with the start, then min with the end; a NaN parameter stays NaN.
double clamp_into(double t, Domain domain) {
    // Both comparisons are false for a NaN t, which is what lets it through unchanged.
    if (t < domain.first) t = domain.first;
    if (t > domain.second) t = domain.second;
    return t;
}

// count + degree + 1, saturated so that a huge degree from outside cannot
// wrap around to a count that matches.
std::size_t expected_knot_count(std::size_t count, Degree degree) {
    std::size_t sum = 0;
    // Either addition can overflow, so both are tested. In the ordinary case 4 control points of
    // degree 3 need 4 + 3 + 1 = 8 knots.
    if (__builtin_add_overflow(count, degree, &sum) || __builtin_add_overflow(sum, std::size_t{1}, &sum)) {
        return std::numeric_limits<std::size_t>::max();
    }
    return sum;
}

// The one count rule of the class, applied at creation and again before code that indexes the
// knots by control point count.
std::expected<void, NurbsError> check_knot_count(const KnotVector& knots, std::size_t count, Degree degree) {
    const std::size_t expected = expected_knot_count(count, degree);
    if (knots.size() != expected) return std::unexpected(NurbsError::KnotCountMismatch{expected, knots.size()});
    return {};
}

// Degree + 1 equal knots at each end, the ends being the first and last knot.
bool is_clamped(const KnotVector& knots, Degree p) {
    const std::size_t len = knots.size();
    // Without this length test the index len - 1 - i could run below zero, and on a short vector
    // the two end runs could overlap. Degree 2 needs at least 6 knots, such as 0, 0, 0, 1, 1, 1.
    if (len < 2 * p + 2) return false;
    for (std::size_t i = 0; i <= p; ++i) {
        if (knots[i] != knots.front() || knots[len - 1 - i] != knots.back()) return false;
    }
    return true;
}

Point3 cartesian(const HPoint& h) { return h.cartesian(); }

// A homogeneous sum held as two lanes of two doubles, (x, y) and (z, w).
// Each lane does exactly the scalar operations of its coordinates, so the
// result equals the coordinate-by-coordinate sum; the explicit lanes only
// spare the compiler's shuffling of a four-double struct.
using Lane = double __attribute__((vector_size(16)));
struct HSum {
    Lane xy{0.0, 0.0};
    Lane zw{0.0, 0.0};

    // this += factor * point.
    void add(double factor, const HPoint& point) {
        // The pairs are filled by memcpy instead of a pointer cast, which keeps the access free of
        // alignment and aliasing assumptions. Starting at x it also reads y, and starting at z it
        // also reads w.
        Lane point_xy;
        Lane point_zw;
        std::memcpy(&point_xy, &point.x, sizeof point_xy);
        std::memcpy(&point_zw, &point.z, sizeof point_zw);
        xy += factor * point_xy;
        zw += factor * point_zw;
    }
    // this += factor * other.
    void add(double factor, const HSum& other) {
        xy += factor * other.xy;
        zw += factor * other.zw;
    }
    [[nodiscard]] HPoint point() const { return {xy[0], xy[1], zw[0], zw[1]}; }
};
static_assert(sizeof(HPoint) == 4 * sizeof(double), "HPoint is four packed doubles");

Vector3 weighted_part(const HPoint& h) { return {h.x, h.y, h.z}; }

// The control points of one v-row restricted to the p + 1 that act on a
// u-span: `row(k)` is the point of u index su - p + k.
struct RowWindow {
    // Borrowed from the net, so the net must stay unchanged while the window is in use.
    // `insert_knot_u` points it at the start of a row, where k is then the u index itself.
    const HPoint* first;
    [[nodiscard]] const HPoint& operator()(std::size_t k) const { return first[k]; }
};

}  // namespace

// Checks u before v, so when both knot counts are wrong the error describes u. The moves happen
// only after both checks pass.
std::expected<NurbsSurface, NurbsError> NurbsSurface::create(Degree degree_u, Degree degree_v,
                                                             ControlNet control_points, KnotVector knots_u,
                                                             KnotVector knots_v) {
    if (auto counts = check_knot_count(knots_u, control_points.nu(), degree_u); !counts) {
        return std::unexpected(counts.error());
    }
    if (auto counts = check_knot_count(knots_v, control_points.nv(), degree_v); !counts) {
        return std::unexpected(counts.error());
    }
    return NurbsSurface(degree_u, degree_v, std::move(control_points), std::move(knots_u), std::move(knots_v));
}

Point3 NurbsSurface::point_at(double u, double v) const {
    if (!is_evaluable_at(u, v)) return cartesian(nan_hpoint);
    const std::size_t nu = control_points_.nu();
    const Degree p = degree_u_;
    const Degree q = degree_v_;
    u = clamp_into(u, domain_u());
    v = clamp_into(v, domain_v());
    // The last argument must already be clamped, and the second is the index of the last control
    // point. The points that act on span su are then su - p to su.
    const std::size_t su = KnotVector::find_span(knots_u_, nu - 1, p, u);
    const std::size_t sv = KnotVector::find_span(knots_v_, control_points_.nv() - 1, q, v);
    const BasisValues bu = basis_functions(su, p, knots_u_, u);
    const BasisValues bv = basis_functions(sv, q, knots_v_, v);

    const HPoint* points = control_points_.points().data();
    const double* u_values = bu.data();
    const double* v_values = bv.data();
    HSum sum;
    for (std::size_t l = 0; l <= q; ++l) {
        // One v-row holds nu consecutive points, so a step in v is a stride of nu. With nu = 5, p
        // = q = 2, su = 3 and sv = 2, row l = 1 starts at 1 * 5 + 1 = 6 and uses points 6, 7 and
        // 8.
        const HPoint* row = points + (sv - q + l) * nu + (su - p);
        HSum along_u;
        for (std::size_t k = 0; k <= p; ++k) along_u.add(u_values[k], row[k]);
        sum.add(v_values[l], along_u);
    }
    // The division by the weight comes after both sums; dividing each row first would lose the
    // weights between rows.
    return cartesian(sum.point());
}

// The direction follows the order S_u x S_v, so exchanging the two factors would flip the normal.
Vector3 NurbsSurface::normal_at(double u, double v) const {
    const SurfaceDerivatives d = point_and_derivative_at(u, v);
    const Vector3 n = cross(d.d_u, d.d_v);
    return n / n.length();
}

SurfaceDerivatives NurbsSurface::point_and_derivative_at(double u, double v) const {
    if (!is_evaluable_at(u, v)) {
        const Vector3 nan_vector{nan, nan, nan};
        return {cartesian(nan_hpoint), nan_vector, nan_vector};
    }
    const std::size_t nu = control_points_.nu();
    const Degree p = degree_u_;
    const Degree q = degree_v_;
    u = clamp_into(u, domain_u());
    v = clamp_into(v, domain_v());
    const std::size_t su = KnotVector::find_span(knots_u_, nu - 1, p, u);
    const std::size_t sv = KnotVector::find_span(knots_v_, control_points_.nv() - 1, q, v);
    const BasisDerivatives bu = basis_function_derivatives(su, p, knots_u_, 1, u);
    const BasisDerivatives bv = basis_function_derivatives(sv, q, knots_v_, 1, v);

    const HPoint* points = control_points_.points().data();
    const double* u_values = bu.row(0).data();
    const double* u_slopes = bu.row(1).data();
    const double* v_values = bv.row(0).data();
    const double* v_slopes = bv.row(1).data();
    HSum sum;
    HSum sum_u;
    HSum sum_v;
    // One pass over the rows yields all three sums. The v-derivative needs no further row sum: it
    // reuses `along_u` with the slopes of the v basis.
    for (std::size_t l = 0; l <= q; ++l) {
        const HPoint* row = points + (sv - q + l) * nu + (su - p);
        HSum along_u;
        HSum along_u_derivative;
        for (std::size_t k = 0; k <= p; ++k) {
            along_u.add(u_values[k], row[k]);
            along_u_derivative.add(u_slopes[k], row[k]);
        }
        sum.add(v_values[l], along_u);
        sum_u.add(v_values[l], along_u_derivative);
        sum_v.add(v_slopes[l], along_u);
    }
    const HPoint a = sum.point();
    const HPoint a_u = sum_u.point();
    const HPoint a_v = sum_v.point();
    // Quotient rule on (A.xyz / w).
    const Vector3 s = weighted_part(a) / a.w;
    // From A = W S follows A_u = W_u S + W S_u, solved here for S_u. Using the finished point s
    // saves dividing by the squared weight. With A_u = 6, W_u = 1, S = 2 and W = 2 in one
    // coordinate, the slope is (6 - 1 * 2) / 2 = 2.
    const Vector3 s_u = (weighted_part(a_u) - a_u.w * s) / a.w;
    const Vector3 s_v = (weighted_part(a_v) - a_v.w * s) / a.w;
    return {Point3::from_vector(s), s_u, s_v};
}

// Fixing u collapses each v-row to one control point, its blend with the u basis values. The sums
// stay homogeneous, so the resulting curve is rational with the right weights, and it inherits the
// degree and knots of the v direction.
std::expected<IsocurveParts, NurbsError> NurbsSurface::isocurve_u_parts(double u) const {
    const std::size_t nu = control_points_.nu();
    const std::size_t nv = control_points_.nv();
    const Degree p = degree_u_;
    std::vector<HPoint> points;
    points.reserve(nv);
    if (nu > p) {
        u = clamp_into(u, domain_u());
        const std::size_t su = KnotVector::find_span(knots_u_, nu - 1, p, u);
        const BasisValues bu = basis_functions(su, p, knots_u_, u);
        for (std::size_t j = 0; j < nv; ++j) {
            HPoint sum = zero_hpoint;
            for (std::size_t k = 0; k <= p; ++k) sum = sum + bu[k] * control_points_.at(su - p + k, j);
            points.push_back(sum);
        }
    } else {
        // A net with too few points along u has no span to evaluate. The curve still gets nv
        // points, all NaN, so its knot count matches and the caller sees NaN instead of an index
        // out of range.
        points.assign(nv, nan_hpoint);
    }
    auto polygon = ControlPolygon::from_homogeneous(std::move(points));
    if (!polygon) return std::unexpected(polygon.error());
    if (auto counts = check_knot_count(knots_v_, polygon->size(), degree_v_); !counts) {
        return std::unexpected(counts.error());
    }
    return IsocurveParts{degree_v_, std::move(*polygon), knots_v_};
}

// The counterpart of `isocurve_u_parts`: fixing v blends each u-column, and the curve runs along u
// with the u degree and knots.
std::expected<IsocurveParts, NurbsError> NurbsSurface::isocurve_v_parts(double v) const {
    const std::size_t nu = control_points_.nu();
    const std::size_t nv = control_points_.nv();
    const Degree q = degree_v_;
    std::vector<HPoint> points;
    points.reserve(nu);
    if (nv > q) {
        v = clamp_into(v, domain_v());
        const std::size_t sv = KnotVector::find_span(knots_v_, nv - 1, q, v);
        const BasisValues bv = basis_functions(sv, q, knots_v_, v);
        for (std::size_t i = 0; i < nu; ++i) {
            HPoint sum = zero_hpoint;
            for (std::size_t l = 0; l <= q; ++l) sum = sum + bv[l] * control_points_.at(i, sv - q + l);
            points.push_back(sum);
        }
    } else {
        points.assign(nu, nan_hpoint);
    }
    auto polygon = ControlPolygon::from_homogeneous(std::move(points));
    if (!polygon) return std::unexpected(polygon.error());
    if (auto counts = check_knot_count(knots_u_, polygon->size(), degree_u_); !counts) {
        return std::unexpected(counts.error());
    }
    return IsocurveParts{degree_u_, std::move(*polygon), knots_u_};
}

namespace {

// Takes the parts by value so that their points and knots can be moved into the curve; an error
// passes through unchanged.
std::expected<NurbsCurve, NurbsError> curve_of(std::expected<IsocurveParts, NurbsError> parts) {
    if (!parts) return std::unexpected(parts.error());
    return NurbsCurve::create(parts->degree, std::move(parts->control_points), std::move(parts->knots));
}

}  // namespace

std::expected<NurbsCurve, NurbsError> NurbsSurface::isocurve_u(double u) const { return curve_of(isocurve_u_parts(u)); }

std::expected<NurbsCurve, NurbsError> NurbsSurface::isocurve_v(double v) const { return curve_of(isocurve_v_parts(v)); }

// The insertion is planned once from the knots and then applied to each v-row, since all rows
// share the u knots. The new net and knot vector are built aside and stored only when both exist,
// so an error leaves the surface as it was.
std::expected<void, NurbsError> NurbsSurface::insert_knot_u(double t) {
    const std::size_t nu = control_points_.nu();
    const std::size_t nv = control_points_.nv();
    if (nu == 0 || nv == 0) return std::unexpected(NurbsError::EmptyControlPolygon{});
    if (auto counts = check_knot_count(knots_u_, nu, degree_u_); !counts) return counts;
    const auto insertion = KnotInsertion::plan(knots_u_, degree_u_, t);
    if (!insertion) return std::unexpected(insertion.error());

    std::vector<HPoint> points;
    points.reserve((nu + 1) * nv);
    // Each row appends its new points behind those of the row before, which is already the layout
    // of the net with u fastest.
    for (std::size_t j = 0; j < nv; ++j) insertion->apply(RowWindow{&control_points_.at(0, j)}, points);
    auto net = ControlNet::from_homogeneous(std::move(points), insertion->inserted_count(), nv);
    if (!net) return std::unexpected(net.error());
    auto knots = KnotVector::create(insertion->inserted_into(knots_u_));
    if (!knots) return std::unexpected(knots.error());
    control_points_ = std::move(*net);
    knots_u_ = std::move(*knots);
    return {};
}

// Works like `insert_knot_u`, but across the rows. A u-column is not contiguous in the net, so
// each new column is computed in a buffer and then spread into the result with a stride of nu.
std::expected<void, NurbsError> NurbsSurface::insert_knot_v(double t) {
    const std::size_t nu = control_points_.nu();
    const std::size_t nv = control_points_.nv();
    if (nu == 0 || nv == 0) return std::unexpected(NurbsError::EmptyControlPolygon{});
    if (auto counts = check_knot_count(knots_v_, nv, degree_v_); !counts) return counts;
    const auto insertion = KnotInsertion::plan(knots_v_, degree_v_, t);
    if (!insertion) return std::unexpected(insertion.error());

    const std::size_t new_nv = insertion->inserted_count();
    std::vector<HPoint> points(nu * new_nv);
    std::vector<HPoint> column;
    column.reserve(new_nv);
    for (std::size_t i = 0; i < nu; ++i) {
        // The insertion appends to its output, so the buffer must be emptied for each column; its
        // capacity is kept.
        column.clear();
        insertion->apply([this, i](std::size_t j) { return control_points_.at(i, j); }, column);
        for (std::size_t j = 0; j < new_nv; ++j) points[j * nu + i] = column[j];
    }
    auto net = ControlNet::from_homogeneous(std::move(points), nu, new_nv);
    if (!net) return std::unexpected(net.error());
    auto knots = KnotVector::create(insertion->inserted_into(knots_v_));
    if (!knots) return std::unexpected(knots.error());
    // Nothing above has touched the members, and no step that can return an error follows, so net
    // and knots change together.
    control_points_ = std::move(*net);
    knots_v_ = std::move(*knots);
    return {};
}

namespace {

// The index range [first, last] of the knots between the first copy of a and
// the last copy of b, once both have multiplicity p + 1; and n' = last -
// first - p, the control points that act on [a, b] (0 when the domain is
// inverted).
struct ClampedRange {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t count = 0;
};

// Matches the ends exactly, which works because they are copies of knots. With degree 2 and knots
// 0, 1, 2, 3, 4, 5 the domain is [2, 3]; clamping gives 0, 1, 2, 2, 2, 3, 3, 3, 4, 5, so first =
// 2, last = 7 and count = 7 - 2 - 2 = 3.
ClampedRange clamped_range(const KnotVector& knots, Degree p, double a, double b) {
    const std::size_t len = knots.size();
    std::size_t first = 0;
    while (first < len && knots[first] != a) ++first;
    std::size_t last = len;
    while (last > 0 && knots[last - 1] != b) --last;
    VOREL_CHECK(first < len && last > 0, "a clamped domain end is a knot");
    // Until here `last` is one past the last copy of b, which let the search stop at 0 without
    // wrapping around.
    last -= 1;
    // Compared before subtracting, since the unsigned difference would wrap for an inverted
    // domain.
    const std::size_t count = last >= first + p ? last - first - p : 0;
    return {first, last, count};
}

}  // namespace

// Inserts each domain end until it has p + 1 copies, then cuts off the knots and columns outside.
// Each insertion is stored at once, so an error later on leaves the knots added so far; `clamped`
// therefore runs this on a copy.
std::expected<void, NurbsError> NurbsSurface::clamp_u() {
    const Degree p = degree_u_;
    if (is_clamped(knots_u_, p)) return {};
    // The ends are taken by value before the first insertion replaces the knot vector they come
    // from.
    const auto [a, b] = domain_u();
    for (const double end : {a, b}) {
        while (multiplicity(knots_u_, end) < p + 1) {
            if (auto inserted = insert_knot_u(end); !inserted) return inserted;
        }
    }
    const ClampedRange range = clamped_range(knots_u_, p, a, b);
    const std::size_t nu = control_points_.nu();
    const std::size_t nv = control_points_.nv();
    VOREL_CHECK(range.first + range.count <= nu, "clamped columns lie inside the net");
    std::vector<HPoint> points;
    points.reserve(range.count * nv);
    // The kept columns are a slice of each row, so they have to be copied row by row.
    for (std::size_t j = 0; j < nv; ++j) {
        for (std::size_t i = range.first; i < range.first + range.count; ++i)
            points.push_back(control_points_.at(i, j));
    }
    auto net = ControlNet::from_homogeneous(std::move(points), range.count, nv);
    if (!net) return std::unexpected(net.error());
    // The kept knots number last - first + 1 = count + p + 1, exactly what the kept columns need.
    // In the example of degree 2 above that is 6 knots for 3 columns.
    const auto kept = knots_u_.values().subspan(range.first, range.last - range.first + 1);
    auto knots = KnotVector::create({kept.begin(), kept.end()});
    if (!knots) return std::unexpected(knots.error());
    control_points_ = std::move(*net);
    knots_u_ = std::move(*knots);
    return {};
}

// The steps of `clamp_u` in the other direction, with the same effect of an error partway through.
std::expected<void, NurbsError> NurbsSurface::clamp_v() {
    const Degree q = degree_v_;
    if (is_clamped(knots_v_, q)) return {};
    const auto [c, d] = domain_v();
    for (const double end : {c, d}) {
        while (multiplicity(knots_v_, end) < q + 1) {
            if (auto inserted = insert_knot_v(end); !inserted) return inserted;
        }
    }
    const ClampedRange range = clamped_range(knots_v_, q, c, d);
    const std::size_t nu = control_points_.nu();
    VOREL_CHECK(range.first + range.count <= control_points_.nv(), "clamped rows lie inside the net");
    // Whole v-rows are kept, and these lie next to each other in the net, so a single subspan
    // takes them all.
    const auto rows = control_points_.points().subspan(range.first * nu, range.count * nu);
    auto net = ControlNet::from_homogeneous({rows.begin(), rows.end()}, nu, range.count);
    if (!net) return std::unexpected(net.error());
    const auto kept = knots_v_.values().subspan(range.first, range.last - range.first + 1);
    auto knots = KnotVector::create({kept.begin(), kept.end()});
    if (!knots) return std::unexpected(knots.error());
    control_points_ = std::move(*net);
    knots_v_ = std::move(*knots);
    return {};
}

// All changes go to a copy, so this surface stays as it is even when clamping fails halfway. A
// surface clamped in both directions comes back as a plain copy.
std::expected<NurbsSurface, NurbsError> NurbsSurface::clamped() const {
    NurbsSurface copy = *this;
    if (auto clamped_u = copy.clamp_u(); !clamped_u) return std::unexpected(clamped_u.error());
    if (auto clamped_v = copy.clamp_v(); !clamped_v) return std::unexpected(clamped_v.error());
    return copy;
}

std::expected<std::vector<BezierSurface>, NurbsError> NurbsSurface::bezier_spans() const {
    const Degree p = degree_u_;
    const Degree q = degree_v_;
    const auto [u0, u1] = domain_u();
    const auto [v0, v1] = domain_v();

    // Raise every interior knot to multiplicity p (q in v), so that each
    // span's control points are its Bezier points.
    NurbsSurface refined = *this;
    // The knots to raise are read from this surface and not from `refined`, whose knots change
    // inside the loop. Degree 2 with knots 0, 0, 0, 1, 2, 2, 2 gets one more 1, which makes 5
    // control points: 0 to 2 for the first span and 2 to 4 for the second, sharing point 2.
    for (const double w : distinct_interior_knots(knots_u_, u0, u1)) {
        while (multiplicity(refined.knots_u_, w) < p) {
            if (auto inserted = refined.insert_knot_u(w); !inserted) return std::unexpected(inserted.error());
        }
    }
    for (const double w : distinct_interior_knots(knots_v_, v0, v1)) {
        while (multiplicity(refined.knots_v_, w) < q) {
            if (auto inserted = refined.insert_knot_v(w); !inserted) return std::unexpected(inserted.error());
        }
    }

    const std::vector<double> breaks_u = span_breaks(refined.knots_u_, u0, u1);
    const std::vector<double> breaks_v = span_breaks(refined.knots_v_, v0, v1);
    std::vector<BezierSurface> patches;
    // Fewer than two breaks in a direction bound no span, so the result is an empty list and not
    // an error.
    if (breaks_u.size() < 2 || breaks_v.size() < 2) return patches;
    const std::vector<std::size_t> offsets_u = span_offsets(refined.knots_u_, p, breaks_u);
    const std::vector<std::size_t> offsets_v = span_offsets(refined.knots_v_, q, breaks_v);
    // The last patch reaches p columns and q rows beyond its offset, so checking the final offsets
    // guards the copying below.
    VOREL_CHECK(offsets_u.back() + p < refined.control_points_.nu() &&
                    offsets_v.back() + q < refined.control_points_.nv(),
                "Bezier patches lie inside the refined net");

    patches.reserve(offsets_u.size() * offsets_v.size());
    // Patches are listed with u fastest, like the net: patch (iu, jv) has index jv *
    // offsets_u.size() + iu.
    for (std::size_t jv = 0; jv < offsets_v.size(); ++jv) {
        for (std::size_t iu = 0; iu < offsets_u.size(); ++iu) {
            std::vector<HPoint> points;
            points.reserve((p + 1) * (q + 1));
            for (std::size_t l = 0; l <= q; ++l) {
                for (std::size_t k = 0; k <= p; ++k) {
                    // Copies the patch's block with k inside l, the order in which a net expects
                    // its points. Neighbouring patches each get their own copy of the points on
                    // their common side.
                    points.push_back(refined.control_points_.at(offsets_u[iu] + k, offsets_v[jv] + l));
                }
            }
            auto net = ControlNet::from_homogeneous(std::move(points), p + 1, q + 1);
            if (!net) return std::unexpected(net.error());
            // Breaks iu and iu + 1 bound this patch, so there must be one break more than there
            // are offsets.
            auto knots_u = bezier_knots(p, breaks_u[iu], breaks_u[iu + 1]);
            if (!knots_u) return std::unexpected(knots_u.error());
            auto knots_v = bezier_knots(q, breaks_v[jv], breaks_v[jv + 1]);
            if (!knots_v) return std::unexpected(knots_v.error());
            auto patch = create(p, q, std::move(*net), std::move(*knots_u), std::move(*knots_v));
            if (!patch) return std::unexpected(patch.error());
            patches.push_back(BezierSurface(std::move(*patch)));
        }
    }
    return patches;
}

std::size_t closest_sample_cells(std::size_t control_points) {
    // Testing against half the maximum first also keeps the doubling below from overflowing. So 4
    // control points give 12 cells, 10 give 20, and 256 or more give 512.
    if (control_points >= max_sample_cells / 2) return max_sample_cells;
    return std::max(2 * control_points, min_sample_cells);
}

namespace {

// Ranks distances, squared or plain, with NaN after every number whatever
// the NaN's sign: a total order on |d| (d is never negative otherwise).
std::strong_ordering compare_distances(double a, double b) { return support::total_cmp(std::fabs(a), std::fabs(b)); }

}  // namespace

// A rigid motion carries a rational surface along with its control points, so only these are
// transformed and the degrees, weights and knots are kept.
NurbsSurface NurbsSurface::moved(const Rigid& motion) const {
    // An empty net has nothing to move and is returned before a new net would have to be built
    // from no points.
    if (control_points_.points().empty()) return *this;
    std::vector<HPoint> points;
    points.reserve(control_points_.points().size());
    for (const HPoint& p : control_points_.points()) {
        // The motion acts on cartesian coordinates. Applied to the weighted ones, its translation
        // would be wrong for a weight other than 1, so the point is divided out, moved and
        // weighted again.
        points.push_back(HPoint::from_cartesian(motion.apply(p.cartesian()), p.weight()));
    }
    auto net = ControlNet::from_homogeneous(std::move(points), control_points_.nu(), control_points_.nv());
    VOREL_CHECK(net.has_value(), "a moved control net keeps the size of its source");
    return NurbsSurface(degree_u_, degree_v_, std::move(*net), knots_u_, knots_v_);
}

// Samples the whole domain, both ends included, with a density that follows the control point
// count. There are at least 13 by 13 samples, so the four places are always filled.
std::array<Point2, 4> NurbsSurface::closest_sample_parameters(const Point3& p) const {
    const auto [u0, u1] = domain_u();
    const auto [v0, v1] = domain_v();
    const std::size_t cells_u = closest_sample_cells(control_points_.nu());
    const std::size_t cells_v = closest_sample_cells(control_points_.nv());

    // The four best samples so far, nearest first. The grid is walked in its
    // own order and a sample goes behind every kept one of equal distance,
    // which selects exactly what a stable sort of the whole grid would put
    // first, without storing or sorting the grid.
    struct Sample {
        double distance;
        Point2 uv;
    };
    std::array<Sample, 4> best{};
    std::size_t kept = 0;
    for (std::size_t i = 0; i <= cells_u; ++i) {
        // The fraction is formed first, so i = 0 gives exactly u0. Rounding at the far end does no
        // harm to the evaluation, since `point_at` clamps.
        const double u = (static_cast<double>(i) / static_cast<double>(cells_u)) * (u1 - u0) + u0;
        for (std::size_t j = 0; j <= cells_v; ++j) {
            const double v = (static_cast<double>(j) / static_cast<double>(cells_v)) * (v1 - v0) + v0;
            const double distance = distance_squared(point_at(u, v), p);
            // Most far samples end here with one comparison. A tie with the fourth is dropped too,
            // because the earlier sample keeps its place.
            if (kept == best.size() && compare_distances(distance, best.back().distance) >= 0) continue;
            // Takes a free place, or overwrites the worst when full, and then shifts the farther
            // samples back. With 1, 3, 5, 7 kept, a new 3 drops the 7, moves the 5 back and lands
            // behind the old 3: 1, 3, 3, 5.
            std::size_t slot = kept < best.size() ? kept++ : best.size() - 1;
            while (slot > 0 && compare_distances(distance, best[slot - 1].distance) < 0) {
                best[slot] = best[slot - 1];
                --slot;
            }
            best[slot] = {distance, {u, v}};
        }
    }
    return {best[0].uv, best[1].uv, best[2].uv, best[3].uv};
}

// Several starts are refined because a single one can settle in a local minimum. The result is the
// best of four candidates and not a proven global minimum.
Point2 NurbsSurface::closest_parameter(const Point3& p) const {
    const std::array<Point2, 4> candidates = closest_sample_parameters(p);
    // The refined candidates compete on distance itself: the square root can
    // round two different squares to one distance, which is then no strict
    // improvement.
    Point2 best = refine_closest_parameter(p, candidates[0]);
    double best_distance = geometry::distance(point_at(best.x, best.y), p);
    for (std::size_t c = 1; c < candidates.size(); ++c) {
        const Point2 refined = refine_closest_parameter(p, candidates[c]);
        const double distance = geometry::distance(point_at(refined.x, refined.y), p);
        // Only a strictly smaller distance replaces the best, so on a tie the candidate that
        // ranked first among the samples wins. A NaN distance loses to any number, even when it
        // came first.
        if (compare_distances(distance, best_distance) < 0) {
            best = refined;
            best_distance = distance;
        }
    }
    return best;
}

// Each step replaces the surface by its tangent plane and moves to the point of that plane nearest
// to p. Distances are not compared here, so a step may also lead away; `closest_parameter` ranks
// the results.
Point2 NurbsSurface::refine_closest_parameter(const Point3& p, Point2 start) const {
    const Domain along_u = domain_u();
    const Domain along_v = domain_v();
    double u = start.x;
    double v = start.y;
    for (int step = 0; step < max_refinement_steps; ++step) {
        const SurfaceDerivatives s = point_and_derivative_at(u, v);
        const double g11 = dot(s.d_u, s.d_u);
        const double g22 = dot(s.d_v, s.d_v);
        const double g12 = dot(s.d_u, s.d_v);
        // By the Lagrange identity this is the squared length of S_u x S_v, which drops to 0 when
        // the two are parallel and the system below has no unique solution.
        const double det = g11 * g22 - g12 * g12;
        // Written as "not greater" so that a NaN metric stops as well.
        if (!(std::fabs(det) > singular_metric)) break;
        const Vector3 offset = s.point - p;
        const double r_u = dot(s.d_u, offset);
        const double r_v = dot(s.d_v, offset);
        // Cramer's rule for g11 du + g12 dv = r_u and g12 du + g22 dv = r_v. With g11 = 4, g22 =
        // 1, g12 = 0, r_u = 2 and r_v = 1 the determinant is 4, so du = 2 / 4 = 0.5 and dv = 4 / 4
        // = 1.
        const double du = (g22 * r_u - g12 * r_v) / det;
        const double dv = (g11 * r_v - g12 * r_u) / det;
        // A query point at infinity or NaN gives no usable step; the iterate
        // stays inside the domain.
        if (!std::isfinite(du) || !std::isfinite(dv)) break;
        // The step is subtracted because the offset points from p to the surface. Clamping each
        // parameter by itself lets the iterate slide along an edge of the domain.
        u = clamp_into(u - du, along_u);
        v = clamp_into(v - dv, along_v);
        // Measures the step before clamping. An iterate held at an edge by a step pointing
        // outwards does not count as converged and runs on to the step limit.
        if (std::hypot(du, dv) <= converged_step) break;
    }
    return {u, v};
}

}  // namespace vorel::geometry::dim3::nurbs
