#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "boolean/solid_boolean.h"
#include "boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "measure/solid_properties.h"
#include "model/model.h"
#include "model/solid_validation.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim2::TrimmedCurve2;
using geometry::dim3::Frame;

// The cylinder of `radius` along x from x = `start`.
modeling::SolidShape along_x(double radius, double length, double start) {
    auto made = modeling::cylinder_at_with(Frame::from_xy(Point3{start, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}),
                                           radius, length);
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
}

// The cylinder of `radius` up z from the origin.
modeling::SolidShape up_z(double radius, double height) {
    auto made = modeling::cylinder_at_with(fixtures::frame_at({0, 0, 0}), radius, height);
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
}

// One Boolean in `model`; none (after a failed expectation) when it refuses
// or gives a solid that is not a closed manifold.
std::optional<topology::SolidKey> combined(model::Model& model, topology::SolidKey target,
                                           const modeling::SolidShape& tool, BooleanOperation operation) {
    const std::vector<topology::SolidKey> tools{fixtures::copy_solid_into(model, tool)};
    const auto result = operations::boolean(model, target, tools, operation, BooleanOptions{});
    EXPECT_TRUE(result.has_value()) << result.error().display();
    if (!result) return std::nullopt;
    EXPECT_TRUE(model::validate_solid_manifold(model, result->solid).has_value());
    return result->solid;
}

// The pipe tee: a run along x from -3 to 3 and a branch up z, both of
// radius 1, their bores of radius 0.7 cut; its junction curves are fitted
// edges whose pcurves follow their curves within the fit's tolerance.
std::optional<topology::SolidKey> tee(model::Model& model) {
    std::optional<topology::SolidKey> run;
    for (const auto& [key, solid] : model.solids()) run = key;
    if (!run) return std::nullopt;
    auto solid = combined(model, *run, up_z(1.0, 3.0), BooleanOperation::Fuse);
    if (solid) solid = combined(model, *solid, along_x(0.7, 6.0, -3.0), BooleanOperation::Cut);
    if (solid) solid = combined(model, *solid, up_z(0.7, 3.0), BooleanOperation::Cut);
    return solid;
}

double volume_of(const model::Model& model, topology::SolidKey key) {
    const auto* attr = model.solids().get(key);
    EXPECT_NE(attr, nullptr);
    if (attr == nullptr) return 0.0;
    const auto properties = measure::solid_volume_properties(model, model::views::Solid(model, key, attr->outer_shell));
    EXPECT_TRUE(properties.has_value());
    return properties ? properties->amount : 0.0;
}

// |d| less whole periods, when the direction wraps.
double off_by_periods(double d, std::optional<double> period) {
    return std::abs(period ? std::remainder(d, *period) : d);
}

// The end of `pcurve` whose surface point lies nearer `vertex`.
Point2 end_at(const geometry::dim3::Surface& surface, const TrimmedCurve2& pcurve, const Point3& vertex) {
    const Point2 start = pcurve.point_at(0.0);
    const Point2 end = pcurve.point_at(1.0);
    return distance(surface.point_at(start.x, start.y), vertex) <= distance(surface.point_at(end.x, end.y), vertex)
               ? start
               : end;
}

// The size of the face's chart: the diagonal of the box of its pcurves'
// ends, each wrapping direction at least a period wide.
double chart_size(const geometry::dim3::Surface& surface, std::span<const TrimmedCurve2> pcurves) {
    double lo_u = INFINITY, hi_u = -INFINITY, lo_v = INFINITY, hi_v = -INFINITY;
    for (const auto& pcurve : pcurves) {
        for (const double s : {0.0, 1.0}) {
            const Point2 p = pcurve.point_at(s);
            lo_u = std::min(lo_u, p.x);
            hi_u = std::max(hi_u, p.x);
            lo_v = std::min(lo_v, p.y);
            hi_v = std::max(hi_v, p.y);
        }
    }
    const auto periods = surface.periodicity();
    return std::hypot(std::max(hi_u - lo_u, periods.period_u().value_or(0.0)),
                      std::max(hi_v - lo_v, periods.period_v().value_or(0.0)));
}

