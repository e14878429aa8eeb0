#include "boolean/classify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "geometry/dim3/plane.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using fixtures::frame_at;
using geometry::Point3;
using geometry::Vector3;
using topology::FaceKey;

// Whether `probe` lies on `face`'s surface strictly inside its trim, with
// the face's oriented normal.
void expect_on_face(const model::Model& model, FaceKey face, const FragmentProbe& probe) {
    const auto& surface = model.faces().get(face)->surface;
    const auto uv = surface.param_at(probe.point);
    ASSERT_TRUE(uv.has_value());
    EXPECT_LT(distance(surface.point_at(uv->x, uv->y), probe.point), 1e-12);
    const model::views::Face view(model, face, false);
    const auto domain = model::views::FaceTrimDomain::create(view, 1e-10);
    ASSERT_TRUE(domain.has_value());
    EXPECT_TRUE(domain->classify(*uv).is<model::views::TrimClassification::Inside>());
    EXPECT_LT((view.normal_at(uv->x, uv->y) - probe.normal).length(), 1e-12);
}

BooleanLineage identity_lineage(const model::Model& model, topology::SolidKey solid) {
    BooleanLineage lineage;
    const auto* attr = model.solids().get(solid);
    for (const auto& face : model::views::Solid(model, solid, attr->outer_shell).faces()) {
        lineage.faces[face.key()] = {face.key()};
    }
    return lineage;
}

TEST(FragmentProbe, LiesInsideEveryKindOfFace) {
    const std::vector<modeling::SolidShape> shapes = {
        *modeling::block_at_with(frame_at({0, 0, 0}), 2.0, 1.0, 3.0),
        *modeling::cylinder_at_with(frame_at({1, 1, 1}), 1.0, 2.0),
        *modeling::sphere_at_with(frame_at({0, 0, 0}), 1.5),
        *modeling::torus_at_with(frame_at({0, 0, 0}), 2.0, 0.5),
    };
    for (const auto& shape : shapes) {
        for (const auto& [key, face] : shape.model.faces()) {
            SCOPED_TRACE(key.debug());
            const auto probe = classify::probe(shape.model, key, 1e-10, 1e-6);
            ASSERT_TRUE(probe.has_value()) << probe.error().display();
            expect_on_face(shape.model, key, *probe);
        }
    }
}

TEST(FragmentProbe, SearchesGridsWhenNoCentroidIsClearEnough) {
    // The centroids of a unit square's triangles lie at most 1/3 from its
    // sides; the first grid holds the centre, half a side from them.
    const auto block = *modeling::block_at_with(frame_at({0, 0, 0}), 1.0, 1.0, 1.0);
    for (const auto& [key, face] : block.model.faces()) {
        SCOPED_TRACE(key.debug());
        const auto probe = classify::probe(block.model, key, 1e-10, 0.4);
        ASSERT_TRUE(probe.has_value()) << probe.error().display();
        const Point3 centre{0.5, 0.5, 0.5};
        const Vector3 offset = probe->point - centre;
        EXPECT_NEAR(std::abs(dot(offset, probe->normal)), 0.5, 1e-12);
        EXPECT_LT((offset - dot(offset, probe->normal) * probe->normal).length(), 1e-12);
    }
}

// A face wider than the clearance but narrower than twice it has its probe
// at its middle, half its width from its sides; a face no wider than the
// clearance has none.
TEST(FragmentProbe, TakesTheMiddleOfAFaceWiderThanTheClearanceButNotTwiceAsWide) {
    struct Row {
        const char* name;
        double width;
        double clearance;
    };
    const Row rows[] = {{"a unit square", 1.0, 0.7}, {"a strip 1e-6 wide", 1e-6, 6e-7}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto block = *modeling::block_at_with(frame_at({0, 0, 0}), 2.0, row.width, 1.0);
        bool probed = false;
        for (const auto& [key, face] : block.model.faces()) {
            const auto& surface = block.model.faces().get(key)->surface;
            const auto* plane = surface.get_if<geometry::dim3::Plane>();
            // The faces square to the z axis are 2 long and `width` wide.
            if (plane == nullptr || std::abs(plane->frame.z_dir.z) < 0.5) continue;
            const auto probe = classify::probe(block.model, key, 1e-10, row.clearance);
            ASSERT_TRUE(probe.has_value()) << probe.error().display();
            expect_on_face(block.model, key, *probe);
            EXPECT_NEAR(probe->point.y, row.width / 2, 1e-3 * row.width);
            const auto narrower = classify::probe(block.model, key, 1e-10, 1.01 * row.width);
            ASSERT_FALSE(narrower.has_value());
            EXPECT_TRUE(narrower.error().is<BooleanError::NoInteriorProbe>());
            probed = true;
        }
        EXPECT_TRUE(probed);
    }
}

