#include "geometry/dim3/intersections/surface_surface/seam_splits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/dim2/axis2.h"
#include "geometry/dim3/intersections/surface_surface/closed_period.h"
#include "support/lu.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

// A parameter within this share of its domain's width from one end lies on
// the seam there: the tracer lands on a bound to within its step tolerance
// and wraps by exactly one width.
constexpr double seam_share = 1e-6;

using Range = std::pair<double, double>;

// The end of `range` within the seam share of `x`, if any.
std::optional<double> seam_end_near(double x, const Range& range) {
    const double slack = seam_share * (range.second - range.first);
    if (std::abs(x - range.first) <= slack) return range.first;
    if (std::abs(x - range.second) <= slack) return range.second;
    return std::nullopt;
}

// Whether the step from `p` to `q` wraps a seam parameter.
bool crosses_seam(const TraceState& p, const TraceState& q, const SeamDomains& seams) {
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& range = seams.domain[k];
        if (!range) continue;
        if (std::abs(q.parameter(k) - p.parameter(k)) > 0.5 * (range->second - range->first)) return true;
    }
    return false;
}

// The seam point of a crossing as it ends the piece before and starts the
// piece after, and whether it is the point after the crossing (else the one
// before).
struct SeamPoint {
    TraceState ending;
    TraceState starting;
    bool is_after = false;
    // How far it lies off the wrapped seams, as the largest share of their
    // domains' widths.
    double offset = 0.0;
};

// How far `x` lies from the nearer end of `range`, as a share of its width.
double seam_offset(double x, const Range& range) {
    return std::min(std::abs(x - range.first), std::abs(x - range.second)) / (range.second - range.first);
}

// The seam point of the crossing from `before` to `after` that `after`
// (with `use_after`) or `before` makes; absent when it does not lie on
// every wrapped seam.
std::optional<SeamPoint> seam_point_at(const TraceState& before, const TraceState& after, bool use_after,
                                       const SeamDomains& seams) {
    SeamPoint seam{use_after ? after : before, use_after ? after : before, use_after};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& range = seams.domain[k];
        if (!range) continue;
        const double from = before.parameter(k);
        const double to = after.parameter(k);
        if (!(std::abs(to - from) > 0.5 * (range->second - range->first))) continue;
        if (!seam_end_near(seam.ending.parameter(k), *range)) return std::nullopt;
        seam.offset = std::max(seam.offset, seam_offset(seam.ending.parameter(k), *range));
        // Each neighbour keeps the side of the seam it lies on.
        const bool before_at_end = from > to;
        seam.ending.parameter(k) = before_at_end ? range->second : range->first;
        seam.starting.parameter(k) = before_at_end ? range->first : range->second;
    }
    return seam;
}

// The seam point of the crossing from `before` to `after`: the one of the
// two that lies on every wrapped seam, the nearer one where both do (the
// tracer may land on the seam and take its next step within the seam share
// beyond it; the farther one's point lies off the seam's value by that
// step); absent when neither does.
std::optional<SeamPoint> seam_point(const TraceState& before, const TraceState& after, const SeamDomains& seams) {
    const auto at_after = seam_point_at(before, after, true, seams);
    const auto at_before = seam_point_at(before, after, false, seams);
    if (at_after && at_before) return at_before->offset < at_after->offset ? at_before : at_after;
    return at_after ? at_after : at_before;
}

// Newton steps that settle a seam end; each must shrink the gap.
constexpr int settling_steps = 8;

// The index of the one seam parameter of `state` held at a bound of its
// domain; absent when none or more than one is.
std::optional<std::size_t> held_seam_parameter(const TraceState& state, const SeamDomains& seams) {
    std::optional<std::size_t> held;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& range = seams.domain[k];
        if (!range || (state.parameter(k) != range->first && state.parameter(k) != range->second)) continue;
        if (held) return std::nullopt;
        held = k;
    }
    return held;
}

Vector3 parameter_column(const SurfaceDerivatives& on_a, const SurfaceDerivatives& on_b, std::size_t k) {
    switch (k) {
        case 0: return on_a.d_u;
        case 1: return on_a.d_v;
        case 2: return -on_b.d_u;
        default: return -on_b.d_v;
    }
}

double coordinate(const Vector3& v, std::size_t row) { return row == 0 ? v.x : (row == 1 ? v.y : v.z); }

void settle_end(TraceState& end, const SeamDomains& seams, const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b,
                double reach) {
    const auto held = held_seam_parameter(end, seams);
    if (!held) return;
    std::array<std::size_t, 3> free{};
    for (std::size_t k = 0, j = 0; k < 4; ++k) {
        if (k != *held) free[j++] = k;
    }
    const std::array<std::pair<double, double>, 4> domains{a.domain_u(), a.domain_v(), b.domain_u(), b.domain_v()};
    TraceState best = end;
    for (int step = 0; step < settling_steps; ++step) {
        const SurfaceDerivatives on_a = a.point_and_derivative_at(best.u_a, best.v_a);
        const SurfaceDerivatives on_b = b.point_and_derivative_at(best.u_b, best.v_b);
        const Vector3 difference = on_a.point - on_b.point;
        support::SquareArray<3> jacobian{};
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t j = 0; j < 3; ++j)
                jacobian[row][j] = coordinate(parameter_column(on_a, on_b, free[j]), row);
        }
        const auto delta = support::solve3(jacobian, {-difference.x, -difference.y, -difference.z});
        if (!delta) break;
        TraceState next = best;
        for (std::size_t j = 0; j < 3; ++j) {
            double& value = next.parameter(free[j]);
            value = std::clamp(value + (*delta)[j], domains[free[j]].first, domains[free[j]].second);
        }
        const Point3 next_a = a.point_at(next.u_a, next.v_a);
        const Point3 next_b = b.point_at(next.u_b, next.v_b);
        next.point = midpoint(next_a, next_b);
        next.gap = distance(next_a, next_b);
        if (!(next.gap < best.gap)) break;
        best = next;
    }
    if (best.gap < end.gap && distance(best.point, end.point) <= reach) end = best;
}

