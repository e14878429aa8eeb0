#include "boolean/pinched_loops.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "builders/faces/loop_queries.h"
#include "builders/scaffold.h"
#include "geometry/point3.h"
#include "model/views/cell_lookup.h"
#include "topology/face_boundary.h"

namespace vorel::builders::boolean::assemble {
namespace {

using topology::Dart;
using topology::Dim;
using topology::FaceKey;
using topology::VertexKey;

// A loop corner at a vertex: the dart that ends an edge use there.
struct Corner {
    Dart dart;
    VertexKey vertex;
    geometry::Point3 point;
};

// The corners of the loop at `seed` that have a vertex, in loop order.
std::vector<Corner> loop_corners(const model::Model& model, Dart seed) {
    std::vector<Corner> corners;
    for (const Dart use : faces::walked_loop(model, seed)) {
        const Dart end = model.topology().alpha(Dim::Zero, use);
        const auto vertex = model::views::vertex_at(model, end);
        const auto* attr = vertex ? model.vertices().get(*vertex) : nullptr;
        if (attr != nullptr) corners.push_back({end, *vertex, attr->point});
    }
    return corners;
}

// A corner of each loop at two vertices within `tolerance` of each other.
std::optional<std::pair<Corner, Corner>> pinch(const std::vector<Corner>& first, const std::vector<Corner>& second,
                                               double tolerance) {
    for (const Corner& a : first) {
        for (const Corner& b : second) {
            if (a.vertex != b.vertex && geometry::distance_squared(a.point, b.point) <= tolerance * tolerance) {
                return std::pair{a, b};
            }
        }
    }
    return std::nullopt;
}

// Whether the two loops make one outer loop when joined: an outer loop and
// a hole, or two loops wrapping the other way round each other.
bool joins_into_outer(const topology::LoopDefinition& first, const topology::LoopDefinition& second) {
    const auto wraps = [](const topology::LoopDefinition& loop) {
        return std::holds_alternative<topology::WrappingLoop>(loop.value);
    };
    return (first.is_outer() && second.is_inner()) || (first.is_inner() && second.is_outer()) ||
           (wraps(first) && wraps(second));
}

// Takes the cut `cut` out of its face's boundary, each loop closed again
// where the cut left it; its darts are left free of every link, and a vertex
// or profile recorded at one of them moves to the loop dart beside it.
std::expected<void, model::edit::ModelEditError> take_out_cut(model::edit::ModelEdit& edit,
                                                              const scaffold::CutAttachment& cut,
                                                              std::array<Dart, 4>& darts) {
    const auto& map = edit.model().topology();
    darts = {cut.first, map.alpha(Dim::Zero, cut.first), cut.second, map.alpha(Dim::Zero, cut.second)};
    for (const Dart dart : darts) {
        const Dart beside = map.alpha(Dim::One, dart);
        for (auto [key, vertex] : edit.model().edit_vertices()) {
            if (vertex.dart == dart) vertex.dart = beside;
        }
        for (auto [key, profile] : edit.model().edit_profiles()) {
            if (profile.dart == dart) profile.dart = beside;
        }
    }
    // Each end of the cut sits in a corner between the darts before one side
    // and after the other.
    std::vector<std::pair<Dart, Dart>> closed;
    for (const Dart side : {darts[0], darts[1]}) {
        closed.emplace_back(map.alpha(Dim::One, side), map.alpha(Dim::One, map.alpha(Dim::Two, side)));
    }
    for (const Dart dart : darts) {
        for (const auto dim : {Dim::Zero, Dim::One, Dim::Two}) {
            if (map.is_free(dim, dart)) continue;
            if (auto unlinked = edit.unlink(dim, dart); !unlinked) return unlinked;
        }
    }
    for (const auto& [a, b] : closed) {
        if (auto linked = edit.link(Dim::One, a, b); !linked) return linked;
    }
    return {};
}

// Runs the loops of the corners `a` and `b` of one face into each other
// there: each corner's dart of the face's orientation is linked to the
// other's second dart. `opposite` when `b` runs against `a`.
std::expected<void, model::edit::ModelEditError> splice(model::edit::ModelEdit& edit, Dart a, Dart b, bool opposite) {
    const auto& map = edit.model().topology();
    if (opposite) b = map.alpha(Dim::One, b);
    const Dart after_a = map.alpha(Dim::One, a);
    const Dart after_b = map.alpha(Dim::One, b);
    for (const Dart dart : {a, b}) {
        if (auto unlinked = edit.unlink(Dim::One, dart); !unlinked) return unlinked;
    }
    if (auto linked = edit.link(Dim::One, a, after_b); !linked) return linked;
    return edit.link(Dim::One, b, after_a);
}

}  // namespace

std::expected<void, BooleanError> join_pinched_loops(model::edit::ModelEdit& edit, std::span<const FaceKey> kept,
                                                     double tolerance, MergeMap<VertexKey>& vertices) {
    const auto failed = [](model::edit::ModelEditError error) {
        return std::unexpected(
            BooleanError::TransactionFailed{Owned<model::edit::ModelEditError>::make(std::move(error))});
    };
    std::vector<Dart> removed;
    for (const FaceKey face : kept) {
        const model::Model& model = edit.model();
        const auto* attr = model.faces().get(face);
        const auto* loops = attr != nullptr ? attr->boundary.loop_list() : nullptr;
        if (loops == nullptr || loops->size() != 2 || !joins_into_outer((*loops)[0], (*loops)[1])) continue;
        const Dart first_seed = (*loops)[0].seed();
        const Dart second_seed = (*loops)[1].seed();
        const auto second_walk = faces::walked_loop(model, second_seed);
        const auto cut = scaffold::CutAttachment::on_loop(model, second_walk);
        if (!cut) continue;
        const auto corners = pinch(loop_corners(model, first_seed), loop_corners(model, second_seed), tolerance);
        if (!corners) continue;
        const auto profile = model.profile_key(second_seed);
        const auto& [a, b] = *corners;
        // Read while the cut still joins the loops into one 2-cell.
        const bool opposite = model.cell_orientation_from_seed(a.dart, b.dart, Dim::Two).value_or(false);
        std::array<Dart, 4> cut_darts{};
        if (auto taken = take_out_cut(edit, *cut, cut_darts); !taken) return failed(std::move(taken.error()));
        if (auto spliced = splice(edit, a.dart, b.dart, opposite); !spliced) {
            return failed(std::move(spliced.error()));
        }
        removed.insert(removed.end(), cut_darts.begin(), cut_darts.end());
        edit.merge_vertices_into(a.vertex, b.vertex);
        vertices[b.vertex] = a.vertex;
        if (profile) edit.remove_profile(*profile);
        auto& changed = *edit.model().edit_faces().get(face);
        changed.set_boundary({topology::LoopDefinition::outer(first_seed)}, first_seed);
        edit.model().invalidate_derived_indexes();
    }
    if (!removed.empty()) static_cast<void>(edit.remove_isolated_darts(removed));
    return {};
}

}  // namespace vorel::builders::boolean::assemble
