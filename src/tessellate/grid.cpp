/*
 * Lays a regular grid of triangles over a surface's whole parameter domain, and derives the
 * parameter steps and chordal tolerance that go with given grid counts. The step functions build
 * on each other: the support's own step is scaled by the counts, and the sag is then probed with
 * chords of that scaled step. The mesher first fixes how many rows and columns hold distinct
 * points, then marks the rows that collapse, then writes vertices row by row, and last joins them
 * into triangles. That order matters, since a collapsed row holds one vertex and shifts the start
 * of the rows after it.
 */
#include "tessellate/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "geometry/vector3.h"
#include "support/float_order.h"

namespace vorel::tessellate {

namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::dim3::Surface;

constexpr double infinity = std::numeric_limits<double>::infinity();
// Serves as a distance in space and also as a parameter difference, for knot gaps and for matching
// a range to its period. It is absolute, not scaled to the model.
constexpr double length_tolerance = 1e-9;

// Used as a divisor, so a count of 0 must become 1 here.
double count_of(std::size_t count) { return static_cast<double>(std::max<std::size_t>(count, 1)); }

// Repeated knots add no gap, so only spans with some length count. Knots 0, 0, 0, 1, 3, 3, 3 have
// two gaps over a length of 3, which gives 1.5.
double knot_step(std::span<const double> knots) {
    if (knots.size() < 2) return infinity;
    std::size_t gaps = 0;
    for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
        if (knots[i + 1] - knots[i] > length_tolerance) ++gaps;
    }
    if (gaps == 0) return infinity;
    return (knots.back() - knots.front()) / static_cast<double>(gaps);
}

// The distance from the middle of the chord S(p) S(p + s) to S(p + s/2).
double chord_deviation(const Surface& surface, Point2 p, UvSteps s) {
    // With a step in both directions the chord is the diagonal of a grid cell, so one probe takes
    // in the bend along u and along v together.
    const Point2 q{p.x + s.u, p.y + s.v};
    const Point2 middle{(q.x + p.x) * 0.5, (q.y + p.y) * 0.5};
    const Point3 a = surface.point_at(p.x, p.y);
    const Point3 b = surface.point_at(q.x, q.y);
    const Point3 chord_middle{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5};
    return geometry::distance(chord_middle, surface.point_at(middle.x, middle.y));
}

// The distance from p to its foot on the axis line (to the axis origin when
// the direction has no length).
double distance_to_axis(const geometry::Axis& axis, const Point3& p) {
    const geometry::Vector3 d = axis.direction;
    const double length_squared = d.length_squared();
    // The direction need not be a unit vector, because the projection divides by its squared
    // length. This bound keeps that division away from zero.
    if (length_squared < 1e-18) return geometry::distance(p, axis.origin);
    const Point3 foot = axis.origin + d * (geometry::dot(p - axis.origin, d) / length_squared);
    return geometry::distance(p, foot);
}

// Whether row v is a pole of a sphere or the apex of a cone, by its radius
// alone; none for the other kinds.
std::optional<bool> is_pole_row(const Surface& surface, double v) {
    if (const auto* sphere = surface.get_if<geometry::dim3::Sphere>()) {
        return std::fabs(std::cos(v)) * sphere->radius <= length_tolerance;
    }
    if (const auto* cone = surface.get_if<geometry::dim3::Cone>()) {
        // The cone's radius changes linearly with v: with a reference radius of 1 and a sine of
        // 0.5, the apex is at v = -2.
        return std::fabs(v * std::sin(cone->half_angle) + cone->reference_radius) <= length_tolerance;
    }
    return std::nullopt;
}

// The cells divide the range while the counts say how many distinct points it holds. On a closed
// direction the two are equal, so the coordinate at index `cells_u` is the far end of the period
// although no column is stored for it.
struct GridLayout {
    double u_lo, u_hi, v_lo, v_hi;
    double cells_u, cells_v;
    std::size_t count_u, count_v;

    [[nodiscard]] double u_at(std::size_t j) const { return static_cast<double>(j) / cells_u * (u_hi - u_lo) + u_lo; }
    [[nodiscard]] double v_at(std::size_t i) const { return static_cast<double>(i) / cells_v * (v_hi - v_lo) + v_lo; }
};

// Whether the points of row v at the columns lie on the axis of a surface
// of revolution.
bool row_on_axis(const geometry::dim3::SurfaceOfRevolution& revolution, const GridLayout& grid, std::size_t columns,
                 double v) {
    for (std::size_t j = 0; j < columns; ++j) {
        if (distance_to_axis(revolution.axis, revolution.point_at(grid.u_at(j), v)) > length_tolerance) return false;
    }
    return true;
}

