#include "geometry/dim3/intersections/surface_surface/mirrored_tori.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/fitting/fit_sampled_branch.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double two_pi = 2.0 * pi;

// How far below 1 the largest cosine that a branch of a cut is solved for
// must stay. Where it reaches 1 the cut touches the torus or changes how many
// curves it has; next to that the curves pass close to each other in hairpin
// turns, and the faces between them are thin. Their meshes hold (two faces
// that bridge the gap between the tips by one chord have it split on one of
// them; a neck narrower than a grid step is meshed as a strip), down to a
// turned copy 1e-8 rad short of twice the Villarceau angle (1 - 1.6e-8; 5e-9
// short, the neck of the common part between the tips, 1.4e-4 rad apart, is
// lost and it parts in two), one 1e-9 rad past it (1 - 1.6e-9, the tips
// 6e-5 rad apart, the common part two lenses anyway), a copy moved in the
// plane 2e-8 past twice r (1 - 1e-8; closer, within the tolerance, see
// `moved_mirrors`) and one 1e-8 short of twice R (1 - 1.7e-9; 5e-9 short,
// the search of the general path runs out of visits). Next to twice the
// Villarceau angle or twice r the curves turn within a few hundredths of a
// radian, which an open fit over the whole branch does not follow, but fits
// over pieces of it do (see `fitted_arcs`).
constexpr double turned_clearance = 1e-8;
constexpr double turned_past_clearance = 1e-9;
constexpr double moved_clearance = 1e-9;
// The share of a branch's angle at either end left out of that bound: a
// branch may end where its cosine reaches 1, at a touching point where the
// two curves of a cut cross (a move of twice r), but its middle half
// keeps clear of any other. Within the rounding of 1 it may reach it.
constexpr double end_margin = 0.25;
constexpr double end_rounding = 1e-12;
// How many times its first-order bound the cosine of a move within the
// tolerance of one where the tori touch at more points may reach past 1.
constexpr double end_reach_factor = 2.0;
// Angles per whole turn at which a branch's cosine is looked at for its
// largest value.
constexpr int cosine_samples = 720;
// Golden-section steps that settle a peak of the cosine between two samples
// (the bracket shrinks to 1e-13 of the spacing).
constexpr int peak_refinements = 64;
// The samples of one branch, about even in length. The open fit stops at
// 256 control points and finds no solution on about as many samples (a
// knot span left without one), so it gets twice that many: its deviation
// is then about 1e-9 mm, and the fuse and the common of the tori hold
// both volumes to about 1e-14 of them.
constexpr fitting::SampleCounts branch_counts{512, 512, 2048};
// The pieces of even angle that a branch the fit does not follow whole is
// fitted in.
constexpr int arc_pieces = 8;
// A copy moved off the equator plane is taken here while its move is at
// most this share of the tube's radius (its section then two loops round
// the axis that the first-order distance places to that share, settled in
// a few Newton steps; traced, moves of 1e-4 to 5e-4 of it came up to 1e-9
// of the volume off, farther ones trace well), leaves the plane by at
// least this share of it (the loops turn within about that share of a
// radian where they cross the meridians square to the move, which the
// pieces' fits still follow) and keeps this share in the plane (a move
// straight along the axis is a coaxial torus, met in circles).
constexpr double moved_copy_largest = 1e-3;
constexpr double moved_copy_least_height = 1e-3;
constexpr double moved_copy_least_in_plane = 1e-3;
// A copy moved in the plane past twice R is taken here while it is past it
// by at most this share of the tube's radius (farther, the tori cross at
// angles that tracing follows).
constexpr double past_twice_major_reach = 1e-3;
// Newton steps that settle a point of such a loop, and the arcs of even u
// each loop is fitted as.
constexpr int moved_loop_steps = 4;
constexpr int moved_loop_arcs = 4;
// The samples of such an arc: the loops are smooth, and the surfaces lie
// within the tolerance of each other far to either side of them.
constexpr fitting::SampleCounts moved_loop_counts{64, 64, 1024};
// A touching point lies on a curve when the curve passes within this share
// of the torus's outer radius of it: at the touching point's angle the two
// curves of a cut lie far farther apart, kept so by the clearances above.
constexpr double on_curve_share = 1e-6;

// A cut of the torus `a`, of radii R and r, in a's frame: the points
// (u, v) where
//   k (R + r cos v) cos(u - psi) + c0 + cs sin v + cc cos v = 0.
// A plane through the centre with normal n takes k = |n across the axis|,
// cs = r n_z; a plane across the equator plane at s from the centre takes
// k = 1, c0 = -s; a sphere about the equator point at s from the centre of
// radius sqrt(R^2 + r^2 - s^2) takes k = s, c0 = -s^2, cc = -R r.
struct Cut {
    double k = 0.0;
    double psi = 0.0;
    double c0 = 0.0;
    double cs = 0.0;
    double cc = 0.0;
};

