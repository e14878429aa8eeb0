/*
 * Turns planned shells into darts, registered cells and one solid inside an open model edit. Each
 * shell goes to one of two builders, for a lone closed face or for faces with loops, and comes
 * back as a single dart from which its sheet is registered. The bounded builder makes and sews the
 * polygons of a shell first and registers vertices, edges and faces in a second pass, on the
 * joined darts. The sheet darts then name the solid's shells, seams are healed out, and the cuts
 * between shells come last, on the darts that healing leaves. The first failure ends the work.
 */
#include "exchange/step/topology/sew_solid.h"

#include <algorithm>
#include <map>
#include <set>

#include "healing/options.h"
#include "healing/remove_redundant_cells.h"
#include "support/check.h"

namespace vorel::exchange::step::topology {
namespace {

using model::edit::EditOrigin;
using model::edit::ModelEdit;
using model::edit::ModelEditError;
using vorel::topology::Dart;
using vorel::topology::Dim;

// The two darts of one use of an edge, in the loop's direction of travel: start at the corner the
// use leaves, end at the corner it reaches. Whether that travel agrees with the edge's own
// direction is kept in forward, which decides how two uses meet when sewn.
struct UseDarts {
    Dart start;
    Dart end;
    bool forward = true;
};

// Puts a plain edit error into the alternative that a failed closed face cell also gives, so link,
// sew and loop cut failures all reach the caller as Scaffold.
std::unexpected<SolidSewError> scaffold(ModelEditError error) {
    return std::unexpected(
        SolidSewError{SolidSewError::Scaffold{builders::scaffold::ClosedFaceCellError(std::move(error))}});
}

// The cells of a shell that is one face without boundary; answers the sheet
// seed.
std::expected<Dart, SolidSewError> sew_boundaryless(ModelEdit& edit, const PlannedFace::Boundaryless& face) {
    const auto cell = builders::scaffold::add_closed_face_cell(edit, face.surface);
    if (!cell) return std::unexpected(SolidSewError{SolidSewError::Scaffold{cell.error()}});
    // The face has to be added before the cell can be owned, because own needs the key that this
    // call returns.
    const auto key = edit.add_face_with_origin(vorel::topology::FaceAttr::closed(face.surface, cell->seed),
                                               EditOrigin::fresh());
    cell->own(edit, key);
    if (!face.reversed) return cell->seed;
    // Darts joined by a link have opposite orientations, so one step over alpha zero seeds the
    // sheet with the reverse orientation of the same cell.
    return edit.model().topology().alpha(Dim::Zero, cell->seed);
}

// The dart whose use's far corner the cuts to a face's other loops leave
// `loop` from: the first use of an edge the loop runs once, not a seam's,
// whose far corner may be a pole that healing removes with the seam.
Dart cut_seed(const PlannedLoop& loop, const std::vector<Dart>& polygon) {
    // For a loop that runs edges s, a, s, b, the seam s counts two and is passed over, a counts
    // one, and the answer is polygon[2], the start dart of the second use.
    for (std::size_t i = 0; i < loop.uses.size(); ++i) {
        const auto runs = std::ranges::count_if(loop.uses,
                                                [&](const PlannedUse& use) { return use.edge == loop.uses[i].edge; });
        if (runs == 1) return polygon[2 * i];
    }
    // Every edge of the loop is run more than once, so the first use has to serve.
    return polygon.front();
}

// The cells of a shell of bounded faces; answers the sheet seed.
std::expected<Dart, SolidSewError> sew_bounded(ModelEdit& edit, const PlannedShell& shell) {
    // Darts of every loop of every face, in face and loop order.
    std::vector<std::vector<std::vector<Dart>>> darts(shell.size());
    // Keyed by edge name over the whole shell, so two uses land in the same entry whether they
    // come from different faces, two loops of one face or a single loop.
    std::map<part21::EntityId, std::vector<UseDarts>> uses_of;
    for (std::size_t f = 0; f < shell.size(); ++f) {
        const auto* face = shell[f].get_if<PlannedFace::Bounded>();
        VOREL_CHECK(face != nullptr, "a sewn shell of bounded faces should hold no boundaryless face");
        for (const PlannedLoop& loop : face->loops) {
            const std::size_t n = loop.uses.size();
            // Use i owns darts 2i (its start) and 2i + 1 (its end); the later passes rely on this
            // layout. A loop needs at least one use, since its first dart becomes its seed.
            std::vector<Dart> polygon(2 * n);
            for (Dart& dart : polygon) dart = edit.add_dart();
            for (std::size_t i = 0; i < n; ++i) {
                if (auto linked = edit.link(Dim::Zero, polygon[2 * i], polygon[2 * i + 1]); !linked)
                    return scaffold(linked.error());
            }
            // Joins the end of each use to the start of the next, and the modulo closes the ring:
            // three uses link 1-2, 3-4 and 5-0, and a single use links dart 1 back to dart 0.
            for (std::size_t i = 0; i < n; ++i) {
                if (auto linked = edit.link(Dim::One, polygon[2 * i + 1], polygon[(2 * i + 2) % (2 * n)]); !linked)
                    return scaffold(linked.error());
                uses_of[loop.uses[i].edge].push_back({polygon[2 * i], polygon[2 * i + 1], loop.uses[i].forward});
            }
            darts[f].push_back(std::move(polygon));
        }
    }
    for (const auto& [edge, uses] : uses_of) {
        // An edge used once stays an open border. One used three times or more is left unsewn too,
        // since a dart has at most one partner in dimension two.
        if (uses.size() != 2) continue;
        // The darts sewn together must sit at the same end of the edge. Two uses that run the same
        // way share their starts; when one runs forward and the other backward, the start of the
        // first lies where the second ends.
        const Dart other = uses[0].forward == uses[1].forward ? uses[1].start : uses[1].end;
        if (auto sewn = edit.sew(Dim::Two, uses[0].start, other); !sewn) return scaffold(sewn.error());
    }

    // Names already registered in this shell. insert reports true only at the first meeting, so a
    // vertex or edge shared by several uses gets one record, on whichever dart comes up first.
    std::set<part21::EntityId> vertices;
    std::set<part21::EntityId> edges;
    std::optional<Dart> sheet_seed;
    for (std::size_t f = 0; f < shell.size(); ++f) {
        const auto& face = std::get<PlannedFace::Bounded>(shell[f].value);
        vorel::topology::PcurveMap pcurves;
        for (std::size_t l = 0; l < face.loops.size(); ++l) {
            const PlannedLoop& loop = face.loops[l];
            const std::vector<Dart>& polygon = darts[f][l];
            for (std::size_t i = 0; i < loop.uses.size(); ++i) {
                const PlannedUse& use = loop.uses[i];
                if (vertices.insert(use.start_vertex).second)
                    static_cast<void>(edit.add_vertex_with_origin({polygon[2 * i], use.start_point, std::nullopt},
                                                                  EditOrigin::fresh()));
                if (vertices.insert(use.end_vertex).second)
                    static_cast<void>(edit.add_vertex_with_origin({polygon[2 * i + 1], use.end_point, std::nullopt},
                                                                  EditOrigin::fresh()));
                if (edges.insert(use.edge).second) {
                    // The curve is attached at the edge's own start, which for a use running
                    // against the edge is the use's end dart, 2i + 1.
                    const Dart at = use.forward ? polygon[2 * i] : polygon[2 * i + 1];
                    static_cast<void>(edit.add_edge_with_origin({at, use.curve, std::nullopt}, EditOrigin::fresh()));
                }
                // Pcurves belong to uses, not edges: each is filed under its use's start dart
                // whatever the direction, so a seam run twice by one face keeps both of its
                // images.
                pcurves.emplace(polygon[2 * i], use.pcurve);
            }
            static_cast<void>(edit.add_profile_with_origin(polygon.front(), EditOrigin::fresh()));
        }
        VOREL_CHECK(!face.outer || *face.outer < face.loops.size(),
                    "a planned face's outer index should name one of its loops");
        std::vector<vorel::topology::LoopDefinition> definitions;
        for (std::size_t l = 0; l < face.loops.size(); ++l) {
            const Dart seed = darts[f][l].front();
            // A band or a cap marks all loops of the face alike and keeps their order. Otherwise
            // the outer loop is moved to the front: with three loops and outer 1, the definitions
            // come out as loops 1, 0, 2. An empty outer equals no index, so then every loop is
            // inner.
            if (face.band) {
                definitions.push_back(vorel::topology::LoopDefinition::wrapping(seed, *face.band));
            } else if (face.cap) {
                definitions.push_back(vorel::topology::LoopDefinition::capping(seed, face.cap->axis, face.cap->side));
            } else if (l == face.outer) {
                definitions.insert(definitions.begin(), vorel::topology::LoopDefinition::outer(seed));
            } else {
                definitions.push_back(vorel::topology::LoopDefinition::inner(seed));
            }
        }
        // The loops become one boundary cycle through cuts from the first
        // loop (the outer one when there is one) to each other loop.
        const Dart first = definitions.front().seed();
        // Indexes face.loops and darts[f], which keep the planned order, unlike definitions: with
        // outer 1 the front definition belongs to loop 1, not loop 0.
        const std::size_t first_loop = face.band || !face.outer ? 0 : *face.outer;
        const Dart cut_from = cut_seed(face.loops[first_loop], darts[f][first_loop]);
        const auto key = edit.add_face_with_origin(vorel::topology::FaceAttr::with_loops(face.surface, definitions,
                                                                                         std::move(pcurves)),
                                                   EditOrigin::fresh());
        // All cuts leave from the same dart, so a face with three loops takes two cuts and a face
        // with one loop takes none.
        for (std::size_t l = 1; l < definitions.size(); ++l) {
            if (auto cut = builders::scaffold::cut_between_loops(edit, key, cut_from, definitions[l].seed()); !cut)
                return scaffold(cut.error());
        }
        if (!sheet_seed) sheet_seed = first;
    }
    VOREL_CHECK(sheet_seed.has_value(), "a sewn shell should hold a face");
    return *sheet_seed;
}

}  // namespace

std::string SolidSewError::display() const {
    if (const auto* healing = get_if<Healing>()) return healing->error.display();
    if (const auto* scaffold = get_if<Scaffold>()) return scaffold->error.display();
    return std::get<Edit>(value).error.display();
}

std::expected<vorel::topology::SolidKey, SolidSewError> sew_solid(ModelEdit& edit,
                                                                  const std::vector<PlannedShell>& shells) {
    VOREL_CHECK(!shells.empty(), "a sewn solid should have a shell");
    std::vector<Dart> seeds;
    for (const PlannedShell& shell : shells) {
        VOREL_CHECK(!shell.empty(), "a sewn shell should hold a face");
        std::expected<Dart, SolidSewError> seed = [&]() -> std::expected<Dart, SolidSewError> {
            // The front face chooses the builder. A boundaryless face further back is caught by
            // the check in sew_bounded.
            if (const auto* closed = shell.front().get_if<PlannedFace::Boundaryless>()) {
                VOREL_CHECK(shell.size() == 1, "a boundaryless face should be alone in its shell");
                return sew_boundaryless(edit, *closed);
            }
            return sew_bounded(edit, shell);
        }();
        if (!seed) return std::unexpected(std::move(seed.error()));
        static_cast<void>(edit.add_sheet_with_origin(*seed, EditOrigin::fresh()));
        seeds.push_back(*seed);
    }
    // Stays unset, rather than an empty list, when the solid has a single shell.
    std::optional<std::vector<Dart>> inner;
    if (seeds.size() > 1) inner.emplace(seeds.begin() + 1, seeds.end());
    const auto solid = edit.add_solid_with_origin({std::nullopt, seeds.front(), inner}, EditOrigin::fresh());

    healing::HealingOptions options;
    // Healing covers the whole model of the edit, not just the solid added above.
    options.scope = healing::HealingScope::WholeModel{};
    options.linear_tolerance = 1e-9;
    options.angular_tolerance = 1e-9;
    options.max_iterations = 16;
    // Only seams may go; other redundant vertices and edges and filled inner loops keep the cells
    // the plan gave them.
    options.remove_redundant_vertices = false;
    options.remove_redundant_edges = false;
    options.remove_seams = true;
    options.remove_filled_inner_loops = false;
    if (auto healed = healing::remove_redundant_cells_edit(edit, options); !healed)
        return std::unexpected(SolidSewError{SolidSewError::Healing{std::move(healed.error())}});

    // The shell darts are read back from the solid's record instead of from seeds, because
    // removing a seam can take the darts along it away.
    const auto* record = edit.model().solids().get(solid);
    VOREL_CHECK(record != nullptr, "the sewn solid should stay registered through healing");
    std::vector<Dart> shell_darts{record->outer_shell};
    if (record->inner_shells)
        shell_darts.insert(shell_darts.end(), record->inner_shells->begin(), record->inner_shells->end());
    if (auto cut = builders::scaffold::cut_between_shells(edit, solid, shell_darts); !cut)
        return std::unexpected(SolidSewError{SolidSewError::Edit{std::move(cut.error())}});
    return solid;
}

}  // namespace vorel::exchange::step::topology
