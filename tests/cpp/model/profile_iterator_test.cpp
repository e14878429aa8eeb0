#include "model/profile_iterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/model.h"
#include "model/model_fixtures.h"
#include "support/check.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using topology::Dim;
using topology::GMap;

// Two wires: edges {0, 1} and {2, 3} joined at a vertex (alpha_1 of 1 and
// 2), and a lone edge {4, 5}.
GMap two_wires() {
    GMap map;
    for (int i = 0; i < 6; ++i) map.add_dart();
    map.link(Dim::Zero, Dart{0}, Dart{1});
    map.link(Dim::Zero, Dart{2}, Dart{3});
    map.link(Dim::Zero, Dart{4}, Dart{5});
    map.link(Dim::One, Dart{1}, Dart{2});
    return map;
}

TEST(ProfileIterator, WalksAlongTheWireUntilAnEndOrARepeat) {
    const Model model = fixtures::model_of(two_wires());
    expect_valid_with_cells(model.topology(), {5, 3, 2, 2});
    const std::vector<Dart> forward{Dart{0}, Dart{1}, Dart{2}, Dart{3}};
    EXPECT_EQ(ProfileIterator(model, Dart{0}).collect(), forward);
    EXPECT_EQ(ProfileIterator(model, Dart{1}).collect(), (std::vector<Dart>{Dart{1}, Dart{0}}));
    const Model closed = fixtures::model_of(topology::fixtures::triangle());
    EXPECT_EQ(ProfileIterator(closed, Dart{0}).collect(),
              (std::vector<Dart>{Dart{0}, Dart{1}, Dart{2}, Dart{3}, Dart{4}, Dart{5}}));
    EXPECT_THROW(ProfileIterator(model, Dart{6}), support::InternalFailure);
}

TEST(ProfileIterator, ComponentHoldsEveryDartOfTheWire) {
    const Model model = fixtures::model_of(two_wires());
    EXPECT_EQ(ProfileIterator::component(model, Dart{3}), (std::vector<Dart>{Dart{3}, Dart{2}, Dart{1}, Dart{0}}));
    EXPECT_EQ(ProfileIterator::component(model, Dart{5}), (std::vector<Dart>{Dart{5}, Dart{4}}));
    EXPECT_THROW((void)ProfileIterator::component(model, Dart{6}), support::InternalFailure);
}

TEST(ProfileIterator, TurnsOverAFacesCutEdge) {
    // The triangle's edge {2, 3} is a cut of its face, sewn to itself.
    GMap map = topology::fixtures::triangle();
    map.link(Dim::Two, Dart{2}, Dart{3});
    Model model = fixtures::model_of(std::move(map));
    model.edit_embedding().cells[1].emplace(Dart{2}, topology::embedding::EntityOwner::face({1, 1}));
    EXPECT_EQ(ProfileIterator(model, Dart{0}).collect(), (std::vector<Dart>{Dart{0}, Dart{1}, Dart{4}, Dart{5}}));
    expect_valid_with_cells(model.topology(), {2, 3, 1, 1});
}

// A quad (sides 0-3: bottom, right, top, left) rolled into a cylinder: its
// right side is sewn to its left one along alpha_2 and the face owns that
// seam. The bottom and top sides are the two circles of the cylinder, each
// a closed wire of one edge whose walk turns over the seam back to its start.
TEST(ProfileIterator, CirclesOfARolledFaceCloseOverTheSeam) {
    GMap map = topology::fixtures::polygon(4);
    map.link(Dim::Two, Dart{2}, Dart{7});
    map.link(Dim::Two, Dart{3}, Dart{6});
    Model model = fixtures::model_of(std::move(map));
    model.edit_embedding().cells[1].emplace(Dart{2}, topology::embedding::EntityOwner::face({1, 1}));
    EXPECT_EQ(ProfileIterator(model, Dart{0}).collect(), (std::vector<Dart>{Dart{0}, Dart{1}}));
    EXPECT_EQ(ProfileIterator(model, Dart{5}).collect(), (std::vector<Dart>{Dart{5}, Dart{4}}));
    EXPECT_EQ(ProfileIterator::component(model, Dart{1}), (std::vector<Dart>{Dart{1}, Dart{0}}));
    EXPECT_EQ(turn_where(model, Dart{1}), Dart{0});
    // Without the record the seam is an edge of the wire like any other.
    (void)model.edit_embedding().cells[1].erase(Dart{2});
    EXPECT_EQ(ProfileIterator(model, Dart{0}).collect(),
              (std::vector<Dart>{Dart{0}, Dart{1}, Dart{2}, Dart{3}, Dart{4}, Dart{5}, Dart{6}, Dart{7}}));
    expect_valid_with_cells(model.topology(), {2, 3, 1, 1});
}

TEST(Model, ProfileKeyNamesTheWholeWireComponent) {
    Model model = fixtures::model_of(two_wires());
    const auto profile = model.edit_profiles().insert({Dart{2}, {}});
    EXPECT_EQ(model.profile_key(Dart{0}), profile);
    EXPECT_EQ(model.profile_key(Dart{3}), profile);
    EXPECT_EQ(model.profile_key(Dart{4}), std::nullopt);
    expect_valid_with_cells(model.topology(), {5, 3, 2, 2});
}

// The smallest dart the model names for a wire is that of the walked
// component, whether a profile's entry of the wire table or a walk answers:
// over plain wires, a cut the walk crosses, a cut it cannot cross (no dart
// across) and a seam it crosses back to its start.
TEST(Model, WireSmallestIsTheSmallestDartOfTheWalkedComponent) {
    const auto face_cut = [](GMap map, Dart dart) {
        Model model = fixtures::model_of(std::move(map));
        model.edit_embedding().cells[1].emplace(dart, topology::embedding::EntityOwner::face({1, 1}));
        return model;
    };
    std::vector<std::pair<const char*, Model>> cases;
    cases.emplace_back("two wires", fixtures::model_of(two_wires()));
    cases.emplace_back("closed triangle", fixtures::model_of(topology::fixtures::triangle()));
    GMap crossed = topology::fixtures::triangle();
    crossed.link(Dim::Two, Dart{2}, Dart{3});
    cases.emplace_back("crossed cut", face_cut(std::move(crossed), Dart{2}));
    cases.emplace_back("cut with nothing across", face_cut(topology::fixtures::triangle(), Dart{2}));
    GMap rolled = topology::fixtures::polygon(4);
    rolled.link(Dim::Two, Dart{2}, Dart{7});
    rolled.link(Dim::Two, Dart{3}, Dart{6});
    cases.emplace_back("rolled quad", face_cut(std::move(rolled), Dart{2}));
    for (auto& [name, model] : cases) {
        SCOPED_TRACE(name);
        // Profiles on every other dart: the rest are looked up by a walk.
        for (std::size_t dart = 0; dart < model.topology().dart_count(); dart += 2) {
            static_cast<void>(model.edit_profiles().insert({Dart{dart}, {}}));
        }
        for (std::size_t dart = 0; dart < model.topology().dart_count(); ++dart) {
            const auto component = ProfileIterator::component(model, Dart{dart});
            EXPECT_EQ(model.wire_smallest(Dart{dart}), *std::ranges::min_element(component)) << dart;
        }
        EXPECT_THROW((void)model.wire_smallest(Dart{model.topology().dart_count()}), support::InternalFailure);
    }
}

}  // namespace
}  // namespace vorel::model
