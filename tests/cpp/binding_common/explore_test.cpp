/*
 * Checks the handles that pair a shared model with a key and a dart, and the views they open. A
 * handle is plain data that can be built from a wrong key or dart, so the check happens when a
 * view, an edge list or a face list is asked for, and a mismatch comes back as an error text. The
 * opposite path, from_view, makes a handle out of an existing view, and the tests follow it there
 * and back. Further tests cover the checks on Boolean tools, hashing, and the sharing of one model
 * by reference count.
 */
#include "binding_common/explore.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "binding_common/hash_identity.h"
#include "geometry/dim3/curve_fixtures.h"
#include "model/views/bounded_edge.h"
#include "model/views/registered_shapes.h"
#include "model/views/view_fixtures.h"

namespace vorel::binding_common {
namespace {

namespace fixtures = model::views::fixtures;
namespace views = model::views;
using geometry::dim3::fixtures::failure_text;
using topology::EdgeKey;
using topology::FaceKey;
using topology::ProfileKey;
using topology::SheetKey;
using topology::SolidKey;
using topology::VertexKey;

// A success gives the text "no error", so comparing it with an expected message fails readably
// instead of reading an error that is not there.
template <class T>
std::string error_text(const ExploreResult<T>& result) {
    return result ? std::string("no error") : result.error().display();
}

// A key of the same slot at a later version: another cell of that slot.
template <class Key>
Key other_version(Key key) {
    return {key.index, key.version + 2};
}

// The unit block shell with a solid on it, and a profile-less square face.
struct Shapes {
    SharedModel block;
    fixtures::BlockShell keys;
    SolidKey solid;
    SharedModel square;
    FaceKey square_face;
};

// The solid is inserted while the block's model is still a plain local. That model is then moved
// out first and the rest of the block second, so the model inside the stored keys member is a
// moved-from shell: use its keys, and reach the model through the block member.
Shapes make_shapes() {
    fixtures::BlockShell block = fixtures::block_shell();
    const SolidKey solid = block.model.edit_solids().insert({{}, Dart{0}, std::nullopt});
    fixtures::SquareFace square = fixtures::planar_unit_square();
    const FaceKey square_face = square.key;
    model::Model block_model = std::move(block.model);
    return {SharedModel::make(std::move(block_model)), std::move(block), solid,
            SharedModel::make(std::move(square.model)), square_face};
}

// GoogleTest builds a new fixture object for every test, so each one starts from newly made models
// and keys.
class Explore : public ::testing::Test {
protected:
    Shapes shapes = make_shapes();
};

// The darts differ from cell to cell on purpose: a handle may sit on any dart of its cell, and the
// view keeps that dart, as the checks for edge dart 1 and solid dart 40 show.
TEST_F(Explore, ValidHandlesGiveTheirViews) {
    const SharedModel& block = shapes.block;
    const auto vertex = SharedVertex{block, shapes.keys.vertices[0], Dart{0}}.view();
    ASSERT_TRUE(vertex.has_value()) << error_text(vertex);
    EXPECT_EQ(vertex->key(), shapes.keys.vertices[0]);

    const auto edge = SharedEdge{block, shapes.keys.edges[0], Dart{1}}.bounded();
    ASSERT_TRUE(edge.has_value()) << error_text(edge);
    EXPECT_EQ(edge->core().dart(), Dart{1});

    const auto sheet = SharedSheet{block, shapes.keys.sheet, Dart{13}}.view();
    ASSERT_TRUE(sheet.has_value()) << error_text(sheet);
    EXPECT_EQ(sheet->key(), shapes.keys.sheet);
    EXPECT_TRUE((SharedShell{block, shapes.keys.sheet, Dart{13}}.view().has_value()));

    const auto solid = SharedSolid{block, shapes.solid, Dart{40}}.view();
    ASSERT_TRUE(solid.has_value()) << error_text(solid);
    EXPECT_EQ(solid->dart(), Dart{40});
}

// Vertex, edge and profile failures name the dart of the handle, while face, sheet, shell and
// solid failures name the key. A live key on the wrong cell fails just like one of another
// version, because the key has to match the cell at the dart. The block has six faces of four
// edges with two darts each, 48 darts numbered 0 to 47, so dart 48 is the first beyond the map.
TEST_F(Explore, FailsValidationWithTheKindAndTarget) {
    const SharedModel& block = shapes.block;
    const auto& keys = shapes.keys;
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::vector<Row> rows{
        {"vertex of another version", error_text(SharedVertex{block, other_version(keys.vertices[0]), Dart{0}}.view()),
         "missing vertex for 0"},
        {"vertex key on another corner", error_text(SharedVertex{block, keys.vertices[1], Dart{0}}.view()),
         "missing vertex for 0"},
        {"edge of another version", error_text(SharedEdge{block, other_version(keys.edges[0]), Dart{12}}.view()),
         "missing edge for 12"},
        {"bounded edge passes the edge's error on",
         error_text(SharedEdge{block, other_version(keys.edges[0]), Dart{12}}.bounded()), "missing edge for 12"},
        {"face of another version", error_text(SharedFace{block, other_version(keys.faces[1]), Dart{8}}.view()),
         "missing face for " + other_version(keys.faces[1]).debug()},
        {"face key on another face", error_text(SharedFace{block, keys.faces[0], Dart{8}}.view()),
         "missing face for " + keys.faces[0].debug()},
        {"sheet of another version", error_text(SharedSheet{block, other_version(keys.sheet), Dart{0}}.view()),
         "missing sheet for " + other_version(keys.sheet).debug()},
        {"shell of another version", error_text(SharedShell{block, other_version(keys.sheet), Dart{0}}.view()),
         "missing shell for " + other_version(keys.sheet).debug()},
        {"solid of another version", error_text(SharedSolid{block, other_version(shapes.solid), Dart{0}}.view()),
         "missing solid for " + other_version(shapes.solid).debug()},
        {"profile where none is registered", error_text(SharedProfile{block, ProfileKey{1, 1}, Dart{3}}.view()),
         "missing profile for 3"},
        {"dart beyond the map", error_text(SharedEdge{block, keys.edges[0], Dart{48}}.view()), "missing edge for 48"},
        {"solid dart beyond the map", error_text(SharedSolid{block, shapes.solid, Dart{48}}.view()),
         "missing solid for " + shapes.solid.debug()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, row.expected);
    }
}

// The edge itself is registered, so view succeeds and reports the vertexless kind. The bounded
// form needs end vertices, so the same handle fails there with a message of its own.
TEST(ExploreEdge, VertexlessCircleValidatesButIsNotBounded) {
    fixtures::VertexlessCircle circle = fixtures::vertexless_circle(1.0);
    const EdgeKey key = circle.edge;
    const SharedEdge handle{SharedModel::make(std::move(circle.model)), key, Dart{1}};
    const auto edge = handle.view();
    ASSERT_TRUE(edge.has_value()) << error_text(edge);
    EXPECT_TRUE(edge->is<views::Edge::Vertexless>());
    EXPECT_EQ(error_text(handle.bounded()), "missing bounded edge for 1");
}

// The segment carries a profile but the handle looks from dart 1, not from dart 0 where the
// profile was inserted. The view accepts it, since both darts belong to that profile, and fails
// once the version differs.
TEST(ExploreProfile, ValidatesOnlyItsOwnKey) {
    fixtures::Segment segment = fixtures::segment({0, 0, 0}, {1, 0, 0});
    const ProfileKey key = segment.model.edit_profiles().insert({Dart{0}, {}});
    const SharedModel shared = SharedModel::make(std::move(segment.model));
    const auto profile = SharedProfile{shared, key, Dart{1}}.view();
    ASSERT_TRUE(profile.has_value()) << error_text(profile);
    EXPECT_EQ(profile->dart(), Dart{1});
    EXPECT_EQ(error_text(SharedProfile{shared, other_version(key), Dart{1}}.view()), "missing profile for 1");
}

TEST_F(Explore, FaceHandleFromAReversedViewKeepsItsOrientation) {
    const SharedModel& square = shapes.square;
    const views::Face forward(*square, shapes.square_face, false);
    for (const views::Face& face : {forward, forward.reversed()}) {
        SCOPED_TRACE(face.is_reversed() ? "reversed" : "forward");
        const SharedFace handle = SharedFace::from_view(square, face);
        // The handle has no orientation flag; the dart carries it. A forward view gives dart 0 and
        // a reversed one gives its alpha-0 partner, the other end of the same edge, and view reads
        // the orientation back from that choice.
        EXPECT_EQ(handle.dart, face.is_reversed() ? square->topology().alpha(0, Dart{0}) : Dart{0});
        const auto again = handle.view();
        ASSERT_TRUE(again.has_value()) << error_text(again);
        EXPECT_EQ(*again, face);
    }
}

TEST_F(Explore, LoopHandleWithoutProfileCarriesTheNullKey) {
    const SharedModel& square = shapes.square;
    const views::Face face(*square, shapes.square_face, false);
    const SharedLoop handle = SharedLoop::from_view(square, face.loops().front());
    EXPECT_EQ(handle.dart, Dart{0});
    // No profile is registered on this square, so the handle holds a null key at version 1. It can
    // still be viewed, because the loop is found from the dart and the null key agrees with the
    // absent profile.
    EXPECT_EQ(handle.key.debug(), "ProfileKey(null)");
    EXPECT_EQ(handle.key.version, 1u);
    const auto loop = handle.view();
    ASSERT_TRUE(loop.has_value()) << error_text(loop);
    EXPECT_EQ(loop->darts(), face.loops().front().darts());
}

// Two messages keep two cases apart: on the square the dart matches no loop, while on the bare
// segment there is no face whose loops could be searched.
TEST_F(Explore, LoopHandleFailsOffItsLoopAndOffAnyFace) {
    const ProfileKey null{ProfileKey::null_index, 1};
    EXPECT_EQ(error_text(SharedLoop{shapes.square, null, Dart{2}}.view()), "missing loop for 2");
    fixtures::Segment segment = fixtures::segment({0, 0, 0}, {1, 0, 0});
    const SharedModel wire = SharedModel::make(std::move(segment.model));
    EXPECT_EQ(error_text(SharedLoop{wire, null, Dart{0}}.view()), "missing loop face for 0");
}

TEST_F(Explore, SolidListsItsEdgesAndFacesOnceAsHandlesOfItsModel) {
    const SharedSolid solid{shapes.block, shapes.solid, Dart{0}};
    const auto edges = solid.edges();
    const auto faces = solid.faces();
    ASSERT_TRUE(edges.has_value()) << error_text(edges);
    ASSERT_TRUE(faces.has_value()) << error_text(faces);

    // The set ignores order, and comparing its size with the list's catches repeats: an edge
    // listed twice would leave the set smaller than the list. Faces are compared as a sequence
    // instead, because their order is part of what is checked.
    std::set<EdgeKey> edge_keys;
    for (const SharedEdge& edge : *edges) {
        EXPECT_TRUE(edge.model == shapes.block);
        EXPECT_TRUE(edge.view().has_value());
        edge_keys.insert(edge.key);
    }
    EXPECT_EQ(edge_keys, std::set<EdgeKey>(shapes.keys.edges.begin(), shapes.keys.edges.end()));
    EXPECT_EQ(edge_keys.size(), edges->size());

    std::vector<FaceKey> face_keys;
    for (const SharedFace& face : *faces) {
        EXPECT_TRUE(face.model == shapes.block);
        EXPECT_TRUE(face.view().has_value());
        face_keys.push_back(face.key);
    }
    // The solid view's order (walk order), holding each of the six faces.
    std::vector<FaceKey> walked;
    for (const views::Face& face : views::Solid(*shapes.block, shapes.solid, Dart{0}).faces()) {
        walked.push_back(face.key());
    }
    EXPECT_EQ(face_keys, walked);
    EXPECT_EQ(std::set<FaceKey>(face_keys.begin(), face_keys.end()),
              std::set<FaceKey>(shapes.keys.faces.begin(), shapes.keys.faces.end()));

    // Both lists check the solid before walking it, so a stale key gives the same error from
    // either one.
    const SharedSolid stale{shapes.block, other_version(shapes.solid), Dart{0}};
    EXPECT_EQ(error_text(stale.edges()), "missing solid for " + other_version(shapes.solid).debug());
    EXPECT_EQ(error_text(stale.faces()), error_text(stale.edges()));
}

// Both bad solids would fail, but with different keys in their texts, so the expected message
// shows that the first one in list order is reported. A list may repeat a tool, as the pair of
// equal solids shows.
TEST_F(Explore, BooleanToolsStopAtTheFirstInvalidOne) {
    const SharedSolid valid{shapes.block, shapes.solid, Dart{0}};
    const SharedSolid first_bad{shapes.block, other_version(shapes.solid), Dart{0}};
    const SharedSolid second_bad{shapes.block, SolidKey{9, 1}, Dart{0}};
    EXPECT_TRUE(validate_solid_tools(std::vector{valid, valid}).has_value());
    EXPECT_EQ(error_text(validate_solid_tools(std::vector{valid, first_bad, second_bad})),
              "missing solid for " + other_version(shapes.solid).debug());

    const SharedFace face{shapes.square, shapes.square_face, Dart{0}};
    const SharedFace bad_face{shapes.square, FaceKey{7, 1}, Dart{0}};
    EXPECT_TRUE(validate_face_tools(std::vector{face}).has_value());
    EXPECT_EQ(error_text(validate_face_tools(std::vector{face, bad_face})), "missing face for FaceKey(7v1)");
}

// Two handles on one edge must hash alike whichever dart they hold. A clone is a different model
// object, so the same key hashes differently on it.
TEST_F(Explore, HashesByModelAndKeyNotByDart) {
    const auto& keys = shapes.keys;
    const SharedEdge one{shapes.block, keys.edges[0], Dart{0}};
    const SharedEdge other_dart{shapes.block, keys.edges[0], Dart{1}};
    EXPECT_EQ(hash_identity(one.model, one.key), hash_identity(other_dart.model, other_dart.key));

    const SharedModel copy = SharedModel::make(shapes.block->clone());
    EXPECT_NE(hash_identity(copy, keys.edges[0]), hash_identity(shapes.block, keys.edges[0]));
}

// The from_view functions return a bare handle, with no error result to hand back. A view whose
// face the model does not hold, or a loop without darts, therefore ends in an internal failure,
// whose text is caught here.
TEST_F(Explore, InvariantBreaksAreInternalFailures) {
    const views::Face dead(*shapes.square, FaceKey{5, 1}, false);
    EXPECT_EQ(failure_text([&] { return SharedFace::from_view(shapes.square, dead); }), "face key should be in map");
    const views::Loop empty(*shapes.square, {}, views::LoopKind{{}, views::LoopKind::Outer{}});
    EXPECT_EQ(failure_text([&] { return SharedLoop::from_view(shapes.square, empty); }),
              "a walked boundary cycle has at least one dart");
}

TEST(SharedModel, SharesOneModelByReferenceCount) {
    const SharedModel a = SharedModel::make(model::Model());
    {
        // The copy is the point: it must share the model, not clone it.
        const SharedModel b = a;  // NOLINT(performance-unnecessary-copy-initialization)
        EXPECT_TRUE(a == b);
        EXPECT_EQ(a.get(), b.get());
        EXPECT_EQ(a.use_count(), 2u);
    }
    EXPECT_EQ(a.use_count(), 1u);
    // Equality compares the identity of the shared object and not its content: two separately made
    // empty models are unequal.
    EXPECT_FALSE(a == SharedModel::make(model::Model()));
    // Three pointer widths leave one for the model, one for the key and one for the dart, so
    // SharedModel has to stay a single pointer. A two-pointer holder such as the usual
    // std::shared_ptr would break this assertion.
    static_assert(sizeof(SharedVertex) == 3 * sizeof(void*));
}

}  // namespace
}  // namespace vorel::binding_common
