// A cylinder wall cut into bands by n parallel circles once around it, in
// one transaction that is committed: each circle finds its band among the
// faces made so far and moves the wall's seam, so the cost grows with the
// faces already made.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <numbers>
#include <vector>

#include "builders/faces/circle.h"
#include "builders/faces/ring_split.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace {

using vorel::builders::faces::FaceImprint;
using vorel::model::Model;
namespace dim3 = vorel::geometry::dim3;

constexpr double tau = 2.0 * std::numbers::pi;

// The wall of a unit cylinder of height 1, committed, and its key.
Model cylinder_wall(vorel::topology::FaceKey& wall) {
    Model model;
    const auto disc = model.run_transaction([](vorel::model::edit::ModelEdit& edit) {
        return vorel::builders::faces::add_circle_edit(edit, dim3::Frame::xyz(), 1.0);
    });
    const auto cylinder = vorel::builders::solids::add_extruded_face(model, *disc, {0, 0, 1});
    wall = cylinder->laterals.at(0).face;
    return model;
}

// The circle once around the wall at each height k / (n + 1), in an order
// that alternates between the lower and the upper half.
std::vector<FaceImprint> circles(const dim3::Surface& surface, std::size_t n) {
    const auto& cylinder = *surface.get_if<dim3::Cylinder>();
    std::vector<FaceImprint> imprints;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t level = k % 2 == 0 ? k / 2 + 1 : n - k / 2;
        const double height = static_cast<double>(level) / static_cast<double>(n + 1);
        const auto& frame = cylinder.frame;
        const dim3::Plane plane{dim3::Frame::from_xz(frame.origin + height * frame.z_dir, frame.x_dir, frame.z_dir)};
        imprints.push_back({{dim3::Circle{plane, cylinder.radius}, {{0.0}, {tau}}},
                            {vorel::geometry::dim2::Line2{{0.0, height}, {1.0, 0.0}, tau}, {{0.0}, {1.0}}}});
    }
    return imprints;
}

void BM_RingSplitIntoBands(benchmark::State& state) {
    vorel::topology::FaceKey wall;
    const Model start = cylinder_wall(wall);
    const auto imprints = circles(start.faces().get(wall)->surface, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Model model = start.clone();
        auto splits = model.run_transaction([&](vorel::model::edit::ModelEdit& edit) {
            return vorel::builders::faces::split_ring_face_by_wrapping_chains(edit, wall, imprints);
        });
        if (!splits || splits->size() != imprints.size()) state.SkipWithError("the wall was not cut into bands");
        benchmark::DoNotOptimize(splits);
    }
}
BENCHMARK(BM_RingSplitIntoBands)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
