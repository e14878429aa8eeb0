/*
 * Checks reversing a profile handle, finding its end vertices and listing its edges, on an open
 * chain of two edges and on a circle without a vertex. Each model gets its profile while it is
 * still a plain local, then moves into a SharedModel, and handles are made from a dart of that
 * profile. Walks are compared as dart numbers in order, so a right set of darts in the wrong order
 * fails.
 */
#include "binding_common/cell_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model_fixtures.h"
#include "model/views/registered_shapes.h"
#include "model/views/view_fixtures.h"

namespace vorel::binding_common {
namespace {

namespace fixtures = model::views::fixtures;
using model::fixtures::expect_valid_with_cells;

template <class T>
std::string error_text(const ExploreResult<T>& result) {
    return result ? std::string("no error") : result.error().display();
}

std::vector<std::size_t> values(const std::vector<Dart>& darts) {
    std::vector<std::size_t> out;
    for (Dart dart : darts) out.push_back(dart.value);
    return out;
}

// The open chain a - b - c (darts 0, 1 | 2, 3) with every vertex and edge
// registered and a profile on it.
SharedModel open_chain() {
    model::Model model = fixtures::model_of(fixtures::open_chain());
    static_cast<void>(fixtures::register_every_cell(model));
    static_cast<void>(model.edit_profiles().insert({Dart{0}, {}}));
    return SharedModel::make(std::move(model));
}

// The dart must lie on a registered profile, because the lookup is dereferenced unchecked. The key
// names the whole profile while the dart records where and which way the handle looks, so darts 0
// and 2 of the chain give one key but two handles.
SharedProfile profile_at(const SharedModel& model, Dart dart) { return {model, *model->profile_key(dart), dart}; }

struct ReversalRow {
    const char* name;
    std::size_t dart;
    std::size_t reversed;
    std::vector<std::size_t> reversed_walk;
};

// The starting dart sets the direction: dart 2 heads for dart 3, so its reversal starts at 3,
// while dart 1 heads back to dart 0, so its reversal starts at 0. The key must not change, as both
// directions belong to one profile.
TEST(ProfileReversal, FromAFreeEndStartsAtTheFarEndOfTheChain) {
    const SharedModel chain = open_chain();
    expect_valid_with_cells(chain->topology(), {3, 2, 1, 1});
    const ReversalRow rows[] = {
        {"first end", 0, 3, {3, 2, 1, 0}},
        {"last end", 3, 0, {0, 1, 2, 3}},
        {"inside the chain", 2, 3, {3, 2, 1, 0}},
        {"far corner of the first edge", 1, 0, {0, 1, 2, 3}},
    };
    for (const ReversalRow& row : rows) {
        SCOPED_TRACE(row.name);
        const SharedProfile profile = profile_at(chain, Dart{row.dart});
        const auto flipped = reversed(profile);
        ASSERT_TRUE(flipped.has_value()) << error_text(flipped);
        EXPECT_EQ(flipped->dart, Dart{row.reversed});
        EXPECT_EQ(flipped->key, profile.key);
        const auto walk = darts(*flipped);
        ASSERT_TRUE(walk.has_value());
        EXPECT_EQ(values(*walk), row.reversed_walk);
    }
}

TEST(ProfileReversal, TwiceGivesTheDartBackAtBothEnds) {
    const SharedModel chain = open_chain();
    for (const std::size_t dart : {0u, 3u}) {
        const auto once = reversed(profile_at(chain, Dart{dart}));
        ASSERT_TRUE(once.has_value());
        const auto twice = reversed(*once);
        ASSERT_TRUE(twice.has_value());
        EXPECT_EQ(twice->dart, Dart{dart});
        const auto edges_once = edges(*once);
        ASSERT_TRUE(edges_once.has_value());
        ASSERT_EQ(edges_once->size(), 2u);
        // The edge list follows the reversed walk: from dart 0 the reversal starts at 3, so the
        // first edge is the one entered at dart 3.
        EXPECT_EQ((*edges_once)[0].dart, Dart{dart == 0 ? 3u : 0u});
    }
}

TEST(ProfileEnds, ChainEndsAndAVertexlessCircle) {
    const SharedModel chain = open_chain();
    const auto start_vertex = start(profile_at(chain, Dart{0}));
    const auto end_vertex = end(profile_at(chain, Dart{0}));
    ASSERT_TRUE(start_vertex.has_value() && end_vertex.has_value());
    EXPECT_EQ(start_vertex->dart, Dart{0});
    EXPECT_EQ(end_vertex->dart, Dart{3});

    fixtures::VertexlessCircle circle = fixtures::vertexless_circle(1.0);
    static_cast<void>(circle.model.edit_profiles().insert({Dart{1}, {}}));
    const SharedModel shared = SharedModel::make(std::move(circle.model));
    // The topology still counts one cell of dimension 0 here, yet start and end below fail, since
    // they need a registered vertex. Their message carries the dart of the handle, 1.
    expect_valid_with_cells(shared->topology(), {1, 1, 1, 1});
    const SharedProfile loop = profile_at(shared, Dart{1});
    const auto closed = is_closed(loop);
    ASSERT_TRUE(closed.has_value());
    EXPECT_TRUE(*closed);
    EXPECT_EQ(error_text(start(loop)), "missing vertex for 1");
    EXPECT_EQ(error_text(end(loop)), "missing vertex for 1");
}

}  // namespace
}  // namespace vorel::binding_common