// Expects the pcurves of every two consecutive edges of each loop of each
// face of the solid to meet at one point of the face's chart (up to whole
// periods) where they meet at their vertex: within 1e-14 of the chart's
// size. Returns the number of corners checked.
std::size_t expect_loops_meet_in_charts(const model::Model& model, topology::SolidKey key) {
    const auto* attr = model.solids().get(key);
    if (attr == nullptr) return 0;
    std::size_t corners = 0;
    for (const auto& face : model::views::Solid(model, key, attr->outer_shell).faces()) {
        const auto& surface = model.faces().get(face.key())->surface;
        const auto periods = surface.periodicity();
        for (const auto& loop : face.loops()) {
            const auto& darts = loop.darts();
            const auto vertices = loop.vertices();
            std::vector<TrimmedCurve2> pcurves;
            for (const auto dart : darts) {
                const auto pcurve = face.pcurve(dart);
                if (pcurve) pcurves.push_back(*pcurve);
            }
            if (pcurves.size() != darts.size() || vertices.size() != darts.size()) continue;
            const double budget = 1e-14 * chart_size(surface, pcurves);
            for (std::size_t i = 0; i < darts.size(); ++i) {
                const std::size_t next = (i + 1) % darts.size();
                const Point3 vertex = model.vertices().get(vertices[next].key())->point;
                const Point2 in = end_at(surface, pcurves[i], vertex);
                const Point2 out = end_at(surface, pcurves[next], vertex);
                const double gap = std::hypot(off_by_periods(in.x - out.x, periods.period_u()),
                                              off_by_periods(in.y - out.y, periods.period_v()));
                EXPECT_LE(gap, budget) << "face " << face.key().index << " corner " << next << " of " << darts.size();
                ++corners;
            }
        }
    }
    return corners;
}

// A sleeve of radius 1.5 over the tee's run from x = start to 3.5, whose end
// disc crosses the branch: the disc's section cuts the junction curves,
// fitted edges, at points that the split pieces' pcurves followed only
// within the fit's tolerance (up to 3e-10 off the vertex in the chart,
// where the section's pcurves end). Each Boolean keeps the identities of
// the volumes, and at every corner of every loop the two pcurves meet.
TEST(SolidBooleanPcurveEnds, SplitFittedEdgesMeetTheirNeighboursInTheChart) {
    for (const double start : {0.5, 0.2, -0.1, -0.3}) {
        SCOPED_TRACE(start);
        const double length = 3.5 - start;
        const modeling::SolidShape sleeve = along_x(1.5, length, start);
        const double sleeve_volume = std::numbers::pi * 1.5 * 1.5 * length;
        std::vector<double> volumes;
        double tee_volume = 0.0;
        for (const auto operation : {BooleanOperation::Fuse, BooleanOperation::Cut, BooleanOperation::Intersect}) {
            model::Model model = along_x(1.0, 6.0, -3.0).model;
            const auto target = tee(model);
            ASSERT_TRUE(target.has_value());
            EXPECT_GT(expect_loops_meet_in_charts(model, *target), 0u);
            tee_volume = volume_of(model, *target);
            const auto result = combined(model, *target, sleeve, operation);
            ASSERT_TRUE(result.has_value());
            EXPECT_GT(expect_loops_meet_in_charts(model, *result), 0u);
            volumes.push_back(volume_of(model, *result));
        }
        const double budget = 1e-9 * std::max(tee_volume, sleeve_volume);
        EXPECT_NEAR(volumes[0] + volumes[2], tee_volume + sleeve_volume, budget);
        EXPECT_NEAR(volumes[1] + volumes[2], tee_volume, budget);
        EXPECT_GT(volumes[2], 0.0);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
