#include "exchange/step/schema/attributes.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "exchange/step/part21/part21_text.h"
#include "exchange/step/schema/first_instance.h"
#include "exchange/step/schema/locate.h"

namespace vorel::exchange::step::schema {
namespace {

using part21::EntityId;
using part21::testing::file_with;
using part21::testing::parsed;

using OneRecord = testing::FirstInstance;

TEST(Attributes, ReadsFixedLengthReals) {
    // The checks run in a fixed order: list, then length, then elements. ('x') has both a wrong
    // length and a wrong element and is reported for its length, while (1,'x',3) has three entries
    // and so reaches the element check. An absent attribute gets the same text as one that is no
    // list.
    const struct {
        const char* name;
        const char* data;
        const char* error;
    } cases[] = {
        {"too_short", "#4=CARTESIAN_POINT('',(1.,2.));",
         "#4 on line 5: CARTESIAN_POINT attribute 1 is not a list of the expected length"},
        {"text_element", "#4=CARTESIAN_POINT('',(1,'x',3));",
         "#4 on line 5: CARTESIAN_POINT attribute 1 is not a list of reals"},
        {"length_before_elements", "#4=CARTESIAN_POINT('',('x'));",
         "#4 on line 5: CARTESIAN_POINT attribute 1 is not a list of the expected length"},
        {"not_a_list", "#4=CARTESIAN_POINT('',#2);", "#4 on line 5: CARTESIAN_POINT attribute 1 is not a list"},
        {"missing", "#4=CARTESIAN_POINT('');", "#4 on line 5: CARTESIAN_POINT attribute 1 is not a list"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OneRecord one(row.data);
        Attributes attributes = one.at(1);
        const auto read = attributes.reals<3>();
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().display(), row.error);
    }
    // Integers widen to reals, so 1 and 2 come out as 1.0 and 2.0. The whole list counts as one
    // attribute, which moves the cursor from 1 to 2.
    OneRecord good("#4=CARTESIAN_POINT('',(1,2,3.5));");
    Attributes attributes = good.at(1);
    const auto read = attributes.reals<3>();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (std::array{1.0, 2.0, 3.5}));
    EXPECT_EQ(attributes.cursor(), 2u);
}

// Drops the value and keeps the error, giving accessors with different value types one return
// type. That lets the lambdas of the table below share a single function pointer type.
template <class Result>
std::optional<SchemaError> error_of(const Result& result) {
    if (result.has_value()) return std::nullopt;
    return result.error();
}

// Each accessor against a value it refuses, with the expectation text.
TEST(Attributes, NamesTheExpectationOfEveryMismatch) {
    using Read = std::optional<SchemaError> (*)(Attributes&);
    // Some accessors refuse in two steps, and the text tells which one failed. boolean() first
    // wants an enumeration, so $ fails there, while .U. and .TRUE. are enumerations with a wrong
    // word. Likewise measure() refuses a bare 2. as no measure, but LENGTH_MEASURE('x') for its
    // content. Reals are not narrowed: integer() refuses 3. and integers() refuses (1,2.).
    const struct {
        const char* name;
        const char* value;
        Read read;
        std::string_view expected;
    } cases[] = {
        {"text", "1", [](Attributes& a) { return error_of(a.text()); }, expectation::string},
        {"enumeration", "'T'", [](Attributes& a) { return error_of(a.enumeration()); }, expectation::enumeration},
        {"boolean_u", ".U.", [](Attributes& a) { return error_of(a.boolean()); }, expectation::boolean},
        {"boolean_word", ".TRUE.", [](Attributes& a) { return error_of(a.boolean()); }, expectation::boolean},
        {"boolean_null", "$", [](Attributes& a) { return error_of(a.boolean()); }, expectation::enumeration},
        {"logical_word", ".UNKNOWN.", [](Attributes& a) { return error_of(a.logical()); }, expectation::logical},
        {"logical_null", "$", [](Attributes& a) { return error_of(a.logical()); }, expectation::enumeration},
        {"measure_text", "LENGTH_MEASURE('x')", [](Attributes& a) { return error_of(a.measure()); },
         expectation::measure_number},
        {"measure_empty", "LENGTH_MEASURE()", [](Attributes& a) { return error_of(a.measure()); },
         expectation::measure_number},
        {"measure_bare", "2.", [](Attributes& a) { return error_of(a.measure()); }, expectation::measure},
        {"references_of_integers", "(#1,2)", [](Attributes& a) { return error_of(a.references()); },
         expectation::reference_list},
        {"references_not_list", "#1", [](Attributes& a) { return error_of(a.references()); }, expectation::list},
        {"integers_of_reals", "(1,2.)", [](Attributes& a) { return error_of(a.integers()); },
         expectation::integer_list},
        {"real_list_of_text", "(1.,'a')", [](Attributes& a) { return error_of(a.real_list()); },
         expectation::real_list},
        {"reference", "$", [](Attributes& a) { return error_of(a.reference()); }, expectation::reference},
        {"optional_reference", "1", [](Attributes& a) { return error_of(a.optional_reference()); },
         expectation::reference_or_null},
        {"real", "'1'", [](Attributes& a) { return error_of(a.real()); }, expectation::real},
        {"integer", "3.", [](Attributes& a) { return error_of(a.integer()); }, expectation::integer},
        {"optional_enumeration", "'T'", [](Attributes& a) { return error_of(a.optional_enumeration()); },
         expectation::enumeration_or_null},
        {"derived", "$", [](Attributes& a) { return error_of(a.derived()); }, expectation::derived},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OneRecord one(std::string("#9=A_B('n',") + row.value + ",$);");
        Attributes attributes = one.at(1);
        const std::optional<SchemaError> error = row.read(attributes);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->display(), "#9 on line 5: A_B attribute 1 is not " + std::string(row.expected));
        // A present attribute is passed before its type is tested.
        EXPECT_EQ(attributes.cursor(), 2u);
    }
}

