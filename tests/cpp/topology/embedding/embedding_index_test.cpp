#include "topology/embedding/embedding_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "topology/gmap.h"
#include "topology/gmap_fixtures.h"
#include "topology/validation.h"

namespace vorel::topology::embedding {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::triangle;
using fixtures::two_sewn_triangles;

EntityOwner vertex(std::uint32_t i) { return EntityOwner::vertex({i, 1}); }
EntityOwner edge(std::uint32_t i) { return EntityOwner::edge({i, 1}); }
EntityOwner face(std::uint32_t i) { return EntityOwner::face({i, 1}); }
EntityOwner solid(std::uint32_t i) { return EntityOwner::solid({i, 1}); }

// A triangle (darts 0-5: vertices {0, 5}, {1, 2}, {3, 4}; edges {0, 1},
// {2, 3}, {4, 5}) whose vertices, first two edges and face are registered;
// the edge {4, 5} has no entity of its own.
class EmbeddingIndexTest : public ::testing::Test {
protected:
    GMap map = fixtures::triangle();
    std::vector<EmbeddedCell> anchors{
        {Dim::Zero, Dart{0}, vertex(1)}, {Dim::Zero, Dart{1}, vertex(2)}, {Dim::Zero, Dart{3}, vertex(3)},
        {Dim::One, Dart{0}, edge(1)},    {Dim::One, Dart{2}, edge(2)},    {Dim::Two, Dart{0}, face(1)},
    };
    Embedding embedding;

