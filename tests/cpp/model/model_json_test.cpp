/*
 * Checks the JSON form of a Model from both sides. Some cases build a model through its edit
 * accessors, write it with serialize_model, read it with deserialize_model and compare state and
 * text. The others hand-write one or two members, let document() fill in the rest over a single
 * triangle, and compare the reader's exact failure text. The checks have an order the cases depend
 * on: the text is parsed first, then dart numbers are checked against the map, then embedding
 * owners, and last the walks over faces and shells. A face that should read needs edge records
 * under its boundary darts, which triangle_edges supplies.
 */
#include "model/model_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "model/edit/model_edit.h"
#include "model/model_fixtures.h"

namespace vorel::model {
namespace {

using geometry::dim2::Line2;
using topology::FaceAttr;
using topology::FaceKey;
using topology::LoopDefinition;
using topology::ProfileAttr;
using topology::SheetAttr;
using topology::SolidAttr;
using topology::VertexAttr;
using topology::VertexKey;
using topology::embedding::EntityOwner;

// Each record list holds one vacant slot at version 0: index 0 is reserved, so the first real
// record lands at index 1. The text is compared byte for byte, so member order and the absence of
// blanks are part of what is tested.
constexpr std::string_view empty_document =
    R"({"topology":{"alphas":[[],[],[],[]],"free_slots":[]},"vertices":[{"value":null,"version":0}],)"
    R"("edges":[{"value":null,"version":0}],"profiles":[{"value":null,"version":0}],)"
    R"("faces":[{"value":null,"version":0}],"sheets":[{"value":null,"version":0}],)"
    R"("solids":[{"value":null,"version":0}],"embedding":{"cells":[{},{},{},{}]},"revision":0})";

// Must match the order in which the writer emits members. document() lays its text out by this
// list, and the reordering test finds the end of one value by searching for the name that follows
// it here.
constexpr std::string_view member_order[] = {"topology", "vertices", "edges",     "profiles", "faces",
                                             "sheets",   "solids",   "embedding", "revision"};

// A document over one triangle (darts 0 to 5) with nothing registered, its
// members replaced by `overrides`, written in the usual order.
std::string document(const std::map<std::string, std::string>& overrides = {}) {
    // alpha_0 pairs 0-1, 2-3 and 4-5, and alpha_1 pairs 0-5, 1-2 and 3-4, which closes the walk 0
    // 1 2 3 4 5. The last two involutions map each dart to itself. So the edge cells are {0,1},
    // {2,3}, {4,5} and the vertex cells {0,5}, {1,2}, {3,4}; expected errors below rely on these
    // pairs and on the count of 6 darts.
    const std::map<std::string, std::string> defaults{
        {"topology", R"({"alphas":[[1,0,3,2,5,4],[5,2,1,4,3,0],[0,1,2,3,4,5],[0,1,2,3,4,5]],"free_slots":[]})"},
        {"embedding", R"({"cells":[{},{},{},{}]})"},
        {"revision", "0"},
    };
    std::string text = "{";
    // Lookup goes by the names in member_order, so an override under another name adds nothing to
    // the text.
    for (std::string_view name : member_order) {
        const std::string key(name);
        std::string value = R"([{"value":null,"version":0}])";
        // An override wins over a default, and a name with neither keeps the list with just the
        // reserved slot. That way a test spells out only the members it is about.
        if (const auto found = overrides.find(key); found != overrides.end()) {
            value = found->second;
        } else if (const auto fallback = defaults.find(key); fallback != defaults.end()) {
            value = fallback->second;
        }
        // The text starts as a lone brace, so a size above 1 means a member is already there and
        // needs a comma before the next.
        if (text.size() > 1) text += ",";
        text += "\"" + key + "\":" + value;
    }
    return text + "}";
}

// The edge records of the triangle of `document`, on darts 0, 2 and 4.
const std::string triangle_edges = [] {
    // The reserved slot comes first, so the three edges get indices 1 to 3, each at version 1, the
    // odd number an occupied slot must have.
    std::string slots = R"([{"value":null,"version":0})";
    // One dart from each alpha_0 pair, so each of the triangle's edge cells has exactly one
    // record.
    for (int dart : {0, 2, 4}) {
        slots +=
            R"(,{"value":{"dart":)" + std::to_string(dart) +
            R"(,"curve":{"Circle":{"plane":{"frame":[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]},"radius":1}}},"version":1})";
    }
    return slots + "]";
}();

// The reader's text of the failure, without its position, or "" when it reads.
std::string read_error(std::string_view text) {
    // Compares text rather than display(), which appends the line and column to parse errors. An
    // empty result means success, so a table row with an empty error expects the document to read.
    const auto model = deserialize_model(text);
    return model ? std::string() : model.error().text;
}

// Records read from JSON have their datum unset, so the fixtures leave it unset.
VertexAttr vertex_at(std::size_t dart, double x = 0.0) { return {Dart{dart}, {x, 1.0, 0.0}, std::nullopt}; }

// One triangle with every kind of record, a vacated vertex slot, the
// vertex cell {1, 2} owned by the face as a cut vertex, and revision 7.
Model triangle_model() {
    // The insertion order below fixes the keys that the tests name literally: vertices in slots 1
    // to 3, the face at index 1.
    Model model = fixtures::model_of(topology::fixtures::triangle());
    (void)model.edit_vertices().insert(vertex_at(0));
    // Goes into slot 2 at version 1 and is removed only after the third vertex is in; removed
    // earlier, its slot would be reused and no vacancy would remain. The removal leaves slot 2 at
    // version 2 and frees the vertex cell {1, 2}, which the face claims below.
    const VertexKey dropped = model.edit_vertices().insert(vertex_at(1, 2.0));
    (void)model.edit_vertices().insert(vertex_at(3, 3.0));
    (void)model.edit_vertices().remove(dropped);
    // One dart per edge cell, as in triangle_edges.
    for (std::size_t dart : {0, 2, 4}) {
        (void)model.edit_edges().insert({Dart{dart}, geometry::dim3::Circle{fixtures::xy_plane(), 1.0}, {}});
    }
    (void)model.edit_profiles().insert(ProfileAttr{Dart{0}, {}});
    // A single pcurve at dart 0; the pcurve order test adds the other five darts to this same
    // face.
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, geometry::dim2::TrimmedCurve2{Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}});
    const FaceKey face = model.edit_faces().insert(
        FaceAttr::with_loops(fixtures::xy_plane(), {LoopDefinition::outer(Dart{0})}, std::move(pcurves)));
    (void)model.edit_sheets().insert(SheetAttr{Dart{0}, {}});
    (void)model.edit_solids().insert(SolidAttr{{}, Dart{0}, std::vector<Dart>{}});
    // Stored under dart 2 alone. The round trip test asks for the owner of dart 1, so it passes
    // only if the lookup covers the whole cell and not just the stored key.
    model.edit_embedding().cells[0].emplace(Dart{2}, EntityOwner::face(face));
    // A value other than the default 0, so a reader that dropped the revision would be noticed.
    model.set_revision(7);
    return model;
}