// Decides how many vertices a row gets, not which triangles are left out. The radius or axis test
// and the surface's own test must both hold; kinds other than sphere, cone and revolution keep
// full rows.
bool is_degenerate_row(const Surface& surface, const GridLayout& grid, double v) {
    bool collapsed = false;
    if (const auto pole = is_pole_row(surface, v)) {
        collapsed = *pole;
    } else if (const auto* revolution = surface.get_if<geometry::dim3::SurfaceOfRevolution>()) {
        collapsed = row_on_axis(*revolution, grid, grid.count_u, v);
    }
    if (!collapsed) return false;
    const double u = static_cast<double>(grid.count_u) / grid.cells_u * (grid.u_hi - grid.u_lo) + grid.u_lo;
    return surface.is_degenerate_at(u, v);
}

// Eight cells over a full period need 8 points, as the last cell ends on the first point; over a
// shorter range they need 9.
std::size_t closing_count(std::size_t cells, std::optional<double> period, double lo, double hi) {
    const std::size_t count = std::max<std::size_t>(cells, 1);
    if (period && std::fabs(std::fabs(hi - lo) - *period) <= length_tolerance) return count;
    return count + 1;
}

void push_triangle(FaceMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.indices.push_back(a);
    mesh.indices.push_back(b);
    mesh.indices.push_back(c);
}

}  // namespace

UvSteps support_steps(const Surface& surface) {
    // A NURBS surface takes its step from its knots even where it is periodic.
    if (const auto* nurbs = surface.get_if<geometry::dim3::nurbs::NurbsSurface>()) {
        return {knot_step(nurbs->knots_u().values()), knot_step(nurbs->knots_v().values())};
    }
    const auto periodicity = surface.periodicity();
    const auto eighth = [](std::optional<double> period) { return period ? *period / 8.0 : infinity; };
    return {eighth(periodicity.period_u()), eighth(periodicity.period_v())};
}

UvSteps grid_steps(const Surface& surface, GridCounts counts) {
    const UvSteps support = support_steps(surface);
    // For a wrapping direction the eighths cancel: a period P with count 16 gives P / 8 * 8 / 16 =
    // P / 16. An infinite step stays infinite.
    UvSteps steps{support.u * 8.0 / count_of(counts.u), support.v * 8.0 / count_of(counts.v)};
    if (const auto* nurbs = surface.get_if<geometry::dim3::nurbs::NurbsSurface>()) {
        // Between knots a direction of degree 1 runs straight, so cutting it finer would bring the
        // mesh no closer to the surface.
        if (nurbs->degree_u() == 1) steps.u = support.u;
        if (nurbs->degree_v() == 1) steps.v = support.v;
    }
    return steps;
}

double grid_sag(const Surface& surface, const PlaneLoop& polygon, GridCounts counts) {
    const auto [lo, hi] = bounds_of(polygon);
    Point2 sum{0.0, 0.0};
    for (const Point2& p : polygon) sum = {sum.x + p.x, sum.y + p.y};
    // A direction that does not wrap may have an infinite step here. The extent over the count
    // then takes its place: an extent of 4 with count 8 probes chords 0.5 long.
    const UvSteps grid = grid_steps(surface, counts);
    // fmin gives the extent step for a NaN grid step.
    const UvSteps step{std::fmin(grid.u, (hi.x - lo.x) / count_of(counts.u)),
                       std::fmin(grid.v, (hi.y - lo.y) / count_of(counts.v))};
    const double n = static_cast<double>(polygon.size());
    const Point2 centroid{sum.x / n, sum.y / n};
    // fmax passes over a NaN operand, so a probe without a usable value leaves the largest
    // deviation found so far.
    double sag = std::fmax(0.0, chord_deviation(surface, centroid, step));
    for (const Point2& p : polygon) sag = std::fmax(sag, chord_deviation(surface, p, step));
    return std::max(sag, length_tolerance);
}

