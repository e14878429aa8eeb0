/*
 * Turns faces around by moving loop seeds and pcurve keys to the other end of their edges and
 * reversing the pcurves. Reading and writing are kept apart: `reversed_winding` works out the new
 * record from an unchanged model, and `write_winding` stores it. The batch function finishes its
 * reads before the first write, unless a repeated face makes the turns depend on each other.
 */
#include "builders/faces/face_winding.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "builders/faces/polygon.h"
#include "model/views/edge.h"
#include "model/views/face.h"

namespace vorel::builders::faces {
namespace {

using topology::Dart;
using topology::Dim;
using topology::FaceKey;

// An insert that adds nothing marks a repeat and ends the scan: {A, B, A} stops at the third key.
bool has_repeats(std::span<const FaceKey> faces) {
    std::unordered_set<FaceKey> seen;
    seen.reserve(faces.size());
    return !std::ranges::all_of(faces, [&seen](FaceKey face) { return seen.insert(face).second; });
}

// The face must be live, as the record is used without a test; the batch only passes keys that
// `reversed_winding` found. Other fields of the record stay as they are.
void write_winding(model::edit::ModelEdit& edit, FaceKey face, ReversedWinding winding) {
    auto* attr = edit.model().edit_faces().get(face);
    attr->boundary = std::move(winding.boundary);
    attr->pcurves = std::move(winding.pcurves);
}

}  // namespace

std::optional<ReversedWinding> reversed_winding(const model::Model& model, FaceKey face) {
    const auto* stored = model.faces().get(face);
    if (stored == nullptr) return std::nullopt;
    const auto& map = model.topology();
    auto boundary = stored->boundary;
    if (const auto* loops = std::get_if<topology::BoundaryLoops>(&boundary.value)) {
        auto reversed = *loops;
        // alpha_0 leads to the other end of the same edge, from where the walk runs the opposite
        // way. A boundary that is not a loop list has no seeds here and is kept unchanged.
        for (auto& loop : reversed.loops) loop.set_seed(map.alpha(Dim::Zero, loop.seed()));
        boundary.value = std::move(reversed);
    }
    // The face's own key, not its cell's looked up: every reversal drops the
    // faces index, and a lookup would build it again for each face that a
    // caller turns around one after another.
    topology::PcurveMap pcurves;
    for (const auto& edge : model::views::Face(model, face, false).edges()) {
        const Dart dart = edge.core().dart();
        const auto found = stored->pcurves.find(dart);
        // An edge use without a pcurve stays without one.
        if (found == stored->pcurves.end()) continue;
        // The turned loop uses this edge from its other end, so both the key and the curve's
        // direction must change together.
        pcurves.insert_or_assign(map.alpha(Dim::Zero, dart), found->second.reversed());
    }
    return ReversedWinding{std::move(boundary), std::move(pcurves)};
}

void reverse_faces_winding_edit(model::edit::ModelEdit& edit, std::span<const FaceKey> faces) {
    // For {A, A} the batch would read the same original record twice and write the same result
    // twice, leaving A turned once instead of twice.
    if (has_repeats(faces)) {
        for (const FaceKey face : faces) reverse_face_winding_edit(edit, face);
        return;
    }
    std::vector<std::pair<FaceKey, ReversedWinding>> windings;
    windings.reserve(faces.size());
    for (const FaceKey face : faces) {
        if (auto winding = reversed_winding(edit.model(), face)) windings.emplace_back(face, std::move(*winding));
    }
    for (auto& [face, winding] : windings) write_winding(edit, face, std::move(winding));
}

}  // namespace vorel::builders::faces
