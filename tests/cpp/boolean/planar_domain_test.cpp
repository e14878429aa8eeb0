/*
 * Checks Boolean operations on face operands that share a plane, from classification to selection.
 * Lineages list the fragments of each operand and become one classifier per operand;
 * planar_records asks the other operands' classifiers about each fragment, in order, and may stop
 * early; select_planar_fragments turns the verdicts into kept and dropped fragments. Operand 0 is
 * the target and higher indices are tools. Fragments and their records are matched by position, so
 * both lists must have the same order.
 */
#include "boolean/planar_domain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boolean/face_fixtures.h"
#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

using topology::FaceKey;

constexpr auto Fuse = BooleanOperation::Fuse;
constexpr auto Intersect = BooleanOperation::Intersect;
constexpr auto Cut = BooleanOperation::Cut;
constexpr auto Inside = FragmentClass::Inside;
constexpr auto Outside = FragmentClass::Outside;

// One fragment and its verdicts. count includes the target, own is the index of the operand the
// fragment belongs to, and each record pairs another operand's index with the verdict against it.
struct PlanarSelectionRow {
    const char* name;
    BooleanOperation operation;
    std::size_t count;
    std::size_t own;
    ClassRecords records;
    bool kept;
};

TEST(PlanarSelection, KeepsOrDropsByOperationNeverReversing) {
    // A region covered by several operands has a fragment from each of them, and only one may
    // survive. Fuse keeps the one of the lowest index: with target and tool both inside each
    // other, index 0 stays and index 1 goes. Intersect and cut keep target fragments alone, so a
    // tool fragment is dropped whatever its verdict.
    const std::vector<PlanarSelectionRow> rows = {
        {"fuse keeps a target fragment inside a tool", Fuse, 2, 0, {{1, Inside}}, true},
        {"fuse drops a tool fragment inside the target", Fuse, 2, 1, {{0, Inside}}, false},
        {"fuse keeps a tool fragment outside the target", Fuse, 2, 1, {{0, Outside}}, true},
        {"fuse drops a fragment inside a lower tool", Fuse, 3, 2, {{0, Outside}, {1, Inside}}, false},
        {"fuse keeps a fragment inside only a higher tool", Fuse, 3, 1, {{0, Outside}, {2, Inside}}, true},
        {"intersect keeps a target fragment inside both tools", Intersect, 3, 0, {{1, Inside}, {2, Inside}}, true},
        {"intersect drops a target fragment outside the second tool",
         Intersect,
         3,
         0,
         {{1, Inside}, {2, Outside}},
         false},
        {"intersect counts an unvisited operand as not inside", Intersect, 3, 0, {{1, Inside}}, false},
        {"intersect drops a tool fragment inside the target", Intersect, 2, 1, {{0, Inside}}, false},
        {"cut keeps a target fragment outside every tool", Cut, 3, 0, {{1, Outside}, {2, Outside}}, true},
        {"cut drops a target fragment inside one tool", Cut, 3, 0, {{1, Outside}, {2, Inside}}, false},
        {"cut drops a tool fragment outside the target", Cut, 2, 1, {{0, Outside}}, false},
        {"cut drops a tool fragment inside the target", Cut, 2, 1, {{0, Inside}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The two keys differ on purpose. The plan lists fragments by the first one, as the next
        // test shows.
        const std::vector<BoundaryFragment> fragments = {{FaceKey{7, 1}, FaceKey{2, 1}, row.own}};
        // One list of verdicts for the one fragment, at the same index.
        const std::vector<ClassRecords> records = {row.records};
        const auto plan = select_planar_fragments(row.operation, row.count, fragments, records);
        // Tool fragments are dropped even in a cut, so no fragment is ever turned over to bound
        // the result.
        EXPECT_TRUE(plan.reversed.empty());
        // Checked together with the next line, this shows that the fragment lands in exactly one
        // of the two lists.
        EXPECT_EQ(plan.kept.size(), row.kept ? 1u : 0u);
        EXPECT_EQ(plan.dropped.size(), row.kept ? 0u : 1u);
    }
}

TEST(PlanarSelection, ListsFragmentsInTheirOrder) {
    const std::vector<BoundaryFragment> fragments = {{FaceKey{1, 1}, FaceKey{1, 1}, 0},
                                                     {FaceKey{2, 1}, FaceKey{1, 1}, 0},
                                                     {FaceKey{3, 1}, FaceKey{3, 1}, 1}};
    // For a fuse the first fragment stays because operand 1 is the higher index, the other two
    // because they lie outside the other operand.
    const std::vector<ClassRecords> records = {{{1, Inside}}, {{1, Outside}}, {{0, Outside}}};
    const auto plan = select_planar_fragments(Fuse, 2, fragments, records);
    // Compares whole vectors, so the plan must follow the order of the input fragments.
    EXPECT_EQ(plan.kept, (std::vector{FaceKey{1, 1}, FaceKey{2, 1}, FaceKey{3, 1}}));
    EXPECT_TRUE(plan.dropped.empty());
}

// A fragment here is either inside or outside another face operand. A coincident verdict is
// refused as an internal failure instead of being taken for one of the two.
TEST(PlanarSelection, RefusesASolidVerdict) {
    const std::vector<BoundaryFragment> fragments = {{FaceKey{1, 1}, FaceKey{1, 1}, 0}};
    const std::vector<ClassRecords> records = {{{1, FragmentClass::OnSame}}};
    try {
        (void)select_planar_fragments(Fuse, 2, fragments, records);
        FAIL() << "a coincident verdict was accepted";
    } catch (const support::InternalFailure& failure) {
        // Looks for a part of the message, so the text around it may change.
        EXPECT_NE(std::string(failure.what()).find("a face operand's classifier answers only inside or outside"),
                  std::string::npos);
    }
}

TEST(PlanarDeciding, StopsWhereTheOutcomeIsFixed) {
    // Operand 0 comes before operand 1 and already keeps the shared region, so no later verdict
    // can save this fragment.
    EXPECT_TRUE(is_planar_deciding(Fuse, 1, {0, Inside}));
    // A target fragment is not dropped from a fuse by any tool, so this verdict settles nothing.
    EXPECT_FALSE(is_planar_deciding(Fuse, 0, {1, Inside}));
    EXPECT_FALSE(is_planar_deciding(Fuse, 1, {0, Outside}));
    // One operand that does not hold the fragment is enough to rule it out of an intersection.
    EXPECT_TRUE(is_planar_deciding(Intersect, 0, {1, Outside}));
    // A tool fragment never stays in a cut, so its first verdict ends the visit whichever it is.
    EXPECT_TRUE(is_planar_deciding(Cut, 1, {0, Outside}));
    EXPECT_FALSE(is_planar_deciding(Cut, 0, {1, Inside}));
    // Being outside one tool says nothing about the others, so the visit has to go on.
    EXPECT_FALSE(is_planar_deciding(Cut, 0, {2, Outside}));
}

// Two unit squares side by side, [0, 1] x [0, 1] and [1, 2] x [0, 1], and
// a square [5, 6] x [0, 1] apart, all in one model.
struct Squares {
    // The keys below are valid in this model alone, so a test has to pass this model along with
    // them.
    model::Model model;
    FaceKey left;
    FaceKey right;
    FaceKey apart;

    Squares() {
        left = fixtures::copy_face_into(model, fixtures::square(0.0, 0.0, 1.0));
        right = fixtures::copy_face_into(model, fixtures::square(1.0, 0.0, 1.0));
        apart = fixtures::copy_face_into(model, fixtures::square(5.0, 0.0, 1.0));
    }
};

// Resolved for a fixed scale of 2.0, not for one measured from the squares. The dereference counts
// on the policy being resolved.
BooleanTolerances budgets() { return *BooleanTolerances::resolve(BooleanTolerancePolicy::relative(1e-9), 2.0); }

TEST(PlanarClassifier, CountsTheBoundaryOfAllItsDomainsAsOutsideUnlessAnotherHoldsIt) {
    const Squares squares;
    // Both lineages start from the same face. The second also lists the right square, which makes
    // its operand the rectangle [0, 2] x [0, 1] in two pieces.
    const std::vector<BooleanLineage> lineages = {fixtures::face_lineage(squares.left, {squares.left}),
                                                  fixtures::face_lineage(squares.left, {squares.left, squares.right})};
    const auto classifiers = classify::planar_classifiers(lineages, squares.model, budgets());
    ASSERT_TRUE(classifiers.has_value());
    ASSERT_EQ(classifiers->size(), 2u);
    // One domain for each fragment of the lineage, not a merged outline.
    EXPECT_EQ((*classifiers)[1].domains.size(), 2u);

    // The midpoint of the side x = 1 that the left and right squares share.
    const geometry::Point3 on_shared_side{1.0, 0.5, 0.0};
    EXPECT_FALSE((*classifiers)[0].contains(on_shared_side));
    EXPECT_TRUE((*classifiers)[0].contains({0.5, 0.5, 0.0}));
    EXPECT_FALSE((*classifiers)[0].contains({1.5, 0.5, 0.0}));
    // On the boundary of one fragment and of the other: neither holds it.
    EXPECT_FALSE((*classifiers)[1].contains(on_shared_side));
    // Held by the right square alone: one domain that contains the point is enough.
    EXPECT_TRUE((*classifiers)[1].contains({1.5, 0.5, 0.0}));
}

TEST(PlanarClassifier, FailsForAnOperandWithoutFragments) {
    const Squares squares;
    // The first operand is sound, yet the call as a whole fails: one operand without fragments
    // leaves no classifiers for the others either.
    const std::vector<BooleanLineage> lineages = {fixtures::face_lineage(squares.left, {squares.left}),
                                                  fixtures::face_lineage(squares.right, {})};
    const auto classifiers = classify::planar_classifiers(lineages, squares.model, budgets());
    ASSERT_FALSE(classifiers.has_value());
    // An operand with nothing left is reported as an empty result, not as a missing cell.
    EXPECT_EQ(classifiers.error().display(), "regularized Boolean result is empty");
}

TEST(PlanarClassifier, FailsForAFragmentThatIsNotRegistered) {
    const Squares squares;
    // This key is not one of the three returned when the squares were copied in, so the model has
    // no surface or boundary to build a domain from.
    const std::vector<BooleanLineage> lineages = {fixtures::face_lineage(squares.left, {FaceKey{40, 1}})};
    const auto classifiers = classify::planar_classifiers(lineages, squares.model, budgets());
    ASSERT_FALSE(classifiers.has_value());
    EXPECT_EQ(classifiers.error().display(), "Boolean cell Face(FaceKey(40v1)) has no geometric payload");
}

TEST(PlanarRecords, VisitOperandsUntilTheOutcomeIsFixed) {
    const Squares squares;
    // Operand 0 holds left and right, operand 1 holds right, operand 2 the
    // square apart.
    const std::vector<BooleanLineage> lineages = {fixtures::face_lineage(squares.left, {squares.left, squares.right}),
                                                  fixtures::face_lineage(squares.right, {squares.right}),
                                                  fixtures::face_lineage(squares.apart, {squares.apart})};
    const auto classifiers = classify::planar_classifiers(lineages, squares.model, budgets());
    ASSERT_TRUE(classifiers.has_value());
    // Fragment i belongs to operand i. A fragment is not asked about its own operand, so the
    // records for fragment 0 begin at operand 1.
    const std::vector<BoundaryFragment> fragments = {{squares.left, squares.left, 0},
                                                     {squares.right, squares.right, 1},
                                                     {squares.apart, squares.apart, 2}};

    const auto fuse = classify::planar_records(fragments, *classifiers, squares.model, budgets(), Fuse);
    ASSERT_TRUE(fuse.has_value());
    // Nothing settles a target fragment in a fuse, so both tools are visited.
    EXPECT_EQ((*fuse)[0], (ClassRecords{{1, Outside}, {2, Outside}}));
    // Inside the target, which keeps the shared region: the visit stops.
    EXPECT_EQ((*fuse)[1], (ClassRecords{{0, Inside}}));
    // Outside operand 0 does not settle it, since operand 1 also comes before operand 2 and might
    // hold it.
    EXPECT_EQ((*fuse)[2], (ClassRecords{{0, Outside}, {1, Outside}}));

    const auto intersect = classify::planar_records(fragments, *classifiers, squares.model, budgets(), Intersect);
    ASSERT_TRUE(intersect.has_value());
    // The left square is outside operand 1, which rules it out, so operand 2 is not asked.
    EXPECT_EQ((*intersect)[0], (ClassRecords{{1, Outside}}));
    EXPECT_EQ((*intersect)[2], (ClassRecords{{0, Outside}}));

    const auto cut = classify::planar_records(fragments, *classifiers, squares.model, budgets(), Cut);
    ASSERT_TRUE(cut.has_value());
    // A target fragment survives a cut only if it is outside each tool, so both verdicts are
    // needed.
    EXPECT_EQ((*cut)[0], (ClassRecords{{1, Outside}, {2, Outside}}));
    // A tool fragment is dropped in any case, so one verdict is recorded and operand 1 is not
    // visited.
    EXPECT_EQ((*cut)[2], (ClassRecords{{0, Outside}}));
}

}  // namespace
}  // namespace vorel::builders::boolean