double chord_length(const std::vector<TraceState>& piece) {
    double length = 0.0;
    for (std::size_t i = 1; i < piece.size(); ++i) length += distance(piece[i].point, piece[i - 1].point);
    return length;
}

}  // namespace

void settle_seam_ends(std::vector<std::vector<TraceState>>& pieces, const SeamDomains& seams,
                      const nurbs::NurbsSurface& a, const nurbs::NurbsSurface& b, double reach) {
    for (auto& piece : pieces) {
        if (piece.empty()) continue;
        settle_end(piece.front(), seams, a, b, reach);
        settle_end(piece.back(), seams, a, b, reach);
    }
}

bool SeamDomains::has_any() const {
    for (const auto& range : domain) {
        if (range) return true;
    }
    return false;
}

bool lies_on_seam(const TraceState& state, const SeamDomains& seams) {
    for (std::size_t k = 0; k < 4; ++k) {
        if (seams.domain[k] && seam_end_near(state.parameter(k), *seams.domain[k])) return true;
    }
    return false;
}

SeamDomains seam_domains(const Surface& a, const Surface& b, const nurbs::NurbsSurface& nurbs_a,
                         const nurbs::NurbsSurface& nurbs_b, double tolerance) {
    SeamDomains seams;
    const auto fill = [&](const Surface& surface, const nurbs::NurbsSurface& form, std::size_t first) {
        if (surface.get_if<nurbs::NurbsSurface>() == nullptr) return;
        const SurfacePeriodicity periodicity = surface.periodicity();
        if (!periodicity.period_u() && closed_period(form, dim2::Axis2::U, tolerance)) {
            seams.domain[first] = form.domain_u();
        }
        if (!periodicity.period_v() && closed_period(form, dim2::Axis2::V, tolerance)) {
            seams.domain[first + 1] = form.domain_v();
        }
    };
    fill(a, nurbs_a, 0);
    fill(b, nurbs_b, 2);
    return seams;
}

std::optional<std::vector<std::vector<TraceState>>> split_at_seams(std::vector<TraceState> points, bool closed,
                                                                   const SeamDomains& seams, double linear_tolerance) {
    if (!seams.has_any() || points.size() < 2) return std::nullopt;
    // A closed trace may end on its first point again.
    if (closed && points.size() > 2 && distance(points.front().point, points.back().point) <= 10.0 * linear_tolerance) {
        points.pop_back();
    }
    const std::size_t n = points.size();
    const std::size_t steps = closed ? n : n - 1;
    std::optional<std::size_t> first_crossing;
    for (std::size_t i = 0; i < steps && !first_crossing; ++i) {
        if (crosses_seam(points[i], points[(i + 1) % n], seams)) first_crossing = i;
    }
    if (!first_crossing) return std::nullopt;

    // A closed trace is walked once round from the point before its first
    // crossing to the point after it, so that the crossing is met at both
    // ends; the stub before the first meeting and the one after the second
    // are the two halves of the last piece and are dropped.
    std::vector<TraceState> walk;
    if (closed) {
        for (std::size_t j = 0; j <= n + 1; ++j) walk.push_back(points[(*first_crossing + j) % n]);
    } else {
        walk = std::move(points);
    }

    std::vector<std::vector<TraceState>> pieces;
    std::vector<TraceState> current{walk.front()};
    for (std::size_t i = 1; i < walk.size(); ++i) {
        const TraceState& before = walk[i - 1];
        const TraceState& after = walk[i];
        if (!crosses_seam(before, after, seams)) {
            current.push_back(after);
            continue;
        }
        const auto seam = seam_point(before, after, seams);
        if (!seam) return std::nullopt;
        if (seam->is_after) {
            current.push_back(seam->ending);
        } else {
            current.back() = seam->ending;
        }
        pieces.push_back(std::move(current));
        current = {seam->starting};
        if (!seam->is_after) current.push_back(after);
    }
    if (closed) {
        pieces.erase(pieces.begin());
    } else {
        pieces.push_back(std::move(current));
    }
    // A crossing next to an end of an open trace leaves a piece that does
    // not move.
    std::erase_if(pieces, [&](const std::vector<TraceState>& piece) {
        return piece.size() < 2 || !(chord_length(piece) > linear_tolerance);
    });
    if (pieces.empty()) return std::nullopt;
    // A section once round from the seam back to it is cut again halfway:
    // on the other surface it is a closed curve, which as one piece would
    // be an edge from a point back to the same point.
    if (pieces.size() == 1 && pieces.front().size() >= 3 &&
        distance(pieces.front().front().point, pieces.front().back().point) <= 10.0 * linear_tolerance) {
        std::vector<TraceState>& whole = pieces.front();
        const auto middle = whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2);
        std::vector<TraceState> second(middle, whole.end());
        whole.erase(middle + 1, whole.end());
        pieces.push_back(std::move(second));
    }
    return pieces;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
