#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "exchange/step/topology/step_builder.h"

namespace vorel::exchange::step::bench {

using topology::testing::StepBuilder;

// The text of a closed column around the z axis: `bands` cylindrical faces
// between ellipses cut by parallel tilted planes, and the two planar caps;
// with `solid`, a CLOSED_SHELL of the faces and its MANIFOLD_SOLID_BREP.
// The ellipses are not lines in the cylinder's parameter plane, so every
// band edge needs its pcurve fitted.
inline std::string column_text(int bands, bool solid = false) {
    using Id = StepBuilder::Id;
    StepBuilder text;
    const auto r = StepBuilder::r;
    const auto number = StepBuilder::number;
    const double radius = 10.0;
    const double tilt = 0.3;
    const Id z = text.direction(0, 0, 1);
    const Id normal = text.direction(std::sin(tilt), 0, std::cos(tilt));
    const Id major = text.direction(std::cos(tilt), 0, -std::sin(tilt));
    const Id cylinder = text.add("CYLINDRICAL_SURFACE(''," + r(text.placement()) + "," + number(radius) + ")");
    std::string faces;
    const auto face = [&](Id loop, Id support) {
        const Id id = text.add("ADVANCED_FACE('',(" + r(text.bound(loop, true)) + ")," + r(support) + ",.T.)");
        faces += (faces.empty() ? "" : ",") + r(id);
    };
    std::vector<Id> ellipses;
    std::vector<Id> vertices;
    std::vector<Id> planes;
    for (int k = 0; k <= bands; ++k) {
        const double height = 5.0 * k;
        const Id placement = text.add("AXIS2_PLACEMENT_3D(''," + r(text.point(0, 0, height)) + "," + r(normal) + "," +
                                      r(major) + ")");
        planes.push_back(text.add("PLANE(''," + r(placement) + ")"));
        const Id ellipse = text.add("ELLIPSE(''," + r(placement) + "," + number(radius / std::cos(tilt)) + "," +
                                    number(radius) + ")");
        const Id vertex = text.vertex(radius, 0, height - radius * std::tan(tilt));
        ellipses.push_back(text.edge(vertex, vertex, ellipse));
        vertices.push_back(vertex);
    }
    for (int k = 0; k < bands; ++k) {
        const Id up = text.add("VECTOR(''," + r(z) + ",5.)");
        const Id line = text.add("LINE(''," + r(text.point(radius, 0, 5.0 * k - radius * std::tan(tilt))) + "," +
                                 r(up) + ")");
        const Id seam = text.edge(vertices[k], vertices[k + 1], line);
        face(text.loop({text.oriented(ellipses[k]), text.oriented(seam), text.oriented(ellipses[k + 1], false),
                        text.oriented(seam, false)}),
             cylinder);
    }
    face(text.loop({text.oriented(ellipses.front(), false)}), planes.front());
    face(text.loop({text.oriented(ellipses.back())}), planes.back());
    if (solid)
        text.add("MANIFOLD_SOLID_BREP('',#" + std::to_string(text.add("CLOSED_SHELL('',(" + faces + "))").value) + ")");
    return "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n" + text.data() + "ENDSEC;\nEND-ISO-10303-21;\n";
}

}  // namespace vorel::exchange::step::bench
