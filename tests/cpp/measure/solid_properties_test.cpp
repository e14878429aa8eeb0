/*
 * Checks the volume, centroid and inertia measured on solids against closed forms, and the errors
 * returned for solids that cannot be measured. Both measure overloads end in
 * solid_volume_properties on a view of the solid, and most successful results go through
 * expect_properties, which scales its tolerances to the solid. Expected inertias are row-major 3 x
 * 3 matrices about the centroid in world axes, built by diagonal or turned. Later tests insert
 * shells by hand or break a face's data to reach each error. Many tests end by checking the map's
 * cell counts, so a fixture with the wrong topology cannot pass unnoticed.
 */
#include "measure/solid_properties.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "builders/edges/operations.h"
#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/profiles/profile_from_edges.h"
#include "builders/solids/face_extrusion.h"
#include "builders/transform.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/rigid.h"
#include "measure/measure_fixtures.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/unwrapped_face_domain.h"
#include "modeling/edges.h"
#include "modeling/solids.h"
#include "topology/gmap_fixtures.h"

namespace vorel::measure {
namespace {

using fixtures::BoxSolid;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using topology::fixtures::expect_valid_with_cells;

constexpr double pi = std::numbers::pi;
// Indices of the six faces of a box. Handed to the box fixtures they reverse every face of a
// shell, which turns a well-formed outer shell into one usable as a void, or into a wrongly turned
// outer shell.
const std::vector<std::size_t> all_faces{0, 1, 2, 3, 4, 5};

// The key must belong to the model, because the looked-up solid is dereferenced without a check.
// The view starts from the outer shell's seed dart as stored in the solid's attribute.
std::expected<MeasuredProperties, MeasureError> measure(const model::Model& model, topology::SolidKey key) {
    return solid_volume_properties(model, model::views::Solid(model, key, model.solids().get(key)->outer_shell));
}

std::expected<MeasuredProperties, MeasureError> measure(const modeling::SolidShape& shape) {
    return measure(shape.model, shape.key);
}

// Row-major, so the three moments land at indices 0, 4 and 8. It fits solids whose principal axes
// run along the world axes, or whose moments are equal about every axis.
std::array<double, 9> diagonal(double xx, double yy, double zz) { return {xx, 0, 0, 0, yy, 0, 0, 0, zz}; }

// R diag(d) R^T with the columns of R the frame's axes: a body's principal
// inertia seen in world coordinates.
std::array<double, 9> turned(const Frame& frame, const std::array<double, 3>& d) {
    // The axes are the columns of R, so component(axes[k], i) reads the entry in row i and column
    // k.
    const std::array<Vector3, 3> axes{frame.x_dir, frame.y_dir, frame.z_dir};
    const auto component = [](const Vector3& v, std::size_t i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    std::array<double, 9> inertia{};
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            for (std::size_t k = 0; k < 3; ++k) {
                // Each principal moment d[k] is spread over the matrix by the outer product of its
                // axis with itself. For a frame turned 0.5 rad about z and d = {6.5, 5, 2.5},
                // entry 0 is cos^2(0.5) * 6.5 + sin^2(0.5) * 5, about 6.155, and entry 1 is
                // cos(0.5) * sin(0.5) * 1.5, about 0.631.
                inertia[3 * i + j] += component(axes[k], i) * component(axes[k], j) * d[k];
            }
        }
    }
    return inertia;
}

// Within the measuring tolerance (relative 1e-10) of the closed forms,
// entries compared against the size of the inertia, the centroid against
// the size of the solid.
void expect_properties(const MeasuredProperties& properties, double amount, const Point3& centroid,
                       const std::array<double, 9>& inertia, double size) {
    // Off-diagonal entries are often expected to be zero, and a tolerance relative to zero would
    // demand an exact match. One scale taken from the largest entry allows them the same rounding
    // as the diagonal.
    double largest = 0.0;
    for (double entry : inertia) largest = std::max(largest, std::abs(entry));
    // The tolerance is a multiple of the expected amount, so the amount must be positive.
    EXPECT_NEAR(properties.amount, amount, 1e-10 * amount);
    EXPECT_NEAR(properties.centroid.x, centroid.x, 1e-10 * size);
    EXPECT_NEAR(properties.centroid.y, centroid.y, 1e-10 * size);
    EXPECT_NEAR(properties.centroid.z, centroid.z, 1e-10 * size);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(properties.inertia[i], inertia[i], 1e-10 * largest) << i;
}

TEST(SolidProperties, PrimitivesMatchClosedForms) {
    // The frame is shifted off the origin and turned 0.5 rad about z, which gives the block's
    // expected inertia nonzero x-y entries. An axis-aligned block alone would not show a mistake
    // in those.
    const Frame turned_frame = Frame::from_xz({1, -2, 0.5}, {std::cos(0.5), std::sin(0.5), 0.0}, {0, 0, 1});
    const double r = 1.5;
    const double h = 4.0;
    const double cylinder = pi * r * r * h;
    const double ball = 4.0 * pi * r * r * r / 3.0;
    // The closed form is 2 pi^2 R r^2, here with R = 3 and r = 1, about 59.2.
    const double torus = 2.0 * pi * pi * 3.0 * 1.0;
    // The shape stays wrapped in its expected, so a refused primitive is reported inside the loop
    // under its row's name and not while the table is being filled.
    struct Row {
        const char* name;
        std::expected<modeling::SolidShape, std::string> shape;
        double amount;
        Point3 centroid;
        std::array<double, 9> inertia;
        double size;
    };
    // A generic lambda, so it takes whatever result type each primitive builder returns and brings
    // them all to the one type a row can hold. The builder's own error is replaced by a fixed
    // text.
    const auto made = [](auto shape) -> std::expected<modeling::SolidShape, std::string> {
        if (!shape) return std::unexpected(std::string("the primitive was refused"));
        return std::move(*shape);
    };
    std::vector<Row> rows;
    // The block's corner sits at the frame's origin, so the centroid is half an edge along each
    // axis. Each moment is V (1 + 1) / 12 = 1/6.
    rows.push_back({"the unit block",
                    made(modeling::block_at_with(Frame::xyz(), 1, 1, 1)),
                    1.0,
                    {0.5, 0.5, 0.5},
                    diagonal(1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0),
                    1.0});
    // V (b^2 + c^2) / 12 and so on, turned with the block.
    rows.push_back(
        {"a turned 1 x 2 x 3 block", made(modeling::block_at_with(turned_frame, 1, 2, 3)), 6.0,
         turned_frame.origin + 0.5 * turned_frame.x_dir + 1.0 * turned_frame.y_dir + 1.5 * turned_frame.z_dir,
         turned(turned_frame, {6.5, 5.0, 2.5}), 3.0});
    // The base lies in the frame's x-y plane, which puts the centroid at h / 2 = 2 up the axis.
    // The moment across the axis is V (3 r^2 + h^2) / 12 and about it V r^2 / 2.
    rows.push_back(
        {"a cylinder",
         made(modeling::cylinder_at_with(Frame::xyz(), r, h)),
         cylinder,
         {0, 0, h / 2.0},
         diagonal(cylinder * (3 * r * r + h * h) / 12.0, cylinder * (3 * r * r + h * h) / 12.0, cylinder * r * r / 2.0),
         h});
    // The frame's origin is the centre. 8 pi r^5 / 15 is the familiar 2/5 V r^2, about 12.72 for r
    // = 1.5, and it is expected without any contribution from the centre's distance to the origin
    // because the inertia is taken about the centroid.
    rows.push_back(
        {"a sphere off the origin",
         made(modeling::sphere_at_with(Frame::from_xz({1, 2, 3}, {1, 0, 0}, {0, 0, 1}), r)),
         ball,
         {1, 2, 3},
         diagonal(8.0 * pi * std::pow(r, 5) / 15.0, 8.0 * pi * std::pow(r, 5) / 15.0, 8.0 * pi * std::pow(r, 5) / 15.0),
         r});
    // About the axis V (R^2 + 3 r^2 / 4), about a diameter V (R^2 / 2 + 5 r^2 / 8).
    rows.push_back({"a torus",
                    made(modeling::torus_at_with(Frame::xyz(), 3.0, 1.0)),
                    torus,
                    {0, 0, 0},
                    diagonal(torus * (4.5 + 5.0 / 8.0), torus * (4.5 + 5.0 / 8.0), torus * (9.0 + 0.75)),
                    4.0});
    // A failed ASSERT leaves the whole test, so rows after a refused or unmeasurable primitive are
    // not run.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.shape.has_value()) << row.shape.error();
        const auto properties = measure(*row.shape);
        ASSERT_TRUE(properties.has_value()) << properties.error().display();
        expect_properties(*properties, row.amount, row.centroid, row.inertia, row.size);
    }
}