FaceMesh surface_grid_over_bounds(const Surface& surface, const geometry::dim3::SurfaceDomain& domain,
                                  bool keep_orientation, GridCounts counts) {
    const auto periodicity = surface.periodicity();
    GridLayout grid{domain.u.start.value,
                    domain.u.end.value,
                    domain.v.start.value,
                    domain.v.end.value,
                    count_of(counts.u),
                    count_of(counts.v),
                    0,
                    0};
    // The counts start at 0 in the layout and are filled in here, before the row tests, which read
    // `count_u`.
    grid.count_u = closing_count(counts.u, periodicity.period_u(), grid.u_lo, grid.u_hi);
    grid.count_v = closing_count(counts.v, periodicity.period_v(), grid.v_lo, grid.v_hi);
    const std::size_t cells_u = std::max<std::size_t>(counts.u, 1);
    const std::size_t cells_v = std::max<std::size_t>(counts.v, 1);

    FaceMesh mesh;
    std::vector<std::size_t> row_start(grid.count_v);
    std::vector<bool> degenerate(grid.count_v);
    std::vector<double> u_values(grid.count_u);
    for (std::size_t j = 0; j < grid.count_u; ++j) u_values[j] = grid.u_at(j);
    mesh.positions.reserve(grid.count_u * grid.count_v);
    mesh.normals.reserve(grid.count_u * grid.count_v);
    for (std::size_t i = 0; i < grid.count_v; ++i) degenerate[i] = is_degenerate_row(surface, grid, grid.v_at(i));
    // The surface kind is chosen once for all grid points.
    std::visit(
        [&](const auto& kind) {
            for (std::size_t i = 0; i < grid.count_v; ++i) {
                const double v = grid.v_at(i);
                // Rows differ in length once one collapses, so a row's start can't be computed as
                // a multiple of `count_u`. With 8 columns and a pole first, the rows start at 0, 1
                // and 9.
                row_start[i] = mesh.positions.size();
                const std::size_t columns = degenerate[i] ? 1 : grid.count_u;
                for (std::size_t j = 0; j < columns; ++j) {
                    mesh.positions.push_back(kind.point_at(u_values[j], v));
                    mesh.normals.push_back(kind.normal_at(u_values[j], v));
                }
            }
        },
        surface.value);
    (void)index_base(0, mesh.positions.size());
    const auto vertex = [&](std::size_t i, std::size_t j) {
        // On a collapsed row each column gives the same vertex, which is what makes the
        // neighbouring triangles a fan.
        return static_cast<std::uint32_t>(degenerate[i] ? row_start[i] : row_start[i] + j);
    };
    const auto* revolution = surface.get_if<geometry::dim3::SurfaceOfRevolution>();
    // Reads `revolution` without a check, so call it only where that pointer is set.
    const auto on_axis = [&](double u, double v) {
        return distance_to_axis(revolution->axis, revolution->point_at(u, v)) <= length_tolerance;
    };
    mesh.indices.reserve(cells_u * cells_v * 6);
    for (std::size_t i = 0; i < cells_v; ++i) {
        // The wrap to row 0 happens only when v closes, where `count_v` equals `cells_v`.
        // Otherwise there is one row more than cells and i + 1 stays in range.
        const std::size_t n = i + 1 == grid.count_v ? 0 : i + 1;
        const double v_i = grid.v_at(i);
        const double v_n = grid.v_at(n);
        const auto pole_i = is_pole_row(surface, v_i);
        const auto pole_n = is_pole_row(surface, v_n);
        for (std::size_t j = 0; j < cells_u; ++j) {
            const std::size_t next = (j + 1) % grid.count_u;
            // Each cell is split along the diagonal from a to d. With 4 closed columns and no
            // collapsed row, the first cell has corners 0, 1, 4, 5 and gives (0, 1, 5) and (0, 5,
            // 4).
            const std::uint32_t a = vertex(i, j), b = vertex(i, next), c = vertex(n, j), d = vertex(n, next);
            bool lower = true;  // (a, b, d)
            bool upper = true;  // (a, d, c)
            // Whether a pole answer exists depends on the surface kind alone, so `pole_n` has a
            // value whenever `pole_i` does.
            if (pole_i) {
                // A sphere or a cone: fan onto the pole row.
                if (*pole_i && *pole_n) {
                    lower = upper = false;
                } else if (*pole_n) {
                    // Here c and d are the same point, so (a, d, c) would have no area; on a pole
                    // at row i the same holds for a, b and (a, b, d).
                    upper = false;
                } else if (*pole_i) {
                    lower = false;
                }
            } else if (revolution != nullptr) {
                // The right end uses `u_at(j + 1)` because on a closed direction j + 1 can be one
                // past the end of `u_values`.
                const bool ab = on_axis(u_values[j], v_i) && on_axis(grid.u_at(j + 1), v_i);
                const bool cd = on_axis(u_values[j], v_n) && on_axis(grid.u_at(j + 1), v_n);
                if (ab && cd) {
                    lower = upper = false;
                } else if (ab) {
                    lower = false;
                } else if (cd) {
                    upper = false;
                }
            }
            if (lower) push_triangle(mesh, a, b, d);
            if (upper) push_triangle(mesh, a, d, c);
        }
    }
    if (!keep_orientation) turn_over(mesh);
    return mesh;
}

}  // namespace vorel::tessellate
