/*
 * Checks two caches used when faces are intersected: PreparedGeometry, which hands out surfaces
 * over a window and edge curves, and TrimCache, which hands out a face's trim domain. The tests
 * build a solid, list its cells through operand_cells, ask a cache for some of them and compare
 * the answer with face_uv_bounds or with a second request. Sharing is checked by comparing the
 * addresses behind the results, so one cache has to serve both requests. Failures come in two
 * kinds: a key the model does not hold throws, while a face without trim curves returns an error.
 */
#include "boolean/contacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "boolean/broad_phase.h"
#include "boolean/operand.h"
#include "boolean/solid_boolean.h"
#include "boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "modeling/solids.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

using topology::FaceKey;

// Takes the model and the key apart, so that it also serves a solid made by a boolean in a model
// the test holds. EXPECT_TRUE is used because gtest's fatal assertions need a function returning
// void.
OperandCells current_cells_of(const model::Model& model, topology::SolidKey solid) {
    auto cells = operand_cells(model, BooleanOperand::of(solid));
    EXPECT_TRUE(cells.has_value());
    return std::move(*cells);
}

OperandCells cells_of(const modeling::SolidShape& shape) { return current_cells_of(shape.model, shape.key); }

// The (u, v) window a prepared surface covers.
std::pair<std::pair<double, double>, std::pair<double, double>> window(
    const geometry::dim3::intersections::PreparedSurface& prepared) {
    return {prepared.nurbs().domain_u(), prepared.nurbs().domain_v()};
}

TEST(PreparedGeometry, WidensPlanarFacesByAHundredthOfTheirBox) {
    auto block = modeling::block_at_with(geometry::dim3::Frame::xyz(), 2.0, 1.0, 3.0);
    ASSERT_TRUE(block.has_value());
    PreparedGeometry cache;
    bool met_two_by_one = false;
    for (const FaceKey face : cells_of(*block).faces) {
        const auto box = face_uv_bounds(model::views::Face(block->model, face, false));
        ASSERT_TRUE(box.has_value());
        const double u_lo = box->first.start.value;
        const double u_hi = box->first.end.value;
        const double v_lo = box->second.start.value;
        const double v_hi = box->second.end.value;
        const auto prepared = cache.face(block->model, face, 1e-9);
        ASSERT_TRUE(prepared.has_value());
        const auto [u, v] = window(**prepared);
        // Each end moves out by a hundredth of the box's own span in that direction, so the window
        // is 1.02 spans long.
        EXPECT_NEAR(u.first, u_lo - 0.01 * (u_hi - u_lo), 1e-12);
        EXPECT_NEAR(u.second, u_hi + 0.01 * (u_hi - u_lo), 1e-12);
        EXPECT_NEAR(v.first, v_lo - 0.01 * (v_hi - v_lo), 1e-12);
        EXPECT_NEAR(v.second, v_hi + 0.01 * (v_hi - v_lo), 1e-12);
        // The face with u from 0 to 2 and v up to 1 is also held against plain numbers: 0.01 * 2
        // gives [-0.02, 2.02] and 0.01 * 1 gives [-0.01, 1.01]. The unequal sides show that u and
        // v are each widened by their own span.
        if (std::fabs(u_lo) < 1e-12 && std::fabs(u_hi - 2.0) < 1e-12 && std::fabs(v_hi - 1.0) < 1e-12) {
            met_two_by_one = true;
            EXPECT_NEAR(u.first, -0.02, 1e-12);
            EXPECT_NEAR(u.second, 2.02, 1e-12);
            EXPECT_NEAR(v.first, -0.01, 1e-12);
            EXPECT_NEAR(v.second, 1.01, 1e-12);
        }
        // The second request hands out the same preparation.
        const auto again = cache.face(block->model, face, 0.5);
        ASSERT_TRUE(again.has_value());
        // The last argument, 0.5 here against 1e-9 before, has no effect once the face is cached.
        EXPECT_EQ(again->get(), prepared->get());
    }
    // Without this, the checks against plain numbers could be skipped unnoticed if no face had
    // that box.
    EXPECT_TRUE(met_two_by_one);
}

// The wall closes on itself in u, so a window wider than its box of 2 pi would cover a strip of it
// twice. In v there is no period, and the usual hundredth is added.
TEST(PreparedGeometry, LeavesAFullTurnUnwidened) {
    auto cylinder = modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), 1.0, 2.0);
    ASSERT_TRUE(cylinder.has_value());
    PreparedGeometry cache;
    bool met_lateral = false;
    for (const FaceKey face : cells_of(*cylinder).faces) {
        // The caps are planar and do not close on themselves, so they are passed over.
        if (!cylinder->model.faces().get(face)->surface.is<geometry::dim3::Cylinder>()) continue;
        met_lateral = true;
        const auto box = face_uv_bounds(model::views::Face(cylinder->model, face, false));
        ASSERT_TRUE(box.has_value());
        const double u_span = box->first.end.value - box->first.start.value;
        ASSERT_NEAR(u_span, 2.0 * std::numbers::pi, 1e-9);
        const auto prepared = cache.face(cylinder->model, face, 1e-9);
        ASSERT_TRUE(prepared.has_value());
        const auto [u, v] = window(**prepared);
        // Compared exactly, unlike v: the ends are to be the box's own values, not values computed
        // close to them.
        EXPECT_EQ(u.first, box->first.start.value);
        EXPECT_EQ(u.second, box->first.end.value);
        const double v_span = box->second.end.value - box->second.start.value;
        EXPECT_NEAR(v.first, box->second.start.value - 0.01 * v_span, 1e-12);
        EXPECT_NEAR(v.second, box->second.end.value + 0.01 * v_span, 1e-12);
    }
    EXPECT_TRUE(met_lateral);
}

