/*
 * Decides for each boundary fragment of the operands whether it bounds the result of a fuse,
 * intersect or cut, and which way it must face. For one fragment, its classification records are
 * turned into flags telling which operands fill the space on either side of it, and the operation
 * is evaluated once per side. A fragment stays only where the two sides differ, with the result
 * behind it or, if reversed, in front. Some records settle a drop on their own, which ends the
 * evaluation early.
 */
#include "boolean/select.h"

#include <algorithm>

#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

// Whether the space just in front of a fragment (where its normal points)
// and just behind it lies in each operand.
struct SideFlags {
    std::vector<bool> front;
    std::vector<bool> back;

    // The fragment's own operand lies behind it only; every other operand
    // counts as neither until a record says otherwise.
    void reset(std::size_t own) {
        std::fill(front.begin(), front.end(), false);
        std::fill(back.begin(), back.end(), false);
        back[own] = true;
    }

    // Inside sets both sides and Outside clears both; a shared boundary fills only the back when
    // the normals agree and only the front when they oppose.
    void set(ClassRecord record) {
        const FragmentClass verdict = record.verdict;
        front[record.operand] = verdict == FragmentClass::Inside || verdict == FragmentClass::OnOpposite;
        back[record.operand] = verdict == FragmentClass::Inside || verdict == FragmentClass::OnSame;
    }
};

// Whether `flags` hold the result of `operation`: some operand (fuse), every
// operand (intersect), the target and no tool (cut).
bool in_result(BooleanOperation operation, const std::vector<bool>& flags) {
    const auto is_set = [](bool flag) { return flag; };
    switch (operation) {
        case BooleanOperation::Fuse: return std::any_of(flags.begin(), flags.end(), is_set);
        case BooleanOperation::Intersect: return std::all_of(flags.begin(), flags.end(), is_set);
        // Here `flags.front()` is the first element, operand 0 (the target), not the front side.
        case BooleanOperation::Cut: return flags.front() && std::none_of(flags.begin() + 1, flags.end(), is_set);
    }
    support::fail("a Boolean operation is fuse, intersect or cut");
}

enum class Choice : std::uint8_t { Keep, KeepReversed, Drop };

Choice choose(BooleanOperation operation, std::size_t own, const ClassRecords& records, SideFlags& flags) {
    const std::size_t count = flags.front.size();
    VOREL_CHECK(own < count, "fragment operand index should be in range");
    flags.reset(own);
    // An operand without a record stays false on both sides, so an intersect then drops the
    // fragment.
    for (const ClassRecord record : records) {
        VOREL_CHECK(record.operand < count, "classified operand index should be in range");
        VOREL_CHECK(record.operand != own, "a fragment is never classified against its own operand");
        if (is_deciding(operation, own, record)) return Choice::Drop;
        flags.set(record);
    }
    // Cutting with tool 1, a tool fragment inside the target has front {true, false} and back
    // {true, true}: the result lies in front only, so it is kept reversed.
    const bool in_front = in_result(operation, flags.front);
    const bool behind = in_result(operation, flags.back);
    if (in_front == behind) return Choice::Drop;
    return behind ? Choice::Keep : Choice::KeepReversed;
}

bool is_on_boundary(FragmentClass verdict) {
    return verdict == FragmentClass::OnSame || verdict == FragmentClass::OnOpposite;
}

}  // namespace

bool is_deciding(BooleanOperation operation, std::size_t own, ClassRecord record) {
    // Of coinciding fragments only the one of the lowest operand may survive; otherwise the result
    // would hold the face twice.
    if (is_on_boundary(record.verdict) && record.operand < own) return true;
    switch (operation) {
        case BooleanOperation::Fuse: return record.verdict == FragmentClass::Inside;
        case BooleanOperation::Intersect: return record.verdict == FragmentClass::Outside;
        case BooleanOperation::Cut:
            return record.operand == 0 ? record.verdict == FragmentClass::Outside
                                       : record.verdict == FragmentClass::Inside;
    }
    support::fail("a Boolean operation is fuse, intersect or cut");
}

SelectionPlan select_fragments(BooleanOperation operation, std::size_t operand_count,
                               std::span<const BoundaryFragment> fragments, std::span<const ClassRecords> records) {
    VOREL_CHECK(records.size() == fragments.size(), "every fragment should have its classification records");
    SelectionPlan plan;
    // One scratch buffer serves all fragments, since `choose` resets it each time.
    SideFlags flags{std::vector<bool>(operand_count), std::vector<bool>(operand_count)};
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        const topology::FaceKey face = fragments[i].face;
        switch (choose(operation, fragments[i].input, records[i], flags)) {
            case Choice::Keep: plan.kept.push_back(face); break;
            case Choice::KeepReversed:
                // A reversed face is listed in `kept` too, so `reversed` is a subset of it.
                plan.kept.push_back(face);
                plan.reversed.push_back(face);
                break;
            case Choice::Drop: plan.dropped.push_back(face); break;
        }
    }
    return plan;
}

}  // namespace vorel::builders::boolean
