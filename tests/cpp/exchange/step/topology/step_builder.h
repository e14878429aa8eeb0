#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "exchange/step/part21/entity_id.h"

namespace vorel::exchange::step::topology::testing {

// Writes the DATA section of a STEP text for tests and benchmarks, one
// instance per line, naming them #1, #2, ... in order; instance #n stands on
// line n + 4 of the file.
class StepBuilder {
public:
    using Id = part21::EntityId;

    Id add(const std::string& body) {
        const Id id{next_++};
        data_ += id.display() + "=" + body + ";\n";
        return id;
    }

    [[nodiscard]] const std::string& data() const { return data_; }
    [[nodiscard]] static std::uint32_t line_of(Id id) { return static_cast<std::uint32_t>(id.value + 4); }

    static std::string r(Id id) { return id.display(); }
    static std::string flag(bool value) { return value ? ".T." : ".F."; }
    // Every digit kept, in a form Part 21 reads as a real ("1.00000000000000000E+00").
    static std::string number(double value) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17E", value);
        return buffer;
    }
    static std::string triple(double x, double y, double z) {
        return "(" + number(x) + "," + number(y) + "," + number(z) + ")";
    }
    static std::string refs(std::initializer_list<Id> ids) {
        std::string out = "(";
        for (const Id id : ids) out += (out.size() > 1 ? "," : "") + r(id);
        return out + ")";
    }

    Id point(double x, double y, double z) { return add("CARTESIAN_POINT(''," + triple(x, y, z) + ")"); }
    Id direction(double x, double y, double z) { return add("DIRECTION(''," + triple(x, y, z) + ")"); }
    // The placement at (x, y, z) with the world axes.
    Id placement(double x = 0, double y = 0, double z = 0) {
        const Id origin = point(x, y, z);
        return add("AXIS2_PLACEMENT_3D(''," + r(origin) + "," + r(direction(0, 0, 1)) + "," + r(direction(1, 0, 0)) +
                   ")");
    }
    Id vertex(double x, double y, double z) { return add("VERTEX_POINT(''," + r(point(x, y, z)) + ")"); }
    // The line through (x, y, z) along (dx, dy, dz), one unit per parameter.
    Id line(double x, double y, double z, double dx, double dy, double dz) {
        const Id vector = add("VECTOR(''," + r(direction(dx, dy, dz)) + ",1.)");
        return add("LINE(''," + r(point(x, y, z)) + "," + r(vector) + ")");
    }
    Id edge(Id start, Id end, Id curve, bool same_sense = true) {
        return add("EDGE_CURVE(''," + r(start) + "," + r(end) + "," + r(curve) + "," + flag(same_sense) + ")");
    }
    Id oriented(Id edge, bool orientation = true) {
        return add("ORIENTED_EDGE('',*,*," + r(edge) + "," + flag(orientation) + ")");
    }
    Id loop(std::initializer_list<Id> oriented_edges) { return add("EDGE_LOOP(''," + refs(oriented_edges) + ")"); }
    Id bound(Id loop, bool outer = false, bool orientation = true) {
        return add(std::string(outer ? "FACE_OUTER_BOUND" : "FACE_BOUND") + "(''," + r(loop) + "," + flag(orientation) +
                   ")");
    }

private:
    std::uint64_t next_ = 1;
    std::string data_;
};

}  // namespace vorel::exchange::step::topology::testing
