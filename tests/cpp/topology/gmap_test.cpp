/*
 * Tests a map of darts joined through the arrays alpha_0 to alpha_3, where a free dart is its own
 * image and a cell is the set of darts reached without following the array of its own dimension.
 * The tests build maps by linking darts, or from raw arrays when they need states that linking
 * would not produce. They check walk order, cell queries, slot reuse and the renumbering after
 * removal. Most tests that change or build a map end with a validity check and cell counts.
 */
#include "topology/gmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "support/check.h"
#include "topology/gmap_fixtures.h"

namespace vorel::topology {
namespace {

using support::InternalFailure;
using fixtures::expect_valid_with_cells;
using fixtures::identity_alphas;
using fixtures::polygon;
using fixtures::triangle;
using fixtures::two_sewn_triangles;

std::vector<Dart> darts(std::initializer_list<std::size_t> values) {
    std::vector<Dart> result;
    for (std::size_t v : values) result.push_back(Dart{v});
    return result;
}

template <class F>
void expect_failure_text(F&& call, const std::string& text) {
    try {
        call();
        // FAIL ends this helper only, so later checks in the calling test still run.
        FAIL() << "expected an internal failure: " << text;
    } catch (const InternalFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), text);
    }
}

TEST(Dim, FromIndexRejectsValuesAboveThree) {
    EXPECT_EQ(dim_from_index(2), Dim::Two);
    EXPECT_EQ(debug(dim_from_index(3)), "Three");
    expect_failure_text([] { (void)dim_from_index(4); }, "Dim::from_index: invalid index 4");
    // A cast can put a value outside the four enumerators into a Dim, so functions that take one
    // must check it themselves rather than rely on the type.
    const auto cast = static_cast<Dim>(7);
    EXPECT_THROW((void)index_of(cast), InternalFailure);
    EXPECT_THROW((void)orbit_indices(cast), InternalFailure);
    EXPECT_THROW((void)triangle().cells(cast), InternalFailure);
}

TEST(GMap, LinkAndUnlinkPairBothDarts) {
    GMap map;
    const Dart a = map.add_dart();
    const Dart b = map.add_dart();
    for (std::size_t dim = 0; dim < 4; ++dim) EXPECT_TRUE(map.is_free(dim, a));
    EXPECT_TRUE(map.is_isolated(b));

    map.link(Dim::One, a, b);
    EXPECT_FALSE(map.is_free(Dim::One, a));
    EXPECT_EQ(map.alpha(Dim::One, b), a);
    // Joining a and b by alpha_1 merges their vertex, face and volume, but an edge walk does not
    // follow alpha_1. The two darts therefore remain two edges, which gives the counts 1, 2, 1, 1.
    expect_valid_with_cells(map, {1, 2, 1, 1});

    // Unlinking through one dart must free its partner too, or the partner would still point at a
    // dart that no longer points back.
    map.unlink(Dim::One, a);
    EXPECT_TRUE(map.is_free(Dim::One, a));
    EXPECT_TRUE(map.is_free(Dim::One, b));
    expect_valid_with_cells(map, {2, 2, 2, 2});
}

TEST(GMap, EmptyMapIsValidAndHasNoCells) { expect_valid_with_cells(GMap{}, {0, 0, 0, 0}); }

TEST(GMap, IsolatedDartIsItsOwnCellAndNeighbour) {
    GMap map;
    // This first dart only shifts the numbering, so the dart under test is not 0 and an answer
    // that fell back to dart 0 would be noticed.
    map.add_dart();
    const Dart d = map.add_dart();
    for (std::size_t dim = 0; dim < 4; ++dim) {
        const Dim cell_dim = dim_from_index(dim);
        EXPECT_EQ(map.cell(d, cell_dim).collect(), std::vector<Dart>{d});
        EXPECT_EQ(map.cell_representative(d, cell_dim), d);
        // Crossing a free involution leads back to the same dart, so a lone cell counts as its own
        // neighbour.
        EXPECT_EQ(map.adjacent_cells(d, cell_dim), std::vector<Dart>{d});
    }
    expect_valid_with_cells(map, {2, 2, 2, 2});
}

