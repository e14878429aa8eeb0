#include "builders/faces/imprints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/polygon_with_holes.h"
#include "builders/faces/ring_fixtures.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/intersections/surface_surface/section_trace.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/loop.h"
#include "model/views/unwrapped_face_domain.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using fixtures::arc_imprint;
using fixtures::circle_imprint;
using fixtures::cylinder_wall;
using fixtures::flat_imprint;
using fixtures::wall_circle;
using topology::Dart;

constexpr double pi = std::numbers::pi;
constexpr double tau = 2.0 * pi;

// The imprint positions that the sections of `split` name, in order.
std::vector<std::size_t> named_imprints(const FaceImprintSplit& split) {
    std::vector<std::size_t> named;
    for (const auto& section : split.sections) named.push_back(section.imprint);
    return named;
}

// The faces that splits of `face` leave, `face` first and each new face
// once, and the imprint positions their sections name, sorted.
std::pair<std::vector<topology::FaceKey>, std::vector<std::size_t>> parts_and_named(
    topology::FaceKey face, const std::vector<FaceImprintSplit>& splits) {
    std::vector<topology::FaceKey> parts = {face};
    std::vector<std::size_t> named;
    for (const auto& split : splits) {
        if (std::ranges::find(parts, split.new_face) == parts.end()) parts.push_back(split.new_face);
        for (const auto index : named_imprints(split)) named.push_back(index);
    }
    std::ranges::sort(named);
    return {parts, named};
}

// The inner loops of the face, as views.
std::vector<model::views::Loop> inner_loops(const model::Model& model, topology::FaceKey face) {
    std::vector<model::views::Loop> inner;
    for (const auto& loop : model::views::Face(model, face, false).loops()) {
        if (loop.kind().is<model::views::LoopKind::Inner>()) inner.push_back(loop);
    }
    return inner;
}

TEST(SplitFaceByImprints, AnEmptyListChangesNothingYetReadsTheBoundary) {
    auto fixture = fixtures::square_face(4.0);
    EditSession session(std::move(fixture.model));
    const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, {});
    ASSERT_TRUE(splits.has_value());
    EXPECT_TRUE(splits->empty());
    EXPECT_EQ(session.event_count(), 0u);

    // Without a pcurve on one boundary dart the corners cannot be read.
    const Dart bare = session.model().faces().get(fixture.face)->seed();
    session.model().edit_faces().get(fixture.face)->pcurves.erase(bare);
    const auto failed = split_face_by_imprints_edit(session.edit(), fixture.face, {});
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().is<FaceImprintSplitError::MissingPcurve>());
    session.model().rollback_transaction();
    model::fixtures::expect_valid_with_cells(session.model().topology(), {4, 4, 1, 1});
}

TEST(SplitFaceByImprints, ADeadFaceFailsBeforeAnyChange) {
    auto fixture = fixtures::square_face(4.0);
    EditSession session(std::move(fixture.model));
    const topology::FaceKey dead{fixture.face.index + 3, 1};
    const std::vector<FaceImprint> imprints = {flat_imprint({0, 2}, {4, 2}), circle_imprint(2, 2, 1)};
    const auto splits = split_face_by_imprints_edit(session.edit(), dead, imprints);
    ASSERT_FALSE(splits.has_value());
    EXPECT_EQ(splits.error(), FaceImprintSplitError(FaceImprintSplitError::MissingFace{dead}));
    EXPECT_EQ(session.event_count(), 0u);
    session.commit_and_expect_cells({4, 4, 1, 1});
}

