#include "boolean/assemble.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "boolean/pinched_loops.h"
#include "boolean/sew.h"
#include "boolean/touching_lines.h"
#include "builders/faces/face_winding.h"
#include "builders/scaffold.h"
#include "measure/integrate/face_integrals.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "support/check.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::boolean::assemble {

namespace {

using topology::Dart;
using topology::EdgeKey;
using topology::FaceKey;
using topology::SheetKey;
using topology::SolidKey;
using topology::VertexKey;
using topology::edit::EditEvent;
using topology::edit::EditKey;
using topology::edit::EditOrigin;

BooleanError transaction_failed(model::edit::ModelEditError error) {
    return BooleanError::TransactionFailed{Owned<model::edit::ModelEditError>::make(std::move(error))};
}

Dart face_seed(const model::Model& model, FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    return attr->seed();
}

// The key that the model's sheet index gives for each of `darts`, found
// without building the index over every sheet of the model. A shell holds
// only darts that the map connects to its root, so only the sheets rooted
// in the connected parts of the map that hold the darts are traced, in slot
// order: of two sheets that hold a dart the later one holds it, as in the
// index. A dart, a root or a link outside the map is left to the index.
std::vector<std::optional<SheetKey>> sheets_at(const model::Model& model, std::span<const Dart> darts) {
    const auto& map = model.topology();
    const std::size_t count = map.dart_count();
    const auto outside = [count](Dart dart) { return dart.value >= count; };
    const auto from_index = [&] {
        std::vector<std::optional<SheetKey>> keys;
        keys.reserve(darts.size());
        for (const Dart dart : darts) keys.push_back(model.sheet_key(dart));
        return keys;
    };
    if (std::ranges::any_of(darts, outside)) return from_index();
    for (const auto& [key, sheet] : model.sheets()) {
        if (outside(sheet.root)) return from_index();
    }
    std::vector<bool> reached(count, false);
    std::vector<Dart> stack;
    // The places in `darts` of each dart asked about, chained from the last:
    // `last_asked` by dart number, `earlier_asked` by place.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> last_asked(count, none);
    std::vector<std::size_t> earlier_asked(darts.size(), none);
    for (std::size_t i = 0; i < darts.size(); ++i) {
        earlier_asked[i] = last_asked[darts[i].value];
        last_asked[darts[i].value] = i;
        if (reached[darts[i].value]) continue;
        reached[darts[i].value] = true;
        stack.push_back(darts[i]);
    }
    while (!stack.empty()) {
        const Dart dart = stack.back();
        stack.pop_back();
        for (const auto dim : {topology::Dim::Zero, topology::Dim::One, topology::Dim::Two, topology::Dim::Three}) {
            const Dart next = map.alpha(dim, dart);
            if (outside(next)) return from_index();
            if (reached[next.value]) continue;
            reached[next.value] = true;
            stack.push_back(next);
        }
    }
    std::vector<std::optional<SheetKey>> keys(darts.size());
    for (const auto& [key, sheet] : model.sheets()) {
        if (!reached[sheet.root.value]) continue;
        for (const Dart dart : model.sheet_component_darts(sheet.root)) {
            for (std::size_t i = last_asked[dart.value]; i != none; i = earlier_asked[i]) keys[i] = key;
        }
    }
    return keys;
}

// What the operands hold before they are taken apart: the sheet of each
// kept face, and the shells of every operand solid, sorted, each once.
struct OperandSheets {
    std::unordered_map<FaceKey, SheetKey> of_kept;
    std::vector<SheetKey> shells;
};

OperandSheets operand_sheets(const model::Model& model, std::span<const FaceKey> kept,
                             const Operands<SolidKey>& operands) {
    // The seeds of the kept faces, then each operand's outer shell and its
    // inner shells, looked up together.
    std::vector<Dart> darts;
    for (const FaceKey face : kept) darts.push_back(face_seed(model, face));
    std::vector<std::pair<std::size_t, bool>> shell_darts;
    for (const auto& operand : operands.operands) {
        const auto* attr = model.solids().get(operand.key);
        if (attr == nullptr) continue;
        shell_darts.emplace_back(darts.size(), true);
        darts.push_back(attr->outer_shell);
        if (!attr->inner_shells) continue;
        for (const Dart inner : *attr->inner_shells) {
            shell_darts.emplace_back(darts.size(), false);
            darts.push_back(inner);
        }
    }
    const auto keys = sheets_at(model, darts);
    OperandSheets sheets;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (keys[i]) sheets.of_kept.emplace(kept[i], *keys[i]);
    }
    std::set<SheetKey> shells;
    for (const auto& [at, outer] : shell_darts) {
        VOREL_CHECK(keys[at].has_value(),
                    outer ? "solid outer shell must have a sheet" : "solid inner shell must have a sheet");
        shells.insert(*keys[at]);
    }
    sheets.shells.assign(shells.begin(), shells.end());
    return sheets;
}

