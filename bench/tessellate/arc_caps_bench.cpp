// Tessellation of a prism whose caps are bounded by n arcs: a scalloped
// outline of n half circles bulging out from the chords of a regular n-gon
// of radius 10, extruded by 1, with the system's settings (64, 32, 64).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "builders/solids/face_extrusion.h"
#include "geometry/dim3/frame.h"
#include "model/views/solid.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "tessellate/keyed.h"

namespace {

using namespace vorel;
using geometry::Point3;
using geometry::Vector3;

// The key is only meaningful together with the model it was issued by, so the two travel as a
// pair.
struct ArcPrism {
    model::Model model;
    topology::SolidKey solid;
};

// The prism, or none where a step is refused.
std::optional<ArcPrism> arc_prism(std::size_t n) {
    constexpr double radius = 10.0;
    std::vector<Point3> corners;
    for (std::size_t k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
        corners.push_back({radius * std::cos(a), radius * std::sin(a), 0.0});
    }
    std::vector<model::views::Shape<model::views::EdgeTag>> arcs;
    for (std::size_t k = 0; k < n; ++k) {
        const Point3 a = corners[k];
        // The modulo closes the outline: the last arc runs from corner n - 1 back to corner 0.
        const Point3 b = corners[(k + 1) % n];
        const Point3 middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0};
        const double half = geometry::distance(a, b) / 2.0;
        // The polygon is centred on the origin, so the direction from there to the chord's middle
        // points outward. This needs n of at least 3; with two corners the middle would be the
        // origin itself.
        const Vector3 outward = (middle - Point3{0, 0, 0}).normalized();
        // The x axis points from the middle to `a` and the y axis outward, so angle 0 lies at `a`,
        // pi / 2 at the top of the bulge and pi at `b`. For n = 4 the first chord has its middle
        // at (5, 5) and an arc radius of about 7.07.
        const auto frame = geometry::dim3::Frame::from_xy(middle, (a - middle) / half, outward);
        auto arc = modeling::arc_with(frame, half, 0.0, std::numbers::pi);
        if (!arc) return std::nullopt;
        arcs.push_back(std::move(*arc));
    }
    const auto profile = modeling::profile_from_edges_with(arcs);
    if (!profile) return std::nullopt;
    auto face = modeling::from_profile_with(*profile);
    if (!face) return std::nullopt;
    // The extrusion is applied to the face's own model, so that model is moved out only
    // afterwards, paired with the new solid's key.
    const auto prism = builders::solids::add_extruded_face(face->model, face->key, Vector3{0, 0, 1});
    if (!prism) return std::nullopt;
    return ArcPrism{std::move(face->model), prism->solid};
}

void BM_TessellateArcCapPrism(benchmark::State& state) {
    const auto prism = arc_prism(static_cast<std::size_t>(state.range(0)));
    if (!prism) {
        state.SkipWithError("the prism is not built");
        return;
    }
    const auto* record = prism->model.solids().get(prism->solid);
    const model::views::Solid solid(prism->model, prism->solid, record->outer_shell);
    const tessellate::TessellationSettings settings{64, 32, 64};
    for (auto _ : state) benchmark::DoNotOptimize(tessellate::tessellate_with(solid, settings));
}
BENCHMARK(BM_TessellateArcCapPrism)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
