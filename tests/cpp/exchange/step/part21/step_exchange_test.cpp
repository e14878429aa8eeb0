/*
 * Checks the in-memory exchange on hand-built records and values, with no text parsed.
 * StepExchange::make either accepts a header and instances or returns a DuplicateEntityId, and get
 * then finds instances by name in what make built. The remaining tests cover the pieces an
 * exchange is made of: matching a Record's keyword, spelling an Instance, and copying and
 * comparing a Value.
 */
#include "exchange/step/part21/step_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace vorel::exchange::step::part21 {
namespace {

ParsedInstance instance_named(std::uint64_t id, std::uint32_t line, const char* keyword = "A") {
    return {EntityId{id}, Instance{{Record{keyword, {}}}}, line};
}

TEST(StepExchange, ReportsTheFirstRepeatedName) {
    const struct {
        const char* name;
        std::vector<ParsedInstance> instances;
        DuplicateEntityId expected;
    } cases[] = {
        {"two", {instance_named(5, 7), instance_named(6, 9), instance_named(5, 12)}, {EntityId{5}, 12, 7}},
        {"three_names_the_second",
         {instance_named(5, 7), instance_named(5, 12), instance_named(5, 20)},
         {EntityId{5}, 12, 7}},
        {"earliest_repeat_wins",
         {instance_named(9, 1), instance_named(4, 2), instance_named(4, 3), instance_named(9, 4)},
         {EntityId{4}, 3, 2}},
        {"zero_is_ordinary", {instance_named(0, 1), instance_named(0, 2)}, {EntityId{0}, 2, 1}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto exchange = StepExchange::make({}, row.instances);
        ASSERT_FALSE(exchange.has_value());
        EXPECT_EQ(exchange.error(), row.expected);
    }
}

TEST(StepExchange, DebugFormNamesTheFields) {
    EXPECT_EQ((DuplicateEntityId{EntityId{5}, 12, 7}).debug(),
              "DuplicateEntityId { id: EntityId(5), line: 12, first_line: 7 }");
    EXPECT_EQ(EntityId{12}.display(), "#12");
    EXPECT_EQ(EntityId{12}.debug(), "EntityId(12)");
}

TEST(StepExchange, FindsInstancesByNameAndKeepsTheirOrder) {
    std::vector<ParsedInstance> instances;
    // The names are out of numeric order, so storage sorted by name would fail the index
    // comparison below.
    for (std::uint64_t id : {30u, 0u, 7u, 18u}) instances.push_back(instance_named(id, static_cast<std::uint32_t>(id)));
    const auto exchange = StepExchange::make({Record{"FILE_NAME", {}}}, instances);
    ASSERT_TRUE(exchange.has_value());
    ASSERT_EQ(exchange->instances().size(), 4u);
    for (std::size_t i = 0; i < instances.size(); ++i) {
        EXPECT_EQ(exchange->instances()[i], instances[i]);
        const ParsedInstance* found = exchange->get(instances[i].id);
        ASSERT_NE(found, nullptr);
        // Compares addresses: get must point into the exchange's own instances, not at a copy.
        EXPECT_EQ(found, &exchange->instances()[i]);
    }
    EXPECT_EQ(exchange->get(EntityId{8}), nullptr);
    EXPECT_EQ(exchange->get(EntityId{UINT64_MAX}), nullptr);
    EXPECT_EQ(exchange->header().size(), 1u);
}

TEST(StepExchange, EmptyExchangeFindsNothing) {
    const auto exchange = StepExchange::make({}, {});
    ASSERT_TRUE(exchange.has_value());
    EXPECT_EQ(exchange->get(EntityId{0}), nullptr);
    EXPECT_EQ(exchange->get(EntityId{1}), nullptr);
}

// The last bytes 0xA9 and 0x89 in the non-ASCII pair differ by 0x20, the same gap as between a and
// A, so folding by that bit alone would wrongly match them.
TEST(Record, IsFoldsAsciiCaseOnly) {
    const struct {
        const char* keyword;
        bool expected;
    } cases[] = {
        {"CARTESIAN_POINT", true},
        {"cartesian_point", true},
        {"Cartesian_Point", true},
        {"CARTESIAN_POINTS", false},
        {"CARTESIAN POINT", false},
        {"CARTESIAN_POIN", false},
        {"", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.keyword);
        EXPECT_EQ((Record{row.keyword, {}}).is("CARTESIAN_POINT"), row.expected);
    }
    // Bytes of a multi-byte character compare exactly, never folded.
    EXPECT_FALSE((Record{"\xC3\xA9", {}}).is("\xC3\x89"));
    EXPECT_TRUE((Record{"A\xC3\xA9", {}}).is("a\xC3\xA9"));
}

TEST(Instance, SpellingJoinsKeywordsWithOneBlank) {
    EXPECT_EQ((Instance{{Record{"A", {}}, Record{"B", {}}}}).spelling(), "A B");
    EXPECT_EQ((Instance{{Record{"A", {}}, Record{"B", {}}, Record{"C", {}}}}).spelling(), "A B C");
    EXPECT_EQ((Instance{{Record{"LINE", {}}}}).spelling(), "LINE");
}

TEST(Value, CopiesAreDeepAndRealsCompareByBits) {
    Value original = Value::list({Value::typed(Record{"M", {Value::text("x")}})});
    const Value copy = original;
    original = Value::null();
    ASSERT_NE(copy.as_list(), nullptr);
    EXPECT_EQ(copy.as_list()->at(0).as_typed()->params[0], Value::text("x"));
    // Bitwise equality departs from == both ways: zeros of opposite sign differ here, while
    // identical NaN patterns match.
    EXPECT_NE(Value::real(0.0), Value::real(-0.0));
    EXPECT_EQ(Value::real(std::nan("")), Value::real(std::nan("")));
    EXPECT_NE(Value::integer(1), Value::real(1.0));
    EXPECT_NE(Value::text("T"), Value::enumeration("T"));
}

}  // namespace
}  // namespace vorel::exchange::step::part21
