#include "model/views/merge_topology.h"

#include <unordered_set>
#include <vector>

#include "model/model.h"
#include "model/profile_iterator.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/profile.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "support/check.h"

namespace vorel::model::views {
namespace {

using topology::Dart;
using topology::Dim;

// `darts` without repeats, each at its first occurrence.
std::vector<Dart> first_occurrences(const std::vector<Dart>& darts) {
    std::unordered_set<Dart> listed;
    listed.reserve(darts.size());
    std::vector<Dart> kept;
    kept.reserve(darts.size());
    for (Dart dart : darts) {
        if (listed.insert(dart).second) kept.push_back(dart);
    }
    return kept;
}

}  // namespace

MergeSelection merge_topology(const EdgeCore& edge) {
    const Model& model = edge.model();
    return {&model, model.topology().cell(edge.dart(), Dim::One).collect(), edge.dart(), Dim::Three};
}

MergeSelection merge_topology(const Edge& edge) { return merge_topology(edge.core()); }

MergeSelection merge_topology(const Face& face) {
    const Model& model = face.model();
    const auto* record = model.faces().get(face.key());
    VOREL_CHECK(record != nullptr, "face attribute should be in the model");
    const Dart seed = record->seed();
    return {&model, face.region_darts(), face.is_reversed() ? model.topology().alpha(Dim::Zero, seed) : seed,
            Dim::Three};
}

MergeSelection merge_topology(const Profile& profile) {
    const Model& model = profile.model();
    return {&model, ProfileIterator(model, profile.dart()).collect(), profile.dart(), Dim::One};
}

MergeSelection merge_topology(const Sheet& sheet) {
    const Model& model = sheet.model();
    return {&model, first_occurrences(model.sheet_component_darts(sheet.dart())), sheet.dart(), Dim::Three};
}

MergeSelection merge_topology(const Solid& solid) {
    const Model& model = solid.model();
    const auto shells = solid.shells();
    std::vector<Dart> darts;
    for (const Sheet& shell : shells) {
        const auto component = model.sheet_component_darts(shell.dart());
        darts.insert(darts.end(), component.begin(), component.end());
    }
    // The shells' components leave out the cut faces that join a void to
    // the outer shell inside the volume; without them the solid's volume,
    // which a copy of the solid and of its sheets needs whole, would not be
    // selected. They follow the shells.
    for (const Sheet& shell : shells) {
        const auto volume = model.topology().cell(shell.dart(), Dim::Three).collect();
        darts.insert(darts.end(), volume.begin(), volume.end());
    }
    return {&model, first_occurrences(darts), solid.dart(), Dim::Three};
}

}  // namespace vorel::model::views
