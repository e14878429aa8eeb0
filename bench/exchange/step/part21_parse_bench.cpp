// Parsing a generated Part 21 text of 10^6 instances into an exchange.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "exchange/step/part21/parser.h"

namespace {

using vorel::exchange::step::part21::parse_exchange;

// Points, directions, placements and edges in the mix that a solid's
// geometry gives, one instance per line.
std::string generated_text(std::size_t instances) {
    std::string text = "ISO-10303-21;\nHEADER;\nFILE_NAME('bench','',(''),(''),'','','');\nENDSEC;\nDATA;\n";
    for (std::size_t n = 1; n <= instances; ++n) {
        const std::string id = std::to_string(n);
        switch (n % 4) {
            case 1: text += "#" + id + "=CARTESIAN_POINT('',(" + id + ".25,-3.5E-2,0.125));\n"; break;
            case 2: text += "#" + id + "=DIRECTION('',(0.,0.6,0.8));\n"; break;
            case 3:
                text += "#" + id + "=AXIS2_PLACEMENT_3D('',#" + std::to_string(n - 2) + ",#" + std::to_string(n - 1) +
                        ",$);\n";
                break;
            default:
                text += "#" + id + "=(BOUNDED_CURVE()EDGE_CURVE('e',#1,#1,#" + std::to_string(n - 1) + ",.T.));\n";
                break;
        }
    }
    text += "ENDSEC;\nEND-ISO-10303-21;\n";
    return text;
}

void BM_ParseExchange(benchmark::State& state) {
    const std::string text = generated_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto exchange = parse_exchange(text);
        if (!exchange) state.SkipWithError("generated text did not parse");
        benchmark::DoNotOptimize(exchange);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Peak resident size of the whole process (text and exchange included).
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["text_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseExchange)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
