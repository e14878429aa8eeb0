/*
 * Times the planning of a generated column's faces apart from the parsing of its text. The text is
 * parsed once, faces_of turns its ADVANCED_FACE records into planning inputs, and the loop runs
 * plan_face over all of them with one shared context.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "exchange/step/part21/parser.h"
#include "exchange/step/schema/attributes.h"
#include "exchange/step/topology/plan_face.h"
#include "exchange/step/topology/step_builder.h"
#include "fixtures/step_column.h"

namespace {

using namespace vorel::exchange::step;

using topology::testing::StepBuilder;
using Id = StepBuilder::Id;

// Every face of the column, as shell planning would read it.
std::vector<topology::FaceInput> faces_of(const part21::StepExchange& exchange) {
    std::vector<topology::FaceInput> out;
    for (const auto& instance : exchange.instances()) {
        const auto& record = instance.instance.records[0];
        if (!record.is("ADVANCED_FACE")) continue;
        // Reading starts at attribute 1, past the name, and the three calls below take the bounds,
        // the surface and the sense in the record's own order, so they cannot be swapped.
        schema::Attributes at(record, schema::Origin::of(instance), 1);
        auto bounds = at.references();
        auto geometry = at.reference();
        auto same_sense = at.boolean();
        if (!bounds || !geometry || !same_sense) continue;
        out.push_back({*bounds, *geometry, *same_sense, instance.id, instance.line});
    }
    return out;
}

void BM_PlanColumnFaces(benchmark::State& state) {
    const auto exchange = part21::parse_exchange(bench::column_text(static_cast<int>(state.range(0))));
    if (!exchange) {
        state.SkipWithError(exchange.error().display().c_str());
        return;
    }
    const convert::ReadContext context{*exchange, 1.0, 1.0, 1e-7};
    const auto faces = faces_of(*exchange);
    for (auto _ : state) {
        // A new report for each iteration keeps entries from piling up over the run.
        ImportReport report;
        for (const auto& face : faces) {
            auto planned = topology::plan_face(context, face, report);
            if (!planned) {
                state.SkipWithError(planned.error().display().c_str());
                return;
            }
            benchmark::DoNotOptimize(planned);
        }
        benchmark::DoNotOptimize(report);
    }
    // Counts the inputs that were planned; records that faces_of passed over are not in it.
    state.counters["faces"] = static_cast<double>(faces.size());
}
BENCHMARK(BM_PlanColumnFaces)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
