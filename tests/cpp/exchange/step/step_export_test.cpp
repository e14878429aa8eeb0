#include "exchange/step/step_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/step/part21/parser.h"
#include "exchange/step/part21/writer.h"
#include "geometry/dim3/frame.h"
#include "modeling/solids.h"

namespace vorel::exchange::step {
namespace {

using geometry::dim3::Frame;
using part21::EntityId;
using part21::Record;
using part21::StepExchange;
using part21::Value;

const Record& record_of(const StepExchange& exchange, EntityId id) { return exchange.get(id)->instance.records.at(0); }

std::size_t count_keyword(const StepExchange& exchange, const std::string& keyword) {
    std::size_t n = 0;
    for (const auto& instance : exchange.instances()) n += instance.instance.records[0].keyword == keyword ? 1 : 0;
    return n;
}

void expect_earlier_references(const Value& value, EntityId owner) {
    if (const auto* id = value.as_ref()) EXPECT_LT(id->value, owner.value) << owner.display();
    if (const auto* list = value.as_list()) {
        for (const auto& element : *list) expect_earlier_references(element, owner);
    }
}

std::string text_of(const StepExchange& exchange) {
    const auto text = part21::exchange_to_string(exchange);
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

const EntityId* first_ref(const Record& record) {
    for (const auto& value : record.params) {
        if (const auto* id = value.as_ref()) return id;
    }
    return nullptr;
}

TEST(StepExport, ABlockIsOneManifoldSolidAfterTheContext) {
    const auto block = modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value();
    const auto exchange = map_to_exchange(block.model, block.key, StepWriteOptions{});
    ASSERT_TRUE(exchange.has_value()) << exchange.error().display();

    const std::string text = text_of(*exchange);
    EXPECT_TRUE(text.starts_with(
        "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('vorel model'),'2;1');\n"
        "FILE_NAME('vorel','1970-01-01T00:00:00',(''),(''),'vorel 0.0.13','vorel 0.0.13','');\n"
        "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n"
        "#1 = (LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"))
        << text.substr(0, 400);
    const std::vector<std::string> context{"NAMED_UNIT", "NAMED_UNIT", "UNCERTAINTY_MEASURE_WITH_UNIT",
                                           "GEOMETRIC_REPRESENTATION_CONTEXT"};
    for (std::size_t i = 0; i < context.size(); ++i) {
        EXPECT_EQ(exchange->instances()[i + 1].instance.records[0].keyword, context[i]);
    }
    const Record& uncertainty = record_of(*exchange, EntityId{4});
    EXPECT_EQ(*uncertainty.params[0].as_typed(), (Record{"LENGTH_MEASURE", {Value::real(1e-7)}}));
    EXPECT_NE(text.find("#4 = UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-7),#1,"), std::string::npos);

    EXPECT_EQ(count_keyword(*exchange, "ADVANCED_FACE"), 6u);
    EXPECT_EQ(count_keyword(*exchange, "VERTEX_POINT"), 8u);
    EXPECT_EQ(count_keyword(*exchange, "EDGE_CURVE"), 12u);
    EXPECT_EQ(count_keyword(*exchange, "CLOSED_SHELL"), 1u);
    EXPECT_EQ(count_keyword(*exchange, "MANIFOLD_SOLID_BREP"), 1u);
    EXPECT_EQ(count_keyword(*exchange, "ORIENTED_CLOSED_SHELL"), 0u);
    // The shell's first instance is #6: the first face's support point.
    EXPECT_EQ(exchange->instances()[5].instance.records[0].keyword, "CARTESIAN_POINT");
    for (const auto& instance : exchange->instances()) {
        for (const auto& record : instance.instance.records) {
            for (const auto& value : record.params) expect_earlier_references(value, instance.id);
        }
    }

    // The representation's placement stands on the corner point at the
    // origin, written by the shell.
    for (const auto& instance : exchange->instances()) {
        const Record& record = instance.instance.records[0];
        if (record.keyword != "ADVANCED_BREP_SHAPE_REPRESENTATION") continue;
        const EntityId placement = *(*record.params[1].as_list())[0].as_ref();
        const EntityId origin = *first_ref(record_of(*exchange, placement));
        const EntityId brep = *(*record.params[1].as_list())[1].as_ref();
        EXPECT_LT(origin, brep);
        EXPECT_EQ(record_of(*exchange, brep).keyword, "MANIFOLD_SOLID_BREP");
    }

    const auto again = map_to_exchange(block.model, block.key, StepWriteOptions{});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(text_of(*again), text);
    const auto parsed = part21::parse_exchange(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().display();
    EXPECT_EQ(text_of(*parsed), text);
}

TEST(StepExport, OptionsFillTheProductAndTheHeader) {
    const auto sphere = modeling::sphere_at_with(Frame::xyz(), 2.0).value();
    StepWriteOptions options;
    options.name = "";
    options.author = "ann";
    options.organization = "works";
    options.time_stamp = "2026-01-02T03:04:05";
    const auto exchange = map_to_exchange(sphere.model, sphere.key, options);
    ASSERT_TRUE(exchange.has_value()) << exchange.error().display();
    const std::string text = text_of(*exchange);
    EXPECT_NE(text.find("FILE_NAME('','2026-01-02T03:04:05',('ann'),('works'),'vorel 0.0.13','vorel 0.0.13','');"),
              std::string::npos);
    bool found = false;
    for (const auto& instance : exchange->instances()) {
        const Record& record = instance.instance.records[0];
        if (record.keyword != "PRODUCT") continue;
        found = true;
        EXPECT_EQ(*record.params[0].as_text(), "");
        EXPECT_EQ(*record.params[1].as_text(), "");
        EXPECT_EQ(*record.params[2].as_text(), "");
        EXPECT_EQ(record_of(*exchange, *(*record.params[3].as_list())[0].as_ref()).keyword, "PRODUCT_CONTEXT");
    }
    EXPECT_TRUE(found);
}

TEST(StepExport, FailuresReturnTheFirstError) {
    auto block = modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value();
    const vorel::topology::SolidKey stale{block.key.index, block.key.version + 1};
    const auto unregistered = map_to_exchange(block.model, stale, StepWriteOptions{});
    ASSERT_FALSE(unregistered.has_value());
    EXPECT_EQ(unregistered.error().display(),
              "STEP topology: solid " + stale.debug() + " is not registered in this map");

    const geometry::dim3::Curve line = geometry::dim3::Line{{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, 1.0};
    const auto face = (*block.model.faces().begin()).first;
    block.model.edit_faces().get(face)->surface =
        geometry::dim3::RuledSurface{line, geometry::Vector3{0.0, 0.0, 1.0}};
    const auto ruled = map_to_exchange(block.model, block.key, StepWriteOptions{});
    ASSERT_FALSE(ruled.has_value());
    EXPECT_EQ(ruled.error().display(), "STEP geometry: surface kind `Ruled` has no STEP entity in this build");
}

}  // namespace
}  // namespace vorel::exchange::step
