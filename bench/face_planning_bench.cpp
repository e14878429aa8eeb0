/*
 * Times face planning on a STEP column whose text is written here. column_text adds the entities
 * through StepBuilder, the parser turns the text into an exchange once, and faces_of collects the
 * face records as inputs, so that only plan_face and its report fall in the timed loop. Within
 * column_text an entity has to be added before its id can be used by another, which sets the order
 * from directions and placements up to edges, loops and faces.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "exchange/step/part21/parser.h"
#include "exchange/step/schema/attributes.h"
#include "exchange/step/topology/plan_face.h"
#include "exchange/step/topology/step_builder.h"

namespace {

using namespace vorel::exchange::step;

using topology::testing::StepBuilder;
using Id = StepBuilder::Id;

// The text of a closed column around the z axis: `bands` cylindrical faces
// between ellipses cut by parallel tilted planes, and the two planar caps.
// The ellipses are not lines in the cylinder's parameter plane, so every
// band edge needs its pcurve fitted.
std::string column_text(int bands) {
    StepBuilder text;
    const auto r = StepBuilder::r;
    const auto number = StepBuilder::number;
    const double radius = 10.0;
    const double tilt = 0.3;
    const Id z = text.direction(0, 0, 1);
    const Id normal = text.direction(std::sin(tilt), 0, std::cos(tilt));
    // Perpendicular to the normal, since sin * cos - cos * sin = 0, and pointing down the slope,
    // along the long axis of the ellipse.
    const Id major = text.direction(std::cos(tilt), 0, -std::sin(tilt));
    const Id cylinder = text.add("CYLINDRICAL_SURFACE(''," + r(text.placement()) + "," + number(radius) + ")");
    const auto face = [&](Id loop, Id support) {
        text.add("ADVANCED_FACE('',(" + r(text.bound(loop, true)) + ")," + r(support) + ",.T.)");
    };
    std::vector<Id> ellipses;
    std::vector<Id> vertices;
    std::vector<Id> planes;
    // Runs to bands inclusive, because n bands lie between n + 1 ellipses; the loop over the bands
    // reads index k + 1.
    for (int k = 0; k <= bands; ++k) {
        const double height = 5.0 * k;
        const Id placement =
            text.add("AXIS2_PLACEMENT_3D(''," + r(text.point(0, 0, height)) + "," + r(normal) + "," + r(major) + ")");
        planes.push_back(text.add("PLANE(''," + r(placement) + ")"));
        // A tilted cut stretches the circle along the slope only: with radius 10 and tilt 0.3 the
        // semi-axes are about 10.468 and 10.
        const Id ellipse = text.add("ELLIPSE(''," + r(placement) + "," + number(radius / std::cos(tilt)) + "," +
                                    number(radius) + ")");
        // The end of the long axis, where the ellipse meets x = 10: it lies 10 * tan(0.3), about
        // 3.093, below the centre, so for k = 1 the vertex is near (10, 0, 1.907).
        const Id vertex = text.vertex(radius, 0, height - radius * std::tan(tilt));
        // The same vertex at both ends makes the whole ellipse one closed edge.
        ellipses.push_back(text.edge(vertex, vertex, ellipse));
        vertices.push_back(vertex);
    }
    for (int k = 0; k < bands; ++k) {
        const Id up = text.add("VECTOR(''," + r(z) + ",5.)");
        // The line starts at the lower vertex and goes straight up. Both cuts have the same tilt,
        // so the next vertex is exactly 5 higher.
        const Id line = text.add("LINE(''," + r(text.point(radius, 0, 5.0 * k - radius * std::tan(tilt))) + "," +
                                 r(up) + ")");
        const Id seam = text.edge(vertices[k], vertices[k + 1], line);
        // One closed loop bounds the wall: around the lower ellipse, up the seam, back around the
        // upper ellipse and down the same seam.
        face(text.loop({text.oriented(ellipses[k]), text.oriented(seam), text.oriented(ellipses[k + 1], false),
                        text.oriented(seam, false)}),
             cylinder);
    }
    // The caps run their ellipses opposite to the bands beside them, so that each ellipse is used
    // once in each direction.
    face(text.loop({text.oriented(ellipses.front(), false)}), planes.front());
    face(text.loop({text.oriented(ellipses.back())}), planes.back());
    return "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n" + text.data() + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// Every face of the column, as shell planning would read it.
std::vector<topology::FaceInput> faces_of(const part21::StepExchange& exchange) {
    std::vector<topology::FaceInput> out;
    for (const auto& instance : exchange.instances()) {
        const auto& record = instance.instance.records[0];
        if (!record.is("ADVANCED_FACE")) continue;
        schema::Attributes at(record, schema::Origin::of(instance), 1);
        auto bounds = at.references();
        auto geometry = at.reference();
        auto same_sense = at.boolean();
        // A face record with an attribute that cannot be read is left out and does not stop the
        // benchmark.
        if (!bounds || !geometry || !same_sense) continue;
        out.push_back({*bounds, *geometry, *same_sense, instance.id, instance.line});
    }
    return out;
}

void BM_PlanColumnFaces(benchmark::State& state) {
    const auto exchange = part21::parse_exchange(column_text(static_cast<int>(state.range(0))));
    if (!exchange) {
        state.SkipWithError(exchange.error().display().c_str());
        return;
    }
    const convert::ReadContext context{*exchange, 1.0, 1.0, 1e-7};
    const auto faces = faces_of(*exchange);
    for (auto _ : state) {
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
    // For 50 bands this is 52, the walls and two caps, when every face record could be read.
    state.counters["faces"] = static_cast<double>(faces.size());
}
BENCHMARK(BM_PlanColumnFaces)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