TEST(SolidProperties, MovedFarAwayKeepsVolumeAndInertia) {
    auto block = modeling::block_at_with(Frame::xyz(), 1, 1, 1);
    ASSERT_TRUE(block.has_value());
    // The model is moved in place and the block's key is used again afterwards, so the same solid
    // is measured at its new position.
    builders::transform::rigid(block->model, geometry::Rigid::translation_by({1e6, 0, 0}));
    const auto properties = measure(*block);
    ASSERT_TRUE(properties.has_value()) << properties.error().display();
    // Passing 1e6 as the size loosens only the centroid check, to 1e-4. Neighbouring doubles near
    // 1e6 are already about 1.2e-10 apart, so a bound of 1e-10 would be finer than the coordinate
    // can express. Volume and inertia keep their tight bounds.
    expect_properties(*properties, 1.0, {1e6 + 0.5, 0.5, 0.5}, diagonal(1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0), 1e6);
    // The four counts are the cells of dimension 0 to 3: 8 vertices, 12 edges, 6 faces and 1
    // volume for a box.
    expect_valid_with_cells(block->model.topology(), {8, 12, 6, 1});
}

// Accuracy follows a solid's size, not its place: primitives of size 1 to 3
// a million and ten million millimetres out, along an axis and off every
// axis, reach the measuring tolerance and match their closed forms within
// it and the rounding of their own coordinates.
TEST(SolidProperties, PrimitivesFarFromTheOriginMatchClosedForms) {
    const double r = 1.5;
    const double h = 4.0;
    const double cylinder = pi * r * r * h;
    const double ball = 4.0 * pi * r * r * r / 3.0;
    const double torus = 2.0 * pi * pi * 3.0 * 1.0;
    const double ball_inertia = 8.0 * pi * std::pow(r, 5) / 15.0;
    // The last offset lies off every axis, about 9.1e6 from the origin, so large coordinates of
    // both signs meet in all three directions at once.
    const Vector3 offsets[] = {{1e6, 0, 0}, {1e7, 0, 0}, {-7e6, 3e6, 5e6}};
    for (const Vector3& offset : offsets) {
        const Point3 at = Point3::from_vector(offset);
        // Rebuilt for each offset, so the primitives are constructed far out rather than built at
        // the origin and moved there.
        const Frame turned_frame = Frame::from_xz(at, {std::cos(0.5), std::sin(0.5), 0.0}, {0, 0, 1});
        struct Row {
            const char* name;
            std::optional<modeling::SolidShape> shape;
            double amount;
            Point3 centroid;
            std::array<double, 9> inertia;
            double size;
        };
        // Here the builder's error is dropped and only success or failure is kept, so a refused
        // primitive shows up as an empty optional.
        const auto made = [](auto shape) -> std::optional<modeling::SolidShape> {
            if (!shape) return std::nullopt;
            return std::move(*shape);
        };
        std::vector<Row> rows;
        rows.push_back(
            {"a turned 1 x 2 x 3 block", made(modeling::block_at_with(turned_frame, 1, 2, 3)), 6.0,
             turned_frame.origin + 0.5 * turned_frame.x_dir + 1.0 * turned_frame.y_dir + 1.5 * turned_frame.z_dir,
             turned(turned_frame, {6.5, 5.0, 2.5}), 3.0});
        // The frame is turned about z, which is also the axis of the cylinder and the torus, and a
        // sphere has no preferred direction. Their inertia therefore stays diagonal in world axes,
        // and only the block needs turned().
        rows.push_back({"a cylinder", made(modeling::cylinder_at_with(turned_frame, r, h)), cylinder,
                        at + Vector3{0, 0, h / 2.0},
                        diagonal(cylinder * (3 * r * r + h * h) / 12.0, cylinder * (3 * r * r + h * h) / 12.0,
                                 cylinder * r * r / 2.0),
                        h});
        rows.push_back({"a sphere", made(modeling::sphere_at_with(turned_frame, r)), ball, at,
                        diagonal(ball_inertia, ball_inertia, ball_inertia), r});
        rows.push_back({"a torus", made(modeling::torus_at_with(turned_frame, 3.0, 1.0)), torus, at,
                        diagonal(torus * (4.5 + 5.0 / 8.0), torus * (4.5 + 5.0 / 8.0), torus * (9.0 + 0.75)), 4.0});
        for (const auto& row : rows) {
            // The x offset alone tells the passes apart, since 1e6, 1e7 and -7e6 all differ.
            SCOPED_TRACE(std::string(row.name) + " at x = " + std::to_string(offset.x));
            ASSERT_TRUE(row.shape.has_value());
            const auto properties = measure(*row.shape);
            ASSERT_TRUE(properties.has_value()) << properties.error().display();
            double largest = 0.0;
            for (double entry : row.inertia) largest = std::max(largest, std::abs(entry));
            // The solid's own points are rounded to the place value of their
            // coordinates (about 2e-9 at 1e7): a turned block's corners are
            // not exactly where its closed form has them, by that much
            // against its size.
            const double rounding = 16.0 * 2.220446049250313e-16 * offset.length() / row.size;
            // For the block of size 3 at 1e7 the rounding term is 16 * 2.22e-16 * 1e7 / 3, about
            // 1.18e-8, and outweighs the 1e-10. A smaller solid at the same place gets a larger
            // relative allowance.
            const double relative = 1e-10 + rounding;
            EXPECT_NEAR(properties->amount, row.amount, relative * row.amount);
            // Multiplying by the size cancels the division in the rounding term, leaving an
            // absolute allowance that follows the distance from the origin: about 3.6e-8 for the
            // block at 1e7.
            const double place = relative * row.size;
            EXPECT_NEAR(properties->centroid.x, row.centroid.x, place);
            EXPECT_NEAR(properties->centroid.y, row.centroid.y, place);
            EXPECT_NEAR(properties->centroid.z, row.centroid.z, place);
            for (std::size_t i = 0; i < 9; ++i) {
                EXPECT_NEAR(properties->inertia[i], row.inertia[i], relative * largest) << i;
            }
        }
    }
}