TEST(GMap, TriangleHasThreeVerticesThreeEdgesOneFace) {
    const GMap map = triangle();
    // Each cell is represented by its lowest dart. The vertices are {0, 5}, {1, 2} and {3, 4},
    // joined by alpha_1, which gives 0, 1, 3; the edges are the alpha_0 pairs, which gives 0, 2,
    // 4.
    EXPECT_EQ(map.cells(Dim::Zero), darts({0, 1, 3}));
    EXPECT_EQ(map.cells(Dim::One), darts({0, 2, 4}));
    EXPECT_EQ(map.cell_representative(Dart{4}, Dim::Two), Dart{0});
    EXPECT_EQ(map.cell_representative(Dart{5}, Dim::Zero), Dart{0});
    expect_valid_with_cells(map, {3, 3, 1, 1});
}

TEST(GMap, OrbitWalksBreadthFirstInInvolutionOrder) {
    const GMap map = triangle();
    const std::vector<std::size_t> face{0, 1};
    // From 0, alpha_0 gives 1 and alpha_1 gives 5. Then 1 leads to 2, 5 leads to 4, and 2 leads to
    // 3.
    EXPECT_EQ(map.orbit(Dart{0}, face).collect(), darts({0, 1, 5, 2, 4, 3}));
    const std::vector<std::size_t> reversed{1, 0};
    // Listing alpha_1 first visits 5 before 1, and that swap carries on to 4 before 2. Callers
    // that depend on the order of a walk depend on this list as well.
    EXPECT_EQ(map.orbit(Dart{0}, reversed).collect(), darts({0, 5, 1, 4, 2, 3}));
    std::vector<Dart> walked;
    for (Dart d : map.cell(Dart{3}, Dim::One)) walked.push_back(d);
    // A cell walk starts at the dart it was given, not at the representative of the cell, so the
    // edge {2, 3} comes out as 3, 2.
    EXPECT_EQ(walked, darts({3, 2}));
}

TEST(GMap, OrbitWalksOpenAtOnceOrOneAfterAnotherStayApart) {
    const std::vector<std::size_t> face{0, 1};
    const GMap small = triangle();
    const GMap large = triangle(triangle());
    // Two walks of one map, advanced in turn, each yield their whole orbit.
    auto first = small.orbit(Dart{0}, face);
    auto second = small.orbit(Dart{3}, face);
    std::vector<Dart> from_first;
    std::vector<Dart> from_second;
    while (true) {
        // Taking turns matters here: if the two walks shared their visited marks, a dart yielded
        // by one would be missing from the other.
        const auto a = first.next();
        const auto b = second.next();
        if (!a && !b) break;
        if (a) from_first.push_back(*a);
        if (b) from_second.push_back(*b);
    }
    EXPECT_EQ(from_first, darts({0, 1, 5, 2, 4, 3}));
    EXPECT_EQ(from_second, darts({3, 2, 4, 1, 5, 0}));
    // A walk moved or copied halfway goes on where it was.
    auto walk = large.orbit(Dart{6}, face);
    (void)walk.next();
    auto copy = walk;
    auto moved = std::move(walk);
    // Dart 6 was already taken before the copy and the move, so both collect only the remaining
    // five darts.
    EXPECT_EQ(moved.collect(), darts({7, 11, 8, 10, 9}));
    EXPECT_EQ(copy.collect(), darts({7, 11, 8, 10, 9}));
    // Walks after finished ones, on a larger or a smaller map, start clean.
    EXPECT_EQ(large.orbit(Dart{0}, face).collect(), darts({0, 1, 5, 2, 4, 3}));
    EXPECT_EQ(small.orbit(Dart{2}, face).collect(), darts({2, 3, 1, 4, 0, 5}));
    expect_valid_with_cells(large, {6, 6, 2, 2});
}

// Walks over one shared set of marks, across maps of different sizes and
// cells of every dimension, see what walks with fresh masks see.
TEST(GMap, WalksOverSharedMarksMatchFreshWalks) {
    const std::vector<std::pair<const char*, GMap>> maps{
        {"quad_grid", fixtures::quad_grid(3)},
        {"triangle", triangle()},
        {"two_sewn_triangles", two_sewn_triangles()},
    };
    // Reused on purpose for every map, dimension and dart below. A mark left over from an earlier
    // walk would hide a dart and make the shared result shorter than the fresh one.
    OrbitMarks marks;
    for (const auto& [name, map] : maps) {
        SCOPED_TRACE(name);
        for (std::size_t dim = 0; dim < 4; ++dim) {
            for (std::size_t d = 0; d < map.dart_count(); ++d) {
                const Dim cell_dim = dim_from_index(dim);
                EXPECT_EQ(map.cell(Dart{d}, cell_dim, marks).collect(), map.cell(Dart{d}, cell_dim).collect());
                EXPECT_EQ(map.cell_representative(Dart{d}, cell_dim, marks),
                          map.cell_representative(Dart{d}, cell_dim));
            }
        }
    }
    // A walk over marks left larger by an earlier map still stops at its own.
    auto alphas = identity_alphas(3);
    // Index 5 is past the three darts of this map but within the marks, which have already served
    // maps of 12 darts and more. The bound must come from the map, not from the size of the marks.
    alphas[0][0] = Dart{5};
    const GMap broken(alphas, {});
    EXPECT_THROW((void)broken.cell_representative(Dart{0}, Dim::One, marks), InternalFailure);
}

