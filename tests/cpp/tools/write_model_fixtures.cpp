// Writes the models that the Python tests load with Model.deserialize, from
// the C++ fixture library, into the directory given as the one argument:
//   vorel_write_model_fixtures tests/data/models
// Each file is one compact model document; tests/data/models/README.md
// says what each holds.
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "geometry/dim3/frame.h"
#include "model/model_json.h"
#include "model/views/registered_shapes.h"
#include "model/views/view_fixtures.h"
#include "modeling/profiles.h"
#include "modeling/solids.h"
#include "support/check.h"

namespace {

using namespace vorel;
namespace fixtures = model::views::fixtures;
using topology::Dart;

bool write(const std::string& directory, const std::string& name, const model::Model& model) {
    const auto text = model::serialize_model(model);
    if (!text) {
        std::cerr << name << ": " << text.error().display() << "\n";
        return false;
    }
    std::ofstream out(directory + "/" + name + ".json");
    out << *text << "\n";
    return static_cast<bool>(out);
}

// The unit block shell with a solid on it.
model::Model block_solid() {
    fixtures::BlockShell block = fixtures::block_shell();
    static_cast<void>(block.model.edit_solids().insert({{}, Dart{0}, std::nullopt}));
    return std::move(block.model);
}

// A segment from (0, 0, 0) to (1, 0.5, 0) with a profile on it.
model::Model segment_profile() {
    fixtures::Segment segment = fixtures::segment({0, 0, 0}, {1, 0.5, 0});
    static_cast<void>(segment.model.edit_profiles().insert({Dart{0}, {}}));
    return std::move(segment.model);
}

// A segment whose start corner carries a second vertex record, which the
// derived index does not hold: its handle never validates.
model::Model shadowed_vertex() {
    fixtures::Segment segment = fixtures::segment({0, 0, 0}, {1, 0, 0});
    static_cast<void>(segment.model.edit_vertices().insert({Dart{0}, {2, 0, 0}, {}}));
    return std::move(segment.model);
}

// The unit square face with a profile on its loop and a sheet on it.
model::Model square_sheet() {
    model::Model model = fixtures::planar_unit_square().model;
    static_cast<void>(model.edit_profiles().insert({Dart{0}, {}}));
    static_cast<void>(model.edit_sheets().insert({Dart{0}, {}}));
    return model;
}

// The circle edge without vertices with a profile on it.
model::Model vertexless_circle_profile() {
    model::Model model = fixtures::vertexless_circle(1.0).model;
    static_cast<void>(model.edit_profiles().insert({Dart{0}, {}}));
    return model;
}

// A second record, copied from the first, of every kind in `store`: the
// derived indexes keep the first on its cell, so the copy's handle never
// validates.
template <class Store>
void shadow_first(Store& store) {
    VOREL_CHECK(!store.empty(), "fixture store should hold a record");
    const auto first = (*store.begin()).second;
    static_cast<void>(store.insert(first));
}

// The registered block with a shadowing second vertex, edge, profile,
// sheet and solid record (the reader refuses a face record without a region).
model::Model shadowed_cells() {
    model::Model model = model::fixtures::registered_model(model::fixtures::block(),
                                                           model::fixtures::Registration::Solids);
    shadow_first(model.edit_vertices());
    shadow_first(model.edit_edges());
    shadow_first(model.edit_profiles());
    shadow_first(model.edit_sheets());
    shadow_first(model.edit_solids());
    return model;
}

// A primitive solid's model; a refused primitive is an empty model, which
// the tests that load it notice.
template <class Made>
model::Model primitive(Made made) {
    if (!made) return model::Model();
    return std::move(made->model);
}

// The polyline through `points`, closed when the last point is the first.
model::Model polyline(std::initializer_list<geometry::Point3> points) {
    const std::vector<geometry::Point3> corners(points);
    return primitive(modeling::polyline_with(corners));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vorel_write_model_fixtures <directory>\n";
        return EXIT_FAILURE;
    }
    const std::string directory = argv[1];
    bool ok = write(directory, "empty", model::Model());
    ok = write(directory, "block_solid", block_solid()) && ok;
    ok = write(directory, "unit_square", fixtures::planar_unit_square().model) && ok;
    ok = write(directory, "rectangle_with_hole", fixtures::rectangle_with_hole().model) && ok;
    ok = write(directory, "segment_profile", segment_profile()) && ok;
    ok = write(directory, "shadowed_vertex", shadowed_vertex()) && ok;
    ok = write(directory, "vertexless_circle", fixtures::vertexless_circle(1.0).model) && ok;
    ok = write(directory, "registered_block",
               model::fixtures::registered_model(model::fixtures::block(), model::fixtures::Registration::Solids)) &&
         ok;
    ok = write(directory, "tetrahedron_map", fixtures::model_of(model::fixtures::tetrahedron())) && ok;
    ok = write(directory, "line_edge", fixtures::segment({0, 0, 0}, {1, 0, 0}).model) && ok;
    const auto centred = geometry::dim3::Frame::from_xz({1, 2, 3}, {1, 0, 0}, {0, 0, 1});
    ok = write(directory, "sphere_solid", primitive(modeling::sphere_at_with(centred, 2.0))) && ok;
    ok = write(directory, "cylinder_solid",
               primitive(modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), 1.0, 3.0))) &&
         ok;
    const geometry::dim3::Frame xyz = geometry::dim3::Frame::xyz();
    ok = write(directory, "block_1x2x3", primitive(modeling::block_at_with(xyz, 1, 2, 3))) && ok;
    ok = write(directory, "cylinder_r1_h2", primitive(modeling::cylinder_at_with(xyz, 1, 2))) && ok;
    ok = write(directory, "open_polyline", polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}})) && ok;
    ok = write(directory, "closed_polyline", polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}})) && ok;
    ok = write(directory, "square_sheet", square_sheet()) && ok;
    ok = write(directory, "vertexless_circle_profile", vertexless_circle_profile()) && ok;
    ok = write(directory, "shadowed_cells", shadowed_cells()) && ok;
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
