#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorel::exchange::step::part21::testing {

// The hand-written STEP texts held in tests/data/step.
inline std::vector<std::string> step_corpus() {
    std::vector<std::string> texts;
    // faces.step stays last: the face planner's test reads it from there.
    for (const char* name :
         {"block.step", "inch_spline.step", "curves_surfaces.step", "solids.step", "logical_flags.step",
          "void_conventions.step", "shared_edge_loop.step", "off_curve_vertex.step", "torus_equator.step",
          "cylinder_two_circles.step", "spline_half_cylinder.step", "cylinder_void.step", "faces.step"}) {
        std::ifstream file(std::string(VOREL_TEST_DATA) + "/step/" + name, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return texts;
}

}  // namespace vorel::exchange::step::part21::testing