// Faces have to point away from the material: outward on the outer shell and into the hollow on a
// void. Shells are numbered with the outer one as 0 and the voids from 1, and the error carries
// that number.
TEST(SolidProperties, VoidsCountNegativeAndShellsMustFaceTheirSide) {
    struct Row {
        const char* name;
        BoxSolid solid;
        std::expected<double, MeasureError> volume;
    };
    std::vector<Row> rows;
    // The outer cube of side 2 has volume 8 and the unit void takes 1 away, leaving 7.
    rows.push_back({"a void whose faces point into it", BoxSolid({}, all_faces), 7.0});
    // An explicit empty list still asks for a void, with none of its faces reversed. Leaving the
    // argument out, as the next row does, gives a solid with a single shell.
    rows.push_back({"a void whose faces point out of it", BoxSolid({}, std::vector<std::size_t>{}),
                    std::unexpected(MeasureError::WrongShellOrientation{1})});
    rows.push_back({"an outer shell pointing inward", BoxSolid(all_faces),
                    std::unexpected(MeasureError::WrongShellOrientation{0})});
    // Two wrong shells must not cancel out: the volumes would merely change sign together. The
    // outer shell is the one reported.
    rows.push_back({"both shells turned", BoxSolid(all_faces, std::vector<std::size_t>{}),
                    std::unexpected(MeasureError::WrongShellOrientation{0})});
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto properties = measure(row.solid.model, row.solid.solid);
        if (row.volume) {
            ASSERT_TRUE(properties.has_value()) << properties.error().display();
            // The outer cube's a^2 / 6 per unit of volume less the void's.
            expect_properties(*properties, *row.volume, {1, 1, 1}, diagonal(31.0 / 6.0, 31.0 / 6.0, 31.0 / 6.0), 2.0);
        } else {
            ASSERT_FALSE(properties.has_value());
            EXPECT_EQ(properties.error(), row.volume.error());
        }
        // Reversing faces changes no cell count, so the expected numbers depend only on whether
        // there is a void, and each shell adds one box's worth of cells.
        const std::size_t shells = row.solid.inner ? 2 : 1;
        expect_valid_with_cells(row.solid.model.topology(), {8 * shells, 12 * shells, 6 * shells, shells});
    }
    EXPECT_EQ(MeasureError(MeasureError::WrongShellOrientation{1}).display(),
              "shell 1 has the wrong orientation for its solid side");
}

