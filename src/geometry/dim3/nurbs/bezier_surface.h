#pragma once

#include <expected>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/nurbs/nurbs_error.h"

namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

// One Bezier patch of a NURBS surface: degrees p and q, (p + 1) x (q + 1)
// control points and the knots [a (p + 1 times), b (p + 1 times)] and
// [c (q + 1 times), d (q + 1 times)]; it is the parent surface over
// [a, b] x [c, d]. Patches are made by `NurbsSurface::bezier_spans`, by
// subdivision and by the rebuilds, and never change afterwards.
class BezierSurface {
public:
    // The patch as a NURBS surface, for evaluation and copying.
    [[nodiscard]] const NurbsSurface& as_nurbs() const { return surface_; }

    [[nodiscard]] Degree degree_u() const { return surface_.degree_u(); }
    [[nodiscard]] Degree degree_v() const { return surface_.degree_v(); }
    [[nodiscard]] const ControlNet& control_points() const { return surface_.control_points(); }
    [[nodiscard]] const KnotVector& knots_u() const { return surface_.knots_u(); }
    [[nodiscard]] const KnotVector& knots_v() const { return surface_.knots_v(); }

    // (a, b), by the rule of `NurbsSurface::domain_u`.
    [[nodiscard]] std::pair<double, double> domain_u() const { return surface_.domain_u(); }
    // (c, d), by the rule of `NurbsSurface::domain_v`.
    [[nodiscard]] std::pair<double, double> domain_v() const { return surface_.domain_v(); }

    [[nodiscard]] Point3 point_at(double u, double v) const { return surface_.point_at(u, v); }
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const {
        return surface_.point_and_derivative_at(u, v);
    }

    // The patches over [a, t] and [t, b]. They share the column of points
    // at t exactly and keep the v side unchanged. DegenerateInterval { a, t }
    // unless a < t < b (no tolerance; a NaN t counts as outside).
    [[nodiscard]] std::expected<std::pair<BezierSurface, BezierSurface>, NurbsError> subdivide_u(double t) const;
    // The patches over [c, t] and [t, d]; DegenerateInterval { c, t } unless
    // c < t < d.
    [[nodiscard]] std::expected<std::pair<BezierSurface, BezierSurface>, NurbsError> subdivide_v(double t) const;

    // A patch with this patch's v side and the given points (p + 1 per row,
    // rows in order) over [start, end] in u. EmptyControlPolygon when there
    // are no rows, ControlNetDimensionMismatch { (p + 1) nv, count },
    // UnsortedKnots when start > end.
    [[nodiscard]] std::expected<BezierSurface, NurbsError> rebuilt_u(std::vector<HPoint> points, double start,
                                                                     double end) const;
    // A patch with this patch's u side and the given points (q + 1 rows of nu
    // points) over [start, end] in v.
    [[nodiscard]] std::expected<BezierSurface, NurbsError> rebuilt_v(std::vector<HPoint> points, double start,
                                                                     double end) const;

    friend bool operator==(const BezierSurface&, const BezierSurface&) = default;

private:
    friend class NurbsSurface;
    explicit BezierSurface(NurbsSurface surface) : surface_(std::move(surface)) {}

    NurbsSurface surface_;
};

}  // namespace vorel::geometry::dim3::nurbs
