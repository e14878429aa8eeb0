/*
 * Validates a handle, copies its cell into a fresh model and looks the cell's key up again there,
 * since the handle's own key belongs to the source model. The isolated_shape overloads move the
 * fresh model into a Shape, while the isolated overloads move it into a new SharedModel and return
 * a handle on it. Each of these calls view() first, so a handle that fails validation returns its
 * error before anything is copied.
 */
#include "binding_common/isolated.h"

#include <optional>
#include <utility>

#include "model/isolate.h"
#include "model/views/cell_lookup.h"
#include "model/views/merge_topology.h"
#include "support/check.h"

namespace vorel::binding_common {

namespace views = model::views;
using topology::Dim;

namespace {

// The key that `find` reads at the copy's dart of a fresh model, as a handle
// of that model; InvalidDart beyond its map, Missing `kind` where none.
template <class Handle, class Find>
ExploreResult<Handle> handle_of_copy(model::IsolatedCopy copy, const char* kind, Find find) {
    // Only the model member is moved out, so copy.dart can still be read below.
    const SharedModel shared = SharedModel::make(std::move(copy.model));
    const std::size_t count = shared->topology().dart_count();
    // The range test comes before the lookup, so find is only given darts of this map. With 4
    // darts, dart 3 passes and dart 4 is refused.
    if (copy.dart.value >= count) return std::unexpected(ExploreError::InvalidDart{copy.dart.value, count});
    const auto key = find(*shared, copy.dart);
    if (!key) return std::unexpected(missing_at(kind, copy.dart));
    return Handle{shared, *key, copy.dart};
}

// The validated view of `handle` copied alone, as a handle of its class.
template <class Handle, class Find>
ExploreResult<Handle> isolated_view(const Handle& handle, const char* kind, Find find) {
    // Serves the five kinds whose view goes straight to model::isolate; a vertex selects its darts
    // itself.
    const auto view = handle.view();
    if (!view) return std::unexpected(view.error());
    return handle_of_copy<Handle>(model::isolate(*view), kind, find);
}

// The key must already have been read from copy.model, because this function moves the model away.
// A missing key stops at the check instead of becoming an error result.
template <class Tag, class Key>
views::Shape<Tag> shape_of(model::IsolatedCopy copy, std::optional<Key> key) {
    VOREL_CHECK(key.has_value(), "cell key should be in the model");
    return views::Shape<Tag>(std::move(copy.model), *key);
}

}  // namespace

ExploreResult<views::Shape<views::EdgeTag>> isolated_shape(const SharedEdge& edge) {
    const auto view = edge.view();
    if (!view) return std::unexpected(view.error());
    model::IsolatedCopy copy = model::isolate(*view);
    // Looked up while copy still holds its model; the next statement moves it out.
    const auto key = views::edge_at(copy.model, copy.dart);
    return shape_of<views::EdgeTag>(std::move(copy), key);
}

ExploreResult<views::Shape<views::ProfileTag>> isolated_shape(const SharedProfile& profile) {
    const auto view = profile.view();
    if (!view) return std::unexpected(view.error());
    model::IsolatedCopy copy = model::isolate(*view);
    // An absent key is returned as an error here, unlike for an edge or a face, so the key is
    // tested before it is dereferenced and before the model is moved.
    const auto key = copy.model.profile_key(copy.dart);
    if (!key) return std::unexpected(missing_at("profile", copy.dart));
    return views::Shape<views::ProfileTag>(std::move(copy.model), *key);
}

ExploreResult<views::Shape<views::FaceTag>> isolated_shape(const SharedFace& face) {
    const auto view = face.view();
    if (!view) return std::unexpected(view.error());
    model::IsolatedCopy copy = model::isolate(*view);
    const auto key = views::face_at(copy.model, copy.dart);
    return shape_of<views::FaceTag>(std::move(copy), key);
}

ExploreResult<views::Shape<views::SolidTag>> isolated_shape(const SharedSolid& solid) {
    const auto view = solid.view();
    if (!view) return std::unexpected(view.error());
    model::IsolatedCopy copy = model::isolate(*view);
    const auto key = copy.model.solid_key(copy.dart);
    if (!key) return std::unexpected(missing_at("solid", copy.dart));
    return views::Shape<views::SolidTag>(std::move(copy.model), *key);
}

ExploreResult<SharedVertex> isolated(const SharedVertex& vertex) {
    // The view serves only to validate the handle before its model and dart are used below; the
    // copy is made from the darts of the 0-cell.
    const auto view = vertex.view();
    if (!view) return std::unexpected(view.error());
    const model::Model& source = *vertex.model;
    model::IsolatedCopy copy = model::isolate_selection(
        model::MergeSelection{&source, source.topology().cell(vertex.dart, Dim::Zero).collect(), vertex.dart,
                              Dim::Three});
    return handle_of_copy<SharedVertex>(std::move(copy), "vertex", &views::vertex_at);
}

ExploreResult<SharedEdge> isolated(const SharedEdge& edge) { return isolated_view(edge, "edge", &views::edge_at); }

ExploreResult<SharedProfile> isolated(const SharedProfile& profile) {
    // The key lookup is a member of Model, so a lambda adapts it to the find(model, dart) form
    // that handle_of_copy calls.
    return isolated_view(profile, "profile",
                         [](const model::Model& model, Dart dart) { return model.profile_key(dart); });
}

ExploreResult<SharedFace> isolated(const SharedFace& face) { return isolated_view(face, "face", &views::face_at); }

ExploreResult<SharedSheet> isolated(const SharedSheet& sheet) {
    return isolated_view(sheet, "sheet", [](const model::Model& model, Dart dart) { return model.sheet_key(dart); });
}

ExploreResult<SharedSolid> isolated(const SharedSolid& solid) {
    return isolated_view(solid, "solid", [](const model::Model& model, Dart dart) { return model.solid_key(dart); });
}

ExploreResult<std::vector<model::views::Shape<model::views::EdgeTag>>> isolated_shapes(
    std::span<const SharedEdge> edges) {
    std::vector<model::views::Shape<model::views::EdgeTag>> copies;
    copies.reserve(edges.size());
    // Result i belongs to edges[i]. An edge listed twice is copied twice, an empty span gives an
    // empty vector, and a failure drops the copies already made.
    for (const SharedEdge& edge : edges) {
        auto copy = isolated_shape(edge);
        if (!copy) return std::unexpected(std::move(copy.error()));
        copies.push_back(std::move(*copy));
    }
    return copies;
}

}  // namespace vorel::binding_common