TEST(SolidProperties, AnOpenShellEnclosesNoVolumeToMeasure) {
    // The box [0, 2]^3 without its top face, first as the outer shell, then
    // as a void inside a closed box [-1, 3]^3.
    auto open_faces = fixtures::box_faces();
    // Dropping one face leaves the edges around it with a single neighbouring face. All 12 edges
    // and 8 vertices survive because the side faces still use them, hence the count {8, 12, 5, 1}
    // below.
    open_faces.pop_back();
    {
        model::Model model;
        const auto shell = fixtures::add_shell(model, fixtures::box_corners(0.0, 2.0), open_faces);
        // The solid is inserted directly from the shell's first seed dart, without a builder that
        // might refuse an open shell. The nullopt says that it has no voids.
        const auto solid = model.edit_solids().insert(topology::SolidAttr{{}, shell.seeds[0], std::nullopt});
        const auto properties = measure(model, solid);
        ASSERT_FALSE(properties.has_value());
        EXPECT_EQ(properties.error(), MeasureError(MeasureError::OpenShell{0}));
        EXPECT_EQ(properties.error().display(), "shell 0 is open, so the solid encloses no volume");
        expect_valid_with_cells(model.topology(), {8, 12, 5, 1});
    }
    {
        model::Model model;
        const auto outer = fixtures::add_shell(model, fixtures::box_corners(-1.0, 3.0), fixtures::box_faces());
        const auto inner = fixtures::add_shell(model, fixtures::box_corners(0.0, 2.0), open_faces);
        const auto solid = model.edit_solids().insert(
            topology::SolidAttr{{}, outer.seeds[0], std::vector<topology::Dart>{inner.seeds[0]}});
        const auto properties = measure(model, solid);
        ASSERT_FALSE(properties.has_value());
        // The closed outer shell passes and the first void is shell 1, so the index shows that
        // openness is checked on voids too.
        EXPECT_EQ(properties.error(), MeasureError(MeasureError::OpenShell{1}));
        expect_valid_with_cells(model.topology(), {16, 24, 11, 2});
    }
}