TEST(FragmentProbe, FailsWhereNoPointIsClearOfTheBoundary) {
    auto block = *modeling::block_at_with(frame_at({0, 0, 0}), 1.0, 1.0, 1.0);
    const FaceKey face = (*block.model.faces().begin()).first;
    // No strip across the unit square is wider than 1.
    const auto narrow = classify::probe(block.model, face, 1e-10, 1.1);
    ASSERT_FALSE(narrow.has_value());
    EXPECT_EQ(narrow.error().display(), "Face(" + face.debug() + ") has no interior probe with sufficient clearance");

    block.model.edit_faces().get(face)->pcurves = {};
    const auto untrimmed = classify::probe(block.model, face, 1e-10, 1e-6);
    ASSERT_FALSE(untrimmed.has_value());
    EXPECT_TRUE(untrimmed.error().is<BooleanError::MissingTrimCurve>());
}

// A big block with two small ones inside it, apart, in one model.
struct Nested {
    model::Model model;
    std::vector<BooleanLineage> lineages;
    std::vector<BoundaryFragment> fragments;

    Nested() {
        auto big = *modeling::block_at_with(frame_at({0, 0, 0}), 4.0, 4.0, 4.0);
        model = std::move(big.model);
        const auto first = fixtures::copy_solid_into(model, *modeling::block_at_with(frame_at({1, 1, 1}), 1, 1, 1));
        const auto second = fixtures::copy_solid_into(model,
                                                      *modeling::block_at_with(frame_at({2.5, 2.5, 2.5}), 1, 1, 1));
        lineages = {identity_lineage(model, big.key), identity_lineage(model, first), identity_lineage(model, second)};
        fragments = fragment_list(lineages);
    }
};

TEST(ClassifyRun, RecordsEveryFragmentAgainstTheOtherOperandsUntilDecided) {
    const Nested nested;
    ASSERT_EQ(nested.fragments.size(), 18u);
    ASSERT_TRUE(std::ranges::is_sorted(nested.fragments, {}, &BoundaryFragment::face));

    constexpr auto in = FragmentClass::Inside;
    constexpr auto out = FragmentClass::Outside;
    struct Row {
        BooleanOperation operation;
        // The records of every fragment of operand 0, 1 and 2.
        std::vector<ClassRecords> by_operand;
    };
    const std::vector<Row> rows = {
        {BooleanOperation::Fuse, {{{1, out}, {2, out}}, {{0, in}}, {{0, in}}}},
        {BooleanOperation::Intersect, {{{1, out}}, {{0, in}, {2, out}}, {{0, in}, {1, out}}}},
        {BooleanOperation::Cut, {{{1, out}, {2, out}}, {{0, in}, {2, out}}, {{0, in}, {1, out}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.operation));
        const auto records = classify::run(nested.fragments, nested.lineages, nested.model, BooleanOptions{},
                                           fixtures::unit_budgets(), row.operation);
        ASSERT_TRUE(records.has_value()) << records.error().display();
        ASSERT_EQ(records->size(), nested.fragments.size());
        for (std::size_t i = 0; i < records->size(); ++i) {
            EXPECT_EQ((*records)[i], row.by_operand[nested.fragments[i].input]);
        }
    }
}

TEST(ClassifyRun, TheFirstErrorEndsTheRun) {
    // No face has a point 10 clear of its boundary. The big block's faces
    // miss both small blocks' boxes and need no probe; the first fragment
    // of the first small block is the first probed.
    const Nested nested;
    BooleanTolerances wide = fixtures::unit_budgets();
    wide.probe_clearance = 10.0;
    const auto records = classify::run(nested.fragments, nested.lineages, nested.model, BooleanOptions{}, wide,
                                       BooleanOperation::Fuse);
    ASSERT_FALSE(records.has_value());
    const auto first_probed = std::ranges::find(nested.fragments, std::size_t{1}, &BoundaryFragment::input);
    ASSERT_NE(first_probed, nested.fragments.end());
    EXPECT_EQ(records.error().display(),
              "Face(" + first_probed->face.debug() + ") has no interior probe with sufficient clearance");
}

TEST(ClassifyRun, AFragmentWhoseBoxMissesAnOperandIsOutsideItWithoutAProbe) {
    // Two blocks apart, and a clearance that no probe can meet: every
    // verdict comes from the boxes alone.
    auto first = *modeling::block_at_with(frame_at({0, 0, 0}), 1, 1, 1);
    model::Model model = std::move(first.model);
    const auto second = fixtures::copy_solid_into(model, *modeling::block_at_with(frame_at({3, 0, 0}), 1, 1, 1));
    const std::vector<BooleanLineage> lineages = {identity_lineage(model, first.key), identity_lineage(model, second)};
    const auto fragments = fragment_list(lineages);
    BooleanTolerances wide = fixtures::unit_budgets();
    wide.probe_clearance = 10.0;
    const auto records = classify::run(fragments, lineages, model, BooleanOptions{}, wide, BooleanOperation::Fuse);
    ASSERT_TRUE(records.has_value()) << records.error().display();
    ASSERT_EQ(records->size(), 12u);
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        const std::size_t other = fragments[i].input == 0 ? 1 : 0;
        EXPECT_EQ((*records)[i], (ClassRecords{{other, FragmentClass::Outside}}));
    }
}