// One closed curve of a cut as a function of the angle t that goes once
// round it: either v = t and u - psi = side acos(c(t)), or u - psi = t and
// v = phi(t) + side acos(c(t)), where c is the cosine that the cut's
// equation leaves for the other angle.
struct CutCurve {
    Cut cut;
    double major = 0.0;
    double minor = 0.0;
    bool by_v = true;
    double side = 1.0;

    // Across u: k (R + r cos t) cos(u - psi) = -(c0 + cs sin t + cc cos t).
    // Along u: alpha cos v + beta sin v = gamma with alpha = k r cos t + cc,
    // beta = cs, gamma = -(k R cos t + c0), whose cosine is gamma over the
    // length of (alpha, beta).
    [[nodiscard]] double cosine(double t) const {
        if (by_v) {
            return -(cut.c0 + cut.cs * std::sin(t) + cut.cc * std::cos(t)) / (cut.k * (major + minor * std::cos(t)));
        }
        return -(cut.k * major * std::cos(t) + cut.c0) / std::hypot(alpha(t), cut.cs);
    }

    [[nodiscard]] Point2 uv_at(double t) const {
        const double turn = side * std::acos(std::clamp(cosine(t), -1.0, 1.0));
        if (by_v) return {cut.psi + turn, t};
        return {cut.psi + t, std::atan2(cut.cs, alpha(t)) + turn};
    }

    // The angle t at which the curve would pass the torus point (u, v).
    [[nodiscard]] double angle_of(const Point2& uv) const { return by_v ? uv.y : uv.x - cut.psi; }

    // The largest |cosine| over the angles [from, to]: at samples as dense
    // as `cosine_samples` over a whole turn, each sample at least as large as
    // its neighbours refined by `peak_refinements` golden-section steps
    // between them, so that a peak that falls between samples is not
    // underrated by the square of the spacing (some 1e-5 of the cosine,
    // far more than the smallest clearance); infinite where it is not
    // finite.
    [[nodiscard]] double largest_cosine(double from, double to) const {
        const int steps = std::max(2, static_cast<int>(std::ceil(cosine_samples * (to - from) / two_pi)));
        const auto at = [&](int i) { return from + (to - from) * i / steps; };
        double before = 0.0;
        double here = std::fabs(cosine(at(0)));
        double largest = 0.0;
        for (int i = 0; i <= steps; ++i) {
            const double after = i < steps ? std::fabs(cosine(at(i + 1))) : 0.0;
            if (!std::isfinite(here) || !std::isfinite(after)) return HUGE_VAL;
            largest = std::fmax(largest, here);
            if ((i == 0 || before <= here) && (i == steps || after <= here)) {
                largest = std::fmax(largest, peak_between(at(std::max(i - 1, 0)), at(std::min(i + 1, steps))));
            }
            before = here;
            here = after;
        }
        return largest;
    }

private:
    [[nodiscard]] double alpha(double t) const { return cut.k * minor * std::cos(t) + cut.cc; }

    // The largest |cosine| that golden-section steps find over [low, high],
    // about a sample no smaller than its neighbours; infinite where a value
    // is not finite.
    [[nodiscard]] double peak_between(double low, double high) const {
        const double ratio = 0.5 * (std::sqrt(5.0) - 1.0);
        double left = high - ratio * (high - low);
        double right = low + ratio * (high - low);
        double at_left = std::fabs(cosine(left));
        double at_right = std::fabs(cosine(right));
        double largest = std::fmax(at_left, at_right);
        for (int i = 0; i < peak_refinements; ++i) {
            if (!std::isfinite(at_left) || !std::isfinite(at_right)) return HUGE_VAL;
            if (at_left >= at_right) {
                high = right;
                right = left;
                at_right = at_left;
                left = high - ratio * (high - low);
                at_left = std::fabs(cosine(left));
            } else {
                low = left;
                left = right;
                at_left = at_right;
                right = low + ratio * (high - low);
                at_right = std::fabs(cosine(right));
            }
            largest = std::fmax(largest, std::fmax(at_left, at_right));
        }
        return std::isfinite(largest) ? largest : HUGE_VAL;
    }
};

Cut plane_through_centre(const Torus& torus, const Vector3& normal) {
    const double nx = dot(normal, torus.frame.x_dir);
    const double ny = dot(normal, torus.frame.y_dir);
    return {std::hypot(nx, ny), std::atan2(ny, nx), 0.0, torus.minor_radius * dot(normal, torus.frame.z_dir), 0.0};
}

// The cuts of `a` that make the section and the points (u, v) of `a` where
// the tori touch.
struct Mirror {
    std::array<Cut, 2> cuts;
    std::vector<Point2> touching;
    // How far below 1 a branch's cosine must stay.
    double clearance = turned_clearance;
    // How far past 1 a branch's cosine may reach next to its ends.
    double end_reach = end_rounding;
};

