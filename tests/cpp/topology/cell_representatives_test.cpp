#include "topology/cell_representatives.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/check.h"
#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"

namespace vorel::topology {
namespace {

// A tetrahedron's boundary: four triangles sewn along alpha_2, so that every
// kind of cell spans several faces.
GMap tetrahedron() {
    GMap map;
    for (int face = 0; face < 4; ++face) map = fixtures::triangle(std::move(map));
    // Triangle f holds darts 6f to 6f + 5; edges are pairs (6f + 2e, 6f + 2e + 1).
    const auto sew_edges = [&map](std::size_t a, std::size_t b) {
        map.link(2, Dart{a}, Dart{b + 1});
        map.link(2, Dart{a + 1}, Dart{b});
    };
    sew_edges(0, 6);
    sew_edges(2, 12);
    sew_edges(4, 18);
    sew_edges(8, 16);
    sew_edges(10, 20);
    sew_edges(14, 22);
    return map;
}

struct MapCase {
    std::string name;
    GMap map;
};

TEST(CellRepresentatives, AgreeWithTheWalkOnEveryDartAndDimension) {
    GMap with_isolated = fixtures::two_sewn_triangles();
    (void)with_isolated.add_dart();
    const std::vector<MapCase> cases{
        {"empty", GMap{}},
        {"triangle", fixtures::triangle()},
        {"two sewn triangles", fixtures::two_sewn_triangles()},
        {"with an isolated dart", with_isolated},
        {"tetrahedron", tetrahedron()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        for (Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
            const auto table = CellRepresentatives::build(row.map, dim);
            ASSERT_TRUE(table.has_value());
            ASSERT_EQ(table->size(), row.map.dart_count());
            for (std::size_t d = 0; d < row.map.dart_count(); ++d) {
                EXPECT_EQ(table->of(Dart{d}), row.map.cell_representative(Dart{d}, dim));
            }
        }
    }
}

TEST(CellRepresentatives, NoneWhereOrbitsAreNoPartition) {
    // alpha_1(0) = 2 but alpha_1(2) = 2: the walk from 0 reaches 2, not back.
    GMap one_sided = fixtures::triangle();
    one_sided.unlink(1, Dart{2});
    one_sided.set_alpha(1, Dart{0}, Dart{2});
    // An image past the end of the map.
    GMap dangling = fixtures::triangle();
    dangling.set_alpha(2, Dart{1}, Dart{40});
    for (const auto* map : {&one_sided, &dangling}) {
        EXPECT_FALSE(CellRepresentatives::build(*map, Dim::Three).has_value());
    }
    // Orbits that avoid the broken involution still partition the map.
    EXPECT_TRUE(CellRepresentatives::build(dangling, Dim::Two).has_value());
}

// Random sewing and unsewing of a tetrahedron (with darts added now and
// then), the tables repaired over the darts each batch of edits changed and
// the darts they were sewn to before: every repair reads as a fresh build.
TEST(CellRepresentatives, RepairedTablesReadAsFreshBuilds) {
    GMap map = tetrahedron();
    std::array<std::optional<CellRepresentatives>, 4> tables;
    const std::array<Dim, 4> dims{Dim::Zero, Dim::One, Dim::Two, Dim::Three};
    for (std::size_t i = 0; i < 4; ++i) tables[i] = CellRepresentatives::build(map, dims[i]);
    std::mt19937 rng(7);
    std::vector<Dart> seeds;
    for (int step = 0; step < 400; ++step) {
        const auto pick = [&](std::size_t bound) {
            return std::uniform_int_distribution<std::size_t>(0, bound - 1)(rng);
        };
        const std::size_t involution = pick(4);
        const Dart a{pick(map.dart_count())};
        const Dart b{pick(map.dart_count())};
        switch (pick(5)) {
            case 0: {
                seeds.push_back(map.add_dart());
                break;
            }
            case 1:
            case 2: {
                if (map.is_free(involution, a)) break;
                seeds.insert(seeds.end(), {a, map.alpha(involution, a)});
                map.unlink(involution, a);
                break;
            }
            default: {
                if (a == b || !map.is_free(involution, a) || !map.is_free(involution, b)) break;
                map.link(involution, a, b);
                seeds.insert(seeds.end(), {a, b});
            }
        }
        if (pick(3) != 0) continue;
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("step " + std::to_string(step) + ", dimension " + std::to_string(i));
            ASSERT_TRUE(tables[i]->repair(map, dims[i], seeds));
            const auto built = CellRepresentatives::build(map, dims[i]);
            ASSERT_TRUE(built.has_value());
            ASSERT_EQ(tables[i]->size(), built->size());
            for (std::size_t d = 0; d < map.dart_count(); ++d) ASSERT_EQ(tables[i]->of(Dart{d}), built->of(Dart{d}));
        }
        seeds.clear();
    }
}

// A one-sided change that the seeds name (the dart and its image before)
// leaves no partition, and a map that lost darts cannot be repaired: the
// repair fails where a build gives none or the table no longer fits.
TEST(CellRepresentatives, RepairFailsWhereNoTableDescribesTheMap) {
    GMap one_sided = tetrahedron();
    auto table = CellRepresentatives::build(one_sided, Dim::Three);
    ASSERT_TRUE(table.has_value());
    const Dart before = one_sided.alpha(1, Dart{0});
    one_sided.set_alpha(1, Dart{0}, Dart{7});
    EXPECT_FALSE(CellRepresentatives::build(one_sided, Dim::Three).has_value());
    EXPECT_FALSE(table->repair(one_sided, Dim::Three, std::vector<Dart>{Dart{0}, before}));

    auto larger = CellRepresentatives::build(tetrahedron(), Dim::Zero);
    ASSERT_TRUE(larger.has_value());
    EXPECT_FALSE(larger->repair(fixtures::triangle(), Dim::Zero, {}));
}

TEST(CellRepresentatives, DartOutsideTheTableIsAnInternalFailure) {
    const auto table = CellRepresentatives::build(fixtures::triangle(), Dim::Zero);
    ASSERT_TRUE(table.has_value());
    EXPECT_THROW((void)table->of(Dart{6}), support::InternalFailure);
}

}  // namespace
}  // namespace vorel::topology
