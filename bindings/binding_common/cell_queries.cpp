/*
 * Answers questions about shared cell handles in the same steps: a handle is validated into a view
 * of its model, the view is walked or its record is read, and the cells found go back as handles
 * on the same model. Nothing is kept between calls, so each query validates its handle anew. A
 * failed validation is returned to the caller as an error, while a record missing after a
 * successful one is an internal failure caught by a check. Queries with a second way to fail, such
 * as the ends of a profile, unwrap the view themselves instead of using the common helper.
 */
#include "binding_common/cell_queries.h"

#include <array>
#include <utility>

#include "model/profile_iterator.h"
#include "model/views/bounded_edge.h"
#include "support/check.h"

namespace vorel::binding_common {

namespace views = model::views;

namespace {

// The handle of each view element, on `model`.
SharedVertex handle_of(const SharedModel& model, const views::Vertex& vertex) {
    return {model, vertex.key(), vertex.dart()};
}
// The key and dart of an edge are read from its core, not from the edge view itself.
SharedEdge handle_of(const SharedModel& model, const views::Edge& edge) {
    return {model, edge.core().key(), edge.core().dart()};
}
SharedFace handle_of(const SharedModel& model, const views::Face& face) { return SharedFace::from_view(model, face); }
SharedLoop handle_of(const SharedModel& model, const views::Loop& loop) { return SharedLoop::from_view(model, loop); }
SharedSheet handle_of(const SharedModel& model, const views::Sheet& sheet) {
    return {model, sheet.key(), sheet.dart()};
}

// Keeps the order and the length of `elements`. The view type picks the `handle_of` overload,
// whose result must be a `Handle`, and each handle gets its own copy of `model`.
template <class Handle, class View>
std::vector<Handle> handles_of(const SharedModel& model, const std::vector<View>& elements) {
    std::vector<Handle> handles;
    handles.reserve(elements.size());
    for (const View& element : elements) handles.push_back(handle_of(model, element));
    return handles;
}

// Validates `handle`, then gives `query(view)` on success.
template <class Handle, class Query>
auto on_view(const Handle& handle, Query&& query) -> ExploreResult<decltype(query(*handle.view()))> {
    // The view lives only until this function returns, so `query` must return values and not
    // references into it. Its result is wrapped as a success: a query that returned an
    // `ExploreResult` itself would come out nested, which is why `outer_loop` and `profile_end` do
    // not pass through here.
    auto view = handle.view();
    if (!view) return std::unexpected(std::move(view.error()));
    return query(*view);
}

// Validates `handle`, then gives the handles of `walk(view)`'s elements.
template <class Element, class Handle, class Walk>
ExploreResult<std::vector<Element>> walked(const Handle& handle, Walk&& walk) {
    // `Element` cannot be deduced from the arguments, so callers name it, as in
    // `walked<SharedEdge>(vertex, ...)`; the other two template arguments follow from the call.
    return on_view(handle, [&](const auto& view) { return handles_of<Element>(handle.model, walk(view)); });
}

ExploreResult<SharedVertex> bounded_end(const SharedEdge& edge, bool far) {
    // Asks for the bounded form of the edge and not for its plain view, because only that form has
    // a pair of end vertices; its error is passed on unchanged.
    auto bounded = edge.bounded();
    if (!bounded) return std::unexpected(std::move(bounded.error()));
    const auto ends = bounded->vertices();
    return handle_of(edge.model, far ? ends.second : ends.first);
}

ExploreResult<std::vector<SharedShell>> shells_of(const SharedSolid& solid, bool outer) {
    return on_view(solid, [&](const views::Solid& view) {
        std::vector<SharedShell> shells;
        // With `outer` true the list is whatever `shells()` gives, with false only the inner
        // shells. When `inner_shells()` holds no value the result is an empty list, not an error.
        const std::vector<views::Sheet> found = outer ? view.shells()
                                                      : view.inner_shells().value_or(std::vector<views::Sheet>{});
        // Built by hand, since `handle_of` would turn a `Sheet` into a `SharedSheet` and a shell
        // handle is wanted here.
        for (const views::Sheet& shell : found) shells.push_back({solid.model, shell.key(), shell.dart()});
        return shells;
    });
}

// Serves sheets and shells alike, as both handles are viewed as a `Sheet`. The key is kept because
// alpha 0 only steps to the other end of the same edge, which lies in the same sheet; the dart
// alone tells the two directions apart.
template <class Handle>
ExploreResult<Handle> sheet_reversed(const Handle& handle) {
    return on_view(handle, [&](const views::Sheet& view) {
        return Handle{handle.model, handle.key, handle.model->topology().alpha(0, view.dart())};
    });
}

ExploreResult<SharedVertex> profile_end(const SharedProfile& profile, bool far) {
    auto view = profile.view();
    if (!view) return std::unexpected(std::move(view.error()));
    const std::vector<views::Vertex> vertices = view->vertices();
    // Guards `front()` and `back()` below, which need at least one vertex.
    if (vertices.empty()) return std::unexpected(missing_at("vertex", profile.dart));
    // A closed profile ends where it starts. With vertices A, B, C the end is C when the profile
    // is open and A when it is closed; the start is A in both cases.
    const bool last = far && !view->is_closed();
    return handle_of(profile.model, last ? vertices.back() : vertices.front());
}

}  // namespace

// Validation has already accepted the key, so a null record means a broken model and not a bad
// argument; hence a check in place of an error. The point is returned by value and does not depend
// on the view.
ExploreResult<geometry::Point3> point(const SharedVertex& vertex) {
    return on_view(vertex, [](const views::Vertex& view) {
        const topology::VertexAttr* record = view.model().vertices().get(view.key());
        VOREL_CHECK(record != nullptr, "vertex key should be in map");
        return record->point;
    });
}

ExploreResult<std::vector<SharedEdge>> edges(const SharedVertex& vertex) {
    return walked<SharedEdge>(vertex, [](const views::Vertex& view) { return view.edges(); });
}

ExploreResult<std::vector<SharedFace>> faces(const SharedVertex& vertex) {
    return walked<SharedFace>(vertex, [](const views::Vertex& view) { return view.faces(); });
}

ExploreResult<std::vector<SharedSheet>> sheets(const SharedVertex& vertex) {
    return walked<SharedSheet>(vertex, [](const views::Vertex& view) { return view.sheets(); });
}

ExploreResult<SharedVertex> start(const SharedEdge& edge) { return bounded_end(edge, false); }

ExploreResult<SharedVertex> end(const SharedEdge& edge) { return bounded_end(edge, true); }

ExploreResult<double> length(const SharedEdge& edge) {
    // Measures the trimmed curve, the part that belongs to the edge, whereas `curve` below returns
    // the one stored in the edge's record.
    return on_view(edge, [](const views::Edge& view) { return view.core().trimmed_curve().length(); });
}

ExploreResult<geometry::dim3::Curve> curve(const SharedEdge& edge) {
    return on_view(edge, [](const views::Edge& view) {
        const topology::EdgeAttr* record = view.core().model().edges().get(view.core().key());
        VOREL_CHECK(record != nullptr, "edge key should be in map");
        return record->curve;
    });
}

ExploreResult<std::vector<Dart>> darts(const SharedEdge& edge) {
    // The view goes unused: `on_view` is called only so that a stale handle is refused before its
    // dart is used in the map.
    return on_view(edge, [&](const views::Edge&) {
        // An edge's orbit takes every involution but alpha 1, which would lead on to the
        // neighbouring edge. An edge between two faces, with alpha 3 free, gives four darts.
        static constexpr std::array<std::size_t, 3> involutions{0, 2, 3};
        return edge.model->topology().orbit(edge.dart, involutions).collect();
    });
}

ExploreResult<std::vector<SharedVertex>> vertices(const SharedEdge& edge) {
    return walked<SharedVertex>(edge, [](const views::Edge& view) { return view.core().vertices(); });
}

ExploreResult<std::vector<SharedFace>> faces(const SharedEdge& edge) {
    return walked<SharedFace>(edge, [](const views::Edge& view) { return view.core().faces(); });
}

ExploreResult<std::vector<SharedSheet>> sheets(const SharedEdge& edge) {
    return walked<SharedSheet>(edge, [](const views::Edge& view) { return view.core().sheets(); });
}

ExploreResult<SharedEdge> reversed(const SharedEdge& edge) {
    return on_view(edge, [&](const views::Edge&) {
        // Alpha 0 is its own inverse, so reversing twice gives back the dart of the first handle.
        // The key stays, as both darts belong to the same edge.
        return SharedEdge{edge.model, edge.key, edge.model->topology().alpha(0, edge.dart)};
    });
}

ExploreResult<geometry::dim3::Surface> surface(const SharedFace& face) {
    return on_view(face, [](const views::Face& view) {
        const topology::FaceAttr* record = view.model().faces().get(view.key());
        VOREL_CHECK(record != nullptr, "face key should be in map");
        return record->surface;
    });
}

ExploreResult<geometry::Vector3> normal_at(const SharedFace& face, double u, double v) {
    return on_view(face, [&](const views::Face& view) { return view.normal_at(u, v); });
}

ExploreResult<SharedLoop> outer_loop(const SharedFace& face) {
    auto view = face.view();
    if (!view) return std::unexpected(std::move(view.error()));
    const auto loop = view->outer_loop();
    // A valid face may still have no outer loop, which is reported as a missing cell under the
    // face's key.
    if (!loop) return std::unexpected(missing_key("outer loop", face.key));
    return SharedLoop::from_view(face.model, *loop);
}

ExploreResult<std::vector<SharedLoop>> inner_loops(const SharedFace& face) {
    return walked<SharedLoop>(face, [](const views::Face& view) {
        std::vector<views::Loop> inner;
        for (views::Loop& loop : view.loops()) {
            // Loops of any other kind are left out and the rest keep their order; a face without
            // inner loops gives an empty list.
            if (loop.kind().is<views::LoopKind::Inner>()) inner.push_back(std::move(loop));
        }
        return inner;
    });
}

ExploreResult<std::vector<SharedLoop>> loops(const SharedFace& face) {
    return walked<SharedLoop>(face, [](const views::Face& view) { return view.loops(); });
}

ExploreResult<std::vector<SharedEdge>> edges(const SharedFace& face) {
    return walked<SharedEdge>(face, [](const views::Face& view) { return view.edges(); });
}

ExploreResult<std::vector<SharedVertex>> vertices(const SharedFace& face) {
    return walked<SharedVertex>(face, [](const views::Face& view) { return view.vertices(); });
}

ExploreResult<SharedFace> reversed(const SharedFace& face) {
    // The view does the turning and `from_view` reads the handle from the turned view, so no dart
    // is stepped here as it is for edges and sheets.
    return on_view(face, [&](const views::Face& view) { return SharedFace::from_view(face.model, view.reversed()); });
}

ExploreResult<SharedShell> outer_shell(const SharedSolid& solid) {
    return on_view(solid, [&](const views::Solid& view) {
        const topology::SolidAttr* record = view.model().solids().get(view.key());
        VOREL_CHECK(record != nullptr, "solid key should be in map");
        // The record names the outer shell by a dart only. The sheet key is looked up from that
        // dart, which also becomes the dart of the returned handle.
        const Dart root = record->outer_shell;
        const auto sheet = view.model().sheet_key(root);
        VOREL_CHECK(sheet.has_value(), "solid outer shell must have a sheet");
        return SharedShell{solid.model, *sheet, root};
    });
}

ExploreResult<std::vector<SharedShell>> inner_shells(const SharedSolid& solid) { return shells_of(solid, false); }

ExploreResult<std::vector<SharedShell>> shells(const SharedSolid& solid) { return shells_of(solid, true); }

ExploreResult<std::vector<SharedVertex>> vertices(const SharedSolid& solid) {
    return walked<SharedVertex>(solid, [](const views::Solid& view) { return view.vertices(); });
}

// This count and the two after it build the whole list just to take its size, so each costs a full
// walk of the solid. `vertex_count` therefore agrees with the length of the list that `vertices`
// returns.
ExploreResult<std::size_t> face_count(const SharedSolid& solid) {
    return on_view(solid, [](const views::Solid& view) { return view.faces().size(); });
}

ExploreResult<std::size_t> edge_count(const SharedSolid& solid) {
    return on_view(solid, [](const views::Solid& view) { return view.edges().size(); });
}

ExploreResult<std::size_t> vertex_count(const SharedSolid& solid) {
    return on_view(solid, [](const views::Solid& view) { return view.vertices().size(); });
}

ExploreResult<bool> is_closed(const SharedSheet& sheet) {
    return on_view(sheet, [](const views::Sheet& view) { return view.is_closed(); });
}

ExploreResult<std::vector<Dart>> darts(const SharedSheet& sheet) {
    return on_view(sheet, [](const views::Sheet& view) { return view.model().sheet_component_darts(view.dart()); });
}

ExploreResult<std::vector<SharedFace>> faces(const SharedSheet& sheet) {
    return walked<SharedFace>(sheet, [](const views::Sheet& view) { return view.faces(); });
}

ExploreResult<std::vector<SharedEdge>> edges(const SharedSheet& sheet) {
    return walked<SharedEdge>(sheet, [](const views::Sheet& view) { return view.edges(); });
}

ExploreResult<std::vector<SharedVertex>> vertices(const SharedSheet& sheet) {
    return walked<SharedVertex>(sheet, [](const views::Sheet& view) { return view.vertices(); });
}

ExploreResult<SharedSheet> reversed(const SharedSheet& sheet) { return sheet_reversed(sheet); }

// The view of a shell is taken as a `Sheet`, so the shell queries use the same walks as the sheet
// queries above.
ExploreResult<std::vector<SharedFace>> faces(const SharedShell& shell) {
    return walked<SharedFace>(shell, [](const views::Sheet& view) { return view.faces(); });
}

ExploreResult<std::vector<SharedEdge>> edges(const SharedShell& shell) {
    return walked<SharedEdge>(shell, [](const views::Sheet& view) { return view.edges(); });
}

ExploreResult<std::vector<SharedVertex>> vertices(const SharedShell& shell) {
    return walked<SharedVertex>(shell, [](const views::Sheet& view) { return view.vertices(); });
}

ExploreResult<SharedShell> reversed(const SharedShell& shell) { return sheet_reversed(shell); }

ExploreResult<bool> is_closed(const SharedProfile& profile) {
    return on_view(profile, [](const views::Profile& view) { return view.is_closed(); });
}

ExploreResult<SharedVertex> start(const SharedProfile& profile) { return profile_end(profile, false); }

ExploreResult<SharedVertex> end(const SharedProfile& profile) { return profile_end(profile, true); }

ExploreResult<std::vector<Dart>> darts(const SharedProfile& profile) {
    return on_view(profile, [](const views::Profile& view) {
        // The walk begins at the view's dart, so the handle's direction decides the order of the
        // list.
        return model::ProfileIterator(view.model(), view.dart()).collect();
    });
}

ExploreResult<std::vector<SharedEdge>> edges(const SharedProfile& profile) {
    return walked<SharedEdge>(profile, [](const views::Profile& view) { return view.edges(); });
}

ExploreResult<std::vector<SharedVertex>> vertices(const SharedProfile& profile) {
    return walked<SharedVertex>(profile, [](const views::Profile& view) { return view.vertices(); });
}

ExploreResult<SharedProfile> reversed(const SharedProfile& profile) {
    return on_view(profile, [&](const views::Profile& view) {
        const model::Model& model = view.model();
        // At a free end the far end of the first edge would see only that
        // edge: start from the far end of the whole chain instead.
        Dart dart = model.topology().alpha(0, view.dart());
        // When `turn_where` finds a turn at the starting dart, the other end of the first edge is
        // enough. Otherwise, for a chain AB, BC, CD seen from its free end A, that step would stop
        // at B, so the start moves to the far end D.
        if (!model::turn_where(model, view.dart())) {
            const std::vector<Dart> walk = model::ProfileIterator(model, view.dart()).collect();
            // `back()` requires that the walk holds at least one dart.
            dart = walk.back();
        }
        // Only the dart differs from the given handle; the key still names the same profile.
        return SharedProfile{profile.model, profile.key, dart};
    });
}

ExploreResult<std::vector<Dart>> darts(const SharedLoop& loop) {
    return on_view(loop, [](const views::Loop& view) { return view.darts(); });
}

ExploreResult<std::vector<SharedEdge>> edges(const SharedLoop& loop) {
    return walked<SharedEdge>(loop, [](const views::Loop& view) { return view.edges(); });
}

ExploreResult<std::vector<SharedVertex>> vertices(const SharedLoop& loop) {
    return walked<SharedVertex>(loop, [](const views::Loop& view) { return view.vertices(); });
}

ExploreResult<SharedLoop> reversed(const SharedLoop& loop) {
    // As for a face, the turned view supplies the handle, so it does not have to be worked out
    // from the old dart.
    return on_view(loop, [&](const views::Loop& view) { return SharedLoop::from_view(loop.model, view.reversed()); });
}

}  // namespace vorel::binding_common
