/*
 * Tests how unit instances are turned into scale factors, to millimetres for lengths and to
 * radians for angles, and how unit and a few geometry records are written. An SI unit gives its
 * scale directly from prefix and name. A conversion-based unit leads to a measure, whose number is
 * multiplied by the scale of the unit it names, and that unit may be conversion-based again, up to
 * a fixed depth. Tables of cases run through two shared helpers, one for scales and one for error
 * texts, and unit #1 is the one evaluated.
 */
#include "exchange/step/schema/units.h"

#include <gtest/gtest.h>

#include <string>

#include "exchange/step/part21/part21_text.h"
#include "exchange/step/part21/writer.h"

namespace vorel::exchange::step::schema {
namespace {

using part21::EntityId;
using part21::testing::file_with;
using part21::testing::parsed;

enum class Kind { Length, Angle };

// The scale of unit #1 in the DATA section `data` (#1 on line 5).
SchemaResult<double> scale_of(const std::string& data, Kind kind = Kind::Length) {
    // The data has to define #1, because the pointer found for it is dereferenced below.
    const part21::StepExchange exchange = parsed(file_with(data));
    const part21::ParsedInstance* unit = exchange.get(EntityId{1});
    EXPECT_NE(unit, nullptr);
    return kind == Kind::Length ? length_scale(exchange, *unit) : angle_scale(exchange, *unit);
}

struct ScaleCase {
    const char* name;
    std::string data;
    Kind kind;
    double scale;
};

struct ErrorCase {
    const char* name;
    std::string data;
    Kind kind;
    const char* error;
};

void expect_scales(const ScaleCase* begin, const ScaleCase* end) {
    for (const ScaleCase* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->name);
        const auto scale = scale_of(row->data, row->kind);
        // A failed ASSERT leaves this helper, skipping the remaining rows, but not the calling
        // test. ASSERT also needs a function that returns void, hence the checks are not in
        // scale_of().
        ASSERT_TRUE(scale.has_value()) << scale.error().display();
        // Compared exactly, without a tolerance. Expected values that are not exact decimals are
        // therefore spelled as products, such as 1e-6 * 1000.0 or 12.0 * 25.4, to round the same
        // way as the code under test.
        EXPECT_EQ(*scale, row->scale);
    }
}

void expect_errors(const ErrorCase* begin, const ErrorCase* end) {
    for (const ErrorCase* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->name);
        const auto scale = scale_of(row->data, row->kind);
        ASSERT_FALSE(scale.has_value()) << *scale;
        EXPECT_EQ(scale.error().display(), row->error);
    }
}

TEST(Units, ScalesSiUnits) {
    // A length scale is the prefix factor times 1000 for the metre: .KILO. gives 1000 * 1000 =
    // 1000000 and .centi. gives 0.01 * 1000 = 10. Both $ and * count as no prefix. With two SI
    // records in one instance the first decides, here micro and not kilo.
    const ScaleCase cases[] = {
        {"millimetre", "#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));", Kind::Length, 1.0},
        {"metre", "#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));", Kind::Length, 1000.0},
        {"kilometre", "#1=SI_UNIT(.KILO.,.METRE.);", Kind::Length, 1000000.0},
        {"any_case", "#1=si_unit(.centi.,.Metre.);", Kind::Length, 10.0},
        {"derived_prefix", "#1=SI_UNIT(*,.METRE.);", Kind::Length, 1000.0},
        {"first_si_record", "#1=(NAMED_UNIT(*)SI_UNIT(.MICRO.,.METRE.)SI_UNIT(.KILO.,.METRE.));", Kind::Length,
         1e-6 * 1000.0},
        {"radian", "#1=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));", Kind::Angle, 1.0},
        {"milliradian", "#1=SI_UNIT(.MILLI.,.radian.);", Kind::Angle, 0.001},
    };
    expect_scales(std::begin(cases), std::end(cases));
}

