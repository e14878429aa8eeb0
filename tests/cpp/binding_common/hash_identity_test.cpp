#include "binding_common/hash_identity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorel::binding_common {
namespace {

// Expected values: hash() of the same bytes in an interpreter started with
// PYTHONHASHSEED=0, whose bytes hash is then SipHash-1-3 under the zero key
// (struct.pack('<QQ', address, version << 32 | index) for the 16-byte rows).
TEST(HashIdentity, MatchesTheHostsZeroSeededBytesHash) {
    struct Row {
        const char* name;
        std::uint64_t address;
        std::uint32_t version;
        std::uint32_t index;
        std::int64_t expected;
    };
    const std::vector<Row> rows{
        {"all zero", 0, 0, 0, 8556445246977061536},
        {"typical heap address", 0x7f3a12345670, 1, 3, -4996986289032473964},
        {"index zero", 0x55d0c0ffee00, 5, 0, -8717106154585907271},
        {"all-ones key word", 0x1000, 0xffffffff, 0xffffffff, 6194390211044821283},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint64_t word = (static_cast<std::uint64_t>(row.version) << 32) | row.index;
        EXPECT_EQ(python_hash(hash_identity(row.address, word)), row.expected);
    }
}

TEST(HashIdentity, HashesAPartialLastWord) {
    constexpr std::string_view text = "abc";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(static_cast<std::int64_t>(siphash13(0, 0, bytes)), -4594863902769663758);
}

TEST(HashIdentity, ReplacesTheHostsErrorValue) {
    EXPECT_EQ(python_hash(~std::uint64_t{0}), -2);
    EXPECT_EQ(python_hash(~std::uint64_t{0} - 1), -2);
    EXPECT_EQ(python_hash(5), 5);
}

}  // namespace
}  // namespace vorel::binding_common
