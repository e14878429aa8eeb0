/*
 * Checks the boxes, the (u, v) ranges and the face tree of the broad phase. Points become a grown
 * box; a face gets its box and ranges from its pcurves or, when it has no loops, from its whole
 * surface; and the tree orders boxed faces and answers box queries in leaf order. What cannot be
 * formed comes back as an empty optional, and one face without a box empties the union of its
 * group. Many results are compared exactly, so the order of the arithmetic matters as well as its
 * value.
 */
#include "boolean/broad_phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "boolean/operand.h"
#include "geometry/dim3/frame.h"
#include "model/views/loop.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using topology::FaceKey;

// The relative part of a box's margin: a side moves out by the pad plus this times the largest
// magnitude on its axis, with magnitudes below 1 counted as 1.
constexpr double half_width = 7.105427357601002e-15;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Bounds box(double x0, double y0, double z0, double x1, double y1, double z1) { return {{x0, y0, z0}, {x1, y1, z1}}; }

// All six comparisons are closed, so equal boxes hold each other, and a NaN on either side makes
// the answer false. Used both ways round, with one box slightly widened, it bounds a result from
// inside and outside.
bool holds(const Bounds& outer, const Bounds& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
           inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

TEST(Bounds, GrowPointsByPadAndRelativeMargin) {
    const std::vector<Point3> origin = {{0, 0, 0}};
    const auto tight = Bounds::from_points(origin, 0.0);
    ASSERT_TRUE(tight.has_value());
    EXPECT_EQ(*tight, box(-half_width, -half_width, -half_width, half_width, half_width, half_width));

    // The margin follows the axis's largest magnitude, whichever end that lies on. In y the points
    // reach -2 and 1, so the top side at 1 moves by 0.5 + 2 half widths; in z the magnitude 0.5
    // counts as 1, so the top side at 0.5 moves by 0.5 + 1 half width.
    const std::vector<Point3> far = {{1000, -2, 0}, {-4000, 1, 0.5}};
    const auto padded = Bounds::from_points(far, 0.5);
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(padded->min.x, -4000.0 - (0.5 + 4000.0 * half_width));
    EXPECT_EQ(padded->max.y, 1.0 + (0.5 + 2.0 * half_width));
    EXPECT_EQ(padded->max.z, 0.5 + (0.5 + half_width));
}

TEST(Bounds, AreAbsentForNonFinitePointsAnywhere) {
    struct Row {
        const char* name;
        std::vector<Point3> points;
    };
    // A running min or max can pass over a NaN, depending on the order of its arguments, so bad
    // values stand first, last and in the middle. An empty list has no extent and gives no box
    // either.
    const std::vector<Row> rows = {
        {"no point", {}},
        {"nan first", {{nan, 0, 0}, {1, 1, 1}}},
        {"infinite last", {{0, 0, 0}, {1, 1, -inf}}},
        {"nan in the middle", {{0, 0, 0}, {0, nan, 0}, {1, 1, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(Bounds::from_points(row.points, 0.0).has_value());
    }
}

TEST(Bounds, OverlapClosedOnBothEnds) {
    const Bounds unit = box(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(unit.overlaps(box(1, 0.5, 0.5, 2, 2, 2)));
    EXPECT_FALSE(unit.overlaps(box(std::nextafter(1.0, 2.0), 0, 0, 2, 1, 1)));
    // Comparisons with NaN are false, so the overlap has to be a set of conditions that must hold;
    // looking for a gap and negating the answer would report an overlap here.
    EXPECT_FALSE(unit.overlaps(box(nan, 0, 0, 1, 1, 1)));
}

struct OperandFixture {
    modeling::SolidShape shape;
    OperandCells cells;
};

// The cells are listed before the shape is moved out. Their keys name entries of the model and do
// not point into it, so they stay usable with the moved shape.
OperandFixture operand(std::expected<modeling::SolidShape, modeling::BlockError> made) {
    EXPECT_TRUE(made.has_value());
    auto cells = operand_cells(made->model, BooleanOperand::of(made->key));
    EXPECT_TRUE(cells.has_value());
    return {std::move(*made), std::move(*cells)};
}

TEST(FaceBounds, BoxAnOperandByItsFaces) {
    const auto block = operand(modeling::block_at_with(geometry::dim3::Frame::xyz(), 2.0, 1.0, 3.0));
    const auto all = Bounds::of_faces(block.shape.model, block.cells.faces, 0.0);
    ASSERT_TRUE(all.has_value());
    EXPECT_TRUE(holds(*all, box(0, 0, 0, 2, 1, 3)));
    EXPECT_TRUE(holds(box(-1e-9, -1e-9, -1e-9, 2 + 1e-9, 1 + 1e-9, 3 + 1e-9), *all));
    EXPECT_FALSE(Bounds::of_faces(block.shape.model, {}, 0.0).has_value());

    // Each face on its own lies on one side of the block.
    for (const FaceKey face : block.cells.faces) {
        const auto one = face_bounds(model::views::Face(block.shape.model, face, false), 0.0);
        ASSERT_TRUE(one.has_value());
        EXPECT_TRUE(holds(*all, *one));
        // A side of the block is flat along one axis, so its box there is only as thick as its two
        // margins, at most 2 * 3 half widths or about 4e-14 at z = 3. The box of the whole block
        // would be 1 thick at its thinnest.
        const double thinnest = std::min({one->max.x - one->min.x, one->max.y - one->min.y, one->max.z - one->min.z});
        EXPECT_LT(thinnest, 1e-9);
    }
}

TEST(FaceBounds, ABoxlessFaceMakesTheUnionAbsent) {
    auto block = operand(modeling::block_at_with(geometry::dim3::Frame::xyz(), 1.0, 1.0, 1.0));
    model::Model model = block.shape.model.clone();
    model.start_transaction();
    // The face keeps its loops but has no pcurves to read, so its extent is unknown. This differs
    // from the sphere's face below, which has no loops and takes the whole surface.
    model.edit_faces().get(block.cells.faces.front())->pcurves = {};
    const model::views::Face bare(model, block.cells.faces.front(), false);
    EXPECT_FALSE(face_bounds(bare, 0.0).has_value());
    EXPECT_FALSE(face_uv_bounds(bare).has_value());
    EXPECT_FALSE(Bounds::of_faces(model, block.cells.faces, 0.0).has_value());
    // The other faces still have a box, so the absence above comes from the bare face alone. It
    // has to spread to the union, because a box of the others could leave out the place where the
    // bare face lies.
    const std::vector<FaceKey> others(block.cells.faces.begin() + 1, block.cells.faces.end());
    EXPECT_TRUE(Bounds::of_faces(model, others, 0.0).has_value());
}

TEST(FaceBounds, BoxAFaceWithoutLoopsByItsWholeSurface) {
    auto ball = modeling::sphere_at_with(geometry::dim3::Frame::xyz(), 2.0);
    ASSERT_TRUE(ball.has_value());
    const auto cells = operand_cells(ball->model, BooleanOperand::of(ball->key));
    ASSERT_TRUE(cells.has_value());
    ASSERT_EQ(cells->faces.size(), 1u);
    const auto all = Bounds::of_faces(ball->model, cells->faces, 0.0);
    ASSERT_TRUE(all.has_value());
    EXPECT_TRUE(holds(*all, box(-2, -2, -2, 2, 2, 2)));

    const auto uv = face_uv_bounds(model::views::Face(ball->model, cells->faces.front(), false));
    ASSERT_TRUE(uv.has_value());
    const auto domain = ball->model.faces().get(cells->faces.front())->surface.domain();
    EXPECT_EQ(uv->first.start.value, domain.u.min());
    EXPECT_EQ(uv->first.end.value, domain.u.max());
    EXPECT_EQ(uv->second.end.value, domain.v.max());
}

TEST(FaceUvBounds, SpanTheLoopsPcurves) {
    const auto block = operand(modeling::block_at_with(geometry::dim3::Frame::xyz(), 2.0, 1.0, 3.0));
    for (const FaceKey face : block.cells.faces) {
        const auto uv = face_uv_bounds(model::views::Face(block.shape.model, face, false));
        ASSERT_TRUE(uv.has_value());
        // The product is the same whichever edge of the side runs along u, so the check leaves the
        // choice of each plane's axes open.
        const double du = uv->first.end.value - uv->first.start.value;
        const double dv = uv->second.end.value - uv->second.start.value;
        EXPECT_GT(du, 0.0);
        EXPECT_GT(dv, 0.0);
        // Every side of the block is 1 x 2, 1 x 3 or 2 x 3 in its plane's units.
        EXPECT_TRUE(std::fabs(du * dv - 2.0) < 1e-9 || std::fabs(du * dv - 3.0) < 1e-9 ||
                    std::fabs(du * dv - 6.0) < 1e-9);
    }
}

// The box and ranges taken in one walk of a face's loops against the box of
// the face on its own and its ranges taken apart.
TEST(FaceBoxAndRanges, AgreeWithTheBoxAndRangesTakenApart) {
    struct Row {
        const char* name;
        modeling::SolidShape shape;
    };
    const auto frame = geometry::dim3::Frame::xyz();
    std::vector<Row> rows;
    rows.push_back({"block", *modeling::block_at_with(frame, 2.0, 1.0, 3.0)});
    rows.push_back({"cylinder", *modeling::cylinder_at_with(frame, 1.5, 2.0)});
    rows.push_back({"sphere", *modeling::sphere_at_with(frame, 2.0)});
    rows.push_back({"torus", *modeling::torus_at_with(frame, 3.0, 1.0)});
    // A block with one face bare of pcurves: that face has neither.
    auto bare = *modeling::block_at_with(frame, 1.0, 1.0, 1.0);
    const auto bare_cells = operand_cells(bare.model, BooleanOperand::of(bare.key));
    ASSERT_TRUE(bare_cells.has_value());
    bare.model.start_transaction();
    bare.model.edit_faces().get(bare_cells->faces.front())->pcurves = {};
    rows.push_back({"block with a bare face", std::move(bare)});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto cells = operand_cells(row.shape.model, BooleanOperand::of(row.shape.key));
        ASSERT_TRUE(cells.has_value());
        // The pad must reach the boxes but not the (u, v) ranges, which are compared below with a
        // call that takes no pad.
        for (const double pad : {0.0, 0.25}) {
            const auto together = Bounds::faces_with_ranges(row.shape.model, cells->faces, pad);
            ASSERT_EQ(together.size(), cells->faces.size());
            std::vector<std::optional<Bounds>> boxes;
            for (std::size_t k = 0; k < together.size(); ++k) {
                const FaceKey face = cells->faces[k];
                const std::vector<FaceKey> one = {face};
                // For the bare face both sides are empty optionals, which compare equal, so this
                // checks absence as well as values.
                EXPECT_EQ(together[k].box, Bounds::of_faces(row.shape.model, one, pad));
                const auto ranges = face_uv_bounds(model::views::Face(row.shape.model, face, false));
                ASSERT_EQ(together[k].ranges.has_value(), ranges.has_value());
                if (ranges) {
                    EXPECT_EQ(together[k].ranges->first, ranges->first);
                    EXPECT_EQ(together[k].ranges->second, ranges->second);
                }
                boxes.push_back(together[k].box);
            }
            EXPECT_EQ(Bounds::united_boxes(boxes), Bounds::of_faces(row.shape.model, cells->faces, pad));
        }
    }
    EXPECT_FALSE(Bounds::united_boxes({}).has_value());
}

// The (u, v) ranges of a face from the NURBS control points of every pcurve
// along its loops, the way any pcurve is read.
std::pair<geometry::Interval, geometry::Interval> ranges_from_nurbs(const model::views::Face& face) {
    double u0 = inf;
    double u1 = -inf;
    double v0 = inf;
    double v1 = -inf;
    for (const auto& loop : face.loops()) {
        for (const topology::Dart dart : loop.darts()) {
            const auto pcurve = face.pcurve(dart);
            EXPECT_TRUE(pcurve.has_value());
            const auto nurbs = pcurve->to_nurbs();
            EXPECT_TRUE(nurbs.has_value());
            // The control points are homogeneous, (u w, v w, w), so dividing by w gives the point
            // in (u, v). Those of a conic arc can lie off the curve, where its end tangents meet,
            // so the ranges can be wider than the curve itself.
            for (const auto& h : nurbs->control_points()) {
                u0 = std::min(u0, h.x / h.w);
                u1 = std::max(u1, h.x / h.w);
                v0 = std::min(v0, h.y / h.w);
                v1 = std::max(v1, h.y / h.w);
            }
        }
    }
    return {geometry::Interval{{u0}, {u1}}, geometry::Interval{{v0}, {v1}}};
}

// Line pcurves are read from their end points and conic pcurves (the
// cylinder's caps) from their arcs' lists; the ranges must be those of their
// NURBS forms, bit for bit, whichever way a pcurve runs (a face read
// reversed runs each backwards) and wherever it lies.
TEST(FaceUvBounds, ReadLineAndConicPcurvesAsTheirNurbsForms) {
    struct Row {
        const char* name;
        geometry::dim3::Frame frame;
        double size;
    };
    // The size scales the solid: at 2.5 the block measures 2.5 x 5 x 1.75. Near 12345.678
    // neighbouring doubles are about 1.8e-12 apart, so ranges computed by different arithmetic
    // could differ in their last bits and fail the exact comparison.
    const std::vector<Row> rows = {
        {"at the origin", geometry::dim3::Frame::xyz(), 1.0},
        {"far away", geometry::dim3::Frame::from_xz({12345.678, -0.1, 3e4}, {1, 0, 0}, {0, 0, 1}), 0.3},
        {"small and turned", geometry::dim3::Frame::from_xz({1e-3, 2e-3, -3e-3}, {1, 1, 0}, {0, 0, 1}), 1e-3},
        {"tilted", geometry::dim3::Frame::from_xz({-7, 3, 1}, {0, 1, 1}, {1, -1, 1}), 2.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool cylinder : {false, true}) {
            const auto made = cylinder ? modeling::cylinder_at_with(row.frame, row.size, 2.0 * row.size)
                                       : modeling::block_at_with(row.frame, row.size, 2.0 * row.size, 0.7 * row.size);
            ASSERT_TRUE(made.has_value());
            const auto cells = operand_cells(made->model, BooleanOperand::of(made->key));
            ASSERT_TRUE(cells.has_value());
            for (const FaceKey face : cells->faces) {
                for (const bool reversed : {false, true}) {
                    const model::views::Face view(made->model, face, reversed);
                    const auto uv = face_uv_bounds(view);
                    ASSERT_TRUE(uv.has_value());
                    const auto expected = ranges_from_nurbs(view);
                    EXPECT_EQ(uv->first, expected.first);
                    EXPECT_EQ(uv->second, expected.second);
                }
            }
        }
    }
}

// Without a box the query filters nothing, so the result is the tree's leaves from left to right,
// which shows how the build sorted them.
std::vector<FaceKey> every_face(const FaceBvh& tree) {
    std::vector<FaceKey> out;
    tree.query(std::nullopt, out);
    return out;
}

TEST(FaceBvh, SplitsOnTheLaterAxisOfEqualExtents) {
    // x and y extents equal, z smaller: the split runs along y.
    const FaceKey a{0, 1};
    const FaceKey b{1, 1};
    const FaceKey c{2, 1};
    // In x and y the centres are a (0.05, 0.95), b (0.95, 0.05) and c (0.5, 0.5). Sorted by y they
    // run b, c, a, and by x they would run a, c, b, so the leaf order tells which axis was split.
    const auto tree = FaceBvh::build(
        {{a, box(0, 0.9, 0, 0.1, 1, 0.1)}, {b, box(0.9, 0, 0, 1, 0.1, 0.1)}, {c, box(0.45, 0.45, 0, 0.55, 0.55, 0.1)}});
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(every_face(*tree), (std::vector<FaceKey>{b, c, a}));
    // Three items split into one and two, so the left child is already a leaf with a face of its
    // own.
    EXPECT_EQ(tree->left()->face(), b);
    EXPECT_EQ(tree->bounds(), box(0, 0, 0, 1, 1, 0.1));

    // A larger z extent takes the split.
    const auto deep = FaceBvh::build({{a, box(0, 0, 5, 1, 1, 6)}, {b, box(0, 0, 0, 1, 1, 1)}});
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(every_face(*deep), (std::vector<FaceKey>{b, a}));
}

TEST(FaceBvh, OrdersEqualCentresByKeyWord) {
    // By index {1v3} would come first; by word (version high) {5v1} does.
    const FaceKey low_index{1, 3};
    const FaceKey low_word{5, 1};
    // The key expected last is passed first, so keeping the input order on a tie would fail.
    const auto tree = FaceBvh::build({{low_index, box(0, 0, 0, 1, 1, 1)}, {low_word, box(0, 0, 0, 1, 1, 1)}});
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(every_face(*tree), (std::vector<FaceKey>{low_word, low_index}));
    EXPECT_FALSE(FaceBvh::build({}).has_value());
}

TEST(FaceBvh, QueriesReturnTouchingLeavesLeftToRight) {
    std::vector<FaceBvh::Item> items;
    for (std::uint32_t i = 0; i < 8; ++i) {
        items.push_back({FaceKey{i, 1}, box(i, 0, 0, i + 0.5, 1, 1)});
    }
    const auto tree = FaceBvh::build(items);
    ASSERT_TRUE(tree.has_value());

    std::vector<FaceKey> touched = {FaceKey{99, 1}};
    // The query starts at 3.5, where box 3 ends, and stops at 4, where box 4 starts, so both are
    // met by closed ends alone. Box 2 ends at 2.5 and box 5 starts at 5.
    tree->query(box(3.5, 0.2, 0.2, 4, 0.3, 0.3), touched);
    // Appended after what was there; touching in x only counts.
    EXPECT_EQ(touched, (std::vector<FaceKey>{FaceKey{99, 1}, FaceKey{3, 1}, FaceKey{4, 1}}));

    std::vector<FaceKey> none;
    tree->query(box(0, 2, 0, 8, 3, 1), none);
    EXPECT_TRUE(none.empty());

    std::vector<FaceKey> expected;
    for (std::uint32_t i = 0; i < 8; ++i) expected.push_back(FaceKey{i, 1});
    EXPECT_EQ(every_face(*tree), expected);
}

}  // namespace
}  // namespace vorel::builders::boolean
