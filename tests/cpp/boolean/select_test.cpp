/*
 * Checks the choice of boundary fragments in a boolean operation from plain tables, without
 * building geometry. visit_operands asks a callback about the operands other than the fragment's
 * own and gathers the answers as class records; select_fragments turns such records into a plan of
 * kept, reversed and dropped faces. Operand 0 is the target and higher indices are tools. Tables
 * fix single results, a generated set of record lists checks the structure of a whole plan, and
 * the visiting tests log the indices asked for to pin order and stopping point.
 */
#include "boolean/select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "support/check.h"

namespace vorel::builders::boolean {
namespace {

using topology::FaceKey;

constexpr auto Fuse = BooleanOperation::Fuse;
constexpr auto Intersect = BooleanOperation::Intersect;
constexpr auto Cut = BooleanOperation::Cut;
constexpr auto Inside = FragmentClass::Inside;
constexpr auto Outside = FragmentClass::Outside;
constexpr auto OnSame = FragmentClass::OnSame;
constexpr auto OnOpposite = FragmentClass::OnOpposite;

// Reversed means that the fragment stays in the result with its orientation flipped, so it is a
// special case of being kept.
enum class Outcome { Kept, Reversed, Dropped };

// The outcome of one fragment of operand `own` alone.
Outcome outcome_of(BooleanOperation operation, std::size_t count, std::size_t own, const ClassRecords& records) {
    // Fragments and record lists run in parallel by index, so the one fragment here takes its
    // records from entry 0 of the outer vector. The outcome is read from which list of the plan is
    // filled, not from the face keys.
    const std::vector<BoundaryFragment> fragments = {{FaceKey{7, 1}, FaceKey{2, 1}, own}};
    const std::vector<ClassRecords> all = {records};
    const auto plan = select_fragments(operation, count, fragments, all);
    if (!plan.dropped.empty()) return Outcome::Dropped;
    // A reversed fragment is listed in kept as well, so reversed has to be consulted before the
    // answer can be Kept.
    return plan.reversed.empty() ? Outcome::Kept : Outcome::Reversed;
}

// One fragment of operand own among count operands, with what is known about the others as
// {operand, class} pairs. An operand may be left out of the records, which the rows on unvisited
// operands rely on.
struct SelectionRow {
    const char* name;
    BooleanOperation operation;
    std::size_t count;
    std::size_t own;
    ClassRecords records;
    Outcome expected;
};

// In CutToolInsideTargetOutsideOtherTool, the fragment belongs to tool 2, lies inside target 0 and
// outside tool 1. It therefore bounds the cavity that tool 2 leaves, where the material is on the
// other side than in the tool itself, and so it is kept reversed.
TEST(SelectFragments, KeepReverseOrDropByOperation) {
    const std::vector<SelectionRow> rows = {
        // Boxes touching along a face with opposite normals: the target's copy
        // is both in front of and behind the union, the tool's copy loses to
        // the lower operand.
        {"FuseTouchingTargetCopy", Fuse, 2, 0, {{1, OnOpposite}}, Outcome::Dropped},
        {"FuseTouchingToolCopy", Fuse, 2, 1, {{0, OnOpposite}}, Outcome::Dropped},
        {"FuseSameSideTargetCopy", Fuse, 2, 0, {{1, OnSame}}, Outcome::Kept},
        {"FuseOutside", Fuse, 2, 0, {{1, Outside}}, Outcome::Kept},
        {"FuseInside", Fuse, 2, 1, {{0, Inside}}, Outcome::Dropped},
        // A tool sharing a face with the target, same orientation.
        {"CutSharedTargetCopy", Cut, 2, 0, {{1, OnSame}}, Outcome::Dropped},
        {"CutSharedToolCopy", Cut, 2, 1, {{0, OnSame}}, Outcome::Dropped},
        {"CutTouchingTargetCopy", Cut, 2, 0, {{1, OnOpposite}}, Outcome::Kept},
        {"CutToolInsideTarget", Cut, 2, 1, {{0, Inside}}, Outcome::Reversed},
        {"CutToolOutsideTarget", Cut, 2, 1, {{0, Outside}}, Outcome::Dropped},
        {"CutTargetOutsideTool", Cut, 2, 0, {{1, Outside}}, Outcome::Kept},
        {"CutTargetInsideTool", Cut, 2, 0, {{1, Inside}}, Outcome::Dropped},
        {"CutToolInsideTargetOutsideOtherTool", Cut, 3, 2, {{0, Inside}, {1, Outside}}, Outcome::Reversed},
        {"IntersectOutside", Intersect, 3, 0, {{1, Outside}}, Outcome::Dropped},
        {"IntersectInsideEvery", Intersect, 3, 0, {{1, Inside}, {2, Inside}}, Outcome::Kept},
        {"IntersectTouching", Intersect, 2, 0, {{1, OnOpposite}}, Outcome::Dropped},
        {"IntersectSameSide", Intersect, 2, 0, {{1, OnSame}}, Outcome::Kept},
        // An operand no record visited is neither in front nor behind.
        {"IntersectUnvisitedOperand", Intersect, 3, 0, {{1, Inside}}, Outcome::Dropped},
        {"FuseUnvisitedOperand", Fuse, 3, 1, {{0, Outside}}, Outcome::Kept},
        {"FuseNoRecord", Fuse, 2, 0, {}, Outcome::Kept},
        {"CutToolNoRecord", Cut, 2, 1, {}, Outcome::Dropped},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcome_of(row.operation, row.count, row.own, row.records), row.expected);
    }
}

// Every record list of at most two records over the other two operands of
// three, for every own operand.
std::vector<std::pair<std::size_t, ClassRecords>> all_record_lists() {
    constexpr std::array classes = {Inside, Outside, OnSame, OnOpposite};
    std::vector<std::pair<std::size_t, ClassRecords>> lists;
    for (std::size_t own = 0; own < 3; ++own) {
        // The two operands other than own, lower index first: own 0 gives 1 and 2, own 1 gives 0
        // and 2, own 2 gives 0 and 1.
        const std::size_t first = own == 0 ? 1 : 0;
        const std::size_t second = own == 2 ? 1 : 2;
        // Each own operand yields 1 empty list, 4 lists with one record and 16 with two, which
        // makes 21, and 63 over the three operands.
        lists.push_back({own, {}});
        for (const auto a : classes) {
            lists.push_back({own, {{first, a}}});
            for (const auto b : classes) lists.push_back({own, {{first, a}, {second, b}}});
        }
    }
    return lists;
}

TEST(SelectFragments, PutEveryFragmentInKeptOrDroppedInFragmentOrder) {
    const auto lists = all_record_lists();
    std::vector<BoundaryFragment> fragments;
    std::vector<ClassRecords> records;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // Faces in descending key order: the plan follows the fragments, not
        // the keys.
        const auto index = static_cast<std::uint32_t>(1000 - i);
        // With 63 lists the indices run from 1000 down to 938, so they are distinct and the
        // subtraction cannot wrap.
        fragments.push_back({FaceKey{index, 1}, FaceKey{index, 1}, lists[i].first});
        records.push_back(lists[i].second);
    }
    for (const auto operation : {Fuse, Intersect, Cut}) {
        SCOPED_TRACE(static_cast<int>(operation));
        const auto plan = select_fragments(operation, 3, fragments, records);
        std::vector<FaceKey> merged;
        // Merging two descending lists gives one descending list, which equals the fragments'
        // faces just when each face is in exactly one of them. A face in both would appear twice,
        // and a lost one would leave a gap.
        std::ranges::merge(plan.kept, plan.dropped, std::back_inserter(merged), std::greater<>{});
        std::vector<FaceKey> faces;
        for (const auto& fragment : fragments) faces.push_back(fragment.face);
        EXPECT_EQ(merged, faces);
        EXPECT_TRUE(std::ranges::is_sorted(plan.kept, std::greater<>{}));
        EXPECT_TRUE(std::ranges::is_sorted(plan.dropped, std::greater<>{}));
        EXPECT_TRUE(std::ranges::is_sorted(plan.reversed, std::greater<>{}));
        // The subset test needs both ranges sorted by the same comparison, hence the order checks
        // before it. It holds the rule that a reversed face is also a kept one.
        EXPECT_TRUE(std::ranges::includes(plan.kept, plan.reversed, std::greater<>{}));
        // Guards against a plan that puts everything on one side, which could still pass the
        // checks above.
        EXPECT_FALSE(plan.kept.empty());
        EXPECT_FALSE(plan.dropped.empty());
    }
}