    [[nodiscard]] std::expected<EmbeddingIndex, EmbeddingError> build() const {
        return EmbeddingIndex::build_with_anchors(map, embedding, anchors);
    }
};

TEST_F(EmbeddingIndexTest, NoEntitiesAndNoRecordsGiveAnEmptyIndex) {
    const auto index = EmbeddingIndex::build_with_anchors(map, Embedding{}, {});
    ASSERT_TRUE(index.has_value());
    EXPECT_TRUE(index->empty());
}

TEST_F(EmbeddingIndexTest, MapsEveryDartOfAnchoredAndOwnedCells) {
    embedding.cells[1].emplace(Dart{5}, face(1));
    const auto index = build();
    ASSERT_TRUE(index.has_value()) << index.error().debug();
    EXPECT_EQ(index->owner(Dim::Zero, Dart{5}), vertex(1));
    EXPECT_EQ(index->owner(Dim::Zero, Dart{4}), vertex(3));
    EXPECT_EQ(index->owner(Dim::One, Dart{3}), edge(2));
    EXPECT_EQ(index->owner(Dim::One, Dart{4}), face(1));
    EXPECT_EQ(index->owner(Dim::One, Dart{5}), face(1));
    EXPECT_EQ(index->owned_count(Dim::Two), 6u);
    EXPECT_EQ(index->owner(Dim::Three, Dart{0}), std::nullopt);
}

TEST_F(EmbeddingIndexTest, FirstAnchorKeepsACellTwoEntitiesShare) {
    anchors.push_back({Dim::Zero, Dart{5}, vertex(4)});
    const auto index = build();
    ASSERT_TRUE(index.has_value()) << index.error().debug();
    EXPECT_EQ(index->owner(Dim::Zero, Dart{0}), vertex(1));
    EXPECT_EQ(index->owner(Dim::Zero, Dart{5}), vertex(1));
}

TEST_F(EmbeddingIndexTest, ReportsTheFirstBadAnchorOrRecord) {
    struct Row {
        const char* name;
        std::vector<EmbeddedCell> extra_anchors;
        std::vector<EmbeddedCell> records;
        EmbeddingError expected;
    };
    const std::vector<Row> rows{
        {"record_owned_by_a_vertex",
         {},
         {{Dim::Zero, Dart{1}, vertex(2)}},
         EmbeddingError::not_above(Dim::Zero, Dart{1}, vertex(2))},
        {"face_record_on_a_two_cell",
         {},
         {{Dim::Two, Dart{3}, face(1)}},
         EmbeddingError::not_above(Dim::Two, Dart{3}, face(1))},
        {"anchor_below_its_owner",
         {{Dim::One, Dart{4}, face(2)}},
         {},
         EmbeddingError::not_above(Dim::One, Dart{4}, face(2))},
        {"face_record_on_an_anchored_edge",
         {},
         {{Dim::One, Dart{3}, face(1)}},
         EmbeddingError::conflict(Dim::One, Dart{3}, edge(2), face(1))},
        {"record_past_the_last_dart", {}, {{Dim::One, Dart{6}, face(1)}}, EmbeddingError::dangling(Dim::One, Dart{6})},
        {"anchor_past_the_last_dart",
         {{Dim::Three, Dart{6}, solid(1)}},
         {},
         EmbeddingError::dangling(Dim::Three, Dart{6})},
        {"anchors_before_records",
         {{Dim::Zero, Dart{9}, vertex(5)}},
         {{Dim::One, Dart{7}, face(1)}},
         EmbeddingError::dangling(Dim::Zero, Dart{9})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto all_anchors = anchors;
        all_anchors.insert(all_anchors.end(), row.extra_anchors.begin(), row.extra_anchors.end());
        Embedding records;
        for (const auto& record : row.records)
            records.cells[index_of(record.dimension)].emplace(record.dart, record.owner);
        const auto index = EmbeddingIndex::build_with_anchors(map, records, all_anchors);
        ASSERT_FALSE(index.has_value());
        EXPECT_EQ(index.error(), row.expected) << index.error().debug();
    }
}

TEST_F(EmbeddingIndexTest, SolidMayOwnAFaceThatNoFaceHolds) {
    anchors.pop_back();
    embedding.cells[2].emplace(Dart{0}, solid(1));
    const auto index = build();
    ASSERT_TRUE(index.has_value()) << index.error().debug();
    EXPECT_EQ(index->owner(Dim::Two, Dart{4}), solid(1));
}

TEST_F(EmbeddingIndexTest, RecordOfTheHoldingOwnerIsAccepted) {
    // The face owns the cut edge {4, 5} twice over, through both its darts.
    embedding.cells[1].emplace(Dart{4}, face(1));
    embedding.cells[1].emplace(Dart{5}, face(1));
    EXPECT_TRUE(build().has_value());
}

// The index of a state the test means to be consistent.
EmbeddingIndex index_of_map(const GMap& map, const Embedding& embedding, const std::vector<EmbeddedCell>& anchors) {
    auto index = EmbeddingIndex::build_with_anchors(map, embedding, anchors);
    if (!index) ADD_FAILURE() << index.error().debug();
    return index ? std::move(*index) : EmbeddingIndex{};
}

// A soup of triangles (triangle t holds darts 6t to 6t + 5, as `triangle`
// lays them) that 2-sews join edge to edge and 3-sews face to face, with
// entities anchored on some cells and records on others; every change of
// the map is noted as the repair needs it.
class TriangleSoup {
public:
    GMap map;
    Embedding embedding;
    // Per dimension, the live anchors by slot: the dart and the key version.
    std::array<std::map<std::uint32_t, std::pair<Dart, std::uint32_t>>, 4> anchored;
    // Per dimension and slot, the last version given, so that a reused slot
    // names a new key.
    std::array<std::map<std::uint32_t, std::uint32_t>, 4> versions;
    std::vector<DartChange> changes;

    [[nodiscard]] static EntityOwner owner_of(std::size_t dim, std::uint32_t slot, std::uint32_t version) {
        switch (dim) {
            case 0: return EntityOwner::vertex({slot, version});
            case 1: return EntityOwner::edge({slot, version});
            case 2: return EntityOwner::face({slot, version});
            default: return EntityOwner::solid({slot, version});
        }
    }
    // The anchors as a model lays them: kind by kind, each in slot order.
    [[nodiscard]] std::vector<EmbeddedCell> anchors() const {
        std::vector<EmbeddedCell> all;
        for (std::size_t dim = 0; dim < 4; ++dim) {
            for (const auto& [slot, placed] : anchored[dim]) {
                all.push_back({dim_from_index(dim), placed.first, owner_of(dim, slot, placed.second)});
            }
        }
        return all;
    }
    [[nodiscard]] std::size_t triangles() const { return map.dart_count() / 6; }
    [[nodiscard]] static Dart dart_of(std::size_t triangle, std::size_t k) { return Dart{6 * triangle + k}; }

    void note(Dart dart, std::size_t involution) {
        changes.push_back({dart, static_cast<std::uint8_t>(1U << involution)});
    }
    void link(std::size_t involution, Dart a, Dart b) {
        map.link(involution, a, b);
        note(a, involution);
        note(b, involution);
    }
    void unlink(std::size_t involution, Dart dart) {
        if (map.is_free(involution, dart)) return;
        note(map.alpha(involution, dart), involution);
        note(dart, involution);
        map.unlink(involution, dart);
    }
    void add_triangle() {
        const std::size_t first = map.dart_count();
        map = triangle(std::move(map));
        for (std::size_t d = first; d < map.dart_count(); ++d)
            changes.push_back({Dart{d}, DartChange::all_involutions});
    }
    // Cuts triangle t loose and removes its darts, renumbering the rest (and
    // the anchors, records and noted changes) as `index` is renumbered.
    void remove_triangle(std::size_t t, EmbeddingIndex& index) {
        std::vector<Dart> darts;
        for (std::size_t k = 0; k < 6; ++k) darts.push_back(dart_of(t, k));
        for (Dart dart : darts) {
            for (std::size_t involution = 0; involution < 4; ++involution) unlink(involution, dart);
        }
        const auto renumbering = map.remove_isolated_darts(darts);
        index.renumber(renumbering);
        for (auto& by_slot : anchored) {
            std::erase_if(by_slot, [&](const auto& entry) { return !renumbering(entry.second.first); });
            for (auto& [slot, placed] : by_slot) placed.first = *renumbering(placed.first);
        }
        for (auto& records : embedding.cells) {
            std::map<Dart, EntityOwner> moved;
            for (const auto& [dart, owner] : records) {
                if (const auto to = renumbering(dart)) moved.emplace(*to, owner);
            }
            records = std::move(moved);
        }
        std::vector<DartChange> kept;
        for (const auto& change : changes) {
            if (const auto to = renumbering(change.dart)) kept.push_back({*to, change.involutions});
        }
        changes = std::move(kept);
    }
    void anchor(std::size_t dim, std::uint32_t slot, Dart dart) { anchored[dim][slot] = {dart, ++versions[dim][slot]}; }
};

// Every owner an index gives for the darts of `map`, dimension by dimension.
std::vector<std::string> owner_answers(const EmbeddingIndex& index, const GMap& map) {
    std::vector<std::string> lines;
    for (Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
        for (std::size_t d = 0; d < map.dart_count(); ++d) {
            const auto owner = index.owner(dim, Dart{d});
            lines.push_back(debug(dim) + " " + Dart{d}.debug() + " " + (owner ? owner->debug() : "none"));
        }
        lines.push_back(debug(dim) + " owned " + std::to_string(index.owned_count(dim)));
    }
    return lines;
}

// The darts of `map` whose owner in some dimension differs between the two
// indexes, ascending.
std::vector<Dart> reowned_between(const EmbeddingIndex& before, const EmbeddingIndex& after, const GMap& map) {
    std::vector<Dart> darts;
    for (std::size_t d = 0; d < map.dart_count(); ++d) {
        for (Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
            if (before.owner(dim, Dart{d}) == after.owner(dim, Dart{d})) continue;
            darts.push_back(Dart{d});
            break;
        }
    }
    return darts;
}

// One random edit of the soup: a sew or unsew along alpha_2 or alpha_3, a
// triangle added or removed, an anchor placed, dropped or moved, a record
// placed or dropped. Records name owners of a few slots only, so that they
// often meet anchors and other records of their cells.
void random_edit(TriangleSoup& soup, EmbeddingIndex& index, std::mt19937_64& random) {
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::size_t darts = soup.map.dart_count();
    const auto any_dart = [&] { return Dart{pick(darts)}; };
    switch (pick(10)) {
        case 0: {  // two edges sewn along alpha_2
            const Dart a = any_dart();
            const Dart b = any_dart();
            const GMap& map = soup.map;
            if (a == b || map.alpha(0, a) == b || !map.is_free(2, a) || !map.is_free(2, b)) return;
            soup.link(2, a, b);
            soup.link(2, map.alpha(0, a), map.alpha(0, b));
            return;
        }
        case 1: {  // an edge unsewn along alpha_2
            const Dart a = any_dart();
            const Dart end = soup.map.alpha(0, a);
            soup.unlink(2, a);
            soup.unlink(2, end);
            return;
        }
        case 2: {  // two triangles sewn face to face
            const std::size_t s = pick(soup.triangles());
            const std::size_t t = pick(soup.triangles());
            if (s == t || !soup.map.is_free(3, TriangleSoup::dart_of(s, 0)) ||
                !soup.map.is_free(3, TriangleSoup::dart_of(t, 0))) {
                return;
            }
            for (std::size_t k = 0; k < 6; ++k) soup.link(3, TriangleSoup::dart_of(s, k), TriangleSoup::dart_of(t, k));
            return;
        }
        case 3: {  // a triangle unsewn from the one face to face with it
            const std::size_t t = pick(soup.triangles());
            for (std::size_t k = 0; k < 6; ++k) soup.unlink(3, TriangleSoup::dart_of(t, k));
            return;
        }
        case 4:
            if (pick(2) == 0 || soup.triangles() < 3) {
                soup.add_triangle();
            } else {
                soup.remove_triangle(pick(soup.triangles()), index);
            }
            return;
        case 5:
        case 6: {  // an anchor placed on a slot (a vacant one reused or a new one) or moved
            const std::size_t dim = pick(4);
            soup.anchor(dim, static_cast<std::uint32_t>(1 + pick(2 * darts)), any_dart());
            return;
        }
        case 7: {  // an anchor dropped
            auto& by_slot = soup.anchored[pick(4)];
            if (by_slot.empty()) return;
            by_slot.erase(std::next(by_slot.begin(), static_cast<std::ptrdiff_t>(pick(by_slot.size()))));
            return;
        }
        case 8: {  // a record placed on a cell below its owner, replacing one at that dart
            const std::size_t dim = pick(3);
            const std::size_t owner_dim = dim + 1 + pick(3 - dim);
            soup.embedding.cells[dim].insert_or_assign(any_dart(),
                                                       TriangleSoup::owner_of(owner_dim,
                                                                              static_cast<std::uint32_t>(1 + pick(3)),
                                                                              1));
            return;
        }
        default: {  // a record dropped
            auto& records = soup.embedding.cells[pick(3)];
            if (records.empty()) return;
            records.erase(std::next(records.begin(), static_cast<std::ptrdiff_t>(pick(records.size()))));
            return;
        }
    }
}

// Random edits one after another, the index repaired over each: wherever a
// fresh build succeeds the repair answers exactly as it does and lists as
// reowned exactly the darts whose owner it changed, and wherever the build
// rejects the state the repair refuses too (the state is then undone and the
// index laid afresh, as a model lays it after a refusal).
TEST(EmbeddingIndexRepair, AnswersAsAFreshBuildAfterRandomEdits) {
    TriangleSoup soup;
    for (int t = 0; t < 6; ++t) soup.add_triangle();
    soup.changes.clear();
    for (std::size_t dim = 0; dim < 4; ++dim) {
        for (std::uint32_t slot = 1; slot <= 3; ++slot) soup.anchor(dim, 4 * slot, Dart{7 * std::size_t{slot} + dim});
    }
    EmbeddingIndex index = index_of_map(soup.map, soup.embedding, soup.anchors());
    std::mt19937_64 random(20261213);
    std::size_t repaired = 0;
    std::size_t refused = 0;
    std::size_t reowning = 0;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const TriangleSoup before = soup;
        random_edit(soup, index, random);
        ASSERT_TRUE(validate_gmap(soup.map).has_value());
        const auto anchors = soup.anchors();
        const auto fresh = EmbeddingIndex::build_with_anchors(soup.map, soup.embedding, anchors);
        const EmbeddingIndex earlier = index;
        const bool repair = index.repair(soup.map, soup.embedding, anchors, soup.changes);
        soup.changes.clear();
        if (fresh) {
            ASSERT_TRUE(repair) << "the repair refused a state the build accepts";
            ASSERT_EQ(owner_answers(index, soup.map), owner_answers(*fresh, soup.map));
            std::vector<Dart> reowned(index.reowned().begin(), index.reowned().end());
            std::ranges::sort(reowned);
            ASSERT_EQ(reowned, reowned_between(earlier, index, soup.map));
            if (!reowned.empty()) ++reowning;
            ++repaired;
            continue;
        }
        EXPECT_FALSE(repair) << "the repair accepted a state the build rejects: " << fresh.error().debug();
        ++refused;
        soup = before;
        soup.changes.clear();
        index = index_of_map(soup.map, soup.embedding, soup.anchors());
    }
    // Both outcomes were met many times over, so neither went untested, and
    // many repairs changed owners.
    EXPECT_GT(repaired, 100U);
    EXPECT_GT(refused, 10U);
    EXPECT_GT(reowning, 50U);
    ASSERT_TRUE(validate_gmap(soup.map).has_value());
}

// The repair refuses where its answer could differ from a build's: anchors
// of one dimension out of slot order (the build keeps the first one listed),
// a record the build rejects, a map that lost darts without `renumber`.
TEST(EmbeddingIndexRepair, RefusesWhatOnlyABuildCanSettle) {
    const GMap map = two_sewn_triangles();
    const std::vector<EmbeddedCell> anchors{{Dim::Zero, Dart{0}, vertex(1)},
                                            {Dim::One, Dart{0}, edge(1)},
                                            {Dim::Two, Dart{0}, face(1)},
                                            {Dim::Two, Dart{6}, face(2)}};
    struct Row {
        const char* name;
        std::vector<EmbeddedCell> anchors;
        std::vector<EmbeddedCell> records;
        GMap map;
        bool built;
    };
    const std::vector<Row> rows{
        {"anchors out of slot order",
         {{Dim::Zero, Dart{5}, vertex(2)}, {Dim::Zero, Dart{0}, vertex(1)}},
         {},
         map,
         true},
        {"record on an anchored edge of another owner", anchors, {{Dim::One, Dart{1}, face(2)}}, map, false},
        {"record at its owner's dimension", anchors, {{Dim::Two, Dart{3}, face(1)}}, map, false},
        {"record past the last dart", anchors, {{Dim::One, Dart{12}, face(1)}}, map, false},
        {"map that lost darts", anchors, {}, triangle(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EmbeddingIndex index = index_of_map(map, {}, anchors);
        Embedding records;
        for (const auto& record : row.records) {
            records.cells[index_of(record.dimension)].emplace(record.dart, record.owner);
        }
        std::vector<EmbeddedCell> placed;
        for (const auto& anchor : row.anchors) {
            if (anchor.dart.value < row.map.dart_count()) placed.push_back(anchor);
        }
        EXPECT_FALSE(index.repair(row.map, records, placed, {}));
        EXPECT_EQ(EmbeddingIndex::build_with_anchors(row.map, records, placed).has_value(), row.built);
    }
    // Once built from anchors out of slot order, the index never repairs.
    const std::vector<EmbeddedCell> unordered{{Dim::Zero, Dart{5}, vertex(2)}, {Dim::Zero, Dart{0}, vertex(1)}};
    EmbeddingIndex index = index_of_map(map, {}, unordered);
    EXPECT_EQ(index.owner(Dim::Zero, Dart{0}), vertex(2));
    EXPECT_FALSE(index.repair(map, {}, unordered, {}));
    expect_valid_with_cells(map, {4, 5, 2, 1});
}

// A repair walks only what changed: where anchors share a cell the lowest
// slot keeps it, and dropping that anchor hands the cell to the next one,
// as a build from the remaining anchors gives it.
TEST(EmbeddingIndexRepair, HandsASharedCellToTheNextAnchorWhenTheFirstGoes) {
    const GMap map = two_sewn_triangles();
    const std::vector<EmbeddedCell> both{{Dim::Zero, Dart{0}, vertex(1)}, {Dim::Zero, Dart{5}, vertex(2)}};
    EmbeddingIndex index = index_of_map(map, {}, both);
    EXPECT_EQ(index.owner(Dim::Zero, Dart{6}), vertex(1));
    const std::vector<EmbeddedCell> second{both[1]};
    ASSERT_TRUE(index.repair(map, {}, second, {}));
    EXPECT_EQ(index.owner(Dim::Zero, Dart{0}), vertex(2));
    EXPECT_EQ(index.owner(Dim::Zero, Dart{6}), vertex(2));
    EXPECT_EQ(owner_answers(index, map), owner_answers(index_of_map(map, {}, second), map));
    expect_valid_with_cells(map, {4, 5, 2, 1});
}

TEST(EmbeddingError, DebugFormPrintsDimensionsDartsAndOwners) {
    EXPECT_EQ(EmbeddingError::dangling(Dim::One, Dart{6}).debug(),
              "DanglingRecord { dimension: One, representative: Dart(6) }");
    EXPECT_EQ(EmbeddingError::not_above(Dim::Two, Dart{3}, face(1)).debug(),
              "OwnerNotAboveCell { dimension: Two, representative: Dart(3), owner: Face(FaceKey(1v1)) }");
    EXPECT_EQ(EmbeddingError::conflict(Dim::One, Dart{3}, edge(2), face(1)).debug(),
              "ConflictingOwnership { dimension: One, dart: Dart(3), held: Edge(EdgeKey(2v1)), claimed: "
              "Face(FaceKey(1v1)) }");
    EXPECT_EQ(EmbeddingError::conflict(Dim::One, Dart{3}, edge(2), face(1)).display(),
              "Face(FaceKey(1v1)) claims the 1-cell of Dart(3), which Edge(EdgeKey(2v1)) already holds");
}

}  // namespace
}  // namespace vorel::topology::embedding
