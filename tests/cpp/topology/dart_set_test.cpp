#include "topology/dart_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace vorel::topology {
namespace {

// Darts drawn with repeats from ranges on both sides of the in-place
// capacity: every insert and lookup answers as an ordered set does, before
// and after the set starts hashing.
TEST(DartSet, AnswersAsAnOrderedSetOnEitherSideOfItsInPlaceCapacity) {
    std::mt19937 random(7);
    for (std::size_t range : {5u, 31u, 33u, 200u}) {
        SCOPED_TRACE(range);
        DartSet set;
        std::set<Dart> reference;
        EXPECT_TRUE(set.empty());
        std::uniform_int_distribution<std::size_t> pick(0, range - 1);
        for (int step = 0; step < 400; ++step) {
            const Dart dart{pick(random)};
            EXPECT_EQ(set.contains(dart), reference.contains(dart)) << dart.debug();
            EXPECT_EQ(set.insert(dart), reference.insert(dart).second) << dart.debug();
            EXPECT_TRUE(set.contains(dart));
        }
        for (std::size_t d = 0; d < range + 3; ++d) EXPECT_EQ(set.contains(Dart{d}), reference.contains(Dart{d}));
        EXPECT_FALSE(set.empty());
    }
}

}  // namespace
}  // namespace vorel::topology