TEST(GMap, MarkOrbitStopsAtMarkedDarts) {
    const GMap map = triangle();
    std::vector<std::uint8_t> mask(map.dart_count(), 0);
    // Dart 3 is linked only to 2 (alpha_0) and 4 (alpha_1), so marking these two cuts it off from
    // the rest of the face.
    mask[2] = 1;
    mask[4] = 1;
    const std::vector<std::size_t> face{0, 1};
    // Marked darts block the walk: from 0 it reaches 1 and 5 but not 3.
    map.mark_orbit(Dart{0}, face, mask);
    EXPECT_EQ(mask, (std::vector<std::uint8_t>{1, 1, 1, 0, 1, 1}));
}

TEST(GMap, IncidentCellsYieldTheFirstDartMetOfEachCell) {
    const GMap map = triangle();
    // The face walk from 0 is 0, 1, 5, 2, 4, 3: the vertex {3, 4} is met at 4.
    EXPECT_EQ(map.incident_cells(Dart{0}, Dim::Two, Dim::Zero), darts({0, 1, 4}));
    EXPECT_EQ(map.incident_cells(Dart{3}, Dim::One, Dim::Zero), darts({3, 2}));
    expect_failure_text([&] { (void)map.incident_cells(Dart{0}, Dim::One, Dim::One); },
                        "incident_cells requires container_dim != target_dim");
}

// Every dart of the container walk, in walk order, whose target cell holds
// no dart taken before it, on maps where a target cell leaves the container
// and comes back into it: a quad whose opposite sides are sewn to each other
// (one face along its seam edge twice), a grid and lone darts; the small
// maps come after the large ones, whose marks must not linger.
TEST(GMap, IncidentCellsTakeTheFirstDartOfEachCellMetOnEveryMapAndSeed) {
    // Sides 1 (darts 2, 3) and 3 (darts 6, 7) become one edge {2, 3, 6, 7}. The face walk from 0
    // is 0, 1, 7, 2, 6, 3, 5, 4, so its edges are taken at 0, 7 and 5; dart 2 is skipped because
    // its edge was already met at 7.
    GMap seamed = polygon(4);
    seamed.link(2, Dart{2}, Dart{7});
    seamed.link(2, Dart{3}, Dart{6});
    GMap grid_beside_lone_darts = fixtures::quad_grid(3);
    static_cast<void>(grid_beside_lone_darts.add_dart());
    const std::array<std::pair<const char*, GMap>, 4> maps{{
        {"quad grid", fixtures::quad_grid(3)},
        {"grid beside a lone dart", grid_beside_lone_darts},
        {"seamed quad", seamed},
        {"two sewn triangles", two_sewn_triangles()},
    }};
    constexpr std::array<Dim, 4> dims{Dim::Zero, Dim::One, Dim::Two, Dim::Three};
    for (const auto& [name, map] : maps) {
        SCOPED_TRACE(name);
        for (std::size_t d = 0; d < map.dart_count(); ++d) {
            for (const Dim container : dims) {
                for (const Dim target : dims) {
                    if (container == target) continue;
                    // The expected list is worked out the slow way, comparing the representative
                    // of each walked dart's target cell with those of the darts already taken.
                    // Both content and order must agree with incident_cells.
                    std::vector<Dart> expected;
                    for (const Dart walked : map.cell(Dart{d}, container)) {
                        const Dart cell = map.cell_representative(walked, target);
                        const bool seen = std::ranges::any_of(expected, [&](Dart taken) {
                            return map.cell_representative(taken, target) == cell;
                        });
                        if (!seen) expected.push_back(walked);
                    }
                    EXPECT_EQ(map.incident_cells(Dart{d}, container, target), expected)
                        << "dart " << d << ", " << index_of(container) << " in " << index_of(target);
                }
            }
        }
    }
}

