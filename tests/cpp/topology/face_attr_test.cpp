/*
 * Checks how a face's boundary, either a list of loops or the closed form with one bare seed dart,
 * is built, queried and edited. Small helpers shorten the boundary literals, and one of them puts
 * a boundary into an otherwise plain planar face. A table then applies one edit per row to a fresh
 * face and compares the boundary, while the pcurves must stay as they were. The last test holds an
 * empty loop list, which seed queries and edits must refuse.
 */
#include "topology/face_attr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "support/check.h"

namespace vorel::topology {
namespace {

using geometry::dim3::Frame;
using geometry::dim3::Plane;
using support::InternalFailure;

// Assigns the boundary directly instead of going through a constructor, so a test can start from a
// list that FaceAttr::with_loops would refuse, such as an empty one.
FaceAttr face(FaceBoundary boundary) {
    FaceAttr attr = FaceAttr::closed(Plane{Frame::xyz()}, Dart{0});
    attr.boundary = std::move(boundary);
    return attr;
}

LoopDefinition outer(std::size_t d) { return LoopDefinition::outer(Dart{d}); }
LoopDefinition inner(std::size_t d) { return LoopDefinition::inner(Dart{d}); }
FaceBoundary loops(std::vector<LoopDefinition> list) { return FaceBoundary::loops(std::move(list)); }
FaceBoundary closed(std::size_t d) { return FaceBoundary::closed(Dart{d}); }
std::vector<Dart> darts(std::initializer_list<std::size_t> values) {
    std::vector<Dart> result;
    for (std::size_t v : values) result.push_back(Dart{v});
    return result;
}

template <class F>
void expect_failure_text(F&& call, const std::string& text) {
    // The text must match in full, not just the exception type. FAIL returns from this void
    // function, so a call that does not throw is reported here and the caller goes on.
    try {
        call();
        FAIL() << "expected an internal failure: " << text;
    } catch (const InternalFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), text);
    }
}

TEST(FaceAttr, ConstructorsBuildTheLoopList) {
    const FaceAttr built = FaceAttr::with_pcurves(Plane{Frame::xyz()}, Dart{5}, darts({9, 12}), {});
    // The outer seed 5 comes first and the inner seeds follow in the order given, so the result is
    // outer 5, inner 9, inner 12.
    EXPECT_EQ(built.boundary, loops({outer(5), inner(9), inner(12)}));
    EXPECT_FALSE(built.data.has_value());
    EXPECT_EQ(FaceAttr::closed(Plane{Frame::xyz()}, Dart{4}).boundary, closed(4));
    expect_failure_text([] { (void)FaceAttr::with_loops(Plane{Frame::xyz()}, {}, {}); },
                        "a face with no loop is built with FaceAttr::closed");
}

TEST(FaceAttr, QueriesReadSeedsByKind) {
    const FaceAttr mixed = face(loops({inner(4), outer(7)}));
    // The seed is that of the first loop in the list, whatever its kind: inner 4 stands before
    // outer 7, so the seed is 4 while the outer query still finds 7.
    EXPECT_EQ(mixed.seed(), Dart{4});
    EXPECT_EQ(mixed.outer_unchecked(), Dart{7});
    EXPECT_EQ(mixed.inner_vec(), darts({4}));

    const FaceAttr ring = face(loops({outer(1), LoopDefinition::wrapping(Dart{2}, Axis2::U),
                                      LoopDefinition::capping(Dart{3}, Axis2::V, DomainSide::High)}));
    // Capping loops are reported along with wrapping ones, each with its axis; the domain side of
    // a capping loop is not part of the answer.
    EXPECT_EQ(ring.wrapping(), (std::vector<std::pair<Dart, Axis2>>{{Dart{2}, Axis2::U}, {Dart{3}, Axis2::V}}));

    const FaceAttr sphere = face(closed(8));
    EXPECT_EQ(sphere.seed(), Dart{8});
    EXPECT_TRUE(sphere.inner_vec().empty());
    EXPECT_TRUE(sphere.wrapping().empty());
    // A closed face has a seed but no outer loop, so asking for one fails just as it does for a
    // list of inner loops only.
    expect_failure_text([&] { (void)sphere.outer_unchecked(); }, "face should have an outer loop");
    expect_failure_text([] { (void)face(loops({inner(2)})).outer_unchecked(); }, "face should have an outer loop");
}

struct EditCase {
    const char* name;
    FaceBoundary before;
    std::function<void(FaceAttr&)> edit;
    FaceBoundary after;
};