// A plane through the centre tilted from the equator plane by the
// Villarceau angle (its sine k = r / R, the tube's centre circle then
// passing r from it at u = psi and u = psi + pi) touches the torus at two
// points, where the two circles of its cut cross: there the torus's normal
// is the plane's (n = k e + n_z z, e the radial direction at psi), so
// (cos v, sin v) = (-k, -n_z) at psi and (-k, n_z) half a turn on.
void add_tangent_points(const Torus& a, const Cut& cut, double linear_tolerance, std::vector<Point2>& touching) {
    if (std::fabs(cut.k * a.major_radius - a.minor_radius) > linear_tolerance) return;
    const double nz = cut.cs / a.minor_radius;
    touching.push_back({cut.psi, std::atan2(-nz, -cut.k)});
    touching.push_back({cut.psi + pi, std::atan2(nz, -cut.k)});
}

// `b` is `a` turned about an axis through the centre: the planes through
// the centre whose normals bisect the axes (z + z_b and z_b - z, as halves
// of the angle between them), and the points of the line across both axes
// at R + r and R - r on either side.
std::vector<Mirror> turned_mirrors(const Torus& a, const Torus& b, const IntersectionOptions& options) {
    if (distance(a.frame.origin, b.frame.origin) > options.linear_tolerance) return {};
    const Vector3& z = a.frame.z_dir;
    const double cos_turn = dot(z, b.frame.z_dir);
    const Vector3 across_raw = b.frame.z_dir - cos_turn * z;
    const double sin_turn = across_raw.length();
    if (!(sin_turn > options.angular_tolerance)) return {};
    const Vector3 across = across_raw / sin_turn;
    const double half = 0.5 * std::atan2(sin_turn, cos_turn);
    const Vector3 bisector = std::cos(half) * z + std::sin(half) * across;
    const Vector3 other = std::cos(half) * across - std::sin(half) * z;
    const Vector3 line = cross(z, across);
    const double u = std::atan2(dot(line, a.frame.y_dir), dot(line, a.frame.x_dir));
    Mirror as_it_is{{plane_through_centre(a, bisector), plane_through_centre(a, other)},
                    {Point2{u, 0.0}, Point2{u, pi}, Point2{u + pi, 0.0}, Point2{u + pi, pi}},
                    turned_clearance};
    // Past twice the Villarceau angle (and short of pi less it), both cuts
    // are tilted past it and every curve goes round the tube.
    if (std::ranges::all_of(as_it_is.cuts, [&](const Cut& cut) { return cut.k * a.major_radius > a.minor_radius; })) {
        as_it_is.clearance = turned_past_clearance;
    }
    Mirror touching = as_it_is;
    for (const Cut& cut : touching.cuts) add_tangent_points(a, cut, options.linear_tolerance, touching.touching);
    if (touching.touching.size() == as_it_is.touching.size()) return {as_it_is};
    return {touching, as_it_is};
}

// `b` is `a` moved by d in the equator plane: the plane that bisects d and
// the sphere about its middle, and the points where the top and bottom
// circles (v = +-pi/2) cross, at s = |d| / 2 along d, with those where
// equators touch at the moves below. Moved short of such a move by no more
// than the tolerance, two placements: first the one that touches at the
// points of that move too, then the one as it is; moved past it, the one
// as it is.
std::vector<Mirror> moved_mirrors(const Torus& a, const Torus& b, const IntersectionOptions& options) {
    const Vector3& z = a.frame.z_dir;
    if (cross(z, b.frame.z_dir).length() > options.angular_tolerance) return {};
    const Vector3 offset = b.frame.origin - a.frame.origin;
    const double height = dot(offset, z);
    if (std::fabs(height) > options.linear_tolerance) return {};
    const Vector3 in_plane = offset - height * z;
    const double s = 0.5 * in_plane.length();
    const double major = a.major_radius;
    const double minor = a.minor_radius;
    if (!(2.0 * s > options.linear_tolerance) || !(s < major)) return {};
    const double psi = std::atan2(dot(in_plane, a.frame.y_dir), dot(in_plane, a.frame.x_dir));
    const double w = std::acos(s / major);
    const Mirror as_it_is{{Cut{1.0, psi, -s, 0.0, 0.0}, Cut{s, psi, -s * s, 0.0, -major * minor}},
                          {Point2{psi + w, 0.5 * pi}, Point2{psi - w, 0.5 * pi}, Point2{psi + w, -0.5 * pi},
                           Point2{psi - w, -0.5 * pi}},
                          moved_clearance};
    Mirror touching = as_it_is;
    // How far s falls short of the move (half of it) where more points touch.
    double short_by = HUGE_VAL;
    // Moved by twice r, the outer equator of each touches the inner one of
    // the other, at two more points.
    if (std::fabs(s - minor) <= options.linear_tolerance) {
        touching.touching.push_back({psi, 0.0});
        touching.touching.push_back({psi + pi, pi});
        short_by = minor - s;
    }
    // Moved by twice R - r, the inner equators touch at the middle, where
    // the plane's cut, tangent to both tori there, crosses itself.
    if (std::fabs(s - (major - minor)) <= options.linear_tolerance) {
        touching.touching.push_back({psi, pi});
        short_by = major - minor - s;
    }
    if (!std::isfinite(short_by)) return {as_it_is};
    if (short_by == 0.0) return {touching};
    const double miss = std::fabs(short_by);
    // Next to such a move the curves of a cut pass each other next to those
    // points, their cosines there off 1 by at most the miss times the
    // largest slope of a cosine in s, (1 + R r / s^2) / (R - r). Where the
    // curves as they are do not hold, those past 1, taken as 1 there, end
    // at the points, which the fits then hold to the surfaces; those that
    // keep below 1 and pass the points a little off, round the other angle,
    // are left out by a clearance as wide.
    touching.end_reach += end_reach_factor * miss * (1.0 + major * minor / (s * s)) / (major - minor);
    touching.clearance = std::max(touching.clearance, touching.end_reach);
    // Just past it, the curves that end at the points so bound faces whose
    // meshes may part along them.
    if (short_by < 0.0) return {as_it_is};
    return {touching, as_it_is};
}

