/*
 * Checks how InstanceBuilder names and shares the records of an exchange being built. Names run
 * from #1 in the order of the calls; add() and add_complex() take a new one each time, while
 * add_shared() returns the earlier name if an equal record was shared before. A separate test
 * pins, byte by byte, the key text that write_key_record() makes of a record. The last test also
 * finishes a builder and writes the exchange out.
 */
#include "exchange/step/instance_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/step/part21/writer.h"

namespace vorel::exchange::step {
namespace {

using part21::EntityId;
using part21::Record;
using part21::Value;

Record point(double x, double y, double z) {
    return Record{"CARTESIAN_POINT", {Value::text(""), Value::list({Value::real(x), Value::real(y), Value::real(z)})}};
}

TEST(InstanceBuilder, NamesRunOnAcrossBothAdditions) {
    InstanceBuilder shared_first;
    // The first name is #1 whichever call makes it, so the second builder starts with add()
    // instead.
    EXPECT_EQ(shared_first.add_shared(point(0, 0, 0)), EntityId{1});
    InstanceBuilder builder;
    EXPECT_EQ(builder.add(point(0, 0, 0)), EntityId{1});
    EXPECT_EQ(builder.add_shared(point(1, 0, 0)), EntityId{2});
    EXPECT_EQ(builder.add(point(2, 0, 0)), EntityId{3});
    EXPECT_EQ(builder.add_shared(point(3, 0, 0)), EntityId{4});
    EXPECT_EQ(builder.add(point(4, 0, 0)), EntityId{5});
    EXPECT_EQ(builder.add(point(5, 0, 0)), EntityId{6});
    // Position and name stay in step: the entry at index i is named i + 1. Built instances come
    // from no text, so their line is 0, whereas the parser counts lines from 1.
    for (std::size_t i = 0; i < builder.instances().size(); ++i) {
        EXPECT_EQ(builder.instances()[i].id, EntityId{i + 1});
        EXPECT_EQ(builder.instances()[i].line, 0u);
    }
}

TEST(InstanceBuilder, SharesOnlyEqualSharedRecords) {
    InstanceBuilder builder;
    // Added first with the same content, so an add_shared() that also looked among plain records
    // would return #1 below and fail.
    const EntityId plain = builder.add(point(1, 2, 3));
    const EntityId first = builder.add_shared(point(1, 2, 3));
    EXPECT_NE(first, plain);
    EXPECT_EQ(builder.add_shared(point(1, 2, 3)), first);
    EXPECT_EQ(builder.instances().size(), 2u);

    // A looser comparison would merge some of these pairs: 0.0 == -0.0 holds for doubles, and
    // without lengths the single text "x,t1:y" could pass for the two texts x and y. With lengths,
    // their keys begin t6: and t1:.
    const struct {
        const char* name;
        Record a;
        Record b;
    } different[] = {
        {"keyword_case", Record{"DIRECTION", {}}, Record{"Direction", {}}},
        {"signed_zero", Record{"A", {Value::real(0.0)}}, Record{"A", {Value::real(-0.0)}}},
        {"integer_against_real", Record{"A", {Value::integer(1)}}, Record{"A", {Value::real(1.0)}}},
        {"text_with_colon", Record{"A", {Value::text("a:t1:b"), Value::text("")}},
         Record{"A", {Value::text("a"), Value::text("b")}}},
        {"text_with_comma", Record{"A", {Value::text("x,t1:y")}}, Record{"A", {Value::text("x"), Value::text("y")}}},
        {"text_against_enum", Record{"A", {Value::text("T")}}, Record{"A", {Value::enumeration("T")}}},
        {"list_against_typed", Record{"A", {Value::list({})}}, Record{"A", {Value::typed(Record{"", {}})}}},
        {"null_against_derived", Record{"A", {Value::null()}}, Record{"A", {Value::derived()}}},
        {"reference", Record{"A", {Value::ref(EntityId{1})}}, Record{"A", {Value::ref(EntityId{11})}}},
        {"nesting", Record{"A", {Value::list({Value::list({})})}}, Record{"A", {Value::list({}), Value::list({})}}},
    };
    for (const auto& row : different) {
        SCOPED_TRACE(row.name);
        InstanceBuilder fresh;
        const EntityId a = fresh.add_shared(row.a);
        EXPECT_NE(fresh.add_shared(row.b), a);
        // Asked for again after b went in, so the second record must not have displaced the first.
        EXPECT_EQ(fresh.add_shared(row.a), a);
    }
}

TEST(InstanceBuilder, FindsEverySharedRecordAfterTheIndexGrows) {
    InstanceBuilder builder;
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(builder.add_shared(point(i, -i, 0.5)), EntityId{i + 1u});
    // The second pass must find every record again, including those shared while the index was
    // still small, and must add nothing.
    for (int i = 999; i >= 0; --i) EXPECT_EQ(builder.add_shared(point(i, -i, 0.5)), EntityId{i + 1u});
    EXPECT_EQ(builder.instances().size(), 1000u);
}

TEST(InstanceBuilder, KeysCarryLengthsAndBitPatterns) {
    std::string key;
    write_key_record(key, Record{"AB",
                                 {Value::integer(-4), Value::real(1.0), Value::text("x:"), Value::enumeration("T"),
                                  Value::ref(EntityId{7}), Value::null(), Value::derived(),
                                  Value::list({Value::integer(1)}), Value::typed(Record{"M", {}})}});
    // Keywords and texts carry their byte length first, so "x:" becomes t2:x: and its colon cannot
    // pass for a separator. A real is written as the integer value of its bits, 0x3FF0000000000000
    // for 1.0, which keeps 0.0 and -0.0 apart without any rounding.
    EXPECT_EQ(key, "k2:AB(i-4,r4607182418800017408,t2:x:,e1:T,#7.,$,*,[i1,],k1:M(),)");
}

TEST(InstanceBuilder, ComplexInstancesTakeTheNextName) {
    InstanceBuilder builder;
    builder.add_shared(point(0, 0, 0));
    const EntityId unit = builder.add_complex({Record{"LENGTH_UNIT", {}}, Record{"SI_UNIT", {Value::null()}}});
    EXPECT_EQ(unit, EntityId{2});
    EXPECT_EQ(builder.instances().back().line, 0u);
    EXPECT_EQ(builder.instances().back().instance.records.size(), 2u);
    EXPECT_EQ(builder.add_shared(point(0, 0, 0)), EntityId{1});
    // add() takes no notice of the shared #1 with equal content, which is why the same point
    // appears twice in the text below.
    EXPECT_EQ(builder.add(point(0, 0, 0)), EntityId{3});

    // finish() is called on an rvalue, so the builder is not used after this line.
    const part21::StepExchange exchange = std::move(builder).finish({Record{"FILE_NAME", {}}});
    ASSERT_EQ(exchange.instances().size(), 3u);
    EXPECT_EQ(exchange.get(EntityId{2})->instance.spelling(), "LENGTH_UNIT SI_UNIT");
    const auto text = part21::exchange_to_string(exchange);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text,
              "ISO-10303-21;\nHEADER;\nFILE_NAME();\nENDSEC;\nDATA;\n#1 = CARTESIAN_POINT('',(0.0,0.0,0.0));\n"
              "#2 = (LENGTH_UNIT()SI_UNIT($));\n#3 = CARTESIAN_POINT('',(0.0,0.0,0.0));\nENDSEC;\nEND-ISO-10303-21;\n");
}

}  // namespace
}  // namespace vorel::exchange::step