TEST(GMap, AdjacentCellsCrossTheInvolutionAndIncludeAFreeCellItself) {
    const GMap map = two_sewn_triangles();
    // Neighbours are listed in the order the face walk meets them. Darts 0 and 1 cross the sewn
    // edge to face 6; the next dart, 5, is free in alpha_2 and adds the face itself, 0.
    EXPECT_EQ(map.adjacent_cells(Dart{0}, Dim::Two), darts({6, 0}));
    EXPECT_EQ(map.adjacent_cells(Dart{7}, Dim::Two), darts({0, 6}));
    // Sewing one edge merges two pairs of vertices and one pair of edges: 6 - 2 = 4 vertices and 6
    // - 1 = 5 edges. The faces stay two, and the volume becomes one.
    expect_valid_with_cells(map, {4, 5, 2, 1});
}

TEST(GMap, SewnQuadGridCountsEveryCellOnce) {
    const GMap map = fixtures::quad_grid(3);
    // The middle quad (1, 1) meets all eight neighbours through its corners.
    EXPECT_EQ(map.incident_cells(Dart{32}, Dim::Two, Dim::Zero).size(), 4u);
    EXPECT_EQ(map.adjacent_cells(Dart{32}, Dim::Two), darts({8, 24, 40, 56}));
    // A corner quad has two neighbours and is its own across its free edges.
    EXPECT_EQ(map.adjacent_cells(Dart{0}, Dim::Two), darts({0, 8, 24}));
    // A 3 by 3 grid has 4 * 4 = 16 vertices, 2 * 3 * 4 = 24 edges and 9 faces, all in one
    // connected volume. Cells shared by several quads must not be counted again for each quad.
    expect_valid_with_cells(map, {16, 24, 9, 1});
}

TEST(GMap, AddDartTakesTheFreeSlotQueueFirst) {
    // The second argument is the queue of free slots. Dart 2 is handed out from it without growing
    // the arrays; once the queue is empty, the next dart is appended as 5.
    GMap map(identity_alphas(5), {Dart{2}});
    EXPECT_EQ(map.add_dart(), Dart{2});
    EXPECT_TRUE(map.is_isolated(Dart{2}));
    EXPECT_EQ(map.dart_count(), 5u);
    EXPECT_TRUE(map.free_slots().empty());
    EXPECT_EQ(map.add_dart(), Dart{5});
    expect_valid_with_cells(map, {6, 6, 6, 6});
}

TEST(GMap, AddDartRejectsAFreeSlotPastTheArrays) {
    // Two darts have the indices 0 and 1, so slot 2 lies just past the end. This is the closest
    // wrong value a bound check could let through.
    GMap map(identity_alphas(2), {Dart{2}});
    EXPECT_THROW((void)map.add_dart(), InternalFailure);
}

TEST(GMap, RemoveIsolatedDartsRenumbersTheRestInOrder) {
    GMap map;
    for (int i = 0; i < 5; ++i) map.add_dart();
    map.link(Dim::Zero, Dart{0}, Dart{2});
    map.link(Dim::One, Dart{2}, Dart{4});
    const auto removed = darts({1, 3});
    const DartRenumbering renumbering = map.remove_isolated_darts(removed);
    // Kept darts close the gaps in their old order: 0, 2, 4 become 0, 1, 2, and a removed dart
    // maps to nothing. The links must be rewritten with the same numbering, which the alpha checks
    // below confirm.
    EXPECT_EQ(renumbering(Dart{0}), Dart{0});
    EXPECT_EQ(renumbering(Dart{1}), std::nullopt);
    EXPECT_EQ(renumbering(Dart{2}), Dart{1});
    EXPECT_EQ(renumbering(Dart{4}), Dart{2});
    EXPECT_EQ(map.alpha(Dim::Zero, Dart{0}), Dart{1});
    EXPECT_EQ(map.alpha(Dim::One, Dart{1}), Dart{2});
    expect_valid_with_cells(map, {2, 2, 1, 1});
}

TEST(GMap, RemoveIsolatedDartsEmptiesTheFreeSlotQueue) {
    GMap map(identity_alphas(3), {Dart{1}});
    const auto removed = darts({0});
    (void)map.remove_isolated_darts(removed);
    // Queued slot numbers refer to the old numbering, so they are cleared rather than carried
    // over. Dart 1 itself was not in the removal list and stays as an ordinary isolated dart,
    // leaving two darts.
    EXPECT_TRUE(map.free_slots().empty());
    expect_valid_with_cells(map, {2, 2, 2, 2});
}