TEST(SolidProperties, AVoidAsLargeAsTheSolidLeavesNothing) {
    model::Model model;
    const auto outer = fixtures::add_shell(model, fixtures::box_corners(0.0, 1.0), fixtures::box_faces());
    // Every face of the inner box is reversed so that it is a properly turned void. Without that
    // the orientation error would be expected instead of the degenerate volume 1 - 1 = 0.
    const auto inner = fixtures::add_shell(model, fixtures::box_corners(0.0, 1.0),
                                           fixtures::box_faces_reversing(all_faces));
    const auto solid = model.edit_solids().insert(topology::SolidAttr{{}, outer.seeds[0], std::vector{inner.seeds[0]}});
    EXPECT_EQ(measure(model, solid).error(), MeasureError{MeasureError::DegenerateMeasure{}});
    expect_valid_with_cells(model.topology(), {16, 24, 12, 2});
}

TEST(SolidProperties, TheFirstUnreadableFaceInShellOrderEndsIt) {
    BoxSolid solid({}, all_faces);
    // Erasing the parameter curve of the face's seed dart leaves a gap in its boundary, so the
    // face can no longer be unwrapped. The dart map itself is not touched, which is why the cell
    // counts at the end are still those of two whole boxes.
    const auto break_face = [&](const fixtures::Shell& shell, std::size_t f) {
        solid.model.edit_faces().get(shell.faces[f])->pcurves.erase(shell.seeds[f]);
    };
    break_face(*solid.inner, 0);
    // The expected cause is obtained by unwrapping the same face directly, so the test asks that
    // the measure passes the cause on and does not fix which cause it is.
    const auto inner_error = model::views::UnwrappedFaceDomain::of_face(
        model::views::Face(solid.model, solid.inner->faces[0], false));
    ASSERT_FALSE(inner_error.has_value());
    EXPECT_EQ(measure(solid.model, solid.solid).error(),
              MeasureError(MeasureError::UnreadableFaceDomain{solid.inner->faces[0], inner_error.error()}));
    // A broken face of the outer shell comes first, whatever the void holds.
    break_face(solid.outer, 3);
    const auto outer_error = model::views::UnwrappedFaceDomain::of_face(
        model::views::Face(solid.model, solid.outer.faces[3], false));
    ASSERT_FALSE(outer_error.has_value());
    // The void's face 0 is still broken here. Reporting face 3 of the outer shell shows that shell
    // order decides before the position of a face within its shell.
    const auto error = measure(solid.model, solid.solid).error();
    EXPECT_EQ(error, MeasureError(MeasureError::UnreadableFaceDomain{solid.outer.faces[3], outer_error.error()}));
    EXPECT_EQ(error.display(), "face " + solid.outer.faces[3].debug() +
                                   " has no readable parameter-space boundary: " + outer_error.error().display());
    expect_valid_with_cells(solid.model.topology(), {16, 24, 12, 2});
}

