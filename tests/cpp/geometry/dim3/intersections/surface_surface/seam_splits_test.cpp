#include "geometry/dim3/intersections/surface_surface/seam_splits.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/intersections/surface_surface/intersect_surfaces.h"
#include "geometry/dim3/intersections/surface_surface/trace_fixtures.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = fixtures::pi;
constexpr double two_pi = 2.0 * pi;

// A wall of radius 2 about z, heights 0 to 1, as a NURBS surface: it closes
// at u = 0 and u = 2 pi (the point (2, 0, v)) without reporting a period,
// as a wall lofted through circles does.
nurbs::NurbsSurface closed_wall() {
    return fixtures::nurbs_of(Cylinder{Frame::xyz(), 2.0}.to_nurbs_over(0, two_pi, 0, 1));
}

// A trace state on the wall at angle u (rad) and height v, the plane's
// parameters set to the point's x and y.
TraceState on_wall(double u, double v) {
    const Point3 p{2.0 * std::cos(u), 2.0 * std::sin(u), v};
    return {u, v, p.x, p.y, p, 0.0};
}

SeamDomains wall_seam() {
    SeamDomains seams;
    seams.domain[0] = std::pair{0.0, two_pi};
    return seams;
}

TEST(SplitAtSeams, CutsTracesWhereTheyWrapAtTheSeam) {
    struct Row {
        const char* name;
        std::vector<TraceState> points;
        bool closed;
        // The expected pieces' (first u, last u), empty for no cut.
        std::vector<std::pair<double, double>> ends;
    };
    const Row rows[] = {
        // The tracer wrapped onto the point after the crossing.
        {"WrappedAfter",
         {on_wall(5.8, 0.5), on_wall(6.1, 0.5), on_wall(0.0, 0.5), on_wall(0.3, 0.5)},
         false,
         {{5.8, two_pi}, {0.0, 0.3}}},
        // The seam point ends the marching backwards: it carries the far end.
        {"OnSeamBefore",
         {on_wall(5.8, 0.5), on_wall(two_pi, 0.5), on_wall(0.2, 0.5), on_wall(0.4, 0.5)},
         false,
         {{5.8, two_pi}, {0.0, 0.4}}},
        // Running towards smaller angles.
        {"Backwards",
         {on_wall(0.4, 0.5), on_wall(0.1, 0.5), on_wall(two_pi, 0.5), on_wall(6.0, 0.5)},
         false,
         {{0.4, 0.0}, {two_pi, 6.0}}},
        // Once round from the seam back to it, cut again at its middle point
        // so that neither piece closes on itself.
        {"ClosedOnceRound",
         {on_wall(2.0, 0.5), on_wall(4.0, 0.5), on_wall(6.0, 0.5), on_wall(0.0, 0.5), on_wall(1.0, 0.5),
          on_wall(2.0, 0.5)},
         true,
         {{0.0, 4.0}, {4.0, two_pi}}},
        // A loop over the seam: two pieces, each from the seam to the seam.
        {"ClosedOverTheSeam",
         {on_wall(0.0, 0.3), on_wall(0.2, 0.5), on_wall(0.0, 0.7), on_wall(6.1, 0.5), on_wall(two_pi, 0.3)},
         true,
         {{two_pi, two_pi}, {0.0, 0.0}}},
        // The tracer landed on the seam and stepped within the seam share
        // beyond it: both neighbours count as on the seam, and the one on it
        // exactly makes the crossing (the other's point lies 2e-6 off the
        // seam's value it would be given).
        {"BothOnTheSeam",
         {on_wall(6.0, 0.5), on_wall(two_pi, 0.5), on_wall(1e-6, 0.5), on_wall(0.3, 0.5)},
         false,
         {{6.0, two_pi}, {0.0, 0.3}}},
        {"BothOnTheSeamBackwards",
         {on_wall(0.3, 0.5), on_wall(0.0, 0.5), on_wall(two_pi - 1e-6, 0.5), on_wall(6.0, 0.5)},
         false,
         {{0.3, 0.0}, {two_pi, 6.0}}},
        {"NoCrossing", {on_wall(1.0, 0.5), on_wall(2.0, 0.5), on_wall(3.0, 0.5)}, false, {}},
        // A jump with neither neighbour on the seam cannot be cut exactly.
        {"NeitherOnTheSeam", {on_wall(6.0, 0.5), on_wall(0.2, 0.5), on_wall(0.4, 0.5)}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto pieces = split_at_seams(row.points, row.closed, wall_seam(), 1e-9);
        ASSERT_EQ(pieces.has_value(), !row.ends.empty());
        if (!pieces) continue;
        ASSERT_EQ(pieces->size(), row.ends.size());
        for (std::size_t k = 0; k < pieces->size(); ++k) {
            const auto& piece = (*pieces)[k];
            ASSERT_GE(piece.size(), 2u);
            EXPECT_DOUBLE_EQ(piece.front().u_a, row.ends[k].first);
            EXPECT_DOUBLE_EQ(piece.back().u_a, row.ends[k].second);
            for (std::size_t i = 1; i < piece.size(); ++i) {
                // Within a piece the angle never jumps, and every state keeps
                // its point: the seam's two ends name one point.
                EXPECT_LT(std::abs(piece[i].u_a - piece[i - 1].u_a), pi);
            }
            for (const TraceState& state : piece) {
                EXPECT_LT(distance(state.point, on_wall(state.u_a, state.v_a).point), 1e-12);
            }
        }
        // Consecutive pieces meet on the seam at one point.
        for (std::size_t k = 1; k < pieces->size(); ++k) {
            EXPECT_LT(distance((*pieces)[k - 1].back().point, (*pieces)[k].front().point), 1e-12);
        }
        if (row.closed) {
            EXPECT_LT(distance(pieces->back().back().point, pieces->front().front().point), 1e-12);
        }
    }
}

// A trace state on the wall at angle u and height v and on the tilted plane
// z = 0.5 + 0.1 x (parameters x and y along its frame), its point moved off
// both by `off` (mm) along z, as the tracer leaves a point within its fit
// tolerance.
TraceState near_tilted_section(double u, double v, double off) {
    const Point3 p{2.0 * std::cos(u), 2.0 * std::sin(u), v + off};
    const double along = std::hypot(1.0, 0.1);
    return {u, v, p.x * along, p.y, p, 2.0 * std::abs(off)};
}

TEST(SettleSeamEnds, MovesCrossingsOntoTheSectionWithTheSeamParameterHeld) {
    const nurbs::NurbsSurface wall = closed_wall();
    const Vector3 x_axis = Vector3{1.0, 0.0, 0.1}.normalized();
    const nurbs::NurbsSurface tilted = fixtures::nurbs_of(
        Plane{Frame{{0, 0, 0.5}, x_axis, {0, 1, 0}, cross(x_axis, Vector3{0, 1, 0})}}.to_nurbs_over(-3, 3, -3, 3));
    // On the seam the section is at (2, 0, 0.7); 1.5e-8 off it along z the
    // tracer's gap is above the linear tolerance the crossings are merged to.
    const double seam_height = 0.7;
    struct Row {
        const char* name;
        TraceState end;
        double reach;
        bool settles;
    };
    const Row rows[] = {
        {"AtTheSeamStart", near_tilted_section(0.0, seam_height, 1.5e-8), 1e-6, true},
        {"AtTheSeamEnd", near_tilted_section(two_pi, seam_height, -1.5e-8), 1e-6, true},
        // Off the seam nothing is held: a section's end elsewhere stays.
        {"OffTheSeam", near_tilted_section(1.0, 0.5 + 0.2 * std::cos(1.0), 1.5e-8), 1e-6, false},
        // The crossing lies farther than the reach.
        {"BeyondTheReach", near_tilted_section(0.0, seam_height - 1e-3, 0.0), 1e-6, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<TraceState>> pieces{
            {near_tilted_section(1.0, 0.5 + 0.2 * std::cos(1.0), 0.0), row.end}};
        settle_seam_ends(pieces, wall_seam(), wall, tilted, row.reach);
        const TraceState& settled = pieces.front().back();
        if (!row.settles) {
            EXPECT_EQ(settled, row.end);
            continue;
        }
        EXPECT_EQ(settled.u_a, row.end.u_a);
        EXPECT_LT(settled.gap, 1e-13);
        EXPECT_LT(distance(settled.point, Point3{2.0, 0.0, seam_height}), 1e-13);
        // The start, off the seam, is left alone.
        EXPECT_EQ(pieces.front().front(), near_tilted_section(1.0, 0.5 + 0.2 * std::cos(1.0), 0.0));
    }
}

PreparedSurface prepared(const Surface& surface, double u0, double u1, double v0, double v1) {
    auto made = PreparedSurface::over(surface, u0, u1, v0, v1);
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
}

TEST(SplitAtSeams, SectionsAcrossTheSeamOfAWallClosedWithoutWrappingEndOnIt) {
    const PreparedSurface wall = prepared(Surface{closed_wall()}, 0, two_pi, 0, 1);
    const Vector3 tilted = Vector3{0.1, 0.0, 1.0}.normalized();
    // Off the wall a little, so that its poles lie off the wall.
    const Point3 centre{2.05, 0.02, 0.45};
    const Sphere ball{Frame{centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.3};
    struct Row {
        const char* name;
        Surface other;
        std::array<double, 4> window;
        // Whether a point lies on the other surface.
        std::function<double(const Point3&)> off_other;
        // The pieces: one between each two crossings of the seam, a section
        // that crosses it once cut again halfway.
        std::size_t pieces;
    };
    const Row rows[] = {
        {"LevelPlane",
         Surface{fixtures::plane_at_height(0.5)},
         {-3, 3, -3, 3},
         [](const Point3& p) { return std::abs(p.z - 0.5); },
         2},
        {"TiltedPlane",
         Surface{Plane{Frame::from_xz({0, 0, 0.5}, Vector3{1.0, 0.0, -0.1}, tilted)}},
         {-3, 3, -3, 3},
         [&](const Point3& p) { return std::abs(dot(p - Point3{0, 0, 0.5}, tilted)); },
         2},
        {"BallOnTheSeam",
         Surface{ball},
         {0, two_pi, -pi / 2, pi / 2},
         [&](const Point3& p) { return std::abs(distance(p, centre) - 0.3); },
         2},
    };
    const IntersectionOptions options;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [u0, u1, v0, v1] = row.window;
        const auto answer = intersect_surfaces(wall, prepared(row.other, u0, u1, v0, v1), options);
        ASSERT_TRUE(answer.has_value());
        ASSERT_TRUE(answer->has_value());
        for (const auto reason : (*answer)->incomplete) ADD_FAILURE() << debug_name(reason);
        std::vector<Point3> ends;
        std::size_t pieces = 0;
        for (const auto& item : (*answer)->intersections) {
            const auto* branch = item.get_if<SurfaceIntersectionBranch>();
            ASSERT_NE(branch, nullptr);
            ++pieces;
            EXPECT_TRUE(branch->accepted);
            EXPECT_FALSE(branch->closed);
            // Each piece's pcurve on the wall starts or ends on the seam and
            // stays inside the domain.
            const auto to_seam = [&](double s) {
                const double u = branch->pcurve_a.point_at(s).x;
                return std::min(std::abs(u), std::abs(u - two_pi));
            };
            EXPECT_LT(std::min(to_seam(0.0), to_seam(1.0)), 1e-9);
            for (const auto& sample : branch->samples) {
                EXPECT_GE(sample.uv_a.x, -1e-12);
                EXPECT_LE(sample.uv_a.x, two_pi + 1e-12);
                EXPECT_NEAR(std::hypot(sample.point.x, sample.point.y), 2.0, options.fit_tolerance);
                EXPECT_LE(row.off_other(sample.point), options.fit_tolerance);
            }
            ends.push_back(branch->curve.curve.point_at(branch->curve.interval.start.value));
            ends.push_back(branch->curve.curve.point_at(branch->curve.interval.end.value));
        }
        EXPECT_EQ(pieces, row.pieces);
        // The pieces close up: every end meets exactly one other.
        for (std::size_t i = 0; i < ends.size(); ++i) {
            std::size_t meeting = 0;
            for (std::size_t j = 0; j < ends.size(); ++j) {
                if (j != i && distance(ends[i], ends[j]) <= 1e-8) ++meeting;
            }
            EXPECT_EQ(meeting, 1u);
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