// Compares slots() and not just the live records, so vacant slots and their versions have to match
// as well. Expectations do not stop at the first mismatch, so one run lists each member that
// differs.
void expect_same_state(const Model& read, const Model& written) {
    EXPECT_EQ(read.topology(), written.topology());
    EXPECT_EQ(read.vertices().slots(), written.vertices().slots());
    EXPECT_EQ(read.edges().slots(), written.edges().slots());
    EXPECT_EQ(read.profiles().slots(), written.profiles().slots());
    EXPECT_EQ(read.faces().slots(), written.faces().slots());
    EXPECT_EQ(read.sheets().slots(), written.sheets().slots());
    EXPECT_EQ(read.solids().slots(), written.solids().slots());
    EXPECT_EQ(read.embedding(), written.embedding());
    EXPECT_EQ(read.revision(), written.revision());
}

TEST(ModelJson, WritesTheEmptyModelAndReadsItBackToTheSameText) {
    // A default model has no darts, so the four involution arrays and the four embedding maps are
    // all empty.
    const auto text = serialize_model(Model{});
    // The assertion must come before the dereference below, since an expected holding an error has
    // no value to look at; the same pattern recurs throughout.
    ASSERT_TRUE(text.has_value()) << text.error().display();
    EXPECT_EQ(*text, empty_document);
    const auto back = deserialize_model(*text);
    ASSERT_TRUE(back.has_value()) << back.error().display();
    // Writing the read model again catches state that reading adds or loses but that still parses.
    EXPECT_EQ(serialize_model(*back).value(), empty_document);
}

