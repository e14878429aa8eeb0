/*
 * Pins the exact sentences of the explore errors in one table, some built directly and some
 * through missing_at and missing_key, without needing a model.
 */
#include "binding_common/explore_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding_common/explore.h"
#include "topology/cell_key.h"

namespace vorel::binding_common {
namespace {

TEST(ExploreError, DisplaysEachVariantAsItsSentence) {
    struct Row {
        const char* name;
        ExploreError error;
        std::string text;
    };
    // The rows sit on the limits: dimension 4 is the first above the maximum of 3, and dart 24 is
    // the first outside a map of 24 darts, numbered 0 to 23. Keys print as index, then version, so
    // index 3 at version 1 reads 3v1, but a null index prints as null and its version is dropped.
    const std::vector<Row> rows{
        {"dimension", ExploreError::InvalidDimension{4, max_dimension},
         "invalid dimension 4; expected a value from 0 through 3"},
        {"dart", ExploreError::InvalidDart{24, 24}, "invalid dart 24; map contains 24 darts"},
        {"repeated dimension", ExploreError::RepeatedIncidentDimension{2},
         "incident cells require different dimensions, got 2 twice"},
        {"missing by dart", missing_at("edge", Dart{12}), "missing edge for 12"},
        {"missing bounded edge", missing_at("bounded edge", Dart{7}), "missing bounded edge for 7"},
        {"missing by key", missing_key("face", topology::FaceKey{3, 1}), "missing face for FaceKey(3v1)"},
        {"missing by null key", missing_key("profile", topology::ProfileKey{topology::ProfileKey::null_index, 1}),
         "missing profile for ProfileKey(null)"},
        {"serialization", ExploreError::Serialization{"trailing characters at line 1 column 3"},
         "failed to serialize or deserialize model: trailing characters at line 1 column 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

}  // namespace
}  // namespace vorel::binding_common
