/*
 * Checks that a solid's shells are closed, that neighbouring faces agree in sense, and that the
 * signed volume fits the shell's role: positive for the outer shell, negative for a void. Box
 * fixtures with chosen faces reversed supply the cases, and the tests compare whole error values,
 * so the named solid, dart and face count too. Shells are examined one at a time, the outer one
 * first. Two faster paths, one reusing volumes already measured and one for new solids, must give
 * the same result as the plain check.
 */
#include "measure/shell_orientation.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "measure/integrate/face_integrals.h"
#include "measure/measure_fixtures.h"
#include "model/edit/transaction_fixtures.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/sheet.h"
#include "topology/gmap_fixtures.h"

namespace vorel::measure {
namespace {

using fixtures::add_shell;
using fixtures::box_corners;
using fixtures::box_faces;
using fixtures::BoxSolid;
using fixtures::Shell;
using model::SolidValidationError;
using model::fixtures::failure_text;
using topology::Dart;
using topology::SolidAttr;
using topology::fixtures::expect_valid_with_cells;
using Kind = SolidValidationError::Kind;

// Passed as the second argument of BoxSolid, this reverses all six faces of the void, which is the
// sound state: they then point into the cavity, away from the material.
const std::vector<std::size_t> all_faces{0, 1, 2, 3, 4, 5};

// The first face of the sheet of `dart`, in its face order, that is face
// `reversed` of `shell` or one of the four box faces beside it (every face
// but the opposite one: 0-1, 2-3 and 4-5 face each other).
topology::FaceKey first_touching(const model::Model& model, const Shell& shell, Dart dart, std::size_t reversed) {
    // Flipping the lowest bit gives the partner in each pair, for instance 4 to 5 and 1 to 0. A
    // reversed face disagrees with its neighbours across its four edges, so the opposite face,
    // sharing no edge with it, is the only one without a conflict.
    const auto opposite = shell.faces[reversed ^ 1u];
    for (const auto& face : model::views::Sheet(model, *model.sheet_key(dart), dart).faces()) {
        if (face.key() != opposite) return face.key();
    }
    return {};
}

TEST(SolidOrientation, ConsistentSolidsPass) {
    const BoxSolid plain({});
    EXPECT_TRUE(validate_solid_orientation(plain.model, plain.solid).has_value());
    EXPECT_TRUE(model::validate_solid_manifold(plain.model, plain.solid).has_value());
    const BoxSolid with_void({}, all_faces);
    EXPECT_TRUE(validate_solid_orientation(with_void.model, with_void.solid).has_value());
    // The counts are vertices, edges, faces and shells: a box has 8, 12, 6 and 1, and the void
    // doubles each.
    expect_valid_with_cells(with_void.model.topology(), {16, 24, 12, 2});
    // The side's seam is a cut it owns: its sense is read across it.
    auto cylinder = fixtures::cylinder_solid(1.0, 2.0);
    // The attribute holds a dart of the outer shell and, optionally, one dart per void; here there
    // is no void.
    const auto solid = cylinder.model.edit_solids().insert(SolidAttr{{}, Dart{0}, std::nullopt});
    EXPECT_TRUE(validate_solid_orientation(cylinder.model, solid).has_value());
    // The same sound shell is refused once it is said to be a void, because its volume is
    // positive.
    EXPECT_EQ(validate_shell_orientation(cylinder.model, solid, Dart{0}, true).error().kind,
              Kind::InconsistentOrientation);
    expect_valid_with_cells(cylinder.model.topology(), {2, 3, 3, 1});
}

TEST(SolidOrientation, FirstFailureOfEachShell) {
    struct Row {
        const char* name;
        BoxSolid solid;
        bool inner;
        // The expected kind and, for the face kinds, the face (from the
        // shell checked) it names.
        Kind kind;
        std::size_t reversed_face;
    };
    std::vector<Row> rows;
    rows.push_back({"outer face 0 reversed", BoxSolid({0}), false, Kind::InconsistentOrientation, 0});
    // Face 0 comes first but stands opposite the reversed face.
    rows.push_back({"outer face 1 reversed", BoxSolid({1}, all_faces), false, Kind::InconsistentOrientation, 1});
    // Leaving face 1 out of the reversed list makes it the wrong one, since a void is sound only
    // with all six faces reversed.
    rows.push_back({"void face 1 reversed", BoxSolid({}, std::vector<std::size_t>{0, 2, 3, 4, 5}), true,
                    Kind::InconsistentOrientation, 1});
    rows.push_back({"void face 4 reversed", BoxSolid({}, std::vector<std::size_t>{0, 1, 2, 3, 5}), true,
                    Kind::InconsistentOrientation, 4});
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& shell = row.inner ? *row.solid.inner : row.solid.outer;
        const auto result = validate_solid_orientation(row.solid.model, row.solid.solid);
        ASSERT_FALSE(result.has_value());
        // The dart is the one the shell is entered by, not one on the offending edge. The face is
        // the first in the sheet's order that conflicts with a neighbour, which may be a neighbour
        // of the reversed face and not that face itself.
        EXPECT_EQ(result.error(),
                  (SolidValidationError{row.kind,
                                        {},
                                        row.solid.solid,
                                        shell.seeds[0],
                                        first_touching(row.solid.model, shell, shell.seeds[0], row.reversed_face)}));
        // The manifold check does not look at orientation.
        EXPECT_TRUE(model::validate_solid_manifold(row.solid.model, row.solid.solid).has_value());
        const std::size_t shells = row.solid.inner ? 2 : 1;
        expect_valid_with_cells(row.solid.model.topology(), {8 * shells, 12 * shells, 6 * shells, shells});
    }
}

TEST(ShellOrientation, VolumeSignMustMatchTheShellRole) {
    const BoxSolid outward({}, all_faces);
    const auto& model = outward.model;
    // A wrong volume sign is a property of the whole shell with no single face at fault, so the
    // error carries the first face in the sheet's order.
    const auto first_face = [&](const Shell& shell) {
        return model::views::Sheet(model, shell.sheet, shell.seeds[0]).faces().front().key();
    };
    const Dart outer = outward.outer.seeds[0];
    const Dart inner = outward.inner->seeds[0];
    EXPECT_TRUE(validate_shell_orientation(model, outward.solid, outer, false).has_value());
    EXPECT_TRUE(validate_shell_orientation(model, outward.solid, inner, true).has_value());
    // A correct box passed as a void, and a void passed as an outer shell.
    EXPECT_EQ(validate_shell_orientation(model, outward.solid, outer, true).error(),
              (SolidValidationError{Kind::InconsistentOrientation,
                                    {},
                                    outward.solid,
                                    outer,
                                    first_face(outward.outer)}));
    EXPECT_EQ(validate_shell_orientation(model, outward.solid, inner, false).error(),
              (SolidValidationError{Kind::InconsistentOrientation,
                                    {},
                                    outward.solid,
                                    inner,
                                    first_face(*outward.inner)}));
    // A void whose faces point outward fails only as the void.
    const BoxSolid wrong_void({}, std::vector<std::size_t>{});
    const auto result = validate_solid_orientation(wrong_void.model, wrong_void.solid);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, Kind::InconsistentOrientation);
    EXPECT_EQ(result.error().dart, wrong_void.inner->seeds[0]);
}