TEST(Units, RefusesOtherSiUnits) {
    // The unit name is judged before the prefix, so .MILI. with .GRAM. is reported for GRAM.
    // Messages repeat the word as the file spells it, as with Mili. An empty SI_UNIT() is reported
    // for its missing name, attribute 1, and not for the prefix.
    const ErrorCase cases[] = {
        {"gram", "#1=SI_UNIT(.MILLI.,.GRAM.);", Kind::Length, "#1 on line 5: GRAM is not a length"},
        {"gram_before_prefix", "#1=SI_UNIT(.MILI.,.GRAM.);", Kind::Length, "#1 on line 5: GRAM is not a length"},
        {"metres_is_not_metre", "#1=SI_UNIT($,.METRES.);", Kind::Length, "#1 on line 5: METRES is not a length"},
        {"steradian", "#1=SI_UNIT($,.STERADIAN.);", Kind::Angle, "#1 on line 5: STERADIAN is not a plane angle"},
        {"misspelt_prefix", "#1=SI_UNIT(.MILI.,.METRE.);", Kind::Length, "#1 on line 5: MILI is not an SI prefix"},
        {"misspelt_prefix_angle", "#1=SI_UNIT(.Mili.,.RADIAN.);", Kind::Angle,
         "#1 on line 5: Mili is not an SI prefix"},
        {"text_prefix", "#1=SI_UNIT('MILLI',.METRE.);", Kind::Length,
         "#1 on line 5: SI_UNIT attribute 0 is not an enumeration or $"},
        {"missing_name", "#1=SI_UNIT($);", Kind::Length, "#1 on line 5: SI_UNIT attribute 1 is not an enumeration"},
        {"no_attributes", "#1=SI_UNIT();", Kind::Length, "#1 on line 5: SI_UNIT attribute 1 is not an enumeration"},
        {"neither", "#1=(LENGTH_UNIT()NAMED_UNIT(*));", Kind::Length,
         "#1 on line 5: neither an SI nor a conversion-based unit"},
    };
    expect_errors(std::begin(cases), std::end(cases));
}

// An inch of 25.4 (`factor` holds `#2` as the placeholder for the unit it
// is measured in), over a millimetre unit #3 or a metre unit #4.
std::string inch(const std::string& factor, int base) {
    std::string text = "#1=(CONVERSION_BASED_UNIT('INCH',#2)LENGTH_UNIT()NAMED_UNIT(*));\n#2=" + factor + ";\n";
    // The marker replaced is #B: with base 3, a factor ending in #B) ends in #3). A factor without
    // the marker, such as one that names #77, goes in unchanged, and `base` then has no effect.
    if (const auto at = text.find("#B"); at != std::string::npos) text.replace(at, 2, "#" + std::to_string(base));
    return text + "#3=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n#4=SI_UNIT($,.METRE.);";
}

TEST(Units, ScalesConversionBasedUnits) {
    // The measure may be a simple record, a complex instance or the length-specific entity; the
    // three must give equal scales.
    const char* const factors[] = {
        "MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#B)",
        "(LENGTH_MEASURE_WITH_UNIT()MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#B))",
        "LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#B)",
    };
    for (const char* factor : factors) {
        SCOPED_TRACE(factor);
        const ScaleCase cases[] = {
            {"over_millimetre", inch(factor, 3), Kind::Length, 25.4},
            {"over_metre", inch(factor, 4), Kind::Length, 25400.0},
        };
        expect_scales(std::begin(cases), std::end(cases));
    }
    // The foot shows the recursion: #1 is 12 of #6, which is 25.4 of the millimetre #8, giving
    // 304.8.
    const ScaleCase cases[] = {
        {"degree",
         "#1=(CONVERSION_BASED_UNIT('DEGREE',#2)NAMED_UNIT(*)PLANE_ANGLE_UNIT());\n"
         "#2=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925199433),#3);\n"
         "#3=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));",
         Kind::Angle, 0.0174532925199433},
        {"integer_factor", inch("MEASURE_WITH_UNIT(LENGTH_MEASURE(2),#B)", 3), Kind::Length, 2.0},
        {"foot_of_inches",
         "#1=CONVERSION_BASED_UNIT('FOOT',#5);\n#5=MEASURE_WITH_UNIT(LENGTH_MEASURE(12.),#6);\n"
         "#6=CONVERSION_BASED_UNIT('INCH',#7);\n#7=MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#8);\n"
         "#8=SI_UNIT(.MILLI.,.METRE.);",
         Kind::Length, 12.0 * 25.4},
    };
    expect_scales(std::begin(cases), std::end(cases));
}

