#include "builders/faces/hanging_cuts.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "builders/faces/loop_queries.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::faces {

using topology::Dart;
using topology::Dim;

std::vector<HangingCut> cuts_to_held_holes(const model::Model& model, topology::FaceKey face,
                                           std::span<const Dart> held) {
    const auto& map = model.topology();
    const auto& cuts = model.embedding().cells[topology::index_of(Dim::One)];
    std::vector<HangingCut> found;
    const auto* attr = model.faces().get(face);
    const auto* loops = attr != nullptr ? attr->boundary.loop_list() : nullptr;
    if (held.empty() || loops == nullptr) return found;
    // The darts of the held holes' edge uses, at both ends.
    std::vector<Dart> held_darts;
    for (const Dart seed : held) {
        for (const Dart use : walked_loop(model, seed)) {
            held_darts.push_back(use);
            held_darts.push_back(map.alpha(Dim::Zero, use));
        }
    }
    std::vector<Dart> taken;
    for (const bool before_use : {false, true}) {
        for (const auto& loop : *loops) {
            if (std::ranges::find(held, loop.seed()) != held.end()) continue;
            for (const Dart use : walked_loop(model, loop.seed())) {
                // Several cuts can hang at one corner (holes joined at one
                // vertex): each is passed, the next one round the corner
                // beyond its other side.
                Dart cut = before_use ? map.alpha(Dim::One, use) : scaffold::CutAttachment::across(use, model);
                for (std::size_t passed = 0; passed <= held_darts.size() + loops->size() &&
                                             topology::embedding::is_embedded_cell(map, cuts, cut);
                     ++passed, cut = map.alpha(Dim::One, map.alpha(Dim::Two, cut))) {
                    const Dart edge = map.cell_representative(cut, Dim::One);
                    if (std::ranges::find(taken, edge) != taken.end()) continue;
                    // The cut may come in at its far corner beside other
                    // cuts (holes hung on one hole's vertex): the loop it
                    // joins is the one whose use goes on past them.
                    const Dart reached = use_past_cuts(model, scaffold::CutAttachment::across(cut, model));
                    if (std::ranges::find(held_darts, reached) != held_darts.end()) {
                        found.push_back({{cut, map.alpha(Dim::Two, cut)}, before_use});
                        taken.push_back(edge);
                    }
                }
            }
        }
    }
    return found;
}

std::optional<scaffold::CutAttachment> cut_into_hole(const model::Model& model, Dart from, Dart to) {
    // The walk comes to the loop at one of its corners, at its next use or
    // at the first cut that leaves that corner (which the walk follows
    // before the use).
    std::unordered_set<Dart> arrivals;
    for (const Dart use : walked_loop(model, to)) {
        arrivals.insert(use);
        for (const Dart cut : cuts_at_corner(model, scaffold::CutAttachment::across(use, model))) arrivals.insert(cut);
    }
    const auto& map = model.topology();
    // The cycle passes no dart twice: the bound only stops a walk that
    // never closes.
    const std::size_t limit = map.dart_count();
    Dart previous = from;
    for (std::size_t step = 0; step < limit; ++step) {
        const Dart next = scaffold::CutAttachment::across(previous, model);
        if (next == from) return std::nullopt;
        if (arrivals.contains(next)) {
            if (!is_cut(model, previous)) return std::nullopt;
            return scaffold::CutAttachment{previous, map.alpha(Dim::Two, previous)};
        }
        previous = next;
    }
    return std::nullopt;
}

std::expected<void, FaceImprintSplitError> rehang_on_loop(model::edit::ModelEdit& edit,
                                                          std::span<const HangingCut> hanging,
                                                          topology::FaceKey receiver, Dart seed) {
    for (const auto& [cut, before_use] : hanging) {
        const Dart corner = before_use ? edit.model().topology().alpha(Dim::One, seed) : seed;
        if (auto moved = cut.move_after(edit, corner); !moved) {
            return std::unexpected(FaceImprintSplitError(std::move(moved.error())));
        }
        cut.give_to(edit, receiver);
    }
    return {};
}

}  // namespace vorel::builders::faces
