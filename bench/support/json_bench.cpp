// Writing and reading the JSON of a 100x100 net of homogeneous points, the
// bulk of a NURBS surface's text. Target: 200 MB/s or more each way.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "support/check.h"
#include "support/json/json_array.h"
#include "support/json/json_reader.h"
#include "support/json/json_writer.h"

namespace {

using vorel::support::JsonReader;
using vorel::support::JsonResult;
using vorel::support::JsonWriter;
using Point = std::array<double, 4>;

constexpr std::size_t net_size = std::size_t{100} * 100;

std::vector<Point> control_net() {
    // The fixed seed repeats the same sequence of draws on each call, so the writing and reading
    // benchmarks work on the same net.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<Point> points(net_size);
    // A braced list is evaluated left to right, so the draws keep a fixed order: three
    // coordinates, then the weight.
    for (Point& point : points) point = {coordinate(random), coordinate(random), coordinate(random), weight(random)};
    return points;
}

// The text is one outer array holding 10 000 inner arrays of four numbers each.
std::string write_net(const std::vector<Point>& points) {
    JsonWriter writer;
    writer.begin_array();
    for (const Point& point : points) {
        writer.begin_array();
        for (double value : point) writer.number(value);
        writer.end_array();
    }
    writer.end_array();
    auto text = std::move(writer).finish();
    VOREL_CHECK(text.has_value(), "benchmark net not written");
    return *std::move(text);
}

std::vector<Point> read_net(const std::string& text) {
    std::vector<Point> points;
    JsonReader reader(text);
    // The lambda reads one point of four numbers per element; a malformed one returns its error
    // instead of being appended.
    const auto read = vorel::support::read_sequence(reader, "a sequence", [&]() -> JsonResult<void> {
        const auto point = vorel::support::read_f64_array<4>(reader);
        if (!point) return std::unexpected(point.error());
        points.push_back(*point);
        return {};
    });
    // `finish` runs only when the sequence was read, because && stops at the first failure.
    VOREL_CHECK(read.has_value() && reader.finish().has_value(), "benchmark net not read");
    return points;
}

void WriteControlNet(benchmark::State& state) {
    const std::vector<Point> points = control_net();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = write_net(points);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // The counter wants the total over all iterations, hence the running sum.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(WriteControlNet);

void ReadControlNet(benchmark::State& state) {
    const std::string text = write_net(control_net());
    for (auto _ : state) {
        const std::vector<Point> points = read_net(text);
        benchmark::DoNotOptimize(points.data());
    }
    // The same text is read each time, so its size times the iteration count gives the total.
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(ReadControlNet);

}  // namespace
