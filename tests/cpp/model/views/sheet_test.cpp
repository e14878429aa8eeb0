/*
 * Exercises sheet and solid views over small shells: a tetrahedron, a block, a lone triangle, and
 * two tetrahedra where one is the void of the other. A view takes a model, a record's key and a
 * dart, and the dart decides which way the listed faces run. Fixtures register vertices, edges and
 * faces first, then add the sheet and solid records that the views look up. Solid views build on
 * sheets: their shells are compared with sheet views made by hand, and their faces with those
 * sheets' faces in order.
 */
#include "model/views/sheet.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"
#include "model/views/closeable.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/profile.h"
#include "model/views/registered_shapes.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "model/views/view_fixtures.h"
#include "support/check.h"

namespace vorel::model::views {
namespace {

using fixtures::model_of;
using geometry::dim3::fixtures::failure_text;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::Dim;
using topology::SolidAttr;

// Checked at compile time, so a change in which views satisfy the concept stops the build instead
// of failing a test.
static_assert(Closeable<Sheet>);
static_assert(Closeable<Profile>);
static_assert(!Closeable<Face>);

// The dart at which a face view runs: its seed, or the seed's alpha_0
// partner when the view is reversed.
Dart running_dart(const Face& face) {
    const Dart seed = face.model().faces().get(face.key())->seed();
    return face.is_reversed() ? face.model().topology().alpha(Dim::Zero, seed) : seed;
}

template <class View, class KeyOf>
std::set<decltype(std::declval<KeyOf>()(std::declval<const View&>()))> keys_of(const std::vector<View>& views,
                                                                               KeyOf key_of) {
    // The call to front() sits inside decltype and is never evaluated, so an empty list is fine.
    // The set drops duplicates, which is why callers check the list's size separately.
    std::set<decltype(key_of(views.front()))> keys;
    for (const auto& view : views) keys.insert(key_of(view));
    return keys;
}

// A registered tetrahedron shell: four faces, six edges, four vertices.
class ClosedSheetTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the model must stay first: the
    // two below it write their records into it.
    Model model = model_of(model::fixtures::tetrahedron());
    fixtures::Registered keys = fixtures::register_every_cell(model);
    topology::SheetKey sheet_key = model.edit_sheets().insert({Dart{0}, {}});
};

TEST_F(ClosedSheetTest, ListsEveryCellOnceAndIsClosed) {
    const Sheet sheet(model, sheet_key, Dart{0});
    const auto faces = sheet.faces();
    const auto edges = sheet.edges();
    const auto vertices = sheet.vertices();
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(edges.size(), 6u);
    EXPECT_EQ(vertices.size(), 4u);
    const auto face_key = [](const Face& face) { return face.key(); };
    const auto edge_key = [](const Edge& edge) { return edge.core().key(); };
    const auto vertex_key = [](const Vertex& vertex) { return vertex.key(); };
    // Equal key sets alone would let a cell be listed twice. Together with the sizes above they
    // show that each cell comes exactly once.
    EXPECT_EQ(keys_of(faces, face_key), std::set(keys.faces.begin(), keys.faces.end()));
    EXPECT_EQ(keys_of(edges, edge_key), std::set(keys.edges.begin(), keys.edges.end()));
    EXPECT_EQ(keys_of(vertices, vertex_key), std::set(keys.vertices.begin(), keys.vertices.end()));
    EXPECT_TRUE(sheet.is_closed());
    // The counts are vertices, edges, faces and connected pieces, in that order.
    expect_valid_with_cells(model.topology(), {4, 6, 4, 1});
}

TEST_F(ClosedSheetTest, FacesRunAlikeWithTheSheetDart) {
    for (Dart start : {Dart{0}, Dart{1}, Dart{13}}) {
        SCOPED_TRACE(start.debug());
        const Sheet sheet(model, sheet_key, start);
        for (const auto& face : sheet.faces()) {
            // The expected false means no reversal between the sheet's dart and the dart at which
            // the face runs. It has to hold from any of the three starts, not just from the
            // sheet's seed, dart 0.
            EXPECT_EQ(model.cell_orientation_from_seed(start, running_dart(face), Dim::Three), false);
        }
    }
}

TEST_F(ClosedSheetTest, OppositeDartListsTheSameFacesReversed) {
    const auto forward = Sheet(model, sheet_key, Dart{0}).faces();
    const auto backward = Sheet(model, sheet_key, model.topology().alpha(Dim::Zero, Dart{0})).faces();
    // The shell's darts come in another order from the other dart, so the
    // faces are compared as sets.
    std::set<std::pair<topology::FaceKey, bool>> expected;
    std::set<std::pair<topology::FaceKey, bool>> found;
    // The flag is flipped on this side only: a face listed forward as not reversed must come back
    // from the opposite dart as reversed.
    for (const auto& face : forward) expected.emplace(face.key(), !face.is_reversed());
    for (const auto& face : backward) found.emplace(face.key(), face.is_reversed());
    // Rules out a match between two empty sets.
    ASSERT_EQ(forward.size(), 4u);
    EXPECT_EQ(found, expected);
    // Both orientations occur among the tetrahedron's faces from one dart,
    // since each face's seed is its smallest dart, not an outward one.
    std::set<bool> flags;
    for (const auto& face : forward) flags.insert(face.is_reversed());
    EXPECT_EQ(flags.size(), 2u);
}

TEST_F(ClosedSheetTest, EdgesKeepTheDartOfTheirFirstFace) {
    const Sheet sheet(model, sheet_key, Dart{0});
    const auto faces = sheet.faces();
    const auto first_face_edges = faces.front().edges();
    const auto edges = sheet.edges();
    // The first face contributes its three edges first, as it reads them.
    ASSERT_GE(first_face_edges.size(), 3u);
    // An edge of the closed shell lies on two faces, so either could supply its view. Comparing
    // whole views rather than keys pins it to the one read from the first face.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(edges[i], first_face_edges[i]);
}

TEST(Sheet, BlockShellListsItsFacesOutwardOrAllInward) {
    const auto block = fixtures::block_shell(1.0, 2.0, 3.0);
    const std::set<topology::FaceKey> all_faces(block.faces.begin(), block.faces.end());
    struct Row {
        const char* name;
        Dart dart;
        bool reversed;
    };
    // Dart 1 is alpha_0 of the sheet's dart: the same shell inside out.
    for (const Row& row : {Row{"outward", Dart{0}, false}, Row{"inward", Dart{1}, true}}) {
        SCOPED_TRACE(row.name);
        const Sheet sheet(block.model, block.sheet, row.dart);
        const auto faces = sheet.faces();
        ASSERT_EQ(faces.size(), 6u);
        EXPECT_EQ(keys_of(faces, [](const Face& face) { return face.key(); }), all_faces);
        for (const auto& face : faces) {
            EXPECT_EQ(face.is_reversed(), row.reversed);
            // Each plane's normal points out of the block, so the boundary
            // runs counter-clockwise in its chart exactly when read outward.
            const auto area = face.boundary_signed_area();
            ASSERT_TRUE(area.has_value());
            // For the outward row the area must be positive. For the inward row the right side is
            // false, so a positive area fails.
            EXPECT_EQ(*area > 0.0, !row.reversed);
        }
        EXPECT_EQ(keys_of(sheet.edges(), [](const Edge& edge) { return edge.core().key(); }).size(), 12u);
        // Six faces with four edges each give 24 uses, and every edge is shared by two faces,
        // leaving 12. The key count above and this list size together exclude repeats. Likewise,
        // three faces meet at each corner, so 24 / 3 = 8 vertices.
        EXPECT_EQ(sheet.edges().size(), 12u);
        EXPECT_EQ(sheet.vertices().size(), 8u);
        EXPECT_TRUE(sheet.is_closed());
    }
    expect_valid_with_cells(block.model.topology(), {8, 12, 6, 1});
}

TEST(Sheet, OneOpenFaceIsNotClosed) {
    Model model = model_of(topology::fixtures::triangle());
    const auto keys = fixtures::register_every_cell(model);
    const auto sheet_key = model.edit_sheets().insert({Dart{0}, {}});
    const Sheet sheet(model, sheet_key, Dart{0});
    const auto faces = sheet.faces();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].key(), keys.faces[0]);
    EXPECT_FALSE(faces[0].is_reversed());
    EXPECT_EQ(sheet.edges().size(), 3u);
    EXPECT_EQ(sheet.vertices().size(), 3u);
    // With a single face, no edge has a second face across it, unlike in the tetrahedron and the
    // block.
    EXPECT_FALSE(sheet.is_closed());
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