TEST(Attributes, ReadsLogicalsWithUnknown) {
    OneRecord one("#2=R(.T.,.f.,.U.,.u.);");
    // The outer result says whether the read succeeded, the inner optional holds the logical. An
    // empty inner optional means unknown and is still a successful read, so .U. moves the cursor
    // on just as .T. does.
    Attributes a = one.at(0);
    EXPECT_EQ(a.logical().value(), std::optional<bool>{true});
    EXPECT_EQ(a.logical().value(), std::optional<bool>{false});
    EXPECT_EQ(a.logical().value(), std::optional<bool>{});
    EXPECT_EQ(a.logical().value(), std::optional<bool>{});
    EXPECT_EQ(a.cursor(), 4u);
}

TEST(Attributes, ReadsAcceptedValues) {
    // One cursor passes over these fourteen attributes, 0 to 13, so the reads below must keep the
    // order of the record. Adding a value here also shifts the index 14 expected at the end.
    OneRecord one("#2=R(.t.,.F.,LENGTH_MEASURE(2),(),(),(),(#3,#1),(1,-2),(1,2.5),*,$,.X.,#4,7);");
    Attributes a = one.at(0);
    EXPECT_EQ(a.boolean(), true);
    EXPECT_EQ(a.boolean(), false);
    EXPECT_EQ(a.measure(), (Measure{"LENGTH_MEASURE", 2.0}));
    EXPECT_EQ(a.references(), std::vector<EntityId>{});
    EXPECT_EQ(a.integers(), std::vector<std::int64_t>{});
    EXPECT_EQ(a.real_list(), std::vector<double>{});
    EXPECT_EQ(a.references(), (std::vector{EntityId{3}, EntityId{1}}));
    EXPECT_EQ(a.integers(), (std::vector<std::int64_t>{1, -2}));
    EXPECT_EQ(a.real_list(), (std::vector{1.0, 2.5}));
    EXPECT_TRUE(a.derived().has_value());
    EXPECT_EQ(a.optional_reference().value(), std::optional<EntityId>{});
    EXPECT_EQ(a.optional_enumeration().value(), std::optional<std::string>{"X"});
    EXPECT_EQ(a.optional_reference().value(), std::optional{EntityId{4}});
    EXPECT_EQ(a.real(), 7.0);
    // Past the end nothing is read and the cursor stays.
    const std::size_t end = a.cursor();
    // Both failing reads name attribute 14, as the first leaves the cursor where it was. The
    // optional accessor fails too: $ is a null value, but an attribute that is not there is an
    // error.
    EXPECT_EQ(a.integer().error().display(), "#2 on line 5: R attribute 14 is not an integer");
    EXPECT_EQ(a.optional_enumeration().error().display(), "#2 on line 5: R attribute 14 is not an enumeration or $");
    EXPECT_EQ(a.cursor(), end);
}

