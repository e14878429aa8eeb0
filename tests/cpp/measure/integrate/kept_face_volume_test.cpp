// A face's share of a signed volume is kept with what the face read and
// used again only while the face reads alike. Each test compares the
// volume a model gives, with its kept shares, bit for bit with that of a
// copy that has kept none.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "measure/integrate/face_integrals.h"
#include "measure/measure_fixtures.h"
#include "model/edit/model_edit.h"
#include "model/views/cell_lookup.h"
#include "model/views/face.h"
#include "model/views/face_measure_reads.h"
#include "topology/gmap_fixtures.h"

namespace vorel::measure::integrate {
namespace {

using geometry::Point3;
using model::Model;
using model::views::Face;
using model::views::FaceMeasureReads;
using topology::Dart;
using topology::FaceKey;

// The faces of `keys` as views; those listed in `reversed` turned.
std::vector<Face> views_of(const Model& model, const std::vector<FaceKey>& keys,
                           const std::vector<std::size_t>& reversed = {}) {
    std::vector<Face> faces;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        faces.emplace_back(model, keys[i], std::ranges::find(reversed, i) != reversed.end());
    }
    return faces;
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The signed volume over the views `reversed` turns, in `model` and in a
// copy without derived data, which must agree bit for bit.
double volume_kept_and_fresh(const Model& model, const std::vector<FaceKey>& keys,
                             const std::vector<std::size_t>& reversed) {
    const auto kept = signed_volume_of(views_of(model, keys, reversed));
    const Model copy = model.clone();
    const auto fresh = signed_volume_of(views_of(copy, keys, reversed));
    EXPECT_TRUE(kept.has_value() && fresh.has_value());
    if (!kept || !fresh) return 0.0;
    EXPECT_EQ(bits(*kept), bits(*fresh)) << *kept << " kept, " << *fresh << " fresh";
    return *fresh;
}

// An edit of a measured unit box, whether it changes the box's volume, and
// the views measured after it.
struct EditCase {
    const char* name;
    std::function<void(Model&, const fixtures::Shell&)> edit;
    bool changes_volume;
    std::vector<std::size_t> reversed;
};

// The plane of a box face moved by `by` along its normal.
void shift_face_plane(Model& model, FaceKey key, double by) {
    auto& surface = model.edit_faces().get(key)->surface;
    const auto& plane = *surface.get_if<geometry::dim3::Plane>();
    const auto frame = plane.frame;
    surface = geometry::dim3::Plane{
        geometry::dim3::Frame::from_xz(frame.origin + by * frame.z_dir, frame.x_dir, frame.z_dir)};
}

TEST(KeptFaceVolumes, AnEditIsSeenBeforeAKeptShareIsUsed) {
    // Face 1 is x = 1, face 5 is z = 1 (see `box_faces`).
    const std::vector<EditCase> rows{
        {"nothing", [](Model&, const fixtures::Shell&) {}, false, {}},
        {"the plane of x = 1 moved out",
         [](Model& model, const fixtures::Shell& shell) { shift_face_plane(model, shell.faces[1], 0.5); },
         true,
         {}},
        {"the plane of z = 1 moved out, which only moves the reference",
         [](Model& model, const fixtures::Shell& shell) { shift_face_plane(model, shell.faces[5], 0.5); },
         false,
         {}},
        {"the pcurve of the second side of x = 1 moved across",
         [](Model& model, const fixtures::Shell& shell) {
             const Dart second{shell.seeds[1].value + 2};
             auto& pcurve = model.edit_faces().get(shell.faces[1])->pcurves.at(second);
             const auto line = *pcurve.curve.get_if<geometry::dim2::Line2>();
             pcurve.curve = geometry::dim2::Line2{line.origin + geometry::Vector2{0.5, 0.0}, line.direction,
                                                  line.scale};
         },
         true,
         {}},
        {"x = 1 seen the other way", [](Model&, const fixtures::Shell&) {}, true, {1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto cube = fixtures::box(0.0, 1.0);
        const double before = volume_kept_and_fresh(cube.model, cube.shell.faces, {});
        row.edit(cube.model, cube.shell);
        const double after = volume_kept_and_fresh(cube.model, cube.shell.faces, row.reversed);
        EXPECT_EQ(bits(after) != bits(before), row.changes_volume) << before << " before, " << after << " after";
    }
}

TEST(KeptFaceVolumes, ReadsSeeTheEdgesAndVerticesOfTheLoops) {
    auto cube = fixtures::box(0.0, 1.0);
    Model& model = cube.model;
    const Face top(model, cube.shell.faces[5], false);
    const Face bottom(model, cube.shell.faces[4], false);
    const auto top_reads = FaceMeasureReads::of(top);
    const auto bottom_reads = FaceMeasureReads::of(bottom);
    EXPECT_TRUE(top_reads.alike(top));
    EXPECT_FALSE(top_reads.alike(top.reversed()));
    EXPECT_FALSE(top_reads.alike(bottom));

    // Corner 7 (1, 1, 1) is on the top only; the x = 1 face's first edge,
    // from corner 1 to 3, is on the bottom only.
    for (auto [key, vertex] : model.edit_vertices()) {
        if (vertex.point == Point3{1, 1, 1}) vertex.point = {1.5, 1.5, 1.5};
    }
    EXPECT_FALSE(top_reads.alike(top));
    EXPECT_TRUE(bottom_reads.alike(bottom));

    const auto edge = model::views::edge_at(model, cube.shell.seeds[1]);
    ASSERT_TRUE(edge.has_value());
    auto& curve = model.edit_edges().get(*edge)->curve;
    curve = geometry::dim3::Line{{Point3{1, 0, 0}, geometry::Vector3{0, 1, 0}.normalized()}, 2.0};
    EXPECT_FALSE(bottom_reads.alike(bottom));
    topology::fixtures::expect_valid_with_cells(model.topology(), {8, 12, 6, 1});
}

TEST(KeptFaceVolumes, KeptSharesFollowARenumberingOfTheMap) {
    Model model;
    for (int i = 0; i < 4; ++i) (void)model.edit_topology().add_dart();
    const auto shell = fixtures::add_shell(model, fixtures::box_corners(0.0, 1.0), fixtures::box_faces());
    const double before = volume_kept_and_fresh(model, shell.faces, {});
    {
        model::edit::ModelEdit edit(model);
        const std::vector<Dart> lone{Dart{0}, Dart{1}, Dart{2}, Dart{3}};
        static_cast<void>(edit.remove_isolated_darts(lone));
    }
    ASSERT_EQ(model.faces().get(shell.faces[0])->seed(), Dart{shell.seeds[0].value - 4});
    for (const FaceKey key : shell.faces) {
        const auto kept = model.realization_cache().face_volumes.find(key, false);
        ASSERT_NE(kept, nullptr) << key.debug();
        EXPECT_TRUE(kept->reads.alike(Face(model, key, false))) << key.debug();
    }
    EXPECT_EQ(bits(volume_kept_and_fresh(model, shell.faces, {})), bits(before));
    topology::fixtures::expect_valid_with_cells(model.topology(), {8, 12, 6, 1});
}

}  // namespace
}  // namespace vorel::measure::integrate