TEST(Units, RefusesBrokenConversionFactors) {
    const ErrorCase cases[] = {
        {"factor_is_a_point", inch("CARTESIAN_POINT('',(25.4,0.,0.))", 3), Kind::Length,
         "#1 on line 5: conversion factor is not a measure"},
        {"factor_missing", "#1=CONVERSION_BASED_UNIT('INCH',#9);", Kind::Length,
         "#1 on line 5: conversion factor is not a measure"},
        {"factor_names_missing_unit", inch("MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#77)", 3), Kind::Length,
         "#1 on line 5: conversion factor names #77"},
        {"name_not_text", "#1=CONVERSION_BASED_UNIT(.INCH.,#2);", Kind::Length,
         "#1 on line 5: CONVERSION_BASED_UNIT attribute 0 is not a string"},
        {"factor_not_reference", "#1=CONVERSION_BASED_UNIT('INCH',$);", Kind::Length,
         "#1 on line 5: CONVERSION_BASED_UNIT attribute 1 is not a reference"},
        {"bare_number", inch("MEASURE_WITH_UNIT(25.4,#B)", 3), Kind::Length,
         "#2 on line 6: MEASURE_WITH_UNIT attribute 0 is not a measure"},
        {"unit_not_reference", inch("MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),$)", 3), Kind::Length,
         "#2 on line 6: MEASURE_WITH_UNIT attribute 1 is not a reference"},
        {"base_unit_error", inch("MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#B)", 2), Kind::Length,
         "#2 on line 6: neither an SI nor a conversion-based unit"},
        {"negative", inch("MEASURE_WITH_UNIT(LENGTH_MEASURE(-25.4),#B)", 3), Kind::Length,
         "#1 on line 5: a unit scale of -25.4"},
        {"zero", inch("MEASURE_WITH_UNIT(LENGTH_MEASURE(0.),#B)", 3), Kind::Length, "#1 on line 5: a unit scale of 0"},
        {"overflow",
         "#1=CONVERSION_BASED_UNIT('BIG',#2);\n#2=MEASURE_WITH_UNIT(LENGTH_MEASURE(1E300),#3);\n"
         "#3=SI_UNIT(.EXA.,.METRE.);",
         Kind::Length, "#1 on line 5: a unit scale of inf"},
        {"self_reference", "#1=CONVERSION_BASED_UNIT('LOOP',#2);\n#2=MEASURE_WITH_UNIT(LENGTH_MEASURE(2.),#1);",
         Kind::Length, "#1 on line 5: conversion-based units nest more than 8 deep"},
    };
    expect_errors(std::begin(cases), std::end(cases));
}

// Units #1..#n, each defined as 2 of the next, the last as 2 millimetres.
std::string chain(int n) {
    std::string text;
    for (int k = 1; k <= n; ++k) {
        const std::string unit = std::to_string(k);
        const std::string factor = std::to_string(100 + k);
        // The last unit refers to #99, the millimetre that ends the chain. Factors are numbered
        // from 101, so unit and factor ids stay apart as long as n is below 99.
        const std::string next = k == n ? "99" : std::to_string(k + 1);
        text += "#" + unit + "=CONVERSION_BASED_UNIT('U" + unit + "',#" + factor + ");\n#" + factor +
                "=MEASURE_WITH_UNIT(LENGTH_MEASURE(2.),#" + next + ");\n";
    }
    return text + "#99=SI_UNIT(.MILLI.,.METRE.);";
}

TEST(Units, BoundsTheDepthOfConversionChains) {
    // Eight conversions of 2 each give 2^8 = 256, and the closing SI unit does not count towards
    // the limit. With nine, the error names the unit at which the limit is passed, not #1 where
    // the evaluation began.
    const auto eight = scale_of(chain(8));
    ASSERT_TRUE(eight.has_value()) << eight.error().display();
    EXPECT_EQ(*eight, 256.0);
    const auto nine = scale_of(chain(9));
    ASSERT_FALSE(nine.has_value());
    // Unit #9 is defined on line 5 + 2 * 8.
    EXPECT_EQ(nine.error().display(), "#9 on line 21: conversion-based units nest more than 8 deep");
}