// The darts of the cut faces that join the shells of `solid`: every 2-cell
// the solid owns, closed under alpha_0, alpha_1 and alpha_3.
std::vector<Dart> cut_darts(const model::Model& model, SolidKey solid) {
    const auto& map = model.topology();
    const auto owner = topology::embedding::EntityOwner::solid(solid);
    std::set<Dart> cut;
    std::vector<Dart> stack;
    for (const auto& [dart, owned_by] : model.embedding().cells[topology::index_of(topology::Dim::Two)]) {
        if (owned_by == owner) stack.push_back(dart);
    }
    while (!stack.empty()) {
        const Dart dart = stack.back();
        stack.pop_back();
        if (!cut.insert(dart).second) continue;
        for (const auto dim : {topology::Dim::Zero, topology::Dim::One, topology::Dim::Three}) {
            stack.push_back(map.alpha(dim, dart));
        }
    }
    return {cut.begin(), cut.end()};
}

// Takes the cut faces `cut` out from between the shells they join: every
// shell dart that a cut face held along alpha_2 is joined again to the one
// across the cut, and the cut's darts are left free of every link.
std::expected<void, model::edit::ModelEditError> undo_shell_cuts(model::edit::ModelEdit& edit,
                                                                 std::span<const Dart> cut) {
    const auto& map = edit.model().topology();
    const std::set<Dart> inside(cut.begin(), cut.end());
    std::vector<std::pair<Dart, Dart>> joins;
    for (const Dart dart : cut) {
        const Dart shell = map.alpha(topology::Dim::Two, dart);
        if (inside.contains(shell)) continue;
        const Dart across = map.alpha(topology::Dim::Two, map.alpha(topology::Dim::Three, dart));
        if (shell < across) joins.emplace_back(shell, across);
    }
    for (const Dart dart : cut) {
        for (const auto dim : {topology::Dim::Zero, topology::Dim::One, topology::Dim::Two, topology::Dim::Three}) {
            if (map.is_free(dim, dart)) continue;
            if (auto unlinked = edit.unlink(dim, dart); !unlinked) return unlinked;
        }
    }
    for (const auto& [shell, across] : joins) {
        if (auto linked = edit.link(topology::Dim::Two, shell, across); !linked) return linked;
    }
    return {};
}

// Takes the operand solids and then their shells out of their stores; the
// darts stay, free of the solids' embedding records.
void unregister_operands(model::edit::ModelEdit& edit, const Operands<SolidKey>& operands,
                         std::span<const SheetKey> shells) {
    model::Model& model = edit.model();
    for (const auto& operand : operands.operands) {
        if (!model.contains(operand.key)) continue;
        static_cast<void>(model.edit_solids().remove(operand.key));
        model.invalidate_derived_indexes();
        model.edit_embedding().disown(topology::embedding::EntityOwner::solid(operand.key));
        model.log_event(EditEvent::removed(EditKey(operand.key)));
    }
    for (const SheetKey shell : shells) {
        if (!model.contains(shell)) continue;
        static_cast<void>(model.edit_sheets().remove(shell));
        model.invalidate_derived_indexes();
        model.log_event(EditEvent::removed(EditKey(shell)));
    }
}

