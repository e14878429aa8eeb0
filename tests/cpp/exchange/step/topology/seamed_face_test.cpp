/*
 * Checks how a face is turned into closed bounds made of edge uses and of stretches, straight runs
 * between two points of the surface's (u, v) domain. Whole-face tests build a model, view its face
 * in one or both orientations, and compare the bounds from SeamedFace::of_face with hand-written
 * or view-derived ones. Two further tests take the steps apart: collapses decides which stretches
 * vanish, and seamed_bound turns a single unwrapped loop into a bound. Several tests swap the
 * surface under an existing face so that one topology can be read on another support.
 */
#include "exchange/step/topology/seamed_face.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/frame.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "modeling/solids.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::Point2;
using geometry::dim3::Frame;
using geometry::dim3::Surface;
using vorel::topology::Dart;
using vorel::topology::FaceKey;

constexpr double pi = std::numbers::pi;

// The count is checked with EXPECT, which records a failure but does not stop, so the first key is
// read in either case and the model must hold at least one face.
FaceKey only_face(const model::Model& model) {
    EXPECT_EQ(model.faces().size(), 1u);
    return (*model.faces().begin()).first;
}

// The empty braces leave the first member of SeamedEdge at its default; the second holds either a
// Stretch, as here, or an Edge carrying a dart.
SeamedEdge stretch(Point2 from, Point2 to) { return SeamedEdge{{}, SeamedEdge::Stretch{from, to}}; }