TEST(ShellOrientation, FlatShellHasNoVolumeEitherWay) {
    model::Model model;
    // Two squares on the same four corners, wound in opposite senses, run along each shared edge
    // in opposite directions. The edge test therefore passes and the zero volume has to cause the
    // refusal, in either role.
    const auto pillow = add_shell(model, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {3, 2, 1, 0}});
    const auto solid = model.edit_solids().insert(SolidAttr{{}, pillow.seeds[0], std::nullopt});
    for (bool inner : {false, true}) {
        SCOPED_TRACE(inner);
        const auto result = validate_shell_orientation(model, solid, pillow.seeds[0], inner);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, Kind::InconsistentOrientation);
    }
    expect_valid_with_cells(model.topology(), {4, 4, 2, 1});
}

TEST(ShellOrientation, MeasuringErrorsNameTheirFace) {
    BoxSolid unreadable({});
    auto* record = unreadable.model.edit_faces().get(unreadable.outer.faces[2]);
    // Without its curve in parameter space this side of face 2 cannot be integrated. The error
    // names face 2 but still carries the shell's own dart, seed 0.
    record->pcurves.erase(unreadable.outer.seeds[2]);
    EXPECT_EQ(validate_solid_orientation(unreadable.model, unreadable.solid).error(),
              (SolidValidationError{Kind::ShellNotMeasurable,
                                    {},
                                    unreadable.solid,
                                    unreadable.outer.seeds[0],
                                    unreadable.outer.faces[2]}));
    // A volume beyond the floats names no face: the shell's first one.
    model::Model huge;
    // The volume would be about 1e450, while the largest double is about 1.8e308. Each face can be
    // read, so the failure belongs to the sum and not to one face.
    const auto shell = add_shell(huge, box_corners(0.0, 1e150), box_faces());
    const auto solid = huge.edit_solids().insert(SolidAttr{{}, shell.seeds[0], std::nullopt});
    const auto first = model::views::Sheet(huge, shell.sheet, shell.seeds[0]).faces().front().key();
    EXPECT_EQ(validate_solid_orientation(huge, solid).error(),
              (SolidValidationError{Kind::ShellNotMeasurable, {}, solid, shell.seeds[0], first}));
}