TEST(Units, PrefixFactors) {
    const struct {
        const char* prefix;
        double factor;
    } cases[] = {
        {"EXA", 1e18},  {"PETA", 1e15},  {"TERA", 1e12},   {"GIGA", 1e9},   {"MEGA", 1e6},    {"KILO", 1e3},
        {"HECTO", 100}, {"DECA", 10},    {"DECI", 0.1},    {"CENTI", 0.01}, {"MILLI", 0.001}, {"MICRO", 1e-6},
        {"NANO", 1e-9}, {"PICO", 1e-12}, {"FEMTO", 1e-15}, {"ATTO", 1e-18}, {"milli", 0.001}, {"", 1.0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.prefix);
        EXPECT_EQ(prefix_factor(std::string(row.prefix)), row.factor);
    }
    // No prefix means a factor of 1, but an unknown one gives no factor at all, so that a
    // misspelling cannot pass as a plain unit. The whole word must match: DECAX is not read as
    // DECA.
    EXPECT_EQ(prefix_factor(std::nullopt), 1.0);
    EXPECT_EQ(prefix_factor(std::string("MILI")), std::nullopt);
    EXPECT_EQ(prefix_factor(std::string("DECAX")), std::nullopt);
}

TEST(Units, AssignedListsOnlyReferences) {
    const part21::StepExchange exchange = parsed(
        file_with("#5=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#1,$,#3))"
                  "global_uncertainty_assigned_context(#4));"));
    const auto& records = exchange.instances()[0].instance.records;
    // The $ between the references is skipped without an error. The uncertainty record holds a
    // bare #4 in place of a list and yields nothing, just as an absent record or one without
    // parameters does.
    EXPECT_EQ(assigned(records, "GLOBAL_UNIT_ASSIGNED_CONTEXT"), (std::vector{EntityId{1}, EntityId{3}}));
    EXPECT_TRUE(assigned(records, "GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT").empty());
    EXPECT_TRUE(assigned(records, "REPRESENTATION_CONTEXT").empty());
    EXPECT_TRUE(assigned({part21::Record{"GLOBAL_UNIT_ASSIGNED_CONTEXT", {}}}, "GLOBAL_UNIT_ASSIGNED_CONTEXT").empty());
}

std::string written(const part21::Record& record) {
    // Starts with the keyword because write_params() appends the parenthesized list to what is
    // already there.
    std::string out = record.keyword;
    EXPECT_TRUE(part21::write_params(out, record.params).has_value());
    return out;
}

TEST(Units, WritesUnitAndEntityRecords) {
    // Absent optional members are written as $, which keeps the later attributes at their
    // positions.
    EXPECT_EQ(written(SiUnit{"MILLI", "METRE"}.record()), "SI_UNIT(.MILLI.,.METRE.)");
    EXPECT_EQ(written(SiUnit{std::nullopt, "RADIAN"}.record()), "SI_UNIT($,.RADIAN.)");
    EXPECT_EQ(written(Axis2Placement3d{EntityId{1}, EntityId{2}, EntityId{3}}.record()),
              "AXIS2_PLACEMENT_3D('',#1,#2,#3)");
    EXPECT_EQ(written(Axis2Placement3d{EntityId{1}, std::nullopt, std::nullopt}.record()),
              "AXIS2_PLACEMENT_3D('',#1,$,$)");
    EXPECT_EQ(written(EdgeCurve{EntityId{4}, EntityId{5}, EntityId{6}, true}.record()), "EDGE_CURVE('',#4,#5,#6,.T.)");
    EXPECT_EQ(written(EdgeCurve{EntityId{4}, EntityId{5}, EntityId{6}, false}.record()), "EDGE_CURVE('',#4,#5,#6,.F.)");

    // A written unit reads back as itself.
    const part21::Record record = SiUnit{"MILLI", "METRE"}.record();
    const auto read = SiUnit::read(Attributes(record, Origin{EntityId{1}, 0}));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (SiUnit{"MILLI", "METRE"}));
}

}  // namespace
}  // namespace vorel::exchange::step::schema
