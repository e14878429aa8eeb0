/*
 * Builds, reads and edits a face record whose boundary is either an ordered, non-empty loop list
 * or a single seed without loops. The readers branch on which form is held. The edits set_outer,
 * set_inner, extend_inner and retain_mapped borrow the list through a scoped BoundaryEdit, which
 * presents either form as a plain vector and chooses the form again when the scope ends, so the
 * non-empty rule is restored in one place.
 */
#include "topology/face_attr.h"

#include <algorithm>

#include "support/check.h"

namespace vorel::topology {
namespace {

// Holds a face's loop list during an edit: taken out of the face with the
// fallback seed noted, written back as loops, or as a closed face at the
// fallback seed when the edit left no loop.
class BoundaryEdit {
public:
    // A boundary with loops is left holding an empty list until the destructor runs, so nothing
    // may read the face's boundary while an edit is alive.
    explicit BoundaryEdit(FaceBoundary& boundary) : boundary_(boundary) {
        if (auto* closed = std::get_if<ClosedBoundary>(&boundary.value)) {
            fallback_ = closed->seed;
            return;
        }
        auto& list = std::get<BoundaryLoops>(boundary.value).loops;
        VOREL_CHECK(!list.empty(), "index out of range: the face has an empty loop list");
        // Noted before the list is moved out, as the edit may drop this very loop.
        fallback_ = list.front().seed();
        loops_ = std::move(list);
        list.clear();
    }
    BoundaryEdit(const BoundaryEdit&) = delete;
    BoundaryEdit& operator=(const BoundaryEdit&) = delete;

    // Leaving the scope commits the edit, also on an early return; a closed face to which no loop
    // was added gets its own seed back.
    ~BoundaryEdit() {
        boundary_ = loops_.empty() ? FaceBoundary::closed(fallback_) : FaceBoundary::loops(std::move(loops_));
    }

    [[nodiscard]] std::vector<LoopDefinition>& loops() { return loops_; }

private:
    FaceBoundary& boundary_;
    Dart fallback_;
    std::vector<LoopDefinition> loops_;
};

void append_inner(std::vector<LoopDefinition>& loops, const std::vector<Dart>& seeds) {
    for (Dart seed : seeds) loops.push_back(LoopDefinition::inner(seed));
}

// The first loop of a loop list; an empty list breaks the face invariant.
const LoopDefinition& first_loop(const std::vector<LoopDefinition>& loops) {
    VOREL_CHECK(!loops.empty(), "index out of range: the face has an empty loop list");
    return loops.front();
}

}  // namespace

FaceAttr FaceAttr::with_loops(geometry::dim3::Surface surface, std::vector<LoopDefinition> loops, PcurveMap pcurves) {
    VOREL_CHECK(!loops.empty(), "a face with no loop is built with FaceAttr::closed");
    return FaceAttr{std::move(surface), std::nullopt, FaceBoundary::loops(std::move(loops)), std::move(pcurves)};
}

FaceAttr FaceAttr::with_pcurves(geometry::dim3::Surface surface, Dart outer, const std::vector<Dart>& inner,
                                PcurveMap pcurves) {
    std::vector<LoopDefinition> loops{LoopDefinition::outer(outer)};
    append_inner(loops, inner);
    return with_loops(std::move(surface), std::move(loops), std::move(pcurves));
}

FaceAttr FaceAttr::closed(geometry::dim3::Surface surface, Dart seed) {
    return FaceAttr{std::move(surface), std::nullopt, FaceBoundary::closed(seed), {}};
}

Dart FaceAttr::seed() const {
    if (const auto* loops = boundary.loop_list()) return first_loop(*loops).seed();
    return std::get<ClosedBoundary>(boundary.value).seed;
}

Dart FaceAttr::outer_unchecked() const {
    if (const auto* loops = boundary.loop_list()) {
        const auto outer = std::ranges::find_if(*loops, &LoopDefinition::is_outer);
        if (outer != loops->end()) return outer->seed();
    }
    // Reached for a closed face as well as for a loop list without an outer loop.
    support::fail("face should have an outer loop");
}

std::vector<Dart> FaceAttr::inner_vec() const {
    std::vector<Dart> seeds;
    if (const auto* loops = boundary.loop_list()) {
        for (const auto& loop : *loops) {
            if (loop.is_inner()) seeds.push_back(loop.seed());
        }
    }
    return seeds;
}

std::vector<std::pair<Dart, Axis2>> FaceAttr::wrapping() const {
    std::vector<std::pair<Dart, Axis2>> found;
    if (const auto* loops = boundary.loop_list()) {
        for (const auto& loop : *loops) {
            if (const auto* wrap = std::get_if<WrappingLoop>(&loop.value)) found.emplace_back(wrap->seed, wrap->axis);
            if (const auto* cap = std::get_if<CappingLoop>(&loop.value)) found.emplace_back(cap->seed, cap->axis);
        }
    }
    return found;
}

void FaceAttr::set_boundary(std::vector<LoopDefinition> loops, Dart seed) {
    boundary = loops.empty() ? FaceBoundary::closed(seed) : FaceBoundary::loops(std::move(loops));
}

void FaceAttr::set_outer(Dart seed) {
    BoundaryEdit edit(boundary);
    auto& loops = edit.loops();
    const auto outer = std::ranges::find_if(loops, &LoopDefinition::is_outer);
    if (outer != loops.end()) {
        outer->set_seed(seed);
    } else {
        // On a closed face the borrowed list is empty, so this insertion turns it into a face with
        // one outer loop.
        loops.insert(loops.begin(), LoopDefinition::outer(seed));
    }
}

void FaceAttr::set_inner(const std::vector<Dart>& seeds) {
    BoundaryEdit edit(boundary);
    auto& loops = edit.loops();
    // With only inner loops at 5 and 6 and no new seeds the list ends up empty, and the face
    // becomes closed at 5.
    std::erase_if(loops, [](const LoopDefinition& loop) { return loop.is_inner(); });
    append_inner(loops, seeds);
}

void FaceAttr::extend_inner(const std::vector<Dart>& seeds) {
    BoundaryEdit edit(boundary);
    append_inner(edit.loops(), seeds);
}

void FaceAttr::retain_mapped(const std::unordered_map<Dart, Dart>& remap) {
    if (auto* closed = std::get_if<ClosedBoundary>(&boundary.value)) {
        // The closed seed is replaced in place, because a BoundaryEdit would write the old seed
        // back.
        if (const auto image = remap.find(closed->seed); image != remap.end()) closed->seed = image->second;
        return;
    }
    BoundaryEdit edit(boundary);
    auto& loops = edit.loops();
    // Compacts in place: with seeds 4, 7, 9 and a remap of 4 to 1 and 9 to 2, the loop at 7 is
    // skipped, the third loop moves to slot 1, and the final erase drops the tail, leaving 1, 2.
    std::size_t kept = 0;
    for (auto& loop : loops) {
        const auto image = remap.find(loop.seed());
        if (image == remap.end()) continue;
        loop.set_seed(image->second);
        // Until a loop has been skipped, slot and loop are the same object, and the test avoids
        // moving it onto itself.
        if (&loops[kept] != &loop) loops[kept] = std::move(loop);
        ++kept;
    }
    loops.erase(loops.begin() + static_cast<std::ptrdiff_t>(kept), loops.end());
}

}  // namespace vorel::topology