TEST(Locate, FindsAnyMemberOfAComplexInstance) {
    const part21::StepExchange exchange = parsed(file_with("#7=(A(1)B('n',2)b(3));\n#12=REF(#99);\n#13=NAMELESS();"));
    const Origin referrer{EntityId{12}, 40};
    const auto found = locate(exchange, referrer, EntityId{7}, "B");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->origin, (Origin{EntityId{7}, 5}));
    // b(3) has a single parameter, so a second one equal to 2 shows that B('n',2) was picked.
    EXPECT_EQ(found->record->params[1], part21::Value::integer(2));
    auto named = found->named_attributes();
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->cursor(), 1u);

    const struct {
        const char* name;
        EntityId id;
        const char* keyword;
        const char* error;
    } cases[] = {
        {"undefined", EntityId{99}, "A", "#12 on line 40 refers to #99, which is not defined"},
        {"wrong_entity", EntityId{7}, "C", "#7 on line 5 is a A B b, but C was expected"},
        {"simple_wrong_entity", EntityId{12}, "LINE", "#12 on line 6 is a REF, but LINE was expected"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto miss = locate(exchange, referrer, row.id, row.keyword);
        ASSERT_FALSE(miss.has_value());
        EXPECT_EQ(miss.error().display(), row.error);
    }
    // Locating a record does not check its name. NAMELESS() is found without error, and the
    // missing name comes up when named_attributes() reads attribute 0.
    const auto nameless = locate(exchange, referrer, EntityId{13}, "NAMELESS");
    ASSERT_TRUE(nameless.has_value());
    EXPECT_EQ(nameless->named_attributes().error().display(), "#13 on line 7: NAMELESS attribute 0 is not a name");
}

TEST(SchemaError, DisplaysEveryVariant) {
    // These errors are built by hand, so their wording is checked apart from parsing and lookup.
    const Origin at{EntityId{7}, 3};
    const struct {
        SchemaError error;
        const char* display;
    } cases[] = {
        {{SchemaError::UndefinedReference{at, EntityId{99}}}, "#7 on line 3 refers to #99, which is not defined"},
        {{SchemaError::WrongEntity{at, "C", "A B"}}, "#7 on line 3 is a A B, but C was expected"},
        {{SchemaError::ComplexInstance{at, 3}}, "#7 on line 3 is a complex instance of 3 records"},
        {{SchemaError::BadAttribute{at, "LINE", 2, expectation::reference}},
         "#7 on line 3: LINE attribute 2 is not a reference"},
        {{SchemaError::Frame{at, {geometry::dim3::FrameError::Kind::Parallel}}},
         "#7 on line 3: frame directions are parallel"},
        {{SchemaError::Invalid{at, "a degree of -1"}}, "#7 on line 3: a degree of -1"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.display);
        EXPECT_EQ(row.error.display(), row.display);
    }
}

}  // namespace
}  // namespace vorel::exchange::step::schema
