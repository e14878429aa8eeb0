#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/control_net.h"
#include "geometry/dim3/nurbs/control_polygon.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/surface_geometry.h"
#include "geometry/vector3.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3::nurbs {

using geometry::nurbs::NurbsError;

class BezierSurface;

using geometry::SurfaceDerivatives;

// The parts of the curve along one parameter line of a surface, in the field
// order of a NURBS curve: its degree, control points and knots. The knot
// count always matches the points and the degree.
struct IsocurveParts {
    Degree degree = 0;
    ControlPolygon control_points;
    KnotVector knots;
};

// A rational B-spline surface S(u, v): the homogeneous sum of
// N_i,p(u) N_j,q(v) Pw_ij, divided by its weight. Control point (i, j) is at
// position j * nu + i of the net, so each row of constant v is contiguous.
// The domain is [knots_u[p], knots_u[len - 1 - p]] by the same in v.
//
// The only invariant is the two knot counts (count + degree + 1). Degrees,
// weights and clamping are free. A surface with fewer control points than
// degree + 1 in a direction has an empty or inverted domain there; it
// evaluates to NaN coordinates.
//
// A plain value: copies are deep. Only `insert_knot_u` and `insert_knot_v`
// change a surface; everything else returns new values.
class NurbsSurface {
public:
    // KnotCountMismatch { p + nu + 1, knots in u } first, then the same in v.
    [[nodiscard]] static std::expected<NurbsSurface, NurbsError> create(Degree degree_u, Degree degree_v,
                                                                        ControlNet control_points, KnotVector knots_u,
                                                                        KnotVector knots_v);

    // The surface through the sections in order (skinning): along u the
    // sections' own degree, knots and domain, one column per section control
    // point; across them degree v_degree over [0, 1], section k at the v of
    // `skinning_parameters` (the first at 0, the last at 1), where the
    // isocurve gives back its homogeneous control points. The sections must
    // already share degree, control point count and knots (within 1e-9; see
    // `make_compatible`). Errors, in order: InsufficientSkinningSections
    // { 2, m } for m < 2 sections; DegreeZero for v_degree 0;
    // SkinningDegreeTooHigh { v_degree, m } unless v_degree < m;
    // IncompatibleSkinningSection { k, reason } for the first section k that
    // differs from section 0; those of `skinning_parameters`; then those of
    // the collocation system (SingularInterpolationSystem).
    [[nodiscard]] static std::expected<NurbsSurface, NurbsError> skinned(std::span<const NurbsCurve> sections,
                                                                         Degree v_degree);

    [[nodiscard]] Degree degree_u() const { return degree_u_; }
    [[nodiscard]] Degree degree_v() const { return degree_v_; }
    [[nodiscard]] const ControlNet& control_points() const { return control_points_; }
    [[nodiscard]] const KnotVector& knots_u() const { return knots_u_; }
    [[nodiscard]] const KnotVector& knots_v() const { return knots_v_; }

    // (start, end) of the knot domain in u: (knots_u[p], knots_u[len - 1 - p]).
    [[nodiscard]] std::pair<double, double> domain_u() const {
        return {knots_u_[degree_u_], knots_u_[knots_u_.size() - 1 - degree_u_]};
    }
    // (start, end) of the knot domain in v.
    [[nodiscard]] std::pair<double, double> domain_v() const {
        return {knots_v_[degree_v_], knots_v_[knots_v_.size() - 1 - degree_v_]};
    }

    // The point at (u, v), each clamped into its domain first; a NaN
    // parameter gives NaN coordinates. Allocates nothing up to degree 7.
    [[nodiscard]] Point3 point_at(double u, double v) const;
    // The point and the partial derivatives S_u, S_v at (u, v), clamped as in
    // `point_at`; all NaN for a NaN parameter. Allocates nothing up to
    // degree 7.
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const;
    // The unit normal (S_u x S_v) / |S_u x S_v| at the clamped parameters;
    // not-a-number where the cross product vanishes (a collapsed row).
    [[nodiscard]] Vector3 normal_at(double u, double v) const;

    // The curve along v at the parameter u (clamped into the u-domain):
    // degree q, one homogeneous point per v index, a copy of knots_v; it
    // satisfies C(v) = S(u, v). EmptyControlPolygon when nv is 0.
    [[nodiscard]] std::expected<IsocurveParts, NurbsError> isocurve_u_parts(double u) const;
    // The curve along u at the parameter v: degree p, one point per u index,
    // a copy of knots_u. EmptyControlPolygon when nu is 0.
    [[nodiscard]] std::expected<IsocurveParts, NurbsError> isocurve_v_parts(double v) const;