// The kept faces grouped by connection across their edges, the groups in
// the order of their smallest faces, each group starting at its smallest
// face.
std::vector<std::vector<FaceKey>> connected_shells(const model::Model& model, std::span<const FaceKey> kept) {
    std::set<FaceKey> left(kept.begin(), kept.end());
    std::vector<std::vector<FaceKey>> shells;
    std::vector<FaceKey> stack;
    // The faces around an edge are pushed once, from the first face met
    // that runs along it: from any later one they have all been pushed.
    const auto& map = model.topology();
    std::vector<bool> expanded(map.dart_count(), false);
    topology::OrbitMarks marks;
    // The 2-cells met around the edge being expanded, by representative,
    // and the keys they name.
    std::vector<Dart> cells;
    std::vector<FaceKey> keys;
    while (!left.empty()) {
        auto& shell = shells.emplace_back();
        stack.push_back(*left.begin());
        while (!stack.empty()) {
            const FaceKey face = stack.back();
            stack.pop_back();
            if (left.erase(face) == 0) continue;
            shell.push_back(face);
            // The faces around each boundary dart's edge (`edge_face_keys`),
            // by key alone; only those still to be grouped are pushed, as
            // the others would be passed over.
            for (const auto& loop : model::views::Face(model, face, false).loops()) {
                for (const Dart dart : loop.darts()) {
                    const Dart edge = model.cell_representative(dart, topology::Dim::One);
                    if (expanded[edge.value]) continue;
                    expanded[edge.value] = true;
                    cells.clear();
                    keys.clear();
                    for (const Dart walked : map.cell(dart, topology::Dim::One, marks)) {
                        const Dart cell = model.cell_representative(walked, topology::Dim::Two);
                        if (std::ranges::find(cells, cell) != cells.end()) continue;
                        cells.push_back(cell);
                        const auto key = model.get_key<model::Cell2>(cell);
                        if (!key || std::ranges::find(keys, *key) != keys.end()) continue;
                        keys.push_back(*key);
                        if (left.contains(*key)) stack.push_back(*key);
                    }
                }
            }
        }
    }
    return shells;
}

struct ShellSeeds {
    std::vector<Dart> outers;
    std::vector<Dart> inners;
    // Each shell with the faces and the volume it was filed by.
    std::vector<measure::MeasuredShell> measured;
};

// The dart at which the shell of `face` is registered: the face's seed; for
// a face without boundary that the selection turned, whose sense is only
// that of the dart its sheet is read through, the seed's alpha_0 image.
Dart shell_seed(const model::Model& model, FaceKey face, const std::unordered_set<FaceKey>& reversed) {
    const Dart seed = face_seed(model, face);
    if (!reversed.contains(face) || !model.faces().get(face)->boundary.is_closed()) return seed;
    return model.topology().alpha(topology::Dim::Zero, seed);
}

// One shell of the kept faces, read before any is registered: its first
// face, the dart its sheet goes to, and the faces its volume (mm^3) was
// measured over.
struct ReadShell {
    FaceKey first;
    Dart seed;
    std::vector<model::views::Face> faces;
    double volume = 0.0;
};

// Checks that `shell` closes and encloses a volume, and measures it. Every
// shell is read before the first sheet is registered, so that all of them
// are read over the embedding index and the face loops that grouping the
// faces left behind; a registration would drop both. A sheet view reads its
// closure and its faces through its dart alone, and registering the sheet
// changes neither, so the view needs no key yet.
std::expected<ReadShell, BooleanError> read_shell(const model::Model& model, std::span<const FaceKey> shell,
                                                  const std::unordered_set<FaceKey>& reversed, double tolerance) {
    const FaceKey first = shell.front();
    const Dart seed = shell_seed(model, first, reversed);
    const model::views::Sheet view(model, SheetKey{}, seed);
    if (!view.is_closed()) return std::unexpected(BooleanError::OpenResultShell{first});
    // A shell that cannot be measured is no void: filing it as one would
    // join a broken body to the result.
    auto faces = view.faces();
    const auto volume = measure::integrate::signed_volume_of(faces);
    if (!volume) return std::unexpected(BooleanError::ValidationFailed{volume.error()});
    if (!std::isfinite(*volume)) {
        return std::unexpected(BooleanError::ValidationFailed{measure::MeasureError::NonFiniteResult{}});
    }
    if (std::fabs(*volume) <= tolerance * tolerance * tolerance) {
        return std::unexpected(BooleanError::ZeroVolumeShell{first});
    }
    return ReadShell{first, seed, std::move(faces), *volume};
}