TEST(ModelJson, RoundTripsEveryKindOfRecordAndLeavesNothingDerived) {
    Model model = triangle_model();
    (void)model.derived_indexes();
    // Written after derived_indexes() was called on the source, so the text is taken from a model
    // that has been asked for its derived data.
    const std::string text = serialize_model(model).value();
    // The written form is compact, with no blank or line break at all.
    EXPECT_EQ(text.find_first_of(" \n\t\r"), std::string::npos);
    EXPECT_NE(text.find(R"("vertices":[{"value":null,"version":0},{"value":{"dart":0,)"), std::string::npos);
    // The dropped vertex: version 1 when inserted, 2 once removed. Vacant slots are written out
    // with their version, otherwise keys would shift and old keys could match new records.
    EXPECT_NE(text.find(R"({"value":null,"version":2})"), std::string::npos);
    // The pattern runs to the closing brace of the document, so it also fixes that the embedding
    // and the revision come last.
    EXPECT_NE(text.find(R"("embedding":{"cells":[{"2":{"Face":{"idx":1,"version":1}}},{},{},{}]},"revision":7})"),
              std::string::npos);

    auto back = deserialize_model(text);
    ASSERT_TRUE(back.has_value()) << back.error().display();
    expect_same_state(*back, model);
    // The three flags are read before embedding_index() is called further down, because asking for
    // the index could itself create what they say is absent.
    EXPECT_FALSE(back->has_derived_indexes());
    EXPECT_FALSE(back->has_embedding_index());
    EXPECT_FALSE(back->has_active_transaction());
    EXPECT_EQ(serialize_model(*back).value(), text);
    // Dart 1 is not a key in the text. It shares the vertex cell {1, 2} with the stored dart 2
    // through alpha_1, so the index has to spread the claim over the cell.
    EXPECT_EQ(back->embedding_index().owner(topology::Dim::Zero, Dart{1}), EntityOwner::face(FaceKey{1, 1}));
    // The vacated slot stays dead and is the next one reused.
    EXPECT_FALSE(back->vertices().contains(VertexKey{2, 1}));
    // Slot 2 was read as vacant at version 2, so its next occupant gets version 3. The old key, at
    // version 1, therefore still matches nothing.
    EXPECT_EQ(back->edit_vertices().insert(vertex_at(5)), (VertexKey{2, 3}));
    fixtures::expect_valid_with_cells(back->topology(), {3, 3, 1, 1});
}

// JSON has no notation for infinity, so writing reports an error instead of producing text that
// could not be read back. The message names slot 1, since slot 0 is the reserved one.
TEST(ModelJson, RefusesToWriteAModelWithANonFinitePoint) {
    Model model = fixtures::model_of(topology::fixtures::triangle());
    (void)model.edit_vertices().insert(
        VertexAttr{Dart{0}, {std::numeric_limits<double>::infinity(), 0.0, 0.0}, std::monostate{}});
    const auto text = serialize_model(model);
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().display(), "vertices[1]: cannot write the non-finite number inf in a 3D point as JSON");
}

// Builds two variants out of the written text: an object with its members reversed plus an unknown
// one, and a plain array that holds the nine values in member_order without names.
TEST(ModelJson, ReadsMembersInAnyOrderWithExtrasAndBlanksAndTheArrayForm) {
    const Model model = triangle_model();
    const std::string text = serialize_model(model).value();
    // Reverse the members by reading them out of the written text.
    std::string reversed = "{\n  \"extra\": [1, {\"a\": null}],\n";
    // In the array form the position alone tells the members apart, so the values have to be
    // appended in member_order.
    std::string array_form = "[";
    for (std::size_t i = 0; i < std::size(member_order); ++i) {
        const std::string name = "\"" + std::string(member_order[i]) + "\":";
        // The value begins right after its quoted name and colon. It ends at the comma before the
        // next name or, for the last member, before the closing brace of the document.
        const std::size_t start = text.find(name) + name.size();
        const std::size_t end = i + 1 < std::size(member_order)
                                    ? text.find(",\"" + std::string(member_order[i + 1]) + "\":")
                                    : text.size() - 1;
        const std::string value = text.substr(start, end - start);
        // Inserting just after the first line break puts each member above the ones added before
        // it. The result runs from revision down to topology, with the unknown member at the
        // bottom.
        reversed.insert(reversed.find('\n') + 1, "  " + name + " " + value + ",\n");
        array_form += (i > 0 ? "," : "") + value;
    }
    // The unknown member ends up last, and its trailing comma is the last comma in the text. It
    // has to go, since JSON allows none before a closing brace.
    reversed.erase(reversed.rfind(','), 1);
    reversed += "}\n";
    array_form += "]";
    for (const std::string& variant : {reversed, array_form}) {
        // Forty characters are enough to tell the two variants apart without printing a whole
        // document on failure.
        SCOPED_TRACE(variant.substr(0, 40));
        const auto back = deserialize_model(variant);
        ASSERT_TRUE(back.has_value()) << back.error().display();
        expect_same_state(*back, model);
    }
    // The last element is the plain number 7, which contains no comma, so cutting at the last
    // comma removes exactly the revision and leaves eight elements.
    const std::string eight = array_form.substr(0, array_form.rfind(',')) + "]";
    EXPECT_EQ(read_error(eight), "invalid length 8, expected struct Model with 9 elements");
    // A tenth element is not reported as a wrong length: after nine values the reader expects the
    // closing bracket, and anything else counts as trailing characters.
    EXPECT_EQ(read_error(array_form.substr(0, array_form.size() - 1) + ",1]"), "trailing characters");
}

