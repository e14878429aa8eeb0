/*
 * Splits a Bezier patch in two along u or v. A split raises the multiplicity of the cut parameter
 * in a copy of the surface by knot insertion, slices the refined control net into two overlapping
 * blocks, and hands each block to the rebuild for that direction. The rebuild validates the net
 * and the new clamped knots before it wraps them as a patch, and the first error met on the way is
 * returned to the caller.
 */
#include "geometry/dim3/nurbs/bezier_surface.h"

#include "geometry/dim3/nurbs/bezier_decomposition.h"
#include "support/check.h"

namespace vorel::geometry::dim3::nurbs {

namespace {

using Halves = std::pair<BezierSurface, BezierSurface>;

// The points of columns first .. first + count - 1 of every row of `net`.
std::vector<HPoint> columns(const ControlNet& net, std::size_t first, std::size_t count) {
    VOREL_CHECK(first + count <= net.nu(), "split columns lie inside the refined net");
    std::vector<HPoint> points;
    points.reserve(count * net.nv());
    for (std::size_t j = 0; j < net.nv(); ++j) {
        // With u in the inner loop the points come out in the net's own order, u fastest, so they
        // can be wrapped again without reordering.
        for (std::size_t i = first; i < first + count; ++i) points.push_back(net.at(i, j));
    }
    return points;
}

// The points of rows first .. first + count - 1 of `net`, each row whole.
std::vector<HPoint> rows(const ControlNet& net, std::size_t first, std::size_t count) {
    VOREL_CHECK(first + count <= net.nv(), "split rows lie inside the refined net");
    // Each row is contiguous in storage, so a block of whole rows is one subspan and needs no
    // gathering point by point as columns do.
    const auto selected = net.points().subspan(first * net.nu(), count * net.nu());
    return {selected.begin(), selected.end()};
}

}  // namespace

std::expected<Halves, NurbsError> BezierSurface::subdivide_u(double t) const {
    const auto [a, b] = domain_u();
    // Written as a negated conjunction so that a NaN t, for which both comparisons are false, is
    // rejected too.
    if (!(a < t && t < b)) return std::unexpected(NurbsError::DegenerateInterval{a, t});
    const Degree p = degree_u();
    // p insertions give t multiplicity p: each row becomes the 2p + 1 points
    // of the two halves, sharing the point at t.
    NurbsSurface refined = surface_;
    // Insertion works on the copy, so a failure part way leaves this patch as it was.
    for (Degree i = 0; i < p; ++i) {
        if (auto inserted = refined.insert_knot_u(t); !inserted) return std::unexpected(inserted.error());
    }
    auto lower = rebuilt_u(columns(refined.control_points(), 0, p + 1), a, t);
    if (!lower) return std::unexpected(lower.error());
    // Starts at column p, the last one of the lower half. For p = 2 the refined net has 5 columns:
    // the lower half takes 0 to 2, the upper 2 to 4, and column 2 is the shared edge.
    auto upper = rebuilt_u(columns(refined.control_points(), p, p + 1), t, b);
    if (!upper) return std::unexpected(upper.error());
    return Halves{std::move(*lower), std::move(*upper)};
}

std::expected<Halves, NurbsError> BezierSurface::subdivide_v(double t) const {
    const auto [c, d] = domain_v();
    if (!(c < t && t < d)) return std::unexpected(NurbsError::DegenerateInterval{c, t});
    const Degree q = degree_v();
    NurbsSurface refined = surface_;
    // The same scheme across rows: q insertions turn the q + 1 rows into 2q + 1, and row q belongs
    // to both halves.
    for (Degree i = 0; i < q; ++i) {
        if (auto inserted = refined.insert_knot_v(t); !inserted) return std::unexpected(inserted.error());
    }
    auto lower = rebuilt_v(rows(refined.control_points(), 0, q + 1), c, t);
    if (!lower) return std::unexpected(lower.error());
    auto upper = rebuilt_v(rows(refined.control_points(), q, q + 1), t, d);
    if (!upper) return std::unexpected(upper.error());
    return Halves{std::move(*lower), std::move(*upper)};
}

std::expected<BezierSurface, NurbsError> BezierSurface::rebuilt_u(std::vector<HPoint> points, double start,
                                                                  double end) const {
    const Degree p = degree_u();
    // The row count comes from this patch, so the points must fill exactly its nv rows of p + 1
    // each; a different count fails here, before any knots are built.
    auto net = ControlNet::from_homogeneous(std::move(points), p + 1, control_points().nv());
    if (!net) return std::unexpected(net.error());
    auto knots = bezier_knots(p, start, end);
    if (!knots) return std::unexpected(knots.error());
    auto surface = NurbsSurface::create(p, degree_v(), std::move(*net), std::move(*knots), knots_v());
    if (!surface) return std::unexpected(surface.error());
    return BezierSurface(std::move(*surface));
}

std::expected<BezierSurface, NurbsError> BezierSurface::rebuilt_v(std::vector<HPoint> points, double start,
                                                                  double end) const {
    const Degree q = degree_v();
    auto net = ControlNet::from_homogeneous(std::move(points), control_points().nu(), q + 1);
    if (!net) return std::unexpected(net.error());
    auto knots = bezier_knots(q, start, end);
    if (!knots) return std::unexpected(knots.error());
    // The u knots are passed on unchanged, which keeps the rebuilt patch on the same u interval as
    // this one.
    auto surface = NurbsSurface::create(degree_u(), q, std::move(*net), knots_u(), std::move(*knots));
    if (!surface) return std::unexpected(surface.error());
    return BezierSurface(std::move(*surface));
}

}  // namespace vorel::geometry::dim3::nurbs