bool are_equal_rings(const Torus& a, const Torus& b, double linear_tolerance) {
    return std::fabs(a.major_radius - b.major_radius) <= linear_tolerance &&
           std::fabs(a.minor_radius - b.minor_radius) <= linear_tolerance &&
           a.major_radius > a.minor_radius + linear_tolerance;
}

// The trace state of a's point (u, v) with its foot on b.
TraceState state_of(const Torus& a, const Torus& b, const Point2& uv_a) {
    const Point3 on_a = a.point_at(uv_a.x, uv_a.y);
    const Point2 uv_b = b.param_at(on_a);
    const Point3 on_b = b.point_at(uv_b.x, uv_b.y);
    return {uv_a.x, uv_a.y, uv_b.x, uv_b.y, midpoint(on_a, on_b), distance(on_a, on_b)};
}

// One branch: the curve from the angle `from` to `to` (above it), between
// two touching points (or two points of a closed curve). `Curve` gives the
// torus point uv_at(t).
template <class Curve>
struct CurveArc {
    Curve curve;
    double from;
    double to;
    Point2 start;
    Point2 end;

    // `count` steps about even in length, picked from steps `spread` times
    // finer and even in the curve's angle; the ends are the touching points
    // themselves, so that the four branches at each share it.
    // `state` gives the trace state of a torus point (u, v).
    template <class State>
    [[nodiscard]] std::vector<TraceState> samples(const State& state, int count) const {
        constexpr int spread = 16;
        const int fine = spread * count;
        std::vector<TraceState> dense;
        dense.reserve(static_cast<std::size_t>(fine) + 1);
        dense.push_back(state(start));
        for (int i = 1; i < fine; ++i) dense.push_back(state(curve.uv_at(from + (to - from) * i / fine)));
        dense.push_back(state(end));
        return fitting::evenly_picked(dense, fitting::length_shares(dense), count);
    }
};

using Arc = CurveArc<CutCurve>;

// The angle in [0, 2pi) at which the curve passes each touching point that
// lies on it, in increasing order, with the point.
std::vector<std::pair<double, Point2>> touching_angles(const Torus& a, const CutCurve& curve,
                                                       const std::vector<Point2>& touching) {
    const double tolerance = on_curve_share * (a.major_radius + a.minor_radius);
    std::vector<std::pair<double, Point2>> angles;
    for (const Point2& uv : touching) {
        const double t = std::fmod(std::fmod(curve.angle_of(uv), two_pi) + two_pi, two_pi);
        const Point2 on_curve = curve.uv_at(t);
        if (distance(a.point_at(on_curve.x, on_curve.y), a.point_at(uv.x, uv.y)) <= tolerance) {
            angles.emplace_back(t, uv);
        }
    }
    std::ranges::sort(angles, {}, &std::pair<double, Point2>::first);
    return angles;
}

// Whether the middle of `arc` lies on `other`, within the touching
// tolerance (mm): the two run along one piece of the section.
bool is_same_arc(const Torus& a, const Arc& arc, const Arc& other) {
    const double tolerance = on_curve_share * (a.major_radius + a.minor_radius);
    const Point2 middle = arc.curve.uv_at(0.5 * (arc.from + arc.to));
    double t = other.curve.angle_of(middle);
    t += std::floor((other.from - t) / two_pi + 1.0) * two_pi;
    if (t > other.to) return false;
    const Point2 on_other = other.curve.uv_at(t);
    return distance(a.point_at(on_other.x, on_other.y), a.point_at(middle.x, middle.y)) <= tolerance;
}