// A circle strictly inside the square cuts an island: the face gains an
// inner loop on one vertex-less circle edge (the top face of a block cut by
// a cylinder), the cap is new, and the section runs with the imprint exactly
// when the imprint already winds against the square.
TEST(SplitFaceByImprints, AClosedImprintInsideCutsAnIsland) {
    struct Row {
        const char* name;
        FaceImprint imprint;
        std::pair<double, double> range;
    };
    const Row rows[] = {
        {"counterclockwise, with the boundary", circle_imprint(2, 2, 1), {1.0, 0.0}},
        {"clockwise, against the boundary", circle_imprint(2, 2, 1).reversed(), {0.0, 1.0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = fixtures::square_face(4.0);
        EditSession session(std::move(fixture.model));
        const std::vector<FaceImprint> imprints = {row.imprint};
        const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, imprints);
        ASSERT_TRUE(splits.has_value());
        ASSERT_EQ(splits->size(), 1u);
        const auto& split = splits->front();
        EXPECT_EQ(split.face, fixture.face);
        ASSERT_EQ(split.sections.size(), 1u);
        EXPECT_EQ(split.sections[0].imprint, 0u);
        EXPECT_EQ(split.sections[0].range, row.range);
        session.commit_and_expect_cells({5, 6, 2, 1});

        const auto& model = session.model();
        const auto holes = inner_loops(model, fixture.face);
        ASSERT_EQ(holes.size(), 1u);
        const auto hole_edges = holes[0].edges();
        ASSERT_EQ(hole_edges.size(), 1u);
        EXPECT_TRUE(hole_edges[0].is<model::views::Edge::Vertexless>());
        EXPECT_EQ(hole_edges[0].core().key(), split.sections[0].edge);
        const auto cap = model::views::Face(model, split.new_face, false).loops();
        ASSERT_EQ(cap.size(), 1u);
        EXPECT_TRUE(cap[0].kind().is<model::views::LoopKind::Outer>());
        ASSERT_EQ(cap[0].edges().size(), 1u);
        EXPECT_EQ(cap[0].edges()[0].core().key(), split.sections[0].edge);
        // The hole runs against the square, so the face keeps its area sign.
        const auto area = model::views::Face(model, fixture.face, false).boundary_signed_area();
        ASSERT_TRUE(area.has_value());
        EXPECT_GT(*area, 0.0);
    }
}

// Concentric circles (the section of a block face through a torus) cut
// nested islands: each circle is a hole of the piece that holds it, never
// of a face whose region does not hold it, in whatever order they come, so
// that every point of the square lies in exactly one piece.
TEST(SplitFaceByImprints, NestedClosedImprintsCutIslandsInsideIslands) {
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> circles;  // centre x at y = 2, radius; in imprint order
    };
    const Row rows[] = {
        {"outer first", {{2.0, 1.5}, {2.0, 0.5}}},
        {"inner first", {{2.0, 0.5}, {2.0, 1.5}}},
        {"three, the middle last", {{2.0, 0.4}, {2.0, 1.8}, {2.0, 1.0}}},
        {"two side by side inside a third", {{2.0, 1.9}, {1.3, 0.5}, {2.7, 0.5}}},
        // The last island takes the two holes it encloses and leaves the one
        // beside it to the face.
        {"two inside a third and one beside it, the third last", {{1.5, 0.3}, {0.4, 0.3}, {2.5, 0.3}, {2.0, 1.2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = fixtures::square_face(4.0);
        EditSession session(std::move(fixture.model));
        std::vector<FaceImprint> imprints;
        for (const auto& [x, r] : row.circles) imprints.push_back(circle_imprint(x, 2, r));
        const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, imprints);
        ASSERT_TRUE(splits.has_value());
        ASSERT_EQ(splits->size(), imprints.size());
        std::vector<topology::FaceKey> pieces = {fixture.face};
        std::vector<std::size_t> named;
        for (const auto& split : *splits) {
            pieces.push_back(split.new_face);
            ASSERT_EQ(split.sections.size(), 1u);
            named.push_back(split.sections[0].imprint);
        }
        std::ranges::sort(named);
        for (std::size_t k = 0; k < named.size(); ++k) EXPECT_EQ(named[k], k);
        const std::size_t n = imprints.size();
        session.commit_and_expect_cells({4 + n, 4 + 2 * n, 1 + n, 1});

        const auto& model = session.model();
        std::size_t holes = 0;
        std::vector<model::views::FaceTrimDomain> regions;
        for (const auto piece : pieces) {
            holes += inner_loops(model, piece).size();
            auto region = model::views::FaceTrimDomain::create(model::views::Face(model, piece, false), 1e-9);
            ASSERT_TRUE(region.has_value());
            regions.push_back(std::move(*region));
        }
        EXPECT_EQ(holes, n);
        for (const geometry::Point2 p : {geometry::Point2{2.0, 2.0},
                                         {1.3, 2.0},
                                         {2.7, 2.0},
                                         {2.0, 2.75},
                                         {2.0, 3.3},
                                         {0.1, 0.1},
                                         {2.0, 3.95},
                                         {0.4, 2.0},
                                         {0.75, 2.0}}) {
            std::size_t holding = 0;
            for (const auto& region : regions) {
                holding += region.classify(p).is<model::views::TrimClassification::Inside>() ? 1 : 0;
            }
            EXPECT_EQ(holding, 1u) << p.x << ", " << p.y;
        }
    }
}

TEST(SplitFaceByImprints, AClosedImprintThroughACornerIsNotRealized) {
    auto fixture = fixtures::square_face(4.0);
    EditSession session(std::move(fixture.model));
    // The circle about (1, 1) through the corner (0, 0), starting there.
    const std::vector<FaceImprint> imprints = {flat_imprint({0, 3}, {4, 3}),
                                               arc_imprint(1, 1, std::sqrt(2.0), 1.25 * pi, 3.25 * pi)};
    const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, imprints);
    ASSERT_FALSE(splits.has_value());
    EXPECT_EQ(splits.error(), FaceImprintSplitError(FaceImprintSplitError::ImprintNotRealized{fixture.face, 1}));
}

// A circle inside the square that touches its bottom side at (2, 0), where
// it starts, is no island: the side is split there and the circle is cut as
// a chord from that corner back to it, whichever way it runs. The circle
// becomes the new face's one loop; the square keeps a loop that passes the
// point twice.
TEST(SplitFaceByImprints, AClosedImprintTouchingTheBoundaryIsCutAsAChordFromThere) {
    const std::pair<const char*, FaceImprint> rows[] = {
        {"counterclockwise", arc_imprint(2, 1, 1, -0.5 * pi, 1.5 * pi)},
        {"clockwise", arc_imprint(2, 1, 1, -0.5 * pi, 1.5 * pi).reversed()},
    };
    for (const auto& [name, imprint] : rows) {
        SCOPED_TRACE(name);
        auto fixture = fixtures::square_face(4.0);
        EditSession session(std::move(fixture.model));
        const std::vector<FaceImprint> imprints = {imprint.clone()};
        const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        ASSERT_EQ(splits->size(), 1u);
        const auto& split = splits->front();
        EXPECT_EQ(named_imprints(split), (std::vector<std::size_t>{0}));
        session.commit_and_expect_cells({5, 6, 2, 1});

        const auto& model = session.model();
        const auto disc = model::views::Face(model, split.new_face, false).loops();
        ASSERT_EQ(disc.size(), 1u);
        ASSERT_EQ(disc[0].edges().size(), 1u);
        EXPECT_EQ(disc[0].edges()[0].core().key(), split.sections[0].edge);
        const auto rest = model::views::Face(model, split.face, false).loops();
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_EQ(rest[0].edges().size(), 6u);
        // Points of the disc (next to the touching point too) lie in the new
        // face only, the others in the square's part only.
        const auto disc_region = model::views::FaceTrimDomain::create(model.face_unchecked(split.new_face), 1e-9);
        const auto rest_region = model::views::FaceTrimDomain::create(model.face_unchecked(split.face), 1e-9);
        ASSERT_TRUE(disc_region.has_value() && rest_region.has_value());
        const auto inside = [](const model::views::FaceTrimDomain& region, geometry::Point2 p) {
            return region.classify(p).is<model::views::TrimClassification::Inside>();
        };
        for (const geometry::Point2 p : {geometry::Point2{2.0, 1.0}, {2.0, 0.05}, {1.2, 1.5}, {2.9, 0.8}}) {
            EXPECT_TRUE(inside(*disc_region, p)) << p.x << ", " << p.y;
            EXPECT_FALSE(inside(*rest_region, p)) << p.x << ", " << p.y;
        }
        for (const geometry::Point2 p : {geometry::Point2{1.5, 0.05}, {2.5, 0.05}, {2.0, 2.2}, {3.5, 3.5}}) {
            EXPECT_FALSE(inside(*disc_region, p)) << p.x << ", " << p.y;
            EXPECT_TRUE(inside(*rest_region, p)) << p.x << ", " << p.y;
        }
    }
}

TEST(SplitFaceByImprints, OpenImprintsSplitAlongChordsAndLoopsOfPieces) {
    struct Row {
        const char* name;
        std::vector<FaceImprint> imprints;
        // The imprints each split names, in split order.
        std::vector<std::vector<std::size_t>> named;
        std::array<std::size_t, 4> cells;
        std::size_t inner_loops;
    };
    const Row rows[] = {
        {"a chord between two edges", {flat_imprint({0, 2}, {4, 2})}, {{0}}, {6, 7, 2, 1}, 0},
        {"a chord between two corners", {flat_imprint({0, 0}, {4, 4})}, {{0}}, {4, 5, 2, 1}, 0},
        {"the same chord twice: the later is not required",
         {flat_imprint({0, 2}, {4, 2}), flat_imprint({0, 2}, {4, 2})},
         {{0}},
         {6, 7, 2, 1},
         0},
        {"a lens of two open imprints",
         {flat_imprint({1, 2}, {3, 2}), arc_imprint(2, 2, 1, 0.0, pi)},
         {{0, 1}},
         {6, 7, 2, 1},
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = fixtures::square_face(4.0);
        EditSession session(std::move(fixture.model));
        const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, row.imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        ASSERT_EQ(splits->size(), row.named.size());
        for (std::size_t s = 0; s < splits->size(); ++s) {
            auto named = named_imprints((*splits)[s]);
            std::ranges::sort(named);
            EXPECT_EQ(named, row.named[s]);
            EXPECT_EQ((*splits)[s].face, fixture.face);
        }
        session.commit_and_expect_cells(row.cells);
        EXPECT_EQ(inner_loops(session.model(), fixture.face).size(), row.inner_loops);
    }
}

// A loop of open imprints inside the square with chords across its inside
// (a face already cut in two, imprinted on a larger face): its pieces meet
// three at a node, so the loop is the walk round the outside, cut as an
// island, and the chords then cut the island: the square keeps its outer
// loop and gains the loop as its one hole, and the island's parts have the
// areas of the loop's parts, all counterclockwise.
TEST(SplitFaceByImprints, ALoopWithChordsInsideCutsAnIslandThenTheChordsCutIt) {
    struct Row {
        const char* name;
        std::vector<FaceImprint> imprints;
        std::vector<double> areas;  // of the island's parts, ascending
        std::array<std::size_t, 4> cells;
    };
    const auto loop_split_at = [](std::vector<double> xs) {
        // The loop (1, 1) to (3, 3), counterclockwise, with a node at each
        // x of `xs` on its bottom and top sides and a chord between them.
        std::vector<FaceImprint> imprints;
        xs.insert(xs.begin(), 1.0);
        xs.push_back(3.0);
        for (std::size_t k = 0; k + 1 < xs.size(); ++k) imprints.push_back(flat_imprint({xs[k], 1}, {xs[k + 1], 1}));
        imprints.push_back(flat_imprint({3, 1}, {3, 3}));
        for (std::size_t k = xs.size() - 1; k > 0; --k) imprints.push_back(flat_imprint({xs[k], 3}, {xs[k - 1], 3}));
        imprints.push_back(flat_imprint({1, 3}, {1, 1}));
        for (std::size_t k = 1; k + 1 < xs.size(); ++k) imprints.push_back(flat_imprint({xs[k], 3}, {xs[k], 1}));
        return imprints;
    };
    const Row rows[] = {
        {"one chord", loop_split_at({2.0}), {2.0, 2.0}, {10, 12, 3, 1}},
        {"two chords", loop_split_at({1.5, 2.5}), {1.0, 1.0, 2.0}, {12, 15, 4, 1}},
        {"a chord bent at a node of its own",
         {flat_imprint({3, 1}, {3, 2}), flat_imprint({3, 2}, {3, 3}), flat_imprint({3, 3}, {2, 3}),
          flat_imprint({2, 3}, {1, 3}), flat_imprint({1, 3}, {1, 1}), flat_imprint({1, 1}, {3, 1}),
          flat_imprint({3, 2}, {2, 2}), flat_imprint({2, 2}, {2, 3})},
         {1.0, 3.0},
         {11, 13, 3, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = fixtures::square_face(4.0);
        EditSession session(std::move(fixture.model));
        const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, row.imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        std::vector<std::size_t> named;
        std::vector<topology::FaceKey> faces;
        for (const auto& split : *splits) {
            EXPECT_NE(split.new_face, fixture.face);
            const auto more = named_imprints(split);
            named.insert(named.end(), more.begin(), more.end());
            if (std::ranges::find(faces, split.new_face) == faces.end()) faces.push_back(split.new_face);
        }
        std::ranges::sort(named);
        named.erase(std::unique(named.begin(), named.end()), named.end());
        EXPECT_EQ(named.size(), row.imprints.size());
        // The loop's nodes and pieces, and one cut joining the hole to the
        // square's loop.
        session.commit_and_expect_cells(row.cells);
        const auto& model = session.model();
        EXPECT_EQ(inner_loops(model, fixture.face).size(), 1u);
        EXPECT_EQ(model::views::Face(model, fixture.face, false).boundary_signed_area(), 16.0);
        std::vector<double> areas;
        for (const auto face : faces) {
            const auto area = model::views::Face(model, face, false).boundary_signed_area();
            ASSERT_TRUE(area.has_value());
            areas.push_back(*area);
        }
        std::ranges::sort(areas);
        ASSERT_EQ(areas.size(), row.areas.size());
        for (std::size_t k = 0; k < areas.size(); ++k) EXPECT_NEAR(areas[k], row.areas[k], 1e-12);
    }
}

// An arc from one hole's wall round another hole and back to the same wall
// (a ball's section of a holed slab): the region between the arc and the
// first hole becomes a face that takes the other hole with it, joined to
// its loop, and the face keeps the first hole grown by that region.
TEST(SplitFaceByImprints, AnArcFromAHoleRoundAnotherTakesThatHoleWithItsRegion) {
    using geometry::Point3;
    const std::vector<Point3> outer{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
    const std::vector<std::vector<Point3>> holes{{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                                                 {{2.5, 0.5, 0}, {3.5, 0.5, 0}, {3.5, 2.5, 0}, {2.5, 2.5, 0}}};
    // The circle of radius 1.2 about the first hole's centre crosses the
    // second hole's wall x = 2.5 at the angles +-acos(1 / 1.2).
    const double r = 1.2;
    const double crossing = std::acos(1.0 / r);
    const FaceImprint arc = arc_imprint(1.5, 1.5, r, crossing, tau - crossing);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counterclockwise");
        EditSession built;
        const auto face = add_polygon_with_holes_edit(built.edit(), geometry::dim3::Frame::xyz(), outer, holes);
        ASSERT_TRUE(face.has_value());
        built.commit_and_expect_cells({12, 14, 1, 1});
        EditSession session(std::move(built.model()));
        const std::vector<FaceImprint> imprints = {reversed ? arc.reversed() : arc.clone()};
        const auto splits = split_face_by_imprints_edit(session.edit(), *face, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        ASSERT_EQ(splits->size(), 1u);
        EXPECT_EQ(named_imprints(splits->front()), std::vector<std::size_t>{0});
        session.commit_and_expect_cells({14, 17, 2, 1});
        const auto& model = session.model();
        const auto region = splits->front().new_face;
        EXPECT_EQ(inner_loops(model, *face).size(), 1u);
        EXPECT_EQ(inner_loops(model, region).size(), 1u);
        EXPECT_EQ(inner_loops(model, region).front().edges().size(), 4u);
        // Points of the region, of the face outside the arc, and of the
        // holes, which neither holds.
        const std::vector<std::pair<geometry::Point2, std::optional<topology::FaceKey>>>
            probes{{{0.5, 1.5}, region},       {{2.2, 1.5}, region},      {{2.45, 2.0}, region},
                   {{1.5, 0.45}, region},      {{0.2, 0.2}, *face},       {{2.45, 2.5}, *face},
                   {{3.8, 1.5}, *face},        {{1.5, 2.8}, *face},       {{1.5, 1.5}, std::nullopt},
                   {{3.0, 1.5}, std::nullopt}, {{2.6, 1.5}, std::nullopt}};
        for (const auto& [point, holder] : probes) {
            for (const auto piece : {*face, region}) {
                const auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(piece),
                                                                         imprint_tolerance);
                ASSERT_TRUE(domain.has_value());
                EXPECT_EQ(domain->classify(point).is<model::views::TrimClassification::Inside>(), holder == piece)
                    << point.x << " " << point.y;
            }
        }
    }
}

// Circles on the 4 x 3 face with two holes that touch a hole's side at
// one point, where they start (a rod's section of a slab with slanted
// holes, its rim on a hole's edge): the side is split there and each is cut
// from that corner, whichever way it runs. A circle that stays off the
// other hole becomes a face of its own, the hole growing by it at that
// point; one across the other hole's corner joins the holes along one arc,
// and the arc back to the touch goes in at the angle it runs into of the
// two the joined loop has there.
TEST(SplitFaceByImprints, AClosedImprintTouchingAHoleIsCutFromThatPoint) {
    using geometry::Point3;
    const std::vector<Point3> outer{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
    const std::vector<std::vector<Point3>> holes{{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                                                 {{2.5, 0.5, 0}, {3.5, 0.5, 0}, {3.5, 2.5, 0}, {2.5, 2.5, 0}}};
    // The circle of radius 0.45 about (2.05, 0.7) touches the second hole's
    // side x = 2.5 and crosses the first hole's sides x = 2 and y = 1.
    const double r = 0.45;
    const double side = std::atan2(std::sqrt(r * r - 0.05 * 0.05), -0.05);
    const double bottom = std::atan2(0.3, -std::sqrt(r * r - 0.3 * 0.3));
    struct Row {
        const char* name;
        std::vector<FaceImprint> imprints;
        std::array<std::size_t, 4> cells;
        // Points of the piece cut off (none for one in a hole), of the face
        // it leaves, and of the holes, which neither holds.
        std::vector<geometry::Point2> cut_off;
        std::vector<geometry::Point2> rest;
        std::vector<geometry::Point2> in_holes;
    };
    const Row rows[] = {
        {"a circle touching the first hole's bottom side",
         {arc_imprint(1.5, 0.6, 0.4, 0.5 * pi, 2.5 * pi)},
         {13, 16, 2, 1},
         {{1.5, 0.6}, {1.5, 0.97}, {1.2, 0.6}},
         {{1.2, 0.97}, {1.8, 0.97}, {0.5, 0.5}, {1.5, 0.15}},
         {{1.5, 1.05}}},
        {"the same circle run clockwise",
         {arc_imprint(1.5, 0.6, 0.4, 0.5 * pi, 2.5 * pi).reversed()},
         {13, 16, 2, 1},
         {{1.5, 0.6}, {1.5, 0.97}, {1.2, 0.6}},
         {{1.2, 0.97}, {1.8, 0.97}, {0.5, 0.5}, {1.5, 0.15}},
         {{1.5, 1.05}}},
        {"a circle touching the second hole across the first hole's corner",
         {arc_imprint(2.05, 0.7, r, 0.0, side), arc_imprint(2.05, 0.7, r, bottom, tau)},
         {15, 18, 2, 1},
         {{2.2, 0.7}, {2.47, 0.7}, {1.9, 0.9}},
         {{2.45, 0.3}, {2.47, 0.9}, {2.2, 1.5}, {0.5, 0.5}},
         {{1.9, 1.05}, {2.55, 0.7}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditSession built;
        const auto face = add_polygon_with_holes_edit(built.edit(), geometry::dim3::Frame::xyz(), outer, holes);
        ASSERT_TRUE(face.has_value());
        built.commit_and_expect_cells({12, 14, 1, 1});
        EditSession session(std::move(built.model()));
        const auto splits = split_face_by_imprints_edit(session.edit(), *face, row.imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        session.commit_and_expect_cells(row.cells);
        const auto& model = session.model();
        std::vector<topology::FaceKey> pieces = {*face};
        // Joining the holes keeps the face whole: its split names no new one.
        for (const auto& split : *splits) {
            if (std::ranges::find(pieces, split.new_face) == pieces.end()) pieces.push_back(split.new_face);
        }
        const auto holder = [&](geometry::Point2 p) {
            std::vector<topology::FaceKey> holding;
            for (const auto piece : pieces) {
                const auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(piece),
                                                                         imprint_tolerance);
                EXPECT_TRUE(domain.has_value());
                if (domain && domain->classify(p).is<model::views::TrimClassification::Inside>()) {
                    holding.push_back(piece);
                }
            }
            return holding;
        };
        const auto cut_off = holder(row.cut_off.front());
        ASSERT_EQ(cut_off.size(), 1u);
        EXPECT_NE(cut_off.front(), *face);
        for (const auto p : row.cut_off) EXPECT_EQ(holder(p), cut_off) << p.x << " " << p.y;
        for (const auto p : row.rest) EXPECT_EQ(holder(p), std::vector{*face}) << p.x << " " << p.y;
        for (const auto p : row.in_holes) EXPECT_TRUE(holder(p).empty()) << p.x << " " << p.y;
    }
}

// Islands first, then loops of pieces, then chords, whatever the input
// order; every section names a position of the input list.
TEST(SplitFaceByImprints, SplitsComeIslandsThenLoopsThenChords) {
    auto fixture = fixtures::square_face(4.0);
    EditSession session(std::move(fixture.model));
    const std::vector<FaceImprint> imprints = {
        flat_imprint({0, 2}, {4, 2}),      // the chord
        arc_imprint(2, 3, 0.5, 0.0, pi),   // the lens above it
        circle_imprint(2, 1, 0.5),         // the island below it
        flat_imprint({1.5, 3}, {2.5, 3}),  // the lens's other side
    };
    const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, imprints);
    ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
    ASSERT_EQ(splits->size(), 3u);
    EXPECT_EQ(named_imprints((*splits)[0]), std::vector<std::size_t>{2});
    auto lens = named_imprints((*splits)[1]);
    std::ranges::sort(lens);
    EXPECT_EQ(lens, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(named_imprints((*splits)[2]), std::vector<std::size_t>{0});
    // Two chord ends and two lens corners, the island's own 0-cell; two split
    // sides, the chord, the lens, the circle and the islands' two cuts.
    session.commit_and_expect_cells({9, 12, 4, 1});
    // The chord leaves the island in the face's lower part and the lens's
    // hole in the upper part, one inner loop each.
    const auto& model = session.model();
    const auto chord = (*splits)[2];
    EXPECT_EQ(inner_loops(model, chord.face).size(), 1u);
    EXPECT_EQ(inner_loops(model, chord.new_face).size(), 1u);
}

// A lens of two open imprints and a circle, one inside the other or side by
// side (a plane's section of a ball and of the flat bottom and the wall of a
// hole drilled into it): the circle is cut first, as an island, and the
// lens is then cut out of the piece that holds it, the island or the face,
// so that every point of the square lies in exactly one piece.
TEST(SplitFaceByImprints, ALoopOfPiecesIsCutOutOfTheIslandThatHoldsIt) {
    struct Row {
        const char* name;
        std::array<double, 3> circle;  // centre x, y and radius
        std::array<double, 3> lens;    // the centre x, y and radius of its arc above its chord
        // Inner loops of the face, the island and the lens's cap.
        std::array<std::size_t, 3> holes;
    };
    const Row rows[] = {
        {"the lens inside the island", {2.0, 2.0, 1.5}, {2.0, 2.0, 0.5}, {1, 1, 0}},
        {"the island inside the lens", {2.0, 2.6, 0.3}, {2.0, 2.0, 1.5}, {1, 0, 1}},
        {"side by side", {1.0, 1.0, 0.5}, {2.5, 2.5, 0.5}, {2, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = fixtures::square_face(4.0);
        EditSession session(std::move(fixture.model));
        const auto [cx, cy, cr] = row.circle;
        const auto [lx, ly, lr] = row.lens;
        const std::vector<FaceImprint> imprints = {
            circle_imprint(cx, cy, cr),
            flat_imprint({lx - lr, ly}, {lx + lr, ly}),
            arc_imprint(lx, ly, lr, 0.0, pi),
        };
        const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        ASSERT_EQ(splits->size(), 2u);
        EXPECT_EQ(named_imprints((*splits)[0]), std::vector<std::size_t>{0});
        auto lens = named_imprints((*splits)[1]);
        std::ranges::sort(lens);
        EXPECT_EQ(lens, (std::vector<std::size_t>{1, 2}));
        // The square's corners, the circle's 0-cell and the lens's corners;
        // the square's sides, the circle, the lens's two sides and the cuts
        // joining each hole to the loop round it.
        session.commit_and_expect_cells({7, 9, 3, 1});

        const auto& model = session.model();
        const std::array pieces = {fixture.face, (*splits)[0].new_face, (*splits)[1].new_face};
        std::vector<model::views::FaceTrimDomain> regions;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            EXPECT_EQ(inner_loops(model, pieces[k]).size(), row.holes[k]) << k;
            auto region = model::views::FaceTrimDomain::create(model::views::Face(model, pieces[k], false), 1e-9);
            ASSERT_TRUE(region.has_value());
            regions.push_back(std::move(*region));
        }
        for (const geometry::Point2 p : {geometry::Point2{cx, cy - 0.9 * cr},
                                         {cx, cy + 0.9 * cr},
                                         {lx, ly + 0.5 * lr},
                                         {lx, ly - 0.1},
                                         {lx - 0.9 * lr, ly + 0.1 * lr},
                                         {0.1, 0.1},
                                         {3.9, 3.9}}) {
            std::size_t holding = 0;
            for (const auto& region : regions) {
                holding += region.classify(p).is<model::views::TrimClassification::Inside>() ? 1 : 0;
            }
            EXPECT_EQ(holding, 1u) << p.x << ", " << p.y;
        }
    }
}

// Every part of a cut cylinder wall has `wrapping` wrapping loops and lays
// out into one chart; together the parts cover the wall (area 2 pi).
void expect_parts_cover_wall(const model::Model& model, std::span<const topology::FaceKey> parts,
                             std::size_t wrapping) {
    double area = 0.0;
    for (const auto face : parts) {
        const auto* attr = model.faces().get(face);
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(attr->wrapping().size(), wrapping);
        const auto view = model.face_unchecked(face);
        EXPECT_TRUE(model::views::UnwrappedFaceDomain::of_face(view).has_value());
        area += std::abs(*view.boundary_signed_area());
    }
    EXPECT_NEAR(area, tau, 1e-9);
}

// Splits the wall along `imprints`, which must all be named by the splits,
// into `faces` parts with `cells` after the commit; every part is bounded by
// one outer loop alone and together they cover the wall.
void expect_wall_split(EditSession& session, topology::FaceKey wall, std::span<const FaceImprint> imprints,
                       std::size_t faces, const std::array<std::size_t, 4>& cells) {
    const auto splits = split_face_by_imprints_edit(session.edit(), wall, imprints);
    ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
    std::vector<topology::FaceKey> parts = {wall};
    std::vector<std::size_t> named;
    for (const auto& split : *splits) {
        parts.push_back(split.new_face);
        for (const auto index : named_imprints(split)) named.push_back(index);
    }
    std::ranges::sort(parts);
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    EXPECT_EQ(parts.size(), faces);
    std::ranges::sort(named);
    std::vector<std::size_t> all(imprints.size());
    for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
    EXPECT_EQ(named, all);
    session.commit_and_expect_cells(cells);
    expect_parts_cover_wall(session.model(), parts, 0);
}

// Circles around a cylinder wall cut it into bands, one more than there are
// circles; a circle stored in pieces in different periodic images is first
// laid into one, or its pieces would not chain.
TEST(SplitFaceByImprints, CirclesAroundACylinderWallCutItIntoBands) {
    struct Row {
        const char* name;
        // (height, u0, u1) per imprint.
        std::vector<std::array<double, 3>> arcs;
        // The imprints each split names, in split order.
        std::vector<std::vector<std::size_t>> named;
        std::array<std::size_t, 4> cells;
    };
    const Row rows[] = {
        {"one circle", {{0.5, 0.0, tau}}, {{0}}, {3, 5, 4, 1}},
        {"three circles", {{0.25, 0.0, tau}, {0.75, tau, 0.0}, {0.5, 0.0, tau}}, {{0}, {1}, {2}}, {5, 9, 6, 1}},
        {"two halves a period apart", {{0.5, 0.0, pi}, {0.5, pi + tau, 2 * tau}}, {{0, 1}}, {4, 6, 4, 1}},
        {"two halves, the second stored backwards two periods back",
         {{0.5, 0.0, pi}, {0.5, -tau, pi - 2 * tau}},
         {{0, 1}},
         {4, 6, 4, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        EditSession session(std::move(band.model));
        const auto surface = session.model().faces().get(band.wall)->surface;
        std::vector<FaceImprint> imprints;
        for (const auto& [height, u0, u1] : row.arcs) imprints.push_back(wall_circle(surface, height, u0, u1));
        const auto splits = split_face_by_imprints_edit(session.edit(), band.wall, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        ASSERT_EQ(splits->size(), row.named.size());
        std::vector<topology::FaceKey> bands = {band.wall};
        for (std::size_t s = 0; s < splits->size(); ++s) {
            auto named = named_imprints((*splits)[s]);
            std::ranges::sort(named);
            EXPECT_EQ(named, row.named[s]);
            bands.push_back((*splits)[s].new_face);
        }
        session.commit_and_expect_cells(row.cells);
        // Every band keeps two wrapping loops.
        expect_parts_cover_wall(session.model(), bands, 2);
    }
}

// The circle of latitude `v` on the sphere of radius 2 about the origin,
// once around along +u.
FaceImprint sphere_latitude(double v) {
    const auto frame = geometry::dim3::Frame::from_xz({0, 0, 2.0 * std::sin(v)}, geometry::Vector3{1, 0, 0},
                                                      geometry::Vector3{0, 0, 1});
    return {{geometry::dim3::Circle{geometry::dim3::Plane{frame}, 2.0 * std::cos(v)}, {{0.0}, {tau}}},
            fixtures::segment2({0.0, v}, {tau, v})};
}

// The section of that sphere by the plane y = `y` (1.6 unless given): a
// circle of radius sqrt(4 - y^2) (1.2) about the y axis, clear of the poles
// and of the seam, its latitudes within +-0.65 at most, with its fitted
// pcurve (closed in u and v).
FaceImprint sphere_island(double y = 1.6) {
    const geometry::dim3::Surface sphere = geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 2.0};
    const geometry::dim3::Curve circle =
        geometry::dim3::Circle{geometry::dim3::Plane{geometry::dim3::Frame::from_xz({0, y, 0},
                                                                                    geometry::Vector3{1, 0, 0},
                                                                                    geometry::Vector3{0, 1, 0})},
                               std::sqrt(4.0 - y * y)};
    const auto trace = geometry::dim3::intersections::surface_surface::SectionTrace::build(circle, sphere, 0.0, tau,
                                                                                           1e-9);
    EXPECT_TRUE(trace.has_value());
    auto pcurve = trace->pcurve_over(geometry::dim3::intersections::IntersectionOptions{}, 0.0, 1.0);
    EXPECT_TRUE(pcurve.has_value());
    return {{circle, {{0.0}, {tau}}}, std::move(pcurve->pcurve)};
}

TEST(SplitFaceByImprints, ClosedImprintsBesideAChainAroundASphereAreIslandsOfTheCapThatHoldsThem) {
    // The latitude cuts the sphere into caps, the face keeping the one above
    // it; the island is then cut in the cap on its side, whichever order
    // the imprints come in.
    struct Row {
        const char* name;
        double latitude;
        bool island_first;
        bool island_in_upper_cap;
    };
    const Row rows[] = {
        {"latitude above the island", 0.9, false, false},
        {"latitude below the island", -0.9, false, true},
        {"island listed first", 0.9, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sphere_face = fixtures::closed_face(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 2.0},
                                                 {2, 1, 1, 1});
        EditSession session(std::move(sphere_face.model));
        const std::size_t island = row.island_first ? 0 : 1;
        std::vector<FaceImprint> imprints;
        imprints.push_back(row.island_first ? sphere_island() : sphere_latitude(row.latitude));
        imprints.push_back(row.island_first ? sphere_latitude(row.latitude) : sphere_island());
        ASSERT_TRUE(imprints[island].is_closed());
        const auto splits = split_face_by_imprints_edit(session.edit(), sphere_face.face, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        ASSERT_EQ(splits->size(), 2u);
        const auto& caps = (*splits)[0];
        EXPECT_EQ(caps.face, sphere_face.face);
        EXPECT_EQ(named_imprints(caps), std::vector<std::size_t>{1 - island});
        const auto& cut = (*splits)[1];
        EXPECT_EQ(cut.face, row.island_in_upper_cap ? caps.face : caps.new_face);
        EXPECT_EQ(named_imprints(cut), std::vector<std::size_t>{island});
        EXPECT_EQ(inner_loops(session.model(), cut.face).size(), 1u);
        session.commit_and_expect_cells({4, 4, 4, 2});
    }
}

// Two sections of the sphere by the planes y = 1.6 and y = 1.9, one inside
// the other, both in the cap below the latitude: the inner is cut out of
// the outer's island, not out of the cap, whichever comes first.
TEST(SplitFaceByImprints, NestedClosedImprintsBesideAChainAroundASphereAreCutOneOutOfTheOther) {
    struct Row {
        const char* name;
        std::size_t outer;
        std::size_t inner;
    };
    const Row rows[] = {
        {"outer listed first", 1, 2},
        {"inner listed first", 2, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sphere_face = fixtures::closed_face(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 2.0},
                                                 {2, 1, 1, 1});
        EditSession session(std::move(sphere_face.model));
        std::vector<FaceImprint> imprints;
        imprints.push_back(sphere_latitude(0.9));
        imprints.push_back(sphere_island(row.outer == 1 ? 1.6 : 1.9));
        imprints.push_back(sphere_island(row.outer == 1 ? 1.9 : 1.6));
        const auto splits = split_face_by_imprints_edit(session.edit(), sphere_face.face, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        ASSERT_EQ(splits->size(), 3u);
        const auto& caps = (*splits)[0];
        EXPECT_EQ(named_imprints(caps), std::vector<std::size_t>{0});
        const auto outer = std::ranges::find(*splits, std::vector{row.outer}, named_imprints);
        const auto inner = std::ranges::find(*splits, std::vector{row.inner}, named_imprints);
        ASSERT_NE(outer, splits->end());
        ASSERT_NE(inner, splits->end());
        EXPECT_EQ(outer->face, caps.new_face);
        EXPECT_EQ(inner->face, outer->new_face);
        const auto& model = session.model();
        EXPECT_EQ(inner_loops(model, caps.face).size(), 0u);
        EXPECT_EQ(inner_loops(model, caps.new_face).size(), 1u);
        EXPECT_EQ(inner_loops(model, outer->new_face).size(), 1u);
        EXPECT_EQ(inner_loops(model, inner->new_face).size(), 0u);
        session.commit_and_expect_cells({5, 6, 5, 2});
    }
}

TEST(SplitFaceByImprints, ALatitudeCutsASphereBoundedByAHoleAloneIntoCapsTheHoleGoingWithItsCap) {
    // The island cut first leaves the face bounded by its hole alone; the
    // latitude then cuts that face into caps, the face keeping the one
    // above, and the hole goes with the cap on its side. The result is the
    // one of cutting the latitude first and the island in its cap.
    struct Row {
        const char* name;
        double latitude;
        bool hole_in_upper_cap;
    };
    const Row rows[] = {
        {"latitude above the hole", 0.9, false},
        {"latitude below the hole", -0.9, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sphere_face = fixtures::closed_face(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 2.0},
                                                 {2, 1, 1, 1});
        EditSession session(std::move(sphere_face.model));
        const topology::FaceKey face = sphere_face.face;
        const std::vector<FaceImprint> island = {sphere_island()};
        const auto holed = split_face_by_imprints_edit(session.edit(), face, island);
        ASSERT_TRUE(holed.has_value()) << holed.error().value.index();
        ASSERT_EQ(inner_loops(session.model(), face).size(), 1u);
        ASSERT_EQ(session.model().faces().get(face)->boundary.loop_list()->size(), 1u);

        const std::vector<FaceImprint> latitude = {sphere_latitude(row.latitude)};
        const auto splits = split_face_by_imprints_edit(session.edit(), face, latitude);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        ASSERT_EQ(splits->size(), 1u);
        const auto& caps = splits->front();
        EXPECT_EQ(caps.face, face);
        EXPECT_EQ(named_imprints(caps), std::vector<std::size_t>{0});
        const topology::FaceKey holder = row.hole_in_upper_cap ? face : caps.new_face;
        const topology::FaceKey other = row.hole_in_upper_cap ? caps.new_face : face;
        EXPECT_EQ(inner_loops(session.model(), holder).size(), 1u);
        EXPECT_EQ(inner_loops(session.model(), other).size(), 0u);
        session.commit_and_expect_cells({4, 4, 4, 2});
    }
}

// Half `half` (0 or 1) of the section of that sphere by the plane y = `y`,
// a circle about the y axis clear of the poles and of the seam, with its
// fitted pcurve: the two halves close a loop of open imprints.
FaceImprint sphere_section_half(double y, int half) {
    const geometry::dim3::Surface sphere = geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 2.0};
    const geometry::dim3::Curve circle =
        geometry::dim3::Circle{geometry::dim3::Plane{geometry::dim3::Frame::from_xz({0, y, 0},
                                                                                    geometry::Vector3{1, 0, 0},
                                                                                    geometry::Vector3{0, 1, 0})},
                               std::sqrt(4.0 - y * y)};
    const auto trace = geometry::dim3::intersections::surface_surface::SectionTrace::build(circle, sphere, 0.0, tau,
                                                                                           1e-9);
    EXPECT_TRUE(trace.has_value());
    auto pcurve = trace->pcurve_over(geometry::dim3::intersections::IntersectionOptions{}, 0.5 * half,
                                     0.5 * (half + 1));
    EXPECT_TRUE(pcurve.has_value());
    return {{circle, {{pi * half}, {pi * (half + 1)}}}, std::move(pcurve->pcurve)};
}

TEST(SplitFaceByImprints, AnIslandOfAWholeSphereGoesWithThePieceOfALoopOfOpenImprintsThatHoldsIt) {
    // The loop cut by the plane y = `loop_y` (two open imprints) parts the
    // sphere; the island, the section by y = 1.6, lies on its +y side. The
    // piece there cuts the island, in whatever order the imprints come.
    struct Row {
        const char* name;
        double loop_y;
        bool island_first;
    };
    const Row rows[] = {
        {"loop round a cap that holds the island", 0.5, false},
        {"the same, the island listed first", 0.5, true},
        {"loop round a cap away from the island", -0.5, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sphere_face = fixtures::closed_face(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 2.0},
                                                 {2, 1, 1, 1});
        EditSession session(std::move(sphere_face.model));
        std::vector<FaceImprint> imprints;
        if (row.island_first) imprints.push_back(sphere_island());
        imprints.push_back(sphere_section_half(row.loop_y, 0));
        imprints.push_back(sphere_section_half(row.loop_y, 1));
        if (!row.island_first) imprints.push_back(sphere_island());
        const std::size_t island = row.island_first ? 0 : 2;
        const auto splits = split_face_by_imprints_edit(session.edit(), sphere_face.face, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        const auto holder = std::ranges::find_if(*splits, [&](const FaceImprintSplit& split) {
            return named_imprints(split) == std::vector<std::size_t>{island};
        });
        ASSERT_NE(holder, splits->end());
        // (0, 1, sqrt 3) lies on the island's side of either loop, (0, -2, 0)
        // on the other side. The piece of the loop at y = 0.5 is a cap with
        // the island its one hole; that of the loop at y = -0.5 has no
        // bounding loop and keeps the loop's hole besides the island's.
        const geometry::Point2 near_island{0.5 * pi, pi / 3.0};
        const geometry::Point2 far_side{1.5 * pi, 0.0};
        const auto domain = model::views::FaceTrimDomain::create(session.model().face_unchecked(holder->face), 1e-9);
        ASSERT_TRUE(domain.has_value());
        EXPECT_TRUE(domain->classify(near_island).is<model::views::TrimClassification::Inside>());
        EXPECT_TRUE(domain->classify(far_side).is<model::views::TrimClassification::Outside>());
        EXPECT_EQ(inner_loops(session.model(), holder->face).size(), row.loop_y > 0.0 ? 1u : 2u);
        session.commit_and_expect_cells({5, 6, 3, 1});
    }
}

// A tent of two imprints from the bottom circle of a wall back to it is no
// ring: its ends split the circle, and it is cut as a chord of the bottom
// loop.
TEST(SplitFaceByImprints, ATentOnACylinderWallIsCutAsAChord) {
    auto band = cylinder_wall();
    EditSession session(std::move(band.model));
    const auto surface = session.model().faces().get(band.wall)->surface;
    const std::vector<FaceImprint> imprints = {fixtures::wall_imprint(surface, {0.5 * pi, 0.0}, {pi, 0.5}),
                                               fixtures::wall_imprint(surface, {1.5 * pi, 0.0}, {pi, 0.5})};
    const auto splits = split_face_by_imprints_edit(session.edit(), band.wall, imprints);
    ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
    ASSERT_EQ(splits->size(), 1u);
    auto named = named_imprints(splits->front());
    std::ranges::sort(named);
    EXPECT_EQ(named, (std::vector<std::size_t>{0, 1}));
    // The first end gives the bottom circle (without vertex) its vertex, the
    // second splits it; the chord adds its two edges and the vertex where
    // they meet.
    session.commit_and_expect_cells({4, 6, 4, 1});
    const auto& model = session.model();
    // One part is the tent, bounded by an outer loop alone; the other keeps
    // both wrapping loops.
    std::size_t wrapping = 0;
    for (const auto face : {splits->front().face, splits->front().new_face}) {
        wrapping += model.faces().get(face)->wrapping().size();
        EXPECT_TRUE(model::views::UnwrappedFaceDomain::of_face(model.face_unchecked(face)).has_value());
    }
    EXPECT_EQ(wrapping, 2u);
}

// A circle once around a wall beside a tent hanging from one of its circles:
// the tent is cut as a chord first, then the circle cuts the part that is
// still a band. The wall ends as two bands and the tent, whose areas add up
// to the wall's.
TEST(SplitFaceByImprints, ACircleBesideATentCutsTheBandTheTentLeaves) {
    struct Row {
        const char* name;
        // The circle's height and the tent's foot and apex heights.
        double circle;
        double foot;
        double apex;
        // Whether the circle comes first in the list.
        bool circle_first;
    };
    const Row rows[] = {
        {"a tent on the bottom circle below the circle", 0.75, 0.0, 0.5, false},
        {"a tent on the top circle above the circle", 0.25, 1.0, 0.5, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        EditSession session(std::move(band.model));
        const auto surface = session.model().faces().get(band.wall)->surface;
        std::vector<FaceImprint> imprints = {fixtures::wall_imprint(surface, {0.5 * pi, row.foot}, {pi, row.apex}),
                                             fixtures::wall_imprint(surface, {1.5 * pi, row.foot}, {pi, row.apex})};
        const auto circle = wall_circle(surface, row.circle, 0.0, tau);
        imprints.insert(row.circle_first ? imprints.begin() : imprints.end(), circle.clone());
        const std::size_t circle_at = row.circle_first ? 0 : 2;
        const std::vector<std::size_t> tent = row.circle_first ? std::vector<std::size_t>{1, 2}
                                                               : std::vector<std::size_t>{0, 1};

        const auto splits = split_face_by_imprints_edit(session.edit(), band.wall, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        ASSERT_EQ(splits->size(), 2u);
        auto named = named_imprints((*splits)[0]);
        std::ranges::sort(named);
        EXPECT_EQ(named, tent);
        EXPECT_EQ(named_imprints((*splits)[1]), std::vector<std::size_t>{circle_at});
        // The tent adds two vertices, three edges and a face; the circle a
        // vertex, its edge and the cut joining its band's loops, and a face.
        session.commit_and_expect_cells({5, 8, 5, 1});

        const auto& model = session.model();
        std::vector<topology::FaceKey> parts = {band.wall};
        for (const auto& split : *splits) {
            for (const auto face : {split.face, split.new_face}) {
                if (std::ranges::find(parts, face) == parts.end()) parts.push_back(face);
            }
        }
        ASSERT_EQ(parts.size(), 3u);
        std::vector<std::size_t> wrapping;
        for (const auto face : parts) wrapping.push_back(model.faces().get(face)->wrapping().size());
        std::ranges::sort(wrapping);
        EXPECT_EQ(wrapping, (std::vector<std::size_t>{0, 2, 2}));
        double area = 0.0;
        for (const auto face : parts) {
            const auto view = model.face_unchecked(face);
            EXPECT_TRUE(model::views::UnwrappedFaceDomain::of_face(view).has_value());
            area += std::abs(*view.boundary_signed_area());
        }
        EXPECT_NEAR(area, tau, 1e-9);
    }
}

// Generator lines from the bottom circle of a wall to the top one run from
// one wrapping loop to the other: the first joins the two loops into one
// outer loop and divides nothing, every further one divides a part. The
// circles have no vertex: the first ends give each one, the later ends split
// them.
TEST(SplitFaceByImprints, GeneratorsAcrossACylinderWallJoinItsLoopsThenCutIt) {
    struct Row {
        const char* name;
        // (u at the start, v at the start, v at the end) per generator.
        std::vector<std::array<double, 3>> lines;
        std::size_t faces;
        std::array<std::size_t, 4> cells;
    };
    const Row rows[] = {
        {"one generator joins the loops", {{0.5 * pi, 0.0, 1.0}}, 1, {2, 3, 3, 1}},
        {"two generators make two half walls", {{0.5 * pi, 0.0, 1.0}, {1.5 * pi, 1.0, 0.0}}, 2, {4, 6, 4, 1}},
        {"the first through the corner where the loops are joined", {{0.0, 0.0, 1.0}, {pi, 0.0, 1.0}}, 2, {4, 6, 4, 1}},
        {"the second stored a period away", {{0.5 * pi, 0.0, 1.0}, {1.5 * pi - tau, 0.0, 1.0}}, 2, {4, 6, 4, 1}},
        {"three generators make three parts",
         {{0.5 * pi, 0.0, 1.0}, {pi, 0.0, 1.0}, {1.5 * pi, 0.0, 1.0}},
         3,
         {6, 9, 5, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        EditSession session(std::move(band.model));
        const auto surface = session.model().faces().get(band.wall)->surface;
        std::vector<FaceImprint> imprints;
        for (const auto& [u, v0, v1] : row.lines) imprints.push_back(fixtures::wall_imprint(surface, {u, v0}, {u, v1}));
        expect_wall_split(session, band.wall, imprints, row.faces, row.cells);
    }
}

// Paths from the bottom circle of a wall to the top one, each bent at knees
// that carry no vertex, one imprint per leg: the first path joins the loops
// with an edge per leg and a vertex at each knee, every further path (bent
// or straight) cuts the joined wall as a chord.
TEST(SplitFaceByImprints, BentPathsAcrossACylinderWallJoinItsLoopsThenCutIt) {
    struct Path {
        std::vector<geometry::Point2> points;
        // Legs stored from their end back to their start.
        bool backwards = false;
    };
    struct Row {
        const char* name;
        std::vector<Path> paths;
        std::size_t faces;
        std::array<std::size_t, 4> cells;
    };
    const Row rows[] = {
        {"one path bent once", {{{{0.5 * pi, 0.0}, {0.8 * pi, 0.5}, {0.5 * pi, 1.0}}}}, 1, {3, 4, 3, 1}},
        {"one path bent twice, its legs stored backwards",
         {{{{0.5 * pi, 1.0}, {0.8 * pi, 0.7}, {0.3 * pi, 0.3}, {0.5 * pi, 0.0}}, true}},
         1,
         {4, 5, 3, 1}},
        {"two bent paths make two half walls",
         {{{{0.5 * pi, 0.0}, {0.8 * pi, 0.5}, {0.5 * pi, 1.0}}}, {{{1.5 * pi, 1.0}, {1.2 * pi, 0.5}, {1.5 * pi, 0.0}}}},
         2,
         {6, 8, 4, 1}},
        {"a straight generator joins, a bent path cuts",
         {{{{1.5 * pi, 1.0}, {1.2 * pi, 0.5}, {1.5 * pi, 0.0}}}, {{{0.5 * pi, 0.0}, {0.5 * pi, 1.0}}}},
         2,
         {5, 7, 4, 1}},
        // The joined wall's corners lie a period away from where the path is
        // stored: its middle leg, which ends on no corner, must move by the
        // same period as the legs on the circles to stay joined to them.
        {"a bent path stored a period away from the joined wall",
         {{{{0.5 * pi, 0.0}, {0.5 * pi, 1.0}}},
          {{{-0.2 * pi, 0.0}, {0.1 * pi, 0.3}, {-0.1 * pi, 0.7}, {-0.2 * pi, 1.0}}}},
         2,
         {6, 8, 4, 1}},
        // A tent from the top circle back to it, leaving it where two
        // generators reach it: the generators cut the wall first, then the
        // tent the part between them. Both ways round the wall.
        {"a tent between the top ends of two generators",
         {{{{pi, 0.0}, {1.1 * pi, 1.0}}},
          {{{1.9 * pi, 1.0}, {2 * pi, 0.0}}},
          {{{1.9 * pi, 1.0}, {1.5 * pi, 0.5}, {1.1 * pi, 1.0}}}},
         3,
         {5, 8, 5, 1}},
        {"the same, mirrored",
         {{{{pi, 0.0}, {0.9 * pi, 1.0}}},
          {{{0.1 * pi, 1.0}, {0.0, 0.0}}},
          {{{0.1 * pi, 1.0}, {0.5 * pi, 0.5}, {0.9 * pi, 1.0}}}},
         3,
         {5, 8, 5, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        EditSession session(std::move(band.model));
        const auto surface = session.model().faces().get(band.wall)->surface;
        std::vector<FaceImprint> imprints;
        for (const auto& path : row.paths) {
            for (std::size_t k = 0; k + 1 < path.points.size(); ++k) {
                const auto& from = path.points[path.backwards ? k + 1 : k];
                const auto& to = path.points[path.backwards ? k : k + 1];
                imprints.push_back(fixtures::wall_imprint(surface, from, to));
            }
        }
        expect_wall_split(session, band.wall, imprints, row.faces, row.cells);
    }
}

// A chain once around a wall that runs along tents from a circle back to
// it, each tent of several legs whose knees lie off the circles, and along
// generators between the tents' feet: no ring, since a ring split would
// leave each tent sharing a face with the part across the chain. The
// generators and the tents cut the wall into two halves and the two tents,
// each part bounded by one outer loop: a 0-cell at each knee and foot (one
// foot per circle takes its circle's), an edge per leg and two arcs per
// circle, the cut between the circles gone.
TEST(SplitFaceByImprints, AChainOnceAroundWithTentsOfSeveralLegsIsCutAsChords) {
    struct Row {
        const char* name;
        // The chain's corners in order, closing a period past its first.
        std::vector<geometry::Point2> chain;
        std::array<std::size_t, 4> cells;
    };
    const Row rows[] = {
        {"tents of two legs on both circles, a knee on the seam",
         {{0.5 * pi, 0.0},
          {pi, 0.3},
          {1.5 * pi, 0.0},
          {1.5 * pi, 1.0},
          {2 * pi, 0.7},
          {2.5 * pi, 1.0},
          {2.5 * pi, 0.0}},
         {6, 10, 6, 1}},
        {"a tent of two legs below, of three above",
         {{0.5 * pi, 0.0},
          {pi, 0.3},
          {1.5 * pi, 0.0},
          {1.5 * pi, 1.0},
          {1.8 * pi, 0.7},
          {2.2 * pi, 0.7},
          {2.5 * pi, 1.0},
          {2.5 * pi, 0.0}},
         {7, 11, 6, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        EditSession session(std::move(band.model));
        const auto surface = session.model().faces().get(band.wall)->surface;
        std::vector<FaceImprint> imprints;
        for (std::size_t k = 0; k + 1 < row.chain.size(); ++k) {
            imprints.push_back(fixtures::wall_imprint(surface, row.chain[k], row.chain[k + 1]));
        }
        expect_wall_split(session, band.wall, imprints, 4, row.cells);
    }
}

// A loop of pieces inside a wall besides a generator: the generator joins
// the wall's loops before the loop of pieces becomes a hole, which a ring of
// two wrapping loops alone could not keep. The wall ends as one face with a
// hole and the face inside the loop, whatever the imprints' order.
TEST(SplitFaceByImprints, AGeneratorJoinsTheLoopsBeforeALoopOfPiecesCutsAHole) {
    for (const bool generator_first : {false, true}) {
        SCOPED_TRACE(generator_first);
        auto band = cylinder_wall();
        EditSession session(std::move(band.model));
        const auto surface = session.model().faces().get(band.wall)->surface;
        const std::vector<geometry::Point2> corners = {{pi, 0.25}, {1.5 * pi, 0.25}, {1.25 * pi, 0.75}};
        std::vector<FaceImprint> imprints;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            imprints.push_back(fixtures::wall_imprint(surface, corners[k], corners[(k + 1) % corners.size()]));
        }
        const auto generator = fixtures::wall_imprint(surface, {0.5 * pi, 0.0}, {0.5 * pi, 1.0});
        imprints.insert(generator_first ? imprints.begin() : imprints.end(), generator.clone());

        const auto splits = split_face_by_imprints_edit(session.edit(), band.wall, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        const auto [parts, named] = parts_and_named(band.wall, *splits);
        EXPECT_EQ(parts.size(), 2u);
        EXPECT_EQ(named, (std::vector<std::size_t>{0, 1, 2, 3}));
        // The generator's ends give each circle a vertex; the loop of pieces
        // adds three vertices, three edges, the cut that joins the hole to
        // the outer loop and a face.
        session.commit_and_expect_cells({5, 7, 4, 1});
        const auto& model = session.model();
        EXPECT_EQ(inner_loops(model, band.wall).size(), 1u);
        // The wall's outer loop runs around the whole wall; the face inside
        // the loop is the triangle.
        const std::array<double, 2> areas = {tau, pi / 8};
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const auto view = model.face_unchecked(parts[k]);
            EXPECT_TRUE(model.faces().get(parts[k])->wrapping().empty());
            EXPECT_TRUE(model::views::UnwrappedFaceDomain::of_face(view).has_value());
            EXPECT_NEAR(std::abs(*view.boundary_signed_area()), areas[k], 1e-9);
        }
    }
}

// Two zigzags once around a wall that cross each other at u = 0 and u = pi,
// as the two section ellipses of equal crossing cylinders do: one leg per
// imprint, the crossings where legs end. No two chains once around stay
// apart, so the wall is cut along one cycle and the legs left over cut the
// bands on their sides: a band above, a band below and two diamonds
// between, whatever the order of the legs.
TEST(SplitFaceByImprints, ZigzagsCrossingOnAWallLeaveTwoBandsAndTwoDiamonds) {
    // Heights of a zigzag at u = 0, pi/2, pi, 3pi/2 and 2pi.
    const std::array<double, 5> rising = {0.5, 0.75, 0.5, 0.25, 0.5};
    const std::array<double, 5> falling = {0.5, 0.25, 0.5, 0.75, 0.5};
    struct Row {
        const char* name;
        bool rising_first;
        bool backwards;
        // The falling zigzag's legs stored a period away from the rising one's.
        double shift;
    };
    const Row rows[] = {
        {"rising zigzag first", true, false, 0.0},
        {"falling zigzag first", false, false, 0.0},
        {"legs stored backwards", true, true, 0.0},
        {"the falling zigzag a period away", true, false, tau},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        EditSession session(std::move(band.model));
        const auto surface = session.model().faces().get(band.wall)->surface;
        std::vector<FaceImprint> imprints;
        const auto add_zigzag = [&](const std::array<double, 5>& heights, double shift) {
            for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
                geometry::Point2 from{k * 0.5 * pi + shift, heights[k]};
                geometry::Point2 to{(k + 1) * 0.5 * pi + shift, heights[k + 1]};
                if (row.backwards) std::swap(from, to);
                imprints.push_back(fixtures::wall_imprint(surface, from, to));
            }
        };
        add_zigzag(row.rising_first ? rising : falling, 0.0);
        add_zigzag(row.rising_first ? falling : rising, row.shift);

        const auto splits = split_face_by_imprints_edit(session.edit(), band.wall, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        std::vector<topology::FaceKey> parts = {band.wall};
        std::vector<std::size_t> named;
        for (const auto& split : *splits) {
            for (const auto face : {split.face, split.new_face}) {
                if (std::ranges::find(parts, face) == parts.end()) parts.push_back(face);
            }
            for (const auto& section : split.sections) {
                named.push_back(section.imprint);
                EXPECT_NEAR(std::min(section.range.first, section.range.second), 0.0, 1e-12);
                EXPECT_NEAR(std::max(section.range.first, section.range.second), 1.0, 1e-12);
            }
        }
        std::ranges::sort(named);
        std::vector<std::size_t> all(imprints.size());
        for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
        EXPECT_EQ(named, all);
        // One record per vertex the legs make (the circles have none),
        // before the commit would settle doubles.
        EXPECT_EQ(session.model().vertices().size(), 6u);
        // Eight legs add eight edges and the vertices at their six ends (the
        // two crossings are vertices where four edges meet), the new band
        // its cut joining its loops.
        session.commit_and_expect_cells({8, 12, 6, 1});

        const auto& model = session.model();
        ASSERT_EQ(parts.size(), 4u);
        // Each band lies between a circle and the zigzags' envelope, at mean
        // height 0.625 or 0.375: 0.75 pi; each diamond has diagonals pi and
        // 0.5: pi / 4.
        std::vector<std::pair<std::size_t, double>> shapes;
        double area = 0.0;
        for (const auto face : parts) {
            const auto view = model.face_unchecked(face);
            EXPECT_TRUE(model::views::UnwrappedFaceDomain::of_face(view).has_value());
            const double part_area = std::abs(*view.boundary_signed_area());
            shapes.emplace_back(model.faces().get(face)->wrapping().size(), part_area);
            area += part_area;
        }
        std::ranges::sort(shapes);
        const std::array<std::pair<std::size_t, double>, 4> expected = {
            {{0, pi / 4}, {0, pi / 4}, {2, 0.75 * pi}, {2, 0.75 * pi}}};
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            EXPECT_EQ(shapes[k].first, expected[k].first);
            EXPECT_NEAR(shapes[k].second, expected[k].second, 1e-9);
        }
        EXPECT_NEAR(area, tau, 1e-9);
    }
}

// Two imprints from one wrapping loop to the other that cross each other
// make no joint: neither is one edge, so the call fails cleanly instead of
// laying one edge through the other.
TEST(SplitFaceByImprints, CrossedGeneratorsAreNotJoinedAsWholeEdges) {
    auto band = cylinder_wall();
    EditSession session(std::move(band.model));
    const auto surface = session.model().faces().get(band.wall)->surface;
    const std::vector<FaceImprint> imprints = {fixtures::wall_imprint(surface, {0.5 * pi, 0.0}, {0.5 * pi, 1.0}),
                                               fixtures::wall_imprint(surface, {0.25 * pi, 0.0}, {0.75 * pi, 1.0})};
    const auto splits = split_face_by_imprints_edit(session.edit(), band.wall, imprints);
    ASSERT_FALSE(splits.has_value());
    const auto* missing = splits.error().get_if<FaceImprintSplitError::ImprintNotRealized>();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->index, 0u);
    const auto* attr = session.model().faces().get(band.wall);
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->wrapping().size(), 2u);
}

// A cylinder wall with a hole (a diamond of half diagonal 0.2 about
// (pi, 0.5), cut out first): a ring of two wrapping loops and the hole.
// Generators from rim to rim join the rims into one loop that keeps the
// hole; a path up the wall through the hole's bottom and top corners runs
// from a rim to the hole and on from the hole to the other rim, and each
// leg joins the hole to the loop of its rim, on the ring (the leg met
// first) or once the rims are joined. The wall falls into two parts, the
// hole going with the part that holds it or into the outer loops of both,
// which cover the wall less the diamond where it went into them.
TEST(SplitFaceByImprints, GeneratorsAndPathsThroughAHoleSplitACylinderWallWithTheHole) {
    constexpr double half_diagonal = 0.2;
    constexpr double diamond = 2.0 * half_diagonal * half_diagonal;
    const geometry::Point2 bottom{pi, 0.5 - half_diagonal};
    const geometry::Point2 top{pi, 0.5 + half_diagonal};
    struct Row {
        const char* name;
        // The legs, each from its first point to its second.
        std::vector<std::array<geometry::Point2, 2>> legs;
        std::size_t holes;
        double outer_area;
    };
    const Row rows[] = {
        {"two generators beside the hole",
         {{{{0.5 * pi, 0.0}, {0.5 * pi, 1.0}}}, {{{1.5 * pi, 0.0}, {1.5 * pi, 1.0}}}},
         1,
         tau},
        {"a generator, then a path through the hole",
         {{{{0.5 * pi, 0.0}, {0.5 * pi, 1.0}}}, {{{pi, 0.0}, bottom}}, {{top, {pi, 1.0}}}},
         0,
         tau - diamond},
        {"a path through the hole, then a generator",
         {{{{pi, 0.0}, bottom}}, {{top, {pi, 1.0}}}, {{{0.5 * pi, 0.0}, {0.5 * pi, 1.0}}}},
         0,
         tau - diamond},
        {"a generator past the hole, then a path through it",
         {{{{1.5 * pi, 0.0}, {1.5 * pi, 1.0}}}, {{{pi, 0.0}, bottom}}, {{top, {pi, 1.0}}}},
         0,
         tau - diamond},
        {"a path through the hole stored backwards a period away, then a generator",
         {{{{pi + tau, 1.0}, {pi + tau, 0.5 + half_diagonal}}},
          {{{pi + tau, 0.5 - half_diagonal}, {pi + tau, 0.0}}},
          {{{0.5 * pi, 0.0}, {0.5 * pi, 1.0}}}},
         0,
         tau - diamond},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        EditSession drilling(std::move(band.model));
        const auto surface = drilling.model().faces().get(band.wall)->surface;
        const std::vector<geometry::Point2> corners = {bottom,
                                                       {pi + half_diagonal, 0.5},
                                                       top,
                                                       {pi - half_diagonal, 0.5}};
        std::vector<FaceImprint> hole;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            hole.push_back(fixtures::wall_imprint(surface, corners[k], corners[(k + 1) % corners.size()]));
        }
        const auto drilled = split_face_by_imprints_edit(drilling.edit(), band.wall, hole);
        ASSERT_TRUE(drilled.has_value()) << drilled.error().value.index();
        ASSERT_EQ(drilled->size(), 1u);
        const auto plug = drilled->front().new_face;
        // The diamond's four corners and sides, the cut that hangs it on
        // the wall and the face inside it.
        drilling.commit_and_expect_cells({6, 8, 4, 1});
        ASSERT_EQ(inner_loops(drilling.model(), band.wall).size(), 1u);

        EditSession session(std::move(drilling.model()));
        std::vector<FaceImprint> imprints;
        for (const auto& [from, to] : row.legs) imprints.push_back(fixtures::wall_imprint(surface, from, to));
        const auto splits = split_face_by_imprints_edit(session.edit(), band.wall, imprints);
        ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
        const auto [parts, named] = parts_and_named(band.wall, *splits);
        EXPECT_EQ(parts.size(), 2u);
        std::vector<std::size_t> all(imprints.size());
        for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
        EXPECT_EQ(named, all);
        // Each rim is split at two ends (its vertex on the seam goes with
        // the seam, which the joint of the rims takes as its edge), the
        // diamond keeps its four, and each leg or generator is an edge: the
        // leg that joins the hole to a rim's loop takes the hole's cut.
        session.commit_and_expect_cells({8, 11, 5, 1});
        const auto& model = session.model();
        double area = 0.0;
        std::size_t holes = 0;
        for (const auto face : parts) {
            const auto view = model.face_unchecked(face);
            EXPECT_TRUE(model.faces().get(face)->wrapping().empty());
            EXPECT_TRUE(model::views::UnwrappedFaceDomain::of_face(view).has_value());
            area += std::abs(*view.boundary_signed_area());
            holes += inner_loops(model, face).size();
        }
        EXPECT_EQ(holes, row.holes);
        EXPECT_NEAR(area, row.outer_area, 1e-9);
        EXPECT_NEAR(std::abs(*model.face_unchecked(plug).boundary_signed_area()), diamond, 1e-12);
    }
}

}  // namespace
}  // namespace vorel::builders::faces
