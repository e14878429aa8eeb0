#include "geometry/dim3/intersections/surface_surface/torus_seeds.h"

#include <array>
#include <vector>

#include "geometry/dim2/axis2.h"
#include "geometry/dim3/intersections/surface_surface/boundary_seeds.h"
#include "geometry/dim3/intersections/surface_surface/closed_period.h"
#include "geometry/dim3/torus.h"
#include "geometry/nurbs/bernstein_patch.h"
#include "geometry/nurbs/bernstein_roots.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

using geometry::nurbs::BernsteinPatch;
using geometry::nurbs::SquareEdge;

// Cells one search may visit over all patches of `a`, and the halvings of
// one patch's square: a section away from any touching point is proved in
// a few hundred cells, whatever the tori's distance.
constexpr std::size_t cell_budget = 4096;
constexpr std::size_t max_cell_depth = 16;
// Pieces that one edge's root search may visit.
constexpr std::size_t edge_root_budget = 512;
// The coefficients' error bound relative to the largest term that their
// sums and products add up: rounding of a few hundred operations, with room.
constexpr double relative_noise = 1e-12;

constexpr std::array<SquareEdge, 4> square_edges{SquareEdge::S0, SquareEdge::S1, SquareEdge::T0, SquareEdge::T1};

bool is_whole_ring_torus(const PreparedSurface& prepared, double linear_tolerance) {
    const auto* torus = prepared.surface().get_if<Torus>();
    if (torus == nullptr || !(torus->major_radius > torus->minor_radius + linear_tolerance)) return false;
    return closed_period(prepared.nurbs(), dim2::Axis2::U, linear_tolerance).has_value() &&
           closed_period(prepared.nurbs(), dim2::Axis2::V, linear_tolerance).has_value();
}

// The polynomial of `torus`'s implicit equation over a rational patch, and
// the error bound of its coefficients.
struct PatchEquation {
    BernsteinPatch value;
    double noise = 0.0;
};

// The homogeneous coordinates (X, Y, Z, W) of the patch in the torus's frame.
std::array<BernsteinPatch, 4> local_coordinates(const Torus& torus, const nurbs::BezierSurface& patch) {
    const auto points = patch.control_points().points();
    std::array<std::vector<double>, 4> coordinates;
    for (auto& c : coordinates) c.reserve(points.size());
    const Frame& frame = torus.frame;
    for (const nurbs::HPoint& point : points) {
        const Vector3 offset = point.weighted() - point.w * frame.origin.to_vector();
        coordinates[0].push_back(dot(offset, frame.x_dir));
        coordinates[1].push_back(dot(offset, frame.y_dir));
        coordinates[2].push_back(dot(offset, frame.z_dir));
        coordinates[3].push_back(point.w);
    }
    const std::size_t p = patch.degree_u();
    const std::size_t q = patch.degree_v();
    return {BernsteinPatch{p, q, std::move(coordinates[0])}, BernsteinPatch{p, q, std::move(coordinates[1])},
            BernsteinPatch{p, q, std::move(coordinates[2])}, BernsteinPatch{p, q, std::move(coordinates[3])}};
}

// (X^2 + Y^2 + Z^2 + (R^2 - r^2) W^2)^2 - 4 R^2 W^2 (X^2 + Y^2): the torus's
// quartic, which for W != 0 is W^4 ((d - r)(d + r)) ((rho + R)^2 + z^2 - r^2)
// with d the distance from the tube's centre circle; the last factor is at
// least R^2 - r^2 > 0 on a ring torus, so the sign is that of d - r. With
// `magnitude` the terms are added as magnitudes instead, bounding what the
// rounding of each coefficient is relative to.
BernsteinPatch quartic(const std::array<BernsteinPatch, 4>& c, const Torus& torus, bool magnitude) {
    const double big = torus.major_radius * torus.major_radius;
    const double small = torus.minor_radius * torus.minor_radius;
    const double sign = magnitude ? 1.0 : -1.0;
    const BernsteinPatch planar = c[0] * c[0] + c[1] * c[1];
    const BernsteinPatch weight = c[3] * c[3];
    const BernsteinPatch shifted = planar + c[2] * c[2] + weight.scaled(magnitude ? big + small : big - small);
    return shifted * shifted + (weight * planar).scaled(sign * 4.0 * big);
}

PatchEquation equation_on(const Torus& torus, const nurbs::BezierSurface& patch) {
    auto coordinates = local_coordinates(torus, patch);
    BernsteinPatch value = quartic(coordinates, torus, false);
    for (auto& c : coordinates) c = c.magnitudes();
    const double noise = relative_noise * quartic(coordinates, torus, true).max_magnitude();
    return {std::move(value), noise};
}

