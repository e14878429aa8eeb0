// Writing and reading the JSON form of a NURBS surface with a 100x100
// control net, the largest value a model's text usually holds. Target:
// 200 MB/s or more each way.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/json/surface_json.h"
#include "support/check.h"
#include "support/json/json_reader.h"
#include "support/json/json_writer.h"

namespace {

using vorel::geometry::dim3::Surface;
using vorel::geometry::dim3::nurbs::ControlNet;
using vorel::geometry::dim3::nurbs::HPoint;
using vorel::geometry::dim3::nurbs::KnotVector;
using vorel::geometry::dim3::nurbs::NurbsSurface;

constexpr std::size_t net_size = 100;
constexpr std::size_t degree = 3;

// Clamped knots of a cubic over [0, 1] with uniform interior knots.
KnotVector clamped_knots() {
    // With 100 control points of degree 3 there are 97 spans: four zeros, the 96 inner knots 1/97
    // to 96/97 and four ones make 104, the n + p + 1 knots that a clamped curve needs.
    std::vector<double> knots(degree + 1, 0.0);
    const std::size_t spans = net_size - degree;
    for (std::size_t i = 1; i < spans; ++i) knots.push_back(static_cast<double>(i) / static_cast<double>(spans));
    knots.insert(knots.end(), degree + 1, 1.0);
    return KnotVector::create(std::move(knots)).value();
}

Surface surface() {
    // The fixed seed gives both benchmarks the same surface on every run, so their figures can be
    // compared. Random values rarely have a short decimal form, unlike the round numbers of a
    // regular grid.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<HPoint> points(net_size * net_size);
    // Braces evaluate their elements from left to right, so the order of the draws, and with it
    // the surface, is fixed.
    for (HPoint& point : points) point = {coordinate(random), coordinate(random), coordinate(random), weight(random)};
    auto net = ControlNet::from_homogeneous(std::move(points), net_size, net_size);
    auto nurbs = NurbsSurface::create(degree, degree, std::move(net).value(), clamped_knots(), clamped_knots());
    return std::move(nurbs).value();
}

std::string write_surface(const Surface& value) {
    // A new writer for each call puts its setup inside the timed loop.
    vorel::support::JsonWriter writer;
    const auto written = vorel::geometry::json::serialize(writer, value);
    VOREL_CHECK(written.has_value(), "benchmark surface refused");
    auto text = std::move(writer).finish();
    VOREL_CHECK(text.has_value(), "benchmark surface not written");
    return *std::move(text);
}

Surface read_surface(const std::string& text) {
    vorel::support::JsonReader reader(text);
    auto value = vorel::geometry::json::deserialize<Surface>(reader);
    // The reader is finished only once a value has been read, as && stops at a failed one.
    VOREL_CHECK(value.has_value() && reader.finish().has_value(), "benchmark surface not read");
    return *std::move(value);
}

void WriteNurbsSurface(benchmark::State& state) {
    const Surface value = surface();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = write_surface(value);
        // The rate needs the total over all iterations, so the length of each text is added up.
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(WriteNurbsSurface);

void ReadNurbsSurface(benchmark::State& state) {
    // Written once before the loop, so only reading is timed.
    const std::string text = write_surface(surface());
    for (auto _ : state) {
        const Surface value = read_surface(text);
        benchmark::DoNotOptimize(&value);
    }
    // The text never changes, so its length times the iterations is the total: 1000 bytes read 50
    // times count as 50000.
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(ReadNurbsSurface);

}  // namespace