// The face bounded by `edges` in `model` extruded by `vector`, committed.
topology::SolidKey extrude_edges(model::Model& model, std::vector<topology::EdgeKey> edges, const Vector3& vector) {
    // The caller must already have started a transaction on the model, since this function only
    // commits one. Its checks are EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    model::edit::ModelEdit edit(model);
    const auto profile = builders::profiles::add_profile_from_edges_edit(edit, edges);
    EXPECT_TRUE(profile.has_value());
    const auto face = builders::faces::add_face_edit(edit, *profile);
    EXPECT_TRUE(face.has_value());
    const auto extrusion = builders::solids::add_extruded_face_edit(edit, *face, vector);
    EXPECT_TRUE(extrusion.has_value()) << extrusion.error().display();
    const auto committed = model.commit_active_transaction();
    EXPECT_TRUE(committed.has_value());
    return extrusion->solid;
}

TEST(SolidProperties, ExtrusionsUpAndDownMeasureAlike) {
    // Equal start and end angles mark the square, which has no arc. A negative height extrudes
    // downwards, against the z axis.
    struct Row {
        const char* name;
        double start;
        double end;
        double height;
        std::array<std::size_t, 4> cells;
    };
    // The D of the segment (-1, 0, 0) to (1, 0, 0) and the upper unit half
    // circle, its arc made both ways round; or the unit square.
    const Row rows[] = {
        {"the unit square up", 0, 0, 5.0, {8, 12, 6, 1}},
        {"the unit square down", 0, 0, -5.0, {8, 12, 6, 1}},
        {"a D with its arc from pi to 0, up", pi, 0, 1.0, {4, 6, 4, 1}},
        {"a D with its arc from pi to 0, down", pi, 0, -1.0, {4, 6, 4, 1}},
        {"a D with its arc from 0 to pi, up", 0, pi, 1.0, {4, 6, 4, 1}},
        {"a D with its arc from 0 to pi, down", 0, pi, -1.0, {4, 6, 4, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool square = row.start == row.end;
        model::Model model;
        topology::SolidKey solid;
        if (square) {
            model.start_transaction();
            model::edit::ModelEdit edit(model);
            const std::vector<Point3> corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            const auto profile = builders::faces::add_polygon_edit(edit, corners);
            ASSERT_TRUE(profile.has_value());
            const auto face = builders::faces::add_face_edit(edit, *profile);
            ASSERT_TRUE(face.has_value());
            // The sign of the height goes straight into the vector, so the same profile is swept
            // to either side of its plane.
            const auto extrusion = builders::solids::add_extruded_face_edit(edit, *face, {0, 0, row.height});
            ASSERT_TRUE(extrusion.has_value()) << extrusion.error().display();
            ASSERT_TRUE(model.commit_active_transaction().has_value());
            solid = extrusion->solid;
        } else {
            auto arc = modeling::arc_with(Frame::xyz(), 1.0, row.start, row.end);
            ASSERT_TRUE(arc.has_value());
            // The arc comes in a model of its own. Taking over that whole model keeps arc->key
            // usable, and the segment is then added beside it.
            model = std::move(arc->model);
            model.start_transaction();
            model::edit::ModelEdit edit(model);
            // The segment shares its end points with the arc but is a separate edge, so building
            // the profile has to join the two. The 4 vertices expected for the solid, two on each
            // cap, depend on that.
            const auto segment = builders::edges::add_edge_edit(edit, {-1, 0, 0}, {1, 0, 0},
                                                                geometry::dim3::Line{{{-1, 0, 0}, {1, 0, 0}}, 2.0});
            ASSERT_TRUE(segment.has_value());
            solid = extrude_edges(model, {*segment, arc->key}, {0, 0, row.height});
        }
        const auto properties = measure(model, solid);
        ASSERT_TRUE(properties.has_value()) << properties.error().display();
        // The volume is positive whichever way the face was swept. The base area is 1 for the
        // square and pi / 2 for the half disc.
        const double amount = std::abs(row.height) * (square ? 1.0 : pi / 2.0);
        EXPECT_NEAR(properties->amount, amount, 1e-10 * amount);
        // Half the height either way, the D's centroid 4 / 3pi off its flat side.
        EXPECT_NEAR(properties->centroid.z, row.height / 2.0, 1e-10 * 5.0);
        // The flat side lies on y = 0, so the D's centroid is at about y = 0.424 for both
        // directions of its arc.
        EXPECT_NEAR(properties->centroid.y, square ? 0.5 : 4.0 / (3.0 * pi), 1e-10);
        expect_valid_with_cells(model.topology(), row.cells);
    }
}

}  // namespace
}  // namespace vorel::measure