// The faces of every read shell, in order.
std::vector<model::views::Face> all_faces(std::span<const ReadShell> shells) {
    std::vector<model::views::Face> faces;
    for (const ReadShell& shell : shells) faces.insert(faces.end(), shell.faces.begin(), shell.faces.end());
    return faces;
}

// Registers the sheet of a read shell and files its seed by the sign of the
// volume it encloses.
void register_shell(model::edit::ModelEdit& edit, ReadShell shell,
                    const std::unordered_map<FaceKey, SheetKey>& old_sheets, ShellSeeds& seeds) {
    const auto old = old_sheets.find(shell.first);
    const auto origin = old == old_sheets.end() ? EditOrigin::fresh() : EditOrigin::from(EditKey(old->second));
    static_cast<void>(edit.add_sheet_with_origin(shell.seed, origin));
    (shell.volume > 0.0 ? seeds.outers : seeds.inners).push_back(shell.seed);
    seeds.measured.push_back({shell.seed, std::move(shell.faces), shell.volume});
}

// The one solid of the outer shell and the voids, joined by cut faces.
std::expected<SolidKey, BooleanError> register_solid(model::edit::ModelEdit& edit, const ShellSeeds& seeds,
                                                     const Operands<SolidKey>& operands) {
    if (seeds.outers.empty()) return std::unexpected(BooleanError::EmptyResult{});
    if (seeds.outers.size() > 1) return std::unexpected(BooleanError::DisconnectedResult{seeds.outers.size()});
    std::vector<EditKey> sources;
    for (const auto& operand : operands.operands) sources.emplace_back(operand.key);
    std::optional<std::vector<Dart>> inner;
    if (!seeds.inners.empty()) inner = seeds.inners;
    const SolidKey solid = edit.add_solid_with_origin({{}, seeds.outers.front(), inner},
                                                      EditOrigin::from_many(std::move(sources)));
    std::vector<Dart> shells{seeds.outers.front()};
    shells.insert(shells.end(), seeds.inners.begin(), seeds.inners.end());
    if (auto cut = scaffold::cut_between_shells(edit, solid, shells); !cut) {
        return std::unexpected(transaction_failed(std::move(cut.error())));
    }
    return solid;
}

// Every face list names the kept fragments of its source face; edge and
// vertex lists follow the sewing merges and lose what is gone.
void update_lineages(std::vector<BooleanLineage>& lineages, std::span<const BoundaryFragment> fragments,
                     const std::unordered_set<FaceKey>& kept, const MergeMap<EdgeKey>& edges,
                     const MergeMap<VertexKey>& vertices, const model::Model& model) {
    for (BooleanLineage& lineage : lineages) {
        for (auto& [source, list] : lineage.faces) list.clear();
    }
    for (const BoundaryFragment& fragment : fragments) {
        if (!kept.contains(fragment.face)) continue;
        VOREL_CHECK(fragment.input < lineages.size(), "a fragment should belong to an operand");
        lineages[fragment.input].faces[fragment.source].push_back(fragment.face);
    }
    for (BooleanLineage& lineage : lineages) {
        for (auto& [source, list] : lineage.edges) remap_live_keys(list, edges, model);
        for (auto& [source, list] : lineage.vertices) remap_live_keys(list, vertices, model);
    }
}

}  // namespace

