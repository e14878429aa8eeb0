#pragma once

// What a model keeps of its derived data across edits, to be repaired or
// checked rather than built afresh. Only the model's own sources read it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/model.h"
#include "topology/cell_representatives.h"
#include "topology/dart.h"
#include "topology/embedding/embedding_index.h"

namespace vorel::model {

// The index is kept only while every change of the map since its build is
// noted; a longer list than this (or than the map's darts) costs about as
// much to repair over as a build, so the index is dropped instead.
inline constexpr std::size_t kept_change_limit = 4096;

// A traced shell component with what its trace read: the darts whose
// involution images and owners it depends on, and the touch count of the
// model when it was traced (see `Model::KeptEmbeddingIndex::touched`).
struct KeptShell {
    std::uint64_t traced_at = 0;
    std::vector<Dart> reads;
    std::vector<Dart> component;
};

struct Model::KeptEmbeddingIndex {
    // Guards the fields below against a commit's check that reads them
    // beside readers building the index, and the kept shells against
    // readers tracing beside each other.
    std::mutex mutex;
    std::optional<topology::embedding::EmbeddingIndex> index;
    std::vector<topology::embedding::DartChange> changes;
    // The tables of cell representatives of earlier states, per dimension,
    // and the darts their repairs must start from (see
    // `CellRepresentatives::repair`): the seeds of each table begin at its
    // place in the one list.
    std::array<std::optional<topology::CellRepresentatives>, 4> representatives;
    std::array<std::size_t, 4> seeds_from{};
    std::vector<Dart> representative_seeds;
    // Per dart, the count of touches at its last one: a touch is a change of
    // the dart's involution images or, once an index is laid, of its owner
    // in some dimension. A shell traced at count t still holds while every
    // dart it read was last touched at or before t. Darts past the list were
    // never touched.
    std::vector<std::uint64_t> touched;
    std::uint64_t touches = 0;
    std::unordered_map<Dart, KeptShell> shells;
    // The count of kept shells at which those that no longer hold are swept.
    static constexpr std::size_t min_sweep = 64;
    std::size_t sweep_at = min_sweep;

    [[nodiscard]] bool keeps_representatives() const {
        return std::ranges::any_of(representatives, [](const auto& table) { return table.has_value(); });
    }
    void forget_representatives() {
        for (auto& table : representatives) table.reset();
        representative_seeds.clear();
    }
    // Notes `dart` as a seed of the kept tables' repairs; past the change
    // limit (or the map's darts) the tables are dropped instead.
    void note_seed(Dart dart, std::size_t dart_count) {
        if (!keeps_representatives()) return;
        if (representative_seeds.size() >= std::max(kept_change_limit, dart_count)) {
            forget_representatives();
            return;
        }
        representative_seeds.push_back(dart);
    }
    // Notes a touch of each of `darts`; nothing to note while no shell is
    // kept, as only kept shells read the counts.
    void touch(std::span<const Dart> darts) {
        if (shells.empty()) return;
        ++touches;
        for (const Dart dart : darts) {
            if (touched.size() <= dart.value) touched.resize(dart.value + 1, 0);
            touched[dart.value] = touches;
        }
    }
    // Follows a removal of isolated darts: the kept shells that read none of
    // them take the darts' new numbers, the others go.
    void renumber_shells(const topology::DartRenumbering& renumbering) {
        const auto renumbered = [&](std::vector<Dart>& darts) {
            for (Dart& dart : darts) {
                const auto to = dart.value < renumbering.new_darts.size() ? renumbering.new_darts[dart.value]
                                                                          : std::nullopt;
                if (!to) return false;
                dart = *to;
            }
            return true;
        };
        std::unordered_map<Dart, KeptShell> moved;
        moved.reserve(shells.size());
        for (auto& [root, shell] : shells) {
            std::vector<Dart> roots{root};
            if (!renumbered(roots) || !renumbered(shell.reads) || !renumbered(shell.component)) continue;
            moved.emplace(roots.front(), std::move(shell));
        }
        shells = std::move(moved);
        // New numbers keep the order of the old ones, so the counts close up
        // in place.
        std::size_t kept = 0;
        for (std::size_t d = 0; d < touched.size(); ++d) {
            if (d < renumbering.new_darts.size() && renumbering.new_darts[d]) touched[kept++] = touched[d];
        }
        touched.resize(kept);
    }
    // Drops every kept shell, after a change that is not noted dart by dart.
    void forget_shells() {
        shells.clear();
        touched.clear();
    }
    // Keeps `shell` as traced from `root`. A shell that no longer holds stays
    // until its root is asked again or its darts go, so the ones that no
    // longer hold are dropped whenever the kept shells have doubled since the
    // last such sweep: memory stays in step with the shells that hold.
    void keep_shell(Dart root, KeptShell shell) {
        shells.insert_or_assign(root, std::move(shell));
        if (shells.size() < sweep_at) return;
        std::erase_if(shells, [&](const auto& entry) { return !holds(entry.second); });
        sweep_at = std::max(min_sweep, 2 * shells.size());
    }
    // The kept shell traced from `root`, while nothing it read has been
    // touched since.
    [[nodiscard]] const KeptShell* kept_shell(Dart root) const {
        const auto found = shells.find(root);
        if (found == shells.end() || !holds(found->second)) return nullptr;
        return &found->second;
    }
    // Whether nothing `shell` read has been touched since its trace.
    [[nodiscard]] bool holds(const KeptShell& shell) const {
        return std::ranges::none_of(shell.reads, [&](Dart dart) {
            return dart.value < touched.size() && touched[dart.value] > shell.traced_at;
        });
    }
};

}  // namespace vorel::model