TEST(FaceAttr, LoopEditsKeepOrderAndFallBackToClosed) {
    const auto set_outer = [](FaceAttr& f) { f.set_outer(Dart{11}); };
    // Edits keep the face's own loop order. With outer 1, inner 2 and inner 3, the remap {3 to 30,
    // 1 to 10} drops loop 2 and gives outer 10, inner 30, although 3 is named first. When an edit
    // leaves no loop, the face closes at the seed it had before: removing inner 2 and inner 3
    // gives closed(2).
    const std::vector<EditCase> cases{
        {"set_outer_replaces_the_outer_seed_in_place", loops({inner(4), outer(7)}), set_outer,
         loops({inner(4), outer(11)})},
        {"set_outer_puts_a_new_outer_loop_first", loops({inner(4)}), set_outer, loops({outer(11), inner(4)})},
        {"set_outer_on_a_closed_face", closed(2), set_outer, loops({outer(11)})},
        {"set_inner_without_seeds_drops_holes", loops({outer(1), inner(2), inner(3)}),
         [](FaceAttr& f) { f.set_inner({}); }, loops({outer(1)})},
        {"set_inner_that_leaves_nothing_closes_at_the_first_seed", loops({inner(2), inner(3)}),
         [](FaceAttr& f) { f.set_inner({}); }, closed(2)},
        {"set_inner_appends_after_the_other_loops",
         loops({inner(2), outer(1), LoopDefinition::wrapping(Dart{3}, Axis2::V)}),
         [](FaceAttr& f) { f.set_inner(darts({8, 9})); },
         loops({outer(1), LoopDefinition::wrapping(Dart{3}, Axis2::V), inner(8), inner(9)})},
        {"set_inner_on_a_closed_face_extends", closed(3), [](FaceAttr& f) { f.set_inner(darts({5})); },
         loops({inner(5)})},
        {"extend_inner_on_a_closed_face_has_no_outer", closed(8), [](FaceAttr& f) { f.extend_inner(darts({5, 6})); },
         loops({inner(5), inner(6)})},
        {"extend_inner_without_seeds_stays_closed", closed(8), [](FaceAttr& f) { f.extend_inner({}); }, closed(8)},
        {"retain_mapped_keeps_and_renames_mapped_loops", loops({outer(1), inner(2)}),
         [](FaceAttr& f) { f.retain_mapped({{Dart{2}, Dart{20}}}); }, loops({inner(20)})},
        {"retain_mapped_keeps_order", loops({outer(1), inner(2), inner(3)}),
         [](FaceAttr& f) { f.retain_mapped({{Dart{3}, Dart{30}}, {Dart{1}, Dart{10}}}); },
         loops({outer(10), inner(30)})},
        {"retain_mapped_with_an_empty_remap_closes_at_the_old_seed", loops({outer(1), inner(2)}),
         [](FaceAttr& f) { f.retain_mapped({}); }, closed(1)},
        {"retain_mapped_moves_a_closed_seed", closed(3), [](FaceAttr& f) { f.retain_mapped({{Dart{3}, Dart{30}}}); },
         closed(30)},
        {"retain_mapped_leaves_an_unmapped_closed_seed", closed(3),
         [](FaceAttr& f) { f.retain_mapped({{Dart{4}, Dart{40}}}); }, closed(3)},
        {"set_boundary_with_no_loops_closes_at_the_seed", loops({outer(1)}),
         [](FaceAttr& f) { f.set_boundary({}, Dart{1}); }, closed(1)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        FaceAttr attr = face(row.before);
        // The pcurve is keyed by dart 1, which some rows drop or rename. The entry must survive
        // unchanged even when retain_mapped turns loop seed 1 into 10, because these edits touch
        // the boundary alone.
        attr.pcurves.emplace(Dart{1}, geometry::dim2::TrimmedCurve2::whole(geometry::dim2::Line2{{0, 0}, {1, 0}, 1}));
        const PcurveMap pcurves = attr.pcurves;
        row.edit(attr);
        EXPECT_EQ(attr.boundary, row.after);
        EXPECT_EQ(attr.pcurves, pcurves);
    }
}

TEST(FaceAttr, EmptyLoopListIsAnInternalFailureNotARead) {
    // Only a document read from outside can hold an empty list.
    FaceAttr attr = face(loops({}));
    EXPECT_THROW((void)attr.seed(), InternalFailure);
    EXPECT_THROW(attr.set_outer(Dart{1}), InternalFailure);
    EXPECT_THROW(attr.retain_mapped({}), InternalFailure);
    // Both refused edits must throw before they write, so the list is still empty afterwards.
    EXPECT_EQ(attr.boundary, loops({}));
}

}  // namespace
}  // namespace vorel::topology