std::expected<SolidBoolean, BooleanError> run(model::edit::ModelEdit& edit, const BooleanContext& context,
                                              std::span<const BoundaryFragment> fragments, Arrangement arrangement,
                                              SelectionPlan plan) {
    if (plan.kept.empty()) return std::unexpected(BooleanError::EmptyResult{});
    const double tolerance = context.tolerances.linear_tolerance;
    const std::unordered_set<FaceKey> kept(plan.kept.begin(), plan.kept.end());

    auto pairs = section_pairs(arrangement.sections, edit.model(), kept, tolerance);
    if (!pairs) return std::unexpected(std::move(pairs.error()));
    // Read before the reversals, which leave the map and the sheets as they
    // are, so that one reading serves both.
    const auto [old_sheets, shells] = operand_sheets(edit.model(), plan.kept, context.operands);
    faces::reverse_faces_winding_edit(edit, plan.reversed);
    // The cuts that joined an operand's voids to its outer shell go with the
    // operand: left in place they would join its shells into one again.
    std::vector<Dart> cuts;
    for (const auto& operand : context.operands.operands) {
        const auto darts = cut_darts(edit.model(), operand.key);
        if (auto undone = undo_shell_cuts(edit, darts); !undone) {
            return std::unexpected(transaction_failed(std::move(undone.error())));
        }
        cuts.insert(cuts.end(), darts.begin(), darts.end());
    }
    unregister_operands(edit, context.operands, shells);
    if (!cuts.empty()) static_cast<void>(edit.remove_isolated_darts(cuts));
    if (auto removed = edit.remove_faces(plan.dropped); !removed) {
        return std::unexpected(transaction_failed(std::move(removed.error())));
    }

    MergeMap<EdgeKey> edge_merges;
    MergeMap<VertexKey> vertex_merges;
    if (auto sewn = sew_pairs(edit, *pairs, edge_merges, tolerance, vertex_merges); !sewn) {
        return std::unexpected(std::move(sewn.error()));
    }
    if (auto joined = join_pinched_loops(edit, plan.kept, tolerance, vertex_merges); !joined) {
        return std::unexpected(std::move(joined.error()));
    }

    const std::unordered_set<FaceKey> reversed(plan.reversed.begin(), plan.reversed.end());
    std::vector<ReadShell> read;
    // The parts the outer shells bound, counted where faces touch along a
    // line as well as where shells are apart; a shell that touches itself
    // along a line bounds no manifold solid even when it holds one part.
    std::size_t parts = 0;
    bool pinched = false;
    for (const auto& shell : connected_shells(edit.model(), plan.kept)) {
        auto one = read_shell(edit.model(), shell, reversed, tolerance);
        if (!one) return std::unexpected(std::move(one.error()));
        if (one->volume > 0.0) {
            const TouchingLines touching = read_touching_lines(one->faces, tolerance);
            parts += touching.parts;
            pinched = pinched || touching.pinched;
        }
        read.push_back(std::move(*one));
    }
    if (parts > 1) return std::unexpected(BooleanError::DisconnectedResult{parts});
    // Nor does a solid whose void touches the outer shell or another void
    // along a line (two pockets side by side), each shell sound on its own.
    if (!pinched && read.size() > 1) pinched = has_edges_along_each_other(all_faces(read), tolerance);
    // Kept faces whose every shell reads as a void bound no part: a shell
    // pinched at a point can read so, its loops there joined across the
    // pinch (the part of a torus beside a plane through its inner equator).
    const bool bounds_none = !read.empty() &&
                             std::ranges::none_of(read, [](const ReadShell& one) { return one.volume > 0.0; });
    if (pinched || bounds_none) return std::unexpected(BooleanError::ValidationFailed{BooleanError::PinchedShell{}});
    ShellSeeds seeds;
    for (ReadShell& shell : read) register_shell(edit, std::move(shell), old_sheets, seeds);
    const auto solid = register_solid(edit, seeds, context.operands);
    if (!solid) return std::unexpected(solid.error());
    // Joining voids by cut faces changes what their shells hold, so their
    // measurements do not carry over.
    if (!seeds.inners.empty()) seeds.measured.clear();
    if (auto valid = validate_result(edit.model(), *solid, seeds.measured); !valid) {
        return std::unexpected(std::move(valid.error()));
    }

    update_lineages(arrangement.lineages, fragments, kept, edge_merges, vertex_merges, edit.model());
    if (context.options.heal_result) {
        if (auto healed = heal_result(edit, *solid, arrangement, tolerance, context.tolerances.angular_tolerance);
            !healed) {
            return std::unexpected(std::move(healed.error()));
        }
    }

    auto [target, tools] = Operands<SolidKey>::per_input(context.operands.tool_operands,
                                                         std::move(arrangement.lineages));
    return SolidBoolean{{std::move(tools), std::move(arrangement.sections), std::move(plan.dropped), std::move(target)},
                        std::move(arrangement.diagnostics),
                        *solid,
                        context.operation};
}

}  // namespace vorel::builders::boolean::assemble