TEST(ModelJson, ReportsMissingAndDuplicateMembersWithTheirPosition) {
    const std::string text = document();
    // The revision is the last member, so cutting from its comma and closing the brace again gives
    // a document that lacks only that member.
    const std::string without_revision = text.substr(0, text.rfind(",\"revision\"")) + "}";
    const auto model = deserialize_model(without_revision);
    ASSERT_FALSE(model.has_value());
    // A missing field shows only at the closing brace. The text is a single line, so the column of
    // that brace equals the length of the text.
    EXPECT_EQ(model.error().display(),
              "missing field `revision` at line 1 column " + std::to_string(without_revision.size()));

    // Two members are now missing, vertices and revision. The one that comes first in member order
    // is named.
    std::string without_vertices = without_revision;
    without_vertices.erase(without_vertices.find("\"vertices\""),
                           std::string(R"("vertices":[{"value":null,"version":0}],)").size());
    EXPECT_EQ(read_error(without_vertices), "missing field `vertices`");
    // The empty topology fails on its own missing member before the reader gets to the second key,
    // so the duplicate is not what is reported.
    EXPECT_EQ(read_error("{\"topology\":{},\"topology\":1}"), "missing field `alphas`");
    // With a complete first topology, the repeated key itself is the error. The number 1 behind
    // it, which has the wrong type, is not complained about.
    EXPECT_EQ(read_error(R"({"topology":{"alphas":[[],[],[],[]],"free_slots":[]},"topology":1})"),
              "duplicate field `topology`");
    EXPECT_EQ(read_error(""), "end of input while parsing a value");
    EXPECT_EQ(read_error(std::string(empty_document) + " {}"), "trailing characters");
}

TEST(ModelJson, ChecksSlotOccupationAgainstTheVersionParity) {
    // A complete vertex record on dart 0, which exists in the default triangle, so the slot around
    // it is the only thing that can be wrong.
    const std::string vertex = R"({"dart":0,"point":[0.0,0.0,0.0],"data":null})";
    struct Row {
        const char* name;
        std::string slots;
        std::string error;
    };
    // An even version means vacant and an odd one occupied, and the value must agree. A slot
    // without a value counts as null. In the array form the value comes before the version. The
    // limit row uses 4294967296, which is one more than the largest 32-bit value.
    const Row rows[] = {
        {"version only is vacant", R"([{"version":0},{"version":4}])", ""},
        {"vacant with odd version", R"([{"version":0},{"value":null,"version":3}])", "inconsistent occupation in Slot"},
        {"record with even version", R"([{"version":0},{"value":)" + vertex + R"(,"version":2}])",
         "inconsistent occupation in Slot"},
        {"empty list", "[]", "first slot not empty"},
        {"occupied first slot", R"([{"value":)" + vertex + R"(,"version":1}])", "first slot not empty"},
        {"first slot even version", R"([{"value":null,"version":6}])", ""},
        {"array entry", R"([[null,0],[)" + vertex + ",1]]", ""},
        {"not a list", "{}", "invalid type: map, expected a sequence"},
        {"version beyond 32 bits", R"([{"version":4294967296}])", "invalid value: integer `4294967296`, expected u32"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read_error(document({{"vertices", row.slots}})), row.error);
    }
    // The reserved slot may carry an even version other than 0, but it is normalised: 6 is read as
    // 0.
    const auto read = deserialize_model(document({{"vertices", R"([{"value":null,"version":6}])"}}));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->vertices().slots().front().version, 0u);
}

TEST(ModelJson, RebuildsTheFreeSlotsSoThatTheHighestVacantSlotIsReusedFirst) {
    // The JSON text has no free list for records, so the reader has to derive one from the vacant
    // slots; this test fixes the order it does so in.
    std::string slots = R"([{"value":null,"version":0})";
    for (int index = 1; index <= 6; ++index) {
        // Slots 2 and 5 are vacant at version 2 and the other four hold a vertex at version 1,
        // which gives the size of 4 checked below.
        const bool vacant = index == 2 || index == 5;
        slots += vacant ? R"(,{"value":null,"version":2})" : R"(,{"value":{"dart":0,"point":[0,0,0]},"version":1})";
    }
    slots += "]";
    auto model = deserialize_model(document({{"vertices", slots}}));
    ASSERT_TRUE(model.has_value()) << model.error().display();
    EXPECT_EQ(model->vertices().size(), 4u);
    // Slot 5 comes back first, then slot 2, each moving from version 2 to 3. With no vacancy left,
    // the third insert appends slot 7 at version 1. Key values handed out after reading depend on
    // this order.
    EXPECT_EQ(model->edit_vertices().insert(vertex_at(0)), (VertexKey{5, 3}));
    EXPECT_EQ(model->edit_vertices().insert(vertex_at(0)), (VertexKey{2, 3}));
    EXPECT_EQ(model->edit_vertices().insert(vertex_at(0)), (VertexKey{7, 1}));
}

