#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/step/part21/parser.h"
#include "exchange/step/schema/attributes.h"
#include "exchange/step/topology/plan_face.h"

namespace {

using namespace vorel::exchange::step;

// The text of a closed column around the z axis: `bands` cylindrical faces
// between ellipses cut by parallel tilted planes, and the two planar caps.
// The ellipses are not lines in the cylinder's parameter plane, so every
// band edge needs its pcurve fitted.
class ColumnText {
public:
    explicit ColumnText(int bands) {
        const double radius = 10.0;
        const double tilt = 0.3;
        const std::uint64_t z = add("DIRECTION('',(0.,0.,1.))");
        const std::uint64_t x = add("DIRECTION('',(1.,0.,0.))");
        const std::uint64_t normal = add("DIRECTION('',(" + number(std::sin(tilt)) + ",0.," +
                                         number(std::cos(tilt)) + "))");
        const std::uint64_t major = add("DIRECTION('',(" + number(std::cos(tilt)) + ",0.," +
                                        number(-std::sin(tilt)) + "))");
        const std::uint64_t axis = add("AXIS2_PLACEMENT_3D(''," + r(point(0, 0, 0)) + "," + r(z) + "," + r(x) + ")");
        const std::uint64_t cylinder = add("CYLINDRICAL_SURFACE(''," + r(axis) + "," + number(radius) + ")");
        std::vector<std::uint64_t> ellipses;
        std::vector<std::uint64_t> vertices;
        std::vector<std::uint64_t> planes;
        for (int k = 0; k <= bands; ++k) {
            const double height = 5.0 * k;
            const std::uint64_t placement =
                add("AXIS2_PLACEMENT_3D(''," + r(point(0, 0, height)) + "," + r(normal) + "," + r(major) + ")");
            planes.push_back(add("PLANE(''," + r(placement) + ")"));
            const std::uint64_t ellipse = add("ELLIPSE(''," + r(placement) + "," +
                                              number(radius / std::cos(tilt)) + "," + number(radius) + ")");
            const std::uint64_t vertex =
                add("VERTEX_POINT(''," + r(point(radius, 0, height - radius * std::tan(tilt))) + ")");
            ellipses.push_back(add("EDGE_CURVE(''," + r(vertex) + "," + r(vertex) + "," + r(ellipse) + ",.T.)"));
            vertices.push_back(vertex);
        }
        for (int k = 0; k < bands; ++k) {
            const std::uint64_t up = add("VECTOR(''," + r(z) + ",5.)");
            const std::uint64_t line = add("LINE(''," + r(point(radius, 0, 5.0 * k - radius * std::tan(tilt))) +
                                           "," + r(up) + ")");
            const std::uint64_t seam =
                add("EDGE_CURVE(''," + r(vertices[k]) + "," + r(vertices[k + 1]) + "," + r(line) + ",.T.)");
            const std::uint64_t loop =
                add("EDGE_LOOP('',(" + r(oriented(ellipses[k], true)) + "," + r(oriented(seam, true)) + "," +
                    r(oriented(ellipses[k + 1], false)) + "," + r(oriented(seam, false)) + "))");
            face(loop, cylinder, true);
        }
        face(add("EDGE_LOOP('',(" + r(oriented(ellipses.front(), false)) + "))"), planes.front(), true);
        face(add("EDGE_LOOP('',(" + r(oriented(ellipses.back(), true)) + "))"), planes.back(), true);
    }

    [[nodiscard]] std::string text() const {
        return "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n" + data_ + "ENDSEC;\nEND-ISO-10303-21;\n";
    }

private:
    std::uint64_t next_ = 1;
    std::string data_;

    static std::string r(std::uint64_t id) { return "#" + std::to_string(id); }
    static std::string number(double value) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17E", value);
        return buffer;
    }
    std::uint64_t add(const std::string& body) {
        data_ += r(next_) + "=" + body + ";\n";
        return next_++;
    }
    std::uint64_t point(double x, double y, double z) {
        return add("CARTESIAN_POINT('',(" + number(x) + "," + number(y) + "," + number(z) + "))");
    }
    std::uint64_t oriented(std::uint64_t edge, bool orientation) {
        return add("ORIENTED_EDGE('',*,*," + r(edge) + (orientation ? ",.T.)" : ",.F.)"));
    }
    void face(std::uint64_t loop, std::uint64_t support, bool same_sense) {
        const std::uint64_t bound = add("FACE_OUTER_BOUND(''," + r(loop) + ",.T.)");
        add("ADVANCED_FACE('',(" + r(bound) + ")," + r(support) + (same_sense ? ",.T.)" : ",.F.)"));
    }
};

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
        if (!bounds || !geometry || !same_sense) continue;
        out.push_back({*bounds, *geometry, *same_sense, instance.id, instance.line});
    }
    return out;
}

void BM_PlanColumnFaces(benchmark::State& state) {
    const auto exchange = part21::parse_exchange(ColumnText(static_cast<int>(state.range(0))).text());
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
    state.counters["faces"] = static_cast<double>(faces.size());
}
BENCHMARK(BM_PlanColumnFaces)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
