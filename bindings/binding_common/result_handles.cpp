/*
 * Looks up a cell key in a shared model and, when it is live, joins it with the holder and a
 * starting point taken from the cell's record or view. The forms that take a model by value only
 * move it into a new holder and pass on to the lookup for their kind, so each kind has its
 * live-key test in one place.
 */
#include "binding_common/result_handles.h"

#include <utility>

#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/shape.h"

namespace vorel::binding_common {

namespace {

// Converts to the WrapResult of whichever handle type the caller returns. The key is stored as
// text, so the error stays readable after the model is gone.
template <class Key>
std::unexpected<MissingResult> missing_result(const char* kind, Key key) {
    return std::unexpected(MissingResult{kind, key.debug()});
}

}  // namespace

WrapResult<SharedVertex> vertex_handle(const SharedModel& holder, topology::VertexKey key) {
    const topology::VertexAttr* record = holder->vertices().get(key);
    if (record == nullptr) return missing_result("vertex", key);
    return SharedVertex{holder, key, record->dart};
}

WrapResult<SharedEdge> edge_handle(const SharedModel& holder, topology::EdgeKey key) {
    const topology::EdgeAttr* record = holder->edges().get(key);
    if (record == nullptr) return missing_result("edge", key);
    // Key and dart are read back from the classified edge, so the handle carries whatever classify
    // settled on.
    const model::views::Edge edge = model::views::EdgeCore(*holder, key, record->dart).classify();
    return SharedEdge{holder, edge.core().key(), edge.core().dart()};
}

WrapResult<SharedProfile> profile_handle(const SharedModel& holder, topology::ProfileKey key) {
    const topology::ProfileAttr* record = holder->profiles().get(key);
    if (record == nullptr) return missing_result("profile", key);
    return SharedProfile{holder, key, record->dart};
}

WrapResult<SharedFace> face_handle(const SharedModel& holder, topology::FaceKey key) {
    if (!holder->faces().contains(key)) return missing_result("face", key);
    return SharedFace::from_view(holder, model::views::face_of_shape(*holder, key));
}

WrapResult<SharedSheet> sheet_handle(const SharedModel& holder, topology::SheetKey key) {
    const topology::SheetAttr* record = holder->sheets().get(key);
    if (record == nullptr) return missing_result("sheet", key);
    return SharedSheet{holder, key, record->root};
}

WrapResult<SharedSolid> solid_handle(const SharedModel& holder, topology::SolidKey key) {
    const topology::SolidAttr* record = holder->solids().get(key);
    if (record == nullptr) return missing_result("solid", key);
    return SharedSolid{holder, key, record->outer_shell};
}

WrapResult<SharedEdge> py_edge(model::Model model, topology::EdgeKey key) {
    // The new holder starts at count 1, the handle's copy makes it 2, and the end of this
    // statement brings it back to 1. For a missing key it drops from 1 to 0, which frees the
    // model.
    return edge_handle(SharedModel::make(std::move(model)), key);
}

WrapResult<SharedProfile> py_profile(model::Model model, topology::ProfileKey key) {
    return profile_handle(SharedModel::make(std::move(model)), key);
}

WrapResult<SharedFace> py_face(model::Model model, topology::FaceKey key) {
    return face_handle(SharedModel::make(std::move(model)), key);
}

WrapResult<SharedSheet> py_sheet(model::Model model, topology::SheetKey key) {
    return sheet_handle(SharedModel::make(std::move(model)), key);
}

WrapResult<SharedSolid> py_solid(model::Model model, topology::SolidKey key) {
    return solid_handle(SharedModel::make(std::move(model)), key);
}

}  // namespace vorel::binding_common