// The arcs of the cut between the touching points: the pieces between
// consecutive touching points of its curves solved in either angle, on
// either side, kept where their cosine stays `clearance` clear of 1 (a curve round the
// tube or round the axis gives whole pieces in one angle; a curve that
// goes round neither, a move past twice R - r, gives some pieces in each),
// each piece once.
std::vector<Arc> arcs_of(const Torus& a, const Cut& cut, const std::vector<Point2>& touching, double clearance,
                         double end_reach) {
    std::vector<Arc> arcs;
    for (const bool by_v : {true, false}) {
        for (const double side : {1.0, -1.0}) {
            const CutCurve curve{cut, a.major_radius, a.minor_radius, by_v, side};
            const auto angles = touching_angles(a, curve, touching);
            if (angles.size() < 2) continue;
            for (std::size_t k = 0; k < angles.size(); ++k) {
                const auto& [from, start] = angles[k];
                const bool last = k + 1 == angles.size();
                const double to = last ? angles.front().first + two_pi : angles[k + 1].first;
                const Point2 end = last ? angles.front().second : angles[k + 1].second;
                const double margin = end_margin * (to - from);
                if (!(curve.largest_cosine(from, to) <= 1.0 + end_reach) ||
                    !(curve.largest_cosine(from + margin, to - margin) <= 1.0 - clearance)) {
                    continue;
                }
                const Arc arc{curve, from, to, start, end};
                if (std::ranges::none_of(arcs, [&](const Arc& kept) { return is_same_arc(a, arc, kept); })) {
                    arcs.push_back(arc);
                }
            }
        }
    }
    return arcs;
}

// Whether each touching point ends four of the arcs.
bool ends_four_at_each(const std::vector<Arc>& arcs, const std::vector<Point2>& touching) {
    return std::ranges::all_of(touching, [&](const Point2& point) {
        return std::ranges::count_if(arcs, [&](const Arc& arc) { return arc.start == point; }) +
                   std::ranges::count_if(arcs, [&](const Arc& arc) { return arc.end == point; }) ==
               4;
    });
}

// The branch of one fit over the whole of `arc`, or nothing where the fit
// is not accepted.
template <class State, class Curve>
std::expected<std::optional<SurfaceIntersectionBranch>, IntersectionError> fitted_whole(
    const Surface& first, const Surface& second, const State& state, const CurveArc<Curve>& arc,
    const IntersectionOptions& options, const fitting::SampleCounts& counts) {
    auto whole = fitting::fit_sampled_branch(
        first, second, [&](int count) { return arc.samples(state, count); }, counts, options);
    if (!whole) return std::unexpected(std::move(whole.error()));
    if (!whole->accepted) return std::nullopt;
    return std::move(*whole);
}

// The branches of fits over `arc_pieces` pieces of `arc` of even angle,
// each with the fit's whole budget (the curve may turn sharply over a few
// hundredths of a radian where the two curves of a cut nearly meet); none
// when one is not accepted.
template <class State, class Curve>
std::expected<std::vector<SurfaceIntersectionBranch>, IntersectionError> fitted_pieces(
    const Surface& first, const Surface& second, const State& state, const CurveArc<Curve>& arc,
    const IntersectionOptions& options, const fitting::SampleCounts& counts) {
    std::vector<SurfaceIntersectionBranch> branches;
    for (int k = 0; k < arc_pieces; ++k) {
        const double from = arc.from + (arc.to - arc.from) * k / arc_pieces;
        const double to = arc.from + (arc.to - arc.from) * (k + 1) / arc_pieces;
        const CurveArc<Curve> piece{arc.curve, from, to, k == 0 ? arc.start : arc.curve.uv_at(from),
                                    k + 1 == arc_pieces ? arc.end : arc.curve.uv_at(to)};
        auto branch = fitted_whole(first, second, state, piece, options, counts);
        if (!branch) return std::unexpected(std::move(branch.error()));
        if (!*branch) return std::vector<SurfaceIntersectionBranch>{};
        branches.push_back(std::move(**branch));
    }
    return branches;
}