TEST(ModelJson, RefusesAnEdgeCurveWithTooFewPointsForItsDegree) {
    // The knot count matches, so only the degree tells that the curve has no
    // span to evaluate; the shortest valid line reads.
    auto edges = [](const std::string& points, const std::string& knots) {
        // The knot count has to be points plus degree plus 1: 3 knots for one point of degree 1,
        // and 4 for two points. Both documents below satisfy it.
        return R"([{"value":null,"version":0},{"value":{"dart":0,"curve":{"Nurbs":{"degree":1,"control_points":)" +
               points + R"(,"knots":)" + knots + R"(}},"data":null},"version":1}])";
    };
    EXPECT_EQ(read_error(document({{"edges", edges("[[0,0,0,1]]", "[0,0,1]")}})),
              "degree 1 needs at least 1 + 1 control points, got 1");
    const auto model = deserialize_model(document({{"edges", edges("[[0,0,0,1],[2,0,0,1]]", "[0,0,1,1]")}}));
    ASSERT_TRUE(model.has_value()) << model.error().display();
    // The document registers no vertex, and the expected point is the first control point of the
    // line, so this shows that the curve can be evaluated.
    EXPECT_EQ(model->point_at_dart(Dart{0}), (geometry::Point3{0, 0, 0}));
}

