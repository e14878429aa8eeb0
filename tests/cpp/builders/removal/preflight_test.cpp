/*
 * Exercises the planning step of cell removal: from a model, a dart and a dimension it gets either
 * a typed error or a plan with the darts to remove, the pairs to link and the vertices to rejoin.
 * Each test resolves through one helper that compares the model before and after, so planning that
 * writes to the model fails whatever it returns. The expected darts follow the numbering in the
 * fixtures and must change with it. Vertex removals come first, then edge removals inside one
 * face, between two faces and around a whole face.
 */
#include "builders/removal/preflight.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/removal/removal_fixtures.h"
#include "geometry/dim3/sphere.h"
#include "model/views/view_fixtures.h"

namespace vorel::builders::removal {
namespace {

using fixtures::ModelState;

// Resolves the removal and checks that planning left the model as it was.
std::expected<Preflight, CellRemovalError> resolve_unchanged(const model::Model& model, Dart dart, Dim dim) {
    // The state is held by value, so a change to the map, a store, the embedding or the revision
    // shows up in the comparison. That check is non-fatal, and the caller still gets the result to
    // examine.
    const ModelState before(model);
    auto preflight = Preflight::resolve(model, dart, dim);
    EXPECT_TRUE(ModelState(model) == before);
    return preflight;
}

// Two half edges (darts 0 and 1, free along alpha_0) meeting at one vertex:
// removing the vertex would take every dart.
model::Model two_half_edges() {
    topology::GMap map;
    map.add_dart();
    map.add_dart();
    map.link(Dim::One, Dart{0}, Dart{1});
    // Both darts share one vertex, registered once, while each dart is an edge of its own. With
    // all three cells registered, a missing key cannot be the reason for the refusal.
    auto model = model::fixtures::model_of(std::move(map));
    (void)model.edit_vertices().insert({Dart{0}, {}, {}});
    (void)model.edit_edges().insert({Dart{0}, model::views::fixtures::x_line(), {}});
    (void)model.edit_edges().insert({Dart{1}, model::views::fixtures::x_line(), {}});
    return model;
}

TEST(Preflight, RefusesVerticesThatCannotGo) {
    const auto loop = fixtures::lone_loop(fixtures::xy_plane(), fixtures::chart_segment({0, 0}, {1, 0}));
    const auto slit = fixtures::slit_square({false});
    const auto bare_chain = model::fixtures::model_of(model::views::fixtures::open_chain());
    const auto halves = two_half_edges();
    struct Case {
        const char* name;
        const model::Model* model;
        Dart dart;
        CellRemovalError error;
    };
    // The rows point at the local models above, which must outlive the loop. Each expected error
    // carries the dart passed in. In the second row dart 2 shares its vertex with 13, 10 and 1,
    // which lie on the slit edge and the left half of the bottom side, so three edges meet there.
    const Case cases[] = {
        {"only vertex of a closed edge", &loop.model, Dart{0},
         CellRemovalError::SameCellOnBothSides{Dim::Zero, Dart{0}}},
        {"vertex of three edges", &slit.model, Dart{2}, CellRemovalError::NotRemovable{Dim::Zero, Dart{2}}},
        {"edges without keys", &bare_chain, Dart{2}, CellRemovalError::UnregisteredIncidentCell{Dim::Zero, Dart{2}}},
        {"every dart", &halves, Dart{1}, CellRemovalError::WouldEmptyMap{Dim::Zero, Dart{1}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto preflight = resolve_unchanged(*row.model, row.dart, Dim::Zero);
        // Reading the error of a result that holds a value is undefined, so this check has to be
        // fatal.
        ASSERT_FALSE(preflight.has_value());
        EXPECT_EQ(preflight.error(), row.error);
    }
}

TEST(Preflight, VertexBetweenTwoEdgesJoinsThemSmallerKeyFirst) {
    const auto slit = fixtures::slit_square({false, false});
    const auto preflight = resolve_unchanged(slit.model, slit.up(1, 0), Dim::Zero);
    ASSERT_TRUE(preflight.has_value());
    const auto lower = slit.edge_at(slit.up(0, 0));
    const auto upper = slit.edge_at(slit.up(1, 0));
    // The dart asked about lies on the upper edge, so listing the lower edge first can only come
    // from the key order, which this assertion pins down.
    ASSERT_LT(lower, upper);
    EXPECT_EQ(preflight->plan, MergePlan(MergePlan::JoinEdges{lower, upper}));
    // Orbit order from the given dart.
    EXPECT_EQ(preflight->darts, (std::vector<Dart>{slit.up(1, 0), slit.up(0, 1), slit.down(1, 1), slit.down(0, 0)}));
    EXPECT_EQ(preflight->removed.size(), 4u);
    // The partner lies across the removed vertex, along alpha_1 and then alpha_0: up(1, 0) is dart
    // 14, which leads to 11 and on to 10, the far end of the lower edge.
    EXPECT_EQ(preflight->partners.at(slit.up(1, 0)), slit.up(0, 0));
    EXPECT_EQ(preflight->partners.at(slit.up(0, 1)), slit.up(1, 1));
    EXPECT_TRUE(preflight->rejoined_vertices.empty());
}

TEST(Preflight, EdgeWithOneFaceOnBothSidesPlansItsLoops) {
    // Segment 0 is an edge with darts 10 to 13, and segment 1 above it is a cut with darts 14 to
    // 17. Along the loop dart 1 is followed by 10, 11 and 14, and dart 2 by 13, 12 and 17, which
    // gives the two pairs expected below.
    const auto slit = fixtures::slit_square({false, true});
    const auto preflight = resolve_unchanged(slit.model, slit.up(0, 0), Dim::One);
    ASSERT_TRUE(preflight.has_value());
    EXPECT_EQ(preflight->plan,
              MergePlan(MergePlan::MergeLoops{{Dart{0}}, {}, slit.face, slit.profile, std::nullopt, Dart{0}}));
    // The cut that went on from the edge's top now starts at its foot, and
    // the vertex at the top merges into the foot.
    EXPECT_EQ(preflight->pairs, (std::vector<DartPair>{{Dart{1}, slit.up(1, 0)}, {Dart{2}, slit.down(1, 1)}}));
    // Dart 11 is at (0.5, 0.2). Darts 14 and 17 stay behind there and get linked to 1 and 2 at
    // (0.5, 0), so two vertices become one and the upper key is the one listed.
    EXPECT_EQ(preflight->rejoined_vertices, (std::vector<topology::VertexKey>{slit.vertex_at(slit.up(0, 1))}));
    EXPECT_EQ(preflight->darts.size(), 4u);
}

TEST(Preflight, CutsAtBothEndsAreAbsorbed) {
    auto slit = fixtures::slit_square({true, false, true});
    // The middle edge is listed as a loop of its own so that it has a loop
    // to lose.
    const auto own = slit.model.edit_profiles().insert({slit.up(1, 0), {}});
    slit.model.edit_faces().get(slit.face)->extend_inner({slit.up(1, 0)});
    const auto preflight = resolve_unchanged(slit.model, slit.up(1, 0), Dim::One);
    ASSERT_TRUE(preflight.has_value());
    // Three segments of four darts each make 12. The check is fatal because the next one reads the
    // first four entries, where the requested edge's own orbit must come before the absorbed cuts.
    ASSERT_EQ(preflight->darts.size(), 12u);
    EXPECT_EQ(std::vector<Dart>(preflight->darts.begin(), preflight->darts.begin() + 4),
              (std::vector<Dart>{slit.up(1, 0), slit.up(1, 1), slit.down(1, 1), slit.down(1, 0)}));
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_TRUE(preflight->removed.contains(slit.up(j, 0)));
        EXPECT_TRUE(preflight->removed.contains(slit.down(j, 1)));
    }
    EXPECT_EQ(preflight->partners.size(), 12u);
    // Only the ring closes over the slit's foot.
    EXPECT_EQ(preflight->pairs, (std::vector<DartPair>{{Dart{1}, Dart{2}}}));
    EXPECT_EQ(preflight->plan, MergePlan(MergePlan::DropInnerLoop{{own}, {slit.face}, {Dart{0}}, slit.face}));
}

TEST(Preflight, TwoFacesMergeIntoTheHoledOneOrTheSmallerKey) {
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "second registered first" : "first registered first");
        const auto hole = fixtures::filled_hole(swapped);
        // The hole's edge from (1, 2) to (2, 2).
        const auto filled = resolve_unchanged(hole.model, Dart{10}, Dim::One);
        ASSERT_TRUE(filled.has_value());
        // The host comes first even when the filler has the smaller key. Its profile here is the
        // hole's, because dart 10 lies on the hole's ring and not on the outer one.
        EXPECT_EQ(filled->plan,
                  MergePlan(MergePlan::MergeFaces{{}, hole.host, hole.filler, hole.hole_profile, hole.filler_profile}));

        const auto pair = fixtures::side_by_side(1, swapped);
        const auto merged = resolve_unchanged(pair.model, pair.column(1), Dim::One);
        ASSERT_TRUE(merged.has_value());
        // Neither of these faces has a hole, so the key order decides.
        const bool a_first = pair.a < pair.b;
        EXPECT_EQ(merged->plan, MergePlan(MergePlan::MergeFaces{{},
                                                                a_first ? pair.a : pair.b,
                                                                a_first ? pair.b : pair.a,
                                                                a_first ? pair.a_profile : pair.b_profile,
                                                                a_first ? pair.b_profile : pair.a_profile}));
        // At the column's foot A's dart 1 and B's dart 8 remain and already share a vertex, so no
        // vertices need merging.
        EXPECT_TRUE(merged->rejoined_vertices.empty());
    }
}

TEST(Preflight, EveryDartGoesOnlyWhenTheFaceCloses) {
    // The closed edge is the face's whole boundary, so removing it takes both darts of the map.
    // Unlike the two half edges above this is accepted, since a sphere is closed without any
    // boundary.
    const auto sphere = fixtures::lone_loop(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0},
                                            fixtures::chart_segment({0, 0}, {fixtures::full_turn, 0}));
    const auto preflight = resolve_unchanged(sphere.model, Dart{0}, Dim::One);
    ASSERT_TRUE(preflight.has_value());
    EXPECT_TRUE(preflight->plan.is<MergePlan::CloseFace>());
    EXPECT_EQ(preflight->darts.size(), sphere.model.topology().dart_count());
}

}  // namespace
}  // namespace vorel::builders::removal
