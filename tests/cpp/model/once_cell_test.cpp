/*
 * Checks that a cell runs its computation once, returns the stored value afterwards, and stays
 * empty when the computation throws. A reset empties it again, so one more computation can run.
 * The single-threaded cases return a different number from each computation, so the result tells
 * which one ran.
 */
#include "model/once_cell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vorel::model {
namespace {

TEST(OnceCell, ConcurrentFirstReadersComputeOnceAndShareTheValue) {
    constexpr std::size_t readers = 8;
    OnceCell<std::vector<int>> cell;
    std::atomic<int> builds{0};
    std::vector<const std::vector<int>*> seen(readers, nullptr);
    // Holds the eight threads until all have arrived, so their first calls overlap; without it an
    // early thread could fill the cell before the others start.
    std::latch start(readers);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < readers; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Addresses are kept so that the check after the joins proves one shared object, not
            // eight equal copies.
            seen[i] = &cell.get_or_init([&] {
                builds.fetch_add(1);
                return std::vector<int>{1, 2, 3};
            });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(builds.load(), 1);
    EXPECT_TRUE(cell.is_built());
    for (const auto* value : seen) {
        EXPECT_EQ(value, seen.front());
        EXPECT_EQ(*value, (std::vector<int>{1, 2, 3}));
    }
}

TEST(OnceCell, AComputationThatThrowsLeavesTheCellForTheNextCaller) {
    OnceCell<int> cell;
    EXPECT_THROW((void)cell.get_or_init([]() -> int { throw std::runtime_error("no value"); }), std::runtime_error);
    EXPECT_FALSE(cell.is_built());
    EXPECT_EQ(cell.get_or_init([] { return 4; }), 4);
    EXPECT_EQ(cell.get_or_init([] { return 5; }), 4);
    EXPECT_TRUE(cell.is_built());
}

TEST(OnceCell, ResetEmptiesTheCellForOneMoreComputation) {
    OnceCell<int> cell;
    cell.reset();
    EXPECT_FALSE(cell.is_built());
    EXPECT_EQ(cell.get_or_init([] { return 1; }), 1);
    cell.reset();
    EXPECT_FALSE(cell.is_built());
    EXPECT_EQ(cell.get_or_init([] { return 2; }), 2);
    EXPECT_EQ(cell.get_or_init([] { return 3; }), 2);
    EXPECT_TRUE(cell.is_built());
}

}  // namespace
}  // namespace vorel::model
