#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim3/intersections/curve_segment.h"
#include "geometry/dim3/intersections/curve_surface_intersections.h"
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/prepared_curve.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/dim3/intersections/surface_segment.h"
#include "geometry/dim3/nurbs/bezier.h"
#include "geometry/dim3/nurbs/surface.h"

// The recursive subdivision search of a curve's Bezier spans against a
// surface's Bezier patches.
namespace vorel::geometry::dim3::intersections::curve_surface {

// Span-patch pairs one search call may visit, over all pairs together.
inline constexpr std::size_t visit_budget = piece_pair_budget;

// Where a Newton refinement of a span-patch pair ended.
enum class Refinement : std::uint8_t {
    // A hit inside the pair's span and patch (parameters within the step
    // tolerance of them), crossed clear of tangency.
    Inside,
    // A hit inside the pair where the curve runs near tangent to the
    // surface: a second hit may lie close by in the same pair.
    Grazing,
    // A hit, recorded, but outside the pair.
    Outside,
    // No point of the curve within the linear tolerance of the surface.
    NotConverged,
    // No hit in the domains: clamped at an edge of the curve's or the
    // surface's domain, Newton heads past it, within the pair's reach, to a
    // crossing that the domains do not hold (it belongs to a neighbouring
    // pair, or to no point of the surface at all).
    Beyond,
};

// The state of one search call over a prepared curve and surface, which it
// reads and must outlive: the point hits in the order found, the curve
// intervals found on the surface, the reasons why it stayed incomplete, and
// the visits it has left.
class Search {
public:
    // With `find_stretches`, a span that lies on the surface over part of
    // its length gives that part as an overlap up front: the search of a
    // pair that stayed incomplete without it is run again so, as looking
    // for such stretches costs projections onto the surface for every span.
    Search(const PreparedCurve& curve, const PreparedSurface& surface, const IntersectionOptions& options,
           bool find_stretches = false);

    // One step on a pair of pieces, consuming both: pairs whose boxes are
    // apart, or whose span's hull lies off a sphere that is the surface
    // (`is_hull_off_sphere`), are dropped; a span on the surface becomes an
    // overlap; otherwise the larger piece is halved and both halves are
    // visited, first half first, until the pieces are too small or too
    // deep, where Newton refinement decides. An exhausted budget raises
    // SearchLimitReached.
    void visit(CurvePiece c, SurfacePiece s);

    // Newton's method on C(t) = S(u, v) for the prepared curve and surface,
    // from the middle of the span [a, b] and of the patch, each step clamped
    // into their domains. A converged point is recorded unless an earlier
    // hit lies within the duplicate radius max(10 sqrt(tol), tol). One that
    // does not converge is Beyond when a last step, not clamped, leaves a
    // domain by more than the step tolerance and moves the points no
    // farther than the span's and the patch's sizes together.
    Refinement refine(const SurfacePiece& s, double a, double b);

    // Whether the span lies on the surface (`span_rests_on` with the fit
    // tolerance), computed once per span interval for the whole call.
    bool span_lies_on_surface(const nurbs::Bezier& span);

    // A touching pair that Newton could not settle: an overlap when the span
    // lies on the surface, else UnresolvedTangency.
    void report_unresolved(const nurbs::Bezier& span);