// Frees the first side of the void's first face along alpha_2.
void open_void(BoxSolid& solid) {
    auto& map = solid.model.edit_topology();
    const Dart seed = solid.inner->seeds[0];
    const Dart other = map.alpha(topology::Dim::Zero, seed);
    // A side consists of two darts joined by alpha_0. Both have to be freed, since a generalized
    // map requires the alpha_2 links of such a pair to match; freeing one would leave an invalid
    // map.
    map.unlink(topology::Dim::Two, seed);
    map.unlink(topology::Dim::Two, other);
}

TEST(ShellOrientation, OuterShellPassesEveryTestBeforeTheVoid) {
    BoxSolid both_bad({1}, all_faces);
    open_void(both_bad);
    // The outer shell fails a late test, orientation, and the void an early one, closedness.
    // Getting the outer error shows that all tests run on one shell before the next shell is
    // looked at, not one test over all shells.
    const auto result = validate_solid_orientation(both_bad.model, both_bad.solid);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, Kind::InconsistentOrientation);
    EXPECT_EQ(result.error().dart, both_bad.outer.seeds[0]);
    // Once the outer shell is sound the void is checked.
    BoxSolid open({}, all_faces);
    open_void(open);
    // The dart identifies the open shell, and the face stays empty because closedness is decided
    // before any face is examined for its sense.
    EXPECT_EQ(validate_solid_orientation(open.model, open.solid).error(),
              (SolidValidationError{Kind::ShellNotClosed, {}, open.solid, open.inner->seeds[0], {}}));
    // Opening one side splits its edge in two, so there are 25 edges instead of 24, while the
    // vertices stay joined through the other faces.
    expect_valid_with_cells(open.model.topology(), {16, 25, 12, 2});
}

TEST(ShellOrientation, ManifoldFailuresComeFirst) {
    BoxSolid open({});
    auto& map = open.model.edit_topology();
    const Dart seed = open.outer.seeds[4];
    map.unlink(topology::Dim::Two, seed);
    map.unlink(topology::Dim::Two, map.alpha(topology::Dim::Zero, seed));
    // The gap is at seed 4, yet the error carries seed 0, the dart by which the solid refers to
    // this shell.
    EXPECT_EQ(validate_solid_orientation(open.model, open.solid).error(),
              (SolidValidationError{Kind::ShellNotClosed, {}, open.solid, open.outer.seeds[0], {}}));
    expect_valid_with_cells(open.model.topology(), {8, 13, 6, 1});
    const BoxSolid stale({});
    // The index still points at an occupied slot and only the version differs, so a lookup by
    // index alone would wrongly find the solid.
    const topology::SolidKey gone{stale.solid.index, stale.solid.version + 1};
    EXPECT_EQ(validate_solid_orientation(stale.model, gone).error().kind, Kind::UnregisteredSolid);
}