// The branches of `arcs`: one fit over each, or where one of those is not
// accepted, fits over pieces of each (see `fitted_pieces`); none when those
// are not accepted either. The arcs of one cut are fitted alike: where its
// two curves nearly meet, both turn sharply, and a curve fitted whole
// beside one fitted in pieces leaves the imprint a chain once round the
// torus of two edges beside one of many, which it does not part alike.
template <class State, class Curve>
std::expected<std::vector<SurfaceIntersectionBranch>, IntersectionError> fitted_arcs(
    const Surface& first, const Surface& second, const State& state, std::span<const CurveArc<Curve>> arcs,
    const IntersectionOptions& options, const fitting::SampleCounts& counts = branch_counts) {
    std::vector<SurfaceIntersectionBranch> branches;
    for (const auto& arc : arcs) {
        auto whole = fitted_whole(first, second, state, arc, options, counts);
        if (!whole) return std::unexpected(std::move(whole.error()));
        if (!*whole) {
            branches.clear();
            break;
        }
        branches.push_back(std::move(**whole));
    }
    if (branches.size() == arcs.size()) return branches;
    for (const auto& arc : arcs) {
        auto pieces = fitted_pieces(first, second, state, arc, options, counts);
        if (!pieces) return std::unexpected(std::move(pieces.error()));
        if (pieces->empty()) return std::vector<SurfaceIntersectionBranch>{};
        branches.insert(branches.end(), std::make_move_iterator(pieces->begin()),
                        std::make_move_iterator(pieces->end()));
    }
    return branches;
}

// The branches of `arc` alone: see `fitted_arcs`.
template <class State, class Curve>
std::expected<std::vector<SurfaceIntersectionBranch>, IntersectionError> fitted_arc(
    const Surface& first, const Surface& second, const State& state, const CurveArc<Curve>& arc,
    const IntersectionOptions& options, const fitting::SampleCounts& counts = branch_counts) {
    return fitted_arcs(first, second, state, std::span<const CurveArc<Curve>>(&arc, 1), options, counts);
}

// The signed distance (mm) of `p` from the tube of `torus`: negative
// inside.
double off_tube(const Torus& torus, const Point3& p) {
    const Vector3 w = p - torus.frame.origin;
    const double height = dot(w, torus.frame.z_dir);
    const double across = std::hypot(dot(w, torus.frame.x_dir), dot(w, torus.frame.y_dir));
    return std::hypot(across - torus.major_radius, height) - torus.minor_radius;
}

// One loop of the section of the torus `a` and its copy `b` moved by the
// small offset c (in a's frame, (cx, cy, cz) with cz clear of 0): the point
// (u, v) of a lies at -c . n(u, v) = -((cx cos u + cy sin u) cos v + cz sin v)
// from b's tube to first order in c, which vanishes where
// v = atan2(-(cx cos u + cy sin u), cz) (plus pi for the other loop), a
// graph over u round the axis. That estimate is then settled on the exact
// distance by Newton steps along v with its first-order slope, which the
// distance's own slope matches to the share |c| / r: each step cuts the
// error by about that share.
struct MovedLoop {
    Torus a;
    Torus b;
    Vector3 offset;
    double side = 0.0;

    [[nodiscard]] Point2 uv_at(double u) const {
        const double across = offset.x * std::cos(u) + offset.y * std::sin(u);
        double v = std::atan2(-across, offset.z) + side;
        for (int step = 0; step < moved_loop_steps; ++step) {
            const double slope = across * std::sin(v) - offset.z * std::cos(v);
            if (!(std::fabs(slope) > 0.0)) break;
            v -= off_tube(b, a.point_at(u, v)) / slope;
        }
        return {u, v};
    }
};

// `b` is `a` moved by a small offset that leaves the plane by a fair share
// of it (see `moved_copy_*`): the two loops of the section round the axis,
// each as `moved_loop_arcs` arcs of even u, or nothing.
std::optional<std::vector<CurveArc<MovedLoop>>> moved_copy_arcs(const Torus& a, const Torus& b,
                                                                const IntersectionOptions& options) {
    const Vector3& z = a.frame.z_dir;
    if (cross(z, b.frame.z_dir).length() > options.angular_tolerance) return std::nullopt;
    const Vector3 moved = b.frame.origin - a.frame.origin;
    const Vector3 offset{dot(moved, a.frame.x_dir), dot(moved, a.frame.y_dir), dot(moved, z)};
    const double length = offset.length();
    const double in_plane = std::hypot(offset.x, offset.y);
    if (!(length > options.linear_tolerance) || !(length <= moved_copy_largest * a.minor_radius) ||
        !(std::fabs(offset.z) >= moved_copy_least_height * length) ||
        !(in_plane >= moved_copy_least_in_plane * length)) {
        return std::nullopt;
    }
    std::vector<CurveArc<MovedLoop>> arcs;
    for (const double side : {0.0, pi}) {
        const MovedLoop loop{a, b, offset, side};
        for (int k = 0; k < moved_loop_arcs; ++k) {
            const double from = two_pi * k / moved_loop_arcs;
            const double to = two_pi * (k + 1) / moved_loop_arcs;
            arcs.push_back({loop, from, to, loop.uv_at(from), loop.uv_at(to)});
        }
    }
    return arcs;
}

