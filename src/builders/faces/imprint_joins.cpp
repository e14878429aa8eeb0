#include "builders/faces/imprint_joins.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "builders/faces/imprint_graph.h"
#include "builders/faces/support.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/surface_speed.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using geometry::dim2::TrimmedCurve2;

struct Box2 {
    Point2 min;
    Point2 max;
};

Box2 end_box(std::span<const FaceImprint> imprints) {
    const Point2 first = imprints.front().pcurve.point_at(0.0);
    Box2 box{first, first};
    for (const auto& imprint : imprints) {
        for (const double s : {0.0, 1.0}) {
            const Point2 p = imprint.pcurve.point_at(s);
            box.min = {std::fmin(box.min.x, p.x), std::fmin(box.min.y, p.y)};
            box.max = {std::fmax(box.max.x, p.x), std::fmax(box.max.y, p.y)};
        }
    }
    return box;
}

// Whether the pcurve stays within `join_uv` of its start at its middle and
// its end: no chord, and its two ends must not be told apart by the join.
bool is_short(const TrimmedCurve2& pcurve, double join_uv) {
    const Point2 start = pcurve.point_at(0.0);
    return geometry::distance(start, pcurve.point_at(0.5)) <= join_uv &&
           geometry::distance(start, pcurve.point_at(1.0)) <= join_uv;
}

// `pcurve` with its start (or its end, when `at_end`) at `target` and the
// other end where it was.
std::expected<TrimmedCurve2, FaceImprintSplitError> with_end_at(const TrimmedCurve2& pcurve, bool at_end,
                                                                Point2 target) {
    if (pcurve.curve.is<geometry::dim2::Line2>()) {
        const Point2 start = at_end ? pcurve.point_at(0.0) : target;
        const Point2 end = at_end ? target : pcurve.point_at(1.0);
        const auto chord = end - start;
        const double length = chord.length();
        if (!(length > 0.0)) return pcurve;
        return TrimmedCurve2{geometry::dim2::Line2{start, chord / length, length}, {{0.0}, {1.0}}};
    }
    auto nurbs = pcurve.to_nurbs();
    if (!nurbs) return std::unexpected(FaceImprintSplitError::Nurbs{std::move(nurbs.error())});
    const auto degree = nurbs->degree();
    auto knots = nurbs->knots();
    const auto& points = nurbs->control_points();
    std::vector<geometry::dim3::nurbs::HPoint2> homogeneous(points.begin(), points.end());
    auto& moved = at_end ? homogeneous.back() : homogeneous.front();
    moved = geometry::dim3::nurbs::HPoint2::from_cartesian(target, moved.weight());
    // The NURBS form drops a trim within the knot tolerance of the curve's
    // own end (a section clipped a nanometre short of where it ran out), so
    // the kept end is pinned to where the pcurve ends, not where its form
    // does.
    auto& kept = at_end ? homogeneous.front() : homogeneous.back();
    kept = geometry::dim3::nurbs::HPoint2::from_cartesian(pcurve.point_at(at_end ? 0.0 : 1.0), kept.weight());
    auto polygon = geometry::dim2::ControlPolygon2::from_homogeneous(std::move(homogeneous));
    if (!polygon) return std::unexpected(FaceImprintSplitError::Nurbs{std::move(polygon.error())});
    auto curve = geometry::dim2::NurbsCurve2::create(degree, std::move(*polygon), std::move(knots));
    if (!curve) return std::unexpected(FaceImprintSplitError::Nurbs{std::move(curve.error())});
    const auto [low, high] = curve->domain();
    return TrimmedCurve2{std::move(*curve), {{low}, {high}}};
}

// Whether `p` lies within `join_uv` of a row of the surface that collapses
// to a point.
bool is_near_row(const CollapsedRows& rows, Point2 p, double join_uv) {
    return std::ranges::any_of(rows.v, [&](double row) { return std::abs(p.y - row) <= join_uv; }) ||
           std::ranges::any_of(rows.u, [&](double row) { return std::abs(p.x - row) <= join_uv; });
}

// The join of two ends: within `join_uv` in the parameter plane, or within
// `join` on the surface. `join_uv` takes the surface's largest speed over
// the ends, so it falls short of `join` wherever the surface is slower (a
// sphere's parallels off its equator); off the collapsed rows, where the
// surface's points tell the ends apart, they are measured there too, both
// between the points and along the surface's tangent plane at the first:
// two ends at one point on the two sides of a closed surface's seam lie a
// whole chart apart and do not join.
struct EndJoin {
    const geometry::dim3::Surface& surface;
    const CollapsedRows& rows;
    double join_uv = 0.0;
    double join = 0.0;