TEST(ShellOrientation, ShellWithoutFacesIsEmpty) {
    BoxSolid empty({});
    // Only the face records go; the darts and their links stay, which is why the map below still
    // counts six faces. Emptiness is thus judged by registered faces, not by topology.
    for (const auto& key : empty.outer.faces) (void)empty.model.edit_faces().remove(key);
    EXPECT_EQ(validate_solid_orientation(empty.model, empty.solid).error(),
              (SolidValidationError{Kind::EmptyShell, {}, empty.solid, empty.outer.seeds[0], {}}));
    expect_valid_with_cells(empty.model.topology(), {8, 12, 6, 1});
}

TEST(ShellOrientation, UnregisteredCellsAreInternalFailures) {
    BoxSolid no_edge({});
    (void)no_edge.model.edit_edges().remove(no_edge.outer.edges[5]);
    // A missing record is a broken model and not a property of the solid, so it raises an internal
    // failure with a fixed text in place of a validation error.
    EXPECT_EQ(failure_text([&] { (void)validate_solid_orientation(no_edge.model, no_edge.solid); }),
              "a face's boundary dart names the edge it runs along");
    BoxSolid no_sheet({});
    (void)no_sheet.model.edit_sheets().remove(no_sheet.outer.sheet);
    // Called directly, the shell check relies on its caller having validated the shell and fails
    // with its own text. Through the solid check the same missing sheet is caught earlier, with
    // the other message.
    EXPECT_EQ(failure_text([&] {
                  (void)validate_shell_orientation(no_sheet.model, no_sheet.solid, no_sheet.outer.seeds[0], false);
              }),
              "validated shell");
    EXPECT_EQ(failure_text([&] { (void)validate_solid_orientation(no_sheet.model, no_sheet.solid); }),
              "solid shell must have a registered sheet");
}

// A shell as the orientation check reads it, with its volume.
MeasuredShell measured_of(const model::Model& model, const Shell& shell) {
    auto faces = integrate::shell_faces(model, shell.seeds[0]);
    // The volume is taken before the faces are moved into the result. A failed integration becomes
    // 0.0, a value that fits neither shell role.
    const auto volume = integrate::signed_volume_of(faces);
    return {shell.seeds[0], std::move(faces), volume.value_or(0.0)};
}

TEST(MeasuredShells, AgreeWithThePlainCheck) {
    struct Row {
        const char* name;
        BoxSolid solid;
    };
    std::vector<Row> rows;
    rows.push_back({"plain box", BoxSolid({})});
    rows.push_back({"box with a void", BoxSolid({}, all_faces)});
    rows.push_back({"outer face 0 reversed", BoxSolid({0})});
    rows.push_back({"void face 4 reversed", BoxSolid({}, std::vector<std::size_t>{0, 1, 2, 3, 5})});
    rows.push_back({"void facing outward", BoxSolid({}, std::vector<std::size_t>{})});
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& model = row.solid.model;
        std::vector<MeasuredShell> measured{measured_of(model, row.solid.outer)};
        if (row.solid.inner) measured.push_back(measured_of(model, *row.solid.inner));
        // Comparing the whole results covers the errors as well, so a supplied volume may change
        // neither the verdict nor the shell or face that is named.
        EXPECT_EQ(validate_manifold_solid_orientation(model, row.solid.solid, measured),
                  validate_manifold_solid_orientation(model, row.solid.solid));
        const std::size_t shells = row.solid.inner ? 2 : 1;
        expect_valid_with_cells(model.topology(), {8 * shells, 12 * shells, 6 * shells, shells});
    }
}

