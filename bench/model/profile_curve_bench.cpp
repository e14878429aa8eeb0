// Evaluating and re-seaming section curves: `point_at` on a long chain (its
// part search bisects the part ends) and `align_seams` of two closed chains
// (candidates x probes x part searches).
#include <benchmark/benchmark.h>

#include <vector>

#include "fixtures/loft_sections.h"
#include "model/views/profile.h"
#include "model/views/profile_curve.h"
#include "model/views/section_matching.h"
#include "modeling/profiles.h"

namespace {

using vorel::model::views::Profile;
using vorel::model::views::ProfileCurve;

// Resolves the shape's key to its profile record, whose dart starts the Profile view, then chains
// that profile's edges. The curve comes back by value, and both benchmarks call this before their
// timed loops.
ProfileCurve curve_of(const vorel::model::views::Shape<vorel::model::views::ProfileTag>& shape) {
    const Profile profile(shape.model, shape.model.profiles().get(shape.key)->dart);
    return *ProfileCurve::from_edges(profile.edges(), profile.is_closed());
}

void point_at_on_1000_parts(benchmark::State& state) {
    const auto shape = *vorel::modeling::polygon_profile_with(vorel::bench::jittered_polygon(1000, 1.0, 0.0, 7));
    const ProfileCurve curve = curve_of(shape);
    double u = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.point_at(u));
        // A pass over [0, 1] takes about 1618 steps, and the step does not divide 1: the 1619th
        // sum is 1.000542, which wraps to 0.000542, so the next pass samples other parameters.
        u += 0.000618;
        if (u > 1.0) u -= 1.0;
    }
}
BENCHMARK(point_at_on_1000_parts);

void align_seams_of_two_200_part_chains(benchmark::State& state) {
    const auto first = *vorel::modeling::polygon_profile_with(vorel::bench::jittered_polygon(200, 1.0, 0.0, 1));
    const auto second = *vorel::modeling::polygon_profile_with(vorel::bench::jittered_polygon(200, 1.5, 1.0, 2));
    const std::vector<ProfileCurve> run{curve_of(first), curve_of(second)};
    for (auto _ : state) {
        // The alignment works on a fresh copy, so each iteration starts from the same seams in
        // `run`; the copying is part of the measured time.
        std::vector<ProfileCurve> copy = run;
        benchmark::DoNotOptimize(vorel::model::views::align_seams(copy));
    }
}
BENCHMARK(align_seams_of_two_200_part_chains)->Unit(benchmark::kMillisecond);

}  // namespace
