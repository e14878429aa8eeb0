/*
 * Checks that an edit key keeps the kind of the cell key it wraps through printing, equality,
 * hashing and ordering, and that edit events and origins give back the keys they were built from.
 */
#include "topology/edit/edit_key.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "topology/edit/edit_event.h"

namespace vorel::topology::edit {
namespace {

TEST(EditKey, PrintsKindAndInnerKey) {
    const EditKey edge = EdgeKey{3, 1};
    EXPECT_EQ(edge.debug(), "Edge(EdgeKey(3v1))");
    EXPECT_EQ(edge.debug_pretty(), "Edge(\n    EdgeKey(3v1),\n)");
    EXPECT_EQ(EditKey(SolidKey{2, 5}).debug(), "Solid(SolidKey(2v5))");
    EXPECT_EQ(EditKey(VertexKey{0, 0}).entity(), "vertex");
    EXPECT_EQ(EditKey(SheetKey{0, 0}).entity(), "sheet");
}

// Equality takes in kind, index and version: 3v1 as an edge differs from 3v1 as a face, and from
// edge 3v3.
TEST(EditKey, KeysOfDifferentKindsAreNeverEqual) {
    const EditKey edge = EdgeKey{3, 1};
    const EditKey face = FaceKey{3, 1};
    EXPECT_NE(edge, face);
    EXPECT_FALSE(edge.same_kind(face));
    EXPECT_EQ(edge, EditKey(EdgeKey{3, 1}));
    EXPECT_NE(edge, EditKey(EdgeKey{3, 3}));

    // The three keys share index 3 and version 1, so a size of 3 shows that the kind keeps them
    // apart in the set.
    const std::unordered_set<EditKey> set{edge, face, EditKey(VertexKey{3, 1})};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(EditKey(FaceKey{3, 1})));
    EXPECT_FALSE(set.contains(EditKey(ProfileKey{3, 1})));
}

TEST(EditKey, OrdersByKindBeforeIndex) {
    // The kind outranks the index: vertex 9 sorts before edge 1.
    EXPECT_LT(EditKey(VertexKey{9, 1}), EditKey(EdgeKey{1, 1}));
    EXPECT_LT(EditKey(EdgeKey{1, 3}), EditKey(EdgeKey{2, 1}));
}

TEST(EditKey, ListPrintsKeysSeparatedByCommas) {
    const std::vector<EditKey> keys{FaceKey{1, 1}, FaceKey{2, 1}};
    EXPECT_EQ(debug_list(keys), "[Face(FaceKey(1v1)), Face(FaceKey(2v1))]");
    EXPECT_EQ(debug_list({}), "[]");
}

TEST(EditEvent, VariantsKeepTheirFields) {
    const EditEvent created = EditEvent::created(EditOrigin::from_many({EdgeKey{1, 1}, FaceKey{2, 1}}), EdgeKey{4, 1});
    const auto* c = created.get_if<CreatedEvent>();
    // Fatal, since the lines below dereference `c`.
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->origin.is<FromManyOrigin>());
    EXPECT_EQ(c->origin.get_if<FromManyOrigin>()->sources.size(), 2u);
    EXPECT_EQ(c->key, EditKey(EdgeKey{4, 1}));

    // The order of arguments matters: the first key survives the merge and the second is removed.
    const EditEvent merged = EditEvent::merged(VertexKey{1, 1}, VertexKey{2, 1});
    ASSERT_TRUE(merged.is<MergedEvent>());
    EXPECT_EQ(merged.get_if<MergedEvent>()->survivor, EditKey(VertexKey{1, 1}));
    EXPECT_EQ(merged.get_if<MergedEvent>()->removed, EditKey(VertexKey{2, 1}));
    EXPECT_NE(EditEvent::removed(FaceKey{1, 1}), EditEvent::copied(FaceKey{1, 1}));
    // An origin with an empty source list is still a from-many origin, distinct from a fresh one.
    EXPECT_NE(EditOrigin::fresh(), EditOrigin::from_many({}));
}

}  // namespace
}  // namespace vorel::topology::edit