// The section of `a` and its copy `b` moved a little out of the plane, or
// nothing where a fit is not accepted.
std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> moved_copy(
    const Torus& a, const Torus& b, const IntersectionOptions& options) {
    const auto arcs = moved_copy_arcs(a, b, options);
    if (!arcs) return std::nullopt;
    const Surface first{a};
    const Surface second{b};
    SurfaceSurfaceIntersections out;
    for (const auto& arc : *arcs) {
        auto branches = fitted_arc(
            first, second, [&](const Point2& uv) { return state_of(a, b, uv); }, arc, options, moved_loop_counts);
        if (!branches) return std::unexpected(std::move(branches.error()));
        if (branches->empty()) return std::nullopt;
        for (auto& branch : *branches) out.intersections.emplace_back(std::move(branch));
    }
    return out;
}

// `b` is `a` moved by d in the equator plane just past twice R: s = |d| / 2
// lies in (R, R + `past_twice_major_reach` r]. The centre circles no longer
// meet, and the sphere's cut is empty (the cosine it leaves for u - psi
// exceeds 1 by (s - R)(s - r cos v) / (s (R + r cos v))), so the section is
// the plane's cut alone: one loop round neither way about the outer
// equator point at psi, cos(u - psi) = s / (R + r cos v) for |v| up to
// v_max = acos((s - R) / r), next to a quarter turn. The tori lie within
// about 2 (s - R) of each other along the meridian at psi, where moved by
// exactly twice R they share a circle, and cross at angles of about
// 2 (s - R) / r where the loop passes the top and bottom circles, which no
// march holds to. The loop is given as four arcs between its points at
// v = +-v_max / 2: those through v = 0 graphs over v, those through the top
// and the bottom graphs over u, each clear of where its angle turns back.
std::optional<std::vector<Arc>> past_twice_major_arcs(const Torus& a, const Torus& b,
                                                      const IntersectionOptions& options) {
    const Vector3& z = a.frame.z_dir;
    if (cross(z, b.frame.z_dir).length() > options.angular_tolerance) return std::nullopt;
    const Vector3 offset = b.frame.origin - a.frame.origin;
    const double height = dot(offset, z);
    if (std::fabs(height) > options.linear_tolerance) return std::nullopt;
    const Vector3 in_plane = offset - height * z;
    const double s = 0.5 * in_plane.length();
    const double major = a.major_radius;
    const double minor = a.minor_radius;
    if (!(s > major) || !(s - major <= past_twice_major_reach * minor)) return std::nullopt;
    const double psi = std::atan2(dot(in_plane, a.frame.y_dir), dot(in_plane, a.frame.x_dir));
    const Cut plane{1.0, psi, -s, 0.0, 0.0};
    const double v0 = 0.5 * std::acos((s - major) / minor);
    const double u0 = std::acos(s / (major + minor * std::cos(v0)));
    const Point2 lower_right{psi + u0, -v0};
    const Point2 upper_right{psi + u0, v0};
    const Point2 upper_left{psi - u0, v0};
    const Point2 lower_left{psi - u0, -v0};
    const CutCurve right{plane, major, minor, true, 1.0};
    const CutCurve left{plane, major, minor, true, -1.0};
    const CutCurve top{plane, major, minor, false, 1.0};
    const CutCurve bottom{plane, major, minor, false, -1.0};
    return std::vector<Arc>{{right, -v0, v0, lower_right, upper_right},
                            {top, -u0, u0, upper_left, upper_right},
                            {left, -v0, v0, lower_left, upper_left},
                            {bottom, -u0, u0, lower_left, lower_right}};
}

// The section of `a` and its copy `b` moved just past twice R, or nothing
// where a fit is not accepted.
std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> past_twice_major(
    const Torus& a, const Torus& b, const IntersectionOptions& options) {
    const auto arcs = past_twice_major_arcs(a, b, options);
    if (!arcs) return std::nullopt;
    const Surface first{a};
    const Surface second{b};
    auto branches = fitted_arcs(
        first, second, [&](const Point2& uv) { return state_of(a, b, uv); }, std::span<const Arc>(*arcs), options);
    if (!branches) return std::unexpected(std::move(branches.error()));
    if (branches->empty()) return std::nullopt;
    SurfaceSurfaceIntersections out;
    for (auto& branch : *branches) out.intersections.emplace_back(std::move(branch));
    return out;
}

