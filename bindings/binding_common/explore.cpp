/*
 * Checks a handle against its shared model and only then hands out a view, so a stale or foreign
 * dart ends in an error value and not in a walk. Each `view` bounds-checks the dart first, then
 * compares the key found at that dart with the handle's key; a loop is matched by its first dart
 * instead. The `from_view` functions go the other way, from view to handle, and the queries of
 * SharedSolid join both directions: validate, walk, wrap each element.
 */
#include "binding_common/explore.h"

#include <string>

#include "model/views/bounded_edge.h"
#include "model/views/cell_lookup.h"
#include "support/check.h"

namespace vorel::binding_common {

namespace views = model::views;

ExploreError missing_at(const char* kind, Dart dart) { return ExploreError::Missing{kind, std::to_string(dart.value)}; }

namespace {

// Handles come only from their model, but a dart beyond its map would make
// every walk below an out-of-range read: refuse it as a missing cell.
bool holds(const SharedModel& model, Dart dart) { return dart.value < model->topology().dart_count(); }

// Sheets and shells share this check, since both carry a sheet key; only the kind named in the
// error differs. The key lookup relies on `holds` having passed, which && guarantees.
template <class Handle>
ExploreResult<views::Sheet> shell_view(const Handle& handle, const char* kind) {
    if (holds(handle.model, handle.dart) && handle.model->sheet_key(handle.dart) == handle.key) {
        return views::Sheet(*handle.model, handle.key, handle.dart);
    }
    return std::unexpected(missing_key(kind, handle.key));
}

// The views are built only to test the handles and are then dropped. If the second and third tools
// are both bad, only the second one's error is returned; an empty span succeeds.
template <class Handle>
ExploreResult<void> validate_in_order(std::span<const Handle> tools) {
    for (const Handle& tool : tools) {
        if (auto view = tool.view(); !view) return std::unexpected(std::move(view.error()));
    }
    return {};
}

}  // namespace

ExploreResult<views::Vertex> SharedVertex::view() const {
    if (holds(model, dart) && views::vertex_at(*model, dart) == key) return views::Vertex(*model, key, dart);
    return std::unexpected(missing_at("vertex", dart));
}

ExploreResult<views::Edge> SharedEdge::view() const {
    if (holds(model, dart) && views::edge_at(*model, dart) == key) {
        return views::EdgeCore(*model, key, dart).classify();
    }
    return std::unexpected(missing_at("edge", dart));
}

// A handle that fails validation keeps its "edge" error; "bounded edge" is reported only for a
// valid edge of another class. The result is copied out because the local `edge` ends with the
// call.
ExploreResult<views::BoundedEdge> SharedEdge::bounded() const {
    auto edge = view();
    if (!edge) return std::unexpected(std::move(edge.error()));
    if (const views::BoundedEdge* bounded = edge->bounded()) return *bounded;
    return std::unexpected(missing_at("bounded edge", dart));
}

ExploreResult<views::Profile> SharedProfile::view() const {
    if (holds(model, dart) && model->profile_key(dart) == key) return views::Profile(*model, dart);
    return std::unexpected(missing_at("profile", dart));
}

// The dart is what identifies the loop later: `view` compares first darts and ignores the key, so
// falling back to the null key does not make the handle invalid.
SharedLoop SharedLoop::from_view(const SharedModel& model, const views::Loop& loop) {
    VOREL_CHECK(!loop.darts().empty(), "a walked boundary cycle has at least one dart");
    const Dart first = loop.darts().front();
    // The null key of a loop whose first dart carries no profile.
    const topology::ProfileKey key = model->profile_key(first).value_or(
        topology::ProfileKey{topology::ProfileKey::null_index, 1});
    return {model, key, first};
}

ExploreResult<views::Loop> SharedLoop::view() const {
    if (!holds(model, dart)) return std::unexpected(missing_at("loop face", dart));
    const auto face = views::Face::from_dart(*model, dart);
    if (!face) return std::unexpected(missing_at("loop face", dart));
    // Only the first dart of a cycle matches. For a cycle 4, 7, 9 a handle on 4 finds the loop,
    // while one on 7 has a face but ends in Missing "loop".
    for (views::Loop& loop : face->loops()) {
        if (!loop.darts().empty() && loop.darts().front() == dart) return std::move(loop);
    }
    return std::unexpected(missing_at("loop", dart));
}

// The handle has no orientation flag, so the choice of dart records the sense. Starting from the
// record's seed means that two views of one face in the same sense give the same dart.
SharedFace SharedFace::from_view(const SharedModel& model, const views::Face& face) {
    const topology::FaceAttr* record = model->faces().get(face.key());
    VOREL_CHECK(record != nullptr, "face key should be in map");
    const Dart seed = record->seed();
    return {model, face.key(), face.is_reversed() ? model->topology().alpha(0, seed) : seed};
}

ExploreResult<views::Face> SharedFace::view() const {
    if (holds(model, dart)) {
        // The dart may lie on no face, so the optional is tested before its key is read. A face
        // with another key fails just like no face.
        if (auto face = views::Face::from_dart(*model, dart); face && face->key() == key) return *face;
    }
    return std::unexpected(missing_key("face", key));
}

ExploreResult<views::Sheet> SharedSheet::view() const { return shell_view(*this, "sheet"); }

ExploreResult<views::Sheet> SharedShell::view() const { return shell_view(*this, "shell"); }

ExploreResult<views::Solid> SharedSolid::view() const {
    if (holds(model, dart) && model->solid_key(dart) == key) return views::Solid(*model, key, dart);
    return std::unexpected(missing_key("solid", key));
}

// Key and dart come from `core`, which is asked of every edge whatever its class, so no case split
// is needed here.
ExploreResult<std::vector<SharedEdge>> SharedSolid::edges() const {
    const auto solid = view();
    if (!solid) return std::unexpected(solid.error());
    std::vector<SharedEdge> edges;
    for (const views::Edge& edge : solid->edges()) edges.push_back({model, edge.core().key(), edge.core().dart()});
    return edges;
}

// Each handle sits on the face's seed or that seed's alpha_0 image, not on whichever dart the walk
// met.
ExploreResult<std::vector<SharedFace>> SharedSolid::faces() const {
    const auto solid = view();
    if (!solid) return std::unexpected(solid.error());
    std::vector<SharedFace> faces;
    for (const views::Face& face : solid->faces()) faces.push_back(SharedFace::from_view(model, face));
    return faces;
}

ExploreResult<void> validate_solid_tools(std::span<const SharedSolid> tools) { return validate_in_order(tools); }

ExploreResult<void> validate_face_tools(std::span<const SharedFace> tools) { return validate_in_order(tools); }

}  // namespace vorel::binding_common