    [[nodiscard]] const std::vector<CurveSurfaceIntersection::Point>& hits() const { return hits_; }
    [[nodiscard]] const std::vector<CurveSurfaceIntersection::Overlap>& overlaps() const { return overlaps_; }
    [[nodiscard]] const IncompleteReasons& incomplete() const { return incomplete_; }
    [[nodiscard]] std::size_t budget() const { return budget_; }

private:
    // Whether the patch is flat within the linear tolerance and the span
    // lies in its plane.
    [[nodiscard]] bool lies_in_flat_patch(const CurvePiece& c, const SurfacePiece& s) const;
    // Halves the larger piece and visits both halves; false when the piece
    // chosen (and, for the curve, the patch after it) will not split.
    bool visit_halves(CurvePiece& c, SurfacePiece& s);
    // False when the span's ends or middle lie outside every patch box,
    // grown by the fit tolerance: the span cannot rest on the surface.
    [[nodiscard]] bool may_rest_on_surface(const nurbs::Bezier& span) const;
    void visit_last_resort(const CurvePiece& c, const SurfacePiece& s);
    // The stretches of the span on the surface (a rim lying on a face's
    // boundary over part of the span): the parameter where the span leaves
    // the surface from each end on it, and the first stretch short of both
    // ends about the span's middle, quarters or eighths (`stretch_anchors`)
    // that lies on the surface there. Nothing where such a point is off the
    // surface or the stretch is shorter than a sixteenth of the way to the
    // span's other end or to the anchor (a crossing there). Computed once
    // per span interval for the whole call.
    struct Stretches {
        std::optional<double> head;
        std::optional<std::pair<double, double>> middle;
        std::optional<double> tail;
    };
    Stretches stretches_on_surface(const nurbs::Bezier& span);
    // When the span lies on the surface over such stretches, records each as
    // an overlap and visits the rest of the span: false when there is none,
    // or the rest will not split off.
    bool visit_beside_stretches(const CurvePiece& c, const SurfacePiece& s);
    // Where the span, from the point at `from` towards `to`, leaves the
    // surface (see `stretches_on_surface`), checked on the whole stretch.
    [[nodiscard]] std::optional<double> leaves_surface_at(const nurbs::Bezier& span, double from, double to) const;
    // Whether `p` lies in a patch box grown by the fit tolerance.
    [[nodiscard]] bool is_near_patches(const Point3& p) const;
    // Whether the span [a, b] comes within the linear tolerance of the
    // surface where its distance to it is least, from the middle of the
    // patch: the point is then recorded as a hit, as `refine` does.
    // Otherwise, whether it passes the surface on one side, farther than the
    // tolerance at its least distance and at even samples, ends included
    // (a curve that grazes the surface and misses it: the bound of a split
    // patch just by the other surface).
    struct Touch {
        bool touches = false;
        bool passes_by = false;
    };
    [[nodiscard]] Touch touches(const SurfacePiece& s, double a, double b);
    // Whether the span [a, b] comes within the linear tolerance of a point
    // that an edge of the patch collapses to (a sphere's pole): the point is
    // then recorded as a hit. Beside a pole the surface's nearest point to
    // the curve turns round the pole as the curve's point moves, and the
    // search of `touches`, held to the meridian it starts on, misses a curve
    // that passes through the pole.
    [[nodiscard]] bool passes_through_pole(const SurfacePiece& s, double a, double b);
    void add_overlap(const nurbs::Bezier& span) { overlaps_.push_back({span.start, span.end}); }
    // Records `hit` unless a hit lies within the tolerance of it, or the
    // curve stays within the tolerance of the surface between a kept hit
    // and it: the two are then the crossings of a curve that passes a
    // surface it touches within the tolerance, one touch (see
    // `touch_between`). Two hits between which the curve strays farther
    // are both crossings, however near.
    void keep_hit(const CurveSurfaceIntersection::Point& hit);
    // The touch that the kept hit and `hit` stand for when the curve stays
    // within the tolerance of the surface between them: where it strays
    // farthest, or the kept hit across a closed curve's seam. Nothing when
    // the curve strays farther, or the two lie too far apart to tell.
    [[nodiscard]] std::optional<CurveSurfaceIntersection::Point> touch_between(
        const CurveSurfaceIntersection::Point& kept, const CurveSurfaceIntersection::Point& hit) const;
    // Whether the surface's point at `uv` is the foot of the perpendicular
    // from `p`: the offset is square to both partials.
    [[nodiscard]] bool is_foot(const Point3& p, const Point2& uv) const;
    // The curve's point at x, which may run past the domain's end across a
    // closed curve's seam (see `shorter_way`).
    [[nodiscard]] Point3 curve_point_at(double x) const;
    // The distance (mm) from the curve's point at x (see `curve_point_at`)
    // to the surface, its closest point refined from `uv`, which moves
    // there, or searched over the whole surface when that lands farther
    // than the tolerance.
    [[nodiscard]] double gap_at(double x, Point2& uv) const;
    // The parameters a and b as an interval (from, to) along the shorter way
    // between them: on a closed curve whose seam lies between them nearer
    // than the other way round, `to` runs past the domain's end by the part
    // beyond the seam.
    [[nodiscard]] std::pair<double, double> shorter_way(double a, double b) const;

    const PreparedCurve& curve_;
    const PreparedSurface& surface_;
    IntersectionOptions options_;
    std::vector<CurveSurfaceIntersection::Point> hits_;
    std::vector<CurveSurfaceIntersection::Overlap> overlaps_;
    IncompleteReasons incomplete_;
    // Span (start, end), bit for bit, to whether it rests on the surface.
    std::map<std::pair<std::uint64_t, std::uint64_t>, bool> on_surface_memo_;
    // Span (start, end), bit for bit, to its stretches on the surface.
    std::map<std::pair<std::uint64_t, std::uint64_t>, Stretches> stretches_memo_;
    std::size_t budget_ = visit_budget;
    bool find_stretches_ = false;
};

// Whether the span lies on the surface within `tolerance` (mm): 17 even
// samples, each projected onto the surface, the first by the global search
// and every later one by refining the previous sample's (u, v), falling back
// to the global search when that lands farther than `tolerance`. Stops at
// the first sample off the surface.
[[nodiscard]] bool span_rests_on(const nurbs::Bezier& span, const nurbs::NurbsSurface& surface, double tolerance);

}  // namespace vorel::geometry::dim3::intersections::curve_surface
