#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "boolean/solid_boolean.h"
#include "boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "measure/solid_properties.h"
#include "model/model.h"
#include "model/solid_validation.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/solid.h"
#include "modeling/solids.h"
#include "topology/validation.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using geometry::dim3::Frame;

constexpr int samples = 200;

// Points of the edge's 3D curve at even steps of its parameter.
std::vector<Point3> curve_points(const model::views::EdgeCore& edge) {
    const auto curve = edge.trimmed_curve();
    std::vector<Point3> points;
    for (int i = 0; i <= samples; ++i) {
        const double t = curve.interval.start.value +
                         (curve.interval.end.value - curve.interval.start.value) * i / samples;
        points.push_back(curve.curve.point_at(t));
    }
    return points;
}

// The largest distance (mm) from a point of `from` to the nearest of `to`.
double farthest_from(const std::vector<Point3>& from, const std::vector<Point3>& to) {
    double farthest = 0.0;
    for (const Point3& p : from) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const Point3& q : to) nearest = std::min(nearest, distance(p, q));
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

// Each boundary edge of `solid`, from each face that uses it: its 3D curve
// lies on the face's surface, and runs where the face's pcurve of that use
// runs (the two traces are the same point set, within `tolerance` plus the
// sampling step).
void expect_edges_on_their_faces(const model::Model& model, const model::views::Solid& solid, double tolerance) {
    for (const auto& face : solid.faces()) {
        const auto& surface = model.faces().get(face.key())->surface;
        for (const auto& edge : face.edges()) {
            const auto& core = edge.core();
            const auto on_curve = curve_points(core);
            const auto pcurve = face.pcurve(core.dart());
            ASSERT_TRUE(pcurve.has_value());
            std::vector<Point3> on_pcurve;
            double off_surface = 0.0;
            for (std::size_t i = 0; i < on_curve.size(); ++i) {
                const auto uv = pcurve->point_at(static_cast<double>(i) / samples);
                on_pcurve.push_back(surface.point_at(uv.x, uv.y));
                const auto foot = surface.param_at(on_curve[i]);
                ASSERT_TRUE(foot.has_value());
                off_surface = std::max(off_surface, distance(surface.point_at(foot->x, foot->y), on_curve[i]));
            }
            double step = 0.0;
            for (std::size_t i = 1; i < on_pcurve.size(); ++i)
                step = std::max(step, distance(on_pcurve[i - 1], on_pcurve[i]));
            EXPECT_LE(off_surface, tolerance);
            EXPECT_LE(farthest_from(on_curve, on_pcurve), tolerance + step);
            EXPECT_LE(farthest_from(on_pcurve, on_curve), tolerance + step);
        }
    }
}

// A torus less a wide cylinder whose end plane cuts the tube obliquely: the
// plane meets the torus in a closed loop and an open run, and the result's
// edges are pieces of the loop on both sides of the point where the fitted
// loop starts. Each edge's 3D curve must follow the arc its pcurves follow,
// not the rest of the loop; the three operations keep the volume identities.
TEST(SectionEdges, PiecesOfAClosedLoopFollowTheirPcurves) {
    constexpr double pi = std::numbers::pi;
    const double major = 1.0975876195843652;
    const double minor = 0.5737634553988221;
    const double radius = 3.0568556494408763;
    const double height = 5.644065238582652;
    const Frame torus_frame = Frame::from_xy({0, 0, 0}, {0.025023654135540307, -0.6509471466099248, 0.7587105041147789},
                                             {0.2074086434804326, -0.7390533041240341, -0.6409226694952792});
    const Frame cylinder_frame = Frame::from_xy({0.4719346267536533, -1.9378113910476031, 1.3204412464357838},
                                                {-0.9137428642284382, 0.1921187300903347, 0.3580005190220925},
                                                {0.12281769241437439, 0.9705259482049633, -0.207352835261216});
    const double torus_volume = 2.0 * pi * pi * major * minor * minor;
    const double cylinder_volume = pi * radius * radius * height;
    const auto volume_of = [&](BooleanOperation operation) -> std::optional<double> {
        auto torus = modeling::torus_at_with(torus_frame, major, minor);
        auto cylinder = modeling::cylinder_at_with(cylinder_frame, radius, height);
        EXPECT_TRUE(torus && cylinder);
        if (!torus || !cylinder) return std::nullopt;
        model::Model model = std::move(torus->model);
        const std::vector<topology::SolidKey> tools{fixtures::copy_solid_into(model, *cylinder)};
        const auto result = operations::boolean(model, torus->key, tools, operation, BooleanOptions{});
        EXPECT_TRUE(result.has_value());
        if (!result) return std::nullopt;
        EXPECT_TRUE(topology::validate_gmap(model.topology()).has_value());
        EXPECT_TRUE(model::validate_solid_manifold(model, result->solid).has_value());
        const model::views::Solid solid(model, result->solid, model.solids().get(result->solid)->outer_shell);
        expect_edges_on_their_faces(model, solid, 1e-6);
        const auto properties = measure::solid_volume_properties(model, solid);
        EXPECT_TRUE(properties.has_value());
        if (!properties) return std::nullopt;
        return properties->amount;
    };
    const auto fuse = volume_of(BooleanOperation::Fuse);
    const auto cut = volume_of(BooleanOperation::Cut);
    const auto common = volume_of(BooleanOperation::Intersect);
    ASSERT_TRUE(fuse && cut && common);
    EXPECT_GT(*cut, 0.0);
    EXPECT_GT(*common, 0.0);
    const double budget = 1e-9 * cylinder_volume;
    EXPECT_NEAR(*fuse + *common, torus_volume + cylinder_volume, budget);
    EXPECT_NEAR(*cut + *common, torus_volume, budget);
}

}  // namespace
}  // namespace vorel::builders::boolean