TEST(GMap, RemoveIsolatedDartsRefusesLinkedOrMissingDarts) {
    GMap map = triangle();
    const auto linked = darts({2});
    expect_failure_text([&] { (void)map.remove_isolated_darts(linked); },
                        "bulk dart removal requires every removed dart to be isolated");
    // Dart 6 does not exist in a triangle of six darts. It gets the same refusal as a linked dart,
    // and neither call may alter the map.
    const auto missing = darts({6});
    expect_failure_text([&] { (void)map.remove_isolated_darts(missing); },
                        "bulk dart removal requires every removed dart to be isolated");
    expect_valid_with_cells(map, {3, 3, 1, 1});
}

// Arrays no primitive would write: the rebuild reads them in place, so each
// fault must still end it with its own failure and leave the map as it was.
TEST(GMap, RemoveIsolatedDartsRefusesArraysThatPointPastWhatStays) {
    struct Row {
        const char* name;
        std::size_t dim;
        std::size_t dart;
        std::optional<Dart> image;
        const char* text;
    };
    const std::array<Row, 3> rows{{
        {"a kept dart's image is removed", 2, 2, Dart{0}, "retained topology must not reference a removed dart"},
        {"a kept dart's image is past the map", 1, 1, Dart{7}, "index out of range: renumbering of Dart(7)"},
        {"an array ends early", 3, 2, std::nullopt, "index out of range: alpha_3 of Dart(2) in an array of 2 darts"},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto alphas = identity_alphas(3);
        if (row.image) {
            // Only one direction is written, so dart 0 itself still looks isolated. The removal
            // therefore passes its isolation check and must find the fault while rebuilding the
            // kept darts.
            alphas[row.dim][row.dart] = *row.image;
        } else {
            // Cutting the array to `dart` entries makes that dart the first one whose image cannot
            // be read.
            alphas[row.dim].resize(row.dart);
        }
        GMap map(alphas, {});
        const GMap before = map;
        const auto removed = darts({0});
        expect_failure_text([&] { (void)map.remove_isolated_darts(removed); }, row.text);
        // Compares with a copy taken before the call, so a rebuild that fails halfway must not
        // have written anything into the map.
        EXPECT_EQ(map, before);
    }
}

TEST(GMap, OutOfRangeIndicesAreInternalFailures) {
    GMap map = triangle();
    EXPECT_THROW((void)map.alpha(Dim::Zero, Dart{6}), InternalFailure);
    EXPECT_THROW((void)map.alpha(4, Dart{0}), InternalFailure);
    // Dart 0 is valid and dart 6 is not. Both have to be checked before either entry is written,
    // or dart 0 would be left pointing past the map, and the validity check at the end would
    // notice.
    EXPECT_THROW(map.link(Dim::Two, Dart{0}, Dart{6}), InternalFailure);
    EXPECT_THROW(map.set_alpha(Dim::Three, Dart{9}, Dart{0}), InternalFailure);
    EXPECT_THROW((void)map.cell(Dart{6}, Dim::Two), InternalFailure);
    const std::vector<std::size_t> bad_involution{0, 4};
    EXPECT_THROW((void)map.orbit(Dart{0}, bad_involution), InternalFailure);
    // The caller supplies the mask, so its size is checked too: three entries cannot cover six
    // darts.
    std::vector<std::uint8_t> short_mask(3, 0);
    const std::vector<std::size_t> face{0, 1};
    EXPECT_THROW(map.mark_orbit(Dart{0}, face, short_mask), InternalFailure);
    expect_valid_with_cells(map, {3, 3, 1, 1});
}

TEST(GMap, WalksOfAnInconsistentMapFailInsteadOfReadingPastTheArrays) {
    auto alphas = identity_alphas(3);
    // Vertex and face walks follow alpha_1 and run into the bad image. The edge query fails for
    // another reason: an edge walk avoids alpha_1, but finding adjacent edges means crossing it.
    alphas[1][0] = Dart{7};
    const GMap map(alphas, {});
    EXPECT_THROW((void)map.cell_representative(Dart{0}, Dim::Zero), InternalFailure);
    EXPECT_THROW((void)map.cells(Dim::Two), InternalFailure);
    EXPECT_THROW((void)map.adjacent_cells(Dart{0}, Dim::One), InternalFailure);
    // Dimensions whose walks never read alpha_1 still work.
    EXPECT_EQ(map.cells(Dim::One).size(), 3u);
}

}  // namespace
}  // namespace vorel::topology
