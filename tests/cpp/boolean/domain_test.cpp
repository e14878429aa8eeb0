/*
 * Checks that fragment_list flattens the face maps of several lineages into one sorted list, each
 * entry giving the resulting face, its source face and the position of its lineage.
 */
#include "boolean/domain.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::builders::boolean {
namespace {

using topology::FaceKey;

TEST(FragmentList, ListsEveryFragmentOnceInKeyOrder) {
    std::vector<BooleanLineage> lineages(2);
    // 5v1 comes before 3v2 in the 64-bit form, after it in key order.
    lineages[0].faces = {{FaceKey{1, 1}, {FaceKey{5, 1}, FaceKey{3, 2}}},
                         {FaceKey{2, 1}, {}},
                         {FaceKey{4, 1}, {FaceKey{4, 1}}}};
    lineages[1].faces = {{FaceKey{3, 1}, {FaceKey{9, 1}, FaceKey{3, 1}}}};
    // Keys order by index, then version, so 3v1 precedes 3v2 although they come from different
    // lineages. Source 2v1 has no images and adds nothing.
    const std::vector<BoundaryFragment> expected = {
        {FaceKey{3, 1}, FaceKey{3, 1}, 1}, {FaceKey{3, 2}, FaceKey{1, 1}, 0}, {FaceKey{4, 1}, FaceKey{4, 1}, 0},
        {FaceKey{5, 1}, FaceKey{1, 1}, 0}, {FaceKey{9, 1}, FaceKey{3, 1}, 1},
    };
    EXPECT_EQ(fragment_list(lineages), expected);
}

TEST(FragmentList, LaterOperandWinsAFaceListedTwice) {
    std::vector<BooleanLineage> lineages(2);
    lineages[0].faces = {{FaceKey{1, 1}, {FaceKey{6, 1}}}};
    lineages[1].faces = {{FaceKey{2, 1}, {FaceKey{6, 1}}}};
    // Both lineages list 6v1; the one entry left names source 2v1 and lineage 1.
    EXPECT_EQ(fragment_list(lineages), (std::vector<BoundaryFragment>{{FaceKey{6, 1}, FaceKey{2, 1}, 1}}));
    EXPECT_TRUE(fragment_list({}).empty());
}

}  // namespace
}  // namespace vorel::builders::boolean