// A tetrahedron (darts 0-23) and a second one (24-47) as its void.
class SolidTest : public ::testing::Test {
protected:
    Model model = model_of(two_tetrahedra());
    fixtures::Registered keys = fixtures::register_every_cell(model);
    topology::SheetKey outer = model.edit_sheets().insert({Dart{0}, {}});
    topology::SheetKey inner = model.edit_sheets().insert({Dart{24}, {}});

    // Static because it runs while the fixture's first member is being initialised, when no other
    // member exists yet.
    static topology::GMap two_tetrahedra() {
        auto map = model::fixtures::tetrahedron();
        const auto second = model::fixtures::tetrahedron();
        // Must be read before darts are added: it is 24 here, and would be 48 after the loop
        // below.
        const std::size_t offset = map.dart_count();
        // All darts are added before any is linked, since a link may point to a dart with a higher
        // number.
        for (std::size_t i = 0; i < second.dart_count(); ++i) map.add_dart();
        for (std::size_t i = 0; i < second.dart_count(); ++i) {
            for (Dim dim : {Dim::Zero, Dim::One, Dim::Two}) {
                const Dart other = second.alpha(dim, Dart{i});
                // Each pair is seen from both ends but linked once, from the lower dart. If darts
                // 0 and 1 are partners, i = 0 links 24 with 25 and i = 1 is skipped, as is a dart
                // that is its own partner. Nothing links across the offset, so the two shells stay
                // separate pieces.
                if (other.value > i) map.link(dim, Dart{offset + i}, Dart{offset + other.value});
            }
        }
        return map;
    }