// A branch of radius 1 standing on a pipe of radius 1 along x: the
// branch's wall has its junction with the pipe and its top rim as loops,
// laid out in its chart a quarter turn apart either way (a period more or
// less), so that its u box spans more than a turn. Its window spans one
// turn about the box's middle: a window over the whole box would hold part
// of the wall twice, and a section through that part would be traced in
// both images, each trace stopped at an end of the window, into two pieces
// lying along each other. Every other wall's window
// holds its box within a turn.
TEST(PreparedGeometry, CoversAWallWhoseLoopsSpanMoreThanATurnOnce) {
    constexpr double turn = 2.0 * std::numbers::pi;
    // The frame's z is x cross y, here (0, 1, 0) x (0, 0, 1) = (1, 0, 0), so the pipe runs along x
    // from -3 to 3.
    const auto pipe = [] {
        return modeling::cylinder_at_with(geometry::dim3::Frame::from_xy({-3, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0, 6.0);
    };
    // The branch starts on the pipe's axis at z = 0 and ends at z = 3, clear of the pipe's top at
    // z = 1, so its upper rim survives the fuse whole.
    const auto branch = [] { return modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), 1.0, 3.0); };
    auto operands = fixtures::operands_of(fixtures::maker(pipe), {fixtures::maker(branch)});
    ASSERT_TRUE(operands.has_value());
    // The fuse works in this model, so the cells are read from it afterwards, by the key of the
    // resulting solid.
    model::Model& model = operands->model;
    const auto tee = operations::boolean(model, operands->target, operands->tools, BooleanOperation::Fuse,
                                         BooleanOptions{});
    ASSERT_TRUE(tee.has_value()) << tee.error().display();
    PreparedGeometry cache;
    std::size_t walls_wider_than_a_turn = 0;
    for (const FaceKey face : current_cells_of(model, tee->solid).faces) {
        if (!model.faces().get(face)->surface.is<geometry::dim3::Cylinder>()) continue;
        const auto box = face_uv_bounds(model::views::Face(model, face, false));
        ASSERT_TRUE(box.has_value());
        const double u_lo = box->first.start.value;
        const double u_hi = box->first.end.value;
        const auto prepared = cache.face(model, face, 1e-9);
        ASSERT_TRUE(prepared.has_value());
        const auto [u, v] = window(**prepared);
        if (u_hi - u_lo > turn) {
            ++walls_wider_than_a_turn;
            EXPECT_NEAR(u.second - u.first, turn, 1e-12);
            // Equal sums of the ends mean equal middles. A box of [0, 3 pi] would get the window
            // [0.5 pi, 2.5 pi].
            EXPECT_NEAR(u.first + u.second, u_lo + u_hi, 1e-12);
        } else {
            // A box within a turn has to be held whole, but whatever is added to it may not take
            // the window past one turn.
            EXPECT_LE(u.first, u_lo);
            EXPECT_GE(u.second, u_hi);
            EXPECT_LE(u.second - u.first, turn + 1e-12);
        }
    }
    // Only the branch's wall is that wide; a count of zero would mean that the checks for wide
    // walls never ran.
    EXPECT_EQ(walls_wider_than_a_turn, 1u);
}

TEST(PreparedGeometry, PreparesEachEdgeCurveOnce) {
    auto block = modeling::block_at_with(geometry::dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    ASSERT_TRUE(block.has_value());
    const auto cells = cells_of(*block);
    PreparedGeometry cache;
    const auto first = cache.curve(block->model, cells.edges.front());
    const auto second = cache.curve(block->model, cells.edges.front());
    const auto other = cache.curve(block->model, cells.edges.back());
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(first->get(), second->get());
    EXPECT_NE(first->get(), other->get());
    // Three requests for two distinct edges leave two entries.
    EXPECT_EQ(cache.curves.size(), 2u);
    // The index is a real one but the version is not the edge's, so the key names no edge of the
    // model. That throws instead of coming back as an error in the result.
    const topology::EdgeKey stale{cells.edges.front().index, cells.edges.front().version + 2};
    EXPECT_THROW((void)cache.curve(block->model, stale), support::InternalFailure);
}

TEST(TrimCache, KeepsTheFirstDomainAndReportsMissingPcurves) {
    auto block = modeling::block_at_with(geometry::dim3::Frame::xyz(), 1.0, 1.0, 1.0);
    ASSERT_TRUE(block.has_value());
    const auto cells = cells_of(*block);
    TrimCache cache;
    const auto first = cache.get(block->model, cells.faces.front(), 1e-10);
    // The looser 1e-3 does not replace the domain made with 1e-10.
    const auto second = cache.get(block->model, cells.faces.front(), 1e-3);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->get(), second->get());

    // Works on a clone, so the block keeps its pcurves; the transaction is opened before the face
    // is edited.
    model::Model bare = block->model.clone();
    bare.start_transaction();
    bare.edit_faces().get(cells.faces.front())->pcurves = {};
    // A new cache is needed, since the first one already holds a domain under this face key.
    TrimCache fresh;
    const auto missing = fresh.get(bare, cells.faces.front(), 1e-10);
    ASSERT_FALSE(missing.has_value());
    const auto* error = missing.error().get_if<BooleanError::MissingTrimCurve>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->face, cells.faces.front());
    EXPECT_EQ(missing.error().display(),
              "face " + cells.faces.front().debug() + " has no trim curve for edge " + error->edge.debug());
    // A failed request leaves no entry behind, so a later one cannot be handed a half-made domain.
    EXPECT_TRUE(fresh.domains.empty());
    EXPECT_THROW((void)fresh.get(bare, FaceKey{999, 1}, 1e-10), support::InternalFailure);
}

}  // namespace
}  // namespace vorel::builders::boolean