// The section of `a` and `b` as `mirror` places them, or nothing where its
// arcs do not end four at each touching point or a fit is not accepted.
std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> mirror_section(
    const Torus& a, const Torus& b, const Mirror& mirror, const IntersectionOptions& options) {
    std::array<std::vector<Arc>, 2> cut_arcs;
    std::vector<Arc> arcs;
    for (std::size_t k = 0; k < cut_arcs.size(); ++k) {
        cut_arcs[k] = arcs_of(a, mirror.cuts[k], mirror.touching, mirror.clearance, mirror.end_reach);
        arcs.insert(arcs.end(), cut_arcs[k].begin(), cut_arcs[k].end());
    }
    if (arcs.size() != 2 * mirror.touching.size() || !ends_four_at_each(arcs, mirror.touching)) {
        return std::nullopt;
    }
    const Surface first{a};
    const Surface second{b};
    SurfaceSurfaceIntersections out;
    for (const auto& one_cut : cut_arcs) {
        auto branches = fitted_arcs(
            first, second, [&](const Point2& uv) { return state_of(a, b, uv); }, std::span<const Arc>(one_cut),
            options);
        if (!branches) return std::unexpected(std::move(branches.error()));
        // A branch the fit does not follow (a sharp turn where two curves of
        // a cut nearly meet) leaves the placement to the general path.
        if (branches->empty() && !one_cut.empty()) return std::nullopt;
        for (auto& branch : *branches) out.intersections.emplace_back(std::move(branch));
    }
    return out;
}

}  // namespace

std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> mirrored_tori(
    const Torus& a, const Torus& b, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    if (!are_equal_rings(a, b, options.linear_tolerance)) return std::nullopt;
    std::vector<Mirror> mirrors = turned_mirrors(a, b, options);
    if (mirrors.empty()) mirrors = moved_mirrors(a, b, options);
    if (mirrors.empty()) {
        auto past = past_twice_major(a, b, options);
        if (!past || *past) return past;
        return moved_copy(a, b, options);
    }
    for (const Mirror& mirror : mirrors) {
        auto section = mirror_section(a, b, mirror, options);
        if (!section || *section) return section;
    }
    return std::nullopt;
}

namespace {

// The trace state of the torus point (u, v) with its foot on the plane, in
// the caller's order.
TraceState plane_state(const Torus& torus, const Plane& plane, bool torus_first, const Point2& uv) {
    const Point3 on_torus = torus.point_at(uv.x, uv.y);
    const Vector3 w = on_torus - plane.frame.origin;
    const Point2 uv_plane{dot(w, plane.frame.x_dir), dot(w, plane.frame.y_dir)};
    const Point3 on_plane = plane.point_at(uv_plane.x, uv_plane.y);
    const Point3 middle = midpoint(on_torus, on_plane);
    const double gap = distance(on_torus, on_plane);
    if (torus_first) return {uv.x, uv.y, uv_plane.x, uv_plane.y, middle, gap};
    return {uv_plane.x, uv_plane.y, uv.x, uv.y, middle, gap};
}

}  // namespace

std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> plane_on_inner_equator(
    const Plane& plane, const Torus& torus, bool torus_first, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    const double major = torus.major_radius;
    const double minor = torus.minor_radius;
    if (!(major > minor + lin)) return std::nullopt;
    const Vector3& axis = torus.frame.z_dir;
    const Vector3& n = plane.frame.z_dir;
    if (std::fabs(dot(n, axis)) > options.angular_tolerance) return std::nullopt;
    // The plane's normal across the axis, pointing from the centre to it.
    double offset = dot(plane.frame.origin - torus.frame.origin, n);
    Vector3 towards = n - dot(n, axis) * axis;
    towards = towards / towards.length();
    if (offset < 0.0) {
        offset = -offset;
        towards = -1.0 * towards;
    }
    if (std::fabs(offset - (major - minor)) > lin) return std::nullopt;
    const double psi = std::atan2(dot(towards, torus.frame.y_dir), dot(towards, torus.frame.x_dir));
    const Cut cut{1.0, psi, -offset, 0.0, 0.0};
    const Point2 touching{psi, pi};
    std::vector<Arc> arcs;
    for (const double side : {1.0, -1.0}) {
        const CutCurve curve{cut, major, minor, true, side};
        arcs.push_back({curve, 0.0, pi, curve.uv_at(0.0), touching});
        arcs.push_back({curve, pi, two_pi, touching, curve.uv_at(two_pi)});
    }
    const Surface torus_surface{torus};
    const Surface plane_surface{plane};
    const Surface& first = torus_first ? torus_surface : plane_surface;
    const Surface& second = torus_first ? plane_surface : torus_surface;
    const auto state = [&](const Point2& uv) { return plane_state(torus, plane, torus_first, uv); };
    SurfaceSurfaceIntersections out;
    for (const Arc& arc : arcs) {
        auto branches = fitted_arc(first, second, state, arc, options);
        if (!branches) return std::unexpected(std::move(branches.error()));
        if (branches->empty()) return std::nullopt;
        for (auto& branch : *branches) out.intersections.emplace_back(std::move(branch));
    }
    return out;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