TEST(ModelJson, ReadsEmbeddingKeysWithOddVersionsAndLaterDuplicatesWinning) {
    const std::string face = R"({"surface":{"Plane":{"frame":[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]}},)"
                             R"("boundary":{"Loops":[{"Outer":{"seed":0}}]},"pcurves":{}})";
    // Slots 1 and 2 are vacant at version 2 and slot 3 holds the face at version 3, so index 3 is
    // the only live face key in this test.
    const std::string faces = R"([{"version":0},{"version":2},{"version":2},{"value":)" + face + R"(,"version":3}])";
    // Dart key 1 appears twice. The first entry names the vacant slot 1 and would be refused on
    // its own, but the later entry replaces it before owners are checked.
    auto model = deserialize_model(document(
        {{"faces", faces},
         {"edges", triangle_edges},
         {"embedding",
          R"({"cells":[{"1":{"Face":{"idx":1,"version":1}},"1":{"Face":{"idx":3,"version":2}}},{},{},{}]})"}}));
    ASSERT_TRUE(model.has_value()) << model.error().display();
    ASSERT_EQ(model->embedding().cells[0].size(), 1u);
    // The text says version 2, yet the key read is version 3: an even version in a key is raised
    // to the next odd one.
    EXPECT_EQ(model->embedding().cells[0].at(Dart{1}), EntityOwner::face(FaceKey{3, 3}));

    struct Row {
        const char* name;
        std::string embedding;
        std::string error;
    };
    // The same raising shows in the dead key row, where version 2 is reported as 1v3. The index
    // 4294967295, the largest 32-bit value, is the null key whatever its version. Darts run from 0
    // to 5, so key 6 is the first one out of range.
    const Row rows[] = {
        {"three maps", R"({"cells":[{},{},{}]})", "invalid length 3, expected an array of length 4"},
        {"cells not an array", R"({"cells":{}})", "invalid type: map, expected an array of length 4"},
        {"map not an object", R"({"cells":[[],{},{},{}]})", "invalid type: sequence, expected a map"},
        {"letter key", R"({"cells":[{"a":{"Face":{"idx":3,"version":3}}},{},{},{}]})",
         "invalid value: expected key to be a number in quotes"},
        {"blank before the digits", R"({"cells":[{" 1":{"Face":{"idx":3,"version":3}}},{},{},{}]})",
         "invalid value: expected key to be a number in quotes"},
        {"shell owner", R"({"cells":[{"1":{"Shell":{"idx":3,"version":3}}},{},{},{}]})",
         "unknown variant `Shell`, expected one of `Vertex`, `Edge`, `Face`, `Solid`"},
        {"bare owner kind", R"({"cells":[{"1":"Face"},{},{},{}]})",
         "invalid type: string \"Face\", expected enum EntityOwner"},
        {"dead key", R"({"cells":[{},{"5":{"Face":{"idx":1,"version":2}}},{},{}]})",
         "embedding owner Face(FaceKey(1v3)) is not in the model"},
        {"null index", R"({"cells":[{},{"5":{"Face":{"idx":4294967295,"version":8}}},{},{}]})",
         "embedding owner Face(FaceKey(null)) is not in the model"},
        {"dart beyond the map", R"({"cells":[{},{"6":{"Face":{"idx":3,"version":3}}},{},{}]})",
         "invalid dart 6; map contains 6 darts"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Faces and edges are the same valid ones in each row, so the embedding alone decides the
        // outcome.
        EXPECT_EQ(read_error(document({{"faces", faces}, {"edges", triangle_edges}, {"embedding", row.embedding}})),
                  row.error);
    }
}

TEST(ModelJson, RejectsMapsAndDartsThatWouldIndexPastTheModel) {
    // The largest 64-bit number still parses as an index and has to be caught by the bounds check.
    // Adding 1 to it wraps to 0, so a check written as dart + 1 <= count would let it pass. The
    // last row is one larger and already fails as a number.
    const std::string huge = std::to_string(std::numeric_limits<std::uint64_t>::max());
    struct Row {
        const char* name;
        std::map<std::string, std::string> members;
        std::string error;
    };
    // Rows that replace the topology leave the record lists empty, so the map alone is at fault.
    // In the row that is no involution, alpha_0 takes 0 to 1 and 1 to 1, so applying it twice does
    // not return to 0. The loop seed and inner shell rows supply neither edges nor sheets, yet the
    // dart number is reported: bounds are checked before the walks.
    const Row rows[] = {
        {"three involutions",
         {{"topology", R"({"alphas":[[],[],[]],"free_slots":[]})"}},
         "invalid length 3, expected an array of length 4"},
        {"unequal lengths",
         {{"topology", R"({"alphas":[[0,1],[0],[0,1],[0,1]],"free_slots":[]})"}},
         "involution arrays differ in length"},
        {"image beyond the map",
         {{"topology", R"({"alphas":[[0,)" + huge + R"(],[0,1],[0,1],[0,1]],"free_slots":[]})"}},
         "invalid generalized map: AlphaOutOfBounds { dim: 0, dart: Dart(1), linked: Dart(" + huge + ") }"},
        {"image beyond a short map",
         {{"topology", R"({"alphas":[[7],[0],[0],[0]],"free_slots":[]})"}},
         "invalid generalized map: AlphaOutOfBounds { dim: 0, dart: Dart(0), linked: Dart(7) }"},
        {"not an involution",
         {{"topology", R"({"alphas":[[1,1],[0,1],[0,1],[0,1]],"free_slots":[]})"}},
         "invalid generalized map: " +
             topology::GMapValidationError::not_involution(0, Dart{0}, Dart{1}, Dart{1}).debug()},
        {"free slot beyond the map",
         {{"topology", R"({"alphas":[[0],[0],[0],[0]],"free_slots":[1]})"}},
         "invalid dart 1; map contains 1 darts"},
        {"free slot in use",
         {{"topology", R"({"alphas":[[1,0],[0,1],[0,1],[0,1]],"free_slots":[0]})"}},
         "free slot 0 is not an isolated dart"},
        {"free slot twice",
         {{"topology", R"({"alphas":[[0,1,2],[0,1,2],[0,1,2],[0,1,2]],"free_slots":[2,0,2]})"}},
         "free slot 2 is listed twice"},
        {"vertex dart beyond the map",
         {{"vertices", R"([{"version":0},{"value":{"dart":)" + huge + R"(,"point":[0,0,0]},"version":1}])"}},
         "invalid dart " + huge + "; map contains 6 darts"},
        {"vertex dart beyond a map of five",
         {{"topology", R"({"alphas":[[0,1,2,3,4],[0,1,2,3,4],[0,1,2,3,4],[0,1,2,3,4]],"free_slots":[]})"},
          {"vertices", R"([{"version":0},{"value":{"dart":7,"point":[0,0,0]},"version":1}])"}},
         "invalid dart 7; map contains 5 darts"},
        {"loop seed beyond the map",
         {{"faces", R"([{"version":0},{"value":{"surface":{"Plane":{"frame":[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]}},)"
                    R"("boundary":{"Loops":[{"Inner":{"seed":9}}]},"pcurves":{}},"version":1}])"}},
         "invalid dart 9; map contains 6 darts"},
        {"inner shell beyond the map",
         {{"solids", R"([{"version":0},{"value":{"outer_shell":0,"inner_shells":[1,6]},"version":1}])"}},
         "invalid dart 6; map contains 6 darts"},
        {"negative image",
         {{"topology", R"({"alphas":[[-1],[0],[0],[0]],"free_slots":[]})"}},
         "invalid value: integer `-1`, expected usize"},
        {"dart beyond 64 bits",
         {{"topology", R"({"alphas":[[18446744073709551616],[0],[0],[0]],"free_slots":[]})"}},
         "invalid value: integer `18446744073709551616`, expected usize"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Unlisted members come from the default triangle, hence the 6 darts in several messages.
        EXPECT_EQ(read_error(document(row.members)), row.error);
    }
}

TEST(ModelJson, RejectsAnEmbeddingWhoseIndexCouldNotBeBuilt) {
    const std::string edge =
        R"({"dart":4,"curve":{"Circle":{"plane":{"frame":[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]},"radius":1}}})";
    const std::string face = R"({"surface":{"Plane":{"frame":[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]}},)"
                             R"("boundary":{"Loops":[{"Outer":{"seed":0}}]},"pcurves":{}})";
    // Only one edge is registered, so the face's boundary walk would fail too. The claim is
    // reported instead, which fixes that the embedding is checked before the walks.
    const std::string edges = R"([{"version":0},{"value":)" + edge + R"(,"version":1}])";
    const std::string faces = R"([{"version":0},{"value":)" + face + R"(,"version":1}])";
    // The face claims the edge cell {4, 5}, which the registered edge holds.
    EXPECT_EQ(read_error(document({{"edges", edges},
                                   {"faces", faces},
                                   {"embedding", R"({"cells":[{},{"5":{"Face":{"idx":1,"version":1}}},{},{}]})"}})),
              "invalid embedding: Face(FaceKey(1v1)) claims the 1-cell of Dart(5), which Edge(EdgeKey(1v1)) already "
              "holds");
    // A vertex cannot own an edge cell.
    const std::string vertices = R"([{"version":0},{"value":{"dart":0,"point":[0,0,0]},"version":1}])";
    // The edge cell {2, 3} has no other holder here, so the only rule broken is that the owner's
    // dimension must be higher than the cell's.
    EXPECT_EQ(read_error(document({{"vertices", vertices},
                                   {"embedding", R"({"cells":[{},{"2":{"Vertex":{"idx":1,"version":1}}},{},{}]})"}})),
              "invalid embedding: Vertex(VertexKey(1v1)) cannot own the 1-cell of Dart(2): an owner must lie above "
              "the cells it owns");
}

TEST(ModelJson, RefusesWithoutAPositionWhatTheViewsCouldNotWalk) {
    const std::string plane = R"({"Plane":{"frame":[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]}})";
    const std::string triangle_face = R"([{"version":0},{"value":{"surface":)" + plane +
                                      R"(,"boundary":{"Loops":[{"Outer":{"seed":0}}]},"pcurves":{}},"version":1}])";
    struct Row {
        const char* name;
        std::map<std::string, std::string> members;
        std::string error;
    };
    // All darts here are within the map, so these documents pass the bounds checks and fail on the
    // assembled model. In the last row darts 0 and 1 are linked and 2 is isolated: the sheet
    // rooted at 0 covers the outer shell, but not the inner shell at dart 2.
    const Row rows[] = {
        {"empty loop list",
         {{"faces", R"([{"version":0},{"value":{"surface":)" + plane +
                        R"(,"boundary":{"Loops":[]},"pcurves":{}},"version":1}])"}},
         "face FaceKey(1v1) has an empty loop list"},
        {"face without edge records",
         {{"faces", triangle_face}},
         "a face's boundary dart names the edge it runs along"},
        {"solid shell on no sheet",
         {{"solids", R"([{"version":0},{"value":{"outer_shell":0,"inner_shells":null},"version":1}])"}},
         "solid outer shell must have a sheet"},
        {"inner shell on no sheet",
         {{"topology", R"({"alphas":[[1,0,2],[0,1,2],[0,1,2],[0,1,2]],"free_slots":[]})"},
          {"sheets", R"([{"version":0},{"value":{"root":0},"version":1}])"},
          {"solids", R"([{"version":0},{"value":{"outer_shell":0,"inner_shells":[2]},"version":1}])"}},
         "solid inner shell must have a sheet"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto model = deserialize_model(document(row.members));
        ASSERT_FALSE(model.has_value());
        // Compares the full display(), so a line and column appended to one of these messages
        // would fail the test.
        EXPECT_EQ(model.error().display(), row.error);
    }
    // The same face with its edges reads, and its walks leave nothing derived behind.
    const auto model = deserialize_model(document({{"faces", triangle_face}, {"edges", triangle_edges}}));
    ASSERT_TRUE(model.has_value()) << model.error().display();
    EXPECT_FALSE(model->has_derived_indexes());
    EXPECT_FALSE(model->has_embedding_index());
    // Errors of the text itself keep their position.
    EXPECT_EQ(deserialize_model("[").error().display(), read_error("[") + " at line 1 column 1");
}

TEST(ModelJson, WritesPcurvesInDartOrder) {
    Model model = triangle_model();
    // The face holds a pcurve at dart 0; the others go in out of order.
    topology::FaceAttr& face = (*model.edit_faces().begin()).second;
    // Together with dart 0 from the fixture this gives all six darts a pcurve, inserted in an
    // order that is neither ascending nor descending.
    for (std::size_t dart : {5, 3, 1, 4, 2}) {
        face.pcurves.emplace(Dart{dart}, geometry::dim2::TrimmedCurve2{Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}});
    }
    const std::string text = serialize_model(model).value();
    std::size_t last = 0;
    for (std::size_t dart = 0; dart <= 5; ++dart) {
        SCOPED_TRACE(dart);
        // The quoted number followed by a curve matches pcurve entries only. The embedding also
        // has a key 2, but an owner follows it.
        const std::size_t at = text.find("\"" + std::to_string(dart) + "\":{\"curve\"");
        ASSERT_NE(at, std::string::npos);
        // Strictly increasing positions mean ascending dart order, so the same model gives the
        // same text whatever the insertion order was.
        EXPECT_GT(at, last);
        last = at;
    }
    EXPECT_EQ(serialize_model(deserialize_model(text).value()).value(), text);
}

TEST(ModelJson, KeepsASlotVacatedAtTheLastEvenVersionOffTheFreeList) {
    // 4294967294 is the largest even 32-bit version. One more use would take slot 1 to 4294967295,
    // and vacating it after that would overflow to 0, where old keys could match again. So the
    // first insert takes slot 2, going from version 4 to 5, and the second appends slot 3.
    auto model = deserialize_model(
        document({{"vertices", R"([{"version":0},{"value":null,"version":4294967294},{"value":null,"version":4}])"}}));
    ASSERT_TRUE(model.has_value()) << model.error().display();
    EXPECT_EQ(model->edit_vertices().insert(vertex_at(0)), (VertexKey{2, 5}));
    EXPECT_EQ(model->edit_vertices().insert(vertex_at(0)), (VertexKey{3, 1}));
    EXPECT_EQ(model->vertices().slots()[1].version, 4294967294u);
}

TEST(ModelJson, RecordsOfAModelReadBackCanBeRemovedAndMerged) {
    // A committed block read back: its records carry no datum.
    const auto read_back = deserialize_model(
        serialize_model(fixtures::registered_model(fixtures::block(), fixtures::Registration::Solids)).value());
    ASSERT_TRUE(read_back.has_value()) << read_back.error().display();
    std::vector<VertexKey> vertices;
    // Keys are collected in slot order, so the rows can name vertices by position. The closures
    // hold this vector by reference and run before it goes out of scope.
    for (const auto& [key, vertex] : read_back->vertices()) vertices.push_back(key);
    struct Row {
        const char* name;
        std::function<void(edit::ModelEdit&)> change;
        std::size_t vertices;
    };
    // The block has 8 vertex records and both changes end with 7, yet the topology keeps its 8
    // vertex cells: only records go, the darts stay.
    const Row rows[] = {
        {"vertex removed", [&](edit::ModelEdit& changes) { (void)changes.remove_vertex(vertices[3]); }, 7},
        {"vertex merged into another",
         [&](edit::ModelEdit& changes) { changes.merge_vertices_into(vertices[0], vertices[1]); }, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row works on its own clone, since a committed change would otherwise carry over
        // into the next row.
        Model model = read_back->clone();
        const auto committed = model.run_transaction(
            [&](edit::ModelEdit& changes) -> std::expected<void, edit::ModelEditError> {
                row.change(changes);
                return {};
            });
        ASSERT_TRUE(committed.has_value()) << committed.error().debug();
        EXPECT_EQ(model.vertices().size(), row.vertices);
        // One committed transaction moves the revision on by exactly one.
        EXPECT_EQ(model.revision(), read_back->revision() + 1);
        fixtures::expect_valid_with_cells(model.topology(), {8, 12, 6, 1});
    }
}

TEST(ModelJson, StopsDeepNestingAtTheRecursionLimit) {
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    // Position 1 is just behind the opening brace, so the unknown member is met first. The limit
    // has to hold for values that are merely skipped, too.
    EXPECT_EQ(read_error(document({{"extra", deep}}).insert(1, "\"extra\":" + deep + ",")), "recursion limit exceeded");
    std::string nested_slot = R"([{"version":0,"extra":)" + deep + "}]";
    EXPECT_EQ(read_error(document({{"edges", nested_slot}})), "recursion limit exceeded");
    // A million open brackets with no close. Recursing once per bracket could exhaust the stack,
    // so the limit has to act well before the end of the input.
    EXPECT_EQ(read_error(R"({"extra":)" + std::string(1000000, '[')), "recursion limit exceeded");
}

}  // namespace
}  // namespace vorel::model