TEST(ClassifyRun, AFragmentBesideAFaceWhoseBoxMissesAnOperandIsOutsideItWithoutAProbe) {
    // A cylinder about the z axis and a block in the corner of its box,
    // apart from it, with a clearance that no probe can meet. The cylinder's
    // caps miss the block's box; its wall does not, but has the caps beside
    // it. Every face of the block but two has the block's far faces (x = 3,
    // y = 3) beside it, and those miss the cylinder's box.
    auto cylinder = *modeling::cylinder_at_with(frame_at({0, 0, 0}), 1.0, 1.0);
    model::Model model = std::move(cylinder.model);
    const auto block = fixtures::copy_solid_into(model,
                                                 *modeling::block_at_with(frame_at({0.9, 0.9, 0.2}), 2.1, 2.1, 0.6));
    const std::vector<BooleanLineage> lineages = {identity_lineage(model, cylinder.key),
                                                  identity_lineage(model, block)};
    const auto fragments = fragment_list(lineages);
    BooleanTolerances wide = fixtures::unit_budgets();
    wide.probe_clearance = 10.0;
    for (const auto operation : {BooleanOperation::Fuse, BooleanOperation::Intersect, BooleanOperation::Cut}) {
        SCOPED_TRACE(static_cast<int>(operation));
        const auto records = classify::run(fragments, lineages, model, BooleanOptions{}, wide, operation);
        ASSERT_TRUE(records.has_value()) << records.error().display();
        ASSERT_EQ(records->size(), 9u);
        for (std::size_t i = 0; i < fragments.size(); ++i) {
            const std::size_t other = fragments[i].input == 0 ? 1 : 0;
            EXPECT_EQ((*records)[i], (ClassRecords{{other, FragmentClass::Outside}}));
        }
    }
    // With a clearance the probes can meet, every verdict agrees.
    const auto probed = classify::run(fragments, lineages, model, BooleanOptions{}, fixtures::unit_budgets(),
                                      BooleanOperation::Fuse);
    ASSERT_TRUE(probed.has_value()) << probed.error().display();
    for (const auto& record : *probed) EXPECT_EQ(record.front().verdict, FragmentClass::Outside);
}

// A row of the thin-solid tables: the other solid, and whether the thin
// one is classified with a clearance of 0.2 it does not have.
struct ThinRow {
    const char* name;
    modeling::SolidShape other;
    bool answered;
};

