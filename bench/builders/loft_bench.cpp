// Lofts: reading the plan of a long run of sections whose corners do not
// line up (about n * m columns), the same run carried through faces and
// sewing, and the three-section solids that are the common case.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "builders/loft/loft_plan.h"
#include "fixtures/loft_sections.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/views/merge_topology.h"
#include "model/views/profile.h"
#include "modeling/faces.h"
#include "modeling/loft/loft_input.h"
#include "modeling/profiles.h"

namespace {

using vorel::model::Model;
using vorel::model::views::FaceTag;
using vorel::model::views::ProfileTag;
using vorel::model::views::Shape;

// The section and corner counts feed both the profiles and the faces, so the plan, sheet and solid
// runs all work on polygons of the same size. The names of those benchmarks spell out 20, so a new
// count here needs new names there.
constexpr std::size_t section_count = 20;
constexpr std::size_t corner_count = 20;

// Builds one closed input per section, each held in a model of its own. The last argument, i + 1,
// differs from section to section, which keeps neighbouring polygons from being the same shape
// scaled.
std::vector<Shape<ProfileTag>> jittered_profiles() {
    std::vector<Shape<ProfileTag>> profiles;
    for (std::size_t i = 0; i < section_count; ++i) {
        // The radius cycles through 1.0, 1.25 and 1.5, so two neighbouring sections never share
        // one: section 4 has 4 % 3 = 1 and gets 1.25, section 5 gets 1.5.
        const double radius = 1.0 + 0.25 * static_cast<double>(i % 3);
        profiles.push_back(*vorel::modeling::polygon_profile_with(
            vorel::bench::jittered_polygon(corner_count, radius, static_cast<double>(i),
                                           static_cast<unsigned>(i + 1))));
    }
    return profiles;
}

// Passes the same arguments to the polygon generator as jittered_profiles. Keep the two in step,
// or the sheet and solid timings stop being comparable.
std::vector<Shape<FaceTag>> jittered_faces() {
    std::vector<Shape<FaceTag>> faces;
    for (std::size_t i = 0; i < section_count; ++i) {
        const double radius = 1.0 + 0.25 * static_cast<double>(i % 3);
        faces.push_back(
            *vorel::modeling::polygon_with(vorel::bench::jittered_polygon(corner_count, radius, static_cast<double>(i),
                                                                          static_cast<unsigned>(i + 1))));
    }
    return faces;
}

// Times only the reading of the plan. The profiles are first merged into one model, outside the
// loop, because the plan takes a single model and refers to its sections by key.
void read_plan_of_20_jittered_sections(benchmark::State& state) {
    const auto profiles = jittered_profiles();
    Model model;
    std::vector<vorel::builders::loft::OpenSection> sections;
    static_cast<void>(model.run_transaction([&](vorel::model::edit::ModelEdit& edit) {
        for (const auto& shape : profiles) {
            const auto copy = edit.model().merge(
                vorel::model::views::Profile(shape.model, shape.model.profiles().get(shape.key)->dart));
            // The key in the source shape belongs to that shape's own model, so the copy's key is
            // looked up in the merged model from what the merge returned.
            sections.push_back({*edit.model().profile_key(copy)});
        }
        return std::expected<void, vorel::model::edit::ModelEditError>{};
    }));
    // Declared outside the loop so that the count outlives the plan and can be reported as a
    // counter. Every iteration reads the same sections, so keeping the last value is enough.
    std::size_t columns = 0;
    for (auto _ : state) {
        auto plan = vorel::builders::loft::LoftPlan<vorel::builders::loft::OpenSection>::read(model, sections,
                                                                                              std::nullopt);
        columns = plan->columns.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["columns"] = static_cast<double>(columns);
}
BENCHMARK(read_plan_of_20_jittered_sections)->Unit(benchmark::kMillisecond);

// The profiles are built once before the loop; the time covers the whole loft call and the
// destruction of its result at the end of each iteration.
void loft_sheet_of_20_jittered_profiles(benchmark::State& state) {
    const auto profiles = jittered_profiles();
    for (auto _ : state) {
        auto sheet = vorel::modeling::loft::LoftInput<ProfileTag>::loft_sections(profiles, std::nullopt);
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(loft_sheet_of_20_jittered_profiles)->Unit(benchmark::kMillisecond);

void loft_solid_of_20_jittered_faces(benchmark::State& state) {
    const auto faces = jittered_faces();
    for (auto _ : state) {
        auto solid = vorel::modeling::loft::LoftInput<FaceTag>::loft_sections(faces, std::nullopt);
        benchmark::DoNotOptimize(solid);
    }
}
BENCHMARK(loft_solid_of_20_jittered_faces)->Unit(benchmark::kMillisecond);

// The z axis of the frame points along global z and its x axis is fixed, so discs placed at
// different heights are parallel and coaxial.
vorel::geometry::dim3::Frame frame_at(double z) {
    return vorel::geometry::dim3::Frame::from_xz({0.0, 0.0, z}, vorel::geometry::Vector3{1.0, 0.0, 0.0},
                                                 vorel::geometry::Vector3{0.0, 0.0, 1.0});
}

void loft_solid_of_three_squares(benchmark::State& state) {
    std::vector<Shape<FaceTag>> faces;
    // Sides 2, 1 and 2 at heights 0, 1 and 2 give a waisted solid. Each square starts at its (-h,
    // -h) corner and runs the same way round, so the corners line up: h = 1 starts at (-1, -1), h
    // = 0.5 at (-0.5, -0.5). Write whole numbers as 2.0, since the pairs in the list must all
    // deduce to one type.
    for (const auto& [side, z] : {std::pair{2.0, 0.0}, std::pair{1.0, 1.0}, std::pair{2.0, 2.0}}) {
        const double h = side / 2.0;
        const std::vector<vorel::geometry::Point3> corners{{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
        faces.push_back(*vorel::modeling::polygon_with(corners));
    }
    for (auto _ : state) {
        auto solid = vorel::modeling::loft::LoftInput<FaceTag>::loft_sections(faces, std::nullopt);
        benchmark::DoNotOptimize(solid);
    }
}
BENCHMARK(loft_solid_of_three_squares)->Unit(benchmark::kMicrosecond);

void loft_solid_of_three_discs(benchmark::State& state) {
    std::vector<Shape<FaceTag>> faces;
    // The middle disc is the widest here, radius 2 between two of radius 1, so the solid bulges
    // where the one from squares narrows.
    for (const auto& [radius, z] : {std::pair{1.0, 0.0}, std::pair{2.0, 1.0}, std::pair{1.0, 2.0}}) {
        faces.push_back(*vorel::modeling::circle_with(frame_at(z), radius));
    }
    for (auto _ : state) {
        auto solid = vorel::modeling::loft::LoftInput<FaceTag>::loft_sections(faces, std::nullopt);
        benchmark::DoNotOptimize(solid);
    }
}
BENCHMARK(loft_solid_of_three_discs)->Unit(benchmark::kMicrosecond);

}  // namespace