    // The distance of `q` from `p` when it is within the join, else none.
    [[nodiscard]] std::optional<double> distance(Point2 p, Point2 q) const {
        const double d = geometry::distance(p, q);
        if (d <= join_uv) return d;
        if (is_near_row(rows, p, join_uv) || is_near_row(rows, q, join_uv)) return std::nullopt;
        const auto at_p = surface.point_and_derivative_at(p.x, p.y);
        const auto along_tangents = at_p.d_u * (q.x - p.x) + at_p.d_v * (q.y - p.y);
        if (along_tangents.length() > join) return std::nullopt;
        if (geometry::distance(at_p.point, surface.point_at(q.x, q.y)) > join) return std::nullopt;
        return d;
    }
};

// The point that the end `p` joins: the image nearest to it of the nearest
// corner within the join, else the image of the first end in `seen` within
// it; none when nothing is that near.
std::optional<Point2> join_target(const geometry::dim3::SurfacePeriodicity& periods,
                                  std::span<const BoundaryCorner> corners, std::span<const Point2> seen, Point2 p,
                                  const EndJoin& join) {
    std::optional<Point2> nearest;
    double nearest_distance = 0.0;
    for (const auto& corner : corners) {
        const Point2 image = periodic_image_near(periods, corner.uv, p);
        const auto d = join.distance(p, image);
        if (d && (!nearest || *d < nearest_distance)) {
            nearest = image;
            nearest_distance = *d;
        }
    }
    if (nearest) return nearest;
    for (const Point2 end : seen) {
        const Point2 image = periodic_image_near(periods, end, p);
        if (join.distance(p, image)) return image;
    }
    return std::nullopt;
}

// `p` moved along the parameter axis onto the collapsed row of `rows`
// within `join_uv` of it: every point of the row is the one point it
// collapses to, so the end keeps its place along the row. None when no row
// is that near.
std::optional<Point2> row_target(const CollapsedRows& rows, Point2 p, double join_uv) {
    for (const double row : rows.v) {
        if (std::abs(p.y - row) <= join_uv) return Point2{p.x, row};
    }
    for (const double row : rows.u) {
        if (std::abs(p.x - row) <= join_uv) return Point2{row, p.y};
    }
    return std::nullopt;
}

}  // namespace

std::expected<TrimmedCurve2, FaceImprintSplitError> pcurve_with_end_at(const TrimmedCurve2& pcurve, bool at_end,
                                                                       Point2 target) {
    return with_end_at(pcurve, at_end, target);
}

double parameter_join(const geometry::dim3::Surface& surface, std::span<const FaceImprint> imprints, double join) {
    if (imprints.empty()) return std::fmax(join, imprint_tolerance);
    const Box2 box = end_box(imprints);
    return std::fmax(geometry::dim3::length_in_parameters(surface, box.min, box.max, join), imprint_tolerance);
}

std::expected<std::vector<FaceImprint>, FaceImprintSplitError> imprints_with_joined_ends(
    const geometry::dim3::Surface& surface, std::span<const BoundaryCorner> corners,
    std::span<const FaceImprint> imprints, double join_uv, double join) {
    const auto periods = surface.periodicity();
    const auto rows = CollapsedRows::of(surface);
    const EndJoin end_join{surface, rows, join_uv, join};
    std::vector<FaceImprint> joined;
    joined.reserve(imprints.size());
    std::vector<Point2> seen;
    for (const auto& imprint : imprints) {
        auto copy = imprint.clone();
        if (copy.is_closed() || is_short(copy.pcurve, join_uv)) {
            joined.push_back(std::move(copy));
            continue;
        }
        for (const bool at_end : {false, true}) {
            const Point2 p = copy.pcurve.point_at(at_end ? 1.0 : 0.0);
            auto target = join_target(periods, corners, seen, p, end_join);
            if (!target) target = row_target(rows, p, join_uv);
            if (target && *target != p) {
                auto moved = with_end_at(copy.pcurve, at_end, *target);
                if (!moved) return std::unexpected(moved.error());
                copy.pcurve = std::move(*moved);
            }
            seen.push_back(target.value_or(p));
        }
        joined.push_back(std::move(copy));
    }
    return joined;
}

}  // namespace vorel::builders::faces