    Solid add_solid(Dart outer_dart, std::optional<std::vector<Dart>> inner_darts) {
        const auto key = model.edit_solids().insert(SolidAttr{{}, outer_dart, std::move(inner_darts)});
        return Solid(model, key, outer_dart);
    }
};

// A missing list and an empty list are told apart: the first yields no value from inner_shells(),
// the second a value holding zero shells. Both give just the outer shell from shells().
TEST_F(SolidTest, InnerShellsFollowTheRecord) {
    struct Row {
        const char* name;
        std::optional<std::vector<Dart>> inner_darts;
        std::optional<std::vector<topology::SheetKey>> inner_keys;
    };
    const std::vector<Row> rows{
        {"no list", std::nullopt, std::nullopt},
        {"empty list", std::vector<Dart>{}, std::vector<topology::SheetKey>{}},
        {"one void", std::vector<Dart>{Dart{30}}, std::vector<topology::SheetKey>{inner}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Darts 5 and 30 are deliberately not the sheets' seeds, 0 and 24. The expected sheets
        // below carry the solid record's darts, so a view that fell back on the seeds would fail.
        const Solid solid = add_solid(Dart{5}, row.inner_darts);
        const auto inner_shells = solid.inner_shells();
        ASSERT_EQ(inner_shells.has_value(), row.inner_keys.has_value());
        const auto shells = solid.shells();
        ASSERT_EQ(shells.size(), 1 + (row.inner_keys ? row.inner_keys->size() : 0));
        EXPECT_EQ(shells[0], Sheet(model, outer, Dart{5}));
        // Without a list there is nothing to dereference below.
        if (!row.inner_keys) continue;
        ASSERT_EQ(inner_shells->size(), row.inner_keys->size());
        for (std::size_t i = 0; i < inner_shells->size(); ++i) {
            EXPECT_EQ((*inner_shells)[i], Sheet(model, (*row.inner_keys)[i], (*row.inner_darts)[i]));
            EXPECT_EQ(shells[i + 1], (*inner_shells)[i]);
        }
    }
    expect_valid_with_cells(model.topology(), {8, 12, 8, 2});
}

TEST_F(SolidTest, CellsOfAVoidFollowTheOuterShell) {
    const Solid solid = add_solid(Dart{0}, std::vector<Dart>{Dart{24}});
    const auto faces = solid.faces();
    ASSERT_EQ(faces.size(), 8u);
    const auto outer_faces = Sheet(model, outer, Dart{0}).faces();
    const auto inner_faces = Sheet(model, inner, Dart{24}).faces();
    // Positions 0 to 3 hold the outer shell's faces and 4 to 7 the void's, each group in its own
    // sheet's order. The shells share no cells, so edges add up to 6 + 6 and vertices to 4 + 4.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(faces[i], outer_faces[i]);
        EXPECT_EQ(faces[i + 4], inner_faces[i]);
    }
    EXPECT_EQ(solid.edges().size(), 12u);
    EXPECT_EQ(solid.vertices().size(), 8u);
    expect_valid_with_cells(model.topology(), {8, 12, 8, 2});
}

// One solid view is kept while its records are removed from the inside out, and each failure shows
// what is looked up first. With both sheets gone, shells() reports the outer one; once the solid's
// own record is gone, that is reported before any sheet. Removing in another order would hide the
// earlier messages.
TEST_F(SolidTest, BrokenRecordsAreInternalFailures) {
    const Solid no_sheet = add_solid(Dart{0}, std::vector<Dart>{Dart{24}});
    (void)model.edit_sheets().remove(inner);
    EXPECT_EQ(failure_text([&] { return no_sheet.inner_shells(); }), "solid inner shell must have a sheet");
    (void)model.edit_sheets().remove(outer);
    EXPECT_EQ(failure_text([&] { return no_sheet.shells(); }), "solid outer shell must have a sheet");
    (void)model.edit_solids().remove(no_sheet.key());
    EXPECT_EQ(failure_text([&] { return no_sheet.shells(); }), "solid key should be in map");
    EXPECT_EQ(failure_text([&] { return no_sheet.inner_shells(); }), "solid key should be in map");
    // Removing sheet and solid records leaves the darts alone, so both tetrahedra still count in
    // full.
    expect_valid_with_cells(model.topology(), {8, 12, 8, 2});
}

}  // namespace
}  // namespace vorel::model::views