// The domain rectangle is walked bottom, right, top, left. On the sphere the bottom and top sides
// lie at v = -pi/2 and v = pi/2, where the whole row is one pole, so just the two sides at u = 2
// pi and u = 0 remain. The torus has no such row and keeps four sides. Reversed, each side is
// swapped end for end and the walk runs top, right, bottom, left; the comparison includes the
// starting side.
TEST(SeamedFace, AFaceWithoutBoundaryIsTheSidesOfItsDomainThatDoNotCollapse) {
    const model::Model sphere = modeling::sphere_at_with(Frame::xyz(), 3.0).value().model;
    const model::Model torus = modeling::torus_at_with(Frame::xyz(), 5.0, 1.0).value().model;
    const struct {
        const char* name;
        const model::Model* model;
        bool reversed;
        std::vector<SeamedEdge> edges;
    } rows[] = {
        {"sphere", &sphere, false, {stretch({2 * pi, -pi / 2}, {2 * pi, pi / 2}), stretch({0, pi / 2}, {0, -pi / 2})}},
        {"torus",
         &torus,
         false,
         {stretch({0, 0}, {2 * pi, 0}), stretch({2 * pi, 0}, {2 * pi, 2 * pi}), stretch({2 * pi, 2 * pi}, {0, 2 * pi}),
          stretch({0, 2 * pi}, {0, 0})}},
        {"reversed_torus",
         &torus,
         true,
         {stretch({0, 2 * pi}, {2 * pi, 2 * pi}), stretch({2 * pi, 2 * pi}, {2 * pi, 0}), stretch({2 * pi, 0}, {0, 0}),
          stretch({0, 0}, {0, 2 * pi})}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const model::views::Face face(*row.model, only_face(*row.model), row.reversed);
        const auto seamed = SeamedFace::of_face(face);
        ASSERT_TRUE(seamed.has_value()) << seamed.error();
        ASSERT_EQ(seamed->bounds.size(), 1u);
        EXPECT_TRUE(seamed->bounds[0].outer);
        EXPECT_EQ(seamed->bounds[0].edges, row.edges);
        // No unwrapped domain is kept for a face without boundary, in contrast to the bounded
        // block faces below.
        EXPECT_FALSE(seamed->domain.has_value());
    }
}

// A plane is unbounded in both directions, a cylinder and a cone along v, so there is no finite
// rectangle whose sides could serve as the bound.
TEST(SeamedFace, AFaceWithoutBoundaryOnAnUnboundedSupportHasNoCut) {
    const model::Model sphere = modeling::sphere_at_with(Frame::xyz(), 3.0).value().model;
    const FaceKey key = only_face(sphere);
    const struct {
        const char* name;
        Surface surface;
    } rows[] = {
        {"plane", geometry::dim3::Plane{Frame::xyz()}},
        {"cylinder", geometry::dim3::Cylinder{Frame::xyz(), 3.0}},
        {"cone", geometry::dim3::Cone{Frame::xyz(), 3.0, 0.3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row edits its own clone, so the sphere stays as built and its face key is used
        // again in the clone. Only the support changes; the face still has no boundary.
        model::Model model = sphere.clone();
        model.edit_faces().get(key)->surface = row.surface;
        const auto seamed = SeamedFace::of_face(model.face_unchecked(key));
        ASSERT_FALSE(seamed.has_value());
        EXPECT_EQ(seamed.error(), "a face with no boundary runs off the edge of its domain");
    }
}

TEST(SeamedFace, BoundedFacesWithoutLeadInsAreTheirEdgeUsesInLoopOrder) {
    const model::Model model = modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value().model;
    for (const auto& [key, attr] : model.faces()) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(key.debug() + (reversed ? " reversed" : ""));
            const model::views::Face face(model, key, reversed);
            const auto seamed = SeamedFace::of_face(face);
            ASSERT_TRUE(seamed.has_value()) << seamed.error();
            ASSERT_EQ(seamed->bounds.size(), 1u);
            EXPECT_TRUE(seamed->bounds[0].outer);
            // The expected edges come from the loop of the same view, so a reversed face is
            // compared with the darts in the order the reversed view gives them. A block face is
            // planar and needs no seam, so a stretch in the result would be a failure.
            std::vector<SeamedEdge> expected;
            const auto loops = face.loops();
            ASSERT_EQ(loops.size(), 1u);
            for (const Dart dart : loops[0].darts()) expected.push_back(SeamedEdge{{}, SeamedEdge::Edge{dart}});
            EXPECT_EQ(seamed->bounds[0].edges, expected);
            EXPECT_TRUE(seamed->domain.has_value());
            EXPECT_TRUE(seamed->inner_darts.empty());
        }
    }
}

// A stretch collapses when it is empty, runs along a collapsed row, or,
// between edge uses that meet at one vertex, spans no more than 1e-7 mm in
// space (a gap within the written uncertainty; on this sphere of radius 3,
// 1e-7 along u at v = 0.5 spans 2.6e-7 mm). Between two vertices such a
// stretch is a seam of its own, the side of a band thinner than the gap.
TEST(SeamedFace, CollapsesOnlyEmptyStretchesStretchesAlongACollapsedRowAndGapsAtOneVertex) {
    const model::Model model = modeling::sphere_at_with(Frame::xyz(), 3.0).value().model;
    const FaceKey key = only_face(model);
    // The clone keeps the face key, which lets the rows below use one key for both models. The
    // cone has radius 2 at v = 0 and shrinks by sin(0.5) per unit of v, which puts the apex near v
    // = -4.17.
    model::Model on_cone = model.clone();
    // Apex at v = -2 / sin(0.5).
    on_cone.edit_faces().get(key)->surface = Surface{geometry::dim3::Cone{Frame::xyz(), 2.0, 0.5}};
    const double apex = -2.0 / std::sin(0.5);
    // The first rows bracket two limits. A step of 1e-10 in u counts as empty whether or not the
    // ends share a vertex, while 2e-9, about 5.3e-9 mm here, collapses only at one vertex. The
    // "across" row moves about 5.3e-8 mm along u and 6e-8 mm along v, together 8e-8 mm, still
    // under 1e-7. The pole and apex rows show that a stretch must run along the collapsed row:
    // touching or crossing it is not enough, and 1e-3 beside the apex already has length.
    const struct {
        const char* name;
        const model::Model* model;
        Point2 from;
        Point2 to;
        bool at_one_vertex;
        bool between_two_vertices;
    } rows[] = {
        {"empty", &model, {1.0, 0.5}, {1.0 + 1e-10, 0.5}, true, true},
        {"gap_within_the_uncertainty", &model, {1.0, 0.5}, {1.0 + 2e-9, 0.5}, true, false},
        {"gap_within_the_uncertainty_across", &model, {1.0, 0.5}, {1.0 + 2e-8, 0.5 + 2e-8}, true, false},
        {"just_long_enough", &model, {1.0, 0.5}, {1.0 + 1e-7, 0.5}, false, false},
        {"along_north_pole", &model, {0.0, pi / 2}, {1.0, pi / 2}, true, true},
        {"along_south_pole", &model, {2.0, -pi / 2}, {0.5, -pi / 2}, true, true},
        {"ends_on_pole", &model, {1.0, 0.0}, {1.0, pi / 2}, false, false},
        {"pole_to_pole", &model, {1.0, -pi / 2}, {1.0, pi / 2}, false, false},
        {"along_apex", &on_cone, {0.0, apex}, {3.0, apex}, true, true},
        {"across_apex", &on_cone, {1.0, apex - 1.0}, {1.0, apex + 1.0}, false, false},
        {"beside_apex", &on_cone, {0.0, apex + 1e-3}, {3.0, apex + 1e-3}, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const model::views::Face face = row.model->face_unchecked(key);
        EXPECT_EQ(collapses(face, row.from, row.to, true), row.at_one_vertex);
        EXPECT_EQ(collapses(face, row.from, row.to, false), row.between_two_vertices);
    }
}

TEST(SeamedFace, LeadInStretchesAlongAPoleRowAreDropped) {
    // A block face's chart pieces, read as if its support were a sphere of
    // radius 1, with a lead-in along the north pole row, down from the pole
    // and then to the piece's start.
    model::Model model = modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value().model;
    const FaceKey key = (*model.faces().begin()).first;
    // The domain must be unwrapped while the face still lies on its plane; the support is replaced
    // by the sphere only after the loop has been taken.
    auto domain = model::views::UnwrappedFaceDomain::of_face(model.face_unchecked(key));
    ASSERT_TRUE(domain.has_value());
    // This is a copy, so the bridge set below does not alter the unwrapped domain.
    model::views::UnwrappedFaceDomainLoop loop = domain->loops.at(0);
    ASSERT_GE(loop.curves.size(), 2u);
    const Point2 start = loop.curves[1].chart_start();
    // The four points give three stretches: (0, pi/2) to (1, pi/2) runs along the pole and is
    // dropped, the repeated point is empty and is dropped, and (1, pi/2) to (1, 0.25) stays. A
    // last stretch joins (1, 0.25) to the piece's start.
    loop.curves[1].bridge = {{0.0, pi / 2}, {1.0, pi / 2}, {1.0, pi / 2}, {1.0, 0.25}};
    model.edit_faces().get(key)->surface = Surface{geometry::dim3::Sphere{Frame::xyz(), 1.0}};

    const SeamedBound bound = seamed_bound(model.face_unchecked(key), loop, false);
    EXPECT_FALSE(bound.outer);
    std::vector<SeamedEdge> expected;
    // The surviving stretches come directly before the edge use of the piece they lead into, and
    // the other pieces contribute their edge use alone.
    for (std::size_t i = 0; i < loop.curves.size(); ++i) {
        if (i == 1) {
            expected.push_back(stretch({1.0, pi / 2}, {1.0, 0.25}));
            expected.push_back(stretch({1.0, 0.25}, start));
        }
        expected.push_back(SeamedEdge{{}, SeamedEdge::Edge{loop.curves[i].dart}});
    }
    EXPECT_EQ(bound.edges, expected);
}

}  // namespace
}  // namespace vorel::exchange::step::topology
