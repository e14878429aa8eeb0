/*
 * Reads a solid's shells from its stored record on each call and gathers their cells. The three
 * cell queries start from `shells`, which puts the outer shell ahead of the inner ones, and pass
 * through `first_per_key`. A cell met in two shells therefore keeps the view read from the earlier
 * one.
 */
#include "model/views/solid.h"

#include <unordered_set>

#include "model/model.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::model::views {
namespace {

using topology::Dart;

const topology::SolidAttr& solid_record(const Model& model, topology::SolidKey key) {
    const auto* record = model.solids().get(key);
    VOREL_CHECK(record != nullptr, "solid key should be in map");
    return *record;
}

// The views that `of_shell` gives for each shell in turn, keeping the first
// view of each key.
template <class View, class Of, class KeyOf>
std::vector<View> first_per_key(const std::vector<Sheet>& shells, Of of_shell, KeyOf key_of) {
    std::vector<View> views;
    // One set serves all shells: each sheet already lists its cells once, so this drops repeats
    // between shells.
    std::unordered_set<decltype(key_of(std::declval<const View&>()))> listed;
    for (const auto& shell : shells) {
        for (auto& view : of_shell(shell)) {
            // The key is read before the view is moved from.
            if (listed.insert(key_of(view)).second) views.push_back(std::move(view));
        }
    }
    return views;
}

}  // namespace

std::vector<Sheet> Solid::shells() const {
    const auto& record = solid_record(*model_, key_);
    // The record stores a dart for each shell, so the sheet key is looked up from it.
    const auto outer = model_->sheet_key(record.outer_shell);
    VOREL_CHECK(outer.has_value(), "solid outer shell must have a sheet");
    std::vector<Sheet> shells{Sheet(*model_, *outer, record.outer_shell)};
    // A missing list and an empty one both add nothing here; only `inner_shells` tells them apart.
    if (auto inner = inner_shells()) shells.insert(shells.end(), inner->begin(), inner->end());
    return shells;
}

std::optional<std::vector<Sheet>> Solid::inner_shells() const {
    const auto& record = solid_record(*model_, key_);
    if (!record.inner_shells) return std::nullopt;
    std::vector<Sheet> shells;
    for (Dart dart : *record.inner_shells) {
        const auto key = model_->sheet_key(dart);
        VOREL_CHECK(key.has_value(), "solid inner shell must have a sheet");
        shells.emplace_back(*model_, *key, dart);
    }
    return shells;
}

std::vector<Face> Solid::faces() const {
    return first_per_key<Face>(
        shells(), [](const Sheet& shell) { return shell.faces(); }, [](const Face& face) { return face.key(); });
}

std::vector<Edge> Solid::edges() const {
    return first_per_key<Edge>(
        shells(), [](const Sheet& shell) { return shell.edges(); }, [](const Edge& edge) { return edge.core().key(); });
}

std::vector<Vertex> Solid::vertices() const {
    return first_per_key<Vertex>(
        shells(), [](const Sheet& shell) { return shell.vertices(); },
        [](const Vertex& vertex) { return vertex.key(); });
}

}  // namespace vorel::model::views
