/*
 * Checks how loft sections are made from model keys and read back as curves. A section holds a key
 * rather than geometry, so the model is passed again to read_section, which turns the section into
 * a single curve. Refusals come back as LoftError values, compared whole where the payload
 * matters, because it names the section index or the hole count. The tests follow that path:
 * making sections, listing their lineage keys, then reading good and bad ones.
 */
#include "builders/loft/sections.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/loft/loft_fixtures.h"
#include "model/views/loop.h"
#include "modeling/faces.h"
#include "modeling/solids.h"

namespace vorel::builders::loft {
namespace {

using namespace fixtures;

TEST(LoftSections, AFaceWithHolesOrWithoutAnOuterLoopIsNoCappedSection) {
    const std::vector<Point3> outer{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const std::vector<std::vector<Point3>> holes{{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                                                 {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}}};
    const auto holed = modeling::polygon_with_holes_with(dim3::Frame::xyz(), outer, holes);
    ASSERT_TRUE(holed.has_value());
    // The payload 2 is the number of inner loops, one for each polygon in `holes`, not an index.
    EXPECT_EQ(capped_section(holed->model, holed->key).error(), LoftError(LoftError::FaceWithHoles{2}));

    const auto sphere = modeling::sphere_at_with(dim3::Frame::xyz(), 1.0);
    ASSERT_TRUE(sphere.has_value());
    // The face of a sphere has no boundary polygon, so it has neither holes nor an outer loop, and
    // only the second refusal can apply.
    const auto face_key = (*sphere->model.faces().begin()).first;
    EXPECT_EQ(capped_section(sphere->model, face_key).error(), LoftError(LoftError::FaceWithoutOuterLoop{}));

    // A plain square passes both checks, and the section carries the very key it was made from.
    const auto square = polygon_face(square_points(1.0, 0.0));
    const auto section = capped_section(square.model, square.key);
    ASSERT_TRUE(section.has_value());
    EXPECT_EQ(section->face, square.key);
}

TEST(LoftSections, HolesAreCountedBeforeTheOuterLoopIsLookedFor) {
    // The outer cycle declared as a wrapping loop: the face has no outer
    // loop but two holes.
    const std::vector<Point3> outer{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const std::vector<std::vector<Point3>> holes{{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                                                 {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}}};
    auto holed = modeling::polygon_with_holes_with(dim3::Frame::xyz(), outer, holes);
    ASSERT_TRUE(holed.has_value());
    auto* attr = holed->model.edit_faces().get(holed->key);
    const auto seed = attr->outer_unchecked();
    // The loops are copied out of the old attribute before the new one is built from them. The
    // size check guards the two indexed reads below.
    const auto inner = attr->inner_vec();
    ASSERT_EQ(inner.size(), 2u);
    // Surface, pcurves and seeds stay the same; only the role of the first loop changes from outer
    // to wrapping.
    auto wrapped = topology::FaceAttr::with_loops(attr->surface,
                                                  {topology::LoopDefinition::wrapping(seed, geometry::dim2::Axis2::U),
                                                   topology::LoopDefinition::inner(inner[0]),
                                                   topology::LoopDefinition::inner(inner[1])},
                                                  attr->pcurves);
    // The changed attribute goes into a clone, so the key still finds its face there and `holed`
    // keeps the outer loop that `attr` points at.
    Model with_holes = holed->model.clone();
    *with_holes.edit_faces().get(holed->key) = wrapped;
    EXPECT_FALSE(model::views::Face(with_holes, holed->key, false).outer_loop().has_value());
    // Both refusals would fit this face. Getting FaceWithHoles fixes the order of the checks, and
    // the 2 shows that the wrapping loop is not counted as a hole.
    EXPECT_EQ(capped_section(with_holes, holed->key).error(), LoftError(LoftError::FaceWithHoles{2}));
}

TEST(LoftSections, TheLineageIsOneKeyPerSectionInRunOrder) {
    const auto run = one_model({closed_polygon(square_points(1, 0)), closed_polygon(square_points(2, 1)),
                                closed_polygon(square_points(1, 2))});
    std::vector<topology::edit::EditKey> lineage;
    for (const auto key : run.profiles) {
        for (const auto& k : lineage_keys(open_section(run.model, key))) lineage.push_back(k);
    }
    ASSERT_EQ(lineage.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lineage[i], topology::edit::EditKey(run.profiles[i]));
    // No model holds this key. The lineage is taken from the section alone, so a made-up key is
    // enough.
    const std::vector<topology::edit::EditKey> face_lineage{topology::FaceKey{4, 1}};
    EXPECT_EQ(lineage_keys(CappedSection{{4, 1}}), face_lineage);
}

TEST(LoftSections, ReadingRefusesStaleKeysAndDegenerateChains) {
    // A circle of radius 1e-10 is only about 6.3e-10 long, which is short enough to be refused as
    // a degenerate edge.
    auto run = one_model({circle_profile(1e-10, 0.0)}, {disc(1e-10, 1.0)});
    // The index is passed on into the error and need not fit the run: 3 comes back as 3 although
    // the model has one profile.
    const auto stale_profile = read_section(run.model, 3, OpenSection{{77, 1}});
    EXPECT_EQ(stale_profile.error(), LoftError(LoftError::UnregisteredSection{3}));
    const auto stale_face = read_section(run.model, 2, CappedSection{{77, 1}});
    EXPECT_EQ(stale_face.error(), LoftError(LoftError::UnregisteredSection{2}));
    const auto tiny = read_section(run.model, 1, open_section(run.model, run.profiles[0]));
    ASSERT_FALSE(tiny.has_value());
    const auto* reason = tiny.error().get_if<LoftError::SectionNotOneTraversal>();
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->section, 1u);
    EXPECT_TRUE(reason->reason.is<model::views::ProfileCurveError::DegenerateEdge>());
    // The small disc fails through its outer loop with the same kind of error as the profile.
    const auto tiny_face = read_section(run.model, 0, CappedSection{run.faces[0]});
    ASSERT_FALSE(tiny_face.has_value());
    EXPECT_TRUE(tiny_face.error().is<LoftError::SectionNotOneTraversal>());
}

TEST(LoftSections, AFaceIsReadAsItsClosedOuterLoop) {
    const auto run = one_model({}, {polygon_face(square_points(2.0, 0.0))});
    const auto curve = read_section(run.model, 0, CappedSection{run.faces[0]});
    ASSERT_TRUE(curve.has_value());
    EXPECT_TRUE(curve->is_closed());
    EXPECT_EQ(curve->parts().size(), 4u);
    // Four sides of length 2 give 8.
    EXPECT_DOUBLE_EQ(curve->length(), 8.0);
}

}  // namespace
}  // namespace vorel::builders::loft