TEST(MeasuredShells, AVolumeCountsOnlyForTheFacesItWasMeasuredOver) {
    const BoxSolid box({}, all_faces);
    const auto& model = box.model;
    ASSERT_TRUE(validate_manifold_solid_orientation(model, box.solid).has_value());
    // A wrong volume for one face fewer, or for another shell's dart, is
    // not taken.
    auto fewer = measured_of(model, box.outer);
    fewer.faces.pop_back();
    fewer.volume = -1.0;
    auto elsewhere = measured_of(model, box.outer);
    elsewhere.dart = box.inner->seeds[0];
    elsewhere.volume = 1.0;
    EXPECT_TRUE(validate_manifold_solid_orientation(model, box.solid, std::vector{fewer, elsewhere}).has_value());
    // For the very faces measured it is taken as it stands.
    auto taken = measured_of(model, box.outer);
    // Dart and faces both match now, so the false -1 decides the outcome although the box itself
    // is sound. Whoever passes measured shells must supply volumes that are still current.
    taken.volume = -1.0;
    EXPECT_EQ(validate_manifold_solid_orientation(model, box.solid, std::vector{taken}).error(),
              (SolidValidationError{Kind::InconsistentOrientation,
                                    {},
                                    box.solid,
                                    box.outer.seeds[0],
                                    taken.faces.front().key()}));
    expect_valid_with_cells(model.topology(), {16, 24, 12, 2});
}

// The check of new solids reads the sign from low orders of the rule where
// they settle it: it must still refuse every wrongly oriented shell the
// plain check refuses, flat and curved ones included, and name the same
// shell and face.
TEST(NewSolidOrientation, AgreesWithThePlainCheck) {
    struct Row {
        const char* name;
        model::Model model;
        topology::SolidKey solid;
        bool valid;
    };
    std::vector<Row> rows;
    const auto box_row = [&rows](const char* name, BoxSolid box, bool valid) {
        const auto solid = box.solid;
        // The solid is referred to by key, so it can still be looked up after the model has moved
        // into the row.
        rows.push_back({name, std::move(box.model), solid, valid});
    };
    box_row("plain box", BoxSolid({}), true);
    box_row("box with a void", BoxSolid({}, all_faces), true);
    box_row("outer face 0 reversed", BoxSolid({0}), false);
    box_row("void face 4 reversed", BoxSolid({}, std::vector<std::size_t>{0, 1, 2, 3, 5}), false);
    box_row("void facing outward", BoxSolid({}, std::vector<std::size_t>{}), false);
    {
        // Every face consistent with its neighbours, the whole box inside out.
        BoxSolid inverted({}, all_faces);
        const Dart void_shell = inverted.inner->seeds[0];
        // This second solid record uses the void's dart as its outer shell. No edge disagrees, so
        // the negative volume alone has to get it refused.
        const auto solid = inverted.model.edit_solids().insert(SolidAttr{{}, void_shell, std::nullopt});
        rows.push_back({"void as the outer shell", std::move(inverted.model), solid, false});
    }
    {
        model::Model flat;
        const auto pillow = add_shell(flat, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {3, 2, 1, 0}});
        const auto solid = flat.edit_solids().insert(SolidAttr{{}, pillow.seeds[0], std::nullopt});
        rows.push_back({"flat shell", std::move(flat), solid, false});
    }
    {
        auto cylinder = fixtures::cylinder_solid(1.0, 2.0);
        const auto solid = cylinder.model.edit_solids().insert(SolidAttr{{}, Dart{0}, std::nullopt});
        rows.push_back({"cylinder", std::move(cylinder.model), solid, true});
    }
    {
        // The cylinder's outward shell taken as a void of itself too.
        auto cylinder = fixtures::cylinder_solid(1.0, 2.0);
        // One dart serves both roles. As the outer shell it passes with its positive volume, and
        // the same volume then fails it as a void, so no choice of sign could satisfy both.
        const auto solid = cylinder.model.edit_solids().insert(SolidAttr{{}, Dart{0}, std::vector<Dart>{Dart{0}}});
        rows.push_back({"cylinder as its own void", std::move(cylinder.model), solid, false});
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto fast = validate_new_manifold_solid_orientation(row.model, row.solid);
        // The expected verdict is stated separately from the comparison below, which would also
        // hold if both checks were wrong in the same way.
        EXPECT_EQ(fast.has_value(), row.valid);
        EXPECT_EQ(fast, validate_manifold_solid_orientation(row.model, row.solid));
        if (!fast) {
            EXPECT_EQ(fast.error().kind, Kind::InconsistentOrientation);
        }
    }
}

}  // namespace
}  // namespace vorel::measure
