/*
 * Checks that a solid of the model becomes a correct STEP exchange, both as records and as text.
 * map_to_exchange turns one solid, named by its key, into numbered instances;
 * part21::exchange_to_string makes text of them, and step_from_string or part21::parse_exchange
 * takes that text back. The tests look at the instances for counts, order and references, at the
 * text for exact header wording, and at the solid read back for faces and corners.
 */
#include "exchange/step/step_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/solids/face_extrusion.h"
#include "exchange/step/export_records.h"
#include "exchange/step/part21/parser.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_reader.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "modeling/solids.h"

namespace vorel::exchange::step {
namespace {

using geometry::dim3::Frame;
using part21::EntityId;
using part21::Record;
using part21::StepExchange;
using part21::Value;

const Record& record_of(const StepExchange& exchange, EntityId id) { return exchange.get(id)->instance.records.at(0); }

// Counts by the first record alone, so a complex instance counts only under its first keyword: #1
// counts as LENGTH_UNIT and not as NAMED_UNIT or SI_UNIT.
std::size_t count_keyword(const StepExchange& exchange, const std::string& keyword) {
    std::size_t n = 0;
    for (const auto& instance : exchange.instances()) n += instance.instance.records[0].keyword == keyword ? 1 : 0;
    return n;
}

using testing::expect_earlier_references;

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
    EXPECT_TRUE(
        text.starts_with("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('vorel model'),'2;1');\n"
                         "FILE_NAME('vorel','1970-01-01T00:00:00',(''),(''),'vorel 0.0.13','vorel 0.0.13','');\n"
                         "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n"
                         "#1 = (LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"))
        << text.substr(0, 400);
    // Index 0 holds #1, checked in the text above, so these are #2 to #5 and entry i sits at index
    // i + 1. Only first keywords are compared, which is why two of the units show as NAMED_UNIT.
    const std::vector<std::string> context{"NAMED_UNIT", "NAMED_UNIT", "UNCERTAINTY_MEASURE_WITH_UNIT",
                                           "GEOMETRIC_REPRESENTATION_CONTEXT"};
    for (std::size_t i = 0; i < context.size(); ++i) {
        EXPECT_EQ(exchange->instances()[i + 1].instance.records[0].keyword, context[i]);
    }
    const Record& uncertainty = record_of(*exchange, EntityId{4});
    // The measure is a typed value, a keyword around a real, and not a bare number. Its 1e-7 has
    // to come out as 1.E-7 in the text, since a Part 21 real needs its decimal point.
    EXPECT_EQ(*uncertainty.params[0].as_typed(), (Record{"LENGTH_MEASURE", {Value::real(1e-7)}}));
    EXPECT_NE(text.find("#4 = UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-7),#1,"), std::string::npos);

    // A block has 6 faces, 8 corners and 12 edges. Each edge borders two faces, so 24 edge curves
    // would mean that the faces no longer share them.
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
        // The items list holds the placement first and the solid second, and the placement's first
        // direct reference is its location point. A point id below the solid's fits a point that
        // the shell wrote.
        const EntityId placement = *(*record.params[1].as_list())[0].as_ref();
        const EntityId origin = *first_ref(record_of(*exchange, placement));
        const EntityId brep = *(*record.params[1].as_list())[1].as_ref();
        EXPECT_LT(origin, brep);
        EXPECT_EQ(record_of(*exchange, brep).keyword, "MANIFOLD_SOLID_BREP");
    }