// Classifies the thin solid `thin` against each row's solid with a
// clearance of 0.2: an answered row gets the records that the unit
// budgets' probes give; a refused one fails with NoInteriorProbe on a face
// of the thin solid.
void expect_thin_solid_records(const modeling::SolidShape& thin, std::span<const ThinRow> rows) {
    for (const ThinRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto other = row.other;
        model::Model model = std::move(other.model);
        const auto copy = fixtures::copy_solid_into(model, thin);
        const std::vector<BooleanLineage> lineages = {identity_lineage(model, other.key),
                                                      identity_lineage(model, copy)};
        const auto fragments = fragment_list(lineages);
        BooleanTolerances wide = fixtures::unit_budgets();
        wide.probe_clearance = 0.2;
        for (const auto operation : {BooleanOperation::Fuse, BooleanOperation::Cut}) {
            const auto records = classify::run(fragments, lineages, model, BooleanOptions{}, wide, operation);
            if (!row.answered) {
                ASSERT_FALSE(records.has_value());
                ASSERT_TRUE(records.error().is<BooleanError::NoInteriorProbe>()) << records.error().display();
                const auto cell = records.error().get_if<BooleanError::NoInteriorProbe>()->cell;
                const auto side = std::ranges::find_if(fragments, [&](const BoundaryFragment& fragment) {
                    return BooleanCell::of(fragment.face) == cell;
                });
                ASSERT_NE(side, fragments.end());
                EXPECT_EQ(side->input, 1u);
                continue;
            }
            ASSERT_TRUE(records.has_value()) << records.error().display();
            const auto probed = classify::run(fragments, lineages, model, BooleanOptions{}, fixtures::unit_budgets(),
                                              operation);
            ASSERT_TRUE(probed.has_value()) << probed.error().display();
            EXPECT_EQ(*records, *probed);
        }
    }
}

// A slab [1, 2] x [1, 2] x [1, 1.1] and another solid, with a clearance of
// 0.2 that only the slab's broad faces meet: its narrow sides take the
// records of a broad face across an edge that lies off the other solid,
// which are those the sides get where the clearance lets them be probed.
// Where every edge of the sides lies on the other solid's faces, as the
// sides do, they take the verdicts of the faces they lie on.
TEST(ClassifyRun, AFragmentWithoutAProbeTakesTheRecordsOfANeighbourAcrossAnEdgeOffTheOperands) {
    const ThinRow rows[] = {
        {"inside a block", *modeling::block_at_with(frame_at({0, 0, 0}), 4, 4, 4), true},
        {"outside a ball whose box it meets", *modeling::sphere_at_with(frame_at({0, 0, 0}), 1.2), true},
        {"on a block's top, flush", *modeling::block_at_with(frame_at({0, 0, 0}), 4, 4, 1.1), true},
        {"inside a column, its sides on the column's", *modeling::block_at_with(frame_at({1, 1, 0}), 1, 1, 3), true},
    };
    expect_thin_solid_records(*modeling::block_at_with(frame_at({1, 1, 1}), 1, 1, 0.1), rows);
}

// A rod [1, 1.1] x [1, 1.1] x [1, 2] and another solid, with a clearance
// of 0.2 that no point of the rod's faces meets from its own edges, so no
// face of it has a neighbour to take records from. A face that lies as far
// from the other solid somewhere is probed there, and gets the records that
// probes give where the clearance lets them; the rod's foot lying on a
// block's top takes the verdict of the top.
TEST(ClassifyRun, AFragmentNarrowerThanTheClearanceIsProbedWhereItLiesThatFarFromTheOperand) {
    const ThinRow rows[] = {
        {"inside a block", *modeling::block_at_with(frame_at({0, 0, 0}), 4, 4, 4), true},
        {"outside a ball whose box it meets", *modeling::sphere_at_with(frame_at({0, 0, 0}), 1.2), true},
        {"standing on a block's top", *modeling::block_at_with(frame_at({0, 0, 0}), 4, 4, 1), true},
    };
    expect_thin_solid_records(*modeling::block_at_with(frame_at({1, 1, 1}), 0.1, 0.1, 1), rows);
}

}  // namespace
}  // namespace vorel::builders::boolean