// With two operands the valid indices are 0 and 1. The rows break one rule each: a fragment of
// operand 2, a record about operand 2, a record about the fragment's own operand, and one fragment
// with no record list beside it.
TEST(SelectFragments, RefuseIndicesOutOfRange) {
    struct Row {
        const char* name;
        std::size_t own;
        std::vector<ClassRecords> records;
    };
    const std::vector<Row> rows = {
        {"FragmentOperand", 2, {{{0, Outside}}}},
        {"RecordOperand", 0, {{{2, Outside}}}},
        {"OwnOperand", 1, {{{1, Inside}}}},
        {"MissingRecords", 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<BoundaryFragment> fragments = {{FaceKey{1, 1}, FaceKey{1, 1}, row.own}};
        // A broken precondition is reported by an exception, not by an error value. The cast
        // discards the plan explicitly, as the call is made for the throw alone.
        EXPECT_THROW(static_cast<void>(select_fragments(Fuse, 2, fragments, row.records)), support::InternalFailure);
    }
}

// The length of verdicts is also the number of operands, so a row with four verdicts has the
// operands 0 to 3.
struct VisitRow {
    const char* name;
    BooleanOperation operation;
    std::size_t own;
    // The verdict of every operand (the own one unused).
    std::vector<FragmentClass> verdicts;
    // The operands to be asked, in ascending order without the own one, ending with the one whose
    // verdict settles the matter.
    std::vector<std::size_t> visited;
};

// Coincidence ends the visit when the other operand has the lower index, not when it has the
// higher one. In CutInsideTool, target 0 is outside tool 1, which settles nothing for a cut, then
// inside tool 2, which drops the fragment, so tool 3 is not asked.
TEST(VisitOperands, StopRightAfterTheDecidingRecord) {
    const std::vector<VisitRow> rows = {
        {"CoincidentWithLowerOperand", Intersect, 2, {OnSame, Inside, Inside}, {0}},
        {"OppositeToLowerOperand", Fuse, 2, {Outside, OnOpposite, Outside}, {0, 1}},
        {"CoincidentWithHigherOperand", Intersect, 0, {Inside, OnOpposite, Inside}, {1, 2}},
        {"FuseInside", Fuse, 0, {Inside, Outside, Inside, Outside}, {1, 2}},
        {"IntersectOutside", Intersect, 1, {Inside, Inside, Outside, Inside}, {0, 2}},
        {"CutOutsideTarget", Cut, 2, {Outside, Inside, Inside}, {0}},
        {"CutInsideTool", Cut, 0, {Inside, Outside, Inside, Inside}, {1, 2}},
        {"CutInsideTargetOutsideTools", Cut, 1, {Inside, Inside, Outside, Outside}, {0, 2, 3}},
        {"NothingDecides", Fuse, 1, {Outside, Inside, Outside, OnSame}, {0, 2, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::size_t> asked;
        // Logging inside the callback shows a question asked too many even if its answer were left
        // out of the records.
        const auto records = visit_operands(row.operation, row.own, row.verdicts.size(), [&](std::size_t k) {
            asked.push_back(k);
            return std::expected<FragmentClass, BooleanError>(row.verdicts[k]);
        });
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(asked, row.visited);
        // Fatal, because the loop below uses the record index to read row.visited.
        ASSERT_EQ(records->size(), row.visited.size());
        for (std::size_t i = 0; i < records->size(); ++i) {
            EXPECT_EQ((*records)[i], (ClassRecord{row.visited[i], row.verdicts[row.visited[i]]}));
        }
    }
}

// Operand 1 answers Outside, which leaves a fuse undecided, and operand 2 fails. The visit must
// hand on that error instead of the record already gathered, and must not go on to operand 3.
TEST(VisitOperands, EndOnTheFirstError) {
    std::vector<std::size_t> asked;
    const auto records = visit_operands(Fuse, 0, 4, [&](std::size_t k) -> std::expected<FragmentClass, BooleanError> {
        asked.push_back(k);
        if (k == 2) return std::unexpected(BooleanError::NoInteriorProbe{BooleanCell::of(FaceKey{4, 1})});
        return Outside;
    });
    ASSERT_FALSE(records.has_value());
    EXPECT_EQ(records.error().display(), "Face(FaceKey(4v1)) has no interior probe with sufficient clearance");
    EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace vorel::builders::boolean