    // The curve along v at the parameter u, C(v) = S(u, v), built from
    // `isocurve_u_parts`, whose errors it returns.
    [[nodiscard]] std::expected<NurbsCurve, NurbsError> isocurve_u(double u) const;
    // The curve along u at the parameter v, C(u) = S(u, v), built from
    // `isocurve_v_parts`, whose errors it returns.
    [[nodiscard]] std::expected<NurbsCurve, NurbsError> isocurve_v(double v) const;

    // Inserts t (clamped into the u-domain) once into knots_u; the net gains
    // a column and the shape is unchanged. Nothing is inserted where t
    // already has a multiplicity above p. Errors: EmptyControlPolygon for an
    // empty net, ParameterOutOfRange for a NaN t, DegenerateInterval when
    // the u-domain is empty or inverted; the surface is unchanged then.
    [[nodiscard]] std::expected<void, NurbsError> insert_knot_u(double t);
    // The same in v: the net gains a row.
    [[nodiscard]] std::expected<void, NurbsError> insert_knot_v(double t);

    // The same surface over the same domain with both knot vectors clamped
    // (degree + 1 equal knots at each domain end); the knots outside the
    // domain and the control points that act only there are dropped.
    [[nodiscard]] std::expected<NurbsSurface, NurbsError> clamped() const;

    // The Bezier patches between consecutive distinct knots of the domain,
    // u running fastest. Empty when a domain has zero width. The domain ends
    // are not refined: on an unclamped direction the first and last patches
    // take the control points as they stand.
    [[nodiscard]] std::expected<std::vector<BezierSurface>, NurbsError> bezier_spans() const;

    // The surface carried by a rigid motion: each control point leaves its
    // weight, moves as a cartesian point and takes the weight back; degrees,
    // knots, weights and net sizes are unchanged.
    [[nodiscard]] NurbsSurface moved(const Rigid& motion) const;

    // The (u, v) of the surface point nearest to p: the four nearest samples
    // of a grid over the domain, each refined by `refine_closest_parameter`,
    // the first strictly nearest winning. Never fails.
    [[nodiscard]] Point2 closest_parameter(const Point3& p) const;
    // The grid samples that `closest_parameter` refines: the four with the
    // smallest squared distance to p, nearest first; equal distances keep
    // the grid order (smaller u index, then smaller v index). A NaN distance
    // ranks after every number.
    [[nodiscard]] std::array<Point2, 4> closest_sample_parameters(const Point3& p) const;
    // Gauss-Newton steps on the squared distance to p from `start`, at most
    // 10, each clamped into the domain. Stops when the metric determinant is
    // at most 1e-14 (or not a number) or a step is at most 1e-10; returns the
    // start unchanged when the first step cannot be taken.
    [[nodiscard]] Point2 refine_closest_parameter(const Point3& p, Point2 start) const;

    friend bool operator==(const NurbsSurface&, const NurbsSurface&) = default;

private:
    NurbsSurface(Degree degree_u, Degree degree_v, ControlNet control_points, KnotVector knots_u, KnotVector knots_v)
        : degree_u_(degree_u),
          degree_v_(degree_v),
          control_points_(std::move(control_points)),
          knots_u_(std::move(knots_u)),
          knots_v_(std::move(knots_v)) {}

    // Whether every evaluation index lies inside the net (at least p + 1
    // points in u and q + 1 in v) and both parameters are numbers: a
    // degree-0 direction never reads its parameter, so a NaN there would
    // otherwise go unnoticed.
    [[nodiscard]] bool is_evaluable_at(double u, double v) const {
        return control_points_.nu() > degree_u_ && control_points_.nv() > degree_v_ && !std::isnan(u) && !std::isnan(v);
    }

    // The two halves of `clamped`, each working in place on a copy.
    [[nodiscard]] std::expected<void, NurbsError> clamp_u();
    [[nodiscard]] std::expected<void, NurbsError> clamp_v();

    Degree degree_u_;
    Degree degree_v_;
    ControlNet control_points_;
    KnotVector knots_u_;
    KnotVector knots_v_;
};

// Number of grid cells per direction that `closest_parameter` samples for a
// direction with `control_points` points: twice the count, at least 12 and
// at most 512.
[[nodiscard]] std::size_t closest_sample_cells(std::size_t control_points);

}  // namespace vorel::geometry::dim3::nurbs