// One cell [s0, s1] x [t0, t1] of a patch's unit square and the polynomial
// over it.
struct Cell {
    BernsteinPatch value;
    double s0 = 0.0;
    double s1 = 1.0;
    double t0 = 0.0;
    double t1 = 1.0;
    std::size_t depth = 0;
};

// Whether the section in the cell is a graph over s or over t: a partial
// derivative has one sign, so each line across holds at most one root and
// every piece of the section in the cell reaches its edge.
bool is_graph(const Cell& cell, double noise) {
    const auto& value = cell.value;
    // A difference of two coefficients times the degree errs by up to
    // twice the degree times their bound.
    const double along_t = 2.0 * static_cast<double>(value.degree_t()) * noise;
    const double along_s = 2.0 * static_cast<double>(value.degree_s()) * noise;
    return value.derivative_t().sign(along_t) != 0 || value.derivative_s().sign(along_s) != 0;
}

// The point of the cell's unit square at `at` along `edge`.
Point2 edge_point(const Cell& cell, SquareEdge edge, double at) {
    const double s = cell.s0 + at * (cell.s1 - cell.s0);
    const double t = cell.t0 + at * (cell.t1 - cell.t0);
    switch (edge) {
        case SquareEdge::S0: return {cell.s0, t};
        case SquareEdge::S1: return {cell.s1, t};
        case SquareEdge::T0: return {s, cell.t0};
        case SquareEdge::T1: break;
    }
    return {s, cell.t1};
}

// The unit normal of the ring torus at p, a point on it: from the nearest
// point of its tube's centre circle towards p.
Vector3 tube_normal(const Torus& torus, const Point3& p) {
    const Frame& frame = torus.frame;
    const Vector3 offset = p - frame.origin;
    const Vector3 radial = offset - dot(offset, frame.z_dir) * frame.z_dir;
    const double rho = radial.length();
    const Vector3 out = rho > 0.0 ? radial / rho : frame.x_dir;
    const Vector3 normal = offset - torus.major_radius * out;
    return normal / normal.length();
}

// Whether the tori cross at p, a point on both, at an angle whose sine is
// below 100 angular tolerances.
bool is_shallow_crossing(const Torus& a, const Torus& b, const Point3& p, double angular_tolerance) {
    const double sine = cross(tube_normal(a, p), tube_normal(b, p)).length();
    return !(sine >= 100.0 * angular_tolerance);
}

// The search over the patches of one surface against a ring torus's
// equation; `searched_is_first` tells which of the caller's two surfaces
// the searched one is.
class TorusSeedSearch {
public:
    TorusSeedSearch(const PreparedSurface& searched, const PreparedSurface& torus, bool searched_is_first,
                    const IntersectionOptions& options)
        : searched_(searched),
          torus_surface_(torus),
          torus_(*torus.surface().get_if<Torus>()),
          searched_is_first_(searched_is_first),
          options_(options) {}

    // Seeds on the patch; false when a budget or the depth ran out or a seed
    // did not settle on both surfaces.
    [[nodiscard]] bool search_patch(const nurbs::BezierSurface& patch) {
        PatchEquation equation = equation_on(torus_, patch);
        std::vector<Cell> stack{Cell{std::move(equation.value)}};
        while (!stack.empty()) {
            Cell cell = std::move(stack.back());
            stack.pop_back();
            if (++cells_ > cell_budget) return false;
            if (cell.value.sign(equation.noise) != 0) continue;
            if (is_graph(cell, equation.noise)) {
                if (!seed_edges(patch, cell, equation.noise)) return false;
                continue;
            }
            if (cell.depth >= max_cell_depth) return false;
            push_quarters(stack, cell);
        }
        return true;
    }

    [[nodiscard]] SurfaceSeeds take() && { return std::move(seeds_); }
    // Whether the search stopped at a seed where the tori cross shallowly.
    [[nodiscard]] bool is_shallow() const { return shallow_; }

private:
    static void push_quarters(std::vector<Cell>& stack, const Cell& cell) {
        const double s_mid = 0.5 * (cell.s0 + cell.s1);
        const double t_mid = 0.5 * (cell.t0 + cell.t1);
        auto [low, high] = cell.value.halves_s();
        auto [low_low, low_high] = low.halves_t();
        auto [high_low, high_high] = high.halves_t();
        const std::size_t depth = cell.depth + 1;
        stack.push_back({std::move(low_low), cell.s0, s_mid, cell.t0, t_mid, depth});
        stack.push_back({std::move(low_high), cell.s0, s_mid, t_mid, cell.t1, depth});
        stack.push_back({std::move(high_low), s_mid, cell.s1, cell.t0, t_mid, depth});
        stack.push_back({std::move(high_high), s_mid, cell.s1, t_mid, cell.t1, depth});
    }

