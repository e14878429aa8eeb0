/*
 * Finds, by Newton iteration, the centre of a ball touching two faces or a point at a set distance
 * from an edge on one face. Both solvers repeat one loop: drop the current point onto the face
 * with `Crease::foot`, measure three residuals, accept if all are small and the foot lies inward,
 * otherwise take a clamped step. Each foot's uv starts the next search. Nothing is kept between
 * calls; a caller passes an earlier result as the hint.
 */
#include "blend/section/contact.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/lu.h"

namespace vorel::builders::blend::section::contact {

namespace {

using crease::Crease;
using crease::CreaseFrame;
using crease::Foot;
using geometry::dot;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;

constexpr int max_steps = 64;
// The bound on every residual at convergence (0.1 x 1e-9, one unit above).
constexpr double converged = 1.0000000000000002e-10;
// 1 + N0.N1 at or below this: the faces fold back onto each other.
constexpr double fold_back = 3.1622776601683795e-05;

bool is_finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The Newton step with the rows of the matrix and the residuals, clamped to
// `limit`; none when the system is singular or the step is not finite.
std::optional<Vector3> clamped_step(const Vector3& row0, const Vector3& row1, const Vector3& row2,
                                    const std::array<double, 3>& residuals, double limit) {
    // Row i must belong to residual i. The residuals are negated because the step has to cancel
    // them.
    const support::SquareArray<3> matrix{
        {{row0.x, row0.y, row0.z}, {row1.x, row1.y, row1.z}, {row2.x, row2.y, row2.z}}};
    const auto solved = support::solve3(matrix, {-residuals[0], -residuals[1], -residuals[2]});
    if (!solved) return std::nullopt;
    Vector3 step{(*solved)[0], (*solved)[1], (*solved)[2]};
    const double length = step.length();
    if (!std::isfinite(length)) return std::nullopt;
    // Scaling shortens the step but keeps its direction: with a limit of 2, a step of length 8 is
    // multiplied by 0.25.
    if (length > limit) step = step * (limit / length);
    return step;
}

// The largest magnitude; a NaN residual counts as infinitely far off, so
// that it never passes for convergence.
double largest(const std::array<double, 3>& values) {
    double result = 0.0;
    for (const double value : values) {
        // Needed because `std::max(result, NaN)` returns `result`, which would drop the NaN
        // silently.
        if (std::isnan(value)) return std::numeric_limits<double>::infinity();
        result = std::max(result, std::fabs(value));
    }
    return result;
}

// The test is strict, so a foot level with the edge point does not count as inward.
bool lies_inward(const Point3& foot, const CreaseFrame& frame, int side) {
    return dot(foot - frame.point, frame.inward[side]) > 0.0;
}

}  // namespace

std::optional<Contact> ball_at(const Crease& crease, bool convex, const std::optional<Contact>& hint, double x,
                               double radius) {
    // The sign puts the centre behind both face normals for a convex edge and in front of them for
    // a concave one.
    const double signed_radius = convex ? radius : -radius;
    const auto frame = crease.frame_at(x);
    if (!frame) return std::nullopt;
    Point3 center;
    std::array<Point2, 2> uv_hints;
    if (hint) {
        center = hint->center;
        uv_hints = {hint->feet[0].uv, hint->feet[1].uv};
    } else {
        const Vector3 n0 = frame->feet[0].normal;
        const Vector3 n1 = frame->feet[1].normal;
        // This start is exact for two planes. With unit normals (1,0,0) and (0,1,0) and a convex
        // radius of 2, k is 1 and the centre is the edge point plus (-2,-2,0), 2 behind each face.
        // As the normals turn opposite, k nears 0 and the division would blow up.
        const double k = 1.0 + dot(n0, n1);
        if (!(k > fold_back)) return std::nullopt;
        center = frame->point - signed_radius * (n0 + n1) / k;
        uv_hints = {frame->feet[0].uv, frame->feet[1].uv};
    }
    for (int step = 0; step < max_steps; ++step) {
        if (!is_finite(center)) return std::nullopt;
        std::array<Foot, 2> feet;
        for (int side = 0; side < 2; ++side) {
            const auto found = crease.foot(side, center, uv_hints[side]);
            if (!found) return std::nullopt;
            feet[side] = *found;
            uv_hints[side] = found->uv;
        }
        // The first two vanish when the centre stands at the signed radius from each face, the
        // third when it lies in the plane square to the edge. A hint from another fraction is
        // drawn into this plane by the third.
        const std::array<double, 3> residuals{
            dot(center - feet[0].point, feet[0].normal) + signed_radius,
            dot(center - feet[1].point, feet[1].normal) + signed_radius,
            dot(center - frame->point, frame->tangent),
        };
        if (largest(residuals) <= converged) {
            if (!lies_inward(feet[0].point, *frame, 0) || !lies_inward(feet[1].point, *frame, 1)) return std::nullopt;
            return Contact{.feet = feet, .center = center};
        }
        const auto delta = clamped_step(feet[0].normal, feet[1].normal, frame->tangent, residuals, radius);
        if (!delta) return std::nullopt;
        center = center + *delta;
    }
    return std::nullopt;
}

std::optional<Foot> setback(const Crease& crease, const CreaseFrame& frame, int side, const std::optional<Foot>& hint,
                            double distance) {
    Point3 target = hint ? hint->point : frame.point + distance * frame.inward[side];
    Point2 uv_hint = hint ? hint->uv : frame.feet[side].uv;
    for (int step = 0; step < max_steps; ++step) {
        if (!is_finite(target)) return std::nullopt;
        const auto on = crease.foot(side, target, uv_hint);
        if (!on) return std::nullopt;
        uv_hint = on->uv;
        const Vector3 from_edge = target - frame.point;
        const double g = dot(target - on->point, on->normal);
        const double h = dot(from_edge, frame.tangent);
        const double m = from_edge.length_squared() - distance * distance;
        // Dividing by twice the distance turns the squared error into a length: at distance 5, a
        // point 5.001 away gives m = 0.010001 and a tested value of about 0.001.
        if (largest({m / (2.0 * distance), h, g}) <= converged) {
            if (!lies_inward(on->point, frame, side)) return std::nullopt;
            // The foot is returned, not `target`, so the result is the point found on the face.
            return on;
        }
        // Here m stays undivided, to match its gradient, twice `from_edge`; scaling one without
        // the other would give a wrong step.
        const auto delta = clamped_step(on->normal, frame.tangent, 2.0 * from_edge, {g, h, m}, distance);
        if (!delta) return std::nullopt;
        target = target + *delta;
    }
    return std::nullopt;
}

}  // namespace vorel::builders::blend::section::contact
