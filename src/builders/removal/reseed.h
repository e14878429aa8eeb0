#pragma once

#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "builders/removal/removal_pairs.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"

namespace vorel::builders::removal {

// Each removed dart's removal partner, or none.
using PartnerMap = std::unordered_map<Dart, std::optional<Dart>>;

// The entries (key, seed), in the order given, whose seed is a removed dart,
// each with that dart's partner (none when it has none).
template <class Key>
[[nodiscard]] std::vector<std::pair<Key, std::optional<Dart>>> reseeded(std::span<const std::pair<Key, Dart>> entries,
                                                                        const PartnerMap& partners) {
    std::vector<std::pair<Key, std::optional<Dart>>> moved;
    for (const auto& [key, seed] : entries) {
        const auto found = partners.find(seed);
        if (found != partners.end()) moved.emplace_back(key, found->second);
    }
    return moved;
}

// Whether `dart` lies on an edge that a face or solid owns as a cut.
[[nodiscard]] bool is_on_cut(const model::Model& model, Dart dart);

// Moves every vertex, edge, profile, sheet, face and solid record seeded on
// a removed dart to a surviving dart of its cell, or drops it. Runs before
// any dart is unlinked, so that its walks see the map as it was.
void reseed_attributes(model::edit::ModelEdit& edit, const DartSet& removed, const PartnerMap& partners);

// The new root of a shell whose root may be removed: the root itself when
// it is not, its partner when that is off every cut, else the first dart of
// the shell side (breadth-first over alpha_0, alpha_1, alpha_2) oriented as
// the root that is neither removed nor on a cut; none when there is no such
// dart.
[[nodiscard]] std::optional<Dart> rerooted_shell(const model::Model& model, const DartSet& removed,
                                                 const PartnerMap& partners, Dart root);

// Erases every pcurve keyed by a removed dart from every face.
void drop_pcurves(model::edit::ModelEdit& edit, const DartSet& removed);

// Logs the merge into `profile` (or the profile it was merged into) of every
// other profile that now lies on the same wire and was not merged before.
void merge_rejoined_profiles(model::edit::ModelEdit& edit, topology::ProfileKey profile);

// Moves onto the dart of `profile` every record of a profile merged, in the
// open edit, into the same survivor that lies on the wire of `split_off`:
// the part of a split loop that takes a new profile. Left there, such a
// record would carry the old loop's lineage onto the new one, and a later
// removal would read the old loop's survivor from it.
void gather_merged_profiles(model::edit::ModelEdit& edit, topology::ProfileKey profile, Dart split_off);

}  // namespace vorel::builders::removal