    [[nodiscard]] bool seed_edges(const nurbs::BezierSurface& patch, const Cell& cell, double noise) {
        for (const SquareEdge edge : square_edges) {
            // A stretch of the edge within the noise of zero lies within
            // about 1e-12 mm of the torus: split to the last halving, it
            // would spend the budget, while any of its points is a seed.
            const auto roots = geometry::nurbs::bernstein_roots_through_flats(cell.value.edge(edge), noise,
                                                                              edge_root_budget);
            if (!roots) return false;
            for (const double root : *roots) {
                if (!add_seed(patch, edge_point(cell, edge, root))) return false;
            }
        }
        return true;
    }

    // The seed at the point of the patch's unit square, on the torus at its
    // nearest parameters; false when that point is not within the linear
    // tolerance of the torus or two tori cross there shallowly.
    [[nodiscard]] bool add_seed(const nurbs::BezierSurface& patch, Point2 square) {
        const auto [u0, u1] = patch.domain_u();
        const auto [v0, v1] = patch.domain_v();
        const Point2 on_searched{u0 + square.x * (u1 - u0), v0 + square.y * (v1 - v0)};
        const Point2 on_torus = torus_surface_.nurbs().closest_parameter(
            searched_.nurbs().point_at(on_searched.x, on_searched.y));
        const TraceState seed = seed_between(searched_.nurbs(), on_searched, torus_surface_.nurbs(), on_torus,
                                             searched_is_first_);
        if (!(seed.gap <= options_.linear_tolerance)) return false;
        const auto* searched_torus = searched_.surface().get_if<Torus>();
        if (searched_torus != nullptr &&
            is_shallow_crossing(*searched_torus, torus_, seed.point, options_.angular_tolerance)) {
            shallow_ = true;
            return false;
        }
        seeds_.seeds.push_back(seed);
        return true;
    }

    const PreparedSurface& searched_;
    const PreparedSurface& torus_surface_;
    const Torus& torus_;
    bool searched_is_first_;
    const IntersectionOptions& options_;
    SurfaceSeeds seeds_;
    std::size_t cells_ = 0;
    bool shallow_ = false;
};

}  // namespace

std::expected<std::optional<SurfaceSeeds>, IntersectionError> torus_seeds(const PreparedSurface& a,
                                                                          const PreparedSurface& b,
                                                                          const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double tol = options.linear_tolerance;
    const bool whole_a = is_whole_ring_torus(a, tol);
    const bool whole_b = is_whole_ring_torus(b, tol);
    // The patches of the other surface are searched against a whole ring
    // torus's equation; of two tori both must be whole.
    const bool searched_is_first = whole_b && (whole_a || !a.surface().is<Torus>());
    if (!searched_is_first && !(whole_a && !b.surface().is<Torus>())) return std::nullopt;
    const PreparedSurface& searched = searched_is_first ? a : b;
    TorusSeedSearch search{searched, searched_is_first ? b : a, searched_is_first, options};
    for (const SurfacePiece& piece : searched.patches()) {
        if (search.search_patch(piece.patch())) continue;
        if (!search.is_shallow()) return std::nullopt;
        SurfaceSeeds shallow;
        shallow.incomplete.push(IntersectionIncompleteReason::UnresolvedTangency);
        return shallow;
    }
    SurfaceSeeds seeds = std::move(search).take();
    dedup_seeds(seeds.seeds, tol, options.step_tolerance);
    return seeds;
}

void flag_shallow_crossings(const PreparedSurface& a, const PreparedSurface& b, SurfaceSurfaceIntersections& traced,
                            const IntersectionOptions& options) {
    const auto* torus_a = a.surface().get_if<Torus>();
    const auto* torus_b = b.surface().get_if<Torus>();
    if (torus_a == nullptr || torus_b == nullptr) return;
    for (const auto& item : traced.intersections) {
        const auto* branch = item.get_if<SurfaceIntersectionBranch>();
        if (branch == nullptr) continue;
        for (const BranchSample& sample : branch->samples) {
            if (is_shallow_crossing(*torus_a, *torus_b, sample.point, options.angular_tolerance)) {
                traced.incomplete.push(IntersectionIncompleteReason::UnresolvedTangency);
                return;
            }
        }
    }
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
