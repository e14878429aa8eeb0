// Writing an exchange of 10^6 instances as Part 21 text, and building one
// through the shared addition of the instance builder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "exchange/step/instance_builder.h"
#include "exchange/step/part21/writer.h"

namespace {

using vorel::exchange::step::InstanceBuilder;
using vorel::exchange::step::part21::EntityId;
using vorel::exchange::step::part21::Record;
using vorel::exchange::step::part21::Value;

Record point(double x, double y, double z) {
    return Record{"CARTESIAN_POINT", {Value::text(""), Value::list({Value::real(x), Value::real(y), Value::real(z)})}};
}

Record direction(double x, double y, double z) {
    return Record{"DIRECTION", {Value::text(""), Value::list({Value::real(x), Value::real(y), Value::real(z)})}};
}

// `count` records, every tenth one repeating an earlier point, so that
// lookups both hit and miss.
void add_points(InstanceBuilder& builder, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i % 10 == 9 ? i / 2 : i) * 0.001;
        if (i % 2 == 0) {
            builder.add_shared(point(t, 1.0 - t, 0.5 * t));
        } else {
            builder.add_shared(direction(0.6, 0.8, t));
        }
    }
}

// Each iteration starts from an empty builder, so the time covers its growth from nothing to the
// full count as well as the making of the records.
void BM_AddShared(benchmark::State& state) {
    for (auto _ : state) {
        InstanceBuilder builder;
        add_points(builder, state.range(0));
        benchmark::DoNotOptimize(builder.instances().data());
    }
    // The rate counts the records offered to add_shared, whether or not each became an instance of
    // its own.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddShared)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Fills the builder before timing and with plain add, so the loop measures only the turning of one
// finished exchange into text.
void BM_WriteExchange(benchmark::State& state) {
    InstanceBuilder builder;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const double t = static_cast<double>(i) * 0.37;
        // Three points and then an edge, repeated: the first edge comes at i = 3, so its last
        // reference is never below 3.
        if (i % 4 == 3) {
            builder.add(Record{"EDGE_CURVE",
                               {Value::text("e"), Value::ref(EntityId{1}), Value::ref(EntityId{1}),
                                Value::ref(EntityId{static_cast<std::uint64_t>(i)}), Value::enumeration("T")}});
        } else {
            // The coordinates differ in size and length: i = 1 gives 0.37, -3.7e-7 and about
            // 0.72993. Adding 1 to t keeps the divisor from being zero at i = 0.
            builder.add(point(t, -t * 1e-6, 1.0 / (t + 1.0)));
        }
    }
    // finish is called on the builder as an rvalue, so the builder is not to be used after this.
    const auto exchange = std::move(builder).finish({Record{"FILE_NAME", {Value::text("bench")}}});
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = vorel::exchange::step::part21::exchange_to_string(exchange);
        if (!text) state.SkipWithError("the exchange did not write");
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    // The exchange does not change between iterations, so the last text's length stands for each
    // of them.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteExchange)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
