/*
 * Wraps a model and a key into a handle and checks both outcomes, a handle that validates or an
 * error that names the kind and the key. Two families are covered: the py_ functions take a whole
 * model and give a handle that is its sole owner, while the _handle functions take an existing
 * holder and share its model. Reference counts serve as evidence of who holds the model. Sources
 * are cloned for each call, so one block can serve many cases.
 */
#include "binding_common/result_handles.h"

#include <gtest/gtest.h>

#include <string>

#include "model/model_fixtures.h"

namespace vorel::binding_common {
namespace {

using model::fixtures::expect_valid_with_cells;
using model::fixtures::Registration;

model::Model registered_block() {
    return model::fixtures::registered_model(model::fixtures::block(), Registration::Solids);
}

// Takes whichever record the store iterates first. The store must not be empty, which holds for
// the registered block.
template <class Store>
auto first_key(const Store& store) {
    return (*store.begin()).first;
}

// The key one version past a live one: the slot is there, its record is not.
template <class Key>
Key stale(Key key) {
    return Key{key.index, key.version + 1};
}

// The handle must be the sole owner of its model. The view is still alive when the count is read,
// so a count of 1 also shows that a view takes no share.
template <class Handle>
void expect_validates(const WrapResult<Handle>& handle) {
    ASSERT_TRUE(handle.has_value()) << handle.error().display();
    const auto view = handle->view();
    EXPECT_TRUE(view.has_value()) << view.error().display();
    EXPECT_EQ(handle->model.use_count(), 1u);
    expect_valid_with_cells(handle->model->topology(), {8, 12, 6, 1});
}

TEST(ResultHandles, LiveKeysGiveHandlesThatValidate) {
    const model::Model source = registered_block();
    // The key is read from the source but used on its clone, so this relies on clone keeping keys
    // and versions as they are.
    expect_validates(py_edge(source.clone(), first_key(source.edges())));
    expect_validates(py_profile(source.clone(), first_key(source.profiles())));
    expect_validates(py_face(source.clone(), first_key(source.faces())));
    expect_validates(py_sheet(source.clone(), first_key(source.sheets())));
    expect_validates(py_solid(source.clone(), first_key(source.solids())));
}

TEST(ResultHandles, KeysThatAreNotLiveNameKindAndKey) {
    const model::Model source = registered_block();
    // Solid and face keys here are one version ahead of a live record, while the edge key below
    // has an index far past the block's twelve edges. Both ways of missing must give the same form
    // of message.
    const auto solid = stale(first_key(source.solids()));
    const auto face = stale(first_key(source.faces()));
    const auto edge = topology::EdgeKey{900, 1};
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The null profile key is included as well: it has to end in the ordinary missing-record error
    // and not in a lookup of some slot.
    const Row rows[] = {
        {"solid", py_solid(source.clone(), solid).error().display(), "missing solid " + solid.debug()},
        {"face", py_face(source.clone(), face).error().display(), "missing face " + face.debug()},
        {"edge", py_edge(source.clone(), edge).error().display(), "missing edge EdgeKey(900v1)"},
        {"sheet", py_sheet(source.clone(), stale(first_key(source.sheets()))).error().display(),
         "missing sheet " + stale(first_key(source.sheets())).debug()},
        {"vertex", vertex_handle(SharedModel::make(source.clone()), topology::VertexKey{40, 1}).error().display(),
         "missing vertex VertexKey(40v1)"},
        {"profile", py_profile(source.clone(), topology::ProfileKey::null()).error().display(),
         "missing profile " + topology::ProfileKey::null().debug()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, row.expected);
    }
    // The expected text is written out in full, unlike the solid row above, which takes it from
    // debug(). A change in the printed form of a solid key is noticed here.
    EXPECT_EQ(py_solid(source.clone(), topology::SolidKey{1, 2}).error().display(), "missing solid SolidKey(1v2)");
}

TEST(ResultHandles, HandlesOfOneHolderShareItsModel) {
    const model::Model source = registered_block();
    const SharedModel holder = SharedModel::make(source.clone());
    // The keys come from the source, but the holder has a clone, in which the same keys are live.
    const auto solid = solid_handle(holder, first_key(source.solids()));
    const auto face = face_handle(holder, first_key(source.faces()));
    ASSERT_TRUE(solid.has_value());
    ASSERT_TRUE(face.has_value());
    EXPECT_TRUE(solid->model == face->model);
    // The three owners are the holder, the solid handle and the face handle. A count of 1 or 2
    // would mean that a handle got a model of its own.
    EXPECT_EQ(holder.use_count(), 3u);
    expect_valid_with_cells(holder->topology(), {8, 12, 6, 1});
}

TEST(ResultHandles, AVertexHandleSitsAtItsRecordsDart) {
    const SharedModel holder = SharedModel::make(registered_block());
    const auto key = first_key(holder->vertices());
    const auto vertex = vertex_handle(holder, key);
    ASSERT_TRUE(vertex.has_value()) << vertex.error().display();
    // The caller gives no dart, so the handle has to take it from the vertex record. The view
    // below then resolves that dart back to the same key.
    EXPECT_EQ(vertex->dart, holder->vertices().get(key)->dart);
    const auto view = vertex->view();
    ASSERT_TRUE(view.has_value()) << view.error().display();
    EXPECT_EQ(view->key(), key);
    expect_valid_with_cells(holder->topology(), {8, 12, 6, 1});
}

TEST(ResultHandles, MissingKeyReleasesTheModel) {
    const model::Model source = registered_block();
    const SharedModel holder = SharedModel::make(source.clone());
    const auto missing = solid_handle(holder, topology::SolidKey{1, 2});
    ASSERT_FALSE(missing.has_value());
    // The failed result is still in scope here, so neither the call nor the error it returned may
    // keep a share of the model.
    EXPECT_EQ(holder.use_count(), 1u);
}

}  // namespace
}  // namespace vorel::binding_common