    // A second export must give the same text, so neither the clock nor an unstable iteration
    // order may leak into it.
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
    // An empty name is kept and not replaced by the default: it shows as '' in FILE_NAME and in
    // the first three attributes of PRODUCT. With untouched options the block test gets 'vorel'
    // there.
    options.name = "";
    options.author = "ann";
    options.organization = "works";
    options.time_stamp = "2026-01-02T03:04:05";
    const auto exchange = map_to_exchange(sphere.model, sphere.key, options);
    ASSERT_TRUE(exchange.has_value()) << exchange.error().display();
    const std::string text = text_of(*exchange);
    EXPECT_NE(text.find("FILE_NAME('','2026-01-02T03:04:05',('ann'),('works'),'vorel 0.0.13','vorel 0.0.13','');"),
              std::string::npos);
    // Without this flag a file with no PRODUCT would pass, because the checks in the loop would
    // never run.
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

// The vertex locations of the model's one solid, sorted.
std::vector<std::array<double, 3>> corners_of(const model::Model& model, vorel::topology::SolidKey key) {
    std::vector<std::array<double, 3>> out;
    const model::views::Solid solid(model, key, model.solids().get(key)->outer_shell);
    for (const auto& vertex : solid.vertices()) {
        const auto p = model.vertices().get(vertex.key())->point;
        out.push_back({p.x, p.y, p.z});
    }
    // Sorted by x, then y, then z, so that two models compare equal whatever order their vertices
    // are stored in.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(StepExport, PrimitivesReadBackAsOneSolidEach) {
    const struct {
        const char* name;
        model::views::Shape<model::views::SolidTag> solid;
        // Faces expected after the round trip. A cylinder has a side and two disks, while the
        // sphere and the torus are one closed face each.
        std::size_t faces;
    } rows[] = {
        {"block", modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value(), 6},
        {"cylinder", modeling::cylinder_at_with(Frame::xyz(), 2.0, 5.0).value(), 3},
        {"sphere", modeling::sphere_at_with(Frame::xyz(), 3.0).value(), 1},
        {"torus", modeling::torus_at_with(Frame::xyz(), 5.0, 1.0).value(), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto exchange = map_to_exchange(row.solid.model, row.solid.key, StepWriteOptions{});
        ASSERT_TRUE(exchange.has_value()) << exchange.error().display();
        const auto read = step_from_string(text_of(*exchange), true);
        ASSERT_TRUE(read.has_value()) << read.error().display();
        ASSERT_EQ(read->solids.size(), 1u);
        EXPECT_EQ(read->report.lines(), std::vector<std::string>{});
        const auto& back = read->solids[0];
        EXPECT_EQ(model::views::Solid(back.model, back.key, back.model.solids().get(back.key)->outer_shell)
                      .faces()
                      .size(),
                  row.faces);
        // Only the block is compared by its corners. The comparison has no tolerance, so each
        // coordinate must come back from the decimal text as the same double.
        if (std::string(row.name) == "block") {
            const auto written = corners_of(row.solid.model, row.solid.key);
            ASSERT_EQ(written.size(), 8u);
            EXPECT_EQ(corners_of(back.model, back.key), written);
        }
    }
}

// A square prism of side `size` at `corner`, extruded by `height`, in
// `model`.
vorel::topology::SolidKey add_prism(model::Model& model, geometry::Point3 corner, double size, double height) {
    // Runs counterclockwise seen from +z when the size is positive: corner (1, 1, 1) and size 3
    // give (1, 1, 1), (4, 1, 1), (4, 4, 1) and (1, 4, 1). A positive height then sweeps the face
    // along the loop's normal.
    const std::vector<geometry::Point3> corners{corner,
                                                {corner.x + size, corner.y, corner.z},
                                                {corner.x + size, corner.y + size, corner.z},
                                                {corner.x, corner.y + size, corner.z}};
    const auto face = model.run_transaction([&](model::edit::ModelEdit& edit) {
        const auto profile = builders::faces::add_polygon_edit(edit, corners);
        return builders::faces::add_face_edit(edit, *profile);
    });
    return builders::solids::add_extruded_face(model, *face, {0.0, 0.0, height})->solid;
}

TEST(StepExport, VoidsAreOrientedShellsInInnerShellOrder) {
    model::Model model;
    const auto outer = add_prism(model, {0.0, 0.0, 0.0}, 10.0, 10.0);
    // Both prisms lie within the outer cube, which spans 0 to 10, and do not touch: the first
    // spans x from 6 to 8, the second from 1 to 4.
    const auto first = add_prism(model, {6.0, 6.0, 2.0}, 2.0, 2.0);
    const auto second = add_prism(model, {1.0, 1.0, 1.0}, 3.0, 3.0);
    const auto shell_of = [&](vorel::topology::SolidKey key) { return model.solids().get(key)->outer_shell; };
    const std::vector<vorel::topology::Dart> voids{shell_of(first), shell_of(second)};
    // Turns the two prisms into cavities by listing a dart of each one's outer shell in the outer
    // solid. The list order is the opposite of the coordinate order, so a writer that sorted voids
    // by position would fail the checks below.
    model.edit_solids().get(outer)->inner_shells = voids;

    const auto exchange = map_to_exchange(model, outer, StepWriteOptions{});
    ASSERT_TRUE(exchange.has_value()) << exchange.error().display();
    EXPECT_EQ(count_keyword(*exchange, "MANIFOLD_SOLID_BREP"), 0u);
    EXPECT_EQ(count_keyword(*exchange, "CLOSED_SHELL"), 3u);
    EXPECT_EQ(count_keyword(*exchange, "ADVANCED_FACE"), 18u);
    std::vector<EntityId> shells;
    std::vector<EntityId> oriented;
    const Record* brep = nullptr;
    for (const auto& instance : exchange->instances()) {
        const Record& record = instance.instance.records[0];
        if (record.keyword == "CLOSED_SHELL") shells.push_back(instance.id);
        if (record.keyword == "ORIENTED_CLOSED_SHELL") {
            oriented.push_back(instance.id);
            // Attribute 0 is the name, 2 the shell and 3 the flag. T means that the shell's faces
            // are already written the way the void needs them, with no reversal left to the
            // reader.
            EXPECT_EQ(record.params[3].as_enum()->name, "T");
            // Right after its shell's own instances.
            EXPECT_EQ(*record.params[2].as_ref(), shells.back());
            EXPECT_EQ(record.params[2].as_ref()->value + 1, instance.id.value);
        }
        if (record.keyword == "BREP_WITH_VOIDS") brep = &record;
    }
    ASSERT_NE(brep, nullptr);
    ASSERT_EQ(shells.size(), 3u);
    // Attribute 1 is the outer shell and 2 the list of voids, which must name the oriented shells
    // and not the CLOSED_SHELL instances under them.
    EXPECT_EQ(*brep->params[1].as_ref(), shells[0]);
    const auto& listed = *brep->params[2].as_list();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(*listed[0].as_ref(), oriented.at(0));
    EXPECT_EQ(*listed[1].as_ref(), oriented.at(1));
    // Each void's corner point is written between the shell before it and
    // its own CLOSED_SHELL: (6, 6, 2) first, (1, 1, 1) second.
    const auto point_named = [&](double x, double y, double z) {
        const Record point{"CARTESIAN_POINT",
                           {Value::text(""), Value::list({Value::real(x), Value::real(y), Value::real(z)})}};
        for (const auto& instance : exchange->instances()) {
            if (instance.instance.records[0] == point) return instance.id;
        }
        ADD_FAILURE() << "no point";
        return EntityId{};
    };
    EXPECT_LT(shells[0], point_named(6.0, 6.0, 2.0));
    EXPECT_LT(point_named(6.0, 6.0, 2.0), shells[1]);
    EXPECT_LT(shells[1], point_named(1.0, 1.0, 1.0));
    EXPECT_LT(point_named(1.0, 1.0, 1.0), shells[2]);
}

TEST(StepExport, FailuresReturnTheFirstError) {
    auto block = modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value();
    // The same slot with the next version: a block key of 0v1 would give 0v2. The index alone
    // would find the block, so the refusal shows that the version counts in the lookup.
    const vorel::topology::SolidKey stale{block.key.index, block.key.version + 1};
    const auto unregistered = map_to_exchange(block.model, stale, StepWriteOptions{});
    ASSERT_FALSE(unregistered.has_value());
    EXPECT_EQ(unregistered.error().display(),
              "STEP topology: solid " + stale.debug() + " is not registered in this map");

    const geometry::dim3::Curve line = geometry::dim3::Line{{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, 1.0};
    // One face is enough: a single surface without a STEP entity refuses the whole solid, though
    // the other five faces could be written.
    const auto face = (*block.model.faces().begin()).first;
    block.model.edit_faces().get(face)->surface = geometry::dim3::RuledSurface{line, geometry::Vector3{0.0, 0.0, 1.0}};
    const auto ruled = map_to_exchange(block.model, block.key, StepWriteOptions{});
    ASSERT_FALSE(ruled.has_value());
    EXPECT_EQ(ruled.error().display(), "STEP geometry: surface kind `Ruled` has no STEP entity in this build");
}

}  // namespace
}  // namespace vorel::exchange::step
